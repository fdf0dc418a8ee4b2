/*
 * Checks the search window over two small databases created for each window test: a text typed in
 * its box is looked for in the rows of their tables, and the hits are listed. Two tests without a
 * window pin down how values and lines are written and which tables are accepted; the window tests
 * then build their expected lines with LineaResultado. BuscarTest fills the databases and drives
 * the window by keys and clicks, and the last test locks a database from a second connection.
 */
#include "dbtools/buscar.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/db/basedatos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::db;
using tesmira::dbtools::Buscar;
using tesmira::dbtools::LineaResultado;
using tesmira::dbtools::TextoDeValor;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

TableDef tabla(const QString& nombre, std::vector<FieldDef> campos) {
    TableDef t;
    t.name = nombre;
    t.fields = std::move(campos);
    return t;
}

// Each row needs one value per field, in the order of the definition: four fields give the markers
// "?, ?, ?, ?".
void filas(Database& bd, const QString& t, const std::vector<Params>& valores) {
    const TableDef def = bd.tableDef(t);
    QString marcas;
    for (std::size_t i = 0; i < def.fields.size(); ++i) marcas += i ? ", ?" : "?";
    for (const Params& p : valores) bd.execute("INSERT INTO " + bd.table(t) + " VALUES (" + marcas + ")", p);
}

// A general and a year database of a few rows each.
class BuscarTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString dir = hogar.raiz();
        Workspace::createDatabase(dir + "GEN24.MDB");
        Workspace::createDatabase(dir + "QOR24.MDB");
        Database& gen = ws.openDatabase(dir + "GEN24.MDB", "gen");
        Database& apl = ws.openDatabase(dir + "QOR24.MDB", "apl");
        gen.createTable(tabla("Personas", {FieldDef::text("Nombre", 30), FieldDef::text("Apellido", 30),
                                           FieldDef("Saldo", FieldType::Currency), FieldDef("Alta", FieldType::DateTime)}));
        // GARCIA, Garcia and García tell case from accents. The second row has nulls in its last
        // two fields, and the third has a very small amount, one ten-thousandth, and a time of
        // day.
        filas(gen, "Personas",
              {{"Ana", "GARCIA", Moneda::desdeCentimos(1250), QDate(2024, 2, 5)},
               {"Luis", "Garcia", nullptr, nullptr},
               {"Eva", "García", Moneda::desdeDiezmilesimas(1), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30))}});
        // Without rows, so it must leave no trace in the results, not even a "-".
        gen.createTable(tabla("Vacia", {FieldDef::text("Texto", 20)}));
        gen.createTable(tabla("TablaDeNombreMuyLargoQueSeCorta", {FieldDef::text("Texto", 20)}));
        filas(gen, "TablaDeNombreMuyLargoQueSeCorta", {{"garcia larga"}});
        gen.createTable(tabla("CodigosTraspasados", {FieldDef::text("Codigo", 9)}));
        // These would match the searches below if the table were read.
        filas(gen, "CodigosTraspasados", {{"GARCIA"}, {"ANA"}});
        apl.createTable(tabla("Movimientos", {FieldDef::text("Codigo", 9), FieldDef("Importe", FieldType::Double),
                                              FieldDef("Pagado", FieldType::YesNo)}));
        filas(apl, "Movimientos", {{"GARCIA", 3.25, true}, {"ANABEL", 1.0, false}});
        // The window goes through the databases in this order, which the expected results depend
        // on.
        ventana.basesDatos = [this] {
            return std::vector<Database*>{&ws.database("gen"), &ws.database("apl")};
        };
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    }

    QStringList lineas() const {
        QStringList r;
        for (int i = 0; i < ventana.LsRes->count(); ++i) r << ventana.LsRes->item(i)->text();
        return r;
    }

    // Types the text as a user would and starts the search with Enter. The box is cleared first,
    // because a test may search several times in one window.
    void buscar(const QString& texto) {
        ventana.Cmp[0]->setFocus();
        ventana.Cmp[0]->clear();
        QTest::keyClicks(ventana.Cmp[0], texto);
        QTest::keyClick(ventana.Cmp[0], Qt::Key_Return);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    Workspace ws;
    // After ws, so that it is destroyed before the databases it points to.
    Buscar ventana;
};

// Each value is followed by "|". 1250 cents come out as 12,5, without the final zero.
const QString kAna = LineaResultado("Personas", "Ana|GARCIA|12,5|05/02/2024|");
// The two nulls give empty values, hence three bars in a row.
const QString kLuis = LineaResultado("Personas", "Luis|Garcia|||");
const QString kEva = LineaResultado("Personas", "Eva|García|0,0001|01/03/2024 10:20:30|");

}  // namespace

TEST(BuscarTexto, ValoresComoLosMuestraLaFila) {
    // Decimals take a comma and lose their final zeros: 12345000 ten-thousandths are 1234,5000 and
    // give 1234,5. As doubles, 0.1 + 0.2 is not exactly 0.3, so the text must be rounded. A time
    // of midnight is left out, which makes it look like a plain date.
    const std::pair<Value, QString> casos[] = {
        {Value(), ""},
        {Value(12), "12"},
        {Value(-7LL), "-7"},
        {Value(2.5), "2,5"},
        {Value(0.1 + 0.2), "0,3"},
        {Value(1234567.0), "1234567"},
        {Value(Moneda::desdeDiezmilesimas(12345000)), "1234,5"},
        {Value(Moneda::desdeDiezmilesimas(-1)), "-0,0001"},
        {Value(Moneda::desdeEntero(3)), "3"},
        {Value(QDate(2024, 12, 31)), "31/12/2024"},
        {Value(QDateTime(QDate(2024, 1, 2), QTime(8, 5, 0))), "02/01/2024 08:05:00"},
        {Value(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), "02/01/2024"},
        {Value("Texto con ñ"), "Texto con ñ"},
    };
    for (const auto& [valor, texto] : casos) EXPECT_EQ(TextoDeValor(valor), texto) << texto.toStdString();
}

TEST(BuscarTexto, LineaConElNombreDeLaTablaA25) {
    // Three letters and 22 spaces make 25 columns; the 31-letter name below is cut to its first
    // 25.
    EXPECT_EQ(LineaResultado("Iva", "x|"), "Iva                      x|");
    EXPECT_EQ(LineaResultado("TablaDeNombreMuyLargoQueSeCorta", "x|"), "TablaDeNombreMuyLargoQueSx|");
    EXPECT_TRUE(dbtools::FicheroAceptado("Movimientos"));
    for (const char* t : {"MSysQueries2", "IdZeb", "CodigosTraspasados"}) EXPECT_FALSE(dbtools::FicheroAceptado(t)) << t;
    EXPECT_TRUE(dbtools::FicheroAceptado("codigostraspasados"));  // compared exactly
}

TEST_F(BuscarTest, AciertosPorTextoBuscado) {
    const QString largo = LineaResultado("TablaDeNombreMuyLargoQueSeCorta", "garcia larga|");
    const QString garciaApl = LineaResultado("Movimientos", "GARCIA|3,25|Verdadero|");
    const QString anabel = LineaResultado("Movimientos", "ANABEL|1|Falso|");
    // A "-" closes the hits of a table when the list has more than one line by then. With "ana",
    // Personas leaves one line and no "-"; the hit in Movimientos is the second, and gets one.
    const std::pair<QString, QStringList> casos[] = {
        // Case is ignored, accents are not; the general database comes first;
        // CodigosTraspasados is never read.
        {"garcia", {kAna, kLuis, "-", largo, "-", garciaApl, "-"}},
        // A text across two fields.
        {"ana|gar", {kAna}},
        {"  0,0001 ", {kEva}},
        {"10:20:30", {kEva}},
        {"GARCÍA", {kEva}},
        // A first table with one hit has no "-"; a later table's hits do.
        {"ana", {kAna, anabel, "-"}},
        {"3,25", {garciaApl}},
    };
    for (const auto& [texto, esperadas] : casos) {
        buscar(texto);
        EXPECT_EQ(lineas(), esperadas) << texto.toStdString();
        EXPECT_EQ(ventana.LsRes->currentRow(), 0) << texto.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), ventana.LsRes) << texto.toStdString();
        EXPECT_TRUE(ventana.LbTabla->text().isEmpty());
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(BuscarTest, TextoEnBlancoYNoEncontrado) {
    guion.esperarMensaje("Se ha de informar el valor que se desea buscar.");
    buscar("   ");
    EXPECT_EQ(ventana.LsRes->count(), 0);
    // The search for "garcia" has hits and shows no message, so this one stays queued until "zzz".
    guion.esperarMensaje("El valor a buscar no se ha encontrado.");
    buscar("garcia");
    ASSERT_GT(ventana.LsRes->count(), 0);
    buscar("zzz");  // a new search clears the old hits
    EXPECT_EQ(ventana.LsRes->count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), ventana.Cmp[0]);
    ASSERT_EQ(guion.mostrados().size(), 2u);
    for (const auto& d : guion.mostrados()) {
        EXPECT_EQ(d.titulo, "Información");
        EXPECT_EQ(d.icono, ui::Icono::Informacion);
    }
}

TEST_F(BuscarTest, ElBotonBuscaYEscCierraDesdeElTexto) {
    ventana.Cmp[0]->setText("luis");
    QTest::mouseClick(ventana.CmOp[1], Qt::LeftButton);
    EXPECT_EQ(lineas(), QStringList{kLuis});
    // Enter and Esc on the list do nothing.
    QTest::keyClick(ventana.LsRes, Qt::Key_Return);
    QTest::keyClick(ventana.LsRes, Qt::Key_Escape);
    EXPECT_TRUE(ventana.isVisible());
    ventana.Cmp[0]->setFocus();
    QTest::keyClick(ventana.Cmp[0], Qt::Key_Escape);
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(ventana.result(), QDialog::Rejected);
}

TEST_F(BuscarTest, ListaEnLetraFijaYCaptura) {
    buscar("garcia");
    EXPECT_EQ(ventana.LsRes->font().family(), "Courier New");
    EXPECT_EQ(ventana.LsRes->font().pointSize(), 9);
    // QFontInfo tells about the font really in use, which may differ from the one asked for. Fixed
    // pitch matters, since the 25 columns of the table name line up only with it.
    EXPECT_TRUE(QFontInfo(ventana.LsRes->font()).fixedPitch());
    const QImage imagen = ventana.grab().toImage();
    ASSERT_FALSE(imagen.isNull());
    if (const QString destino = qEnvironmentVariable("TESMIRA_CAPTURAS"); !destino.isEmpty())
        imagen.save(destino + "/buscar.png");
}

// The year database held by another program: the reporter's question names the
// file, a retry reads it again, a cancel ends the search of that database and
// keeps the hits of the general one.
TEST_F(BuscarTest, UnaBaseBloqueadaSeReintentaOSeDeja) {
    // A short wait, so that each attempt on the locked file gives up quickly.
    ws.setBusyTimeout(20);
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(hogar.raiz() + "QOR24.MDB").constData(), &otro), SQLITE_OK);
    // Held until the ROLLBACK below, so the retry meets the lock again and a second question
    // follows, answered with Cancelar.
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    guion.esperarMensaje("QOR24.MDB bloqueado(a) en estos momentos.", ui::Respuesta::Reintentar);
    guion.esperarMensaje("QOR24.MDB bloqueado(a) en estos momentos.", ui::Respuesta::Cancelar);
    buscar("garcia");
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_EQ(lineas(), (QStringList{kAna, kLuis, "-", LineaResultado("TablaDeNombreMuyLargoQueSeCorta", "garcia larga|"),
                                     "-"}));
    EXPECT_EQ(ventana.LsRes->currentRow(), 0);
}
