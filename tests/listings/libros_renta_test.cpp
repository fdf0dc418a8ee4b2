#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QRadioButton>
#include <QUrl>

#include "entorno_listados.h"
#include "fixtures/services/xlsx_leido.h"
#include "listings/diario_xls.h"
#include "listings/libros_iva.h"
#include "listings/libros_renta.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"
#include "shell/reformatear.h"

namespace tesmira::pruebas {
namespace {

using listados::FilaLibro;

// One of the five tax lines a movement row can hold. irpf starts as "No", so a line counts towards
// the report's bases only when a movement says "Sí"; deducible is the VAT mark that the journal
// lists. The VAT rate and amount are not here because insertar derives them from base.
struct Linea {
    double base = 0;
    const char* irpf = "No";
    const char* deducible = "Sí";
    double porcentajeEq = 0, cuotaEq = 0;
};

// The members after lineas have defaults, so an income movement can stop at its lines and an
// expense adds "G" and perhaps a series. A null fechaFactura is stored as a null date. numero is
// the invoice number and registro the booking number: income rows are numbered by the first,
// expense rows by the second.
struct Mov {
    int contador;
    const char *fecha, *fechaFactura, *numero;
    int registro;
    const char* nif;
    int concepto;
    const char* regimen;
    double importe, retencion;
    std::vector<Linea> lineas;
    const char* tipoIG = "I";
    const char* serie = "";
};

// A1, direct activity 3, first quarter: one movement per rule of the books.
class LibrosRentaTest : public EntornoListados {
protected:
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1)");
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A1', 3, '6519', 'TIENDA', 'G')");
        sql(apl, "INSERT INTO " + apl.table("ClientesProveedores") +
                     " (Codigo, Contador, Nif, Nombre, CodigoPais) VALUES ('A1', 7, 'B12345678', 'CLIENTE UNO', 'ES')");
        // Income names exist for concepts 1, 2, 4 and 14, expense names for 3 and 15. The tests on
        // hidden and titled columns depend on exactly this set, so a name added here can make
        // another column appear.
        sql(apl, "INSERT INTO " + apl.table("Conceptos") +
                     " (Codigo, DescripcionIngreso1, DescripcionIngreso2, DescripcionIngreso4, DescripcionIngreso14, "
                     "DescripcionGasto3, DescripcionGasto15) VALUES ('A1', 'VENTAS', 'SERVICIOS', 'ALQUILER', "
                     "'SUBVENCION', 'COMPRAS', 'AMORTIZACION')");
        // With 21% VAT the totals follow from the bases: movement 1 has 100 + 200 + 300 = 600, and
        // 600 * 1.21 = 726. Movement 10 adds its surcharge: 150 + 31.50 + 6 = 187.50. Changing an
        // amount here changes the sums expected in several tests. Number 12 is used by movements 1
        // and 6, which only the date tells apart.
        const std::vector<Mov> movs = {
            {1, "2024-01-02", "2024-01-02", "12", 1, "B12345678", 4, "G", 726, 0,
             {{100, "Sí"}, {200, "Sí"}, {300, "No"}}},
            // surcharge regime: invoice total plus withholding, once
            {2, "2024-01-03", "2024-01-03", "5", 2, "B12345678", 4, "R", 150, 10, {{100, "Sí"}, {50, "Sí"}}},
            {3, "2024-01-04", "2024-01-04", "6", 3, "B12345678", 0, "G", 60.5, 0, {{50, "Sí"}}},
            {4, "2024-01-05", "2024-01-05", "8", 4, "B12345678", 2, "G", 48.4, 0, {{0, "Sí"}, {40, "No"}}},
            {5, "2024-01-06", "2024-01-06", "9", 5, "B12345678", 2, "G", 48.4, 0,
             {{10, "No", "Ex"}, {10, "No"}, {10, "No"}, {10, "Sí"}}},
            {6, "2024-01-10", "2024-01-10", "12", 6, "B12345678", 1, "G", 12.1, 0, {{10, "Sí"}}},
            {7, "2024-01-10", "2024-01-10", "7", 7, "B12345678", 1, "G", 24.2, 0, {{20, "Sí"}}},
            {8, "2024-01-11", "2024-01-11", "20", 8, "B12345678", 14, "G", 36.3, 0, {{30, "Sí"}}},
            {9, "2024-01-12", nullptr, "21", 9, "Z9999999Z", 1, "G", 48.4, 0, {{40, "Sí"}}},
            {12, "2024-01-13", "2024-01-13", "22", 12, "B12345678", 1, "G", 0, 0, {{0, "Sí"}}},
            {10, "2024-01-15", "2024-01-15", "15", 3, "B12345678", 3, "G", 187.5, 15,
             {{100, "Sí"}, {50, "Sí", "Sí", 12, 6}}, "G", "A"},
            {11, "2024-01-16", "2024-01-16", "16", 4, "B12345678", 15, "G", 84.7, 0, {{70, "Sí"}}, "G"},
            // Left out: after the range.
            {13, "2024-04-01", "2024-04-01", "30", 13, "B12345678", 1, "G", 12.1, 0, {{10, "Sí"}}},
        };
        for (const Mov& m : movs) insertar(m);
        abrirContribuyentes();
        // None of the dialog handlers types a taxpayer code, yet the listings must run for A1, so
        // the code is left in the ini file before a dialog opens.
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
        mnt::ponerBasesDatosMnt({&gen, &apl, &shell::RsContribuyentes, nullptr});
    }
    // The installed callbacks hold pointers to locals of a finished test, so they are removed
    // before the base class takes the environment down. Without a presenter a listing goes to the
    // real preview window, which the menu test relies on.
    void TearDown() override {
        listados::ponerPresentadorListados(nullptr);
        listados::ponerListadoLibroRegistroIG_XLS(nullptr);
        EntornoListados::TearDown();
    }

    // Builds one INSERT with 17 movement columns and seven columns for each of five lines, 52
    // values in all. The names in columnas and the values in p must be added in the same order,
    // since only their position ties them together.
    void insertar(const Mov& m) {
        QString columnas = "Codigo, Contador, TipoActividad, NumeroActividad, TipoIG, Fecha, FechaFactura, "
                           "SerieFactura, NumeroFactura, NumeroRegistro, NifClienteProveedor, ImporteFactura, "
                           "Retencion, NumConcepto, Concepto, Comentario, RegimenIva";
        db::Params p;
        p.reserve(64);
        p.insert(p.end(), {"A1", m.contador, "D", 3, m.tipoIG, QDate::fromString(m.fecha, Qt::ISODate),
                     m.fechaFactura ? db::Value(QDate::fromString(m.fechaFactura, Qt::ISODate)) : db::Value(),
                     m.serie, m.numero, m.registro, m.nif, Moneda::desdeDouble(m.importe),
                     Moneda::desdeDouble(m.retencion), m.concepto, "CONCEPTO " + QString::number(m.contador),
                     "COMENTARIO " + QString::number(m.contador), m.regimen});
        // All five line slots are written even if the movement has fewer. An unused slot gets base
        // 0, IRPF "No" and a blank deducible mark; lines past the fifth would be dropped.
        for (int n = 1; n <= 5; ++n) {
            const Linea l = n <= static_cast<int>(m.lineas.size()) ? m.lineas[n - 1] : Linea{0, "No", " "};
            const QString s = QString::number(n);
            columnas += ", BaseImponible" + s + ", PorcentajeIva" + s + ", CuotaIva" + s + ", PorcentajeEquiva" + s +
                        ", CuotaEquivalencia" + s + ", IvaDeducible" + s + ", IRPF" + s;
            p.emplace_back(Moneda::desdeDouble(l.base));
            // A line without a base gets rate 0 as well, so movement 12 has a line marked "Sí"
            // that carries no amounts at all.
            p.push_back(Moneda::desdeDouble(l.base ? 21 : 0));
            p.push_back(Moneda::desdeDouble(l.base * 0.21));
            p.push_back(Moneda::desdeDouble(l.porcentajeEq));
            p.push_back(Moneda::desdeDouble(l.cuotaEq));
            p.push_back(QString::fromUtf8(l.deducible));
            p.push_back(QString::fromUtf8(l.irpf));
        }
        QStringList marcas;
        // One placeholder per value, counted from p itself, so a column added above needs no
        // change here.
        for (size_t i = 0; i < p.size(); ++i) marcas << "?";
        datos.apl().execute("INSERT INTO " + datos.apl().table("Movimientos") + " (" + columnas + ") VALUES (" +
                                marcas.join(", ") + ")",
                            p);
    }

    // The limits a user would get by typing the first quarter for activity 3. Movement 13, dated 1
    // April, falls one day after hasta.
    static listados::LimitesMovimientos trimestre() {
        listados::LimitesMovimientos l;
        l.codigo = "A1";
        l.tipoActividad = "D";
        l.numeroActividad = 3;
        l.desde = QDate(2024, 1, 1);
        l.hasta = QDate(2024, 3, 31);
        l.actividad = "TIENDA";
        l.epigrafe = "6519";
        return l;
    }

    // lado is "I" for income or "G" for expenses and selects which set of concept names is loaded,
    // so it must match the side of the query.
    listados::NombresConceptos nombres(const QString& lado) {
        listados::NombresConceptos n;
        listados::CargarNombresConceptos("A1", lado, n, "prueba");
        return n;
    }

    // Goes from query to rows without the scratch table or a dialog. With libro false the result
    // has one row per movement, its amount in the concept's column; with libro true it has one row
    // per line with a base. The same flag must reach both calls, because the report's query lacks
    // columns that the workbook rows need.
    listados::FilasRenta filasVC(const QString& lado, bool libro,
                                 listados::ParteLibroRenta parte = listados::ParteLibroRenta::Todo) {
        // A report run's query reads only its own columns, as the listing opens it.
        db::Recordset q = listados::ConsultaVentasCompras(datos.apl(), trimestre(), lado, parte, !libro);
        return listados::FilasVentasCompras(q, lado, libro, "1.00", nombres(lado));
    }
};

// Makes values comparable as text: amounts with two decimals, dates in ISO form and null as "-". A
// null thus stays distinct from the single blank that an unknown customer's name gives.
QString texto(const db::Value& v) {
    if (v.isNull()) return "-";
    if (v.kind() == db::Value::Kind::Money || v.kind() == db::Value::Kind::Double)
        return QString::number(v.toDouble(), 'f', 2);
    if (v.kind() == db::Value::Kind::Date) return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// Numero, invoice date, NIF, name and the amounts of columns 1 to 4.
QStringList vistaInforme(const FilaLibro& f) {
    using namespace listados;
    QStringList s;
    // Column k is kImporte1 + k - 1, so an amount of concept 4 is found at kImporte1 + 3.
    for (int c : {int(kNumero), int(kFechaFactura), int(kNifClienteProveedor), int(kNombreClienteProveedor),
                  kImporte1 + 0, kImporte1 + 1, kImporte1 + 2, kImporte1 + 3})
        s << texto(f[c]);
    return s;
}

// Movement 1 gives 100 + 200 = 300, as its third line is marked "No". Movement 2 gives 150 + 10 =
// 160 from the invoice, not from its bases. Movement 3 is absent because concept 0 has no column,
// and movement 12 because it has no amount.
TEST_F(LibrosRentaTest, FilasDelInformeUnaPorMovimientoEnLaColumnaDeSuConcepto) {
    const listados::FilasRenta r = filasVC("I", false);
    std::vector<QStringList> vistas;
    for (const FilaLibro& f : r.filas) vistas.push_back(vistaInforme(f));
    const std::vector<QStringList> esperadas = {
        // general regime: bases of the lines marked "Sí" only
        {"12", "2024-01-02", "B12345678", "CLIENTE UNO", "-", "-", "-", "300.00"},
        // surcharge regime: invoice total plus withholding, once
        {"5", "2024-01-03", "B12345678", "CLIENTE UNO", "-", "-", "-", "160.00"},
        // one invoice date: 7 before 12
        {"7", "2024-01-10", "B12345678", "CLIENTE UNO", "20.00", "-", "-", "-"},
        {"12", "2024-01-10", "B12345678", "CLIENTE UNO", "10.00", "-", "-", "-"},
        // concept 14 in column 1
        {"20", "2024-01-11", "B12345678", "CLIENTE UNO", "30.00", "-", "-", "-"},
        // no invoice date: the booking date; unknown NIF: blanks
        {"21", "2024-01-12", " ", " ", "40.00", "-", "-", "-"},
    };
    EXPECT_EQ(vistas, esperadas);
    EXPECT_EQ(r.titulos[4], "ALQUILER");
    // A name alone gives no title: concept 2 is named in the fixture, but its column needs a row
    // as well.
    EXPECT_TRUE(r.titulos[2].isNull());  // concept 2's movements give no line
    for (const FilaLibro& f : r.filas) EXPECT_EQ(f[listados::kId].toString(), "1.00");
}

TEST_F(LibrosRentaTest, FilasDelLibroExcelUnaPorLineaConBase) {
    const listados::FilasRenta r = filasVC("I", true);
    // Movement 1 three lines, 2 two, 3, 4, 6, 7, 8, 9 one each; 5 and 12 are not selected or have no base.
    std::vector<QString> numeros;
    for (const FilaLibro& f : r.filas) numeros.push_back(f[listados::kNumero].toString());
    // In the query's order: no invoice date first.
    EXPECT_EQ(numeros, (std::vector<QString>{"21", "12", "12", "12", "5", "5", "6", "8", "7", "12", "20"}));
    // The three rows of movement 1 share the total base of 600, while each shows its own line with
    // VAT as the invoice amount: 100 * 1.21 = 121, then 242 and 363.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(texto(r.filas[size_t(i)][listados::kTotalBI]), "600.00");
        // A row of its own total that is not the invoice's
        EXPECT_EQ(texto(r.filas[size_t(i)][listados::kImporteFactura]),
                  QString::number(std::vector<double>{121, 242, 363}[size_t(i - 1)], 'f', 2));
    }
    // One line that makes the whole invoice keeps the invoice total; no invoice date stays empty.
    EXPECT_EQ(texto(r.filas[9][listados::kImporteFactura]), "12.10");
    EXPECT_EQ(texto(r.filas[0][listados::kFechaFactura]), "-");
    EXPECT_EQ(r.filas[0][listados::kCodigoPais].toString(), " ");
    EXPECT_EQ(r.filas[1][listados::kCodigoPais].toString(), "ES");
    // A surcharge rate of 12 is not listed, its amount is.
    const listados::FilasRenta g = filasVC("G", true);
    // Two rows for the lines of movement 10 and one for movement 11, so index 1 is the line of 50
    // with the surcharge.
    ASSERT_EQ(g.filas.size(), 3u);
    EXPECT_EQ(texto(g.filas[1][listados::kPorcentajeEquiva]), "-");
    EXPECT_EQ(texto(g.filas[1][listados::kCuotaEquivalencia]), "6.00");
    EXPECT_EQ(texto(g.filas[0][listados::kTotalBI]), texto(g.filas[1][listados::kTotalBI]));
}

// What the preview got of each listing of a run.
struct Listado {
    QString texto;
    std::array<bool, 14> visible{};
    std::array<QString, 14> titulos;
    report::Document doc;
};

class CapturaListados {
public:
    // The presenter captures this, so the object must stay where it is and be alive for as long as
    // listings run. The print time is fixed to keep the text dump the same from day to day.
    CapturaListados() {
        listados::ponerPresentadorListados([this](report::Report& r) {
            Listado l;
            report::LayoutOptions o;
            o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
            l.doc = report::layOut(r, o);
            l.texto = report::textDump(l.doc);
            for (int k = 1; k <= 13; ++k) {
                l.visible[size_t(k)] = r.section("Detalle").control("Importe" + QString::number(k)).visible();
                l.titulos[size_t(k)] = r.pageHeader().control("lbTitulo" + QString::number(k)).caption();
                // The total under a column must be shown or hidden together with its amounts,
                // which is checked for each listing that passes through here.
                EXPECT_EQ(r.reportFooter().control("Función" + QString::number(k)).visible(), l.visible[size_t(k)]);
            }
            vistos.push_back(std::move(l));
        });
    }
    std::vector<Listado> vistos;
};

// Runs the book of sales and purchases on a side, with a concept typed.
void listarVentasCompras(bool gastos, const QString& concepto = {}, bool excel = false) {
    // The handler is registered first because ListadoVentasCompras opens the dialog itself. Side,
    // workbook box and concept are set before rellenarLimites, which comes last. It is given day
    // and month only: "0101" to "3103" becomes 01-01-2024 to 31-03-2024.
    alAparecer<listados::LimitesMov>([=](listados::LimitesMov& d) {
        if (gastos) d.Op[1]->click();
        d.ChExcel->setChecked(excel);
        if (!concepto.isEmpty()) d.Cmp(2)->setText(concepto);
        rellenarLimites(d, "0101", "3103");
    });
    listados::ListadoVentasCompras();
}

// With no concept typed the run is split in two: concepts below 14 come first, and those from 14
// on start again at column 1, which puts concept 15 in column 2. Movement 10 is general regime, so
// its withholding of 15 is not added and the amount stays 100 + 50 = 150.
TEST_F(LibrosRentaTest, ComprasSinConceptoEnDosListados) {
    CapturaListados c;
    listarVentasCompras(true);
    ASSERT_EQ(c.vistos.size(), 2u);
    const Listado& primero = c.vistos[0];
    EXPECT_TRUE(primero.texto.contains("Libro Registro de Compras y Gastos"));
    EXPECT_TRUE(primero.texto.contains("Nº Reg."));
    EXPECT_TRUE(primero.visible[3]);
    EXPECT_EQ(primero.titulos[3], "COMPRAS");
    EXPECT_FALSE(primero.visible[2]);
    EXPECT_TRUE(primero.texto.contains("150,00"));
    const Listado& segundo = c.vistos[1];
    EXPECT_TRUE(segundo.visible[2]);
    EXPECT_EQ(segundo.titulos[2], "AMORTIZACION");
    EXPECT_TRUE(segundo.texto.contains("70,00"));
    EXPECT_FALSE(segundo.texto.contains("150,00"));
    for (int k = 8; k <= 13; ++k) EXPECT_FALSE(segundo.visible[size_t(k)]) << k;
    EXPECT_FALSE(segundo.visible[1]);  // concept 14 has no expense name
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    // The folder must exist first, since saving an image does not create it. The images and the
    // text dump are left beside the test program to be looked at; nothing compares them.
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(primero.doc, 0, 110).save(carpeta + "/libro_renta_compras_1.png", "PNG"));
    EXPECT_TRUE(report::renderPage(segundo.doc, 0, 110).save(carpeta + "/libro_renta_compras_2.png", "PNG"));
    QFile volcado(carpeta + "/libro_renta_compras.txt");
    ASSERT_TRUE(volcado.open(QIODevice::WriteOnly));
    volcado.write((primero.texto + "\n----\n" + segundo.texto).toUtf8());
}

// An empty concept gives both listings, a typed one only the listing that holds it. For sales of
// concept 4 the expected 460 is the column total, 300 + 160, while 300 in the first case is the
// row of movement 1.
TEST_F(LibrosRentaTest, CuantosListadosSegunLadoYConcepto) {
    struct Caso {
        bool gastos;
        const char* concepto;
        size_t listados;
        int columnaVisible;  // of the first listing
        const char* importe;
    };
    const Caso casos[] = {
        {false, "", 2, 4, "300,00"},  // concepts 1, 4 and then 14
        {false, "4", 1, 4, "460,00"},
        {true, "3", 1, 3, "150,00"},
        // A chosen concept of 14 or more: the columns of the second listing.
        {true, "15", 1, 2, "70,00"},
    };
    for (const Caso& k : casos) {
        CapturaListados c;
        listarVentasCompras(k.gastos, k.concepto);
        // This has to stop the test on a mismatch, because the next checks read the first listing.
        ASSERT_EQ(c.vistos.size(), k.listados) << k.concepto;
        EXPECT_TRUE(c.vistos[0].visible[size_t(k.columnaVisible)]) << k.concepto;
        EXPECT_TRUE(c.vistos[0].texto.contains(k.importe)) << k.concepto << c.vistos[0].texto.toStdString();
        // The recordset behind the report must be closed when the run ends, otherwise the next
        // turn of the loop would begin with it still open.
        EXPECT_EQ(listados::deQor().abierto(listados::Comando::LibroRegistro), nullptr);
    }
}

// Without names the columns and their amounts vanish, but the movements themselves are still
// printed.
TEST_F(LibrosRentaTest, SinConceptosSeOcultanTodasLasColumnas) {
    sql(datos.apl(), "DELETE FROM " + datos.apl().table("Conceptos"));
    CapturaListados c;
    // Enter on the empty concept box offers the list, which there is not.
    guion.esperarMensaje("El contribuyente A1 no tinen conceptos dados de alta.");
    listarVentasCompras(false);
    // Zero pending shows that the expected message really appeared; the listing alone would not
    // reveal its absence.
    EXPECT_EQ(guion.pendientes(), 0);
    ASSERT_EQ(c.vistos.size(), 2u);
    for (const Listado& l : c.vistos)
        for (int k = 1; k <= 13; ++k) EXPECT_FALSE(l.visible[size_t(k)]) << k;
    EXPECT_TRUE(c.vistos[0].texto.contains("CLIENTE UNO"));
    EXPECT_FALSE(c.vistos[0].texto.contains("300,00"));
}

// The workbook run is not split at concept 14: concepts 3 and 15 arrive together as 2 + 1 = 3 rows
// in a single call, and nothing reaches the preview.
TEST_F(LibrosRentaTest, ElLibroExcelEsUnaSolaEjecucionConTodosLosConceptos) {
    QString recibido;
    int filas = 0;
    listados::ponerListadoLibroRegistroIG_XLS([&](const listados::ResultadoLimites& r, const QString& clase) {
        recibido = r.texto() + "/" + clase;
        // Counted inside the callback, at the moment the workbook writer would read the rows.
        db::Recordset rs = shell::DbTemp->openRecordset("SELECT count(*) FROM LibroRegistro");
        filas = rs.value(0).toInt();
    });
    CapturaListados c;
    listarVentasCompras(true, {}, true);
    EXPECT_TRUE(c.vistos.empty());
    EXPECT_EQ(recibido, "A1|D|3|01-01-2024|31-03-2024|TIENDA|||0|6519|1/IRPF");
    EXPECT_EQ(filas, 3);
}

// ---------------------------------------------------------------- journals

TEST_F(LibrosRentaTest, FilasDelDiarioUnaPorLineaYElMovimientoEnLaPrimera) {
    db::Recordset q = listados::ConsultaDiario(datos.apl(), trimestre(), "I");
    const std::vector<FilaLibro> f = listados::FilasDiario(q, "I", "1.00");
    std::vector<QStringList> v;
    using namespace listados;
    for (const FilaLibro& r : f)
        v.push_back({texto(r[kNumero]), texto(r[kFechaFactura]), texto(r[kNifClienteProveedor]),
                     texto(r[kImporteFactura]), texto(r[kBaseImponible]), texto(r[kIvaDeducible]),
                     texto(r[kSerieFactura])});
    const std::vector<QStringList> esperadas = {
        {"12", "2024-01-02", "B12345678", "726.00", "100.00", "Sí", "-"},
        {"-", "-", "-", "-", "200.00", "Sí", "-"},
        {"-", "-", "-", "-", "300.00", "Sí", "-"},
        {"5", "2024-01-03", "B12345678", "150.00", "100.00", "Sí", "-"},
        {"-", "-", "-", "-", "50.00", "Sí", "-"},
        {"6", "2024-01-04", "B12345678", "60.50", "50.00", "Sí", "-"},
        {"8", "2024-01-05", "B12345678", "48.40", "40.00", "Sí", "-"},
        {"9", "2024-01-06", "B12345678", "48.40", "10.00", "Ex", "-"},
        {"-", "-", "-", "-", "10.00", "Sí", "-"},
        {"-", "-", "-", "-", "10.00", "Sí", "-"},
        {"-", "-", "-", "-", "10.00", "Sí", "-"},
        {"7", "2024-01-10", "B12345678", "24.20", "20.00", "Sí", "-"},
        {"12", "2024-01-10", "B12345678", "12.10", "10.00", "Sí", "-"},
        {"20", "2024-01-11", "B12345678", "36.30", "30.00", "Sí", "-"},
        {"21", "-", " ", "48.40", "40.00", "Sí", "-"},
    };
    EXPECT_EQ(v, esperadas);
    // The expense journal follows the registration number and carries the series.
    db::Recordset g = listados::ConsultaDiario(datos.apl(), trimestre(), "G");
    const std::vector<FilaLibro> fg = listados::FilasDiario(g, "G", "1.00");
    ASSERT_EQ(fg.size(), 3u);
    EXPECT_EQ(fg[0][kSerieFactura].toString(), "A");
    EXPECT_EQ(fg[0][kNumero].toString(), "3");
    EXPECT_TRUE(fg[1][kSerieFactura].isNull());
    EXPECT_TRUE(fg[1][kPorcentajeEquiva].isNull());
    EXPECT_EQ(fg[2][kNumero].toString(), "4");
}

TEST_F(LibrosRentaTest, InformeDelDiarioCuentaElTotalUnaVez) {
    ASSERT_TRUE(listados::CrearLibroRegistro());
    db::Recordset q = listados::ConsultaDiario(datos.apl(), trimestre(), "I");
    // Only income rows are written, once, under the id "1.00" that LibroRegistro asks for below.
    // Both layouts print these same rows, so the same total is expected on both sides and only
    // headings differ.
    listados::EscribirLibroRegistro(*shell::DbTemp, listados::FilasDiario(q, "I", "1.00"));
    for (const char* lado : {"I", "G"}) {
        auto r = listados::CrearRptDiario(lado);
        listados::TextosRptDiario(*r, lado, "12345678Z", "GARCIA LOPEZ ANA", trimestre());
        r->setDataSource(listados::deQor().LibroRegistro("1.00"));
        report::LayoutOptions o;
        o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
        const report::Document doc = report::layOut(*r, o);
        const QString t = report::textDump(doc);
        EXPECT_TRUE(t.contains("6519 - TIENDA"));
        EXPECT_TRUE(t.contains("GARCIA LOPEZ ANA"));
        // 726 + 150 + 60.50 + 48.40 + 48.40 + 24.20 + 12.10 + 36.30 + 48.40
        EXPECT_TRUE(t.contains("1.154,30")) << t.toStdString();
        EXPECT_TRUE(t.contains("Totales . . . . . . . . . . . . . . . ."));
        const QString nombre = QString("diario_") + lado;
        const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
        QDir().mkpath(carpeta);
        EXPECT_TRUE(report::renderPage(doc, 0, 110).save(carpeta + "/" + nombre + ".png", "PNG"));
        QFile volcado(carpeta + "/" + nombre + ".txt");
        ASSERT_TRUE(volcado.open(QIODevice::WriteOnly));
        volcado.write(t.toUtf8());
        if (QString(lado) == "I") {
            EXPECT_TRUE(t.contains("Diario de Ingresos"));
            EXPECT_TRUE(t.contains("Nº Fac."));
            EXPECT_FALSE(t.contains("Serie NºFactura"));
        } else {
            EXPECT_TRUE(t.contains("Diario de Gastos"));
            EXPECT_TRUE(t.contains("Nº Reg."));
            EXPECT_TRUE(t.contains("Serie NºFactura"));
        }
    }
}

// Stands for the desktop: the workbook handed over, read back.
class LectorDiario : public QObject {
    Q_OBJECT
public:
    // Qt calls the slot by its name for file URLs instead of starting a program, so the name here
    // must match the slot's. The destructor removes the handler so that Qt is not left with a
    // destroyed object.
    LectorDiario() { QDesktopServices::setUrlHandler("file", this, "abrir"); }
    ~LectorDiario() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList abiertos;
    std::optional<XlsxLeido> hoja;
public slots:
    void abrir(const QUrl& url) {
        abiertos << url.toLocalFile();
        // Read at once, so hoja holds the last workbook opened while abiertos keeps the path of
        // each one.
        hoja = leerXlsx(url.toLocalFile());
    }
};

// Writes the journal of a side into the scratch table and its workbook.
std::optional<XlsxLeido> libroDiario(LibrosRentaTest& t, db::Database& apl, const QString& lado,
                                     listados::LimitesMovimientos l, QStringList* abiertos = nullptr) {
    (void)t;
    // A fresh table is needed on each call, because all runs use the id "1.00" and rows of an
    // earlier one would be counted again.
    EXPECT_TRUE(listados::CrearLibroRegistro());
    db::Recordset q = listados::ConsultaDiario(apl, l, lado);
    listados::EscribirLibroRegistro(*shell::DbTemp, listados::FilasDiario(q, lado, "1.00"));
    q.close();
    mnt::SituarContribuyente("A1");
    // The side reaches the workbook writer through this shared variable, so it has to be set
    // before the call, as does the current taxpayer above. The reader comes next so that it is
    // listening when the file is handed over.
    listados::LadoListado = lado;
    LectorDiario lector;
    listados::ListadoDiarioIG_XLS(l.resultado());
    if (abiertos) *abiertos = lector.abiertos;
    return lector.hoja;
}

TEST_F(LibrosRentaTest, LibroDelDiarioDeGastos) {
    QStringList abiertos;
    const auto x = libroDiario(*this, datos.apl(), "G", trimestre(), &abiertos);
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_TRUE(abiertos[0].endsWith(".xlsx"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->hojas, QStringList{"Diario de Gastos"});
    EXPECT_EQ(x->orientacion, "landscape");
    EXPECT_EQ(x->valor("B2"), "Diario de Gastos");
    EXPECT_EQ(x->fuente("B2").tamano, 14);
    EXPECT_TRUE(x->negrita("B2"));
    EXPECT_EQ(x->fuente("B2").color, "FF404040");
    EXPECT_EQ(x->fuente("B2").nombre, "Arial");
    EXPECT_EQ(x->valor("J2"), "Ejercicio 2024");
    // The heading prints today's date, which the test cannot fix, so only the year and the comma
    // are checked.
    EXPECT_TRUE(x->valor("J4").contains(QDate::currentDate().toString("yyyy")));
    EXPECT_TRUE(x->valor("J4").contains(", "));
    EXPECT_EQ(x->valor("C4"), "12345678Z");
    EXPECT_EQ(x->formato("C4"), "@");
    EXPECT_EQ(x->fuente("C4").color, "FF800000");
    EXPECT_EQ(x->valor("D4"), "GARCIA LOPEZ ANA");
    EXPECT_EQ(x->valor("C5"), "6519 - TIENDA");
    EXPECT_EQ(x->estiloDe("B4").horizontal, "right");
    // Band: H to J one block, K its own, then one per column, alternating.
    const std::vector<std::pair<const char*, const char*>> rellenos = {
        {"A7", "FFCC6600"}, {"C8", "FFCC9900"}, {"F7", "FFCC6600"}, {"G8", "FFCC9900"}, {"J7", "FFCC6600"},
        {"K7", "FFCC9900"}, {"L7", "FFCC6600"}, {"M7", "FFCC9900"}, {"U8", "FFCC9900"}};
    for (const auto& [celda, color] : rellenos) EXPECT_EQ(x->relleno(celda), color) << celda;
    EXPECT_EQ(x->valor("H7"), "Nombre Proveedor");
    EXPECT_EQ(x->valor("K7"), "Serie NºFac.");
    EXPECT_EQ(x->valor("M7"), "Nº Registro");
    EXPECT_EQ(x->valor("T8"), "Equivalencia");
    EXPECT_EQ(x->fuente("A7").color, "FFFFFFFF");
    EXPECT_EQ(x->fuente("A7").tamano, 10);
    // Data from row 9: movement 10 on two rows, then 11.
    EXPECT_EQ(x->valor("K9"), "A   15");
    EXPECT_EQ(x->valor("K11"), "16");
    EXPECT_EQ(x->formato("K9"), "@");
    EXPECT_EQ(x->valor("N9"), "187.5");
    // A missing cell and an empty one are both accepted: either way the invoice total is not
    // repeated on the movement's second row.
    EXPECT_FALSE(x->existe("N10") && !x->valor("N10").isEmpty());
    EXPECT_EQ(x->valor("P10"), "50");
    EXPECT_EQ(x->valor("U10"), "6");
    // The rate of 12 is left out while its amount of 6 stays in column U. An ordinary line keeps a
    // rate of 0, as row 9 shows.
    EXPECT_TRUE(x->valor("T10").isEmpty());
    EXPECT_EQ(x->valor("T9"), "0");
    EXPECT_EQ(x->formato("O11"), "#,##0.00;-#,##0.00;#");  // a zero shows empty
    EXPECT_EQ(x->valor("O11"), "0");
    EXPECT_EQ(x->formato("L9"), "dd-mm-yyyy");
    EXPECT_EQ(x->formato("A9"), "dd-mm");
    // Totals two rows below the last.
    EXPECT_EQ(x->valor("M13"), "TOTALES :");
    // Worked from the three rows: N is 187.50 + 84.70 = 272.20, P is 100 + 50 + 70 = 220 and R is
    // 21 + 10.50 + 14.70 = 46.20. Formula and stored value are both checked, so the file shows
    // totals even before a recalculation.
    const std::vector<std::tuple<const char*, const char*, const char*>> sumas = {
        {"N13", "SUM(N9:N11)", "272.2"}, {"O13", "SUM(O9:O11)", "15"}, {"P13", "SUM(P9:P11)", "220"},
        {"R13", "SUM(R9:R11)", "46.2"},  {"U13", "SUM(U9:U11)", "6"}};
    for (const auto& [celda, formula, valor] : sumas) {
        ASSERT_NE(x->celda(celda), nullptr) << celda;
        EXPECT_EQ(x->celda(celda)->formula, formula) << celda;
        EXPECT_EQ(x->valor(celda), valor) << celda;
    }
    EXPECT_TRUE(x->fuente("N13").cursiva);
    // One frame runs round the whole totals row: left edge on M, top and bottom in between, right
    // edge on U, and no line between the cells.
    EXPECT_EQ(x->borde("M13").izquierda, "thin");
    EXPECT_EQ(x->borde("M13").derecha, "");
    EXPECT_EQ(x->borde("Q13").arriba, "thin");
    EXPECT_EQ(x->borde("Q13").abajo, "thin");
    EXPECT_EQ(x->borde("U13").derecha, "thin");
}

TEST_F(LibrosRentaTest, LibroDelDiarioDeIngresosYSinFilas) {
    auto x = libroDiario(*this, datos.apl(), "I", trimestre());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->valor("H7"), "Nombre Cliente");
    // For income the block of one colour reaches K, which stays empty because only expenses carry
    // a series. The alternation therefore starts at L and is the reverse of the expense side.
    for (const char* c : {"H7", "I7", "J8", "K7"}) EXPECT_EQ(x->relleno(c), "FFCC6600") << c;
    EXPECT_EQ(x->relleno("L7"), "FFCC9900");
    EXPECT_TRUE(x->valor("K9").isEmpty());
    EXPECT_EQ(x->valor("M7"), "Nº Factura");
    // 15 rows: 9 to 23, totals in 25.
    EXPECT_EQ(x->celda("N25")->formula, "SUM(N9:N23)");
    EXPECT_EQ(x->valor("N25"), "1154.3");
    // No rows: the totals in row 10 over the heading rows.
    listados::LimitesMovimientos vacio = trimestre();
    // A single day without movements. The last used row is then heading row 8, and two below it is
    // row 10.
    vacio.desde = vacio.hasta = QDate(2024, 3, 30);
    x = libroDiario(*this, datos.apl(), "I", vacio);
    ASSERT_TRUE(x);
    EXPECT_FALSE(x->existe("A9"));
    EXPECT_EQ(x->valor("M10"), "TOTALES :");
    EXPECT_EQ(x->celda("N10")->formula, "SUM(N9:N8)");
    EXPECT_EQ(x->valor("N10"), "0");
}

// ---------------------------------------------------------------- from the main window

TEST_F(LibrosRentaTest, OpcionesDelMenuAlInformeYAlLibro) {
    listados::ConectarListados();
    std::vector<QString> textos;
    auto cerrar = [&](report::PreviewWindow& v) {
        // The text is taken before the window is closed, while its document is still at hand.
        textos.push_back(report::textDump(v.document()));
        v.reject();
    };
    alAparecer<listados::LimitesMov>([](listados::LimitesMov& d) {
        EXPECT_EQ(d.windowTitle(), "Límites listado - Registro de Ventas");
        // Typing a concept keeps this to one listing, and so to one preview; an empty box would
        // open two and need a second handler.
        d.Cmp(2)->setText("4");
        rellenarLimites(d, "0101", "3103");
    });
    alAparecer<report::PreviewWindow>(cerrar);
    shell::M_LibrosOficiales(34);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_TRUE(textos[0].contains("Libro Registro de Ventas e Ingresos"));
    EXPECT_TRUE(textos[0].contains("460,00"));

    alAparecer<listados::LimitesMov>([](listados::LimitesMov& d) {
        EXPECT_EQ(d.windowTitle(), "Límites listado - Diario de Ingresos");
        rellenarLimites(d, "0101", "3103");
    });
    alAparecer<report::PreviewWindow>(cerrar);
    shell::LlamarListado(20);
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_TRUE(textos[1].contains("Diario de Ingresos"));
    EXPECT_TRUE(textos[1].contains("1.154,30"));
    // The scratch table must be gone after the journal has been shown.
    EXPECT_FALSE(shell::ExisteTabla(*shell::DbTemp, "LibroRegistro"));

    // The journal to the workbook: the file handed to the desktop.
    LectorDiario lector;
    // No preview handler is registered this time: with the workbook box ticked the result goes to
    // the file handler instead.
    alAparecer<listados::LimitesMov>([](listados::LimitesMov& d) {
        d.Op[1]->click();
        d.ChExcel->setChecked(true);
        rellenarLimites(d, "0101", "3103");
    });
    shell::LlamarListado(20);
    ASSERT_EQ(lector.abiertos.size(), 1);
    ASSERT_TRUE(lector.hoja);
    EXPECT_EQ(lector.hoja->valor("B2"), "Diario de Gastos");
    EXPECT_EQ(lector.hoja->valor("K9"), "A   15");
    EXPECT_EQ(guion.pendientes(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas

#include "libros_renta_test.moc"
