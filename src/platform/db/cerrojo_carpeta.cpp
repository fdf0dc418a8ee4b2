/*
 * Holds an advisory flock on a lock file in a data folder for as long as a FolderLock object
 * lives, shared or exclusive. Objects in one process that name the same folder share one
 * descriptor through a mutex-guarded map, so they never conflict with each other; only other
 * processes are kept out. The constructor takes or upgrades the lock and counts the holder, and
 * the destructor counts it out, then downgrades or closes.
 */
#include "platform/db/cerrojo_carpeta.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/error_bd.h"

namespace tesmira::db {

namespace {

// One entry per folder; the counts are live FolderLock objects, and flock is called only when they
// require a different lock.
struct Tenido {
    int fd = -1;
    int compartidos = 0;
    int exclusivos = 0;
};

std::mutex& cerrojo() {
    static std::mutex m;
    return m;
}
std::map<QString, Tenido>& tenidos() {
    static std::map<QString, Tenido> t;
    return t;
}

[[noreturn]] void enUso(const QString& fichero) {
    throw DbError(err::kFileInUse, QStringLiteral("No se pudo usar el archivo '") + fichero +
                                       QStringLiteral("'; ya está en uso por otro usuario de la carpeta de datos."));
}

// LOCK_NB makes a conflicting lock fail at once instead of waiting; only a signal interruption is
// retried.
bool bloquear(int fd, int como) {
    for (;;) {
        if (::flock(fd, como | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

QString FolderLock::lockFile(const QString& carpeta) {
    return QDir(carpeta).absoluteFilePath(QStringLiteral("TESMIRA.LCK"));
}

FolderLock::FolderLock(const QString& carpeta, Mode modo) : modo_(modo) {
    const QString fichero = lockFile(carpeta);
    const QFileInfo info(QFileInfo(fichero).absolutePath());
    // The canonical path makes a symlinked spelling of the folder find the same entry.
    clave_ = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    std::lock_guard<std::mutex> g(cerrojo());
    // operator[] inserts an entry with fd -1, so each failure path that leaves no holder must
    // erase it.
    Tenido& t = tenidos()[clave_];
    if (t.fd < 0) {
        const QByteArray ruta = QFile::encodeName(fichero);
        t.fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (t.fd < 0) t.fd = ::open(ruta.constData(), O_RDONLY | O_CLOEXEC);
        if (t.fd < 0) {
            // A missing folder, or one where no file can be made: nobody can
            // write its databases either, and opening them reports why.
            tenidos().erase(clave_);
            // An empty key tells the destructor that nothing was counted.
            clave_.clear();
            return;
        }
    }
    const bool nuevo = t.compartidos == 0 && t.exclusivos == 0;
    if (modo == Mode::Exclusive && t.exclusivos == 0) {
        if (!bloquear(t.fd, LOCK_EX)) {
            // The upgrade may have let the shared lock go: take it again.
            if (t.compartidos > 0) bloquear(t.fd, LOCK_SH);
            if (nuevo) {
                ::close(t.fd);
                tenidos().erase(clave_);
            }
            enUso(fichero);
        }
    } else if (modo == Mode::Shared && nuevo) {
        if (!bloquear(t.fd, LOCK_SH)) {
            ::close(t.fd);
            tenidos().erase(clave_);
            enUso(fichero);
        }
    }
    (modo == Mode::Exclusive ? t.exclusivos : t.compartidos)++;
}

FolderLock::~FolderLock() {
    if (clave_.isEmpty()) return;
    std::lock_guard<std::mutex> g(cerrojo());
    auto it = tenidos().find(clave_);
    if (it == tenidos().end()) return;
    Tenido& t = it->second;
    (modo_ == Mode::Exclusive ? t.exclusivos : t.compartidos)--;
    if (t.exclusivos == 0 && t.compartidos == 0) {
        ::close(t.fd);
        tenidos().erase(it);
    } else if (t.exclusivos == 0 && modo_ == Mode::Exclusive) {
        // With one shared and one exclusive holder, the exclusive one leaving gives 1 and 0, so
        // the lock drops back to shared.
        bloquear(t.fd, LOCK_SH);
    }
}

}  // namespace tesmira::db
