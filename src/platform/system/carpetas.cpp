#include "platform/system/carpetas.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tesmira::sistema {

namespace {

QString conBarra(QString ruta) {
    if (!ruta.endsWith('/')) ruta += '/';
    return ruta;
}

// An XDG variable counts only when it holds an absolute path.
QString baseXdg(const char* variable, const QString& porDefecto) {
    const QString v = qEnvironmentVariable(variable);
    if (!v.isEmpty() && QDir::isAbsolutePath(v)) return v;
    return QDir::homePath() + porDefecto;
}

}  // namespace

QString carpetaWindows() { return conBarra(baseXdg("XDG_CONFIG_HOME", "/.config")) + "zeb/"; }

QString carpetaSistema() { return conBarra(baseXdg("XDG_DATA_HOME", "/.local/share")) + "zeb/"; }

QString carpetaTemporal() {
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QStringLiteral("/tmp");
    const QString ruta = conBarra(base) + QStringLiteral("tesmira-%1").arg(::getuid());
    const QByteArray nativa = QFile::encodeName(ruta);
    if (::mkdir(nativa.constData(), 0700) != 0 && errno != EEXIST) return QString();
    // lstat: a symbolic link planted under that name is refused, not followed.
    struct stat st {};
    if (::lstat(nativa.constData(), &st) != 0) return QString();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return QString();
    return ruta + '/';
}

std::unique_ptr<QFile> crearFicheroTemporal(const QString& nombre) {
    if (nombre.isEmpty() || nombre.contains('/') || nombre == "." || nombre == "..") return nullptr;
    const QString carpeta = carpetaTemporal();
    if (carpeta.isEmpty()) return nullptr;
    auto f = std::make_unique<QFile>(carpeta + nombre);
    // The folder is ours alone, so removing an earlier file of ours is safe.
    QFile::remove(f->fileName());
    if (!f->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return nullptr;
    return f;
}

QString buscarSinDistinguirMayusculas(const QString& carpeta, const QString& relativo) {
    QString actual = carpeta.isEmpty() ? QStringLiteral(".") : carpeta;
    const QStringList niveles = QString(relativo).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (niveles.isEmpty()) return QString();
    for (const QString& nivel : niveles) {
        const QString base = conBarra(actual);
        if (QFileInfo::exists(base + nivel)) { actual = base + nivel; continue; }
        if (nivel == "." || nivel == "..") return QString();
        QString hallado;
        const QStringList entradas = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entradas)
            if (e.compare(nivel, Qt::CaseInsensitive) == 0) { hallado = e; break; }
        if (hallado.isEmpty()) return QString();
        actual = base + hallado;
    }
    return actual;
}

bool crearCarpeta(const QString& ruta) {
    if (ruta.isEmpty()) return false;
    const QString limpia = QDir::cleanPath(QDir(ruta).absolutePath());
    const QStringList niveles = limpia.split('/', Qt::SkipEmptyParts);
    QString actual;
    for (const QString& nivel : niveles) {
        actual += '/' + nivel;
        const QByteArray nativa = QFile::encodeName(actual);
        if (::mkdir(nativa.constData(), 0700) == 0) continue;
        if (errno != EEXIST) return false;
        struct stat st {};
        if (::stat(nativa.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

}  // namespace tesmira::sistema
