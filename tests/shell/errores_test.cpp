/*
 * Fixes how an error turns into a question, a notice or the error window, and which number the
 * caller gets back. Error numbers are sorted into locks, damage, changes by another user and the
 * rest; TratarError shows the dialog that fits and returns an answer, and Reintentando repeats a
 * step while that answer is to retry. Message boxes are answered by a script queued beforehand,
 * and the error window by an observer that inspects and closes it. That observer and the mail
 * program belong to the whole process, so the tests that change them restore them.
 */
#include "shell/errores.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/db/error_bd.h"
#include "platform/text/moneda.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::ui::Botones;
using tesmira::ui::Icono;
using tesmira::ui::Respuesta;

namespace {

struct CasoClase {
    long numero;
    // 1 is a lock, 2 a damaged database and 3 a record changed by someone else; any other error
    // keeps its own number as class, as 3184 does.
    long clase;
};

class ClasesDeError : public ::testing::TestWithParam<CasoClase> {};

TEST_P(ClasesDeError, SeClasificanPorNumero) {
    EXPECT_EQ(ClasificarErrorJet(GetParam().numero), GetParam().clase) << GetParam().numero;
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, ClasesDeError,
    ::testing::Values(CasoClase{3000, 1}, CasoClase{3006, 1}, CasoClase{3008, 1}, CasoClase{3009, 1},
                      CasoClase{3045, 1}, CasoClase{3185, 1}, CasoClase{3186, 1}, CasoClase{3187, 1},
                      CasoClase{3188, 1}, CasoClase{3189, 1}, CasoClase{3197, 3}, CasoClase{3260, 1},
                      CasoClase{3261, 1}, CasoClase{3262, 1}, CasoClase{3356, 1},
                      CasoClase{3049, 2}, CasoClase{3051, 2}, CasoClase{3343, 2},
                      // neighbours of the ranges are other errors
                      CasoClase{3184, 3184}, CasoClase{3190, 3190}, CasoClase{3001, 3001},
                      CasoClase{3050, 3050}, CasoClase{13, 13}, CasoClase{0, 0}));

// The database layer and the reporter agree on which numbers are locks and damage.
TEST(ClasesDeError, CoincidenConLasDeLaCapaDeDatos) {
    // Both layers keep their own list of numbers, and this sweep covers the surroundings of all
    // the special ones. A number added to one list alone fails here.
    for (long n = 2990; n <= 3400; ++n) {
        const tesmira::db::DbError e(n, "x");
        EXPECT_EQ(ClasificarErrorJet(n) == 1, e.isLocked()) << n;
        EXPECT_EQ(ClasificarErrorJet(n) == 2, e.isDamaged()) << n;
        EXPECT_EQ(ClasificarErrorJet(n) == 3, e.isChanged()) << n;
    }
}

// The lock question: the object named, or "Fichero" when missing or empty.
struct CasoBloqueo {
    // No value and an empty string are different inputs; for locks both end as "Fichero", but for
    // damaged databases they do not.
    std::optional<QString> fichero;
    QString texto;
    Respuesta respuesta;
    // 99 asks the caller to try again, 1 tells it that the user gave up.
    int resultado;
};

class PreguntaBloqueo : public ::testing::TestWithParam<CasoBloqueo> {};

TEST_P(PreguntaBloqueo, PreguntaReintentarOCancelar) {
    const CasoBloqueo& c = GetParam();
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(c.texto, c.respuesta);
    const int r = TratarError("Rutinas Generales", "AbrirBDs%()", {3187, "bloqueo"}, c.fichero);
    EXPECT_EQ(r, c.resultado);
    ASSERT_EQ(guion.mostrados().size(), 1u);
    const auto& d = guion.mostrados()[0];
    // The script accepts a fragment of the message, so the whole text is compared here.
    EXPECT_EQ(d.texto, c.texto);
    EXPECT_EQ(d.titulo, "Información");
    EXPECT_EQ(d.icono, Icono::Pregunta);
    EXPECT_EQ(d.botones, Botones::ReintentarCancelar);
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, PreguntaBloqueo,
    ::testing::Values(
        CasoBloqueo{QString("Movimientos"), "Movimientos bloqueado(a) en estos momentos.", Respuesta::Reintentar, 99},
        CasoBloqueo{QString("Movimientos"), "Movimientos bloqueado(a) en estos momentos.", Respuesta::Cancelar, 1},
        CasoBloqueo{std::nullopt, "Fichero bloqueado(a) en estos momentos.", Respuesta::Reintentar, 99},
        CasoBloqueo{QString(""), "Fichero bloqueado(a) en estos momentos.", Respuesta::Cancelar, 1}));

// Changed by another user is no lock: its own question, retry not the default,
// and a cancel the caller can tell from a refused lock.
TEST(TratarError, CambiadoPorOtroUsuarioTieneSuPreguntaYSuResultado) {
    const std::pair<Respuesta, int> casos[] = {{Respuesta::Reintentar, kErrorReintentar},
                                               {Respuesta::Cancelar, kErrorModificado}};
    for (const auto& [respuesta, resultado] : casos) {
        // A new script for each answer, so the count of dialogs shown starts at zero each time.
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        guion.esperarMensaje("Otro usuario ha modificado este registro de Contribuyentes", respuesta);
        EXPECT_EQ(TratarError("Rutinas de Mantenimiento", "RegGrabar%()", {3197, "cambiado"},
                              QString("Contribuyentes")),
                  resultado);
        ASSERT_EQ(guion.mostrados().size(), 1u);
        const auto& d = guion.mostrados()[0];
        EXPECT_FALSE(d.texto.contains("bloqueado"));
        EXPECT_EQ(d.titulo, "Información");
        EXPECT_EQ(d.botones, Botones::ReintentarCancelar);
        EXPECT_EQ(d.porDefecto, Respuesta::Cancelar);
    }
    EXPECT_NE(kErrorModificado, kErrorBloqueoCancelado);
}

// A damaged database leaves nothing to choose: there is just an accept button, the answer is 2,
// and the title names the routine instead of the usual "Información".
TEST(TratarError, DefectuosaAvisaConLaRutinaComoTituloYDevuelve2) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("/datos/GEN24.MDB está defectuosa o el formato de la base de datos es incorrecto.");
    EXPECT_EQ(TratarError("Rutinas Generales", "AbrirBDs%()", {3343, "no es una base de datos"},
                          QString("/datos/GEN24.MDB")),
              2);
    ASSERT_EQ(guion.mostrados().size(), 1u);
    const auto& d = guion.mostrados()[0];
    EXPECT_EQ(d.titulo, "AbrirBDs%()");
    EXPECT_EQ(d.botones, Botones::Aceptar);
    // The advice points to the program's own repair window.
    EXPECT_TRUE(d.texto.contains("Reparar Bases de Datos"));
    EXPECT_FALSE(d.texto.contains("WINDOWS"));
}

// Unlike the lock question, only a missing name is replaced by "Fichero"; an empty one is used as
// it is, so the text begins with the space that follows the name.
TEST(TratarError, DefectuosaSinFicheroNombraFicheroYConVacioEmpiezaPorElBlanco) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("Fichero está defectuosa");
    guion.esperarMensaje(" está defectuosa");
    EXPECT_EQ(TratarError("M", "R()", {3051, ""}), 2);
    EXPECT_EQ(TratarError("M", "R()", {3049, ""}, QString("")), 2);
    EXPECT_TRUE(guion.mostrados()[1].texto.startsWith(" está defectuosa"));
}

// Any other error: the error window with its five values; answer 0.
TEST(TratarError, OtroErrorMuestraLaVentanaConSusDatos) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QStringList vistos;
    bool parpadeaAbierta = false;
    // Runs while TratarError has the window open. It copies what the test needs, since the window
    // is out of reach afterwards, and must close it, or the call would not return.
    ponerObservadorPresentarError([&](PresentarError& v) {
        for (QLabel* l : v.LbMsg) vistos << l->text();
        parpadeaAbierta = v.Timer1->isActive() && v.Timer1->interval() == 500;
        v.Cm0->click();
    });
    const int r = TratarError("Rutinas Generales", "EspacioLibreEnDisco#()", {13, "No coinciden los tipos"},
                              QString("Movimientos"));
    // The observer captures local variables by reference, so it has to be removed before they go
    // out of scope.
    ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(r, 0);
    // An assertion, because the lines below index the list.
    ASSERT_EQ(vistos.size(), 5);
    EXPECT_EQ(vistos[0], "QOR24 - Versión 1.02");
    EXPECT_EQ(vistos[1], "Rutinas Generales");
    EXPECT_EQ(vistos[2], "EspacioLibreEnDisco#()");
    EXPECT_EQ(vistos[3], "13");
    // The file name is not a sixth label: it goes on a line of its own in front of the
    // description.
    EXPECT_EQ(vistos[4], "Fichero: Movimientos\r\nNo coinciden los tipos");
    EXPECT_TRUE(parpadeaAbierta);
    // The error window replaces the message box; the two are not shown together.
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST(TratarError, SinFicheroLaDescripcionVaSola) {
    QString descripcion;
    ponerObservadorPresentarError([&](PresentarError& v) {
        descripcion = v.LbMsg[4]->text();
        v.reject();
    });
    TratarError("Principal", "Form_Load()", {5, "Llamada no válida"});
    ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(descripcion, "Llamada no válida");
}

// Dots and spaces fill each heading to 16 characters so that the values line up: "Rutina" has 6,
// plus a space, 7 dots and 2 spaces. The text can be built without showing the window, and the
// user's comment closes it.
TEST(PresentarError, ElTextoDelInformeTieneSusCabecerasDe16Caracteres) {
    PresentarError v;
    v.rellenar("QOR24 - Versión 1.02", "Rutinas Generales", "AbrirBDs%()", "3021",
               "Fichero: Socios\r\nNo hay registro activo.");
    v.Cmp0->setPlainText("Abría el programa");
    const QString esperado =
        "Se ha detectado algún problema en:\r\n\r\n"
        "Aplicación ...  QOR24 - Versión 1.02\r\n"
        "Pantalla .....  Rutinas Generales\r\n"
        "Rutina .......  AbrirBDs%()\r\n\r\n\r\n"
        "Nº Error .....  3021\r\n\r\n"
        "Fichero: Socios\r\nNo hay registro activo.\r\n\r\n"
        "Comentario: \r\nAbría el programa";
    EXPECT_EQ(v.Mensaje(), esperado);
}

TEST(PresentarError, ElIconoParpadeaConCadaTicYElTemporizadorParaAlCerrar) {
    PresentarError v;
    v.show();
    ASSERT_TRUE(v.Timer1->isActive());
    // isHidden reflects the icon's own state, whether or not its window is on screen.
    const bool antes = v.Im0->isHidden();
    // timeout is a private signal of QTimer and cannot be emitted from here, so it is invoked by
    // name; this also avoids waiting for the real interval.
    QMetaObject::invokeMethod(v.Timer1, "timeout");
    EXPECT_NE(v.Im0->isHidden(), antes);
    QMetaObject::invokeMethod(v.Timer1, "timeout");
    EXPECT_EQ(v.Im0->isHidden(), antes);
    // Closing must stop the timer, which would otherwise go on ticking for a window nobody sees.
    v.close();
    EXPECT_FALSE(v.Timer1->isActive());
}

// The mail button hands the report to the mail program: support address,
// subject with the firm's name, the report as body; the window stays open.
TEST(PresentarError, ElBotonDeCorreoEnviaElInformeAlSoporte) {
    HogarTemporal hogar;
    QTemporaryDir dir;
    const QString programa = dir.filePath("correo");
    {
        // The enclosing block closes the file before it is run; a script still open for writing
        // could not be executed.
        QFile f(programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\n");
    }
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString anterior = programaCorreo();
    ponerProgramaCorreo(programa);
    // Both settings land in the temporary home, and the report takes the sender's name and the
    // support address from them.
    GrabarIni(FicheroIni, "General", "NombreEmpresa", "Asesoría Pérez");
    GrabarIni(FicheroIni, "General", "EmailSoporte", "ayuda@zeb.example");

    PresentarError v;
    v.rellenar("QOR24 - Versión 1.02", "Principal", "Form_Activate()", "13", "No coinciden los tipos");
    v.show();
    v.Cm1->click();
    // Restored before the checks, because a failed ASSERT leaves the test at once and would skip
    // it.
    ponerProgramaCorreo(anterior);
    EXPECT_TRUE(v.isVisible());

    QFile args(programa + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The arguments are separated by NUL bytes, so they are searched as raw bytes, with the
    // accented text converted to UTF-8.
    const QByteArray todo = args.readAll();
    EXPECT_TRUE(todo.contains("ayuda@zeb.example"));
    EXPECT_TRUE(todo.contains(QString("De Asesoría Pérez (Informar de un problema)").toUtf8()));
    EXPECT_TRUE(todo.contains("Rutina .......  Form_Activate()"));
}

// Retry repeats the failing step only; Cancel gives up with the reporter's answer.
TEST(Reintentando, ReintentarRepiteElPasoYCancelarDevuelveUno) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("QOR24.MDB bloqueado(a)", Respuesta::Reintentar);
    int veces = 0;
    EXPECT_EQ(Reintentando("Rutinas Generales", "AbrirBDs%()", QString("QOR24.MDB"),
                           [&] {
                               // Fails only the first time, so after one retry the step completes
                               // on its second run and the answer is kHecho. 3260 belongs to the
                               // lock class, which is what brings up the question.
                               if (++veces == 1) throw ErrorApl(3260, "bloqueado");
                           }),
              kHecho);
    EXPECT_EQ(veces, 2);

    guion.esperarMensaje("QOR24.MDB bloqueado(a)", Respuesta::Cancelar);
    // Back to zero so that the second half counts only its own runs.
    veces = 0;
    EXPECT_EQ(Reintentando("Rutinas Generales", "AbrirBDs%()", QString("QOR24.MDB"),
                           [&] {
                               ++veces;
                               // This step never succeeds, so only Cancel can end the loop; one
                               // run proves that cancelling does not try again.
                               throw ErrorApl(3260, "bloqueado");
                           }),
              kErrorBloqueoCancelado);
    EXPECT_EQ(veces, 1);
}

}  // namespace

// The currency overflow is a C++ exception with no database number of its own; errorDe gives it
// one. Since the classification returns that number unchanged, an overflow is handled like any
// ordinary error.
TEST(ErrorDe, UnImporteDesbordadoLlevaElNumeroDeDesbordamiento) {
    const ErrorInfo e = errorDe(std::make_exception_ptr(tesmira::DesbordamientoMoneda()));
    EXPECT_EQ(e.numero, kErrorDesbordamiento);
    EXPECT_EQ(ClasificarErrorJet(e.numero), kErrorDesbordamiento);  // neither a lock nor damage
}
