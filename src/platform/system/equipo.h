#pragma once
// Questions to the system about the machine: free disk space, names, versions.
#include <QString>

namespace tesmira::sistema {

// Bytes available to the user on the file system holding `ruta` (the nearest existing
// folder of it when it does not exist yet); -1 when it cannot be read.
double espacioLibre(const QString& ruta);

// The host name; "" when the system gives none.
QString nombreMaquina();
// The login name ($USER, then the password database); "" when unknown.
QString nombreUsuario();

// Major and minor number of the running kernel ("6.1.0-18-amd64" gives 6 and 1);
// 0 and 0 when it cannot be read.
struct VersionSistema { int mayor = 0; int menor = 0; };
VersionSistema versionSistema();

}  // namespace tesmira::sistema
