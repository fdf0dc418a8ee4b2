#pragma once
// Internet helpers: connection check, download of a URL to a file, and the
// support server reached by FTP over TLS. Certificates are always verified;
// `opciones` can name the trusted authorities and the time limit.
#include <QString>

#include "platform/net/red.h"

namespace tesmira::shell {

// [Soporte] ServidorFtp ("host" or "host:port"), UsuarioFtp, ClaveFtp; ServidorWeb,
// the support web address (https; a bare host means https).
namespace ini {
inline constexpr const char* kSoporte = "Soporte";
inline constexpr const char* kServidorWeb = "ServidorWeb";
inline constexpr const char* kServidorFtp = "ServidorFtp";
inline constexpr const char* kUsuarioFtp = "UsuarioFtp";
inline constexpr const char* kClaveFtp = "ClaveFtp";
}  // namespace ini

// True when a connection to the URL's host can be made (https: TLS included).
bool HayConexionInternet(const QString& url, const net::OpcionesRed& opciones = {});

// Downloads an https URL into the local file; false when it failed (no file is
// left then). With `borrarDespues` the downloaded file is deleted again, so the
// answer only says the file could be fetched.
bool DescargarFicheroWeb(const QString& url, const QString& local, bool borrarDespues,
                         const net::OpcionesRed& opciones = {});

// The support server's connection data from the settings.
void DatosServidorFtp(QString& host, QString& usuario, QString& clave);

// True when the file exists on the support server; its size then goes into
// `tamano` (left as it was otherwise).
bool FtpExisteFicheroWeb(const QString& rutaRemota, qint64& tamano, const net::OpcionesRed& opciones = {});

}  // namespace tesmira::shell
