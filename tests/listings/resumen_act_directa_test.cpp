/*
 * Checks the summary of one direct activity from its stored movements to the printed page.
 * Movements inserted by the fixture are queried and added up by side (0 income, 1 expense),
 * concept and period, and the sums become numbered text rows that fill the labels of a report.
 * Several tests enter halfway with sums filled in by hand, so a failure points at one stage; the
 * last one drives the menu option through its dialog. Period index 0 to 3 is a quarter and 4 is
 * the whole year.
 */
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "entorno_listados.h"
#include "opcion_actividad.h"
#include "listings/libros_iva.h"
#include "listings/limites_act_dir.h"
#include "listings/resumen_act_directa.h"
#include "maintenance/brw_mnt.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"

namespace tesmira::pruebas {
namespace {

using listados::DatosActDirecta;
using listados::FilaActDirecta;
using listados::LimitesActDir;

// Expected figures are written as plain doubles and converted here, so that they are compared with
// the results as Moneda values.
Moneda M(double v) { return Moneda::desdeDouble(v); }

// A1 with the direct activity 3 (5 per cent for expenses of difficult
// justification) and its concepts.
class ResumenActDirectaTest : public EntornoListados {
protected:
    // The base set-up runs first because the lines after it already use the datos member. The
    // taxpayer, activity and concept rows are in place before abrirContribuyentes is called.
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1)");
        // Counter 3 is the activity number used by the inserted movements and by the query. The
        // coefficient 5 gives the 5% in the text of the expense row, and the regime 'S' is printed
        // as "Simplificada".
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA, Domicilio, CodigoPostal, Poblacion, "
                     "Provincia, Regimen, CoeficienteGastos) VALUES ('A1', 3, '6519', 'TIENDA', 'G', 'CALLE MAYOR 1', "
                     "'28001', 'MADRID', 'MADRID', 'S', 5)");
        // The names are stored as 'ventas' and 'Compras', while the last test looks for both in
        // capitals on the printed page.
        sql(apl, "INSERT INTO " + apl.table("Conceptos") +
                     " (Codigo, DescripcionIngreso3, DescripcionGasto2) VALUES ('A1', 'ventas', 'Compras')");
        abrirContribuyentes();
        // The limits dialog takes its starting code from this setting, so the test of the whole
        // option only has to press Enter on a field that already holds A1.
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }
    // The defaults describe a plain income movement of the direct activity: February, concept 3,
    // regime G, and only the first of the five base lines marked for income tax. A test sets just
    // the fields it wants to vary, but must set a base, because the amounts start at zero.
    struct Mov {
        const char* tipoAct = "D";
        const char* ig = "I";
        QDate fecha{2024, 2, 10};
        int concepto = 3;
        const char* regimen = "G";
        double factura = 0, retencion = 0;
        std::array<double, 5> bases{};
        std::array<const char*, 5> irpf{"Sí", "No", "No", "No", "No"};
    };
    void movimiento(const Mov& m) {
        // The marks contain an accented letter, so they are decoded as UTF-8; read as Latin-1,
        // "Sí" would become three characters and no longer be the same text.
        auto si = [&](int i) { return QString::fromUtf8(m.irpf[i]); };
        // Parameters are bound by position, so this list has to keep the order of the columns that
        // follow Codigo and NumeroActividad in the statement.
        const db::Params p = {QString::fromLatin1(m.tipoAct), QString::fromLatin1(m.ig), m.fecha, m.concepto,
                              QString::fromLatin1(m.regimen), m.factura, m.retencion, m.bases[0], m.bases[1],
                              m.bases[2], m.bases[3], m.bases[4], si(0), si(1), si(2), si(3), si(4)};
        sql(datos.apl(),
            "INSERT INTO " + datos.apl().table("Movimientos") +
                " (Codigo, NumeroActividad, TipoActividad, TipoIG, Fecha, NumConcepto, RegimenIva, ImporteFactura, "
                "Retencion, BaseImponible1, BaseImponible2, BaseImponible3, BaseImponible4, BaseImponible5, IRPF1, "
                "IRPF2, IRPF3, IRPF4, IRPF5) VALUES ('A1', 3, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            p);
    }
    // Runs the query and the summing step together, so the tests that use it cover both what the
    // query leaves out and how the remaining movements are added.
    listados::SumasActDirecta sumar() {
        db::Recordset rs = listados::ConsultaActDirecta(datos.apl(), "A1", 3);
        return listados::SumarActDirecta(rs);
    }
    // Returns the first row with exactly this text, or null if there is none. The pointer refers
    // to an element of the caller's vector, so it is valid only while that vector lives and is not
    // changed.
    static const FilaActDirecta* buscar(const std::vector<FilaActDirecta>& filas, const QString& texto) {
        for (const FilaActDirecta& f : filas)
            if (f.texto == texto) return &f;
        return nullptr;
    }
    // Builds the five expected columns, four quarters and the year. nullopt stands for a cell left
    // blank, which differs from a zero that is printed. Missing trailing values stay blank, and
    // the list may hold at most five.
    static std::array<std::optional<Moneda>, 5> cols(std::initializer_list<std::optional<double>> v) {
        std::array<std::optional<Moneda>, 5> r{};
        int i = 0;
        for (const auto& x : v) r[i++] = x ? std::optional<Moneda>(M(*x)) : std::nullopt;
        return r;
    }
};

// Stores one movement per case and checks where its amount lands. Regime R counts the whole
// invoice, 1210 instead of the base 1000. The exempt case takes invoice plus withholding, 900 +
// 100 = 1000, and ignores its marked bases, which would give 1050. Otherwise only marked lines
// count: 20 + 40 + 50 = 110. A type other than I, such as X, falls on the expense side.
TEST_F(ResumenActDirectaTest, ImporteDeCadaMovimiento) {
    struct Caso {
        const char* nombre;
        Mov mov;
        int lado, concepto, trimestre;
        double importe;
    };
    // Starts from the defaults and lets the lambda change a few fields, so that a table entry
    // shows only what matters to its case.
    auto mov = [](auto f) {
        Mov m;
        f(m);
        return m;
    };
    const Caso casos[] = {
        {"base de la línea 1", mov([](Mov& m) { m.bases = {1000, 0, 0, 0, 0}; }), 0, 3, 0, 1000},
        {"recargo: la factura entera", mov([](Mov& m) {
             m.regimen = "R";
             m.factura = 1210;
             m.bases = {1000, 0, 0, 0, 0};
         }), 0, 3, 0, 1210},
        {"exenta en minúscula con retención", mov([](Mov& m) {
             m.regimen = "e";
             m.factura = 900;
             m.retencion = 100;
             m.bases = {1000, 50, 0, 0, 0};
             m.irpf = {"Sí", "Sí", "No", "No", "No"};
         }), 0, 3, 0, 1000},
        {"líneas 2 a 5 con su marca", mov([](Mov& m) {
             m.ig = "G";
             m.concepto = 2;
             m.fecha = QDate(2024, 6, 30);
             m.bases = {10, 20, 30, 40, 50};
             m.irpf = {"No", "Sí", "No", "Sí", "Sí"};
         }), 1, 2, 1, 110},
        {"ninguna marca", mov([](Mov& m) {
             m.bases = {10, 20, 0, 0, 0};
             m.irpf = {"No", "No", "No", "No", "No"};
         }), 0, 3, 0, 0},
        {"octubre al cuarto", mov([](Mov& m) {
             m.fecha = QDate(2024, 10, 1);
             m.bases = {7, 0, 0, 0, 0};
         }), 0, 3, 3, 7},
        {"otro tipo de gasto", mov([](Mov& m) {
             m.ig = "X";
             m.fecha = QDate(2024, 9, 30);
             m.bases = {5, 0, 0, 0, 0};
         }), 1, 3, 2, 5},
    };
    for (const Caso& c : casos) {
        // The sums cover the movements present in the table, so the previous case is removed
        // first; otherwise its amount would be added to this one.
        sql(datos.apl(), "DELETE FROM " + datos.apl().table("Movimientos"));
        movimiento(c.mov);
        const auto s = sumar();
        const Moneda esperado = M(c.importe);
        EXPECT_EQ(s.conceptos[c.lado][c.concepto][c.trimestre], esperado) << c.nombre;
        EXPECT_EQ(s.conceptos[c.lado][c.concepto][4], esperado) << c.nombre;
        EXPECT_EQ(s.totales[c.lado][c.trimestre], esperado) << c.nombre;
        // The opposite side must stay at zero, which would reveal an amount booked twice or on the
        // wrong side.
        EXPECT_EQ(s.totales[1 - c.lado][c.trimestre], Moneda()) << c.nombre;
    }
}

TEST_F(ResumenActDirectaTest, RetencionesTotalesYActividadesAjenas) {
    Mov a;
    a.bases = {100, 0, 0, 0, 0};
    a.retencion = 15;
    a.irpf = {"No", "No", "No", "No", "No"};  // withheld whatever the flags
    movimiento(a);
    // The copy keeps the five "No" marks, so its base of 100 adds nothing to the expenses either,
    // and the expense total can be checked against zero.
    Mov g = a;
    g.ig = "G";
    g.retencion = 40;  // an expense's withholding is not the taxpayer's
    movimiento(g);
    Mov fuera;
    fuera.concepto = 61;
    fuera.bases = {30, 0, 0, 0, 0};
    movimiento(fuera);
    Mov cero = fuera;
    cero.concepto = 0;
    movimiento(cero);
    Mov modulo;
    modulo.tipoAct = "E";  // a module activity sharing the counter
    modulo.bases = {9000, 0, 0, 0, 0};
    movimiento(modulo);
    const auto s = sumar();
    EXPECT_EQ(s.retenciones[0], M(15));
    // Concepts 61 and 0 put 30 each into the income total, giving 60. Concept 0 also keeps its own
    // sum, while 61 shows up only in the total. The 9000 of the module activity is in neither.
    EXPECT_EQ(s.totales[0][0], M(60));
    EXPECT_EQ(s.conceptos[0][0][4], M(30));
    EXPECT_EQ(s.conceptos[0][3][4], Moneda());
    EXPECT_EQ(s.totales[1][0], Moneda());
}

// The deduction is a percentage of a positive difference, with 2000 as the ceiling for the year.
// Quarters use up that ceiling in order: 5% of 20000 is 1000, 5% of 30000 would be 1500 but only
// 1000 is left, and later quarters get nothing. The year column is worked out from its own
// difference, so 7% of 1000 gives 70 even where the first quarter reached 2000. A zero or negative
// coefficient yields zero throughout.
TEST_F(ResumenActDirectaTest, GastosDeDificilJustificacionConTope) {
    struct Caso {
        double coeficiente;
        std::array<double, 5> diferencia;
        std::array<double, 5> esperado;
    };
    const Caso casos[] = {
        {5, {20000, 30000, 10000, 5000, 65000}, {1000, 1000, 0, 0, 2000}},
        {5, {-4000, 10000, 0, 0, 6000}, {0, 500, 0, 0, 300}},
        {7, {100000, 0, 0, 0, 1000}, {2000, 0, 0, 0, 70}},
        {3.33, {1000.15, 0, 0, 0, 0}, {33.30, 0, 0, 0, 0}},
        {0, {20000, 0, 0, 0, 20000}, {0, 0, 0, 0, 0}},
        {-5, {20000, 0, 0, 0, 20000}, {0, 0, 0, 0, 0}},
    };
    for (const Caso& c : casos) {
        std::array<Moneda, 5> d{};
        for (int k = 0; k < 5; ++k) d[k] = M(c.diferencia[k]);
        const auto g = listados::GastosDificilJustificacion(M(c.coeficiente), d);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(g[k], M(c.esperado[k])) << c.coeficiente << " col " << k;
    }
}

TEST_F(ResumenActDirectaTest, FilasDelResumen) {
    DatosActDirecta d;
    d.coeficiente = M(5);
    d.ingresos[3] = "VENTAS";
    d.ingresos[4] = "ANULADO";
    d.gastos[2] = "COMPRAS";
    auto& s = d.sumas;
    // Concept 4 cancels out within the year; concept 0 has no row of its own.
    s.conceptos[0][3] = {M(21000), M(31000), M(10000), M(5000), M(67000)};
    // Only the year column, here zero, decides that the row is dropped. Its quarters still count
    // in the totals set below: 21000 + 100 = 21100, and 5000 - 100 + 500 = 5400.
    s.conceptos[0][4] = {M(100), Moneda(), Moneda(), M(-100), Moneda()};
    s.conceptos[0][0] = {Moneda(), Moneda(), Moneda(), M(500), M(500)};
    s.totales[0] = {M(21100), M(31000), M(10000), M(5400)};
    s.conceptos[1][2] = {M(1000), M(1000), Moneda(), M(-1000), M(1000)};
    s.totales[1] = {M(1000), M(1000), Moneda(), M(-1000)};
    const auto filas = listados::FilasActDirecta(d);
    struct Esperada {
        int fila;
        const char* texto;
        std::array<std::optional<Moneda>, 5> importes;
    };
    // Gaps in the row numbers are blank lines on the page. In the first quarter 21100 - 1000
    // leaves 20100, whose 5% is 1005, and the net is 19095. In the fourth, subtracting an expense
    // of -1000 raises 5400 to 6400.
    const Esperada esperadas[] = {
        {1, "VENTAS", cols({21000, 31000, 10000, 5000, 67000})},
        {3, "TOTAL INGRESOS", cols({21100, 31000, 10000, 5400, 67500})},
        {5, "COMPRAS", cols({1000, 1000, std::nullopt, -1000, 1000})},
        {7, "TOTAL GASTOS", cols({1000, 1000, std::nullopt, -1000, 1000})},
        {9, "DIFERENCIA", cols({20100, 30000, 10000, 6400, 66500})},
        // 1.005,00, then 995,00 up to the running cap; the year on its own cap.
        {10, "5% Gastos dif. just.", cols({1005, 995, std::nullopt, std::nullopt, 2000})},
        {12, "RDTO. NETO PREVIO", cols({19095, 29005, 10000, 6400, 64500})},
    };
    // Must stop the test on a mismatch, because the loop uses the same index on both lists.
    ASSERT_EQ(filas.size(), std::size(esperadas));
    for (size_t i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(filas[i].fila, esperadas[i].fila) << i;
        EXPECT_EQ(filas[i].texto, QString::fromUtf8(esperadas[i].texto)) << i;
        for (int k = 0; k < 5; ++k) EXPECT_EQ(filas[i].importes[k], esperadas[i].importes[k]) << esperadas[i].texto << k;
    }
}

TEST_F(ResumenActDirectaTest, PagosRetencionesYNetoNegativo) {
    DatosActDirecta d;
    d.coeficiente = M(5);
    d.sumas.totales[1] = {M(300), Moneda(), Moneda(), Moneda()};  // a loss in the first quarter
    d.sumas.retenciones = {M(15), Moneda(), M(-3), M(7)};
    d.pagos = {{1, 50}, {2, 0}, {2, 60}, {4, 12.5}};
    const auto filas = listados::FilasActDirecta(d);
    const FilaActDirecta* neto = buscar(filas, "RDTO. NETO PREVIO");
    ASSERT_NE(neto, nullptr);
    // The net row prints its zeros, whereas the deduction row below keeps its place with blank
    // cells when there is nothing to deduct.
    EXPECT_EQ(neto->importes, cols({-300, 0, 0, 0, -300}));
    const FilaActDirecta* gd = buscar(filas, "5% Gastos dif. just.");
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ(gd->importes, cols({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    const FilaActDirecta* pagos = buscar(filas, "PAGOS FRACCIONADOS");
    ASSERT_NE(pagos, nullptr);
    EXPECT_EQ(pagos->fila, neto->fila + 1);
    // The third quarter has no payment and stays blank; the year is 50 + 60 + 12.5 = 122.5.
    EXPECT_EQ(pagos->importes, cols({50, 60, std::nullopt, 12.5, 122.5}));
    const FilaActDirecta* ret = buscar(filas, "RETENCIONES");
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->fila, pagos->fila + 1);
    // The negative withholding of the third quarter is left out of its own column and of the year,
    // so the total is 15 + 7 = 22 and not 19.
    EXPECT_EQ(ret->importes, cols({15, std::nullopt, std::nullopt, 7, 22}));
    // Without either, neither row.
    d.pagos.clear();
    // A single negative figure is not enough to bring up the withholding row.
    d.sumas.retenciones = {Moneda(), M(-1), Moneda(), Moneda()};
    const auto sin = listados::FilasActDirecta(d);
    EXPECT_EQ(buscar(sin, "PAGOS FRACCIONADOS"), nullptr);
    EXPECT_EQ(buscar(sin, "RETENCIONES"), nullptr);
    EXPECT_EQ(sin.back().texto, "RDTO. NETO PREVIO");
}

TEST_F(ResumenActDirectaTest, PagosGuardadosDelCientoTreinta) {
    auto celda = [&](const QString& clave, const QString& modelo, const QString& tipo, int hoja, int casilla, double v) {
        sql(datos.apl(),
            "INSERT INTO " + datos.apl().table("Liquidaciones") +
                " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa) VALUES (?, ?, ?, ?, ?, "
                "'D', ?, '')",
            {clave, modelo, tipo, hoja, casilla, v});
    };
    celda("EA1", "130E", "3", 1, 15, 30);
    celda("EA1", "130E", "1", 1, 15, 10);
    celda("EA1", "130E", "1", 2, 15, 11);   // box 15 of another page: the later one is shown
    celda("EA1", "130E", "2", 1, 14, 99);   // another box
    celda("EA1", "131E", "2", 1, 15, 99);   // another model
    celda("EB2", "130E", "2", 1, 15, 99);   // another taxpayer
    celda("EA1", "130E", "05", 1, 15, 99);  // not a quarter
    // The payments belong to the key formed by "E" and the code. They come back ordered by quarter
    // although the third was stored first, and both pages of quarter 1 are returned.
    const auto pagos = listados::LeerPagos130(datos.apl(), "A1");
    EXPECT_EQ(pagos, (std::vector<listados::Pago130>{{1, 10}, {1, 11}, {3, 30}}));
}

TEST_F(ResumenActDirectaTest, CincuentaYDosFilasEnUnaPagina) {
    DatosActDirecta d;
    d.coeficiente = M(5);
    for (int c = 1; c <= 20; ++c) {
        d.ingresos[c] = "INGRESO " + QString::number(c);
        d.gastos[c] = "GASTO " + QString::number(c);
        d.sumas.conceptos[0][c] = {M(1000), Moneda(), Moneda(), Moneda(), M(1000)};
        d.sumas.conceptos[1][c] = {M(10), Moneda(), Moneda(), Moneda(), M(10)};
    }
    d.sumas.totales[0][0] = M(20000);
    d.sumas.totales[1][0] = M(200);
    d.sumas.retenciones[0] = M(100);
    d.pagos = {{1, 500}};
    const auto filas = listados::FilasActDirecta(d);
    ASSERT_FALSE(filas.empty());
    // Twenty incomes fill rows 1 to 20 and their total row 22; twenty expenses fill 24 to 43 and
    // their total row 45. Difference and deduction take 47 and 48, the net 50, payments 51 and
    // withholdings 52, exactly the last row available.
    EXPECT_EQ(filas.back().fila, listados::kFilasActDirecta);
    EXPECT_EQ(filas.back().texto, "RETENCIONES");
    auto rpt = listados::CrearRptActDirecta();
    listados::ImportesRptActDirecta(*rpt, filas);
    report::Section& cab = rpt->pageHeader();
    EXPECT_EQ(cab.control("LbLiteral52").caption(), "RETENCIONES");
    // The label name joins row and column, both counted from 1: row 52, first quarter. LbImporte12
    // below is row 1, second quarter, blank because its amount is zero.
    EXPECT_EQ(cab.control("LbImporte521").caption(), "100,00");
    EXPECT_EQ(cab.control("LbLiteral21").caption(), "");  // the row between income and expenses
    EXPECT_EQ(cab.control("LbImporte12").caption(), "");
    // One record is enough to lay the report out, since the summary itself sits in the page
    // header.
    auto datosRpt = std::make_shared<report::RowList>(QStringList{"Codigo"});
    datosRpt->add({"A1"});
    rpt->setDataSource(datosRpt);
    const report::Document doc = report::layOut(*rpt, {});
    ASSERT_EQ(doc.pages.size(), 1u);
    const QString t = report::textDump(doc);
    for (const char* e : {"INGRESO 1", "GASTO 20", "TOTAL GASTOS", "RETENCIONES", "PAGOS FRACCIONADOS", "19.800,00"})
        EXPECT_TRUE(t.contains(e)) << e;
    // A label still showing its own name as its caption would turn up in the dump.
    EXPECT_FALSE(t.contains("LbImporte"));
    EXPECT_FALSE(t.contains("LbLiteral"));
}

TEST_F(ResumenActDirectaTest, DeLaOpcionAlInforme) {
    Mov m;
    m.bases = {1000, 0, 0, 0, 0};
    movimiento(m);
    Mov g;
    g.ig = "G";
    g.concepto = 2;
    g.fecha = QDate(2024, 5, 3);
    g.bases = {250, 0, 0, 0, 0};
    movimiento(g);
    // The quarters give 1000 - 50 = 950 and -250 with no deduction. The year starts again from
    // 750, deducts 37,50 and ends at 712,50, which is not the 700 that the two quarters add up to.
    const std::vector<report::Document> docs = ListadoDeActividad(24);
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    const QString t = report::textDump(docs[0]);
    for (const char* esperado :
         {"Rendimiento Actividad Directa", "Ejercicio 2024", "12345678Z", "GARCIA LOPEZ ANA", "6519", "TIENDA",
          "Simplificada", "1º Trimestre", "Total Anual", "VENTAS", "COMPRAS", "TOTAL INGRESOS", "1.000,00", "250,00",
          "DIFERENCIA", "5% Gastos dif. just.", "50,00", "RDTO. NETO PREVIO", "950,00", "-250,00", "37,50", "712,50"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains("PAGOS FRACCIONADOS"));
    // Once the option has finished, the taxpayers recordset must no longer be open.
    EXPECT_EQ(listados::deQor().abierto(listados::Comando::Contribuyentes), nullptr);
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    // Saving an image does not create missing folders, so the folder has to exist first.
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(docs[0], 0, 110).save(carpeta + "/resumen_act_directa.png", "PNG"));
}

}  // namespace
}  // namespace tesmira::pruebas
