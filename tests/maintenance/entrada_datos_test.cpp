// The taxpayer window on the databases of a data folder: new codes and their
// defaults, the delete with its question, navigation over the codes of other
// applications, the civil-partnership rule, the notes, the command line "ED" + n
// and a taxpayer typed, saved and found again after the databases reopen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/ficha.h"
#include "maintenance/notas.h"
#include "mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"
#include "support/escritorio_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::ventanas::EntradaDatos;

const QString kCrear = "No existen registros. ¿Crear un registro ahora?";
const QString kEliminar = "¿Eliminar el registro?";
// The delete test compares the whole dialog text with EXPECT_EQ, so the bare carriage returns
// count, including the two that separate this prefix from the question joined to it.
const QString kOtrasApl =
    "Este código se utiliza en otras aplicaciones de Zeb.\rSi se elimina el resto de aplicaciones ya no podrá "
    "utilizarlo.\r\r";
const QString kSocios = "Existen socios de esta empresa. ¿Desea eliminarlos?";
const QString kGrabarSalir = "¿ Grabar antes de Salir ?";

// Types the text into the box, key by key, through its filters.
void teclear(QWidget* w, const QString& texto) {
    for (QChar c : texto) {
        // Qt numbers the Latin letter keys by their upper-case ASCII code, so 'a' (97) is sent as
        // key 65, Qt::Key_A. Both cases of the eñe share Key_Ntilde, and any other character above
        // 127 has no key of its own here.
        const int tecla = c.unicode() < 128 ? c.toUpper().unicode() : c == u'Ñ' || c == u'ñ' ? int(Qt::Key_Ntilde)
                                                                                              : int(Qt::Key_unknown);
        // The character travels as the event's text, which keeps its case although the key code is
        // upper case and no Shift is sent. That is how "ab/c 1ñ" can arrive in lower case.
        pulsar(w, tecla, Qt::NoModifier, QString(c));
    }
}

// A window of the registry that notes how it was opened and closes itself.
struct Apertura {
    // Held as text copies, since the tests read them after the window that noted them has closed.
    QString nombre, tag, carpeta, codigoContribuyente;
};

// Stands in for a modal window of the registry. It has to close by itself, because the code under
// test opens it and carries on only when it is finished.
class VentanaFalsa : public QDialog {
public:
    // Keeps a reference to the caller's vector, which must outlive the window. The follow-up may
    // be null, meaning that nothing runs after closing.
    VentanaFalsa(const QString& nombre, std::vector<Apertura>& aperturas, std::function<void()> despues)
        : aperturas_(aperturas), despues_(std::move(despues)) {
        setObjectName(nombre);
    }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // This is the function that returns the open taxpayer window, not the class of the same
        // name brought in by the using declaration. It can return null, and the code is then noted
        // as empty.
        mnt::VentanaMnt* ed = mnt::EntradaDatos();
        // Properties are read at show time, after the factory has returned and the opener has had
        // its chance to set them. One that was never set reads as an empty string.
        aperturas_.push_back({objectName(), property("Tag").toString(), property("NumeroCarpeta").toString(),
                              ed ? ed->texto(0) : QString()});
        // The zero timer lets the show finish and closes the dialog from the event loop. The
        // follow-up gets a second timer with no context object, so it runs after reject() has
        // returned and does not depend on this dialog still existing.
        QTimer::singleShot(0, this, [this] {
            reject();
            if (despues_) QTimer::singleShot(0, despues_);
        });
    }

private:
    std::vector<Apertura>& aperturas_;
    std::function<void()> despues_;
};

// Gives each test its own data folder, scripted dialogs and databases. Members are built in the
// order declared and destroyed in reverse: the script must exist before it is installed, and the
// temporary home outlasts the databases' environment.
class EntradaDatosPrueba : public ::testing::Test {
protected:
    // The window registry outlives a test, and several factories capture local vectors by
    // reference. Leaving one connected would let a later test call into a dead stack frame, so the
    // names are disconnected whether or not this test used them.
    void TearDown() override {
        shell::DesconectarVentana(QString::fromLatin1(shell::ventana::EntradaDatos));
        for (const char* n : {"IVA", "Ficha", "Modelos", "Socios", "VistaGeneral", "VistaPrevia"})
            mnt::DesconectarVentana(QString::fromLatin1(n));
        shell::restablecerEntornoOpciones();
    }

    db::Database& gen() { return entorno.datos.gen(); }
    db::Database& apl() { return entorno.datos.apl(); }

    // The row carries a valid NIF because a save is refused without one. With apl1 = 0 the code
    // belongs to other applications, and the previous and next labels pass over it; sociedad "Sí"
    // makes it a civil partnership.
    void contribuyente(const QString& codigo, int apl1 = 1, const QString& sociedad = "No") {
        insertar(gen(), "Contribuyentes",
                 {{"Codigo", codigo}, {"Apellido1", QStringLiteral("APELLIDO ") + codigo}, {"Nif", "12345678Z"},
                  {"SociedadCivil", sociedad}, {"Apl1", apl1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
    }

    db::Value columna(const QString& codigo, const char* col) {
        return leer(gen(), "Contribuyentes", QString::fromLatin1(col), "Codigo = ?", {codigo});
    }

    // Sets the code on which the next window opens. It must be called before the window loads; the
    // window writes the same entry itself when it is left.
    void ultimoCodigo(const QString& codigo) {
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", codigo);
    }

    // Loaded and through its first activation (without being shown).
    std::unique_ptr<EntradaDatos> abrir() {
        // The activation is called by hand, which is enough for tests that call the click handlers
        // directly. Tests that depend on keyboard focus or on a visible list use activar()
        // instead.
        auto v = std::make_unique<EntradaDatos>();
        v->Cargar();
        v->Form_Activate();
        return v;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST_F(EntradaDatosPrueba, ANewTaxpayerGetsExactlyTheDefaults) {
    // The answer is queued before the activation, since the question is asked and answered inside
    // it.
    guion.esperarMensaje(kCrear, Respuesta::Si);
    EntradaDatos v;
    v.Cargar();
    activar(v);  // the first activation asks and opens the code entry
    ASSERT_TRUE(v.entrandoCodigo());
    EXPECT_FALSE(v.Cmp(0)->isHidden());
    EXPECT_FALSE(v.LbOp[3]->isEnabled());
    EXPECT_FALSE(v.Cmp(1)->isEnabled());
    EXPECT_EQ(v.windowTitle(), "Entrada de Datos - EJERCICIO 2024");

    teclear(v.Cmp(0), "ab/c 1ñ");
    EXPECT_EQ(v.texto(0), "abc1ñ");  // "/" and the blank dropped, the case kept
    // Return ends the code entry and inserts the row at once, without a separate save; the count
    // and the columns below are read straight from the database.
    pulsar(v.Cmp(0), Qt::Key_Return);
    ASSERT_FALSE(v.entrandoCodigo());
    EXPECT_EQ(contar(gen(), "Contribuyentes", "1 = 1", {}), 1);

    const std::pair<const char*, db::Value> esperados[] = {
        {"Codigo", "abc1ñ"},  {"IvaTrimestre4", "C"}, {"Siglas", "CL"},  {"SociedadCivil", "No"},
        {"CuentaCorrienteTributaria", "No"}, {"Moneda", "E"}, {"Apl1", 1}, {"DomiciliaPago", "Sí"},
        {"IVAMensual", "No"}, {"PagoHipoteca", "No"}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0},
        {"Apellido1", " "},  {"TieneCertificado", " "}, {"Discapacidad", 0},
    };
    // Both sides are compared as text, so a number matches its stored form whatever the column
    // type. The blank expected in Apellido1 still tells a filled column from a null one, which
    // would read as an empty string.
    for (const auto& [col, valor] : esperados) {
        const db::Value v2 = columna("abc1ñ", col);
        EXPECT_EQ(v2.toString(), valor.toString()) << col;
    }
    EXPECT_EQ(v.LbCodigo->text(), "abc1ñ");
    EXPECT_TRUE(v.Cmp(0)->isHidden());
    EXPECT_EQ(v.texto(21), "A Compensar");
    EXPECT_TRUE(v.ChInterviene[1]->isChecked());
    EXPECT_FALSE(v.ChInterviene[2]->isChecked());
    EXPECT_TRUE(v.LbOp[3]->isEnabled());
    v.Descargar();
}

TEST_F(EntradaDatosPrueba, CodeEntryBeepsOnEmptyRefusesAnExistingCodeAndEscapeGoesBack) {
    contribuyente("A01");
    contribuyente("B02");
    ultimoCodigo("B02");
    EntradaDatos v;
    v.Cargar();
    activar(v);
    EXPECT_EQ(v.texto(0), "B02");
    v.ponerTexto(1, "CAMBIADO");
    // The text was put in by code rather than typed, so the test sets the change mark itself to
    // make sure there is something to save.
    v.ponerMarcaCambios(true);
    v.LbOp_Click(3);  // the taxpayer shown is saved first
    EXPECT_EQ(columna("B02", "Apellido1").toString(), "CAMBIADO");
    ASSERT_TRUE(v.entrandoCodigo());
    EXPECT_EQ(v.texto(1), "");

    // An empty code is answered with a beep and no message, and the entry stays open for another
    // try.
    pulsar(v.Cmp(0), Qt::Key_Return);
    EXPECT_EQ(guion.pitidos(), 1);
    EXPECT_TRUE(v.entrandoCodigo());

    // Typed in lower case against the stored "A01": the check for an existing code ignores case,
    // although a new code is stored in the case typed.
    teclear(v.Cmp(0), "a01");
    guion.esperarMensaje("El código ya existe.");
    pulsar(v.Cmp(0), Qt::Key_Return);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    EXPECT_TRUE(v.entrandoCodigo());
    EXPECT_FALSE(v.Cmp(0)->isHidden());
    EXPECT_EQ(contar(gen(), "Contribuyentes", "1 = 1", {}), 2);

    // Escape goes back to the code recorded when the window was last closed.
    ultimoCodigo("A01");
    // The window showed B02 before the entry began, and the setting now says A01. Landing on A01
    // shows that Escape reads the setting again instead of returning to the row shown before.
    pulsar(v.Cmp(0), Qt::Key_Escape);
    EXPECT_FALSE(v.entrandoCodigo());
    EXPECT_EQ(v.texto(0), "A01");
    EXPECT_EQ(v.LbCodigo->text(), "A01");
    EXPECT_TRUE(v.Cmp(1)->isEnabled());
    EXPECT_FALSE(v.descargada());
    v.Descargar();
}

TEST_F(EntradaDatosPrueba, TheDeleteQuestionCarriesThePrefixWhenAnotherApplicationUsesTheCode) {
    contribuyente("A01");
    struct Caso {
        // Index 0 is Apl2, so {0, 0, 1, 0} sets Apl4. Apl1 stays at 1 throughout, because this
        // application's own use of the code does not call for the prefix.
        int apl[4];  // Apl2..Apl5
        bool prefijo;
    };
    const Caso casos[] = {{{0, 0, 0, 0}, false}, {{1, 0, 0, 0}, true}, {{0, 0, 1, 0}, true}, {{0, 0, 0, 1}, true}};
    for (const Caso& c : casos) {
        // The flags are written before the window is opened, so that each case loads them afresh.
        gen().execute("UPDATE " + gen().table("Contribuyentes") + " SET Apl2 = ?, Apl3 = ?, Apl4 = ?, Apl5 = ?",
                      {c.apl[0], c.apl[1], c.apl[2], c.apl[3]});
        auto v = abrir();
        // Answering No keeps the row, which the next case needs.
        guion.esperarMensaje(kEliminar, Respuesta::No);
        v->LbOp_Click(1);
        const DialogoMostrado& d = guion.mostrados().back();
        EXPECT_EQ(d.texto, (c.prefijo ? kOtrasApl : QString()) + kEliminar) << c.apl[0] << c.apl[1] << c.apl[2] << c.apl[3];
        EXPECT_EQ(d.titulo, "Eliminar");
        EXPECT_FALSE(v->descargada());
        EXPECT_EQ(contar(gen(), "Contribuyentes", "Codigo = ?", {"A01"}), 1);
        v->Descargar();
    }
}

// Liquidaciones stores the code with an "E" in front, while Iva stores it plain. The returns of
// taxpayer 123 are therefore under "E123", the very code of the other taxpayer, and a delete that
// used the plain code there would take the wrong rows.
TEST_F(EntradaDatosPrueba, DeletingE123KeepsTaxpayer123AndItsReturns) {
    contribuyente("123");
    contribuyente("E123");
    // "E123" is the return of taxpayer 123 and "EE123" that of taxpayer E123.
    for (const char* c : {"E123", "EE123"})
        insertar(apl(), "Liquidaciones", {{"Codigo", c}, {"Modelo", "303"}, {"Tipo", "1"}, {"Hoja", 1}, {"IndexCampo", 1}});
    insertar(apl(), "Iva", {{"Codigo", "E123"}});
    insertar(apl(), "Iva", {{"Codigo", "123"}});
    ultimoCodigo("E123");
    auto v = abrir();
    ASSERT_EQ(v->texto(0), "E123");
    guion.esperarMensaje(kEliminar, Respuesta::Si);
    v->LbOp_Click(1);
    EXPECT_EQ(contar(gen(), "Contribuyentes", "Codigo = ?", {"E123"}), 0);
    EXPECT_EQ(contar(apl(), "Liquidaciones", "Codigo = ?", {"EE123"}), 0);
    EXPECT_EQ(contar(apl(), "Iva", "Codigo = ?", {"E123"}), 0);
    // Still there, because it belongs to taxpayer 123.
    EXPECT_EQ(contar(apl(), "Liquidaciones", "Codigo = ?", {"E123"}), 1);
    EXPECT_EQ(contar(apl(), "Iva", "Codigo = ?", {"123"}), 1);
    // The window stays, on the taxpayer left.
    EXPECT_FALSE(v->descargada());
    EXPECT_EQ(v->texto(0), "123");

    // The last one: the message, and the window closes.
    guion.esperarMensaje(kEliminar, Respuesta::Si);
    // Queued second, in the order in which the dialogs come: first the question, then the notice
    // that nothing is left.
    guion.esperarMensaje("Se han eliminado todos los registros.");
    v->LbOp_Click(1);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(contar(gen(), "Contribuyentes", "1 = 1", {}), 0);
    // Now that taxpayer 123 itself has been deleted, its return under "E123" goes too.
    EXPECT_EQ(contar(apl(), "Liquidaciones", "Codigo = ?", {"E123"}), 0);
}

// The codes with Apl1 = 0 sit at both ends and in the middle, so the walk meets each situation:
// one to pass over between two own codes, and none of its own left in either direction.
TEST_F(EntradaDatosPrueba, PreviousAndNextPassOverOtherApplicationsCodes) {
    contribuyente("0AA", 0);
    contribuyente("A01", 1);
    contribuyente("B02", 0);
    contribuyente("C03", 1);
    contribuyente("D04", 0);
    ultimoCodigo("A01");
    auto v = abrir();
    ASSERT_EQ(v->texto(0), "A01");
    struct Paso {
        int mov;
        const char* codigo;
    };
    // Label 0 goes to the first row, 1 to the previous, 3 to the next and 4 to the last. Each step
    // starts where the one before ended, so the order matters: the second 3 leaves C03, finds no
    // own code after it and settles on D04.
    const Paso pasos[] = {
        {3, "C03"},  // B02 passed over
        {3, "D04"},  // the end of the file: its last row, whatever its application
        {1, "C03"},
        {1, "A01"},
        {1, "0AA"},  // the start of the file
        {4, "D04"},
        {0, "0AA"},
        {3, "A01"},
    };
    for (const Paso& p : pasos) {
        v->LbMov_Click(p.mov);
        EXPECT_EQ(v->texto(0), p.codigo) << "after " << p.mov;
        EXPECT_EQ(v->LbCodigo->text(), p.codigo);
    }
    v->Descargar();
}

TEST_F(EntradaDatosPrueba, CivilPartnershipPartnersGoOnlyWithASuccessfulSave) {
    contribuyente("A01", 1, "Sí");
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}});
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "22222222J"}});
    auto socios = [&] { return contar(apl(), "Socios", "Codigo = ?", {"A01"}); };
    // Chooses "No" as a user does: focusing field 27 brings up its list, and Return on the item
    // accepts it. The list must be visible, so the window has to be shown with activar(). Any
    // question must be queued before the call, as it is asked during the choice.
    auto elegirNo = [&](EntradaDatos& v) {
        v.Cmp(27)->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(v.LsCmp->isVisible());
        const QList<QListWidgetItem*> no = v.LsCmp->findItems("No", Qt::MatchExactly);
        ASSERT_FALSE(no.isEmpty());
        v.LsCmp->setCurrentItem(no[0]);
        pulsar(v.LsCmp, Qt::Key_Return);
    };

    {  // "No" to the question puts "Sí" back.
        EntradaDatos v;
        v.Cargar();
        activar(v);  // shown with its stored "Sí": no question
        guion.esperarMensaje(kSocios, Respuesta::No);
        elegirNo(v);
        EXPECT_EQ(v.texto(27), "Sí");
        EXPECT_TRUE(v.LbMnt[0]->isEnabled());
        // Nothing is left pending, so a later save would not touch the partners.
        EXPECT_FALSE(v.sociosPorBorrar());
        v.Descargar();
    }
    {  // "Sí", then leaving without saving: the partners stay.
        EntradaDatos v;
        v.Cargar();
        activar(v);
        guion.esperarMensaje(kSocios, Respuesta::Si);
        elegirNo(v);
        EXPECT_EQ(guion.mostrados().back().porDefecto, Respuesta::No);
        // Tab 0 closes as soon as the question is accepted, but both partner rows are still in the
        // database. The deletion is merely noted until a save succeeds.
        EXPECT_FALSE(v.LbMnt[0]->isEnabled());
        EXPECT_EQ(socios(), 2);
        guion.esperarMensaje(kGrabarSalir, Respuesta::No);
        v.LbOp_Click(0);
        EXPECT_TRUE(v.descargada());
        EXPECT_EQ(socios(), 2);
        EXPECT_EQ(columna("A01", "SociedadCivil").toString(), "Sí");
    }
    {  // "Sí", a save refused by the rules, then a good one.
        EntradaDatos v;
        v.Cargar();
        activar(v);
        guion.esperarMensaje(kSocios, Respuesta::Si);
        elegirNo(v);
        // Emptying the NIF makes the save fail its rules. The partners must survive that, and the
        // pending deletion must survive too: the second save removes them without asking again.
        v.ponerTexto(19, "");
        guion.esperarMensaje("=> Se ha de informar el NIF.");
        v.LbOp_Click(2);
        EXPECT_EQ(socios(), 2);
        v.ponerTexto(19, "12345678Z");
        v.LbOp_Click(2);
        EXPECT_EQ(socios(), 0);
        EXPECT_EQ(columna("A01", "SociedadCivil").toString(), "No");
        v.Descargar();
    }
    // Showing a taxpayer whose partners stayed behind asks nothing.
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "33333333P"}});
    auto v = abrir();
    // The stored value is now "No" while a partner row exists. Filling field 27 from the database
    // must not count as the user choosing "No", so no question is queued here.
    v->LbMov_Click(0);
    EXPECT_EQ(v->texto(27), "No");
    EXPECT_FALSE(v->LbMnt[0]->isEnabled());
    v->Descargar();
}

TEST_F(EntradaDatosPrueba, AcceptedNotesAreSavedWhenLeaving) {
    contribuyente("A01");
    auto v = abrir();
    // The handler is set up before the click, because the click does not return until the notes
    // dialog has been closed from inside it.
    alAbrirseModal([](QWidget* w) {
        auto* n = qobject_cast<mnt::Notas*>(w);
        ASSERT_NE(n, nullptr);
        n->Cmp0->setPlainText("Pedir las facturas de marzo");
        n->Aceptar();
    });
    v->LbOp_Click(7);
    // Accepting moves the text into field 20 and marks a change; the row itself is written on
    // leaving, when the question is answered Sí.
    EXPECT_EQ(v->texto(20), "Pedir las facturas de marzo");
    EXPECT_TRUE(v->MarcaCambios());
    guion.esperarMensaje(kGrabarSalir, Respuesta::Si);
    v->LbOp_Click(0);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(columna("A01", "Notas").toString(), "Pedir las facturas de marzo");
}

TEST_F(EntradaDatosPrueba, CommandLineTabOpensTheLastTaxpayerAndItsWindow) {
    mnt::ConectarVentanasContribuyente();
    std::vector<Apertura> aperturas;
    // The follow-up leaves the taxpayer window once the fake tab has closed, so that the option
    // call can end with no window open. The pointer is checked because the follow-up runs later,
    // from a timer.
    mnt::ConectarVentana("IVA", [&](QWidget*) {
        return std::make_unique<VentanaFalsa>("IVA", aperturas, [] {
            if (mnt::VentanaMnt* e = mnt::EntradaDatos()) e->LbOp_Click(0);
        });
    });

    // An empty file: the question, and no tab.
    guion.esperarMensaje(kCrear, Respuesta::No);
    // Declining to create a record ends the call with no taxpayer window, so the requested tab has
    // nothing to show and is not opened.
    shell::LlamarOpcion("E", 4);
    EXPECT_TRUE(aperturas.empty());
    EXPECT_EQ(mnt::EntradaDatos(), nullptr);

    contribuyente("A01");
    contribuyente("B02");
    ultimoCodigo("B02");
    shell::LlamarOpcion("E", 4);
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].nombre, "IVA");
    // The number given to the option reaches the tab window as its NumeroCarpeta property.
    EXPECT_EQ(aperturas[0].carpeta, "4");
    EXPECT_EQ(aperturas[0].tag, "");
    EXPECT_EQ(aperturas[0].codigoContribuyente, "B02");
    EXPECT_EQ(mnt::EntradaDatos(), nullptr);  // closed again
}

TEST_F(EntradaDatosPrueba, TabZeroOfATaxpayerThatIsNoPartnershipIsRefused) {
    contribuyente("A01", 1, "No");
    std::vector<Apertura> aperturas;
    // The fake is connected so that a wrongly opened tab would leave an entry in the vector; the
    // refusal is proved by its staying empty.
    mnt::ConectarVentana("Socios", [&](QWidget*) { return std::make_unique<VentanaFalsa>("Socios", aperturas, nullptr); });
    auto v = abrir();
    guion.esperarMensaje("El contribuyente no es una Sociedad Civil.");
    v->LbMnt_MouseDown(0, Qt::LeftButton);
    EXPECT_TRUE(aperturas.empty());
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    v->Descargar();
}

TEST_F(EntradaDatosPrueba, ATaxpayerTypedAndSavedIsFoundAfterTheDatabasesReopen) {
    guion.esperarMensaje(kCrear, Respuesta::Si);
    {
        EntradaDatos v;
        v.Cargar();
        activar(v);
        teclear(v.Cmp(0), "N01");
        pulsar(v.Cmp(0), Qt::Key_Return);
        ASSERT_FALSE(v.entrandoCodigo());
        v.Cmp(1)->setFocus();
        QApplication::processEvents();
        teclear(v.Cmp(1), "PEREZ GIL");
        // Moving the focus also finishes the edit in field 1, as it would for a user going on to
        // the next box.
        v.Cmp(19)->setFocus();
        QApplication::processEvents();
        teclear(v.Cmp(19), "12345678z");
        pulsar(v.Cmp(19), Qt::Key_Return);  // checked and on to the next field
        // The check run on Return also changes the NIF letter to upper case: "12345678z" becomes
        // "12345678Z".
        EXPECT_EQ(v.texto(19), "12345678Z");
        EXPECT_TRUE(v.MarcaCambios());
        v.LbOp_Click(2);
        EXPECT_FALSE(v.MarcaCambios());
        v.LbOp_Click(0);
        EXPECT_TRUE(v.descargada());
    }
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "UltimoCodigoQOR"), "N01");

    // Closing and opening again makes the checks below read what reached the database files, not
    // what the old connections still held. The window of the block above is already destroyed by
    // then.
    entorno.datos.cerrar();
    entorno.datos.abrir();
    // The maintenance code works through the pointers given here, so they are handed over again
    // after the reopening and before any window is built on them.
    mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), nullptr, nullptr});
    EXPECT_EQ(columna("N01", "Apellido1").toString(), "PEREZ GIL");
    EXPECT_EQ(columna("N01", "Nif").toString(), "12345678Z");
    auto v = abrir();
    EXPECT_EQ(v->texto(0), "N01");
    EXPECT_EQ(v->texto(1), "PEREZ GIL");
    v->Descargar();
}

TEST_F(EntradaDatosPrueba, OverviewAndPreviewHandOverTheTabToOpen) {
    contribuyente("A01");
    contribuyente("B02");
    ultimoCodigo("A01");
    // Replaces the taxpayer count in the options environment with a fixed 2, matching the rows
    // inserted above; the teardown restores the environment.
    shell::entornoOpciones().contarContribuyentes = [] { return 2L; };
    std::vector<Apertura> aperturas;
    mnt::ConectarVentana("IVA", [&](QWidget*) { return std::make_unique<VentanaFalsa>("IVA", aperturas, nullptr); });
    // The overview answers tab 4, taxpayer B02, row 12 in the Tag of Im(0).
    QString tagVista;
    mnt::ConectarVentana("VistaGeneral", [&](QWidget*) {
        auto d = std::make_unique<VentanaFalsa>("VistaGeneral", aperturas, nullptr);
        // Written while the fake is being created, so the answer is in place when the overview
        // closes and the taxpayer window reads it. The row "0012" is handed on as "12", without
        // its leading zeros.
        if (auto* im = mnt::EntradaDatos()->findChild<QLabel*>("Im_0")) im->setProperty("Tag", "4,B02,0012");
        return d;
    });
    auto v = abrir();
    v->MnVista[5]->trigger();
    ASSERT_EQ(aperturas.size(), 2u);
    EXPECT_EQ(aperturas[0].nombre, "VistaGeneral");
    // The overview is given the taxpayer shown when it opened. By the time the tab opens, the
    // window has already moved to B02, the taxpayer named in the answer.
    EXPECT_EQ(aperturas[0].tag, "A01");
    EXPECT_EQ(aperturas[1].nombre, "IVA");
    EXPECT_EQ(aperturas[1].tag, "12");
    EXPECT_EQ(aperturas[1].carpeta, "4");
    EXPECT_EQ(aperturas[1].codigoContribuyente, "B02");
    // The overview reads the taxpayers through a link in the year database.
    ASSERT_TRUE(apl().hasTable("Contribuyentes"));
    EXPECT_TRUE(apl().tableDef("Contribuyentes").isLinked());

    // The preview leaves the tab and row in the taxpayer window.
    aperturas.clear();
    mnt::ConectarVentana("VistaPrevia", [&](QWidget*) {
        auto d = std::make_unique<VentanaFalsa>("VistaPrevia", aperturas, nullptr);
        // The preview answers by another route than the overview: the row goes in the window's own
        // Tag and the tab number in its HelpContextID, not in the label.
        mnt::EntradaDatos()->ponerTag("7");
        mnt::EntradaDatos()->ponerHelpContextID(4);
        return d;
    });
    v->MnVista[0]->trigger();
    ASSERT_EQ(aperturas.size(), 2u);
    EXPECT_EQ(aperturas[0].nombre, "VistaPrevia");
    EXPECT_EQ(aperturas[0].carpeta, "-1");
    // The taxpayer window stayed on B02 after the overview, so that is the code the preview
    // receives.
    EXPECT_EQ(aperturas[0].tag, "B02");
    EXPECT_EQ(aperturas[1].tag, "7");
    // The tab number is taken back to -1 once used, so it cannot open a tab a second time.
    EXPECT_EQ(v->HelpContextID(), -1);
    v->Descargar();
}

TEST_F(EntradaDatosPrueba, ListarOpensTheRecordCardOfTheTaxpayer) {
    mnt::ConectarVentanasContribuyente();
    insertar(gen(), "Contribuyentes",
             {{"Codigo", "A01"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"}, {"Nombre", "ANA"}, {"Nif", "12345678Z"}});
    auto v = abrir();
    QString tag, nombre, cod;
    // The card is read inside the handler, since it exists only while the click below is running.
    // Rejecting it lets that click return, and the copies are checked afterwards.
    alAbrirseModal([&](QWidget* w) {
        auto* f = qobject_cast<mnt::Ficha*>(w);
        ASSERT_NE(f, nullptr);
        tag = f->Tag();
        nombre = f->TextoPublico();
        cod = f->LbCod->text();
        f->reject();
    });
    v->LbOp_Click(4);
    EXPECT_EQ(tag, "A01");
    EXPECT_EQ(nombre, "GARCIA LOPEZ, ANA");
    EXPECT_EQ(cod, "Código  A01  ");
    v->Descargar();
}

TEST_F(EntradaDatosPrueba, TheAgencyButtonOpensTheConfiguredEOfficeOrItsDefault) {
    contribuyente("A01");
    auto v = abrir();
    // Collects the addresses the window asks the desktop to open, so no browser starts; it must
    // exist before the first click.
    EscritorioGuion escritorio;
    v->ImAeat_Click();  // the setting is empty
    shell::GrabarIni(shell::FicheroIni, "General", "HostSedeElectronica", "https://prewww.agenciatributaria.gob.es");
    v->ImAeat_Click();
    // Asserted before the entries are indexed, as a shorter list would be read past its end.
    ASSERT_EQ(escritorio.abiertos.size(), 2);
    EXPECT_EQ(escritorio.abiertos[0], QUrl("https://sede.agenciatributaria.gob.es"));
    EXPECT_EQ(escritorio.abiertos[1], QUrl("https://prewww.agenciatributaria.gob.es"));

    // A value that is no plain host opens nothing.
    shell::GrabarIni(shell::FicheroIni, "General", "HostSedeElectronica", "http://sede.ejemplo.es");
    guion.esperarMensaje("HostSedeElectronica");
    v->ImAeat_Click();
    // The count is unchanged: a refused setting gives a message and does not fall back to the
    // default address.
    EXPECT_EQ(escritorio.abiertos.size(), 2);
    v->Descargar();
}

}  // namespace
}  // namespace tesmira::pruebas
