#pragma once
// Small files of the output tests: read back as Latin-1 text, and written with
// their folder (executable when asked, for stand-in programs).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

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

// The page records of an enveloped telematic file, after its header and auxiliary
// block, each from its tag to its closing tag.
inline std::vector<QByteArray> registrosTelematicos(const QByteArray& fichero) {
    std::vector<QByteArray> r;
    qsizetype i = 17 + 311;
    while (fichero.mid(i, 2) == "<T") {
        const QByteArray etiqueta = fichero.mid(i, 11);
        const qsizetype fin = fichero.indexOf("</" + etiqueta.mid(1), i + 11);
        if (fin < 0) break;
        r.push_back(fichero.mid(i, fin + 12 - i));
        i = fin + 12;
    }
    return r;
}

}  // namespace tesmira::pruebas
