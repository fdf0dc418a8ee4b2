#pragma once
// The settings file, the program and data folders, and the start-up state that
// every window reads (year, application id, folders).
#include <QString>

namespace tesmira::shell {

// Constants of the build.
inline constexpr int kEjercicio = 2024;
inline constexpr int kEjercicioAnterior = 2023;
QString Ejercicio4();          // "2024"
QString Ejercicio2();          // "24"
QString EjercicioAnterior4();  // "2023"
QString EjercicioAnterior2();  // "23"
QString VersionPrograma();     // "1.02"

// Start-up state. Folders end in "/".
extern QString FicheroIni;        // "ZEB.INI"
extern QString IdAplicacion;      // "QOR24"
extern QString FicheroBdGen;      // "GEN24.MDB"
extern QString PathAplicacion;    // program folder
extern QString PathDatos;         // data folder
extern QString FicheroIniAyudas;  // help-line file of the year

// Settings of the shell (section, key).
namespace ini {
inline constexpr const char* kGeneral = "General";
inline constexpr const char* kPathAplicacion = "PathAplicacion";
inline constexpr const char* kPathDatos = "PathDatos";
inline constexpr const char* kCopiaSeguridadBD = "CopiaSeguridadBD";
inline constexpr const char* kNombreEmpresa = "NombreEmpresa";
inline constexpr const char* kEmailSoporte = "EmailSoporte";
inline constexpr const char* kPasswordBD = "PasswordBD";
inline constexpr const char* kActualizaciones = "Actualizaciones";
inline constexpr const char* kEjecutarEXE = "EjecutarEXE";
QString claveColor();  // "Color2024"
}  // namespace ini

// Private-profile reading and writing. A bare file name lives in the Windows
// folder; a missing file or key reads as "". Values are read whole.
QString LeerIni(const QString& fichero, const QString& seccion, const QString& clave);
QString LeerIniLargo(const QString& fichero, const QString& seccion, const QString& clave);
// Writes the value trimmed at both ends; false when the file could not be written.
bool GrabarIni(const QString& fichero, const QString& seccion, const QString& clave, const QString& valor);

// The database password setting: read for compatibility, never given to the engine.
QString LeerPasswordBD();

// Folders, each ending in "/".
QString DirectorioTemporal();  // the private temporary folder
QString DirectorioWindows();   // where ZEB.INI lives
QString DirectorioSistema();   // the system folder
// A final "/" when missing.
QString ConBarraFinal(const QString& carpeta);

// Creates every missing level of the path (0700); tells the user and answers
// false when a level cannot be created.
bool CrearDirectorio(const QString& path);
// Prepares a data folder: creates it, fills it from the templates or from the
// previous year's general database, never overwrites a database, and writes
// [General] PathDatos. False (after telling the user) when it could not.
bool CrearPathDatos(const QString& carpeta);
void AvisarOtroEjercicio();
// Opens the help manual; 0 when it is missing or could not be opened.
int MostrarAyuda();

// The program folder a first start proposes: the one installed beside the
// executable when there is one, else the home folder.
QString CarpetaProgramaPropuesta();
// Shows a folder in the desktop's file manager.
void AbrirCarpeta(const QString& carpeta);

// A file of the program folder looked up without regard to the case of its name;
// the path as built when nothing matches.
QString FicheroPrograma(const QString& relativo);

}  // namespace tesmira::shell
