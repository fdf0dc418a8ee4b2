/*
 * Checks the scripted dialog service that stands in for real dialogs in other tests. A test queues
 * the dialogs it expects with their answers; each dialog shown is recorded and compared with the
 * queue, and a match consumes the wait. A mismatch reports a non-fatal failure, gives the negative
 * or empty answer and leaves the wait queued, and a wait left over at destruction is a failure as
 * well. The last test covers the guards that install a service and put back the previous one.
 */
#include <functional>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QPrinter>

#include "platform/ui/dialogos.h"
#include "support/dialogos_guion.h"

using namespace tesmira::pruebas;
using tesmira::ui::dialogos;
using tesmira::ui::Mensaje;

namespace {
// The default is Sí, so a No in these tests comes from the script or from the refusal, not from
// the default button.
Mensaje pregunta(const QString& texto) {
    return {"Información", texto, Icono::Pregunta, Botones::SiNo, Respuesta::Si};
}
}  // namespace

TEST(DialogosGuion, ContestaEnOrdenYRegistraLoMostrado) {
    DialogosGuion g;
    // The first argument is a fragment to look for in the dialog: "reparar" is found in "¿Desea
    // reparar?", and "Código" in the input's label, since its title is just "T".
    g.esperarMensaje("reparar", Respuesta::No);
    g.esperarEntrada("Código", QString("A01"));
    g.esperarCarpeta("Seleccionar", QString("/datos"));
    // A nullopt answer plays the user cancelling the picker.
    g.esperarFicheroAbrir("Buscar", std::nullopt);
    g.esperarFicheroGuardar("Guardar", QString("/tmp/x.xlsx"));
    g.esperarImpresora(true);

    EXPECT_EQ(g.mensaje(pregunta("¿Desea reparar?")), Respuesta::No);
    EXPECT_EQ(g.entrada("T", "Código nuevo", "B"), std::optional<QString>("A01"));
    EXPECT_EQ(g.carpeta("Seleccionar carpeta", "/"), std::optional<QString>("/datos"));
    EXPECT_EQ(g.ficheroAbrir("Buscar Fichero", "/", "MDB (*.mdb)"), std::nullopt);
    EXPECT_EQ(g.ficheroGuardar("Guardar como", "", ""), std::optional<QString>("/tmp/x.xlsx"));
    QPrinter printer;
    EXPECT_TRUE(g.impresora(printer, nullptr));
    // The beep is counted apart: mostrados() still holds the six dialogs and no more.
    g.pitido();

    EXPECT_EQ(g.pendientes(), 0);
    EXPECT_EQ(g.pitidos(), 1);
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(g.mostrados().size(), 6u);
    const DialogoMostrado& m = g.mostrados()[0];
    EXPECT_EQ(m.clase, ClaseDialogo::Mensaje);
    EXPECT_EQ(m.titulo, "Información");
    EXPECT_EQ(m.texto, "¿Desea reparar?");
    EXPECT_EQ(m.icono, Icono::Pregunta);
    EXPECT_EQ(m.botones, Botones::SiNo);
    // The initial value offered is recorded as it was passed, although the scripted answer was
    // "A01".
    EXPECT_EQ(g.mostrados()[1].inicial, "B");
    EXPECT_EQ(g.mostrados()[3].filtro, "MDB (*.mdb)");
    EXPECT_EQ(g.mostrados()[5].clase, ClaseDialogo::Impresora);
}

TEST(DialogosGuion, SinNadaEsperadoFallaYContestaNo) {
    DialogosGuion g;
    // r and v start with the opposite of what is expected, so the refusals below must really have
    // been returned.
    Respuesta r = Respuesta::Si;
    // The macro passes if the statement raises exactly one non-fatal failure whose message
    // contains the given text; here the message must quote the unexpected question.
    EXPECT_NONFATAL_FAILURE(r = g.mensaje(pregunta("¿Salir?")), "¿Salir?");
    EXPECT_EQ(r, Respuesta::No);
    std::optional<QString> v = QString("x");
    EXPECT_NONFATAL_FAILURE(v = g.carpeta("Seleccionar", "/"), "inesperado");
    EXPECT_EQ(v, std::nullopt);
    // Refused dialogs are recorded too.
    EXPECT_EQ(g.mostrados().size(), 2u);
}

// One row of the mismatch table. Functions are used because each kind of dialog has its own call
// and answer type. esperar must queue exactly one wait, since the test counts on one being
// pending.
struct CasoInesperado {
    const char* nombre;
    std::function<void(DialogosGuion&)> esperar;
    // Shows a dialog that does not match and checks the "no" answer.
    std::function<void(DialogosGuion&)> equivocado;
    // Shows the dialog that was queued and checks its answer.
    std::function<void(DialogosGuion&)> correcto;
};

class GuionInesperado : public ::testing::TestWithParam<CasoInesperado> {};

TEST_P(GuionInesperado, FallaContestaNoYDejaLaEsperaEnCola) {
    const CasoInesperado& c = GetParam();
    DialogosGuion g;
    c.esperar(g);
    // The EXPECT inside equivocado runs under the same capture. A wrong answer would add a second
    // failure, and the macro accepts exactly one, so the answer is checked as well.
    EXPECT_NONFATAL_FAILURE(c.equivocado(g), "inesperado");
    EXPECT_EQ(g.pendientes(), 1);
    // The refused dialog must not have used up the wait; the matching one now finds it and empties
    // the queue.
    c.correcto(g);
    EXPECT_EQ(g.pendientes(), 0);
}

// The last argument takes each test's name from nombre, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tabla, GuionInesperado,
    ::testing::Values(
        CasoInesperado{
            "OtraClase", [](DialogosGuion& g) { g.esperarMensaje("Código", Respuesta::Aceptar); },
            [](DialogosGuion& g) { EXPECT_EQ(g.entrada("T", "Código", "x"), std::nullopt); },
            [](DialogosGuion& g) {
                // The text is the same one the input dialog showed, so the earlier refusal was due
                // to the kind of dialog alone.
                EXPECT_EQ(g.mensaje({"T", "Código", Icono::Informacion, Botones::Aceptar,
                                     Respuesta::Aceptar}),
                          Respuesta::Aceptar);
            }},
        CasoInesperado{
            "OtroTexto", [](DialogosGuion& g) { g.esperarMensaje("reparar", Respuesta::Si); },
            [](DialogosGuion& g) { EXPECT_EQ(g.mensaje(pregunta("¿Salir?")), Respuesta::No); },
            [](DialogosGuion& g) {
                // "repararla" contains "reparar": the match is on a substring, not on whole words.
                EXPECT_EQ(g.mensaje(pregunta("¿Desea repararla?")), Respuesta::Si);
            }},
        CasoInesperado{
            "RespuestaNoOfrecida",
            [](DialogosGuion& g) { g.esperarMensaje("Reintentar", Respuesta::Si); },
            [](DialogosGuion& g) {
                // The text matches but Sí is not one of this box's buttons, so the scripted answer
                // cannot be given. The negative answer of this set is Cancelar rather than No.
                EXPECT_EQ(g.mensaje({"T", "¿Reintentar?", Icono::Exclamacion,
                                     Botones::ReintentarCancelar, Respuesta::Reintentar}),
                          Respuesta::Cancelar);
            },
            [](DialogosGuion& g) { EXPECT_EQ(g.mensaje(pregunta("¿Reintentar?")), Respuesta::Si); }},
        CasoInesperado{
            "CarpetaConOtroTitulo",
            [](DialogosGuion& g) { g.esperarCarpeta("Partición", QString("/opt")); },
            [](DialogosGuion& g) { EXPECT_EQ(g.carpeta("Otra cosa", "/"), std::nullopt); },
            [](DialogosGuion& g) {
                EXPECT_EQ(g.carpeta("Seleccionar la Partición", "/"), std::optional<QString>("/opt"));
            }}),
    [](const ::testing::TestParamInfo<CasoInesperado>& i) { return std::string(i.param.nombre); });

TEST(DialogosGuion, UnaEsperaSinUsarFallaAlDestruirse) {
    // The script lives inside the lambda so that its destructor, which reports the unused wait,
    // runs while the macro is capturing failures.
    auto prueba = [] {
        DialogosGuion g;
        g.esperarMensaje("Final del proceso");
    };
    EXPECT_NONFATAL_FAILURE(prueba(), "Final del proceso");
}

TEST(InstalarDialogos, InstalaYRestauraElAnterior) {
    tesmira::ui::ServicioDialogos* antes = &dialogos();
    DialogosGuion a;
    DialogosGuion b;
    {
        // The scripts are declared before the guards and so outlive them. Guards nest: each one
        // puts back the service it found, which works when they end in reverse order.
        InstalarDialogos ia(a);
        EXPECT_EQ(&dialogos(), &a);
        {
            InstalarDialogos ib(b);
            EXPECT_EQ(&dialogos(), &b);
        }
        EXPECT_EQ(&dialogos(), &a);
    }
    EXPECT_EQ(&dialogos(), antes);
}
