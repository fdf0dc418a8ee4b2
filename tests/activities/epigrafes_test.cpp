// The heading rate tables editor on a private copy of the reference database:
// the table and register of each Tag, new headings and their key, the duplicate
// check by type, the empty table, the last delete, exact prices, the browse's
// whole key, and a save seen by the program's read-only connection meanwhile.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "activities/epigrafes.h"
#include "activities/pickers.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/formato_mnt.h"
#include "maintenance/mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using act::Epigrafes;

// Asked while the window loads, when the table of its Tag has no rows.
const QString kCrear = "No existen registros. ¿Crear un registro ahora?";

// Two connections look at the same database file: the editor's own, which writes, and
// `compartida`, which stays open read-only as the program's does. Checks read through the second,
// so they see only what has really been saved.
class EpigrafesPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        // RutaBdLegal has to find the private copy, so the program path is set before any database
        // is opened.
        shell::PathAplicacion = hogar.programa();
        {
            // Fixture rows only: the private copy's shipped rates go.
            db::Workspace ws;
            db::Database& d = ws.openDatabase(shell::RutaBdLegal(), "vaciar");
            // The three tables are emptied, so counts start at 0 and the first heading shown is
            // one the test wrote.
            for (const char* t : {"LegalModulos", "LegalIVA", "IGIC"}) d.execute("DELETE FROM " + d.table(t));
        }
        // The shared read-only connection of the program, open all along.
        compartida.openDatabase(shell::RutaBdLegal(), "legal", {.readOnly = true});
    }
    // The browse callback may hold references to locals of a finished test, and the return value
    // is shared state; both are cleared.
    void TearDown() override {
        mnt::ConectarBrwLlamada({});
        shell::limpiarValorRetorno();
    }

    // A heading of the fixture, written on a connection of its own.
    void epigrafe(const QString& tabla, const QString& registro, const QString& tipo, const QString& codigo,
                  const QString& descripcion) {
        // The connection closes on return, so the row is in the file before the editor opens it.
        db::Workspace ws;
        db::Database& d = ws.openDatabase(shell::RutaBdLegal(), "escritura");
        // Currency, register, type and code form the key. The price of 7 gives the price test an
        // old value to replace.
        insertar(d, tabla,
                 {{"Moneda", "E"}, {"Registro", registro}, {"Tipo", tipo}, {"Epigrafe", codigo},
                  {"Descripcion", descripcion}, {"Precio1", Moneda::desdeEntero(7)}});
    }
    qint64 filas(const QString& tabla, const QString& donde = "1 = 1", const db::Params& p = {}) {
        return contar(compartida.database("legal"), tabla, donde, p);
    }
    // Seeks the whole key through the "Principal" index, so the same code under another type does
    // not count.
    bool existe(const QString& tabla, const QString& registro, const QString& tipo, const QString& codigo) {
        db::Recordset rs = compartida.database("legal").openTable(tabla, "Principal");
        return mnt::BuscarEpigrafe("E", registro, tipo, codigo, rs);
    }

    // The Tag goes in before Cargar, which needs it to choose the table. The window may come back
    // already unloaded, so callers check descargada().
    std::unique_ptr<Epigrafes> abrir(const QString& tag) {
        auto v = std::make_unique<Epigrafes>();
        v->ponerTag(tag);
        v->Cargar();
        activar(*v);
        return v;
    }
    static void clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void teclear(QWidget* w, const QString& t) {
        // Qt's key codes for digits, capital letters and the comma match their character codes;
        // the text argument carries the character as typed.
        for (QChar c : t) pulsar(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode(), {}, QString(c));
    }

    // Order of construction: the folder first, then the script before the object that refers to
    // it. The shared connection is declared last so that it closes before the folder goes.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    db::Workspace compartida;
};

// One row in each table, with a different code in each, so a window opened on the wrong table
// shows at once.
TEST_F(EpigrafesPrueba, TheTagPicksTheTableAndTheRegister) {
    epigrafe("LegalModulos", "R", "E", "6441", "PANADERIA MODULOS");
    epigrafe("LegalIVA", "I", "E", "6442", "PASTELERIA IVA");
    epigrafe("IGIC", "I", "A", "0001", "AGRICOLA IGIC");
    struct Caso {
        const char* tag;
        const char* codigo;
        const char* descripcion;
        const char* texto;
        const char* registro;
        const char* tipo;
    } casos[] = {
        {"R", "6441", "PANADERIA MODULOS", "Módulos", "R", "EMPRESARIAL"},
        {"I", "6442", "PASTELERIA IVA", "I.V.A.", "I", "EMPRESARIAL"},
        {"C", "0001", "AGRICOLA IGIC", "I.G.I.C.", "I", "AGRARIA"},
    };
    for (const Caso& c : casos) {
        auto v = abrir(c.tag);
        EXPECT_FALSE(v->descargada()) << c.tag;
        EXPECT_EQ(v->registro(), c.registro);
        EXPECT_EQ(v->LbCodigo->text(), c.codigo);
        EXPECT_TRUE(v->Cmp(0)->isHidden());
        EXPECT_EQ(v->texto(1), c.descripcion);
        EXPECT_EQ(v->windowTitle(), QString("Epígrafes ") + c.texto);
        EXPECT_EQ(v->CbReg->currentText(), c.texto);
        EXPECT_FALSE(v->CbReg->isEnabled());
        EXPECT_EQ(v->CbTipo->currentText(), c.tipo);
        EXPECT_FALSE(v->CbTipo->isEnabled());
        EXPECT_EQ(v->rs()->name(), Epigrafes::TablaDeTag(c.tag));
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// The first row is 6441 of type E. The test adds 0001 as A, is refused a second 0001 as A, and
// then gets it as E.
TEST_F(EpigrafesPrueba, ANewHeadingGetsItsKeyAndTheSameCodeIsRefusedOnlyForTheSameType) {
    epigrafe("LegalModulos", "R", "E", "6441", "PANADERIA");
    auto v = abrir("R");
    // Starts a new heading: the code box appears, and the other fields stay disabled until the key
    // is accepted.
    clic(v->LbOp[3]);
    ASSERT_TRUE(v->entrandoCodigo());
    EXPECT_FALSE(v->Cmp(0)->isHidden());
    EXPECT_FALSE(v->Cmp(1)->isEnabled());
    EXPECT_TRUE(v->CbTipo->isEnabled());
    EXPECT_FALSE(v->LbOp[3]->isEnabled());
    EXPECT_TRUE(v->Cmp(0)->hasFocus());
    // An empty code beeps.
    pulsar(v->Cmp(0), Qt::Key_Return);
    // The empty code leaves the window in the same state, still waiting for one, with no message.
    EXPECT_EQ(guion.pitidos(), 1);
    EXPECT_TRUE(v->entrandoCodigo());
    // The type is chosen with the keyboard; Enter goes on to the code.
    v->CbTipo->setFocus();
    pulsar(v->CbTipo, Qt::Key_Down);
    EXPECT_EQ(v->CbTipo->currentText(), "AGRARIA");
    pulsar(v->CbTipo, Qt::Key_Return);
    EXPECT_TRUE(v->Cmp(0)->hasFocus());
    // Nothing is written until Enter; that is when the key is checked and the row created.
    teclear(v->Cmp(0), "0001");
    pulsar(v->Cmp(0), Qt::Key_Return);
    EXPECT_FALSE(v->entrandoCodigo());
    EXPECT_EQ(v->LbCodigo->text(), "0001");
    EXPECT_TRUE(v->Cmp(1)->isEnabled());
    // Looked up on the shared connection, so the new row is already saved although no save button
    // was pressed.
    EXPECT_TRUE(existe("LegalModulos", "R", "A", "0001"));
    EXPECT_EQ(filas("LegalModulos"), 2);
    // The null fill: numbers 0, texts a blank.
    EXPECT_EQ(leer(compartida.database("legal"), "LegalModulos", "Precio3", "Tipo = 'A'", {}).toMoneda(), Moneda());
    EXPECT_EQ(leer(compartida.database("legal"), "LegalModulos", "Descripcion", "Tipo = 'A'", {}).toString(), " ");

    clic(v->LbOp[3]);
    // Index 1 is AGRARIA and 0 EMPRESARIAL. With the type set back to A, the code repeats a whole
    // key.
    v->CbTipo->setCurrentIndex(1);
    v->Cmp(0)->setFocus();
    teclear(v->Cmp(0), "0001");
    // Queued before Enter, because the message is modal and appears during the key press.
    guion.esperarMensaje("El epígrafe ya existe.");
    pulsar(v->Cmp(0), Qt::Key_Return);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    // The refusal keeps the typed code, so changing the type and pressing Enter again is enough.
    EXPECT_TRUE(v->entrandoCodigo());
    v->CbTipo->setCurrentIndex(0);
    pulsar(v->Cmp(0), Qt::Key_Return);
    EXPECT_FALSE(v->entrandoCodigo());
    EXPECT_TRUE(existe("LegalModulos", "R", "E", "0001"));
    // 6441 as E, 0001 as A and 0001 as E: the refused attempt added nothing.
    EXPECT_EQ(filas("LegalModulos"), 3);
    EXPECT_EQ(v->CbTipo->currentText(), "EMPRESARIAL");
    // The other tables were not touched.
    EXPECT_EQ(filas("LegalIVA"), 0);
    EXPECT_EQ(filas("IGIC"), 0);
}

// Leaving the entry does not return to the heading shown before it. The test moves to 6442 first
// to tell the two apart.
TEST_F(EpigrafesPrueba, EscWhileTypingACodeGoesBackToTheFirstHeading) {
    epigrafe("LegalIVA", "I", "E", "6441", "PANADERIA");
    epigrafe("LegalIVA", "I", "E", "6442", "PASTELERIA");
    auto v = abrir("I");
    clic(v->LbMov[4]);
    EXPECT_EQ(v->LbCodigo->text(), "6442");
    clic(v->LbOp[3]);
    teclear(v->Cmp(0), "9");
    pulsar(v->Cmp(0), Qt::Key_Escape);
    EXPECT_FALSE(v->descargada());
    EXPECT_FALSE(v->entrandoCodigo());
    EXPECT_EQ(v->LbCodigo->text(), "6441");
    EXPECT_EQ(v->texto(1), "PANADERIA");
    // The half-typed code left no row behind.
    EXPECT_EQ(filas("LegalIVA"), 2);
    // "Listar" does nothing.
    clic(v->LbOp[4]);
    EXPECT_FALSE(v->descargada());
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(EpigrafesPrueba, AnEmptyTableOffersTheFirstHeadingAndNoClosesTheWindow) {
    // The answer is queued before the window opens, because the question comes during loading.
    guion.esperarMensaje(kCrear, Respuesta::No);
    auto v = abrir("C");
    EXPECT_TRUE(v->descargada());
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Nuevo");

    // With Yes the window stays open, already asking for a code, as if New had been pressed.
    guion.esperarMensaje(kCrear, Respuesta::Si);
    auto w = abrir("C");
    EXPECT_FALSE(w->descargada());
    EXPECT_TRUE(w->entrandoCodigo());
    EXPECT_TRUE(w->Cmp(0)->hasFocus());
}

TEST_F(EpigrafesPrueba, DeletingTheLastHeadingClosesTheWindow) {
    epigrafe("LegalModulos", "R", "E", "6441", "PANADERIA");
    auto v = abrir("R");
    // Two dialogs in this order: the confirmation, then the notice that no records are left, after
    // which the window unloads by itself.
    guion.esperarMensaje("¿Eliminar el registro?", Respuesta::Si);
    guion.esperarMensaje("Se han eliminado todos los registros.");
    clic(v->LbOp[1]);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(filas("LegalModulos"), 0);
}

TEST_F(EpigrafesPrueba, APriceIsStoredExactlyAndTheSharedConnectionSeesTheSave) {
    epigrafe("LegalModulos", "R", "E", "6441", "PANADERIA");
    auto v = abrir("R");
    QWidget* precio = v->Cmp(9);
    precio->setFocus();
    QApplication::processEvents();
    // Selecting the old text makes the typing replace the 7 instead of adding to it.
    static_cast<QLineEdit*>(precio)->selectAll();
    teclear(precio, "1234,567");
    // The save button; the focus is still in the price, so the text being edited has to be taken
    // in as well.
    clic(v->LbOp[2]);
    // The save went through the editor's own connection, and the read-only one
    // reads it while the editor is still open.
    EXPECT_FALSE(v->descargada());
    // Moneda counts ten-thousandths: 1.234,567 is 12.345.670 of them. An exact integer comparison
    // would show a third decimal lost to rounding.
    EXPECT_EQ(leer(compartida.database("legal"), "LegalModulos", "Precio1", "Epigrafe = ?", {"6441"}).toMoneda(),
              Moneda::desdeDiezmilesimas(12345670));
    clic(v->LbMov[0]);
    // Read back, and shown at rest in its display form.
    v->Cmp(1)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(v->texto(9), "1.234,567");

    // A second write through the editor after the shared connection has read the table, so that
    // reading must not leave it locked.
    clic(v->LbOp[3]);
    teclear(v->Cmp(0), "7771");
    pulsar(v->Cmp(0), Qt::Key_Return);
    EXPECT_TRUE(existe("LegalModulos", "R", "E", "7771"));
}

// The three rows are written out of key order, and the one chosen is neither the one shown on
// opening nor the last one with its type unchecked: code and type are both compared.
TEST_F(EpigrafesPrueba, SearchAsksTheBrowseForTheWholeKeyAndSeeksIt) {
    epigrafe("IGIC", "I", "E", "6441", "PANADERIA");
    epigrafe("IGIC", "I", "A", "0002", "AGRICOLA");
    epigrafe("IGIC", "I", "E", "6442", "PASTELERIA");
    QString clase, valorRetorno;
    // Stands in for the browse window. The shared return value is read inside the call, since that
    // is when the editor has set it for the browse.
    mnt::ConectarBrwLlamada([&](const QString& nombre, const QString&, const QString&, const QString&, const QString&) {
        clase = nombre;
        valorRetorno = shell::ValorRetorno().toString();
        // Register, type and code joined with bars, the parts needed besides the currency to seek
        // one row.
        return QStringLiteral("I|E|6442");
    });
    auto v = abrir("C");
    EXPECT_EQ(v->LbCodigo->text(), "0002");  // agrarian first in key order
    clic(v->Im[0]);
    // The browse is asked for by a name made for this table, not by the window's.
    EXPECT_EQ(clase, "IGIC2");
    EXPECT_EQ(valorRetorno, "X");
    EXPECT_EQ(v->LbCodigo->text(), "6442");
    EXPECT_EQ(v->CbTipo->currentText(), "EMPRESARIAL");
    EXPECT_EQ(v->texto(1), "PASTELERIA");
}

TEST_F(EpigrafesPrueba, EveryFieldHasItsHelpLine) {
    // Help lines come from this file, so its path is set before the window opens and the texts are
    // asked for.
    shell::FicheroIniAyudas = shell::PathAplicacion + "2024/QOR24.INI";
    epigrafe("LegalModulos", "R", "E", "6441", "PANADERIA");
    auto v = abrir("R");
    for (int i = 0; i <= 19; ++i)
        EXPECT_FALSE(mnt::TextoAyuda("Epigrafes", QString::number(i)).trimmed().isEmpty()) << i;
    // Field 9 is the first price, so 12 is the fourth, and its help must name module 4.
    v->Cmp(12)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(v->LbAyuda->text().contains("módulo 4")) << v->LbAyuda->text().toStdString();
}

// An unknown Tag is not treated as an empty table: no question, no recordset, and New is disabled
// because there is nowhere to write.
TEST_F(EpigrafesPrueba, ATagOfNoTableLeavesTheWindowEmpty) {
    auto v = abrir("X");
    EXPECT_FALSE(v->descargada());
    EXPECT_EQ(v->rs(), nullptr);
    EXPECT_FALSE(v->LbOp[3]->isEnabled());
    EXPECT_TRUE(guion.mostrados().empty());
}

// The editor and a picker as the user sees them; the pictures go to
// TESMIRA_CAPTURAS when it is set.
TEST_F(EpigrafesPrueba, ScreenshotsOfTheEditorAndAPicker) {
    epigrafe("LegalModulos", "R", "E", "6441", "COMERCIO AL POR MENOR DE PAN");
    auto v = abrir("R");
    // These texts are only put on screen for the picture; the test does not save them.
    v->ponerTexto(2, "PERSONAL ASALARIADO");
    v->ponerTexto(9, "1.234,567");
    // grab() draws the widget itself into an image, so nothing is captured from the desktop.
    const QImage editor = v->grab().toImage();
    act::Picker p(act::ClasePicker::Pais);
    p.show();
    QApplication::processEvents();
    const QImage picker = p.grab().toImage();
    for (const QImage* im : {&editor, &picker}) {
        // A null image would have no pixels to look at, and the colour check would then say little
        // about the cause.
        ASSERT_FALSE(im->isNull());
        // Something is drawn: more than a handful of colours.
        QSet<QRgb> colores;
        // One pixel in three each way is enough to tell a drawn window from a blank one, at about
        // a ninth of the cost.
        for (int y = 0; y < im->height(); y += 3)
            for (int x = 0; x < im->width(); x += 3) colores.insert(im->pixel(x, y));
        EXPECT_GT(colores.size(), 8);
    }
    EXPECT_GT(p.List1->count(), 200);
    // Without the variable the pictures are checked and then dropped, so a normal run leaves no
    // files.
    const QString destino = qEnvironmentVariable("TESMIRA_CAPTURAS");
    if (!destino.isEmpty()) {
        editor.save(destino + "/epigrafes.png");
        picker.save(destino + "/tipopais.png");
    }
}

}  // namespace
}  // namespace tesmira::pruebas
