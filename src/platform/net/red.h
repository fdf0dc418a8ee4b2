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
    QByteArray respuesta;      // the server's answer: an HTTP body, or the last FTP reply line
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

// Stores `datos` as the file `rutaRemota` (absolute, as for tamanoFtps) on an FTP
// server, with TLS required on the control and data connections; a server that
// offers no TLS is refused before the login. `respuesta` holds the server's last
// reply (that of the transfer when it ended).
Resultado subirFtps(const CredencialesFtp& servidor, const QString& rutaRemota, const QByteArray& datos,
                    const OpcionesRed& opciones = {});

// The URL tamanoFtps and subirFtps ask for (no credentials in it); each piece of the
// path is written in Windows-1252 and percent-encoded. "" for a path it refuses
// (control characters, a character outside Windows-1252, empty).
QString urlFtp(const QString& host, const QString& rutaRemota);

// A PKCS#12 file held in memory and its password, for a client certificate.
struct CertificadoCliente {
    QByteArray pkcs12;
    QByteArray clave;
};

inline constexpr const char* kTipoFormulario = "application/x-www-form-urlencoded";

// POSTs `cuerpo` to https://`host` + `ruta` (`host` may carry "https://" and a port)
// and gives the answer's body in `respuesta`. The server certificate is verified,
// redirects are not followed and an HTTP error status is a failure (the body is
// still given). With `cliente` the TLS login uses that certificate.
Resultado EnviarPostHTTPS(const QString& host, const QString& ruta, const QByteArray& cuerpo,
                          const OpcionesRed& opciones = {}, const CertificadoCliente* cliente = nullptr,
                          const QByteArray& tipoContenido = kTipoFormulario);

}  // namespace tesmira::net
