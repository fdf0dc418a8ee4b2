// The model 184 panel as the user works it: typed keys and clicks, the scripted
// dialogs, the tables it writes and the drafts it prints.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "eventos_prueba.h"
#include "forms/impresos_pan184.h"
#include "forms/mas_gastos_inmo.h"
#include "forms/reglas184.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/seleccion.h"
#include "platform/text/formato.h"
#include "platform/ui/twips.h"
#include "principal_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"
#include "support/leer_pdf.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// Lets pending activation and focus events arrive (a dialog just shown).
void asentar(QWidget* w) {
    // Gives the window manager up to a second to make the window active and some widget focused,
    // then returns either way without failing. The expects that come after are what report a
    // window that never became active. The last round of events delivers whatever the activation
    // itself queued.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000 && !(w->isActiveWindow() && QApplication::focusWidget())) QApplication::processEvents();
    QApplication::processEvents();
}

QString capturas() { return carpetaCapturas(QDir::tempPath() + "/capturas184"); }

// Each test starts with one taxpayer, A01, in the general database and drives the panel through
// the same fields, sheet selector and buttons the user has. Dialogs are answered from the script
// in guion, so a test announces a message before the action that brings it up.
class Panel184 : public ::testing::Test {
protected:
    void SetUp() override {
        // Several values are chosen to strain the cover: the town has 32 characters where 25 fit,
        // the province 25 where 20 fit, and "12 B" is no plain number. Shortening them would leave
        // the cutting and conversion checks of the first test without effect.
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "E12345674"}, {"Telefono", "915551234"}, {"Apellido1", "COMUNIDAD BIENES"},
                  {"Domicilio", "CALLE MAYOR"}, {"Numero", "12 B"},
                  {"Poblacion", "SAN SEBASTIAN DE LOS REYES NORTE"}, {"Provincia", "MADRID COMUNIDAD AUTONOMA"},
                  {"CodigoPostal", "28700"}, {"PersonaContacto", "ANA"}, {"Apl1", 1}});
        // The maintenance module is handed addresses, not copies, so the recordset must be open
        // and the databases alive for as long as a panel may use them.
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        shell::PathDatos = entorno.datos.carpeta();
    }
    // Empties the shared set of pointers before the members they point to are destroyed; otherwise
    // the next test would begin with addresses from this one.
    void TearDown() override { mnt::ponerBasesDatosMnt({}); }

    // Replaces the taxpayer dialog by a fixed answer, "E,,A01" by default, and then activates the
    // panel so that it loads. The answer has to be in place before the activation, and the code is
    // captured by value because the panel keeps the function after this method has returned.
    std::unique_ptr<ImpresosPan184> abrir(const QString& codigo = "A01") {
        auto p = std::make_unique<ImpresosPan184>();
        p->seleccionar = [codigo] { return QStringLiteral("E,,") + codigo; };
        activar(*p);
        QApplication::processEvents();
        return p;
    }
    QLineEdit* c(ImpresosPan184& p, int i) { return p.Cmp.at(i); }
    // Types into a field as the user does: focus, keys, then Enter.
    void teclear(ImpresosPan184& p, int i, const QString& t) {
        // Selecting everything first makes the new text replace the old one instead of joining it.
        // Checks that hang on leaving the field need a further key, so the tests that want Enter
        // send it themselves with tecla.
        c(p, i)->setFocus();
        QApplication::processEvents();
        c(p, i)->selectAll();
        escribir(c(p, i), t);
    }
    void hoja(ImpresosPan184& p, int h) {
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is emitted by hand after the index is set.
        p.Cb->setCurrentIndex(h);
        emit p.Cb->activated(h);
        QApplication::processEvents();
    }
    void cerrarSinCambios(ImpresosPan184& p) {
        // The focus is dropped before the flag is reset, so that anything the panel does on
        // leaving a field happens first and cannot mark the sheet as changed again. With
        // HayCambios false the closing has nothing to ask.
        if (QWidget* f = p.focusWidget()) f->clearFocus();
        p.HayCambios = false;
        p.close();
    }
    // Counts only the rows of A01; a test that cares about another taxpayer, such as B02 in the
    // deletion test, calls contar directly.
    qint64 filas(const char* t) { return contar(entorno.datos.apl(), t, "Codigo = ?", {"A01"}); }
    // The default condition suits tables with one row for the taxpayer, such as the cover. Where a
    // sheet has several records the caller passes a narrower condition, for example with Contador.
    db::Value valor(const char* t, const char* col, const QString& donde = "Codigo = 'A01'", const db::Params& par = {}) {
        return leer(entorno.datos.apl(), t, col, donde, par);
    }

    // The order of these members matters, since C++ destroys them from the last to the first: the
    // recordset goes before the databases it was opened on, and the installed dialogs go before
    // the script they refer to.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
};

TEST_F(Panel184, FromTheMainWindowANewTaxpayerGetsItsCoverAndBlankSheets) {
    ConectarImpresosPan184();
    shell::entornoOpciones().contarContribuyentes = [] { return 1L; };
    bool hecho = false;
    // The function is offered the windows that appear while the option runs, so it tells them
    // apart by type: first the code dialog is filled in and accepted, then the loaded panel is
    // examined.
    ejecutarAtendiendo(3, [&](QWidget* w) {
        if (auto* s = qobject_cast<mnt::SelecCodigo*>(w); s && s->isVisible()) {
            EXPECT_EQ(s->Modelo, "184");
            s->Cmp[0]->setText("A01");
            s->Aceptar();
        } else if (auto* p = qobject_cast<ImpresosPan184*>(w); p && p->HojaActual == 0 && !hecho) {
            // Set before the work begins, because the panel may be offered again while it is still
            // open and the checks must run once.
            hecho = true;
            EXPECT_EQ(p->windowTitle(), " Modelo 184");
            EXPECT_EQ(p->LbCod->text(), "Código  A01");
            EXPECT_EQ(p->texto(0), "E12345674");
            EXPECT_EQ(p->texto(2), "COMUNIDAD BIENES");
            EXPECT_EQ(p->texto(4), "12 B");
            // The 32 characters of the town are cut to 25 and, in the next check, the 25 of the
            // province to 20.
            EXPECT_EQ(p->texto(5), "SAN SEBASTIAN DE LOS REYE");
            EXPECT_EQ(p->texto(6), "MADRID COMUNIDAD AUT");
            EXPECT_EQ(p->texto(8), "1");
            EXPECT_EQ(p->texto(9), "1");
            EXPECT_EQ(p->texto(167), texto::formatearFecha(QDate::currentDate()));
            EXPECT_EQ(p->lbEjercicio[0]->text(), "2024");
            // The cover is a single record, so there is no stepping back from it and no adding
            // another.
            EXPECT_FALSE(p->CmOp[2]->isEnabled());
            EXPECT_FALSE(p->CmOp[6]->isEnabled());
            EXPECT_EQ(p->focusWidget(), p->Cmp.at(0));
            // A sheet without stored rows still counts as "1 de 1". Stepping and Nuevo stay
            // disabled until that first record has been saved.
            for (int h = 1; h <= 3; ++h) {
                p->Cb->setCurrentIndex(h);
                emit p->Cb->activated(h);
                EXPECT_EQ(p->lbHoja[h]->text(), "1 de 1") << h;
                EXPECT_EQ(p->lbNif[h]->text(), "E12345674");
                for (int b : {2, 3, 6}) EXPECT_FALSE(p->CmOp[b]->isEnabled()) << h << " " << b;
            }
            // The loop ends on sheet 3, so these are the values a blank partner record starts
            // with.
            EXPECT_EQ(p->texto(178), "366");
            EXPECT_EQ(p->texto(177), "X");
            p->CmOp[0]->click();
        }
    });
    EXPECT_TRUE(hecho);
    // The cover was saved at once, cut to its columns.
    EXPECT_EQ(valor("Caratula184", "Nif").toString(), "E12345674");
    EXPECT_EQ(valor("Caratula184", "Municipio").toString(), "SAN SEBASTIAN DE LOS REYE");
    EXPECT_EQ(valor("Caratula184", "Provincia").toString(), "MADRID COMUNIDAD AUT");
    EXPECT_EQ(valor("Caratula184", "Numero").toInt(), 0);  // "12 B" is not a number
    EXPECT_EQ(valor("Caratula184", "PersonaContacto").toString(), "ANA");
    // Looking at the blank sheets stores nothing; a first row appears only when the sheet is
    // saved.
    EXPECT_EQ(filas("RentasI184"), 0);
    // The connection outlives the fixture, so it is undone here for the tests that follow.
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::ImpresosPan184));
}

TEST_F(Panel184, AYearDatabaseWithoutThe184TablesGetsThemWhenThePanelLoads) {
    for (const char* t : {"Caratula184", "RentasI184", "RentasII184", "Socios184"})
        entorno.datos.apl().deleteTable(t);
    {
        // The inner block destroys the first panel before the tables are inspected, so that what
        // is found afterwards comes from its load alone.
        auto p = abrir();
        EXPECT_EQ(p->HojaActual, 0);
        EXPECT_FALSE(p->ficherosFallidos);
        cerrarSinCambios(*p);
    }
    for (const char* t : {"Caratula184", "RentasI184", "RentasII184", "Socios184"})
        ASSERT_TRUE(entorno.datos.apl().hasTable(t)) << t;
    // Loading also saves the cover at once, which is why a row exists although nothing was typed.
    EXPECT_EQ(filas("Caratula184"), 1);
    // Written straight into the new table: if the second load created the tables again, this
    // partner would be gone and the sheet would come up blank.
    insertar(entorno.datos.apl(), "Socios184", {{"Codigo", "A01"}, {"Id_170", "11111111H"}, {"C_240", 30}});
    // A second load creates nothing: the rows are still there.
    auto p = abrir();
    hoja(*p, 3);
    EXPECT_EQ(p->texto(170), "11111111H");
    EXPECT_EQ(p->texto(240), "30");
    EXPECT_EQ(filas("Caratula184"), 1);
    EXPECT_TRUE(guion.mostrados().empty());
    cerrarSinCambios(*p);
}

TEST_F(Panel184, RecordsAreSavedAddedSteppedThroughAndDeleted) {
    auto p = abrir();
    hoja(*p, 1);
    teclear(*p, 26, "500");
    tecla(c(*p, 26), Qt::Key_Return);
    EXPECT_TRUE(c(*p, 27)->hasFocus());
    escribir(c(*p, 27), "200");
    // 161 is worked out while typing, as 026 less 027: 500 - 200 = 300. It is shown in dark grey
    // because it is not negative.
    EXPECT_EQ(p->texto(161), "300,00");
    EXPECT_EQ(p->colorCampo(161), kGrisOscuro184);
    p->CmOp[7]->click();  // Grabar: the first row of the sheet
    EXPECT_FALSE(p->HayCambios);
    ASSERT_EQ(filas("RentasI184"), 1);
    EXPECT_EQ(valor("RentasI184", "A_026").toMoneda(), Moneda::desdeEntero(500));
    EXPECT_EQ(valor("RentasI184", "A_161").toMoneda(), Moneda::desdeEntero(300));
    // Nuevo stores a blank row at once.
    p->CmOp[6]->click();
    EXPECT_EQ(filas("RentasI184"), 2);
    EXPECT_EQ(p->lbHoja[1]->text(), "2 de 2");
    // The blank row is already stored, yet the sheet counts as changed from the start, so leaving
    // it brings up the question.
    EXPECT_TRUE(p->HayCambios);
    EXPECT_EQ(p->texto(26), "0,00");
    teclear(*p, 26, "7");
    guion.esperarMensaje("¿Desea grabar los cambios realizados?", Respuesta::Si);
    p->CmOp[2]->click();  // << with the question: saved, then the first record
    EXPECT_EQ(p->lbHoja[1]->text(), "1 de 2");
    EXPECT_EQ(p->texto(26), "500,00");
    // Stepping stops at both ends: it neither wraps round nor says anything. The first and last
    // records are both tried.
    p->CmOp[2]->click();  // << on the first stays
    EXPECT_EQ(p->lbHoja[1]->text(), "1 de 2");
    p->CmOp[3]->click();
    EXPECT_EQ(p->texto(26), "7,00");
    p->CmOp[3]->click();  // >> on the last stays
    EXPECT_EQ(p->lbHoja[1]->text(), "2 de 2");
    // Nuevo with unsaved changes and No does nothing.
    teclear(*p, 27, "1");
    // Moving the focus to 026 makes 027 take its final form, which is why the "1" typed is read as
    // "1,00" further down.
    c(*p, 26)->setFocus();
    guion.esperarMensaje("¿Desea grabar los cambios realizados?", Respuesta::No);
    p->CmOp[6]->click();
    EXPECT_EQ(filas("RentasI184"), 2);
    EXPECT_TRUE(p->HayCambios);
    EXPECT_EQ(p->texto(27), "1,00");
    // Eliminar: No keeps it, Sí deletes and shows the record after it (the last).
    guion.esperarMensaje("¿Desea eliminar los datos de esta hoja?", Respuesta::No);
    p->CmOp[8]->click();
    // The default button of the deletion is No, so an Enter pressed by mistake keeps the record.
    EXPECT_EQ(guion.mostrados().back().porDefecto, Respuesta::No);
    guion.esperarMensaje("¿Desea eliminar los datos de esta hoja?", Respuesta::Si);
    p->CmOp[8]->click();
    EXPECT_EQ(filas("RentasI184"), 1);
    // Record 2 of 2 has been deleted and none comes after it, so the remaining one is shown and
    // the count drops to one.
    EXPECT_EQ(p->lbHoja[1]->text(), "1 de 1");
    EXPECT_EQ(p->texto(26), "500,00");
    guion.esperarMensaje("¿Desea eliminar los datos de esta hoja?", Respuesta::Si);
    p->CmOp[8]->click();
    EXPECT_EQ(filas("RentasI184"), 0);
    // With its last row gone the sheet returns to the state of one never saved: blank, "1 de 1"
    // with no row behind it, and Nuevo disabled.
    EXPECT_EQ(p->lbHoja[1]->text(), "1 de 1");
    EXPECT_FALSE(p->CmOp[6]->isEnabled());
    cerrarSinCambios(*p);
}

TEST_F(Panel184, ThePartnerCountFollowsEveryAdditionAndDeletion) {
    auto p = abrir();
    hoja(*p, 3);
    teclear(*p, 170, "11111111h");
    tecla(c(*p, 170), Qt::Key_Return);  // the NIF check writes it in capitals
    EXPECT_EQ(p->texto(170), "11111111H");
    teclear(*p, 172, "PEREZ");
    p->CmOp[7]->click();
    // The cover row stores the number of partners, and it must change together with the partner
    // rows: 1 after the first save, 2 after Nuevo, 1 again after Eliminar.
    EXPECT_EQ(valor("Caratula184", "NumTotalReg").toInt(), 1);
    p->CmOp[6]->click();
    EXPECT_EQ(valor("Caratula184", "NumTotalReg").toInt(), 2);
    EXPECT_EQ(p->texto(176), "1");
    // A blank record stores a single space in its text columns, not an empty string. Two partners
    // exist by now, so Contador picks the one just added.
    EXPECT_EQ(valor("Socios184", "Id_172", "Codigo = 'A01' AND Contador = ?", {p->ContadorActual}).toString(), " ");
    guion.esperarMensaje("¿Desea eliminar los datos de esta hoja?", Respuesta::Si);
    p->CmOp[8]->click();
    EXPECT_EQ(valor("Caratula184", "NumTotalReg").toInt(), 1);
    // The cover shows the count the next time.
    hoja(*p, 0);
    // Field 160 of the cover shows the stored count, here one partner after an addition and a
    // deletion.
    EXPECT_EQ(p->texto(160), "1");
    cerrarSinCambios(*p);
}

TEST_F(Panel184, AmountsAndDatesAreStoredByTheirColumnsType) {
    auto p = abrir();
    hoja(*p, 1);
    // ponerTexto sets the text directly instead of typing it, so a lone comma and letters reach
    // the save. Both must be stored as a zero amount.
    p->ponerTexto(29, ",");
    p->ponerTexto(30, "abc");
    p->ponerTexto(89, "");
    p->ponerTexto(95, "29-02-2024");
    p->ponerTexto(229, "12");
    p->ponerTexto(59, "REF 1");
    ASSERT_TRUE(p->OpGrabar());
    EXPECT_EQ(valor("RentasI184", "A_029").toMoneda(), Moneda());
    EXPECT_EQ(valor("RentasI184", "A_030").toMoneda(), Moneda());
    // A date left empty is stored as null, not as some default day; shown again, it comes back as
    // an empty text.
    EXPECT_TRUE(valor("RentasI184", "E1_089").isNull());
    EXPECT_EQ(valor("RentasI184", "E2_095").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(valor("RentasI184", "C_229").toInt(), 12);
    EXPECT_EQ(valor("RentasI184", "C_059").toString(), "REF 1");
    // Going to the cover and back makes the sheet load again, so the dates compared are the ones
    // that went through the table.
    hoja(*p, 0);
    hoja(*p, 1);
    EXPECT_EQ(p->texto(95), "29-02-2024");
    EXPECT_EQ(p->texto(89), "");
    cerrarSinCambios(*p);
}

TEST_F(Panel184, AFailedCheckShowsItsLinesAndKeepsTheSheet) {
    auto p = abrir();
    teclear(*p, 10, "2");
    // The script matches on a part of the message, so it is enough to name the first failed line;
    // the others are looked for in the text shown.
    guion.esperarMensaje("Verificar los siguientes datos:\r\r=> El objeto de la actividad");
    p->CmOp[7]->click();
    EXPECT_EQ(guion.mostrados().back().titulo, "Validaciones");
    EXPECT_TRUE(guion.mostrados().back().texto.contains("=> Se ha de informar la clave de país o territorio."));
    EXPECT_TRUE(c(*p, 11)->hasFocus());
    EXPECT_TRUE(p->HayCambios);
    // One failed check stops the whole save: the value typed into field 10 has not reached the
    // table, and the sheet still counts as changed.
    EXPECT_TRUE(valor("Caratula184", "TipoEntidadEx").toString().trimmed().isEmpty());
    cerrarSinCambios(*p);
}

TEST_F(Panel184, ClosingAsksAndCancelKeepsThePanel) {
    auto p = abrir();
    teclear(*p, 1, "911");
    guion.esperarMensaje("¿Desea grabar los cambios realizados antes de salir?", Respuesta::Cancelar);
    // Escape takes the same path as closing the window. Cancel is the answer that leaves the panel
    // open with its edits, and for that the question has three buttons.
    tecla(c(*p, 1), Qt::Key_Escape);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(guion.mostrados().back().botones, Botones::SiNoCancelar);
    guion.esperarMensaje("¿Desea grabar los cambios realizados antes de salir?", Respuesta::Si);
    p->close();
    EXPECT_FALSE(p->isVisible());
    // Yes saves before the window goes, so the row holds the 911 typed over the telephone of the
    // taxpayer.
    EXPECT_EQ(valor("Caratula184", "Telefono").toString(), "911");
}

TEST_F(Panel184, DeletingTheWholeModelRemovesEveryRowAndAsksForATaxpayer) {
    insertar(entorno.datos.apl(), "RentasI184", {{"Codigo", "A01"}});
    insertar(entorno.datos.apl(), "Socios184", {{"Codigo", "A01"}});
    // A partner of another taxpayer, there to show that the deletion is limited to the code on
    // screen.
    insertar(entorno.datos.apl(), "Socios184", {{"Codigo", "B02"}});
    auto p = abrir();
    int preguntas = 0;
    // Replaced after opening, so that it counts only the request made once the data are gone. The
    // empty answer is that of a user who leaves the dialog, and it closes the panel.
    p->seleccionar = [&] { ++preguntas; return QString(); };
    guion.esperarMensaje("¿Desea eliminar TODOS los datos de este modelo?", Respuesta::Si);
    // The same button deletes the whole model when the cover is shown and a single record on the
    // other sheets, hence the different question.
    p->CmOp[8]->click();
    EXPECT_EQ(preguntas, 1);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(filas("Caratula184"), 0);
    EXPECT_EQ(filas("RentasI184"), 0);
    EXPECT_EQ(filas("Socios184"), 0);
    EXPECT_EQ(contar(entorno.datos.apl(), "Socios184", "Codigo = ?", {"B02"}), 1);
}

TEST_F(Panel184, TheFieldRulesFollowTheTyping) {
    auto p = abrir();
    hoja(*p, 1);
    teclear(*p, 27, "100");
    // 0 - 100 = -100: a negative result turns the field red, and it goes back to grey as soon as
    // 026 exceeds 027.
    EXPECT_EQ(p->texto(161), "-100,00");
    EXPECT_EQ(p->colorCampo(161), kRojo184);
    teclear(*p, 26, "500");
    teclear(*p, 27, "200");
    EXPECT_EQ(p->texto(161), "300,00");
    EXPECT_EQ(p->colorCampo(161), kGrisOscuro184);
    // The regime: "3" locks the amounts and frees 068; "1" the reverse, emptying them.
    teclear(*p, 60, "3");
    EXPECT_TRUE(c(*p, 63)->isReadOnly());
    EXPECT_FALSE(c(*p, 68)->isReadOnly());
    teclear(*p, 68, "900");
    teclear(*p, 60, "1");
    EXPECT_TRUE(c(*p, 68)->isReadOnly());
    EXPECT_FALSE(c(*p, 63)->isReadOnly());
    EXPECT_EQ(p->texto(63), "");
    // Locking 068 does not clear it: the 900 stays until one of the amounts it is worked out from
    // is typed.
    EXPECT_EQ(p->texto(68), "900,00");
    teclear(*p, 63, "1000");
    teclear(*p, 64, "x");  // a letter counts as 0
    teclear(*p, 215, "250");
    // With regime "1", 068 is the result of 063 less 064 and 215: 1000 - 0 - 250 = 750.
    EXPECT_EQ(p->texto(68), "750,00");
    // A locked field passes the focus on.
    c(*p, 161)->setFocus();
    // Two rounds of events, because the arrival of the focus can queue the move onwards, which
    // then needs a round of its own.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(c(*p, 161)->hasFocus());
    // The marks.
    c(*p, 211)->setFocus();
    tecla(c(*p, 211), Qt::Key_X, Qt::NoModifier, "x");
    // The same key sets and removes the mark. An unmarked field holds a space rather than an empty
    // text, and other letters leave it as it is.
    EXPECT_EQ(p->texto(211), "X");
    tecla(c(*p, 211), Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(p->texto(211), " ");
    tecla(c(*p, 211), Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(p->texto(211), " ");
    // A help list opens on arrival.
    c(*p, 58)->setFocus();
    EXPECT_TRUE(p->pcAyuda->isVisible());
    EXPECT_TRUE(p->lbInfo->text().contains("SITUACIÓN DEL INMUEBLE"));
    c(*p, 59)->setFocus();
    EXPECT_FALSE(p->pcAyuda->isVisible());
    // Lease days: 366 passes, 367 is refused and keeps the focus.
    teclear(*p, 229, "366");
    tecla(c(*p, 229), Qt::Key_Return);
    QApplication::processEvents();
    // The limit is inclusive: 366 lets the focus go, 367 brings up the message and returns the
    // focus to the field.
    EXPECT_FALSE(c(*p, 229)->hasFocus());
    teclear(*p, 229, "367");
    guion.esperarMensaje("El numero de dias de arrendamiento no puede superar 366.\r\r");
    tecla(c(*p, 229), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(c(*p, 229)->hasFocus());
    cerrarSinCambios(*p);
}

TEST_F(Panel184, ThePickersAnswerIntoTheirFields) {
    // Stand-ins of the pickers: each remembers what it was asked and answers.
    QStringList pedidos;
    // Registers a small dialog under the name of a picker. The timer of zero fires once the dialog
    // is running, by when the panel has set the properties Tag and TextoPublico; it notes both,
    // gives the answer and accepts. Since pedidos is held by reference, the names must be
    // disconnected before the test ends.
    auto falso = [&](const char* nombre, std::function<void(QWidget*)> responder) {
        mnt::ConectarVentana(nombre, [&pedidos, nombre, responder](QWidget* padre) {
            auto d = std::make_unique<QDialog>(padre);
            QDialog* yo = d.get();
            QTimer::singleShot(0, yo, [&pedidos, nombre, responder, yo, padre] {
                pedidos << QString::fromLatin1(nombre) + "|" + yo->property("Tag").toString() + "|" +
                               yo->property("TextoPublico").toString();
                responder(padre);
                yo->accept();
            });
            return d;
        });
    };
    falso("TipoPAIS", [](QWidget*) { shell::ponerRespuestaDialogo("FR"); });
    // The answer is one text with its parts divided by semicolons; the second part goes into 023
    // and the third into 024.
    falso("TipoMUNI", [](QWidget*) { shell::ponerRespuestaDialogo("50003;ZARAGOZA;ZARAGOZA;"); });
    // This picker answers by another route: it leaves its value in the Tag property of the panel
    // instead of in the shared dialog answer.
    falso("TipoEPIGRAFE", [](QWidget* panel) { panel->setProperty("Tag", "7221"); });
    auto p = abrir();
    p->ponerTexto(23, "ZARA");
    c(*p, 23)->setFocus();
    EXPECT_TRUE(p->ImBrw->isVisible());
    tecla(c(*p, 23), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(p->texto(23), "ZARAGOZA");
    EXPECT_EQ(p->texto(24), "ZARAGOZA");
    EXPECT_EQ(p->texto(25), "0");  // the postal code is never copied
    // The picker took the activation away, so the panel is made active again before more focus
    // changes are tried.
    activar(*p);
    guion.esperarMensaje("¿Desea grabar los cambios realizados?", Respuesta::No);
    hoja(*p, 1);
    c(*p, 28)->setFocus();
    // The click on the button beside the field does the same as Ctrl+L.
    clic(p->ImBrw);
    EXPECT_EQ(p->texto(28), "FR");
    activar(*p);
    teclear(*p, 61, "5");
    c(*p, 62)->setFocus();
    tecla(c(*p, 62), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(p->texto(62), "7221");
    // Each entry reads name, Tag and TextoPublico. The town picker receives the text already
    // typed, and the activity picker is asked with "2" while 061 holds "5".
    EXPECT_EQ(pedidos, QStringList({"TipoMUNI||ZARA", "TipoPAIS|184|", "TipoEPIGRAFE|ImpresosPan184|2"}));
    for (const char* n : {"TipoPAIS", "TipoMUNI", "TipoEPIGRAFE"}) mnt::DesconectarVentana(n);
    cerrarSinCambios(*p);
}

TEST_F(Panel184, TheExpensesDialogWritesItsTotalIntoTheBoxItCameFrom) {
    auto p = abrir();
    hoja(*p, 1);
    teclear(*p, 44, "1000");
    c(*p, 45)->setFocus();
    // A digit opens the dialog; its amounts give the total in 045 and 164 follows.
    alAbrirseModal([&](QWidget* w) {
        auto* d = qobject_cast<MasGastosInmo*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Gastos del capital inmobiliario");
        // Without this wait the focus that comes with the dialog could still arrive after the
        // first field has been selected and disturb the typing.
        asentar(d);
        EXPECT_EQ(d->Cmp[0]->text(), "0,00");
        d->Cmp[0]->setFocus();
        d->Cmp[0]->selectAll();
        escribir(d->Cmp[0], "100");
        tecla(d->Cmp[0], Qt::Key_Return);
        QApplication::processEvents();
        d->Cmp[1]->selectAll();
        escribir(d->Cmp[1], "-250,50");  // the minus is refused
        tecla(d->Cmp[1], Qt::Key_Return);
        QApplication::processEvents();
        d->Cmp[2]->selectAll();
        escribir(d->Cmp[2], "49,5");
        // Button 1 accepts and button 0 cancels. The third amount is accepted without an Enter, so
        // it counts although its field was never left.
        d->CmOp[1]->click();
    });
    // The key returns only when the dialog has been closed, so the function that works the dialog
    // has to be registered beforehand.
    tecla(c(*p, 45), Qt::Key_5, Qt::NoModifier, "5");
    // 100 + 250,50 + 49,50 = 400. Field 164 takes the total from the income: 1000 - 400 = 600.
    EXPECT_EQ(p->texto(45), "400");
    EXPECT_EQ(p->texto(164), "600,00");
    EXPECT_EQ(p->texto(231), "250,50");
    EXPECT_TRUE(p->HayCambios);
    activar(*p);
    c(*p, 45)->setFocus();
    // Cancel and Escape leave everything as it was.
    p->HayCambios = false;
    const QString antes = p->texto(45);
    alAbrirseModal([&](QWidget* w) {
        auto* d = qobject_cast<MasGastosInmo*>(w);
        asentar(d);
        d->Cmp[0]->selectAll();
        escribir(d->Cmp[0], "9");
        d->CmOp[0]->click();
    });
    tecla(c(*p, 45), Qt::Key_F2);
    alAbrirseModal([&](QWidget* w) {
        auto* d = qobject_cast<MasGastosInmo*>(w);
        asentar(d);
        d->Cmp[0]->setFocus();
        escribir(d->Cmp[0], "9");
        tecla(d->Cmp[0], Qt::Key_Escape);
    });
    tecla(c(*p, 45), Qt::Key_F2);
    EXPECT_EQ(p->texto(45), antes);
    EXPECT_EQ(p->texto(230), "100,00");
    EXPECT_FALSE(p->HayCambios);
    // Delete does nothing in the box; another property's box is refused while 045 holds expenses.
    activar(*p);
    tecla(c(*p, 45), Qt::Key_Delete);
    EXPECT_EQ(p->texto(45), antes);
    c(*p, 48)->setFocus();
    guion.esperarMensaje("Existen gastos informados en otro inmueble.\r\nSi desea informar más gastos añada otro registro.");
    tecla(c(*p, 48), Qt::Key_1, Qt::NoModifier, "1");
    EXPECT_EQ(p->texto(48), "0,00");
    // From 045 itself it opens again.
    c(*p, 45)->setFocus();
    alAbrirseModal([&](QWidget* w) {
        auto* d = qobject_cast<MasGastosInmo*>(w);
        // The dialog starts from the amounts kept in the panel, the third one still as it was
        // typed. Accepting them unchanged gives the same total.
        EXPECT_EQ(d->Cmp[2]->text(), "49,5");
        d->CmOp[1]->click();
    });
    clic(p->ImSel);
    EXPECT_EQ(p->texto(45), "400");
    cerrarSinCambios(*p);
}

TEST_F(Panel184, ImportFromThePanelShowsTheCoverAgain) {
    // The import reads the general table of partners, Socios; the sheets of the model are kept
    // apart in Socios184.
    insertar(entorno.datos.apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Apellido1", "PEREZ"},
                                             {"PorcentajeParticipacion4T", 100}});
    auto p = abrir();
    hoja(*p, 3);
    guion.esperarMensaje("Con la importación se inicializarán todos los campos. ¿Continuar?", Respuesta::Si);
    p->CmOp[4]->click();
    // After an import the panel returns to the cover whatever sheet was shown, while a No leaves
    // the user where they were.
    EXPECT_EQ(p->HojaActual, 0);
    EXPECT_EQ(p->texto(160), "1");
    hoja(*p, 3);
    EXPECT_EQ(p->texto(170), "11111111H");
    EXPECT_EQ(p->texto(178), "366");
    guion.esperarMensaje("Con la importación", Respuesta::No);
    p->CmOp[4]->click();
    EXPECT_EQ(p->HojaActual, 3);
    cerrarSinCambios(*p);
}

// ---- Drafts -----------------------------------------------------------------------------------

TEST_F(Panel184, DraftsPrintTheCoverAndEveryRecordInOrder) {
    QTemporaryDir dir;
    auto p = abrir();
    // Sends the next draft to a PDF of its own. It has to be called before each print that is read
    // back, since the printer keeps its last file name.
    auto pdf = [&](const QString& nombre) {
        const QString ruta = dir.path() + "/" + nombre;
        p->impresora().setOutputFormat(QPrinter::PdfFormat);
        p->impresora().setOutputFileName(ruta);
        return ruta;
    };
    // A cover alone: one page.
    QString ruta = pdf("portada.pdf");
    guion.esperarMensaje("Pulse <Sí> para imprimir todas las hojas.", Respuesta::Si);
    guion.esperarMensaje("El borrador ha sido enviado a la impresora '");
    p->OpImprimirBorrador184();
    EXPECT_EQ(guion.mostrados()[0].porDefecto, Respuesta::No);
    EXPECT_EQ(guion.mostrados().back().titulo, "  Final de la impresión");
    Pdf r = leerPdf(ruta);
    EXPECT_EQ(r.paginas, 1);
    ASSERT_EQ(r.textos.size(), 1);
    EXPECT_TRUE(r.textos[0].contains("E12345674"));
    EXPECT_TRUE(r.textos[0].contains("COMUNIDAD BIENES"));

    for (int k = 0; k < 2; ++k) insertar(entorno.datos.apl(), "RentasI184", {{"Codigo", "A01"}, {"A_026", 100 + k}});
    insertar(entorno.datos.apl(), "RentasII184", {{"Codigo", "A01"}, {"F_105", 555}});
    for (const char* n : {"PRIMERO", "SEGUNDO", "TERCERO"})
        insertar(entorno.datos.apl(), "Socios184", {{"Codigo", "A01"}, {"Id_172", n}});
    // The rows were inserted without the panel knowing, so its record sets are closed and opened
    // again before it can step through them.
    p->CerrarSelects();
    ASSERT_TRUE(p->AbrirSelects());
    hoja(*p, 3);
    p->CmOp[3]->click();
    ASSERT_EQ(p->lbHoja[3]->text(), "2 de 3");
    // Printing everything walks through all the records, so the one on screen is noted here to
    // check that the panel comes back to it.
    const qint64 mostrado = p->ContadorActual;
    ruta = pdf("todo.pdf");
    guion.esperarMensaje("Pulse <Sí>", Respuesta::Si);
    guion.esperarMensaje("El borrador ha sido enviado");
    p->OpImprimirBorrador184();
    r = leerPdf(ruta);
    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS")) QFile::copy(ruta, capturas() + "/Borrador184.pdf");
    // One cover, two records of the first sheet, one of the second and three partners: 1 + 2 + 1 +
    // 3 = 7 pages, in that order.
    ASSERT_EQ(r.paginas, 7);
    // The page picture is an image; the values and labels are text.
    const char* esperado[][2] = {{"E12345674", "2024"}, {"1 de 2", "100,00"}, {"2 de 2", "101,00"},
                                 {"1 de 1", "555,00"}, {"1 de 3", "PRIMERO"}, {"2 de 3", "SEGUNDO"}, {"3 de 3", "TERCERO"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(r.textos[i].contains(esperado[i][0])) << i << r.textos[i].toStdString();
        EXPECT_TRUE(r.textos[i].contains(esperado[i][1])) << i;
        if (i > 0) { EXPECT_TRUE(r.textos[i].contains("E12345674")) << i; }
    }
    // The record shown before is shown again, with its buttons.
    EXPECT_EQ(p->ContadorActual, mostrado);
    EXPECT_EQ(p->lbHoja[3]->text(), "2 de 3");
    EXPECT_EQ(p->texto(172), "SEGUNDO");
    EXPECT_TRUE(p->CmOp[3]->isEnabled());
    // "No": the sheet shown, with its unsaved edits, on one page.
    p->ponerTexto(172, "EDITADO");
    ruta = pdf("una.pdf");
    guion.esperarMensaje("Pulse <Sí>", Respuesta::No);
    guion.esperarMensaje("El borrador ha sido enviado");
    p->OpImprimirBorrador184();
    r = leerPdf(ruta);
    EXPECT_EQ(r.paginas, 1);
    // value(0) gives an empty text if nothing was printed, so the check fails instead of reading
    // past the end of the list.
    EXPECT_TRUE(r.textos.value(0).contains("EDITADO"));
    // Cancel prints nothing and says nothing.
    guion.esperarMensaje("Pulse <Sí>", Respuesta::Cancelar);
    p->OpImprimirBorrador184();
    cerrarSinCambios(*p);
}

TEST_F(Panel184, ANegativeAmountPrintsInRed) {
    auto p = abrir();
    hoja(*p, 1);
    teclear(*p, 27, "250");
    ASSERT_EQ(p->colorCampo(161), kRojo184);
    const QImage img = p->HojaImpresa(1);
    // The rectangle of the field is in twips and is moved down by 45 before it is converted to the
    // pixels of the page image.
    const QRect r = ui::aPixeles(Campo184De(161)->rect.translated(0, 45));
    int rojos = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor k = img.pixelColor(x, y);
            // The limits are loose because smoothed letters blend with the paper. More than five
            // clearly red pixels are enough to tell a red amount from a grey one.
            if (k.red() > 150 && k.green() < 90 && k.blue() < 90) ++rojos;
        }
    EXPECT_GT(rojos, 5);
    cerrarSinCambios(*p);
}

TEST_F(Panel184, ScreenshotsOfTheFourSheets) {
    auto p = abrir();
    for (int h = 0; h < 4; ++h) {
        hoja(*p, h);
        const QImage img = p->grab().toImage();
        // An image that could not be taken stops the test here, before an empty picture is
        // written.
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(capturas() + QStringLiteral("/ImpresosPan184_%1.png").arg(h)));
        EXPECT_TRUE(p->PcFondo[h]->isVisible());
    }
    cerrarSinCambios(*p);
}

}  // namespace
}  // namespace tesmira::pruebas
