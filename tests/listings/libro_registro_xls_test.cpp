#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "entorno_listados.h"
#include "fixtures/services/xlsx_leido.h"
#include "listings/libro_registro.h"
#include "listings/libro_registro_xls.h"
#include "shell/ajustes.h"
#include "shell/errores.h"

namespace tesmira::pruebas {
namespace {

using listados::FilaLibro;

// Records what the program hands to the desktop instead of opening it.
class Escritorio : public QObject {
    Q_OBJECT
public:
    Escritorio() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrir"); }
    ~Escritorio() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url.toLocalFile(); }
};

// The order of the members is the order of the values in kFilas, so a change here has to be made
// in each row there.
struct Fila {
    const char *fecha, *fechaFactura, *serie, *numero, *registro, *nif, *nombre, *pais;
    // base belongs to this line only, totalBI to the whole invoice: the two lines of A 25 have 600
    // and 400, and both carry 1000.
    double importe, base, porcentaje, cuota, porcentajeEq, cuotaEq, retencion, totalBI;
    // 3 leads to ClaveIngreso3 and ClaveGasto3 of the taxpayer, I01 and G05 here; 0 leaves column
    // G empty.
    int concepto;
    // Null leaves the column unset. A date makes the income sheet write 07 in R instead of 01.
    const char* cobro = nullptr;
};

// One row per case the sheets must get right, sheet rows 3 to 11.
const std::vector<Fila> kFilas = {
    {"2024-02-10", "2024-02-10", "A", "20", "A 20", " ", " ", " ", 12.1, 10, 21, 2.1, 0, 0, 0, 10, 0},
    {"2024-02-12", "2024-02-12", "A", "21", "A 21", "FR999", "CLIENTE FR", "FR", 12.1, 10, 21, 2.1, 0, 0, 0, 10, 3},
    {"2024-07-02", "2024-06-30", "A", "22", "A 22", "B12345678", "UNO", "ES", 12.1, 10, 21, 2.1, 0, 0, 0, 10, 3},
    {"2024-03-01", "2024-03-01", "R", "1", "R 1", "B12345678", "UNO", "ES", -126.2, -100, 21, -21, 5.2, -5.2, 0, -100, 3},
    {"2024-03-02", "2024-03-02", "A", "23", "A 23", "B12345678", "UNO", "ES", 120, 100, 21, 21, 1, -1, 0, 100, 3},
    {"2024-03-03", "2024-03-03", "A", "24", "A 24", "B12345678", "UNO", "ES", 125.8, 100, 21, 21, 12, 4.8, 0, 100, 3},
    {"2024-03-04", "2024-03-04", "A", "25", "A 25", "B12345678", "UNO", "ES", 576, 600, 21, 126, 0, 0, 150, 1000, 3},
    {"2024-03-04", "2024-03-04", "A", "25", "A 25", "B12345678", "UNO", "ES", 424, 400, 21, 84, 0, 0, 150, 1000, 3},
    {"2024-03-05", "2024-03-05", "B", "0042", "17", "B12345678", "UNO", "ES", 121, 100, 21, 21, 0, 0, 0, 100, 3,
     "15-03-2024"},
};

// The sheet's serial day of a date.
QString serie(const char* iso) {
    // Days are counted from 30 December 1899: 2024-02-10 gives 45332.
    return QString::number(QDate(1899, 12, 30).daysTo(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate)));
}

class LibroRegistroXlsTest : public EntornoListados {
protected:
    // Sets up a complete run: the taxpayer and its tables, the shared recordset placed on A1, the
    // scratch table with its rows, and the export folder. The base SetUp has to come first, as it
    // opens the scratch database.
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        // Accents, doubled spaces, slashes and dots in the name put the cleaning of the file name
        // to work in the exports too.
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', ' Núñez  Peña ', "
                     "'/ ../x', 'ANA', 1)");
        // Activity 3 has type E and an epigraph, 4 has type T and an empty one. Contador is the
        // number that limites passes as the activity.
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, TipoActividad, Epigrafe, Descripcion) VALUES ('A1', 3, 'E', '6519', 'TIENDA'), "
                     "('A1', 4, 'T', '', 'OTRA')");
        sql(apl, "INSERT INTO " + apl.table("Modulos Empresariales") +
                     " (Codigo, Contador, Epigrafe, Descripcion) VALUES ('A1', 5, '722 1', 'TAXI')");
        sql(apl, "INSERT INTO " + apl.table("Conceptos") +
                     " (Codigo, ClaveIngreso3, ClaveGasto3) VALUES ('A1', 'I01', 'G05')");
        abrirContribuyentes();
        ASSERT_TRUE(mnt::SituarContribuyente(shell::RsContribuyentes, "A1"));
        mnt::ponerBasesDatosMnt({&gen, &apl, &shell::RsContribuyentes, nullptr});
        ASSERT_TRUE(listados::CrearLibroRegistro());
        std::vector<FilaLibro> filas;
        // The rows come out in the order of kFilas, not by date: the July booking stands in sheet
        // row 5, ahead of the March ones.
        for (const Fila& f : kFilas) {
            FilaLibro l;
            auto fecha = [](const char* iso) { return db::Value(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate)); };
            auto m = [](double v) { return db::Value(Moneda::desdeDouble(v)); };
            using namespace listados;
            l[kId] = "7.00";
            l[kFecha] = fecha(f.fecha);
            l[kFechaFactura] = fecha(f.fechaFactura);
            l[kSerieFactura] = f.serie;
            l[kNumeroFactura] = f.numero;
            l[kNumero] = f.registro;
            l[kNifClienteProveedor] = f.nif;
            l[kNombreClienteProveedor] = f.nombre;
            l[kCodigoPais] = f.pais;
            l[kImporteFactura] = m(f.importe);
            l[kBaseImponible] = m(f.base);
            l[kPorcentajeIva] = m(f.porcentaje);
            l[kCuotaIva] = m(f.cuota);
            l[kPorcentajeEquiva] = m(f.porcentajeEq);
            l[kCuotaEquivalencia] = m(f.cuotaEq);
            l[kRetencion] = m(f.retencion);
            l[kTotalBI] = m(f.totalBI);
            l[kNumConcepto] = f.concepto;
            if (f.cobro) l[kFechaCobroCriterioCaja] = f.cobro;
            filas.push_back(l);
        }
        listados::EscribirLibroRegistro(*shell::DbTemp, filas);
        ASSERT_TRUE(carpeta.isValid());
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", carpeta.path());
    }
    void TearDown() override {
        // LadoListado is global; what a test sets must not reach the next one.
        listados::LadoListado.clear();
        EntornoListados::TearDown();
    }

    // The defaults name activity 3 of table D. The texts TIENDA and 6519 stay the same whatever
    // table and activity are asked for, which is how DatosDeLaActividad can tell that the epigraph
    // is read from the tables.
    static listados::ResultadoLimites limites(const char* tabla = "D", const char* actividad = "3") {
        return listados::ResultadoLimites(
            {"A1", tabla, actividad, "01-01-2024", "31-12-2024", "TIENDA", "", "", "0", "6519", "1"});
    }
    // letra is E for the income book and R for the expenses book, so the first is
    // 202412345678ZENuñez Peña ..xANA. The ñ and single spaces stay, while the accent and the
    // slashes go.
    QString nombre(const char* letra) const {
        return QStringLiteral("202412345678Z") + letra + QStringLiteral("Nuñez Peña ..xANA");
    }
    // Runs the export of one side, answering the confirmation.
    std::optional<XlsxLeido> exportar(const char* lado, const char* libro = "IVA",
                                      const listados::ResultadoLimites& l = limites()) {
        listados::LadoListado = QString::fromLatin1(lado);
        guion.esperarMensaje("Se generará el fichero:");
        listados::ListadoLibroRegistroIG_XLS(l, QString::fromLatin1(libro));
        EXPECT_EQ(guion.pendientes(), 0);
        // The list is not emptied here, so a test that exports in a loop clears it first;
        // otherwise a run that opened nothing would give back the workbook before it.
        if (escritorio.abiertos.isEmpty()) return std::nullopt;
        return leerXlsx(escritorio.abiertos.back());
    }

    QTemporaryDir carpeta;
    Escritorio escritorio;
};

// What one cell must hold: its value as stored, its kind ("s" text, "n" number,
// "" an empty cell that has its format, "-" no cell at all), format and red font.
struct Esperada {
    const char* celda;
    QString valor;
    const char* tipo;
    const char* formato = nullptr;
    bool rojo = false;
};

void comprobar(const XlsxLeido& x, const std::vector<Esperada>& casos) {
    for (const Esperada& e : casos) {
        SCOPED_TRACE(e.celda);
        const QString ref = QString::fromLatin1(e.celda);
        if (QLatin1String(e.tipo) == QLatin1String("-")) {
            EXPECT_FALSE(x.existe(ref));
            continue;
        }
        // A missing cell ends comprobar only: the remaining cases are dropped and the calling test
        // goes on.
        ASSERT_TRUE(x.existe(ref));
        EXPECT_EQ(x.valor(ref), e.valor);
        // An empty tipo asks for an empty value and leaves the stored type open.
        if (*e.tipo) {
            EXPECT_EQ(x.celda(ref)->tipo, QString::fromLatin1(e.tipo));
        }
        if (e.formato) {
            EXPECT_EQ(x.formato(ref), QString::fromUtf8(e.formato));
        }
        // Compared both ways, so red where none is expected fails too.
        EXPECT_EQ(x.fuente(ref).color == QLatin1String("FFFF0000"), e.rojo);
        EXPECT_EQ(x.fuente(ref).nombre, QStringLiteral("Arial"));
        EXPECT_EQ(x.fuente(ref).tamano, 8.0);
    }
}

TEST_F(LibroRegistroXlsTest, CeldasDeLaHojaDeEmitidas) {
    const auto x = exportar("I");
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(escritorio.abiertos, QStringList{QDir(carpeta.path()).filePath(nombre("E") + ".xlsx")});
    EXPECT_EQ(x->hojas, QStringList{"EXPEDIDAS_INGRESOS"});
    const char* imp = "#,##0.00;-#,##0.00;0.00";
    // The row in a reference is the position in kFilas, from 0, plus 3: A 22 is row 5 and the two
    // lines of A 25 are rows 9 and 10. The withholding is spread by base: 150 of 1000 is 15 %,
    // which gives 90 on the 600 and 60 on the 400. A12 must be missing, as the nine rows end at
    // row 11.
    comprobar(*x, {
        // No NIF; activity; concept 0; no withholding; year as text.
        {"A3", "2024", "s", "@"}, {"B3", "1T", "s", "@"}, {"C3", "A", "s", "0"}, {"D3", "1", "n", "0"},
        {"E3", "6519", "n", "0"}, {"F3", "F2", "s", "@"}, {"G3", "", "", "@"}, {"H3", "10", "n", imp},
        {"I3", serie("2024-02-10"), "n", "dd/mm/yyyy"}, {"J3", "", "-"}, {"K3", "A", "s", "@"},
        {"L3", "20", "s", "@"}, {"M3", "", "-"}, {"N3", "", "-"}, {"O3", "ES", "s", "@"}, {"P3", " ", "s", "@"},
        {"Q3", " ", "s", "@"}, {"R3", "01", "s", "@"}, {"S3", "", "-"}, {"T3", "", "-"}, {"U3", "12.1", "n", imp},
        {"W3", "21", "n", "0.00"}, {"X3", "2.1", "n", imp}, {"Y3", "0", "n", "0.00;-0.00;#"},
        {"Z3", "0", "n", "#,##0.00;-#,##0.00;#"}, {"AA3", "", "-"}, {"AD3", "", "-"},
        {"AE3", "0", "n", "0.00;-0.00;#"}, {"AF3", "0", "n", "#,##0.00;-#,##0.00;#"}, {"AG3", "", "-"},
        // A foreign customer.
        {"F4", "F1", "s"}, {"G4", "I01", "s"}, {"N4", "04", "s", "@"}, {"O4", "FR", "s"}, {"P4", "FR999", "s"},
        {"Q4", "CLIENTE FR", "s"},
        // Invoice of 30-06 booked on 02-07: the period is the booking's.
        {"I5", serie("2024-06-30"), "n"}, {"J5", serie("2024-07-02"), "n", "dd/mm/yyyy"}, {"A5", "2024", "s"},
        {"B5", "3T", "s"},
        // Negative base and VAT: Z red with the VAT.
        {"H6", "-100", "n", imp, true}, {"U6", "-126.2", "n", imp, true}, {"V6", "-100", "n", imp, true},
        {"W6", "21", "n", "0.00", false}, {"X6", "-21", "n", imp, true}, {"Y6", "5.2", "n"},
        {"Z6", "-5.2", "n", nullptr, true},
        // Negative surcharge with positive VAT: Z black.
        {"Z7", "-1", "n", nullptr, false},
        // Surcharge rate 12: not written.
        {"Y8", "", "-"}, {"Z8", "4.8", "n"},
        // 150 withheld on bases 600 and 400.
        {"AE9", "15", "n"}, {"AF9", "90", "n"}, {"AE10", "15", "n"}, {"AF10", "60", "n"},
        // Cash basis.
        {"R11", "07", "s"}, {"A12", "", "-"},
    });
}

TEST_F(LibroRegistroXlsTest, CeldasDeLaHojaDeRecibidas) {
    // The expenses sheet has columns of its own, so the same rows land elsewhere: the withholding
    // is in AK and AL here, in AE and AF on the other sheet.
    const auto x = exportar("G");
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(escritorio.abiertos, QStringList{QDir(carpeta.path()).filePath(nombre("R") + ".xlsx")});
    EXPECT_EQ(x->hojas, QStringList{"RECIBIDAS_GASTOS"});
    const char* iva = "###0.00;-###0.00;0.00";
    // K joins series and number without a space, B and 0042 to B0042, while N keeps the
    // registration number as it is. AC and AD hold the same VAT amount in the rows checked. T11
    // stays 01 although that row has a collection date, unlike R11 of the income sheet.
    comprobar(*x, {
        {"F3", "F2", "s"}, {"G3", "", "", "@"}, {"K3", "A20", "s", "@"}, {"N3", "A 20", "s", "@"},
        {"P3", "", "-"}, {"Q3", "ES", "s"}, {"R3", " ", "s"}, {"S3", " ", "s"}, {"T3", "01", "s", "@"},
        {"U3", "", "-"}, {"Y3", "", "-"}, {"M3", "", "-"}, {"AK3", "0", "n", "0.00;-0.00;#"},
        {"AM3", "", "-"}, {"AG3", "", "-"},
        {"G4", "G05", "s"}, {"P4", "04", "s"}, {"Q4", "FR", "s"}, {"R4", "FR999", "s"},
        {"H6", "-100", "n", nullptr, true}, {"Z6", "-126.2", "n", nullptr, true}, {"AA6", "-100", "n", nullptr, true},
        {"AC6", "-21", "n", iva, true}, {"AD6", "-21", "n", iva, true}, {"AF6", "-5.2", "n", nullptr, true},
        {"AE6", "5.2", "n", "0.00;0.00;#"}, {"AF7", "-1", "n", nullptr, false},
        {"AE8", "", "-"}, {"AF8", "4.8", "n"},
        {"AK9", "15", "n"}, {"AL9", "90", "n", "#,##0.00;-#,##0.00;#"}, {"AK10", "15", "n"}, {"AL10", "60", "n"},
        // Series B number 0042 registered as 17; 100 at 21.
        {"K11", "B0042", "s"}, {"L11", "", "", "@"}, {"N11", "17", "s"}, {"O11", "", "", "@"},
        {"AC11", "21", "n"}, {"AD11", "21", "n"}, {"T11", "01", "s"},
    });
    // Both an empty cell and a filled one carry their own alignment.
    EXPECT_EQ(x->estiloDe("L11").horizontal, "right");
    EXPECT_EQ(x->estiloDe("N11").horizontal, "center");
}

// The type code and epigraph by activity table, and the epigraph under "0":
// a number when it is one, a text otherwise.
TEST_F(LibroRegistroXlsTest, DatosDeLaActividad) {
    // c is the code expected in column C: A where there is an epigraph, B where there is none.
    // tipoCeldaE is n for an epigraph written as a number and s for one written as text.
    struct Caso {
        const char *tabla, *actividad, *tipo, *epigrafe, *c, *tipoCeldaE;
    };
    // Table D gives type 1 for an activity of type E and 4 for type T. Table E gives 1 in both
    // cases, even for activity 99, which has no row. The table X gives neither type nor epigraph.
    for (const Caso& k : std::vector<Caso>{{"D", "3", "1", "6519", "A", "n"},
                                           {"D", "4", "4", "", "B", ""},
                                           {"E", "5", "1", "722 1", "A", "s"},
                                           {"E", "99", "1", "", "B", ""},
                                           {"X", "3", "", "", "B", ""}}) {
        SCOPED_TRACE(std::string(k.tabla) + k.actividad);
        // The question marks show that both outputs are overwritten even when nothing is found.
        QString tipo = "?", epigrafe = "?";
        listados::CargarEpigrafeAct(limites(k.tabla, k.actividad), tipo, epigrafe);
        EXPECT_EQ(tipo, k.tipo);
        EXPECT_EQ(epigrafe, k.epigrafe);
        escritorio.abiertos.clear();
        const auto x = exportar("I", "IRPF", limites(k.tabla, k.actividad));
        ASSERT_TRUE(x.has_value());
        EXPECT_EQ(x->hojas, QStringList{"INGRESOS"});
        EXPECT_EQ(x->valor("C3"), k.c);
        EXPECT_EQ(x->valor("E3"), k.epigrafe);
        ASSERT_TRUE(x->existe("E3"));
        // An empty cell does not count as a number, whatever type it is read with. "722 1" has a
        // space and stays text.
        EXPECT_EQ(x->celda("E3")->tipo == "n" && !x->valor("E3").isEmpty(),
                  QLatin1String(k.tipoCeldaE) == QLatin1String("n"));
        EXPECT_EQ(x->formato("E3"), "0");
    }
}

// Boxes as the layout lists them: "A1:B1" or "A2".
struct Caja {
    // The rows and columns of two opposite corners, counted from 1 and both included.
    int f1, c1, f2, c2;
};
// Reads capitals as a number in base 26 with A as 1: AG is 1 * 26 + 7 = 33.
int columnaDe(const QString& letras) {
    int n = 0;
    for (QChar ch : letras) n = n * 26 + (ch.unicode() - 'A' + 1);
    return n;
}
// The inverse of columnaDe. There is no digit for zero, so 1 is taken off before each division: 33
// gives 32 % 26 = 6, G, then 32 / 26 = 1, A. Zero gives an empty text.
QString letrasDe(int c) {
    QString s;
    for (; c > 0; c = (c - 1) / 26) s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}
// A single cell is a box with both corners the same: A2 becomes 2, 1, 2, 1, and AE1:AE2 becomes 1,
// 31, 2, 31.
Caja caja(const QString& texto) {
    const QStringList partes = texto.split(':');
    // Splits at the first character that is not a letter, so a digit has to follow the letters.
    auto parte = [](const QString& p, int& f, int& c) {
        int i = 0;
        while (p[i].isLetter()) ++i;
        c = columnaDe(p.left(i));
        f = p.mid(i).toInt();
    };
    Caja k;
    parte(partes[0], k.f1, k.c1);
    parte(partes.value(1, partes[0]), k.f2, k.c2);
    return k;
}

struct Marco {
    const char* lado;
    const char* hoja;
    const char* cajas;
    // The number of boxes is held apart from the list, so that a box lost from the text is
    // noticed.
    int numero;
    const char* ultima;
    // Only columns with a width of their own are listed; any other width in the file makes the
    // comparison fail.
    std::map<QString, double> anchos;
};

const Marco kMarcos[] = {
    {"I", "EXPEDIDAS_INGRESOS",
     "A1:B1, A2, B2, C1:E1, C2, D2, E2, F1:F2, G1:G2, H1:H2, I1:I2, J1:J2, K1:M1, K2, L2, M2, N1:P1, N2, O2, P2, "
     "Q1:Q2, R1:R2, S1:S2, T1:T2, U1:U2, V1:V2, W1:W2, X1:X2, Y1:Y2, Z1:Z2, AA1:AD1, AA2, AB2, AC2, AD2, AE1:AE2, "
     "AF1:AF2, AG1:AG2",
     38, "AG",
     {{"C", 5}, {"D", 5}, {"L", 15}, {"M", 18}, {"Q", 35}, {"AC", 12}, {"AD", 25}, {"AE", 15}, {"AF", 15}, {"AG", 18}}},
    {"G", "RECIBIDAS_GASTOS",
     "A1:B1, A2, B2, C1:E1, C2, D2, E2, F1:F2, G1:G2, H1:H2, I1:I2, J1:J2, K1:L1, K2, L2, M1:M2, N1:N2, O1:O2, P1:R1, "
     "P2, Q2, R2, S1:S2, T1:T2, U1:U2, V1:V2, W1:W2, X1:Y1, X2, Y2, Z1:Z2, AA1:AA2, AB1:AB2, AC1:AC2, AD1:AD2, "
     "AE1:AE2, AF1:AF2, AG1:AJ1, AG2, AH2, AI2, AJ2, AK1:AK2, AL1:AL2, AM1:AM2",
     45, "AM",
     {{"C", 5}, {"D", 5}, {"K", 18}, {"L", 18}, {"O", 18}, {"P", 5}, {"R", 15}, {"S", 35}, {"AI", 11}, {"AJ", 25},
      {"AK", 15}, {"AL", 15}, {"AM", 18}}},
};

// Heading block, boxes, widths, page set-up, and the layout's columns against
// the agency's template: its merged headings and sub-captions up to the last
// column the books write.
TEST_F(LibroRegistroXlsTest, MarcoDeLasHojasYPlantilla) {
    const QString plantilla =
        QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/libros-registro/PLANTILLA_LIBROS_UNIFICADOS.xlsx";
    for (const Marco& m : kMarcos) {
        SCOPED_TRACE(m.hoja);
        escritorio.abiertos.clear();
        const auto x = exportar(m.lado);
        ASSERT_TRUE(x.has_value());
        const auto t = leerXlsx(plantilla, m.hoja);
        ASSERT_TRUE(t.has_value());
        const int ultima = columnaDe(m.ultima);

        const QStringList cajas = QString::fromLatin1(m.cajas).split(", ");
        EXPECT_EQ(cajas.size(), m.numero);
        QStringList combinadas, dobles, plantillaCombinadas, plantillaDobles;
        for (const QString& c : cajas) {
            const Caja k = caja(c);
            // Boxes over several columns are merged in the file. Boxes over two rows only look
            // joined: they have an outline but no merge, and are compared with the template's
            // merges further down.
            if (k.c2 > k.c1) combinadas << c;
            else if (k.f2 > k.f1) dobles << c;
            // Every box has its outline, and no line inside.
            for (int f = k.f1; f <= k.f2; ++f)
                for (int col = k.c1; col <= k.c2; ++col) {
                    const QString ref = letrasDe(col) + QString::number(f);
                    SCOPED_TRACE(ref.toStdString());
                    // A line stands only on the edge of the box: in K1:M1 the cell L1 has lines
                    // above and below but none at the sides.
                    const BordeLeido b = x->borde(ref);
                    EXPECT_EQ(b.izquierda, col == k.c1 ? "thin" : "");
                    EXPECT_EQ(b.derecha, col == k.c2 ? "thin" : "");
                    EXPECT_EQ(b.arriba, f == k.f1 ? "thin" : "");
                    EXPECT_EQ(b.abajo, f == k.f2 ? "thin" : "");
                    EXPECT_EQ(x->fuente(ref).nombre, "Arial");
                    EXPECT_EQ(x->fuente(ref).tamano, 8.0);
                    EXPECT_EQ(x->estiloDe(ref).horizontal, "center");
                    // Captions under a group are the only ones not bold.
                    EXPECT_EQ(x->negrita(ref), !(f == 2 && cajas.contains(ref) && k.c1 == k.c2 && k.f1 == k.f2));
                }
        }
        QStringList escritas = x->combinadas;
        escritas.sort();
        combinadas.sort();
        EXPECT_EQ(escritas, combinadas);
        QStringList conSubtitulo, plantillaSubtitulo;
        for (const QString& r : t->combinadas) {
            const Caja k = caja(r);
            // Merges of the template that begin past the last column of the book are left out.
            if (k.c1 > ultima) continue;
            (k.c2 > k.c1 ? plantillaCombinadas : plantillaDobles) << r;
        }
        plantillaCombinadas.sort();
        plantillaDobles.sort();
        dobles.sort();
        EXPECT_EQ(combinadas, plantillaCombinadas);
        EXPECT_EQ(dobles, plantillaDobles);
        for (int c = 1; c <= ultima; ++c) {
            const QString ref = letrasDe(c) + "2";
            if (!t->valor(ref).isEmpty()) plantillaSubtitulo << ref;
            // A bold text in row 2 belongs to a box two rows high and is no caption of its own, so
            // only the others count.
            if (!x->valor(ref).isEmpty() && !x->negrita(ref)) conSubtitulo << ref;
        }
        EXPECT_EQ(conSubtitulo, plantillaSubtitulo);
        EXPECT_FALSE(x->existe(letrasDe(ultima + 1) + "1"));
        EXPECT_EQ(x->valor("A1"), "Autoliquidación");
        EXPECT_EQ(x->valor("B2"), "Periodo");
        EXPECT_EQ(x->valor("E2"), "Epígrafe IAE");

        std::map<int, double> anchos;
        // The file stores a width with 0.7109375 of padding, so 5 is kept as 5.7109375.
        for (const auto& [col, ancho] : m.anchos) anchos[columnaDe(col)] = ancho + 0.7109375;
        EXPECT_EQ(x->anchos, anchos);
        EXPECT_EQ(x->orientacion, "landscape");
        EXPECT_DOUBLE_EQ(x->margenes.at("right"), 0.0);
        // 20 points, turned into the inches that the file uses.
        EXPECT_DOUBLE_EQ(x->margenes.at("top"), 20.0 / 72.0);
        EXPECT_DOUBLE_EQ(x->margenes.at("bottom"), 0.0);
        EXPECT_DOUBLE_EQ(x->margenes.at("left"), 0.7);
    }
}

TEST(LimpiarNombreFichero, TablaDeCaracteres) {
    // Each pair is an input and its expected output. The spaces around a removed slash shrink to
    // one, so "Peña / ../x" ends as "Peña ..x". Vowels lose their marks but ñ and ç stay, and a
    // tab goes without leaving a space.
    const std::pair<const char*, const char*> casos[] = {
        {"  Núñez  Peña / ../x ", "Nuñez Peña ..x"},
        {"ÁÀÄÂáàäâ ÉÈËÊéèëê ÍÌÏÎíìïî", "AAAAaaaa EEEEeeee IIIIiiii"},
        {"ÓÒÖÔóòöô ÚÙÜÛúùüû ýÿÝŸ", "OOOOoooo UUUUuuuu yyYY"},
        {"Æsa·b`c´dæ øºª çÇ", "AEsa.b'c'dae ooa çÇ"},
        {"a\\b*c?d\"e<f>g|h€i\tj", "abcdefghij"},
        {"x':;.,-()@y", "x':;.,-()@y"},
    };
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(listados::LimpiarNombreFichero(QString::fromUtf8(entrada)), QString::fromUtf8(salida)) << entrada;
}

TEST(RepartoRetencion, ProporcionalALaBase) {
    struct Caso {
        double retencion, base, total, tipo, importe;
    };
    // The amount is retencion * base / total and does not use the rounded rate: 10 * 100 / 300 =
    // 3.33, while the rate goes from 3.33 to 3. A zero in one of the three inputs gives zero for
    // both results, also when it is the total, by which nothing could be divided.
    for (const Caso& c : std::vector<Caso>{{150, 600, 1000, 15, 90},
                                           {150, 400, 1000, 15, 60},
                                           {0, 600, 1000, 0, 0},
                                           {150, 0, 1000, 0, 0},
                                           {150, 600, 0, 0, 0},
                                           // 12.5 % to the even 12, 13.5 % to 14; the rate is the line's own
                                           {12.5, 100, 100, 12, 12.5},
                                           {13.5, 100, 100, 14, 13.5},
                                           {10, 100, 300, 3, 3.33}}) {
        const auto r = listados::RepartoRetencion(Moneda::desdeDouble(c.retencion), Moneda::desdeDouble(c.base),
                                                  Moneda::desdeDouble(c.total));
        EXPECT_EQ(r.tipo, Moneda::desdeDouble(c.tipo)) << c.retencion << " " << c.base;
        EXPECT_EQ(r.importe, Moneda::desdeDouble(c.importe)) << c.retencion << " " << c.base;
    }
}

TEST_F(LibroRegistroXlsTest, SinCarpetaDeInternetVaALaTemporal) {
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", "");
    ASSERT_TRUE(exportar("I").has_value());
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    // DirectorioTemporal already ends in a separator, so the name is joined directly.
    EXPECT_EQ(escritorio.abiertos[0], shell::DirectorioTemporal() + nombre("E") + ".xlsx");
    ASSERT_EQ(guion.mostrados().size(), 1u);
    const DialogoMostrado& d = guion.mostrados()[0];
    EXPECT_EQ(d.titulo, "EXPEDIDAS_INGRESOS");
    EXPECT_EQ(d.texto, "Se generará el fichero:  " + nombre("E") + "\nEn la partición:  " + shell::DirectorioTemporal());
    EXPECT_EQ(d.icono, Icono::Informacion);
    EXPECT_EQ(d.botones, Botones::AceptarCancelar);
}

// Cancel, and a workbook open in the office suite: the file there stays as it was.
TEST_F(LibroRegistroXlsTest, CancelarOFicheroEnUsoDejanElLibroAnterior) {
    const QString ruta = QDir(carpeta.path()).filePath(nombre("E") + ".xlsx");
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    // A file that cannot be opened gives an empty array, so a lost file fails the comparison as
    // well.
    auto contenido = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    listados::LadoListado = "I";
    guion.esperarMensaje("Se generará el fichero:", Respuesta::Cancelar);
    listados::ListadoLibroRegistroIG_XLS(limites(), "IVA");
    EXPECT_EQ(contenido(), "antes");

    // The lock file has the workbook's name between ".~lock." and "#". Its presence is enough;
    // nothing is written to it.
    QFile bloqueo(QDir(carpeta.path()).filePath(".~lock." + nombre("E") + ".xlsx#"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    guion.esperarMensaje("Se generará el fichero:");
    // The confirmation comes before the check for use, so the blocked run shows two dialogs in
    // this order.
    guion.esperarMensaje("porque en estos momentos está siendo utilizado.");
    listados::ListadoLibroRegistroIG_XLS(limites(), "IVA");
    EXPECT_EQ(contenido(), "antes");
    ASSERT_EQ(guion.mostrados().size(), 3u);
    const DialogoMostrado& d = guion.mostrados()[2];
    EXPECT_EQ(d.texto, "No se puede generar el fichero  '" + nombre("E") +
                           "'\nporque en estos momentos está siendo utilizado.");
    EXPECT_EQ(d.titulo, "Información");
    EXPECT_EQ(d.icono, Icono::Exclamacion);
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    // These are the old workbook and the lock, whose leading dot calls for the Hidden flag. A
    // third file would be a leftover of the export.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Once closed, the new workbook replaces the old one.
    ASSERT_TRUE(bloqueo.remove());
    ASSERT_TRUE(exportar("I").has_value());
    // An xlsx file is a zip archive, and those begin with PK.
    EXPECT_TRUE(contenido().startsWith("PK"));
}

// A workbook that cannot be put in place goes to the error reporter; nothing is
// opened and what stood at the path is still there.
TEST_F(LibroRegistroXlsTest, UnFalloAlGuardarVaAlInformeDeErrores) {
    const QString ruta = QDir(carpeta.path()).filePath(nombre("E") + ".xlsx");
    // A folder with something in it stands at the path, and a file cannot replace it.
    ASSERT_TRUE(QDir().mkpath(ruta + "/dentro"));
    QStringList vistos;
    // The observer reads the error dialog and closes it. It refers to the local vistos, so it is
    // taken out again after the export.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        vistos << v.LbMsg[1]->text() << v.LbMsg[2]->text();
        v.reject();
    });
    listados::LadoListado = "I";
    guion.esperarMensaje("Se generará el fichero:");
    listados::ListadoLibroRegistroIG_XLS(limites(), "IVA");
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(vistos, (QStringList{"Rutinas Impreso", "ListadoLibroRegistroIG_XLS()"}));
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    EXPECT_TRUE(QFileInfo(ruta + "/dentro").isDir());
    // No half-made workbook may stay beside the folder.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{nombre("E") + ".xlsx"});
}

TEST_F(LibroRegistroXlsTest, UnLibroSinFilasTieneSoloLaCabecera) {
    shell::DbTemp->execute("DELETE FROM LibroRegistro");
    const auto x = exportar("G");
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->valor("A1"), "Autoliquidación");
    // Each reference loses its letters, and what is left is the row number, at most 2 within the
    // heading block.
    for (const auto& [ref, c] : x->celdas) {
        QString fila = ref;
        while (!fila.isEmpty() && fila[0].isLetter()) fila.remove(0, 1);
        EXPECT_LE(fila.toInt(), 2) << ref.toStdString();
    }
    EXPECT_FALSE(x->existe("A3"));
}

}  // namespace
}  // namespace tesmira::pruebas

#include "libro_registro_xls_test.moc"
