#pragma once
// The lock of a data folder: a file beside its databases that every instance
// of the program holds shared while it has the folder's databases open, and
// that compaction and repair hold exclusively, so that neither replaces a file
// another instance is reading and writing. Released with the object (or when
// the process ends, however it ends).
#include <QString>

namespace tesmira::db {

class FolderLock {
public:
    enum class Mode { Shared, Exclusive };
    // Throws DbError 3045 (file in use) when another process holds the lock
    // the other way. Within one process the locks on one folder nest: an
    // exclusive one taken while this process holds it shared upgrades it.
    FolderLock(const QString& carpeta, Mode modo);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // The lock file of a folder.
    static QString lockFile(const QString& carpeta);

private:
    QString clave_;
    Mode modo_;
};

}  // namespace tesmira::db
