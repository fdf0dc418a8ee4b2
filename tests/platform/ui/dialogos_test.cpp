/*
 * Checks the dialogs built on Qt widgets and the shortcuts that go through the installed service.
 * Message boxes are first built and inspected without being shown, then run for real. A real
 * dialog blocks its caller until it closes, so the user's action is scheduled beforehand with
 * alAbrirseModal and is carried out from inside the dialog's own event loop. The last test loads
 * Qt's Spanish texts and takes them out again so that the tests after it see the originals.
 */
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "platform/ui/dialogos_qt.h"
#include "support/dialogos_guion.h"

using namespace tesmira::ui;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::InstalarDialogos;

namespace {

// Keeps the order in which Qt returns the buttons, which depends on the platform, so callers
// should compare the result as a set.
std::vector<std::string> textos(const QMessageBox& caja) {
    std::vector<std::string> t;
    for (QAbstractButton* b : caja.buttons())
        t.push_back(b->text().toStdString());
    return t;
}

// Runs f on the next modal window once it is up, from inside its exec().
void alAbrirseModal(std::function<void(QWidget*)> f) {
    // Has no parent, so it must free itself once it has done its job. Call this before opening the
    // dialog: the timer fires only when an event loop runs, and the dialog's own loop is enough.
    auto* t = new QTimer;
    // The timer repeats, because the window may not be up at the first tick.
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, f] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            // Stopped before f runs, so that f is called once even if it lets more events be
            // processed.
            t->stop();
            // Deletion is deferred because this lambda is running from the timer's own signal;
            // deleting the timer here would destroy the connection that holds f.
            t->deleteLater();
            f(w);
        }
    });
    t->start();
}

// Clicks the first button whose text is exactly the one given and fails the test if there is none.
void pulsar(QWidget* ventana, const QString& texto) {
    for (QPushButton* b : ventana->findChildren<QPushButton*>())
        if (b->text() == texto) {
            b->click();
            // The click may close the window, so the search ends here.
            return;
        }
    ADD_FAILURE() << "sin botón " << texto.toStdString();
}

// Sends the key press straight to the window, whichever child has the focus, and returns once it
// has been handled.
void tecla(QWidget* ventana, int k) {
    QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(ventana, &ev);
}

}  // namespace

// pedida is the default the caller asks for and porDefecto the text of the button that ends up as
// default. They part when the set lacks that answer: Sí/No asked for Aceptar gives "Sí".
struct CasoCaja {
    Botones botones;
    Respuesta pedida;
    std::vector<std::string> textos;
    QString porDefecto;
    Respuesta escape;
};

class CajaMensaje : public ::testing::TestWithParam<CasoCaja> {};

TEST_P(CajaMensaje, BotonesEnEspanolPorDefectoYEscape) {
    const CasoCaja& c = GetParam();
    auto caja = crearCajaMensaje({"Título", "Texto", Icono::Pregunta, c.botones, c.pedida});
    // The order on screen is the platform's; the set is ours.
    EXPECT_THAT(textos(*caja), ::testing::UnorderedElementsAreArray(c.textos));
    // Fatal, because the next line dereferences the button.
    ASSERT_NE(caja->defaultButton(), nullptr);
    EXPECT_EQ(caja->defaultButton()->text(), c.porDefecto);
    // The Esc answer depends on the button set alone, not on the default: Sí/No gives No even when
    // Sí is the default. The box itself must agree with it, which is checked below.
    EXPECT_EQ(respuestaEscape(c.botones), c.escape);
    ASSERT_NE(caja->escapeButton(), nullptr);
    EXPECT_EQ(caja->escapeButton()->text(), textoBoton(c.escape));
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, CajaMensaje,
    ::testing::Values(
        CasoCaja{Botones::Aceptar, Respuesta::Aceptar, {"Aceptar"}, "Aceptar", Respuesta::Aceptar},
        CasoCaja{Botones::AceptarCancelar, Respuesta::Cancelar, {"Aceptar", "Cancelar"}, "Cancelar",
                 Respuesta::Cancelar},
        CasoCaja{Botones::SiNo, Respuesta::No, {"Sí", "No"}, "No", Respuesta::No},
        // A default the set does not hold falls back to the first button.
        CasoCaja{Botones::SiNo, Respuesta::Aceptar, {"Sí", "No"}, "Sí", Respuesta::No},
        CasoCaja{Botones::SiNoCancelar, Respuesta::Cancelar, {"Sí", "No", "Cancelar"}, "Cancelar",
                 Respuesta::Cancelar},
        CasoCaja{Botones::ReintentarCancelar, Respuesta::Reintentar, {"Reintentar", "Cancelar"},
                 "Reintentar", Respuesta::Cancelar}));

TEST(CajaMensaje, TituloIconoYTextoLlano) {
    auto caja = crearCajaMensaje({"Validaciones", "Verificar los siguientes datos:\r\n=> <b>NIF</b>",
                                  Icono::Exclamacion, Botones::Aceptar, Respuesta::Aceptar});
    EXPECT_EQ(caja->windowTitle(), "Validaciones");
    EXPECT_EQ(caja->icon(), QMessageBox::Warning);
    EXPECT_EQ(caja->textFormat(), Qt::PlainText);
    // The carriage return is dropped and the tags stay as typed: in plain text format the user
    // sees them literally instead of bold.
    EXPECT_EQ(caja->text(), "Verificar los siguientes datos:\n=> <b>NIF</b>");
}

TEST(DialogosQt, EsElServicioInstaladoSinGuion) {
    // Holds while no InstalarDialogos guard is alive, so tests that install a script must have
    // restored the service by now.
    EXPECT_NE(dynamic_cast<DialogosQt*>(&dialogos()), nullptr);
}

// One press in a real box. The rows with Esc expect the negative answer of each set: No for Sí/No,
// Cancelar when the set has it.
struct CasoPulsado {
    Botones botones;
    QString pulsar;  // empty: Esc
    Respuesta esperada;
};

class MensajeReal : public ::testing::TestWithParam<CasoPulsado> {};

TEST_P(MensajeReal, DevuelveElBotonPulsado) {
    const CasoPulsado& c = GetParam();
    // Scheduled before mensaje, which does not return until the box is closed. The case is
    // captured by value because the callback runs later, from the timer.
    alAbrirseModal([c](QWidget* w) {
        if (c.pulsar.isEmpty())
            tecla(w, Qt::Key_Escape);
        else
            pulsar(w, c.pulsar);
    });
    // Used directly, without going through dialogos(), so an installed script would make no
    // difference.
    DialogosQt qt;
    EXPECT_EQ(qt.mensaje({"T", "¿Seguro?", Icono::Pregunta, c.botones, Respuesta::Si}), c.esperada);
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, MensajeReal,
    ::testing::Values(CasoPulsado{Botones::SiNo, "No", Respuesta::No},
                      CasoPulsado{Botones::SiNo, "Sí", Respuesta::Si},
                      CasoPulsado{Botones::SiNo, "", Respuesta::No},
                      CasoPulsado{Botones::SiNoCancelar, "", Respuesta::Cancelar},
                      CasoPulsado{Botones::ReintentarCancelar, "Reintentar", Respuesta::Reintentar}));

TEST(EntradaReal, AceptarDevuelveElTextoYCancelarNada) {
    DialogosQt qt;
    alAbrirseModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Código");
        EXPECT_EQ(dlg->labelText(), "Nuevo código:");
        EXPECT_EQ(dlg->textValue(), "A01");
        // Changes the proposed "A01", so the "B02" returned must have been read from the field
        // when accepting.
        dlg->findChild<QLineEdit*>()->setText("B02");
        pulsar(w, "Aceptar");
    });
    EXPECT_EQ(qt.entrada("Código", "Nuevo código:", "A01"), std::optional<QString>("B02"));

    alAbrirseModal([](QWidget* w) { pulsar(w, "Cancelar"); });
    // Cancelling gives nullopt, not the "A01" still in the field.
    EXPECT_EQ(qt.entrada("Código", "Nuevo código:", "A01"), std::nullopt);
}

TEST(Atajos, InformarYPreguntarSiNoPasanPorElServicio) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // Waits are met in the order queued. This one names no answer, since informar is called
    // without using any result.
    guion.esperarMensaje("hecho");
    guion.esperarMensaje("¿Borrar?", Respuesta::No);
    guion.esperarMensaje("¿Seguir?", Respuesta::Si);

    informar("Todo hecho");
    // The third argument picks the default button, while the result follows the answer given: No
    // is false and Sí is true.
    EXPECT_FALSE(preguntarSiNo("¿Borrar?", "Aviso", Respuesta::No));
    EXPECT_TRUE(preguntarSiNo("¿Seguir?"));

    const auto& m = guion.mostrados();
    ASSERT_EQ(m.size(), 3u);
    // Neither title nor icon was passed to informar, so these are the shortcut's own defaults.
    EXPECT_EQ(m[0].titulo, "Información");
    EXPECT_EQ(m[0].icono, Icono::Informacion);
    EXPECT_EQ(m[0].botones, Botones::Aceptar);
    EXPECT_EQ(m[1].titulo, "Aviso");
    EXPECT_EQ(m[1].icono, Icono::Pregunta);
    EXPECT_EQ(m[1].botones, Botones::SiNo);
    EXPECT_EQ(m[1].porDefecto, Respuesta::No);
    // With no default given, preguntarSiNo proposes Sí.
    EXPECT_EQ(m[2].porDefecto, Respuesta::Si);
}

// The file and print dialogs come from Qt; its own Spanish texts replace the
// English ones the user would otherwise read there.
TEST(TraduccionesQt, LosDialogosEstandarHablanEspanol) {
    // Context and original must match Qt's source strings exactly, ampersands included, because
    // translate() hands back the original when it finds no entry.
    struct Texto {
        const char* contexto;
        const char* original;
    } textos[] = {
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "File &name:"},
        {"QPrintDialog", "Print to File (PDF)"},
        {"QPrintDialog", "&Options >>"},
        {"QPlatformTheme", "Cancel"},
    };
    // Shows that no Spanish translator is active yet; otherwise the differences found below would
    // not prove that the call loaded anything.
    for (const Texto& t : textos)
        ASSERT_EQ(QCoreApplication::translate(t.contexto, t.original), QString::fromLatin1(t.original));
    // The call also installs the translator, as the checks below rely on it without a further
    // step.
    QTranslator* qt = tesmira::ui::cargarTraduccionesQt();
    ASSERT_NE(qt, nullptr) << "faltan las traducciones de Qt al español";
    for (const Texto& t : textos)
        EXPECT_NE(QCoreApplication::translate(t.contexto, t.original), QString::fromLatin1(t.original))
            << t.contexto << " " << t.original;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // The other tests of this program keep Qt's own texts.
    QCoreApplication::removeTranslator(qt);
    delete qt;
}
