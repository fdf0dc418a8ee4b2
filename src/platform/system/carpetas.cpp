/*
 * Builds per-user paths from the environment and does file work through POSIX calls, where the
 * mode of a new file or folder and the reported errno matter. The temporary folder is checked
 * again on each request, and crearFicheroTemporal touches no file until that check has returned a
 * path. Failure comes back as an empty string, null or false, except from the two sync helpers,
 * which report nothing. No state is kept between calls.
 */
#include "platform/system/carpetas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tesmira::sistema {

namespace {

// Adds the slash only when it is missing, so "/tmp" and "/tmp/" both give "/tmp/" and names can be
// appended directly.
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
    // EEXIST is the normal case after the first run. It says only that the name is taken, so the
    // checks below decide whether what is there can be used.
    if (::mkdir(nativa.constData(), 0700) != 0 && errno != EEXIST) return QString();
    // lstat: a symbolic link planted under that name is refused, not followed.
    struct stat st {};
    if (::lstat(nativa.constData(), &st) != 0) return QString();
    // The mask 077 covers all group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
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
    // NewOnly makes the open fail if the name exists again after the removal, so an existing file
    // is never reused.
    if (!f->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return nullptr;
    return f;
}

QString buscarSinDistinguirMayusculas(const QString& carpeta, const QString& relativo) {
    QString actual = carpeta.isEmpty() ? QStringLiteral(".") : carpeta;
    // Backslashes count as separators and empty levels are dropped, so "2024\303.JPG" and
    // "2024//303.JPG" both give the levels "2024" and "303.JPG".
    const QStringList niveles = QString(relativo).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (niveles.isEmpty()) return QString();
    for (const QString& nivel : niveles) {
        const QString base = conBarra(actual);
        if (QFileInfo::exists(base + nivel)) { actual = base + nivel; continue; }
        if (nivel == "." || nivel == "..") return QString();
        QString hallado;
        const QStringList entradas = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // When several entries differ only in case and none matches exactly, the first one listed
        // wins.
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
        // A level that already exists is accepted only if it is a folder. stat follows links, so a
        // link to a folder counts too.
        if (errno != EEXIST) return false;
        struct stat st {};
        if (::stat(nativa.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

void sincronizarFichero(const QString& ruta) {
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void sincronizarCarpetaDe(const QString& ruta) { sincronizarFichero(QFileInfo(ruta).absolutePath()); }

bool copiarFichero(const QString& origen, const QString& destino, QString* error) {
    // Reads errno when called, so any cleanup done before it must put the original value back.
    auto fallo = [&](const QString& que) {
        if (error) *error = que + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    const int de = ::open(QFile::encodeName(origen).constData(), O_RDONLY | O_CLOEXEC);
    if (de < 0) return fallo(origen);
    const int a = ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (a < 0) {
        const int e = errno;
        ::close(de);
        errno = e;
        return fallo(destino);
    }
    bool bien = true;
    // Names the file the error message will blame: the target, unless reading the source fails.
    QString donde = destino;
    char bloque[1 << 16];
    for (;;) {
        const ssize_t n = ::read(de, bloque, sizeof bloque);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            bien = false;
            donde = origen;
            break;
        }
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next turn
        // sends the other 25536 from offset 40000.
        for (ssize_t hecho = 0; hecho < n;) {
            const ssize_t w = ::write(a, bloque + hecho, static_cast<size_t>(n - hecho));
            if (w < 0) {
                if (errno == EINTR) continue;
                bien = false;
                break;
            }
            hecho += w;
        }
        if (!bien) break;
    }
    if (bien && ::fsync(a) != 0) bien = false;
    // Saved before the closes below, which can overwrite errno.
    int e = errno;
    ::close(de);
    // Closing can still report a write error, but an earlier failure keeps its own errno.
    if (::close(a) != 0 && bien) {
        bien = false;
        e = errno;
    }
    // From here the target is known to be one this call created, so removing it cannot delete a
    // file that was there before.
    if (!bien) {
        ::unlink(QFile::encodeName(destino).constData());
        errno = e;
        return fallo(donde);
    }
    return true;
}

}  // namespace tesmira::sistema
