#pragma once
// Export of taxpayer codes to transfer files, usable without the window (the
// support export of the taxpayer window calls TraspasoMdbAsc directly).
#include <functional>

#include <QString>
#include <QStringList>

namespace tesmira::dbtools {

// Window name the error reports carry.
inline constexpr const char* kVentanaTraspasarCodigos = "TraspasarCodigos";
// Free bytes a run needs on the destination.
inline constexpr double kLibreExportar = 150000;
inline constexpr double kLibreImportar = 600000;

// [General] PathTraspasos, default the system folder's "QOR/"; ends in "/".
QString RutaTraspasos();
// RutaTraspasos, created (0700) when missing; "" after telling the user it
// could not be.
QString CarpetaTraspasos();
// The mount point of the file system that holds the folder (or its nearest
// existing parent).
QString PuntoMontaje(const QString& carpeta);
// "No hay suficiente espacio libre en la unidad '<carpeta>' ..." for `libre` bytes.
QString MensajeSinEspacio(const QString& carpeta, double libre);
// There are no disks to swap: shows the lack-of-space message for the root and
// answers false.
bool PedirNuevoDisco(const QString& raiz, double libre);

// The closing message of a run: "El proceso ha finalizado correctamente." or,
// when codes were left out, the message naming them ("No se han <hecho> los
// códigos: ...").
QString MensajeFinal(const QStringList& noHechos, const QString& hecho);

// Writes one transfer file per code of `codigos` (joined by "|") as
// carpeta + code + ".QOR", each through a temporary file renamed into place
// (0600); the databases are only read. avisar = 1 asks before replacing an
// existing file; mensaje = 1 shows the closing message. With both at 0 nothing
// is asked and an existing file is replaced. A code holding a text the file
// cannot carry is not written (its message names the table and field); the
// closing message names it.
// Returns true when the run reached its end (also after the user cancelled or
// skipped codes); false after an error it reported (no file is then left
// half written).
bool TraspasoMdbAsc(const QString& codigos, const QString& carpeta, int avisar, int mensaje,
                    const std::function<void(const QString& progreso)>& progreso = {});

}  // namespace tesmira::dbtools
