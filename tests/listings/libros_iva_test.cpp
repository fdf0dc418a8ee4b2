/*
 * Checks the issued and received VAT books from the database query through to the printed page,
 * the preview and the Excel workbook. The fixture seeds a small set of invoices, and its filas
 * helper turns them into book rows, either in report form or in workbook form. Layout tests write
 * those rows to a scratch table in shell::DbTemp, then build a report whose data source reads that
 * table back by run id, so the table has to be created and filled before any report is laid out.
 * The last tests start from the menu option or the listing itself and drive the dialogs with
 * handlers registered beforehand.
 */
#include <QFontMetricsF>
#include <QMap>
#include <QSet>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "entorno_listados.h"
#include "fixtures/services/xlsx_leido.h"
#include "listings/libros_iva.h"
#include "listings/limites_mov.h"
#include "maintenance/brw_mnt.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"
#include "shell/reformatear.h"

namespace tesmira::pruebas {
namespace {

using listados::FilaLibro;

// One VAT line of an invoice. A default-constructed one is all zeros with a blank deductible mark,
// which is what insertar stores in the line slots an invoice does not use.
struct Linea {
    double base = 0, porcentaje = 0, cuota = 0, porcentajeEq = 0, cuotaEq = 0;
    // The expected rows keep only lines marked "Sí". "No" and "Ex" lines never show up in them,
    // nor does the blank filler.
    const char* deducible = " ";
};

// Test data for one row of Movimientos. It is filled by aggregate initialisation, so the order of
// the fields matters and the ones with defaults have to stay at the end.
struct Mov {
    int contador;
    // Only fechaFactura may be null, and it is then stored as a database null. The other pointers
    // are used without a check.
    const char *fecha, *fechaFactura, *serie, *numero, *nif;
    // The total is net of the withholding: movement 1 adds up to 126.20 + 220 + 312 = 658.20, and
    // less 15 that gives 643.20.
    double importe, retencion;
    std::vector<Linea> lineas;
    // "I" is the side that filas queries. Movement 12 sets "G" here and so must stay out of the
    // rows.
    const char* tipoIG = "I";
    int actividad = 3;
    // Decides five columns at once in insertar: with a date the movement gets key, amount, means
    // and account of the cash basis too, and with null it gets a null date, blanks and a zero
    // amount.
    const char* cobro = nullptr;  // cash-basis date
};

// A1, direct activity 3: the issued invoices of the first quarter, with one
// movement per case the book must get right, and some that it must leave out.
// Three counterparts: B12345678 and a NIF that two of them share.
class LibrosIvaTest : public EntornoListados {
protected:
    // The base set-up runs first because the inserts below need the databases it leaves in datos.
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1)");
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A1', 3, '6519', 'TIENDA', 'G')");
        // Counterparts chosen for the name lookup. Two share D11111111 under different names and
        // countries, and the rows must show the first, counter 8. X0000000T exists only under code
        // Z9, so an A1 invoice with that NIF must come out with blank name and country.
        sql(apl, "INSERT INTO " + apl.table("ClientesProveedores") +
                     " (Codigo, Contador, Nif, Nombre, CodigoPais) VALUES ('A1', 7, 'B12345678', 'PROVEEDOR UNO', "
                     "'ES'), ('A1', 8, 'D11111111', 'DUP PRIMERO', 'FR'), ('A1', 9, 'D11111111', 'DUP SEGUNDO', 'IT'), "
                     "('Z9', 10, 'X0000000T', 'DE OTRO CODIGO', 'PT')");
        // The column ends in 3 to go with the NumConcepto 3 that insertar gives to each movement.
        sql(apl, "INSERT INTO " + apl.table("Conceptos") + " (Codigo, DescripcionIngreso3) VALUES ('A1', 'VENTAS')");
        // The only line with both VAT and a surcharge at a rate the rows keep: 100 + 21 + 5.20 =
        // 126.20.
        const Linea l21{100, 21, 21, 5.2, 5.2, "Sí"};
        // Each movement carries its own case. 2 mixes "Sí" and "No" lines; 3 starts with an "Ex"
        // line and 4 has four "No" lines before its "Sí" one, and neither appears in the expected
        // rows; 5 has a blank NIF; 8 has a 12 % surcharge, whose rate comes out null while its
        // amount of 4.80 stays; 9 has no invoice date and an earlier entry date, so it must sort
        // first although it is inserted ninth; 10 is on the cash basis.
        const std::vector<Mov> movs = {
            {1, "2024-02-01", "2024-02-01", "A", "7", "B12345678", 643.2, 15,
             {l21, {200, 10, 20, 0, 0, "Sí"}, {300, 4, 12, 0, 0, "Sí"}}},
            {2, "2024-02-01", "2024-02-01", "B", "12", "B12345678", 157.3, 0,
             {{50, 21, 10.5, 0, 0, "Sí"}, {80, 21, 16.8, 0, 0, "No"}}},
            {3, "2024-02-02", "2024-02-02", "A", "13", "B12345678", 121, 0, {{100, 21, 21, 0, 0, "Ex"}, {10, 21, 2.1, 0, 0, "Sí"}}},
            {4, "2024-02-03", "2024-02-03", "A", "14", "B12345678", 12.1, 0,
             {{1, 0, 0, 0, 0, "No"}, {1, 0, 0, 0, 0, "No"}, {1, 0, 0, 0, 0, "No"}, {1, 0, 0, 0, 0, "No"},
              {10, 21, 2.1, 0, 0, "Sí"}}},
            {5, "2024-02-10", "2024-02-10", "A", "20", " ", 12.1, 0, {{10, 21, 2.1, 0, 0, "Sí"}}},
            {6, "2024-02-11", "2024-02-11", "A", "21", "X0000000T", 21.2, 3, {{20, 21, 4.2, 0, 0, "Sí"}}},
            {7, "2024-02-12", "2024-02-12", "A", "22", "D11111111", 36.3, 0, {{30, 21, 6.3, 0, 0, "Sí"}}},
            {8, "2024-02-13", "2024-02-13", "A", "23", "B12345678", 53.2, 0, {{40, 21, 8.4, 12, 4.8, "Sí"}}},
            {9, "2024-01-05", nullptr, "A", "1", "B12345678", 6.05, 0, {{5, 21, 1.05, 0, 0, "Sí"}}},
            {10, "2024-03-01", "2024-03-01", "A", "24", "B12345678", 121, 0, {{100, 21, 21, 0, 0, "Sí"}}, "I", 3,
             "2024-03-15"},
            // Left out: another activity, the other side, after the range.
            {11, "2024-02-01", "2024-02-01", "A", "30", "B12345678", 12.1, 0, {{10, 21, 2.1, 0, 0, "Sí"}}, "I", 4},
            {12, "2024-02-01", "2024-02-01", "A", "31", "B12345678", 12.1, 0, {{10, 21, 2.1, 0, 0, "Sí"}}, "G"},
            {13, "2024-04-01", "2024-04-01", "A", "32", "B12345678", 12.1, 0, {{10, 21, 2.1, 0, 0, "Sí"}}},
        };
        for (const Mov& m : movs) insertar(m);
        abrirContribuyentes();
        // The tests that go through the menu option never name a contributor, so the code of the
        // seeded one is left in the settings file for them.
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
        mnt::ponerBasesDatosMnt({&gen, &apl, &shell::RsContribuyentes, nullptr});
    }
    // The workbook writer is global, and one test installs a lambda that captures its local
    // variables by reference. Clearing it here keeps a later test from calling into variables that
    // no longer exist.
    void TearDown() override {
        listados::ponerListadoLibroRegistroIG_XLS(nullptr);
        EntornoListados::TearDown();
    }

    // Builds one INSERT with 50 values: 20 fixed columns plus six for each of five VAT lines.
    // Column names and parameters are appended in step, so a change to one list needs the same
    // change at the same place in the other.
    void insertar(const Mov& m) {
        db::Database& apl = datos.apl();
        QString columnas = "Codigo, Contador, TipoActividad, NumeroActividad, TipoIG, Fecha, FechaFactura, "
                           "SerieFactura, NumeroFactura, NumeroRegistro, NifClienteProveedor, ImporteFactura, "
                           "Retencion, NumConcepto, Concepto, FechaCobroCriterioCaja, ClaveCriterioCaja, "
                           "ImporteCriterioCaja, MedioCriterioCaja, CuentaCriterioCaja";
        // The order follows the fixed columns above exactly. The register number is 100 plus the
        // counter, which keeps it distinct from both the counter and the invoice number.
        db::Params p{"A1", m.contador, "D", m.actividad, m.tipoIG, QDate::fromString(m.fecha, Qt::ISODate),
                     m.fechaFactura ? db::Value(QDate::fromString(m.fechaFactura, Qt::ISODate)) : db::Value(),
                     m.serie, m.numero, 100 + m.contador, m.nif, Moneda::desdeDouble(m.importe),
                     Moneda::desdeDouble(m.retencion), 3, "VENTAS",
                     m.cobro ? db::Value(QDate::fromString(m.cobro, Qt::ISODate)) : db::Value(),
                     m.cobro ? db::Value("1") : db::Value(" "),
                     m.cobro ? db::Value(Moneda::desdeDouble(m.importe)) : db::Value(Moneda()),
                     m.cobro ? db::Value("T") : db::Value(" "), m.cobro ? db::Value("ES0012345678") : db::Value(" ")};
        // The table has five line slots and each is written, with an empty Linea once the invoice
        // runs out of lines. A sixth line in the test data would be dropped without notice.
        for (int n = 1; n <= 5; ++n) {
            const Linea l = n <= static_cast<int>(m.lineas.size()) ? m.lineas[n - 1] : Linea{};
            const QString s = QString::number(n);
            columnas += ", BaseImponible" + s + ", PorcentajeIva" + s + ", CuotaIva" + s + ", PorcentajeEquiva" + s +
                        ", CuotaEquivalencia" + s + ", IvaDeducible" + s;
            for (double v : {l.base, l.porcentaje, l.cuota, l.porcentajeEq, l.cuotaEq}) p.emplace_back(Moneda::desdeDouble(v));
            p.push_back(QString::fromUtf8(l.deducible));
        }
        // One placeholder for each parameter, counted from p itself so that the two cannot differ.
        QStringList marcas;
        for (size_t i = 0; i < p.size(); ++i) marcas << "?";
        apl.execute("INSERT INTO " + apl.table("Movimientos") + " (" + columnas + ") VALUES (" + marcas.join(", ") + ")", p);
    }

    // Static because filas uses it in a default argument, where there is no object to call a
    // member on. The closing date leaves out movement 13, dated 1 April.
    static listados::LimitesMovimientos primerTrimestre() {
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

    // Runs the query and shapes its result. With libro false an invoice's later lines have null
    // heading fields, as the report prints them; with true each line is a complete row with its
    // own amount and the invoice's TotalBI. The id "1.00" has to match the one informe asks its
    // data source for.
    std::vector<FilaLibro> filas(bool libro, const listados::LimitesMovimientos& l = primerTrimestre()) {
        db::Recordset q = listados::ConsultaLibroIva(datos.apl(), l, "I");
        return listados::FilasLibroIva(q, "I", libro, "1.00");
    }
};

// The columns the table of expected rows shows.
QStringList vista(const FilaLibro& f) {
    using namespace listados;
    // Nulls become "-" so that a comparison tells them from the blank " " some fields really hold.
    // Amounts are fixed to two decimals and dates to ISO form, so a value that arrives as text
    // stays visible as such: the cash-basis date shows as 15-03-2024, not 2024-03-15.
    QStringList s;
    for (int c : {kNumero, kFechaFactura, kNifClienteProveedor, kNombreClienteProveedor, kCodigoPais, kImporteFactura,
                  kRetencion, kBaseImponible, kPorcentajeIva, kCuotaIva, kIvaDeducible, kPorcentajeEquiva,
                  kCuotaEquivalencia, kTotalBI, kFechaCobroCriterioCaja}) {
        const db::Value& v = f[c];
        if (v.isNull())
            s << "-";
        else if (v.kind() == db::Value::Kind::Money || v.kind() == db::Value::Kind::Double)
            s << QString::number(v.toDouble(), 'f', 2);
        else if (v.kind() == db::Value::Kind::Date)
            s << v.toDate().toString(Qt::ISODate);
        else
            s << v.toString();
    }
    return s;
}

std::vector<QStringList> vistas(const std::vector<FilaLibro>& filas) {
    std::vector<QStringList> v;
    for (const FilaLibro& f : filas) v.push_back(vista(f));
    return v;
}

// Report form: A 7 takes three rows, but its total of 643.20 and its withholding appear only on
// the first, which lets a column sum count them once. B 12 keeps its full total of 157.30 although
// its "No" line has no row.
TEST_F(LibrosIvaTest, FilasDeUnaEjecucionDelInforme) {
    // Numero, FechaFactura, NIF, name, country, total, withholding, base, %, VAT,
    // deductible, surcharge %, surcharge, TotalBI, cash-basis date.
    const std::vector<QStringList> esperadas = {
        {"A 1", "2024-01-05", "B12345678", "PROVEEDOR UNO", "ES", "6.05", "0.00", "5.00", "21.00", "1.05", "Sí", "0.00", "0.00", "-", "-"},
        {"A 7", "2024-02-01", "B12345678", "PROVEEDOR UNO", "ES", "643.20", "15.00", "100.00", "21.00", "21.00", "Sí", "5.20", "5.20", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "-", "200.00", "10.00", "20.00", "Sí", "0.00", "0.00", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "-", "300.00", "4.00", "12.00", "Sí", "0.00", "0.00", "-", "-"},
        {"B 12", "2024-02-01", "B12345678", "PROVEEDOR UNO", "ES", "157.30", "0.00", "50.00", "21.00", "10.50", "Sí", "0.00", "0.00", "-", "-"},
        {"A 20", "2024-02-10", " ", " ", " ", "12.10", "0.00", "10.00", "21.00", "2.10", "Sí", "0.00", "0.00", "-", "-"},
        {"A 21", "2024-02-11", "X0000000T", " ", " ", "21.20", "3.00", "20.00", "21.00", "4.20", "Sí", "0.00", "0.00", "-", "-"},
        {"A 22", "2024-02-12", "D11111111", "DUP PRIMERO", "FR", "36.30", "0.00", "30.00", "21.00", "6.30", "Sí", "0.00", "0.00", "-", "-"},
        {"A 23", "2024-02-13", "B12345678", "PROVEEDOR UNO", "ES", "53.20", "0.00", "40.00", "21.00", "8.40", "Sí", "-", "4.80", "-", "-"},
        {"A 24", "2024-03-01", "B12345678", "PROVEEDOR UNO", "ES", "121.00", "0.00", "100.00", "21.00", "21.00", "Sí", "0.00", "0.00", "-", "15-03-2024"},
    };
    const std::vector<FilaLibro> f = filas(false);
    EXPECT_EQ(vistas(f), esperadas);
    // The run id must be on continuation rows as well, since the report picks its rows by it.
    for (const FilaLibro& fila : f) EXPECT_EQ(fila[listados::kId].toString(), "1.00");
    // The last row is A 24, the one movement with cash-basis data; these two fields are not among
    // those vista shows.
    EXPECT_EQ(f.back()[listados::kClaveCriterioCaja].toString(), "1");
    EXPECT_EQ(f.back()[listados::kCuentaCriterioCaja].toString(), "ES0012345678");
}

// Workbook form: headings repeat on each line and TotalBI adds the bases shown, 100 + 200 + 300 =
// 600 for A 7 and only 50 for B 12. An invoice with several lines shows each line's own amount, 50
// + 10.50 = 60.50 for B 12. One with a single line keeps the invoice total, so A 21 stays at
// 21.20, net of its 3 withheld.
TEST_F(LibrosIvaTest, FilasDeUnaEjecucionDelLibroExcel) {
    const std::vector<QStringList> esperadas = {
        {"A 1", "2024-01-05", "B12345678", "PROVEEDOR UNO", "ES", "6.05", "0.00", "5.00", "21.00", "1.05", "Sí", "0.00", "0.00", "5.00", "-"},
        {"A 7", "2024-02-01", "B12345678", "PROVEEDOR UNO", "ES", "126.20", "15.00", "100.00", "21.00", "21.00", "Sí", "5.20", "5.20", "600.00", "-"},
        {"A 7", "2024-02-01", "B12345678", "PROVEEDOR UNO", "ES", "220.00", "15.00", "200.00", "10.00", "20.00", "Sí", "0.00", "0.00", "600.00", "-"},
        {"A 7", "2024-02-01", "B12345678", "PROVEEDOR UNO", "ES", "312.00", "15.00", "300.00", "4.00", "12.00", "Sí", "0.00", "0.00", "600.00", "-"},
        {"B 12", "2024-02-01", "B12345678", "PROVEEDOR UNO", "ES", "60.50", "0.00", "50.00", "21.00", "10.50", "Sí", "0.00", "0.00", "50.00", "-"},
        {"A 20", "2024-02-10", " ", " ", " ", "12.10", "0.00", "10.00", "21.00", "2.10", "Sí", "0.00", "0.00", "10.00", "-"},
        {"A 21", "2024-02-11", "X0000000T", " ", " ", "21.20", "3.00", "20.00", "21.00", "4.20", "Sí", "0.00", "0.00", "20.00", "-"},
        {"A 22", "2024-02-12", "D11111111", "DUP PRIMERO", "FR", "36.30", "0.00", "30.00", "21.00", "6.30", "Sí", "0.00", "0.00", "30.00", "-"},
        {"A 23", "2024-02-13", "B12345678", "PROVEEDOR UNO", "ES", "53.20", "0.00", "40.00", "21.00", "8.40", "Sí", "-", "4.80", "40.00", "-"},
        {"A 24", "2024-03-01", "B12345678", "PROVEEDOR UNO", "ES", "121.00", "0.00", "100.00", "21.00", "21.00", "Sí", "0.00", "0.00", "100.00", "15-03-2024"},
    };
    EXPECT_EQ(vistas(filas(true)), esperadas);
}

TEST_F(LibrosIvaTest, FiltrosDeConceptoYContrapartida) {
    listados::LimitesMovimientos l = primerTrimestre();
    l.nif = "D11111111";
    EXPECT_EQ(filas(false, l).size(), 1u);
    // A counterpart picked by its counter replaces the NIF typed.
    l.contadorCliPro = 99;
    // insertar does not fill ContadorClienteProveedor, so no movement matches 99 yet, even though
    // the NIF on its own finds one.
    EXPECT_TRUE(filas(false, l).empty());
    datos.apl().execute("UPDATE " + datos.apl().table("Movimientos") + " SET ContadorClienteProveedor = 99 WHERE Contador = 6");
    // Movement 6 now matches by counter although its NIF, X0000000T, differs from the one still
    // set in the limits. The size is asserted first because the next line indexes the result.
    ASSERT_EQ(filas(false, l).size(), 1u);
    EXPECT_EQ(filas(false, l)[0][listados::kNumero].toString(), "A 21");
    l = primerTrimestre();
    l.concepto = "4";
    EXPECT_TRUE(filas(false, l).empty());
    l.concepto = "3";
    EXPECT_EQ(filas(false, l).size(), 10u);
}

// The report of a run, with its texts and rows.
auto informe(const QString& lado) {
    auto r = listados::CrearRptLibroRegistro();
    listados::TextosRptLibroRegistro(*r, lado, "12345678Z", "GARCIA LOPEZ ANA", [] {
        listados::LimitesMovimientos l;
        l.actividad = "TIENDA";
        l.epigrafe = "6519";
        return l;
    }());
    r->setDataSource(listados::deQor().LibroRegistro("1.00"));
    return r;
}

// The report of a run, laid out as the preview shows it.
report::Document documento(LibrosIvaTest& t, const QString& lado) {
    auto r = informe(lado);
    (void)t;
    report::LayoutOptions o;
    // A fixed print time keeps the date on the page, 02/04/2024, the same on each run; the
    // comparison with the stored pages depends on it.
    o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
    return report::layOut(*r, o);
}

// Both books' column titles print whole, none over its neighbour ("Ded." beside
// "%Rec.", "SUMINISTROS").
TEST_F(LibrosIvaTest, LosTitulosDeLasColumnasSeImprimenEnteros) {
    ASSERT_TRUE(listados::CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, filas(false));
    for (const char* lado : {"I", "G"}) {
        auto r = informe(lado);
        const report::Document doc = report::layOut(*r, {});
        ASSERT_FALSE(doc.pages.empty());
        // Visible header labels by control name, to compare what reached the page with the full
        // caption. Captions with a percent sign are left out of this check.
        QMap<QString, QString> rotulos;
        for (const auto& c : r->pageHeader().controls())
            if (c->kind() == report::ControlKind::Label && c->visible() && !c->caption().contains('%'))
                rotulos.insert(c->name(), c->caption());
        ASSERT_FALSE(rotulos.isEmpty());
        std::vector<std::pair<QString, QRectF>> zonas;
        for (const report::TextItem* t : doc.pages[0].texts()) {
            // Wrapped titles are skipped because the width below is measured as a single line; the
            // next test covers them.
            if (!rotulos.contains(t->control) || t->wrap) continue;
            EXPECT_EQ(t->text, rotulos.value(t->control)) << lado << " " << t->control.toStdString();
            const double ancho = QFontMetricsF(report::toQFont(t->font)).horizontalAdvance(t->text);
            EXPECT_LE(ancho, t->rect.width() + 1) << lado << " " << t->control.toStdString();
            double x = t->rect.left();
            // Finds where the text itself starts inside its box. QRect::right() is one less than
            // the true edge, hence the + 1: a box at 100 with width 50 has right() 149, so a text
            // 30 wide starts at 120.
            if (t->alignment == report::Alignment::Right) x = t->rect.right() + 1 - ancho;
            else if (t->alignment == report::Alignment::Center) x = t->rect.left() + (t->rect.width() - ancho) / 2;
            zonas.emplace_back(t->control, QRectF(x, t->rect.top(), ancho, t->rect.height()));
        }
        // Compares each pair once. Both areas shrink by one unit on each side, so titles that
        // merely touch, or overlap by a rounding error, still pass here.
        for (std::size_t i = 0; i < zonas.size(); ++i)
            for (std::size_t j = i + 1; j < zonas.size(); ++j)
                EXPECT_FALSE(zonas[i].second.adjusted(1, 1, -1, -1).intersects(zonas[j].second.adjusted(1, 1, -1, -1)))
                    << lado << " " << zonas[i].first.toStdString() << " / " << zonas[j].first.toStdString();
    }
}

// Column titles side by side keep a gap between their texts, wrapped ones too:
// "Ded." and "%Rec." must not read as one word.
TEST_F(LibrosIvaTest, LosTitulosDeLasColumnasNoSeTocan) {
    // The layout works in twips, 1440 to the inch and 20 to the point, so this distance is
    // compared with the boxes without conversion.
    constexpr double kHueco = 30;  // twips, a point and a half
    ASSERT_TRUE(listados::CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, filas(false));
    for (const char* lado : {"I", "G"}) {
        auto r = informe(lado);
        const report::Document doc = report::layOut(*r, {});
        ASSERT_FALSE(doc.pages.empty());
        // The titles' row: the labels level with the first column's.
        int fila = -1;
        // If no control is called LbCol1, fila stays at -1 and the minimum of ten columns asserted
        // below stops the test instead of letting it pass with nothing to compare.
        for (const auto& c : r->pageHeader().controls())
            if (c->name() == "LbCol1") fila = c->top();
        QSet<QString> columnas;
        for (const auto& c : r->pageHeader().controls())
            if (c->kind() == report::ControlKind::Label && c->visible() && c->top() == fila)
                columnas.insert(c->name());
        ASSERT_GE(columnas.size(), 10) << lado;
        std::vector<std::pair<QString, QRectF>> zonas;
        for (const report::TextItem* t : doc.pages[0].texts()) {
            if (!columnas.contains(t->control)) continue;
            // The same wrapping and alignment as the printed item, so that the measured box lies
            // where the text is drawn.
            int al = Qt::AlignTop | (t->wrap ? Qt::TextWordWrap : 0);
            al |= t->alignment == report::Alignment::Right    ? Qt::AlignRight
                  : t->alignment == report::Alignment::Center ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
            const QRectF zona =
                QFontMetricsF(report::toQFont(t->font)).boundingRect(QRectF(t->rect), al, t->text);

            // A wrapped text is limited to its own box. One that does not wrap keeps its full
            // measured extent, so a title too wide for its column shows up as a lost gap to its
            // neighbour.
            zonas.emplace_back(t->control, t->wrap ? zona & QRectF(t->rect) : zona);
        }
        // Sorted from left to right, only neighbours need comparing. A title ending at 1000 with
        // the next starting at 1025 leaves 25 twips and fails.
        std::sort(zonas.begin(), zonas.end(), [](const auto& a, const auto& b) { return a.second.left() < b.second.left(); });
        for (std::size_t i = 0; i + 1 < zonas.size(); ++i) {
            const auto& [a, za] = zonas[i];
            const auto& [b, zb] = zonas[i + 1];
            EXPECT_GE(zb.left() - za.right(), kHueco) << lado << " " << a.toStdString() << " / " << b.toStdString();
        }
    }
}

// The totals follow from the ten report rows: bases 5 + 600 + 50 + 10 + 20 + 30 + 40 + 100 =
// 855,00, withholding 15 + 3 = 18,00 and surcharge 5,20 + 4,80 = 10,00. The invoice total of
// 1.050,35 comes out right only if A 7 counts once and B 12 counts in full.
TEST_F(LibrosIvaTest, PaginaYTotalesDelInforme) {
    ASSERT_TRUE(listados::CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, filas(false));
    const report::Document doc = documento(*this, "I");
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.orientation, QPageLayout::Landscape);
    const QString texto = report::textDump(doc);
    for (const char* esperado :
         {"Facturas Emitidas", "Listado Libro Registro", "Ejercicio 2024", "12345678Z", "GARCIA LOPEZ ANA",
          "6519 - TIENDA", "Serie NºFac.", "Cuota IVA", "05/01/2024", "A 7", "PROVEEDOR UNO", "643,20", "DUP PRIMERO",
          "Totales . . . . . . . . . . . . . . . .", "1.050,35", "18,00", "855,00", "106,55", "10,00", "02/04/2024",
          "Página             de"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The issued book has no series and number columns.
    EXPECT_FALSE(texto.contains("Serie   Nº Factura"));
    // Leaves an image and a PDF beside the test program for looking at by eye; only the saving of
    // the image is checked.
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(doc, 0, 110).save(carpeta + "/libro_iva_emitidas.png", "PNG"));
    report::writePdf(doc, carpeta + "/libro_iva_emitidas.pdf");
    // The received book names its own columns.
    const QString recibidas = report::textDump(documento(*this, "G"));
    EXPECT_TRUE(recibidas.contains("Facturas Recibidas"));
    EXPECT_TRUE(recibidas.contains("Nº Reg."));
    EXPECT_TRUE(recibidas.contains("Serie   Nº Factura"));
}

// Every item of every page: kind, box, face and text, one a line.
QString volcadoCompleto(const report::Document& doc) {
    QString s;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        s += QStringLiteral("Página %1\n").arg(p + 1);
        for (const report::PageItem& item : doc.pages[p].items) {
            auto caja = [](const QRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
            if (const auto* t = std::get_if<report::TextItem>(&item))
                s += QStringLiteral("T %1 %2%3 %4 |%5|\n")
                         .arg(caja(t->rect))
                         .arg(t->font.size)
                         .arg(t->font.bold ? QStringLiteral("b") : QString())
                         .arg(static_cast<int>(t->alignment))
                         .arg(t->text);
            else if (const auto* b = std::get_if<report::BoxItem>(&item))
                s += QStringLiteral("B %1\n").arg(caja(b->rect));
            else if (const auto* l = std::get_if<report::LineItem>(&item))
                s += QStringLiteral("L %1 %2 %3 %4\n").arg(l->from.x()).arg(l->from.y()).arg(l->to.x()).arg(l->to.y());
            else
                s += QStringLiteral("P %1\n").arg(caja(std::get<report::PictureItem>(item).rect));
        }
    }
    return s;
}

// Both books' pages, item by item, as a stored rendering has them: a faster
// scratch table or layout must not move, cut or reword a single text.
TEST_F(LibrosIvaTest, LasPaginasSonLasDeLaRepresentacionGuardada) {
    ASSERT_TRUE(listados::CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, filas(false));
    // The stored file holds the issued book followed by the received one, so the order of this sum
    // matters.
    const QString obtenido = volcadoCompleto(documento(*this, "I")) + volcadoCompleto(documento(*this, "G"));
    QFile f(QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/libros-registro/libro_iva_paginas.txt");
    // Opened without text translation, so the stored file needs plain "\n" line ends like those
    // volcadoCompleto writes.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString guardado = QString::fromUtf8(f.readAll());
    // On a difference the new dump is kept beside the test program, where it can be compared with
    // the stored one. The test still fails below.
    if (obtenido != guardado) {
        QFile salida(QCoreApplication::applicationDirPath() + "/libro_iva_paginas.obtenido.txt");
        if (salida.open(QIODevice::WriteOnly)) salida.write(obtenido.toUtf8());
    }
    EXPECT_EQ(obtenido.toStdString(), guardado.toStdString());
}

// Goes through the menu option with two dialogs and a preview. The handlers are registered before
// the call because the option returns only once the dialogs and the preview have been dealt with.
TEST_F(LibrosIvaTest, DeLaOpcionAlInformeYSinTablaDespues) {
    listados::ConectarListados();
    // First an empty quarter: the message, and the dialog again.
    alAparecer<listados::LimitesMov>([this](listados::LimitesMov& d) {
        EXPECT_EQ(d.windowTitle(), "Límites listado - Registro de Facturas Emitidas");
        guion.esperarMensaje("No existen registros entre los límites seleccionados.");
        // Day and month without separators: 1 October to 31 December, a range with no seeded
        // movement. The handler for the second dialog is registered from within the first, so each
        // attempt gets its own dates.
        rellenarLimites(d, "0110", "3112");
        alAparecer<listados::LimitesMov>([](listados::LimitesMov& otro) { rellenarLimites(otro, "0101", "3103"); });
    });
    int paginas = 0;
    QString texto;
    // While the preview is open the scratch table and the open command must both exist, since the
    // report reads from them. Closing it lets the run go on to its cleaning up, which is checked
    // after the call.
    alAparecer<report::PreviewWindow>([&](report::PreviewWindow& v) {
        paginas = v.pageCount();
        texto = report::textDump(v.document());
        EXPECT_TRUE(shell::ExisteTabla(*shell::DbTemp, "LibroRegistro"));
        EXPECT_NE(listados::deQor().abierto(listados::Comando::LibroRegistro), nullptr);
        v.reject();
    });
    shell::M_LibrosOficiales(35);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(texto.contains("Facturas Emitidas"));
    EXPECT_TRUE(texto.contains("1.050,35"));
    EXPECT_EQ(listados::deQor().abierto(listados::Comando::LibroRegistro), nullptr);
    EXPECT_FALSE(shell::ExisteTabla(*shell::DbTemp, "LibroRegistro"));
    // Nothing left pending means that the expected message really appeared.
    EXPECT_EQ(guion.pendientes(), 0);
}

TEST_F(LibrosIvaTest, ConElEscritorDeLibrosLaCasillaExcelLeEntregaLasFilas) {
    listados::ConectarListados();
    QString recibido;
    std::vector<QStringList> filasLibro;
    // Stands in for the real workbook writer. It reads the scratch table inside the call, because
    // that is when the run has the rows ready there.
    listados::ponerListadoLibroRegistroIG_XLS([&](const listados::ResultadoLimites& r, const QString& clase) {
        recibido = r.texto() + "/" + clase;
        db::Recordset rs = shell::DbTemp->openRecordset("SELECT TotalBI FROM LibroRegistro ORDER BY Contador");
        for (; !rs.eof(); rs.moveNext()) filasLibro.push_back({QString::number(rs["TotalBI"].toDouble(), 'f', 2)});
    });
    alAparecer<listados::LimitesMov>([](listados::LimitesMov& d) {
        d.ChExcel->setChecked(true);
        rellenarLimites(d, "0101", "3103");
    });
    listados::ListadoLibroRegistro();
    EXPECT_EQ(recibido, "A1|D|3|01-01-2024|31-03-2024|TIENDA|||0|6519|1/IVA");
    ASSERT_EQ(filasLibro.size(), 10u);
    // The second row is the first line of A 7. Its TotalBI of 600 shows that the table was filled
    // in workbook form, as the report form leaves that field null.
    EXPECT_EQ(filasLibro[1][0], "600.00");
}

// Stands for the desktop: when the workbook is handed over, takes what the run
// left in the scratch table and what the workbook holds.
class LectorLibro : public QObject {
    Q_OBJECT
public:
    LectorLibro() { QDesktopServices::setUrlHandler("file", this, "abrir"); }
    // The handler is registered for the whole process, so it has to be removed before this object
    // goes, or a later file URL would reach a destroyed receiver.
    ~LectorLibro() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList abiertos;
    std::vector<QStringList> registro, hoja;
public slots:
    void abrir(const QUrl& url) {
        abiertos << url.toLocalFile();
        db::Recordset rs = shell::DbTemp->openRecordset(
            "SELECT SerieFactura, NumeroFactura, NifClienteProveedor, BaseImponible, CuotaIva, ImporteFactura "
            "FROM LibroRegistro ORDER BY Contador");
        // Brings numbers to two decimals on both sides, so that "21" in a cell and "21.00" in the
        // table compare equal.
        auto cifra = [](const QString& t) { return QString::number(t.toDouble(), 'f', 2); };
        for (; !rs.eof(); rs.moveNext())
            registro.push_back({rs[0].toString(), rs[1].toString(), rs[2].toString(), cifra(rs[3].toString()),
                                cifra(rs[4].toString()), cifra(rs[5].toString())});
        const auto x = leerXlsx(url.toLocalFile());
        // With an unreadable workbook hoja stays empty, and the test then fails when it compares
        // it with the ten rows of registro.
        if (!x) return;
        // Data starts at row 3 and ends at the first row without a cell in column A. The columns
        // are picked in the order of the SELECT above: series, number, NIF, base, VAT and amount.
        for (int f = 3; x->existe("A" + QString::number(f)); ++f) {
            const QString n = QString::number(f);
            hoja.push_back({x->valor("K" + n), x->valor("L" + n), x->valor("P" + n), cifra(x->valor("V" + n)),
                            cifra(x->valor("X" + n)), cifra(x->valor("U" + n))});
        }
    }
};

TEST_F(LibrosIvaTest, ConLaCasillaExcelLaOpcionDejaElLibroEnLaCarpetaDeInternet) {
    listados::ConectarListados();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // Set before the option runs, so that the workbook goes to a temporary folder that disappears
    // with the test.
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", carpeta.path());
    LectorLibro lector;
    alAparecer<listados::LimitesMov>([](listados::LimitesMov& d) {
        d.ChExcel->setChecked(true);
        rellenarLimites(d, "0101", "3103");
    });
    // The name joins the year, the NIF 12345678Z, an E, and the contributor's surnames and first
    // name without spaces.
    guion.esperarMensaje("Se generará el fichero:  202412345678ZEGARCIALOPEZANA");
    shell::M_LibrosOficiales(35);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(lector.abiertos, QStringList{carpeta.path() + "/202412345678ZEGARCIALOPEZANA.xlsx"});
    ASSERT_EQ(lector.registro.size(), 10u);
    // Compares cell by cell in table order, so a row that is missing, moved or changed in the
    // sheet fails. The count above keeps two empty lists from passing as equal.
    EXPECT_EQ(lector.hoja, lector.registro);
}

}  // namespace
}  // namespace tesmira::pruebas

#include "libros_iva_test.moc"
