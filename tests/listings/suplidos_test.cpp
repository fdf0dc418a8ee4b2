/*
 * Tests the listing of a taxpayer's outlays and provisions of funds, from the database rows up to
 * the main menu. The fixture fills the databases anew for each test, and limites() gives the ten
 * limits that the dialog would answer. Rows go from ConsultaSuplidos through FilasSuplidos into
 * the table LibroRegistro of shell::DbTemp, which the report reads; that table has to be created
 * and filled before a report or a workbook is asked for. The dialog tests compare the limits as
 * one text taken from shell::ValorRetorno, and the last test runs the whole chain from a menu
 * option.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "entorno_listados.h"
#include "fixtures/services/xlsx_leido.h"
#include "listings/libros_iva.h"
#include "listings/limites_sup_prov.h"
#include "listings/suplidos.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"
#include "shell/reformatear.h"

namespace tesmira::pruebas {
namespace {

using listados::LimitesSupProv;

// A row to insert into Movimientos. A null fechaFactura makes a movement without invoice date, and
// contadorCliPro 0 one without a counterpart.
struct Mov {
    int contador;
    const char* codigo;
    const char* clase;
    const char *fecha, *fechaFactura;
    int registro;
    const char *serie, *numero, *nif;
    double importe;
    int contadorCliPro = 0;
};

// A1: one direct activity (counter 3), one supplier (counter 7); outlays and
// provisions of the first quarter. B2: no counterparts at all.
class SuplidosTest : public EntornoListados {
public:
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1), ('B2', '87654321X', 'OTRO', 'SEGUNDO', 'LUIS', 1)");
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A1', 3, '6519', 'TIENDA', 'G'), "
                     "('B2', 4, '7111', 'DESPACHO', 'G')");
        sql(apl, "INSERT INTO " + apl.table("ClientesProveedores") +
                     " (Codigo, Contador, Nif, Nombre) VALUES ('A1', 7, 'B12345678', 'PROVEEDOR UNO'), "
                     "('A1', 8, 'C87654321', 'PROVEEDOR DOS')");
        // For A1 within the first quarter, class S adds up to 100 + 50 + 0 = 150 and class P to
        // 300 + 200 = 500, the totals expected further down. Movement 6 has another class, 7 falls
        // on 2 April and 8 belongs to B2, so each of them tries one filter. A changed amount or
        // date here changes what several tests expect.
        const Mov movs[] = {
            {1, "A1", "S", "2024-02-01", "2024-02-01", 5, "A", "7", "B12345678", 100, 7},
            {2, "A1", "S", "2024-02-01", nullptr, 3, "", "", " ", 50},
            {3, "A1", "S", "2024-01-15", "2024-01-10", 9, "B", "1", "C87654321", 0, 8},
            {4, "A1", "P", "2024-03-01", "2024-03-01", 1, "", "12", "B12345678", 300, 7},
            {5, "A1", "P", "2024-03-01", "2024-03-01", 2, "", "7", "B12345678", 200, 7},
            {6, "A1", "N", "2024-02-02", "2024-02-02", 4, "", "8", "B12345678", 80, 7},
            {7, "A1", "S", "2024-04-02", "2024-04-02", 6, "", "9", "B12345678", 70, 7},
            {8, "B2", "S", "2024-02-05", "2024-02-05", 1, "", "3", "", 40},
        };
        // The activity number has to agree with the one limites() picks for the same code: 3 for
        // A1 and 4 for B2.
        for (const Mov& m : movs)
            apl.execute("INSERT INTO " + apl.table("Movimientos") +
                            " (Codigo, Contador, TipoActividad, NumeroActividad, TipoIG, ClaseMov, Fecha, "
                            "FechaFactura, NumeroRegistro, SerieFactura, NumeroFactura, NifClienteProveedor, "
                            "ContadorClienteProveedor, ImporteFactura, Comentario) VALUES (?, ?, 'D', ?, 'G', ?, ?, "
                            "?, ?, ?, ?, ?, ?, ?, ?)",
                        {m.codigo, m.contador, QString(m.codigo) == "A1" ? 3 : 4, m.clase,
                         QDate::fromString(m.fecha, Qt::ISODate),
                         m.fechaFactura ? db::Value(QDate::fromString(m.fechaFactura, Qt::ISODate)) : db::Value(),
                         m.registro, m.serie, m.numero, m.nif, m.contadorCliPro, Moneda::desdeDouble(m.importe),
                         "MOVIMIENTO " + QString::number(m.contador)});
        abrirContribuyentes();
        // The dialog test finds A1 in the code field before any key is pressed, so the last code
        // used is written here.
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
        mnt::ponerBasesDatosMnt({&gen, &apl, &shell::RsContribuyentes, nullptr});
    }
    void TearDown() override {
        // Takes the presenter out before the base fixture goes, so that one set during a test does
        // not stay for the next.
        listados::ponerPresentadorListados(nullptr);
        EntornoListados::TearDown();
    }

    // The ten limits in the order of the dialog's answer: code, name, activity type, activity
    // number, description, NIF, counterpart counter, first date, last date and the Excel mark. The
    // name stays empty here, and a counter of "0" means that no counterpart was picked.
    static listados::ResultadoLimites limites(const QString& codigo = "A1", const QString& nif = {},
                                              const QString& contador = "0") {
        const int actividad = codigo == "A1" ? 3 : 4;
        return listados::ResultadoLimites({codigo, "", "D", QString::number(actividad), "TIENDA", nif, contador,
                                           "01-01-2024", "31-03-2024", "0"});
    }
    // Runs the query and the row conversion without the temporary table and turns seven fields
    // into text, so that whole rows compare with ==. Amounts get two decimals, 100 becoming
    // "100.00", and dates the ISO form.
    std::vector<QStringList> filas(const QString& clase, const listados::ResultadoLimites& l = limites()) {
        db::Recordset q = listados::ConsultaSuplidos(datos.apl(), l, clase);
        std::vector<QStringList> v;
        using namespace listados;
        for (const FilaLibro& f : listados::FilasSuplidos(q, "1.00"))
            v.push_back({f[kNumero].toString(), f[kComentario].toString(),
                         QString::number(f[kImporteFactura].toDouble(), 'f', 2), f[kNifClienteProveedor].toString(),
                         f[kNombreClienteProveedor].toString(), f[kFechaFactura].toDate().toString(Qt::ISODate),
                         f[kConcepto].toString()});
        return v;
    }

    static QWidget* foco() { return QApplication::focusWidget(); }
    // The tag is set before showing, as the title depends on it. Waiting for the active window
    // matters because the focus checks that follow rely on it. The return type is void because
    // ASSERT_TRUE needs that.
    static void abrir(LimitesSupProv& d, const QString& tag) {
        d.ponerTag(tag);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
};

TEST_F(SuplidosTest, UnaFilaPorMovimientoDeLaClaseEnSuOrden) {
    // Movement 3 comes first by its booking date, 15 January, although its record number 9 is the
    // highest. Movement 2 comes before 1 on 1 February, so the counter does not set the order
    // either. The last field joins series and number with a blank: "B" and "1" give "B 1", and two
    // empty parts leave " ".
    const std::vector<QStringList> suplidos = {
        {"9", "MOVIMIENTO 3", "0.00", "C87654321", "PROVEEDOR DOS", "2024-01-10", "B 1"},
        // without NIF: once, a blank name; without invoice date: the booking date
        {"3", "MOVIMIENTO 2", "50.00", " ", " ", "2024-02-01", " "},
        {"5", "MOVIMIENTO 1", "100.00", "B12345678", "PROVEEDOR UNO", "2024-02-01", "A 7"},
    };
    EXPECT_EQ(filas("S"), suplidos);
    // Provisions: invoice 7 before 12 on one day.
    const std::vector<QStringList> provisiones = {
        {"2", "MOVIMIENTO 5", "200.00", "B12345678", "PROVEEDOR UNO", "2024-03-01", " 7"},
        {"1", "MOVIMIENTO 4", "300.00", "B12345678", "PROVEEDOR UNO", "2024-03-01", " 12"},
    };
    // As text "12" would come before "7", and by record number movement 4 would come first; the
    // expected order takes the invoice number as a number.
    EXPECT_EQ(filas("P"), provisiones);
    // A taxpayer without counterparts still lists its NIF-less movement.
    ASSERT_EQ(filas("S", limites("B2")).size(), 1u);
    EXPECT_EQ(filas("S", limites("B2"))[0][4], " ");
    // A counterpart picked by number filters on it; the NIF typed is ignored.
    const auto porContador = filas("S", limites("A1", "C87654321", "7"));
    // Counter 7 is PROVEEDOR UNO while the NIF is that of PROVEEDOR DOS, and what remains is
    // movement 1 with record number 5.
    ASSERT_EQ(porContador.size(), 1u);
    EXPECT_EQ(porContador[0][0], "5");
    // With counter 0 the NIF does filter, and C87654321 leaves movement 3 alone.
    EXPECT_EQ(filas("S", limites("A1", "C87654321", "0")).size(), 1u);
}

// The report of a run, laid out.
report::Document informe(const QString& clase) {
    // Lays out whatever LibroRegistro holds at the time. The class only goes into the texts and
    // selects no rows, so the caller has to write the right ones first.
    auto r = listados::CrearRptProvision();
    listados::TextosRptProvision(*r, clase, "12345678Z", "GARCIA LOPEZ ANA", SuplidosTest::limites());
    r->setDataSource(listados::deQor().LibroRegistro("1.00"));
    report::LayoutOptions o;
    // A fixed print time keeps the dump the same from run to run.
    o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
    return report::layOut(*r, o);
}

TEST_F(SuplidosTest, InformeConSuTotal) {
    ASSERT_TRUE(listados::CrearLibroRegistro());
    db::Recordset q = listados::ConsultaSuplidos(datos.apl(), limites(), "S");
    listados::EscribirLibroRegistro(*shell::DbTemp, listados::FilasSuplidos(q, "1.00"));
    const report::Document doc = informe("S");
    ASSERT_EQ(doc.pages.size(), 1u);
    const QString t = report::textDump(doc);
    // "150,00" is the total 100 + 50 + 0 with a decimal comma. The texts go through fromUtf8
    // because some hold characters outside ASCII, such as the one in "Nº".
    for (const char* esperado : {"Listado de Suplidos", "Ejercicio 2024", "12345678Z", "GARCIA LOPEZ ANA", "TIENDA",
                                 "Nº Anot.", "Serie   Nº Factura", "01/02/2024", "PROVEEDOR UNO", "A 7",
                                 "Total  . . . . . . .", "150,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // The page image and the text dump go to a folder beside the test program and stay there after
    // the run.
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(doc, 0, 110).save(carpeta + "/suplidos.png", "PNG"));
    QFile volcado(carpeta + "/suplidos.txt");
    ASSERT_TRUE(volcado.open(QIODevice::WriteOnly));
    volcado.write(t.toUtf8());
    // The table still holds the rows of class S here; only the title is checked for P, and that
    // comes from the argument.
    EXPECT_TRUE(report::textDump(informe("P")).contains("Provisión de Fondos"));
}

// Stands for the desktop: the workbook handed over, read back.
class Lector : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the slot by its name, so abrir has to stay a slot of a Q_OBJECT
    // class, which is also why suplidos_test.moc is included at the end. While this object lives,
    // a file URL that is opened reaches it and no outside program.
    Lector() { QDesktopServices::setUrlHandler("file", this, "abrir"); }
    // The handler is registered globally and points to this object, so it has to go before the
    // object does.
    ~Lector() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList abiertos;
    std::optional<XlsxLeido> hoja;
public slots:
    // abiertos records each call, while hoja keeps only the workbook read last.
    void abrir(const QUrl& url) {
        abiertos << url.toLocalFile();
        hoja = leerXlsx(url.toLocalFile());
    }
};

// Fills LibroRegistro with the outlays within the limits, has the workbook made and returns what
// the Lector read. The result stays empty when no file was handed over, so callers test it before
// use.
std::optional<XlsxLeido> libro(db::Database& apl, const listados::ResultadoLimites& l) {
    EXPECT_TRUE(listados::CrearLibroRegistro());
    db::Recordset q = listados::ConsultaSuplidos(apl, l, "S");
    listados::EscribirLibroRegistro(*shell::DbTemp, listados::FilasSuplidos(q, "1.00"));
    q.close();
    // The limits give the taxpayer's code but not the NIF that cell C4 shows, so the taxpayer is
    // made the current one first.
    mnt::SituarContribuyente(l.campo(0));
    // Has to exist before the workbook is made, or the file would go to the real desktop.
    Lector lector;
    listados::ListadoSuplidosFondos_XLS("S", l);
    EXPECT_EQ(lector.abiertos.size(), 1);
    return lector.hoja;
}

// Data rows start at row 8 and the total stands two rows below the last one: three rows end at 10,
// so the total is in 12.
TEST_F(SuplidosTest, LibroConSusFilasYElTotal) {
    const auto x = libro(datos.apl(), limites());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->hojas, QStringList{"Listado de Suplidos"});
    EXPECT_EQ(x->valor("B2"), "Listado de Suplidos");
    EXPECT_EQ(x->fuente("B2").color, "FF404040");
    EXPECT_EQ(x->valor("J2"), "Ejercicio 2024");
    EXPECT_EQ(x->valor("C4"), "12345678Z");
    EXPECT_EQ(x->formato("C4"), "@");
    EXPECT_EQ(x->fuente("D4").color, "FF800000");
    EXPECT_EQ(x->valor("C5"), "TIENDA");
    // Row 7: the two fills, white Arial 10.
    for (const char* c : {"A7", "F7", "H7", "K7", "M7"}) EXPECT_EQ(x->relleno(c), "FFCC6600") << c;
    for (const char* c : {"B7", "E7", "G7", "L7"}) EXPECT_EQ(x->relleno(c), "FFCC9900") << c;
    EXPECT_EQ(x->fuente("A7").color, "FFFFFFFF");
    EXPECT_EQ(x->fuente("A7").tamano, 10);
    EXPECT_EQ(x->valor("M7"), "Serie NºFac.");
    EXPECT_EQ(x->estiloDe("B7").horizontal, "left");
    // Rows 8 to 10, the total in row 12.
    EXPECT_EQ(x->valor("A8"), "9");
    EXPECT_EQ(x->valor("F8"), "0");  // shown empty by its format
    // The third section of the format is the one for zero, and its "#" prints no digit for it, so
    // the cell keeps the value 0.
    EXPECT_EQ(x->formato("F8"), "#,##0.00;-#,##0.00;#");
    // Row 9 is movement 2, which has no counterpart, hence the blank.
    EXPECT_EQ(x->valor("H9"), " ");
    EXPECT_EQ(x->valor("F10"), "100");
    EXPECT_EQ(x->formato("L10"), "dd-mm-yyyy");
    EXPECT_EQ(x->valor("E12"), "TOTALES :");
    EXPECT_TRUE(x->fuente("E12").cursiva);
    // A missing cell would give a null pointer, so this has to stop the test before the formula is
    // read.
    ASSERT_NE(x->celda("F12"), nullptr);
    EXPECT_EQ(x->celda("F12")->formula, "SUM(F8:F10)");
    // The total cell carries a value beside its formula: 100 + 50 + 0.
    EXPECT_EQ(x->valor("F12"), "150");
    // Label and amount form one box: the left edge is on E12, the right edge on F12, and E12 has
    // no border towards its neighbour.
    EXPECT_EQ(x->borde("E12").izquierda, "thin");
    EXPECT_EQ(x->borde("E12").derecha, "");
    EXPECT_EQ(x->borde("F12").derecha, "thin");
    EXPECT_EQ(x->borde("F12").arriba, "thin");
    // No rows: the total in row 9 over the heading row.
    listados::ResultadoLimites nada = limites();
    // A1 has no movements in December, so the query gives no rows while the other limits stay as
    // they were.
    nada = listados::ResultadoLimites({"A1", "", "D", "3", "TIENDA", "", "0", "01-12-2024", "31-12-2024", "0"});
    const auto vacio = libro(datos.apl(), nada);
    ASSERT_TRUE(vacio);
    EXPECT_FALSE(vacio->existe("A8"));
    EXPECT_EQ(vacio->valor("E9"), "TOTALES :");
    // The range runs from row 8 to the last data row. Without rows that last row is 7, which gives
    // F8:F7 and puts the total in 7 + 2 = 9.
    EXPECT_EQ(vacio->celda("F9")->formula, "SUM(F8:F7)");
}

// ---------------------------------------------------------------- the limits dialog

TEST_F(SuplidosTest, DialogoConElTecladoYSusRespuestas) {
    // Each case walks the dialog by keyboard under one tag. A tag other than "S" or "P" only
    // shortens the title; the dialog still answers.
    struct Caso {
        const char* tag;
        const char* titulo;
        bool excel;
        const char* nif;
        const char* respuesta;
    };
    const Caso casos[] = {
        {"S", "Limites Listado - Suplidos", false, "", "A1|GARCIA LOPEZ, ANA|D|3|TIENDA||0|01-01-2024|31-03-2024|0"},
        {"P", "Limites Listado - Provisiones", true, "B12345678",
         "A1|GARCIA LOPEZ, ANA|D|3|TIENDA|B12345678|0|01-01-2024|31-03-2024|1"},
        {"X", "Limites Listado", false, "", "A1|GARCIA LOPEZ, ANA|D|3|TIENDA||0|01-01-2024|31-03-2024|0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        LimitesSupProv d;
        abrir(d, c.tag);
        EXPECT_EQ(d.windowTitle(), c.titulo);
        EXPECT_FALSE(d.ChExcel->isChecked());
        // The numbering of the fields has gaps: 2 and 8 have no control and give null.
        EXPECT_EQ(d.Cmp(2), nullptr);
        EXPECT_EQ(d.Cmp(8), nullptr);
        if (c.excel) d.ChExcel->setChecked(true);
        EXPECT_EQ(d.texto(0), "A1");
        // Return moves the focus on through the fields 0, 1, 3, 4 and 5 and then to the accept
        // button.
        QTest::keyClick(d.Cmp(0), Qt::Key_Return);
        ASSERT_EQ(foco(), d.Cmp(1));
        EXPECT_EQ(d.texto(1), "Directa");
        // Prepared before the key is pressed, because Return on the activity type opens the browse
        // window and the key call does not come back until that has closed.
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            b.situarEn(0);
            b.RetornaValor();
        });
        QTest::keyClick(d.Cmp(1), Qt::Key_Return);
        // Once the browse has closed, the dialog has to be active again before its focus can be
        // checked.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        ASSERT_EQ(foco(), d.Cmp(3));
        QTest::keyClicks(d.Cmp(3), c.nif);
        QTest::keyClick(d.Cmp(3), Qt::Key_Return);
        ASSERT_EQ(foco(), d.Cmp(4));
        // Nothing is typed in the first date, yet the answer carries 01-01-2024; the "3103" typed
        // in the last date comes out as 31-03-2024.
        QTest::keyClick(d.Cmp(4), Qt::Key_Return);
        QTest::keyClicks(d.Cmp(5), "3103");
        QTest::keyClick(d.Cmp(5), Qt::Key_Return);
        ASSERT_EQ(foco(), d.CmOp[1]);
        // Space presses the button. The answer holds the ten limits joined by "|" and ends in 1
        // when ChExcel is checked.
        QTest::keyClick(d.CmOp[1], Qt::Key_Space);
        EXPECT_EQ(shell::ValorRetorno().toString(), c.respuesta);
        // Clears the shared answer, so that the next case cannot pass with this one.
        shell::limpiarValorRetorno();
    }
}

// The steps build on one another: each puts right what the step before was rejected for and so
// runs into the next check. They cannot be reordered or run singly.
TEST_F(SuplidosTest, ComprobacionesDeAceptar) {
    LimitesSupProv d;
    abrir(d, "S");
    struct Paso {
        std::function<void()> preparar;
        const char* mensaje;
        int foco;
    };
    // The activity is set as text in field 7 with its number in the Tag property, without opening
    // the browse. In the last step the first date is 1 April and the last 31 March, which is the
    // wrong way round.
    const std::vector<Paso> pasos = {
        {[&] { d.ponerTexto(0, "ZZ"); }, "El código no existe.", 0},
        {[&] { d.ponerTexto(0, "A1"); d.ponerTexto(1, ""); }, "El tipo de actividad ha de estar informado.", 1},
        {[&] { d.ponerTexto(1, "Directa"); }, "No se ha seleccionado ninguna actividad.", 1},
        {[&] { d.ponerTexto(7, "TIENDA"); d.Cmp(7)->setProperty("Tag", "3"); }, "La fecha inicial no es correcta.", 4},
        {[&] { d.ponerTexto(4, "01/04"); }, "La fecha final no es correcta.", 5},
        {[&] { d.ponerTexto(5, "31/03"); }, "La fecha inicial no puede ser mayor que la fecha final.", 4},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.mensaje);
        p.preparar();
        // The script has to expect the message before the click that brings it up.
        guion.esperarMensaje(QString::fromUtf8(p.mensaje));
        QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(guion.mostrados().back().titulo, "Validar");
        EXPECT_EQ(foco(), d.Cmp(p.foco));
        EXPECT_TRUE(d.isVisible());
    }
    // Six rejections give three beeps in all; the count covers the whole run, so it is checked
    // after the loop.
    EXPECT_EQ(guion.pitidos(), 3);
    d.ponerTexto(4, "01/01");
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    // The name, second in the answer, is empty here, where the code was set with ponerTexto; the
    // keyboard test expects it filled.
    EXPECT_EQ(shell::ValorRetorno().toString(), "A1||D|3|TIENDA||0|01-01-2024|31-03-2024|0");
}

TEST_F(SuplidosTest, ElCodigoYElNombreDelLlamadorSeConservan) {
    // These stay unset if the dialog never shows, and the comparisons at the end then fail.
    std::optional<QString> codigo, nombre, tipo;
    alAparecer<LimitesSupProv>([&](LimitesSupProv& d) {
        codigo = d.texto(0);
        nombre = d.texto(6);
        tipo = d.texto(1);
        // Leaving without accepting has to make PedirLimitesSupProv give a false result.
        d.Salir();
    });
    EXPECT_FALSE(listados::PedirLimitesSupProv("S", {"B2", "OTRO SEGUNDO, LUIS", "Mod.Empre."}));
    EXPECT_EQ(codigo, "B2");
    EXPECT_EQ(nombre, "OTRO SEGUNDO, LUIS");
    EXPECT_EQ(tipo, "Mod.Empre.");
}

// ---------------------------------------------------------------- from the main window

void rellenar(LimitesSupProv& d, bool excel) {
    // Goes through the dialog as the keyboard test does, but without focus checks and with the
    // first date typed. The accept button comes last because it ends the dialog.
    d.ChExcel->setChecked(excel);
    QTest::keyClick(d.Cmp(0), Qt::Key_Return);
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        b.situarEn(0);
        b.RetornaValor();
    });
    QTest::keyClick(d.Cmp(1), Qt::Key_Return);
    QTest::keyClick(d.Cmp(3), Qt::Key_Return);
    QTest::keyClicks(d.Cmp(4), "0101");
    QTest::keyClick(d.Cmp(4), Qt::Key_Return);
    QTest::keyClicks(d.Cmp(5), "3103");
    QTest::keyClick(d.Cmp(5), Qt::Key_Return);
    QTest::keyClick(d.CmOp[1], Qt::Key_Space);
}

TEST_F(SuplidosTest, OpcionesDelMenuAlInformeYAlLibro) {
    // Connects the listings before the menu is called; TearDown takes the presenter out again.
    listados::ConectarListados();
    struct Caso {
        int opcion;
        const char* titulo;
        const char* importe;
    };
    // Option 36 lists class S, 100 + 50 + 0, and option 14 class P, 300 + 200.
    for (const Caso& c : {Caso{36, "Listado de Suplidos", "150,00"}, Caso{14, "Provisión de Fondos", "500,00"}}) {
        SCOPED_TRACE(c.opcion);
        QString texto;
        // Both reactions are prepared first, because the menu call shows the dialog and then the
        // preview before it returns. The text is taken while the preview is open, and reject()
        // closes it so that the call can end.
        alAparecer<LimitesSupProv>([](LimitesSupProv& d) { rellenar(d, false); });
        alAparecer<report::PreviewWindow>([&](report::PreviewWindow& v) {
            texto = report::textDump(v.document());
            v.reject();
        });
        shell::M_LibrosOficiales(c.opcion);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(c.importe));
        // The temporary table must be gone once the preview has closed, so the second case starts
        // without it.
        EXPECT_FALSE(shell::ExisteTabla(*shell::DbTemp, "LibroRegistro"));
    }
    // With the Excel mark the same option gives a workbook instead of a preview, so the Lector has
    // to be in place first.
    Lector lector;
    alAparecer<LimitesSupProv>([](LimitesSupProv& d) { rellenar(d, true); });
    shell::M_LibrosOficiales(36);
    ASSERT_EQ(lector.abiertos.size(), 1);
    ASSERT_TRUE(lector.hoja);
    EXPECT_EQ(lector.hoja->valor("E12"), "TOTALES :");
    EXPECT_EQ(lector.hoja->valor("F12"), "150");
    EXPECT_EQ(guion.pendientes(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas

#include "suplidos_test.moc"
