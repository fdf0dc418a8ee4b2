/*
 * Posts the text of a telematic file to the AEAT validation service and opens what comes back, a
 * PDF or a page of errors. The three public entries share one routine and differ only in the name
 * given to an answer that is not a PDF and in how a failed save is reported. Host, file, answer
 * and save are checked in that order, and the first failure ends the run before anything is
 * opened.
 */
#include "output/validacion_aeat.h"

#include <optional>

#include <QSaveFile>

#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/hosts_aeat.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

// Idioma saves an answer that is not a PDF as Errores.html, the others as Errores.htm. Normal
// alone shows the "already open" message when a PDF cannot be saved. Sinvl does not control the
// SINVL field, which follows the sinSinvl argument.
enum class Entrada { Normal, Sinvl, Idioma };

void validar(Entrada entrada, const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
             const net::OpcionesRed& opciones) {
    ui::CursorEspera espera;
    const std::optional<QString> host = shell::HostAEAT(shell::ini::kHostValidacion);
    if (!host) return;
    const std::optional<QString> texto = shell::LeerFichero(fichero);
    if (!texto) {
        ui::informar(QStringLiteral("No se puede leer el fichero ") + fichero);
        return;
    }
    const net::Resultado r = net::EnviarPostHTTPS(
        *host, QString::fromLatin1(kRutaValidacion), PeticionValidacion(modelo, TextoSinSaltos(*texto), sinSinvl, idioma),
        opciones);
    // An exchange that succeeds but brings only whitespace counts as no answer.
    if (!r.ok || r.respuesta.trimmed().isEmpty()) {
        // The wait cursor object lives until the routine returns, so the pointer is set back
        // before the dialog waits for the user.
        ui::cursorNormal();
        ui::informar(MensajeSinRespuesta(r));
        return;
    }
    const bool pdf = EsRespuestaPdf(r.respuesta);
    const QString nombre = pdf ? modelo + QStringLiteral(".pdf")
                           : entrada == Entrada::Idioma ? QStringLiteral("Errores.html")
                                                        : QStringLiteral("Errores.htm");
    const QString destino = shell::DirectorioTemporal() + nombre;
    if (!GrabarBytes(destino, r.respuesta)) {
        ui::cursorNormal();
        if (pdf && entrada == Entrada::Normal)
            ui::informar(QStringLiteral("No se puede visualizar el PDF porque ya tiene abierto uno anteriormente.  "));
        else
            shell::TratarError(QStringLiteral("Rutinas Impreso"), QStringLiteral("ValidacionAEAT()"),
                               {shell::kErrPermisoDenegado, QStringLiteral("No se puede escribir el fichero.")},
                               destino);
        return;
    }
    shell::AbrirPaginaWeb(destino);
}

}  // namespace

// Removes only the pair CR LF, joining the records end to end; a CR or LF on its own stays in the
// text.
QString TextoSinSaltos(const QString& texto) {
    QString t = texto;
    return t.remove(QStringLiteral("\r\n"));
}

// Each value is encoded separately, so an & or = inside the file text cannot split the form. With
// sinSinvl false the body ends in an empty "&SINVL="; with true the field is absent.
QByteArray PeticionValidacion(const QString& modelo, const QString& texto, bool sinSinvl, const QString& idioma) {
    QString c = QStringLiteral("MOD=") + shell::CodificarURL(modelo) + QStringLiteral("&EJF=") +
                shell::CodificarURL(shell::Ejercicio4()) + QStringLiteral("&FIC=") + shell::CodificarURL(texto) +
                QStringLiteral("&IDI=") + shell::CodificarURL(idioma);
    if (!sinSinvl) c += QStringLiteral("&SINVL=");
    return c.toLatin1();
}

// Leading whitespace is skipped, so "\r\n%PDF" still counts as a PDF; an empty answer gives false.
// The cast matters because isspace is undefined for negative char values.
bool EsRespuestaPdf(const QByteArray& respuesta) {
    qsizetype i = 0;
    while (i < respuesta.size() && std::isspace(static_cast<unsigned char>(respuesta[i]))) ++i;
    return respuesta.mid(i, 4) == "%PDF";
}

// An HTTP code of 400 or more takes precedence over the network error text. A blank answer with
// code 200 and no error gives the first sentence alone.
QString MensajeSinRespuesta(const net::Resultado& r) {
    QString m = QStringLiteral("No se ha recibido respuesta del servicio de validación de la AEAT.");
    if (r.codigoRespuesta >= 400)
        m += QStringLiteral("\r\n\r\nEl servidor ha contestado con el error HTTP ") + QString::number(r.codigoRespuesta) +
             QStringLiteral(".");
    else if (!r.error.isEmpty())
        m += QStringLiteral("\r\n\r\n") + r.error;
    return m;
}

// QSaveFile replaces the target only on commit, so a failed open or a short write leaves an
// earlier file as it was.
bool GrabarBytes(const QString& ruta, const QByteArray& datos) {
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(datos) != datos.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

void ValidacionAEAT(const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
                    const net::OpcionesRed& opciones) {
    validar(Entrada::Normal, modelo, fichero, sinSinvl, idioma, opciones);
}

void ValidacionAEATSinvl(const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
                         const net::OpcionesRed& opciones) {
    validar(Entrada::Sinvl, modelo, fichero, sinSinvl, idioma, opciones);
}

void ValidacionAEATIdioma(const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
                          const net::OpcionesRed& opciones) {
    validar(Entrada::Idioma, modelo, fichero, sinSinvl, idioma, opciones);
}

}  // namespace tesmira::output
