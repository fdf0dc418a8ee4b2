/*
 * Answers questions about connection, download and remote files by handing each to the net layer
 * and reducing its result to a bool; the FTP query first reads host, user and password from the
 * settings.
 */
#include "shell/internet.h"

#include <QFile>

#include "platform/ui/cursor_espera.h"
#include "shell/ajustes.h"

namespace tesmira::shell {

bool HayConexionInternet(const QString& url, const net::OpcionesRed& opciones) {
    ui::CursorEspera espera;
    return net::comprobarConexion(url, opciones).ok;
}

bool DescargarFicheroWeb(const QString& url, const QString& local, bool borrarDespues,
                         const net::OpcionesRed& opciones) {
    // A failed download returns here, so the removal below runs just after a completed one and its
    // own result is not checked.
    if (!net::descargar(url, local, opciones).ok) return false;
    if (borrarDespues) QFile::remove(local);
    return true;
}

void DatosServidorFtp(QString& host, QString& usuario, QString& clave) {
    const QString seccion = QString::fromLatin1(ini::kSoporte);
    host = LeerIni(FicheroIni, seccion, QString::fromLatin1(ini::kServidorFtp));
    usuario = LeerIni(FicheroIni, seccion, QString::fromLatin1(ini::kUsuarioFtp));
    clave = LeerIni(FicheroIni, seccion, QString::fromLatin1(ini::kClaveFtp));
}

bool FtpExisteFicheroWeb(const QString& rutaRemota, qint64& tamano, const net::OpcionesRed& opciones) {
    net::CredencialesFtp servidor;
    DatosServidorFtp(servidor.host, servidor.usuario, servidor.clave);
    const net::TamanoRemoto t = net::tamanoFtps(servidor, rutaRemota, opciones);
    // Overwrites the password's characters once the query has returned, ahead of both exits.
    servidor.clave.fill(QChar(0));
    if (!t.existe) return false;
    tamano = t.tamano;
    return true;
}

}  // namespace tesmira::shell
