#pragma once
// The support export of a taxpayer ("Exportar" of the taxpayer window): its
// transfer file, with the user's incident on the "Incidencia=" line, goes to the
// support server by FTP over TLS after the user has seen exactly what is sent.
// Nothing else leaves the machine: no settings, certificates, passwords or logs.
#include <functional>

#include <QByteArray>
#include <QString>

#include "dbtools/envio_soporte.h"
#include "platform/net/red.h"

namespace tesmira::mnt {
class VentanaMnt;
}

namespace tesmira::dbtools {

// The support web address as an https URL; "" when the setting names another scheme.
QString DireccionWebSoporte();

// The network options of every support transfer (trusted authorities, time limit).
net::OpcionesRed& opcionesRedSoporte();

// Writes the code's transfer file into the folder (carpeta + code + ".QOR");
// unset: TraspasoMdbAsc without questions or messages.
using EscritorTraspaso = std::function<bool(const QString& codigo, const QString& carpeta)>;
EscritorTraspaso& escritorTraspasoSoporte();

// Runs the export on the taxpayer shown (already saved); the file to send is
// written in a folder of its own in the private temporary folder, which goes
// with it. The result code: -7777 that folder could not be made, -8888 empty
// file, -9999 not found on the server, 0 upload failed or stored empty, above
// 0 the stored size; 0 too when the export stopped silently.
int ExportarCodigo(mnt::VentanaMnt& entradaDatos);

// Sends `contenido` by the way named ("NET", "GET", "FTP"); any other way: false.
bool ExportarCodigoUpLoad(const QString& nombreSubida, const QByteArray& contenido, const QString& via,
                          const QString& ficheroLocal);
// The content into the local file (0600), then by FTP over TLS to
// "/docroot/exportar/" + the upload name; the local file is deleted at the end.
bool ExportarCodigoUpLoad_NET(const QString& ficheroLocal, const QString& nombreSubida, const QByteArray& contenido);
// An HTTPS POST of codigocli and contenido, form-encoded, to the support web
// address + "/exportar/exportar.php"; true when the answer holds "OK".
bool ExportarCodigoUpLoad_GET(const QString& nombreSubida, const QByteArray& contenido);
// As NET, with its local copy under the upload name in a folder of its own in
// the private temporary folder.
bool ExportarCodigoUpLoad_FTP(const QString& nombreSubida, const QByteArray& contenido);

// Puts the export behind "Exportar" of the taxpayer window.
void ConectarExportarCodigoSoporte();

}  // namespace tesmira::dbtools
