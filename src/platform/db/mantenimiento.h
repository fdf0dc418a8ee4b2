#pragma once
// Checking, repairing, compacting and copying database files. None of these
// may run on a file that a workspace of this process has open (3045), and the
// caller makes sure no other program is using it. No routine ever overwrites
// the only copy of a file: a new file is written beside it, verified, and put
// in place with an atomic rename.
#include <cstdint>

#include <QString>
#include <QStringList>

namespace tesmira::db {

struct IntegrityResult {
    bool ok = false;
    long error = 0;        // Jet number when the file could not even be read
    QStringList messages;  // the integrity check's findings
};

// PRAGMA integrity_check (quick_check when `rapida`).
IntegrityResult integrityCheck(const QString& ruta, bool rapida = false);

// Compaction: VACUUM INTO a file in the same folder, checked (integrity and
// the row count of every table), then renamed over the original. The original
// is kept (as ruta + ".copia") until the new file has been verified in place.
void compactDatabase(const QString& ruta);

struct RecoveryResult {
    std::int64_t rowsRecovered = 0;
    QStringList damagedTables;  // tables where unreadable rows were skipped
    QStringList messages;       // indexes that could not be rebuilt, ...
};

// Copies every readable row of every table of `origen`, one by one, into the
// new file `destino` (3204 when it exists), then rebuilds indexes and
// triggers and repairs the counters' seeds.
RecoveryResult recoverDatabase(const QString& origen, const QString& destino);

struct RepairResult {
    bool wasDamaged = false;
    RecoveryResult recovery;
    QString damagedCopy;  // where the damaged original was kept
};

// Integrity check; when it fails, recovery into a new file that replaces the
// original once verified. The damaged original stays beside it (ruta +
// ".dañada"), since rows may have been lost.
RepairResult repairDatabase(const QString& ruta);

// A consistent copy through SQLite's backup API, even while other connections
// use the source; a journal left by a crash is rolled back first, so the copy
// holds only committed rows. `destino` (0600) is replaced only when the copy is
// complete.
void backupDatabase(const QString& origen, const QString& destino);

}  // namespace tesmira::db
