#pragma once
// Small files of the output tests: read back as Latin-1 text, and written with
// their folder (executable when asked, for stand-in programs).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tesmira::pruebas {

inline QString leerTexto(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

inline bool escribir(const QString& ruta, const QByteArray& datos, bool ejecutable = false) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(datos);
    f.close();
    if (ejecutable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return true;
}

}  // namespace tesmira::pruebas
