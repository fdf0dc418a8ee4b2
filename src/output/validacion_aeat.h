#pragma once
// The agency's validation service: the telematic file is posted as a form and
// the service answers with a draft PDF of the return or with a page of the
// errors it found. The answer is kept as the bytes that came and opened with the
// desktop's handler.
#include <QByteArray>
#include <QString>

#include "platform/net/red.h"

namespace tesmira::output {

inline constexpr const char* kRutaValidacion = "/wlpl/PFTW-PICW/ServVali";

// The file's text with every CR LF removed, as the services take it.
QString TextoSinSaltos(const QString& texto);

// "MOD=…&EJF=2024&FIC=…&IDI=…", each value URL-encoded in Windows-1252; with
// `sinSinvl` false an empty "&SINVL=" follows. `texto` is the file's text as it
// is sent (no CR LF).
QByteArray PeticionValidacion(const QString& modelo, const QString& texto, bool sinSinvl, const QString& idioma);

// True for an answer that is a PDF ("%PDF" first, blanks before it allowed).
bool EsRespuestaPdf(const QByteArray& respuesta);

// The message for a validation that brought nothing back, with the cause.
QString MensajeSinRespuesta(const net::Resultado& r);

// One validation, three entry points: they differ in the error page's name
// ("Errores.htm", "Errores.html" for ValidacionAEATIdioma) and in how a PDF that
// cannot be written is told. Nothing is written when nothing came back.
void ValidacionAEAT(const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
                    const net::OpcionesRed& opciones = {});
void ValidacionAEATSinvl(const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
                         const net::OpcionesRed& opciones = {});
void ValidacionAEATIdioma(const QString& modelo, const QString& fichero, bool sinSinvl, const QString& idioma,
                          const net::OpcionesRed& opciones = {});

// Writes the bytes as they are, replacing the file; false when it could not.
bool GrabarBytes(const QString& ruta, const QByteArray& datos);

}  // namespace tesmira::output
