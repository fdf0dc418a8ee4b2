// The print dialog: what Activate offers per model, the option rule, the checks
// and stored settings of Accept, and which writer each option and model starts.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "imprimir_prueba.h"
#include "platform/ui/twips.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"

namespace tesmira::pruebas {
namespace {

using output::Imprimir;
using output::LlamadaEscritor;

// -1 when no option is selected.
int seleccionada(const Imprimir& d) {
    // Index 1 is not looked at. The number returned follows the same numbering as
    // estado.ModoImpresion, so a test can compare the two directly, apart from the -1.
    for (int i : {0, 2, 3, 4})
        if (d.Op[i]->isChecked()) return i;
    return -1;
}

// One row holds the state expected right after opening, before anything is clicked. The three
// button flags stand for CmOp[1], CmOp[2] and CmOp[3], in that order.
struct CasoActivate {
    const char* modelo;
    const char* caption0;
    // Follows seleccionada(): -1 means that the dialog opens with no option chosen, which is a
    // different case from option 0, the PDF.
    int seleccion;
    bool opcion2;
    bool casillasOcultas;  // "Ver por pantalla" and "Copia a&dicional"
    bool aceptar, enviar, directa;
    const char* fichero;
};

// Every row opens a fresh dialog and compares it as it stands. The last two checks of the test
// make sure that opening alone neither starts a writer nor shows a message.
TEST_F(DialogoImprimir, ActivateOffersTheOptionsOfEachModel) {
    conectarTodos();
    // The two captions differ in one accent, "válido" against "valido", and the comparison is
    // exact. Models 349, 180, 190 and 347 carry the unaccented one, so unifying the spelling here
    // breaks those four rows.
    const char* pdf = "PDF (No válido para su presentación)";
    const char* pdfSinTilde = "PDF (No valido para su presentación)";
    // The rows fall into three groups: 110 to 131 open on option 4 with the three buttons enabled,
    // 184 to 309 open with nothing chosen and just Accept enabled, and 370 and 420 open on the
    // PDF. Model 390 alone shows option 2, and 370 alone shows the two check boxes. Model 110
    // proposes the file name A01.111, the same as 111.
    const CasoActivate casos[] = {
        {"110", "P D &F", 4, false, true, true, true, true, "A01.111"},
        {"111", "P D &F", 4, false, true, true, true, true, "A01.111"},
        {"115", "P D &F", 4, false, true, true, true, true, "A01.115"},
        {"130", "P D &F", 4, false, true, true, true, true, "A01.130"},
        {"131", "P D &F", 4, false, true, true, true, true, "A01.131"},
        {"184", pdf, -1, false, true, true, false, false, "A01.184"},
        {"390", pdf, -1, true, true, true, false, false, "A01.390"},
        {"308", pdf, -1, false, true, true, false, false, "A01.308"},
        {"303", "Validar declaración (PDF - No válido para su presentación)", -1, false, true, true, false, false,
         "A01.303"},
        {"349", pdfSinTilde, -1, false, true, true, false, false, "A01.349"},
        {"180", pdfSinTilde, -1, false, true, true, false, false, "A01.180"},
        {"190", pdfSinTilde, -1, false, true, true, false, false, "A01.190"},
        {"347", pdfSinTilde, -1, false, true, true, false, false, "A01.347"},
        {"309", "P D &F", -1, false, true, true, false, false, "A01.309"},
        {"370", "P D &F", 0, false, false, true, false, false, "A01.370"},
        {"420", "P D &F", 0, false, true, true, false, false, "A01.420"},
    };
    for (const CasoActivate& c : casos) {
        SCOPED_TRACE(c.modelo);
        auto d = abrir(c.modelo);
        EXPECT_EQ(d->Op[0]->text(), QString::fromUtf8(c.caption0));
        EXPECT_EQ(seleccionada(*d), c.seleccion);
        // With nothing chosen the state still says 0. For the 303, seleccionada() gives -1 while
        // ModoImpresion is 0, so the state alone cannot tell "no option" from "PDF".
        EXPECT_EQ(d->estado.ModoImpresion, c.seleccion < 0 ? 0 : c.seleccion);
        // isVisibleTo answers whether the option would show if the dialog were shown, so the check
        // does not depend on the window being on screen.
        EXPECT_EQ(d->Op[2]->isVisibleTo(d.get()), c.opcion2);
        // isHidden reads the widget's own hidden flag and, unlike isVisible, is not affected by a
        // parent that is not shown.
        EXPECT_EQ(d->ChPantalla->isHidden(), c.casillasOcultas);
        EXPECT_EQ(d->ChCopia->isHidden(), c.casillasOcultas);
        EXPECT_EQ(d->CmOp[1]->isEnabled(), c.aceptar);
        EXPECT_EQ(d->CmOp[2]->isEnabled(), c.enviar);
        EXPECT_EQ(d->CmOp[3]->isEnabled(), c.directa);
        EXPECT_EQ(d->Cmp[0]->text(), c.fichero);
        EXPECT_EQ(d->Cmp[1]->text(), salida);
        EXPECT_EQ(d->LbCod->text(), "Código A01 ");
        EXPECT_EQ(d->LbModelo->text(), QStringLiteral("Modelo ") + c.modelo);
        EXPECT_EQ(d->estado.LbModelo, d->LbModelo->text());
        // Without a Tag "Domicilia el pago" is not offered.
        EXPECT_FALSE(d->OpTipoDec->isEnabled());
        EXPECT_FALSE(d->terminado());
    }
    // Model 309 has its first option a little lower.
    auto d309 = abrir("309");
    auto d303 = abrir("303");
    // The position is compared with that of the 303 instead of a fixed coordinate, so the layout
    // may move as a whole. The distance is 100 twips, converted to pixels in the same way as the
    // dialog's other measures.
    EXPECT_EQ(d309->Op[0]->y() - d303->Op[0]->y(), ui::aPixeles(100));
    EXPECT_TRUE(llamadas.empty());
    EXPECT_TRUE(guion.mostrados().empty());
}

// The Tag decides two things: "1" enables the box and ticks it, "True" enables it without a tick,
// and an empty Tag leaves it off. The 303 stays disabled in spite of its "1" because it opens with
// no option chosen; TelematicOptionPerModel shows the box enabled once option 4 is clicked.
TEST_F(DialogoImprimir, DirectDebitIsOfferedByItsTagAndTickedForOne) {
    struct Caso { const char* modelo; const char* tag; bool habilitada, marcada; };
    const Caso casos[] = {{"130", "1", true, true},  {"110", "1", true, true},  {"131", "True", true, false},
                          {"115", "", false, false}, {"303", "1", false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.tag);
        auto d = abrir(c.modelo, c.tag);
        EXPECT_EQ(d->OpTipoDec->isEnabled(), c.habilitada);
        EXPECT_EQ(d->OpTipoDec->isChecked(), c.marcada);
        // The state has to follow the box, whether the tick comes from the Tag or is absent.
        EXPECT_EQ(d->estado.TipoDec, c.marcada);
        // Checked just for the rows where direct debit is offered; those models open on option 4,
        // which also turns off the on-screen check box.
        if (c.habilitada) { EXPECT_FALSE(d->ChPantalla->isEnabled()); }
    }
}

// The settings are written before the dialog is opened, since the fields are expected to be filled
// by the time abrir returns.
TEST_F(DialogoImprimir, ThePresenterComesFromTheSettings) {
    shell::GrabarIni(shell::FicheroIni, "General", "PresentarDeclaCerNIF", "11111111H");
    shell::GrabarIni(shell::FicheroIni, "General", "PresentarDeclaCerNOM", "ASESORIA PEREZ");
    // The name inside this value, PEREZ JUAN, differs from the ASESORIA PEREZ stored above. That
    // way the test notices if the name field were taken from the certificate text instead of from
    // its own key.
    shell::GrabarIni(shell::FicheroIni, "General", "PresentarDeclaCerTODO", "PEREZ JUAN - 11111111H");
    auto d = abrir("130");
    EXPECT_EQ(d->Cmp[2]->text(), "11111111H");
    EXPECT_EQ(d->Cmp[3]->text(), "ASESORIA PEREZ");
    EXPECT_EQ(d->Cmp[4]->text(), "PEREZ JUAN - 11111111H");
    EXPECT_EQ(d->estado.Cmp[4], "PEREZ JUAN - 11111111H");
    EXPECT_TRUE(d->ImSel[0]->isVisibleTo(d.get()));
}

// Follows one dialog from option 4 to option 0 and back, to show that the option rule undoes what
// the previous option had set and does not merely apply on opening.
TEST_F(DialogoImprimir, PdfAfterTelematicClearsDirectDebitAndThePresenter) {
    auto d = abrir("130", "1");
    ASSERT_TRUE(d->OpTipoDec->isChecked());
    // Fields 2, 3 and 4 are the presenter's NIF, name and certificate. They are enabled and
    // disabled as a group.
    for (int k = 2; k <= 4; ++k) EXPECT_TRUE(d->Cmp[k]->isEnabled()) << k;
    // click() emits clicked as a user's press does, while setChecked would emit just toggled, so a
    // handler tied to the click would not run.
    d->Op[0]->click();
    EXPECT_EQ(d->estado.ModoImpresion, 0);
    EXPECT_FALSE(d->OpTipoDec->isChecked());
    EXPECT_FALSE(d->OpTipoDec->isEnabled());
    // The tick and the state are cleared together. A TipoDec left true would describe a direct
    // debit that the PDF does not offer.
    EXPECT_FALSE(d->estado.TipoDec);
    for (int k = 2; k <= 4; ++k) EXPECT_FALSE(d->Cmp[k]->isEnabled()) << k;
    EXPECT_FALSE(d->CmOp[2]->isEnabled());
    EXPECT_FALSE(d->CmOp[3]->isEnabled());
    EXPECT_FALSE(d->ImSel[0]->isVisibleTo(d.get()));
    EXPECT_TRUE(d->ChCopia->isEnabled());
    EXPECT_TRUE(d->ChPantalla->isEnabled());
    // Back to telematic: ticked again by its Tag.
    d->Op[4]->click();
    EXPECT_TRUE(d->OpTipoDec->isChecked());
    EXPECT_FALSE(d->ChCopia->isEnabled());
}

// The three flags vary by model: 420 and 421 get no sending button and no presenter, 349, 180,
// 190, 347 and 184 can be sent but not presented directly, and 303 and 390 have everything.
TEST_F(DialogoImprimir, TelematicOptionPerModel) {
    struct Caso { const char* modelo; bool enviar, directa, presentador; };
    const Caso casos[] = {{"420", false, false, false}, {"421", false, false, false}, {"349", true, false, true},
                          {"180", true, false, true},   {"190", true, false, true},   {"347", true, false, true},
                          {"184", true, false, true},   {"303", true, true, true},    {"390", true, true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        auto d = abrir(c.modelo, "True");
        d->Op[4]->click();
        EXPECT_EQ(d->estado.ModoImpresion, 4);
        EXPECT_EQ(d->CmOp[2]->isEnabled(), c.enviar);
        EXPECT_EQ(d->CmOp[3]->isEnabled(), c.directa);
        // Cmp[2] stands for the three presenter fields here, and the certificate button ImSel[0]
        // is expected to appear under the same condition.
        EXPECT_EQ(d->Cmp[2]->isEnabled(), c.presentador);
        EXPECT_EQ(d->ImSel[0]->isVisibleTo(d.get()), c.presentador);
        // "Domicilia el pago" is switched on whatever the model.
        EXPECT_TRUE(d->OpTipoDec->isEnabled());
    }
    // 303 never offers the additional copy.
    auto d = abrir("303");
    // Option 0 enables the copy box for the 130, as
    // PdfAfterTelematicClearsDirectDebitAndThePresenter checks. For the 303 the same click has to
    // leave it disabled.
    d->Op[0]->click();
    EXPECT_FALSE(d->ChCopia->isEnabled());
}

// conectarTodos is not called here on purpose of the case: no writer is registered, so Accept
// finds nothing to start.
TEST_F(DialogoImprimir, AnOutputWithoutItsWriterSaysSoAndStaysOpen) {
    auto d = abrir("130");
    // The message is announced before the click because it appears while click() is still running;
    // announced afterwards it would come too late to be answered.
    guion.esperarMensaje("Esta salida todavía no está disponible.");
    d->CmOp[1]->click();
    EXPECT_FALSE(d->terminado());
    // Accept has to be usable again, since the dialog stays open and another option may still have
    // a writer.
    EXPECT_TRUE(d->CmOp[1]->isEnabled());
    // Only the 303 writer is there: the 130 still has no output, the 303 has.
    output::ConectarEscritor(output::escritor::PDFImprime303, {"303"},
                             [this](const LlamadaEscritor& l, output::EstadoImprimir&) { llamadas.push_back(l); });
    guion.esperarMensaje("Esta salida todavía no está disponible.");
    // Writers are registered for a list of models. The one for the 303 must not serve the 130,
    // even with the PDF option chosen.
    d->Op[0]->click();
    d->CmOp[1]->click();
    EXPECT_FALSE(d->terminado());
    auto d303 = abrir("303");
    d303->CmOp[1]->click();
    EXPECT_TRUE(d303->terminado());
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].escritor, "PDFImprime303");
    // Both messages come from the two attempts with the 130. The 303 finds its writer and adds
    // none.
    EXPECT_EQ(guion.mostrados().size(), 2u);
}

// Each row breaks one rule: a name made of blanks, a path separator, a leading dot, a control
// character, or a folder made of blanks. The dialog must stay open, put the focus on the faulty
// field and start no writer.
TEST_F(DialogoImprimir, AcceptChecksTheFileNameAndFolder) {
    conectarTodos();
    // A null carpeta leaves the folder that the dialog loaded, so that the row tests the file name
    // alone. campo is the index in Cmp where the focus must end.
    struct Caso { const char* fichero; const char* carpeta; const char* mensaje; int campo; };
    const Caso casos[] = {
        {"   ", nullptr, "El nombre del fichero debe estar informado.", 0},
        {"../A01.130", nullptr, "El nombre del fichero no es válido.", 0},
        {"sub/A01.130", nullptr, "El nombre del fichero no es válido.", 0},
        {".A01", nullptr, "El nombre del fichero no es válido.", 0},
        {"A01\t130", nullptr, "El nombre del fichero no es válido.", 0},
        {"A01.130", "  ", "El directorio debe estar informado.", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fichero);
        // The last argument is true in the tests that read the focus widget, because a field gets
        // the application's focus just in a window that is shown and active.
        auto d = abrir("130", {}, "1", "EA01", true);
        d->Cmp[0]->setText(c.fichero);
        if (c.carpeta) d->Cmp[1]->setText(c.carpeta);
        guion.esperarMensaje(c.mensaje);
        d->CmOp[1]->click();
        // Lets pending focus events run before the focus widget is read.
        QApplication::processEvents();
        EXPECT_EQ(guion.mostrados().back().titulo, "Información");
        EXPECT_EQ(QApplication::focusWidget(), d->Cmp[c.campo]);
        EXPECT_FALSE(d->terminado());
        d->close();
    }
    EXPECT_TRUE(llamadas.empty());
}

// The same dialog is answered No first and Yes afterwards. No must leave the disk and the setting
// as they were and return to the folder field; Yes creates the folder, stores it and goes on to
// the writer without a second click.
TEST_F(DialogoImprimir, AMissingFolderIsCreatedOnYesAndStoredAsTyped) {
    conectarTodos();
    // The path has two levels under the temporary folder. Once it is created its parent, Salida,
    // exists as well, and the end of the test relies on that.
    const QString nueva = hogar.tmp() + "/Salida/Telematica";
    auto d = abrir("130", {}, "1", "EA01", true);
    d->Cmp[1]->setText(nueva);
    guion.esperarMensaje("El Directorio no existe. ¿Desea crearlo ahora?", Respuesta::No);
    d->CmOp[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(guion.mostrados().back().botones, Botones::SiNo);
    EXPECT_FALSE(QDir(nueva).exists());
    EXPECT_EQ(QApplication::focusWidget(), d->Cmp[1]);
    EXPECT_FALSE(d->terminado());
    // After No the old folder is still the stored one: a path that was not created must not become
    // the default for the next dialog.
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PathInternet"), salida);

    guion.esperarMensaje("El Directorio no existe. ¿Desea crearlo ahora?", Respuesta::Si);
    d->CmOp[1]->click();
    EXPECT_TRUE(QDir(nueva).exists());
    // The case is kept and the final "/" added, in the field and in the setting.
    EXPECT_EQ(d->Cmp[1]->text(), nueva + "/");
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PathInternet"), nueva + "/");
    EXPECT_TRUE(d->terminado());
    // Accept was pressed twice but the refused attempt never reached the writer, so there is one
    // call.
    ASSERT_EQ(llamadas.size(), 1u);

    // An existing folder typed without its "/" is stored with it, no question.
    auto d2 = abrir("130");
    d2->Cmp[1]->setText(hogar.tmp() + "/Salida");
    d2->CmOp[1]->click();
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PathInternet"), hogar.tmp() + "/Salida/");
    EXPECT_EQ(llamadas.size(), 2u);
}

// Every row leaves one presenter field blank and fills the other two, so that the message and the
// focus can come from that field alone. The name of a single space shows that blanks count as
// missing.
TEST_F(DialogoImprimir, DirectPresentationNeedsThePresenterAndMarksItsButton) {
    conectarTodos();
    struct Caso { const char* nif; const char* nombre; const char* cert; const char* mensaje; int campo; };
    const Caso casos[] = {
        {"", "PEREZ", "PEREZ - 1H", "debe informar el NIF del presentador.", 2},
        {"11111111H", " ", "PEREZ - 1H", "debe informar los apellidos y nombre del presentador.", 3},
        {"11111111H", "PEREZ", "", "Para realizar la presentación directa debe elegir un certificado.", 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        auto d = abrir("130", {}, "1", "EA01", true);
        d->Cmp[2]->setText(c.nif);
        d->Cmp[3]->setText(c.nombre);
        d->Cmp[4]->setText(c.cert);
        guion.esperarMensaje(c.mensaje);
        d->CmOp[3]->click();
        QApplication::processEvents();
        EXPECT_EQ(guion.mostrados().back().titulo, "Presentación directa");
        EXPECT_EQ(QApplication::focusWidget(), d->Cmp[c.campo]);
        // The mark is set when the checks pass, not when the button is pressed, so a refused
        // attempt leaves none behind.
        EXPECT_EQ(d->estado.TagPresentacionDirecta, "");
        EXPECT_TRUE(d->CmOp[3]->isEnabled());
        EXPECT_FALSE(d->terminado());
        d->close();
    }
    EXPECT_TRUE(llamadas.empty());

    auto d = abrir("130");
    // Typed in lower and mixed case so that the upper-casing of the stored values can be seen:
    // 11111111h has to come back as 11111111H.
    d->Cmp[2]->setText("11111111h");
    d->Cmp[3]->setText("Perez Juan");
    d->Cmp[4]->setText("Perez Juan - 11111111h");
    d->CmOp[3]->click();
    EXPECT_EQ(d->estado.TagPresentacionDirecta, "1");
    ASSERT_EQ(llamadas.size(), 1u);
    // The call reports 2 for CmOp[3], so boton is not the index of the button in CmOp.
    EXPECT_EQ(llamadas[0].boton, 2);
    EXPECT_EQ(llamadas[0].modo, 4);
    EXPECT_TRUE(d->terminado());
    // Stored upper-cased for the next time.
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PresentarDeclaCerNIF"), "11111111H");
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PresentarDeclaCerNOM"), "PEREZ JUAN");
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PresentarDeclaCerTODO"), "PEREZ JUAN - 11111111H");
}

// Three requests check where the taxpayer comes from: the code in the tag, the entity in the
// selection, and a code that is not on file, which has to stop before the writer.
TEST_F(DialogoImprimir, TheTaxpayerIsFixedBeforeTheWriterAndAnUnknownCodeStops) {
    conectarTodos();
    // The cursor is elsewhere; the writer finds the tag's taxpayer.
    ASSERT_TRUE(mnt::SituarContribuyente(rc, "A01"));
    // The code is what follows the first letter of the tag, so EB02 must lead the writer to B02
    // even though the cursor was left on A01.
    auto d = abrir("130", {}, "1", "EB02");
    d->CmOp[1]->click();
    ASSERT_EQ(contribuyente.size(), 1u);
    EXPECT_EQ(contribuyente[0], "B02");

    // A partner's return: the entity of the selection, not the partner's NIF.
    forms::ContextoImpreso ctx;
    // The code is padded with blanks as a fixed-width field would be, and has to arrive as A01.
    // ctx is declared before the dialog because the request carries just its address, so it must
    // outlive the dialog.
    ctx.Seleccion = "S,1,A01      ,12345678Z";
    auto s = std::make_unique<Imprimir>();
    // Built by hand because this request needs a context. The request goes in before
    // Form_Activate, the step that prepares the dialog from it.
    s->ponerPeticion({.tag = "S12345678Z", .parametros = "1,130,E,1, , ,", .contexto = &ctx});
    s->Form_Activate();
    s->CmOp[1]->click();
    ASSERT_EQ(contribuyente.size(), 2u);
    EXPECT_EQ(contribuyente[1], "A01");

    auto x = abrir("130", {}, "1", "EZ99");
    guion.esperarMensaje("El código no existe.");
    x->CmOp[1]->click();
    // Still the two calls of the earlier dialogs; the unknown code adds none.
    EXPECT_EQ(llamadas.size(), 2u);
    EXPECT_FALSE(x->terminado());
}

struct CasoDespacho {
    int opcion;
    const char* modelo;
    const char* periodo;
    bool copia;
    // Compared as a whole, so an argument that a writer does not receive has to be written in the
    // table as empty, not left out of the check.
    LlamadaEscritor llamada;
};

TEST_F(DialogoImprimir, EachOptionAndModelStartsItsWriter) {
    conectarTodos();
    shell::ConectarVentana(QString::fromLatin1(output::ventana::PDF32Trim),
                           [this](const shell::PeticionVentana& p) { ventanas << p.tag; });
    // The arguments differ by writer. 180, 190, 347 and 349 share PDFImprime32, which gets no
    // period; PDFImprime and PDFImprime303 do get it, as the "4" of the 303 shows. The 184 gets
    // the code A01 instead, and the 390 and 425 writers get no model at all. The copy ticked for
    // the 370 turns the fourth value from a blank into "A".
    const CasoDespacho casos[] = {
        {0, "180", "A", false, {"PDFImprime32", "180", "E", " ", "", "", 0, 1}},
        {4, "190", "A", false, {"PDFImprime32", "190", "E", " ", "", "", 4, 1}},
        {4, "347", "A", false, {"PDFImprime32", "347", "E", " ", "", "", 4, 1}},
        {0, "349", "1", false, {"PDFImprime32", "349", "E", " ", "", "", 0, 1}},
        {4, "390", "A", false, {"PDFImprime390", "", "", "", "", "", 4, 1}},
        {0, "184", "A", false, {"GenerarTelematica184", "184", "", " ", "", "A01", 0, 0}},
        {4, "425", "A", false, {"GenerarXML425", "", "", "", "", "", 4, 0}},
        {4, "303", "4", false, {"PDFImprime303", "303", "E", " ", "4", "", 4, 1}},
        {0, "370", "2", true, {"PDFImprime", "370", "E", "A", "2", "", 0, 1}},
        {4, "130", "1", false, {"PDFImprime", "130", "E", " ", "1", "", 4, 1}},
        {4, "110", "1", false, {"PDFImprime", "110", "E", " ", "1", "", 4, 1}},
        {4, "420", "1", false, {"PDFImprime", "420", "E", " ", "1", "", 4, 1}},
        {0, "421", "A", false, {"PDFImprime", "421", "E", " ", "A", "", 0, 1}},
    };
    for (const CasoDespacho& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + std::to_string(c.opcion));
        // Emptied in every round, so the count below belongs to one case and a second writer
        // started by mistake would show.
        llamadas.clear();
        auto d = abrir(c.modelo, {}, c.periodo);
        // The option is clicked before the copy box is set because choosing an option also changes
        // that box.
        d->Op[c.opcion]->click();
        d->ChCopia->setChecked(c.copia);
        d->CmOp[1]->click();
        ASSERT_EQ(llamadas.size(), 1u);
        EXPECT_EQ(llamadas[0], c.llamada);
        EXPECT_EQ(fichero.back(), d->Cmp[0]->text());
        // Options 0 and 4 end the dialog, its buttons disabled.
        EXPECT_TRUE(d->terminado());
        for (QPushButton* b : d->CmOp) EXPECT_FALSE(b->isEnabled());
    }
    // Model 425 then shows the agency's print module with its three fields.
    EXPECT_EQ(ventanas, QStringList({"425, ,4"}));
    // The registration outlives the test and its handler captures this, so it has to be removed
    // before the fixture is destroyed.
    shell::DesconectarVentana(QString::fromLatin1(output::ventana::PDF32Trim));
}

TEST_F(DialogoImprimir, AcceptingWithNoOptionChosenIsThePdf) {
    conectarTodos();
    auto d = abrir("303");
    // The premise of the test: if the 303 ever opened with an option chosen, the check on modo
    // would no longer prove anything about the default.
    ASSERT_EQ(seleccionada(*d), -1);
    d->CmOp[1]->click();
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].modo, 0);
}

// Unlike options 0 and 4, this one leaves the dialog open after its writer has run, so another
// output can be chosen.
TEST_F(DialogoImprimir, TheAgencyFormOf390IsOptionTwoAndKeepsTheDialog) {
    conectarTodos();
    auto d = abrir("390");
    d->Op[2]->click();
    d->CmOp[1]->click();
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].escritor, "ImprimirAcrobat390");
    EXPECT_EQ(llamadas[0].modo, 2);
    EXPECT_EQ(llamadas[0].segundo, 0);
    EXPECT_FALSE(d->terminado());
    // Any other model never shows it.
    EXPECT_TRUE(abrir("303")->Op[2]->isHidden());
}

// The registered writer leaves 184.LAS in the temporary folder and the dialog does the rest.
// Option 4 with Accept copies the file to the output folder and reports the end; the sending
// button and the PDF option also hand it over to the agency.
TEST_F(DialogoImprimir, The184FileIsCopiedOutAndHandedOverUnlessSavedAsTelematic) {
    output::ConectarEscritor(output::escritor::GenerarTelematica184, {"184"},
                             [this](const LlamadaEscritor& l, output::EstadoImprimir&) {
                                 llamadas.push_back(l);
                                 QFile f(shell::DirectorioTemporal() + "184.LAS");
                                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                 f.write("1184 registro");
                             });
    output::ConectarEntregaAEAT([this](const output::EntregaAEAT& e, output::EstadoImprimir&) { entregas.push_back(e); });
    auto d = abrir("184");
    d->Op[4]->click();
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    d->CmOp[1]->click();
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    EXPECT_TRUE(d->terminado());
    QFile copia(salida + "A01.184");
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    // The contents are compared, not just the existence, so the copy is known to be the file that
    // the writer has just produced.
    EXPECT_EQ(copia.readAll(), "1184 registro");
    EXPECT_TRUE(entregas.empty());

    // "&Enviar AEAT", and the PDF whatever the button: handed over, the path as written.
    for (int opcion : {4, 0}) {
        SCOPED_TRACE(opcion);
        entregas.clear();
        auto e = abrir("184");
        e->Op[opcion]->click();
        e->Cmp[0]->setText("envio.184");
        // Option 4 is sent with CmOp[2]. Option 0 uses plain Accept, CmOp[1], and must still be
        // handed over.
        e->CmOp[opcion == 4 ? 2 : 1]->click();
        ASSERT_EQ(entregas.size(), 1u);
        EXPECT_EQ(entregas[0], (output::EntregaAEAT{salida + "envio.184", "184", opcion, "", "", "", "", {}}));
        EXPECT_TRUE(QFile::exists(salida + "envio.184"));
    }
    // One call for the file saved first and one for each of the two rounds of the loop.
    EXPECT_EQ(llamadas.size(), 3u);
}

TEST_F(DialogoImprimir, TheFolderAndCertificatePickersFillTheirFields) {
    auto d = abrir("130");
    guion.esperarCarpeta("Seleccionar la Partición donde se desea copiar el archivo", hogar.tmp() + "/Otra");
    d->ImBrw[0]->click();
    // The picker returns the folder without its final "/" and the field has to add it, because
    // file names are appended directly to this text.
    EXPECT_EQ(d->Cmp[1]->text(), hogar.tmp() + "/Otra/");
    EXPECT_EQ(guion.mostrados().back().inicial, shell::DirectorioTemporal());
    // The return value is shared by the windows, so it must be empty once used; otherwise the next
    // window to be opened could leave the old answer in place.
    EXPECT_TRUE(shell::ValorRetorno().toString().isEmpty());

    // Stands in for the certificate window: it answers through the shared return value, and the
    // dialog reads it when the call comes back.
    shell::ConectarVentana(QString::fromLatin1(output::ventana::Certificados), [](const shell::PeticionVentana&) {
        shell::ponerValorRetorno(QStringLiteral("PEREZ GOMEZ JUAN - 11111111H"));
    });
    d->ImSel[0]->click();
    shell::DesconectarVentana(QString::fromLatin1(output::ventana::Certificados));
    // The answer is split at " - ": the right part is the NIF, the left part the name, and the
    // certificate field keeps the text whole.
    EXPECT_EQ(d->Cmp[2]->text(), "11111111H");
    EXPECT_EQ(d->Cmp[3]->text(), "PEREZ GOMEZ JUAN");
    EXPECT_EQ(d->Cmp[4]->text(), "PEREZ GOMEZ JUAN - 11111111H");
    EXPECT_TRUE(shell::ValorRetorno().toString().isEmpty());
}

TEST_F(DialogoImprimir, KeysMoveBetweenFieldsFrameTheFocusAndEscCancels) {
    auto d = abrir("130", {}, "1", "EA01", true);
    d->Cmp[0]->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d->Cmp[0]);
    EXPECT_TRUE(d->ShCmp->isVisible());
    // The frame lies one pixel outside the field on all four sides: a field at 10,10 of 100 by 20
    // has a frame at 9,9 of 102 by 22.
    EXPECT_EQ(d->ShCmp->geometry(), d->Cmp[0]->geometry().adjusted(-1, -1, 1, 1));
    // Return goes forward from the file name to the folder, and Up goes back. The frame has to
    // follow the focus in both directions.
    pulsar(d->Cmp[0], Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d->Cmp[1]);
    EXPECT_EQ(d->ShCmp->geometry(), d->Cmp[1]->geometry().adjusted(-1, -1, 1, 1));
    pulsar(d->Cmp[1], Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d->Cmp[0]);
    // Leaving the fields hides the frame.
    d->CmOp[1]->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(d->ShCmp->isVisible());

    // The printer dialog is answered with false, and the label must name the active printer all
    // the same.
    guion.esperarImpresora(false);
    pulsar(d.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(guion.mostrados().back().clase, ClaseDialogo::Impresora);
    EXPECT_TRUE(d->LbPrinter->text().startsWith("La impresora activa es: "));

    pulsar(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->terminado());
    EXPECT_FALSE(d->isVisible());
}

}  // namespace
}  // namespace tesmira::pruebas
