// Partners, representatives, payees and counterparts through their real windows:
// the NIF typed with Enter, the duplicate look-ups (refused or only announced),
// the save rules, the pickers, F4 on the e-mail field and the quarterly dialog.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QTest>

#include "activities/pickers.h"
#include "activities/terceros.h"
#include "activities/ventana_importes_trimestrales.h"
#include "activities/ventanas_actividades.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {

// Takes the place of the desktop's mail handler.
class CorreoEscritorio : public QObject {
    Q_OBJECT
public:
    // Qt finds the handler by its method name at run time, so "abrir" has to remain a slot taking
    // one QUrl. The registration is global to the process, which is why the destructor undoes it:
    // otherwise a later mailto link would be sent to an object that no longer exists.
    CorreoEscritorio() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "abrir"); }
    ~CorreoEscritorio() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url; }
};

namespace {

// Closes a modal window when the scope ends, so that a failed check never
// leaves the test waiting on it.
struct CerrarAlSalir {
    // The pointer turns null by itself if the window is destroyed first, so the destructor can
    // test it even when the check body has already unloaded the window.
    QPointer<QWidget> w;
    ~CerrarAlSalir() {
        if (!w || !w->isVisible()) return;
        // A maintenance window is closed through Descargar and a plain dialog through reject. A
        // window already hidden, as at the end of a test that went well, is left alone by the test
        // above.
        if (auto* m = qobject_cast<mnt::VentanaMnt*>(w.data()))
            m->Descargar();
        else if (auto* d = qobject_cast<QDialog*>(w.data()))
            d->reject();
    }
};

// TearDown disconnects these windows by name. The pickers are not listed because their names come
// from NombrePicker, and Epigrafes is disconnected apart because it belongs to the shell.
const char* const kVentanas[] = {"Socios", "Representantes", "Perceptores", "CliPro", "Conceptos",
                                 "ImportesTrimestrales"};

// The tests insert their rows straight into the tables, open the window on them and drive it with
// keys and clicks. An expected message is put in guion before the action that raises it, and
// pendientes() at 0 afterwards shows that it did appear.
class TercerosPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        // This goes first because the paths of the copies below are built from it. QFile::copy
        // neither creates folders nor overwrites, so "2024/" has to exist already and must not
        // hold these files.
        shell::PathAplicacion = hogar.programa();
        for (const char* f : {"ADMON.TAB", "TIPOVIA.TAB"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/consultas/" + f,
                                    shell::PathAplicacion + "2024/" + f));
        act::ConectarVentanasActividades();
        // Two taxpayers are needed so that the tests can tell a NIF repeated within one taxpayer
        // from the same NIF under another. A01 is the one that abrir opens by default.
        for (const char* c : {"A01", "B02"})
            insertar(gen(), "Contribuyentes",
                     {{"Codigo", c}, {"Apellido1", QStringLiteral("APELLIDO ") + c}, {"Nif", "12345678Z"},
                      {"SociedadCivil", "Sí"}, {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
        // The recordset is a member because its address is handed over on the next line and has to
        // stay valid while the windows are in use.
        rsSocios = apl().openTable("Socios");
        mnt::ponerBasesDatosMnt({&gen(), &apl(), nullptr, &rsSocios});
    }
    void TearDown() override {
        for (const char* n : kVentanas) mnt::DesconectarVentana(QString::fromLatin1(n));
        for (act::ClasePicker c : {act::ClasePicker::Epigrafe, act::ClasePicker::Admon, act::ClasePicker::Via,
                                   act::ClasePicker::Muni, act::ClasePicker::Pais, act::ClasePicker::Prov})
            mnt::DesconectarVentana(act::NombrePicker(c));
        shell::DesconectarVentana(QString::fromLatin1(shell::ventana::Epigrafes));
        shell::restablecerEntornoOpciones();
    }

    db::Database& gen() { return entorno.datos.gen(); }
    db::Database& apl() { return entorno.datos.apl(); }

    // The taxpayer's code is set before Cargar, and the tests insert their rows before calling
    // this. EXPECT is used because a gtest ASSERT cannot return from a function that yields a
    // value. The caller owns the window and unloads it itself.
    template <class V>
    std::unique_ptr<V> abrir(const QString& codigo = "A01") {
        auto v = std::make_unique<V>();
        v->ponerCodigoContribuyente(codigo);
        EXPECT_TRUE(v->Cargar());
        activar(*v);
        return v;
    }

    // On the next picker: the item that starts with `inicio`, accepted with Enter.
    static void elegir(const QString& inicio) {
        // This only arms the reaction, so elegir has to be called before the click or key that
        // opens the picker. The text is captured by value because the lambda runs after elegir has
        // returned.
        alAbrirseModal([inicio](QWidget* w) {
            auto* p = qobject_cast<act::Picker*>(w);
            ASSERT_NE(p, nullptr);
            // value(0) yields a null pointer when no item matches. That case records the failure
            // and rejects the picker, since returning with it open would leave the test waiting in
            // the modal window.
            QListWidgetItem* it = p->List1->findItems(inicio, Qt::MatchStartsWith).value(0);
            if (!it) {
                ADD_FAILURE() << "no item " << inicio.toStdString();
                p->reject();
                return;
            }
            p->List1->setCurrentItem(it);
            QTest::keyClick(p->List1, Qt::Key_Return);
        });
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    // Members are built in this order and destroyed in reverse. The script must exist before the
    // object that refers to it, and rsSocios, declared last, goes before the databases it was
    // opened from.
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rsSocios;
};

void entrar(mnt::VentanaMnt& v, int i) {
    // The events are processed at once so that whatever the window does on a change of focus, such
    // as showing its drop list or its browse icon, has happened before the caller looks at it.
    v.focoCampo(i);
    QApplication::processEvents();
}

// Types into the field as the user does: focus, select all, keys.
void teclear(mnt::VentanaMnt& v, int i, const QString& texto) {
    entrar(v, i);
    // With everything selected, the first key replaces the old text. An empty texto sends no key
    // at all, so the old text stays in the field, selected.
    if (auto* e = qobject_cast<QLineEdit*>(v.Cmp(i))) e->selectAll();
    QTest::keyClicks(v.Cmp(i), texto);
}

void intro(mnt::VentanaMnt& v, int i) {
    QTest::keyClick(v.Cmp(i), Qt::Key_Return);
    QApplication::processEvents();
}

void clic(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

// Picks a text of the drop list of a list field.
void elegirLista(mnt::VentanaMnt& v, int i, const QString& texto) {
    entrar(v, i);
    ASSERT_TRUE(v.LsCmp->isVisible()) << i;
    // An empty texto matches every item, so the first of the list is taken. The ASSERTs leave only
    // this helper: after a failure the calling test goes on.
    const QList<QListWidgetItem*> items = v.LsCmp->findItems(texto, Qt::MatchStartsWith);
    ASSERT_FALSE(items.isEmpty()) << texto.toStdString();
    v.LsCmp->setCurrentItem(items[0]);
    QTest::keyClick(v.LsCmp, Qt::Key_Return);
    QApplication::processEvents();
}

TEST_F(TercerosPrueba, PartnersFromTabZeroCheckTheNifAndRefuseAnotherPartnersOne) {
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"PorcentajeParticipacion1T", 50}});
    mnt::ventanas::EntradaDatos e;
    e.Cargar();
    activar(e);
    ASSERT_EQ(e.texto(0), "A01");
    // The checks live inside the lambda, so they would pass unnoticed if the window never opened.
    // This flag, tested after the click, proves that they ran. Capturing by reference works
    // because the click returns only once the modal window is closed.
    bool abierta = false;
    alAbrirseModal([&](QWidget* w) {
        CerrarAlSalir cerrar{w};
        auto* v = qobject_cast<act::Socios*>(w);
        ASSERT_NE(v, nullptr);
        abierta = true;
        // Give the first activation its turn.
        QApplication::processEvents();
        EXPECT_EQ(v->NumeroCarpeta(), "0");
        EXPECT_EQ(v->texto(0), "11111111H");
        EXPECT_FALSE(v->Img0->pixmap().isNull());
        // Retyping one's own NIF says nothing.
        teclear(*v, 0, "11111111H");
        intro(*v, 0);
        EXPECT_TRUE(guion.mostrados().empty());
        EXPECT_NE(QApplication::focusWidget(), v->Cmp(0));

        clic(v->LbOp[3]);  // Nuevo
        EXPECT_EQ(v->texto(6), "CL");
        EXPECT_EQ(v->texto(20), "No");
        // Eight digits without a letter are completed on Enter: 12345678 leaves 14 when divided by
        // 23, and position 14 of the NIF letters, counting from 0, is Z.
        teclear(*v, 0, "12345678");
        intro(*v, 0);
        EXPECT_EQ(v->texto(0), "12345678Z");
        EXPECT_NE(QApplication::focusWidget(), v->Cmp(0));

        guion.esperarMensaje("Ya existe un socio con este DNI.");
        // The lower-case letter is deliberate: the field turns it into 11111111H and still finds
        // the stored partner. A refusal shows itself in the focus, which stays in field 0 where an
        // accepted NIF moves on.
        teclear(*v, 0, "11111111h");
        intro(*v, 0);
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(guion.mostrados().back().titulo, "Información");
        EXPECT_EQ(v->texto(0), "11111111H");
        EXPECT_EQ(QApplication::focusWidget(), v->Cmp(0));
        v->Descargar();
    });
    clic(e.LbMnt[0]);
    EXPECT_TRUE(abierta);
    e.Descargar();
}

TEST_F(TercerosPrueba, ADuplicateLeftByTabIsRefusedAtSaveButAStoredOneStillSaves) {
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"PorcentajeParticipacion1T", 50}});
    // This row repeats the one before it, giving the table a duplicate that was there before the
    // window opened. The save below must not trip over it, because the NIF of the row being edited
    // has not changed.
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"PorcentajeParticipacion1T", 50}});
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "22222222J"}, {"PorcentajeParticipacion1T", 50}});
    insertar(apl(), "Socios", {{"Codigo", "B02"}, {"Nif", "33333333P"}, {"PorcentajeParticipacion1T", 50}});
    auto v = abrir<act::Socios>();
    // A stored duplicate with its NIF untouched saves.
    teclear(*v, 1, "GARCIA");
    v->LbOp_Click(2);
    // A cleared change mark is how these tests recognise a save that went through. The count of 1
    // on the next line also shows that only one of the two identical rows was written.
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(contar(apl(), "Socios", "Apellido1 = ?", {"GARCIA"}), 1);

    v->LbMov_Click(4);  // the last row: 22222222J
    ASSERT_EQ(v->texto(0), "22222222J");
    teclear(*v, 0, "11111111H");
    // Tab leaves the field without the question being raised there, so the duplicate is caught at
    // the save. The save's messages begin with "=> ", which tells them apart from the one given on
    // Enter.
    QTest::keyClick(v->Cmp(0), Qt::Key_Tab);
    guion.esperarMensaje("=> Ya existe un socio con este DNI.");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);
    // The refused save left the stored row with its old NIF, although the field on screen already
    // shows the new one.
    EXPECT_EQ(contar(apl(), "Socios", "Nif = ?", {"22222222J"}), 1);
    // Another taxpayer's NIF is no duplicate.
    teclear(*v, 0, "33333333P");
    v->LbOp_Click(2);
    EXPECT_FALSE(v->MarcaCambios());
    // The count is 2 because the row just saved for A01 now shares its NIF with the one inserted
    // for B02: the look-up is limited to the taxpayer's own partners.
    EXPECT_EQ(contar(apl(), "Socios", "Nif = ?", {"33333333P"}), 2);
    v->Descargar();
}

TEST_F(TercerosPrueba, PartnersNeedAPercentageAndGetTheirIbanPrefixAtSave) {
    // The row is inserted without any percentage, so the first save fails on that rule alone and
    // puts the focus in field 29.
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}});
    auto v = abrir<act::Socios>();
    guion.esperarMensaje("=> Se ha de informar algún porcentaje de participación.");
    teclear(*v, 1, "GARCIA");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(29));
    guion.esperarMensaje("=> El campo PorcentajeParticipacion2T ha de tener un valor entre 0 y 100.");
    // A value now exists, so the rule that some percentage is needed is met and the range check
    // speaks instead: 150 is over 100. The message names the column that field 30 holds.
    teclear(*v, 30, "150");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);

    teclear(*v, 30, "25");
    // The four parts make up the 20-digit account 21000418450200051332. Followed by 1428, for the
    // letters ES, and 00, it leaves 7 when divided by 97, and 98 less 7 gives the check digits 91.
    // Field 28 is never typed into, so its "ES91" comes from the save.
    for (const auto& [i, t] : {std::pair{15, "2100"}, {22, "0418"}, {23, "45"}, {24, "0200051332"}}) teclear(*v, i, t);
    v->LbOp_Click(2);
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(v->texto(28), "ES91");
    EXPECT_EQ(leer(apl(), "Socios", "BancoIBAN", "Nif = ?", {"11111111H"}).toString(), "ES91");
    v->Descargar();
}

TEST_F(TercerosPrueba, PartnerPickersFillTownAndTaxOffice) {
    insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"PorcentajeParticipacion1T", 50}});
    auto v = abrir<act::Socios>();
    entrar(*v, 1);
    EXPECT_FALSE(v->ImBrw->isVisible());
    entrar(*v, 13);
    ASSERT_TRUE(v->ImBrw->isVisible());
    // One chosen item fills three fields: its code goes to field 26 and MADRID to both 13 and 14.
    // The focus has to be in field 13 first, because the browse icon is shown for fields that have
    // a picker and not for field 1.
    elegir("28079");
    clic(v->ImBrw);
    EXPECT_EQ(v->texto(26), "28079");
    EXPECT_EQ(v->texto(13), "MADRID");
    EXPECT_EQ(v->texto(14), "MADRID");
    entrar(*v, 16);
    elegir("28002");
    // Ctrl+L in the field opens the picker just as the click on the browse icon does, so the
    // reaction is armed in the same way beforehand.
    QTest::keyClick(v->Cmp(16), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(v->texto(16), "28002");
    // The office name cut to the 20 characters of its field.
    EXPECT_EQ(v->texto(17), "ADMINISTRACIÓN ARGAN");
    EXPECT_EQ(v->texto(18), "MADRID");
    EXPECT_TRUE(v->MarcaCambios());
    v->Descargar();
}

TEST_F(TercerosPrueba, RepresentativesRulesDuplicatesAndTownPicker) {
    // Clase is stored empty so that an otherwise harmless change, the surname typed below, cannot
    // be saved until a class has been chosen.
    insertar(apl(), "Representantes", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Clase", ""}});
    insertar(apl(), "Representantes", {{"Codigo", "A01"}, {"Nif", "22222222J"}, {"Clase", ""}});
    auto v = abrir<act::Representantes>();
    ASSERT_EQ(v->texto(0), "11111111H");
    guion.esperarMensaje("=> Se ha de informar el campo clase");
    teclear(*v, 1, "RUIZ");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);

    elegirLista(*v, 17, "");
    ASSERT_FALSE(v->texto(17).trimmed().isEmpty());
    // An impossible date is refused as the field is finished.
    guion.esperarMensaje("La fecha del campo FechaPoder no es correcta.");
    // Typing alone raises nothing. The save finishes the field, which brings up the date message,
    // returns the focus to field 18 and writes nothing: the count for RUIZ stays at 0 although the
    // surname was typed earlier.
    teclear(*v, 18, "31/02/2024");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(18));
    EXPECT_EQ(contar(apl(), "Representantes", "Apellido1 = ?", {"RUIZ"}), 0);
    teclear(*v, 18, "15-03-2024");

    guion.esperarMensaje("Ya existe un representante con este Nif.");
    // The same duplicate is refused twice, on Enter and again at the save, with the "=> " prefix
    // only the second time. The row's own NIF is then typed back, since the final save of this
    // test would otherwise be refused too.
    teclear(*v, 0, "22222222J");
    intro(*v, 0);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(0));
    guion.esperarMensaje("=> Ya existe un representante con este Nif.");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);
    teclear(*v, 0, "11111111H");

    entrar(*v, 13);
    elegir("28079");
    QTest::keyClick(v->Cmp(13), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(v->texto(15), "28079");
    EXPECT_EQ(v->texto(13), "MADRID");
    EXPECT_EQ(v->texto(14), "MADRID");
    v->LbOp_Click(2);
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(leer(apl(), "Representantes", "CodigoPoblacion", "Nif = ?", {"11111111H"}).toString(), "28079");
    v->Descargar();
}

TEST_F(TercerosPrueba, PayeesOnlyAnnounceADuplicateOfTheSameTaxpayer) {
    insertar(apl(), "Perceptores190", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"ClavePercepcion", "A"}});
    insertar(apl(), "Perceptores190", {{"Codigo", "B02"}, {"Nif", "33333333P"}, {"ClavePercepcion", "A"}});
    auto v = abrir<act::Perceptores>();
    clic(v->LbOp[3]);
    EXPECT_EQ(v->texto(14), "No");
    // Another taxpayer's payee: no message.
    teclear(*v, 0, "33333333P");
    intro(*v, 0);
    EXPECT_TRUE(guion.mostrados().empty());
    guion.esperarMensaje("Ya existe un perceptor con este DNI.");
    teclear(*v, 0, "11111111H");
    intro(*v, 0);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(1));  // the key went through

    // The duplicate NIF is still in the field, yet the message names only the missing key: for
    // payees the repetition is announced on Enter and does not hinder the save.
    guion.esperarMensaje("=> Se ha de informar una Clave de Percepción.");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);
    teclear(*v, 22, "12345678");
    intro(*v, 22);
    EXPECT_EQ(v->texto(22), "12345678Z");
    teclear(*v, 11, "B");
    v->LbOp_Click(2);
    EXPECT_FALSE(v->MarcaCambios());
    // Both rows carry the same NIF, so the two checks that follow pick out the new one by its key,
    // B, where the inserted ones have A.
    EXPECT_EQ(contar(apl(), "Perceptores190", "Codigo = ? AND Nif = ?", {"A01", "11111111H"}), 2);
    EXPECT_EQ(leer(apl(), "Perceptores190", "ProlongacionLaboral", "ClavePercepcion = ?", {"B"}).toString(), "No");
    EXPECT_EQ(leer(apl(), "Perceptores190", "NifConyuge", "ClavePercepcion = ?", {"B"}).toString(), "12345678Z");

    entrar(*v, 9);
    elegir("28079");
    clic(v->ImBrw);
    EXPECT_EQ(v->texto(9), "MADRID");
    EXPECT_EQ(v->texto(10), "MADRID");
    EXPECT_EQ(v->texto(8).trimmed(), "");  // the postal code is not copied
    v->Descargar();
}

TEST_F(TercerosPrueba, CounterpartsAnnounceDuplicatesCheckTheirRulesAndMailOnF4) {
    insertar(apl(), "ClientesProveedores",
             {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Nombre", "UNO"}, {"Siglas", "CL"}, {"CodigoPostal", "28001"},
              {"Email", "compras@example.org"}});
    auto v = abrir<act::CliPro>();
    // The handler must be in place before F4 is pressed, or the address would go to the real mail
    // program. Field 12 is tried first to show that the key acts on the e-mail field and not on
    // that one.
    CorreoEscritorio correo;
    entrar(*v, 12);
    QTest::keyClick(v->Cmp(12), Qt::Key_F4);
    EXPECT_TRUE(correo.abiertos.isEmpty());
    entrar(*v, 14);
    QTest::keyClick(v->Cmp(14), Qt::Key_F4);
    ASSERT_EQ(correo.abiertos.size(), 1);
    EXPECT_EQ(correo.abiertos[0].scheme(), "mailto");
    EXPECT_EQ(correo.abiertos[0].path(), "compras@example.org");

    clic(v->LbOp[3]);
    EXPECT_EQ(v->texto(24), "CALLE");
    EXPECT_EQ(v->texto(20), "Sí");
    EXPECT_EQ(v->texto(45), "No");
    guion.esperarMensaje("Ya existe un Cliente-Proveedor con este DNI.");
    teclear(*v, 0, "11111111H");
    intro(*v, 0);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(1));
    // teclear with an empty text only selects what the field holds, and the Backspace on the next
    // line then deletes it. Without that key the default Siglas would stay and its line would not
    // appear in the message.
    teclear(*v, 2, "");
    QTest::keyClick(v->Cmp(2), Qt::Key_Backspace);
    // The rules broken are gathered into a single message, one line for each, and the duplicate
    // NIF announced before is not among them.
    guion.esperarMensaje(
        "=> Indicar la razón social o nombre.\n=> Indicar las siglas del domicilio.\n=> Indicar el código postal.");
    v->LbOp_Click(2);
    EXPECT_EQ(guion.pendientes(), 0);
    teclear(*v, 1, "DOS");
    teclear(*v, 2, "AV");
    teclear(*v, 8, "28002");
    v->LbOp_Click(2);
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(contar(apl(), "ClientesProveedores", "Nif = ?", {"11111111H"}), 2);
    v->Descargar();
}

TEST_F(TercerosPrueba, CounterpartIconsCarryNoEventsOnlyTheirLabelsAct) {
    insertar(apl(), "ClientesProveedores",
             {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Nombre", "UNO"}, {"Siglas", "CL"}, {"CodigoPostal", "28001"}});
    auto v = abrir<act::CliPro>();
    teclear(*v, 1, "OTRO");
    QTest::mouseMove(v->ImOp[2]);
    QApplication::processEvents();
    EXPECT_FALSE(v->ShOp->isVisible());
    // The clicks fall on the save icon and on the last-row icon while OTRO is typed but not
    // stored. The table still holding UNO shows that nothing was saved; the same click on the
    // label LbOp[2] then stores it.
    clic(v->ImOp[2]);
    clic(v->ImMov[4]);
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(leer(apl(), "ClientesProveedores", "Nombre", "Nif = ?", {"11111111H"}).toString(), "UNO");
    clic(v->LbOp[2]);
    EXPECT_EQ(leer(apl(), "ClientesProveedores", "Nombre", "Nif = ?", {"11111111H"}).toString(), "OTRO");
    v->Descargar();
}

TEST_F(TercerosPrueba, CounterpartPickersFillTheirFields) {
    // The row has no name, Siglas or postal code, which the save rules ask for. That does no harm
    // here, as the test only fills fields and unloads the window without saving.
    insertar(apl(), "ClientesProveedores", {{"Codigo", "A01"}, {"Nif", "11111111H"}});
    auto v = abrir<act::CliPro>();
    struct Caso {
        int campo;
        const char* item;
        std::vector<std::pair<int, const char*>> llenos;
    };
    // Each case gives the field with the focus, the start of the item to pick and the fields that
    // must be filled afterwards. Fields 9 and 35 take the same town, and in the second case its
    // code is also checked, in field 37.
    const Caso casos[] = {{9, "28079", {{9, "MADRID"}, {10, "MADRID"}}},
                          {35, "28079", {{37, "28079"}, {35, "MADRID"}, {36, "MADRID"}}},
                          {24, "AV", {{24, "AV"}}},
                          {11, "AD", {{11, "AD"}}}};
    for (const Caso& c : casos) {
        entrar(*v, c.campo);
        ASSERT_TRUE(v->ImBrw->isVisible()) << c.campo;
        elegir(QString::fromLatin1(c.item));
        QTest::keyClick(v->Cmp(c.campo), Qt::Key_L, Qt::ControlModifier);
        for (const auto& [i, t] : c.llenos) EXPECT_EQ(v->texto(i), QString::fromUtf8(t)) << c.campo << " " << i;
    }
    EXPECT_TRUE(guion.mostrados().empty());
    v->Descargar();
}

// The quarterly dialog over the five totals of a counterpart.
class DesglosePrueba : public TercerosPrueba {
protected:
    void SetUp() override {
        TercerosPrueba::SetUp();
        db::Recordset rs = apl().openTable("ClientesProveedores");
        rs.addNew();
        rs.setValue("Codigo", "A01");
        rs.setValue("Nif", "11111111H");
        rs.setValue("Nombre", "UNO");
        rs.setValue("Siglas", "CL");
        rs.setValue("CodigoPostal", "28001");
        // Totals that do not match their quarters, which stay until a field of
        // the row is left.
        const char* const tallos[] = {"VolumenCompras", "VolumenVentas", "ImporteInmueble", "ArrendadoIngresos",
                                      "ArrendadoGastos"};
        // Total f is 7 + f and quarter t is 10 * f + t, so row 1 has 8 as its total and 11, 12, 13
        // and 14 as its quarters. No two quarters are equal, so an amount that lands in the wrong
        // row is noticed.
        for (int f = 0; f < 5; ++f) {
            rs.setValue(QString::fromLatin1(tallos[f]), Moneda::desdeEntero(7 + f));
            for (int t = 1; t <= 4; ++t)
                rs.setValue(QString::fromLatin1(tallos[f]) + QString::number(t) + "T", Moneda::desdeEntero(10 * f + t));
        }
        rs.update();
    }
};

TEST_F(DesglosePrueba, OnlyTheRowOfTheOpeningFieldTakesAmountsAndAceptarWritesItBack) {
    const int totales[] = {15, 16, 19, 41, 42};
    for (int fila = 0; fila < 5; ++fila) {
        auto v = abrir<act::CliPro>();
        const int total = totales[fila];
        QStringList antes;
        // Fields 46 to 65 hold the twenty quarters, four for each total in the order of totales.
        // Field 53, for instance, is 7 places in: row 1, fourth quarter.
        for (int i = 46; i <= 65; ++i) antes << v->texto(i);
        entrar(*v, total);
        ASSERT_TRUE(v->ImBrw->isVisible());
        bool visto = false;
        alAbrirseModal([&](QWidget* w) {
            CerrarAlSalir cerrar{w};
            auto* d = qobject_cast<act::ImportesTrimestrales*>(w);
            ASSERT_NE(d, nullptr);
            visto = true;
            // Integer division by 4 gives the row, so when the dialog is opened from row 2 only
            // the boxes 8 to 11 accept typing.
            for (int i = 0; i < 20; ++i) EXPECT_EQ(d->Cmp[i]->isEnabled(), i / 4 == fila) << fila << " " << i;
            EXPECT_EQ(d->LbImp[fila]->text(), QString::number(7 + fila) + ",00");
            // Once active, the dialog's focus is in the first quarter of its row.
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d->Cmp[4 * fila]; }, 5000));
            // Keyboard only: each amount, Enter to the next quarter.
            const char* const importes[] = {"100", "200", "300", "400"};
            for (int t = 0; t < 4; ++t) {
                QWidget* f = QApplication::focusWidget();
                ASSERT_EQ(f, d->Cmp[4 * fila + t]) << t;
                QTest::keyClicks(f, importes[t]);
                if (t < 3) {
                    QTest::keyClick(f, Qt::Key_Return);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d->Cmp[4 * fila + t + 1]; }, 5000));
                }
            }
            // The label is summed again as each field is left, so it still counts the old fourth
            // quarter: for row 2 that is 100 + 200 + 300 + 24 = 624.
            EXPECT_EQ(d->LbImp[fila]->text(), QString::number(600 + 10 * fila + 4) + ",00");  // the 4th is still being typed
            // "&Aceptar" straight after the last amount, as its Alt+A does it (the
            // button acts and the focus stays in the field), still sums it.
            d->CmOp[1]->click();
            QApplication::processEvents();
            if (d->isVisible()) {
                ADD_FAILURE() << "Aceptar did not close the dialog";
                d->reject();
            }
        });
        clic(v->ImBrw);
        ASSERT_TRUE(visto);
        EXPECT_EQ(v->texto(total), "1.000,00");
        for (int i = 46; i <= 65; ++i) {
            const int f = (i - 46) / 4;
            if (f == fila)
                EXPECT_EQ(v->texto(i), QString::number(100 * ((i - 46) % 4 + 1)) + ",00") << i;
            else
                EXPECT_EQ(v->texto(i), antes[i - 46]) << i;
        }
        // Rows saved by the earlier rounds hold 1.000,00; the later ones their old totals.
        for (int f = 0; f < 5; ++f)
            if (f != fila) { EXPECT_EQ(v->texto(totales[f]), f < fila ? "1.000,00" : QString::number(7 + f) + ",00") << f; }
        EXPECT_TRUE(v->MarcaCambios());
        // Leaving asks, and "Sí" stores the amounts.
        guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Si);
        v->LbOp_Click(0);
        EXPECT_TRUE(v->descargada());
        const char* const columnas[] = {"VolumenCompras", "VolumenVentas", "ImporteInmueble", "ArrendadoIngresos",
                                        "ArrendadoGastos"};
        // The total and its fourth quarter are both read back from the table, because the last
        // amount was accepted without its field having been left.
        EXPECT_EQ(leer(apl(), "ClientesProveedores", columnas[fila], "Nif = ?", {"11111111H"}).toMoneda(),
                  Moneda::desdeEntero(1000));
        EXPECT_EQ(leer(apl(), "ClientesProveedores", QString::fromLatin1(columnas[fila]) + "4T", "Nif = ?",
                       {"11111111H"})
                      .toMoneda(),
                  Moneda::desdeEntero(400));
    }
}

TEST_F(DesglosePrueba, SalirWritesNothingAndCtrlLNeverOpensTheDialog) {
    auto v = abrir<act::CliPro>();
    QStringList antes;
    for (int i = 0; i <= 65; ++i) antes << v->texto(i);
    // Field 16 is the second of the totals, so the dialog opens on row 1 and its first box is
    // Cmp[4].
    entrar(*v, 16);
    alAbrirseModal([&](QWidget* w) {
        CerrarAlSalir cerrar{w};
        auto* d = qobject_cast<act::ImportesTrimestrales*>(w);
        ASSERT_NE(d, nullptr);
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d->Cmp[4]; }, 5000));
        QTest::keyClicks(d->Cmp[4], "999");
        QTest::keyClick(d->Cmp[4], Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(d->LbImp[1]->text(), "1.038,00");  // 999 + 12 + 13 + 14
        clic(d->CmOp[0]);
    });
    clic(v->ImBrw);
    QStringList despues;
    for (int i = 0; i <= 65; ++i) despues << v->texto(i);
    // All 66 texts are compared and not just row 1, so a write to any other field would show as
    // well. The new sum seen in the dialog must not have reached the window.
    EXPECT_EQ(despues, antes);
    EXPECT_FALSE(v->MarcaCambios());

    QTest::keyClick(v->Cmp(16), Qt::Key_L, Qt::ControlModifier);
    QApplication::processEvents();
    // The window is modal itself, so it is the active modal widget as long as no dialog stands
    // above it.
    EXPECT_EQ(QApplication::activeModalWidget(), v.get());
    v->Descargar();
}

}  // namespace
}  // namespace tesmira::pruebas

#include "ventanas_terceros_test.moc"
