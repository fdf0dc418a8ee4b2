#pragma once
// HTTPS and FTP-over-TLS on libcurl. Certificates are always verified (peer and
// host name); every transfer has a time limit. Nothing here logs or shows the
// credentials it is given.
#include <QString>

namespace tesmira::net {

struct OpcionesRed {
    QString ficheroCa;          // PEM file of trusted authorities; empty: the system's
    int segundos = 60;          // limit for the whole transfer
    int segundosConexion = 15;  // limit for connecting
};

struct Resultado {
    bool ok = false;
    long codigoRespuesta = 0;  // HTTP status or FTP reply, when one came
    QString error;             // for the user; never holds credentials
};

// Connects to the URL's host (https: with the TLS handshake; http: TCP only) and
// sends nothing. Other schemes are refused.
Resultado comprobarConexion(const QString& url, const OpcionesRed& opciones = {});

// Downloads an https URL into `destino`. The file is replaced only when the whole
// download succeeded; a failed one leaves nothing behind. Redirects are followed
// only to https; an HTTP error status is a failure.
Resultado descargar(const QString& url, const QString& destino, const OpcionesRed& opciones = {});

struct CredencialesFtp {
    QString host;  // "host" or "host:port"
    QString usuario;
    QString clave;
};

struct TamanoRemoto {
    bool existe = false;
    qint64 tamano = 0;
    Resultado resultado;
};

// Size of a file on an FTP server reached with TLS required on the control and
// data connections (explicit FTPS); the login is never sent in clear. `rutaRemota`
// is absolute from the server's root ("/docroot/exportar/fichero").
TamanoRemoto tamanoFtps(const CredencialesFtp& servidor, const QString& rutaRemota, const OpcionesRed& opciones = {});

// The URL tamanoFtps asks for (no credentials in it); "" for a path it refuses
// (control characters, empty).
QString urlFtp(const QString& host, const QString& rutaRemota);

}  // namespace tesmira::net
