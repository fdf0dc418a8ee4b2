#pragma once
// The folders the program's Windows habits expect, on Linux (each returned with a
// final "/"), and the file-system helpers built on them.
#include <memory>
#include <QString>

class QFile;

namespace tesmira::sistema {

// The "Windows folder": $XDG_CONFIG_HOME/zeb/ (default ~/.config/zeb/). Not created here.
QString carpetaWindows();
// The "system folder": $XDG_DATA_HOME/zeb/ (default ~/.local/share/zeb/). Not created here.
QString carpetaSistema();

// The private temporary folder $TMPDIR/tesmira-<uid>/ (default /tmp), created 0700 on
// first use. "" when it cannot be created or what is there is not safely ours (not a
// real folder, another owner, open to group or others): nothing may be written then.
QString carpetaTemporal();

// Creates the file `nombre` (a plain name, no folders) in the private temporary folder,
// exclusively and 0600, opened for writing; an earlier file of that name is removed
// first. nullptr when the folder is refused or the file cannot be created.
std::unique_ptr<QFile> crearFicheroTemporal(const QString& nombre);

// `relativo` ("2024/303.JPG") under `carpeta`, each level matched without regard to
// case (an exact match is preferred). The full path found, or "" when nothing matches.
QString buscarSinDistinguirMayusculas(const QString& carpeta, const QString& relativo);

// fsync of a file, and of the folder holding `ruta` (what makes a rename into it last
// through a power cut).
void sincronizarFichero(const QString& ruta);
void sincronizarCarpetaDe(const QString& ruta);

// Copies `origen` into the new file `destino`, created exclusively and 0600 (an
// existing `destino` is refused), and fsyncs it. False with `*error` set on failure;
// a partial `destino` is removed.
bool copiarFichero(const QString& origen, const QString& destino, QString* error = nullptr);

// Creates every missing level of the path, new levels 0700. True when the whole path
// is a folder at the end (levels that existed already count as done).
bool crearCarpeta(const QString& ruta);

}  // namespace tesmira::sistema
