/*
 * Checks, compacts, recovers, repairs and backs up SQLite database files, working on the file
 * through short-lived connections of its own rather than through a workspace. The operations that
 * yield a new file build it under a temporary or new name, sync it and, where it takes the place
 * of another, rename it over the old one, so a failure midway leaves the original as it was.
 * Compaction and repair also keep the old file under a second name before the rename. Repair
 * chains the others: check, recover into a temporary file, check that, then swap. Errors travel as
 * DbError; the integrity check alone turns them into a result.
 */
#include "platform/db/mantenimiento.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/db/interno.h"
#include "platform/system/carpetas.h"

namespace tesmira::db {

using namespace detail;

namespace {

// A connection of its own, with the collation, closed on destruction.
class Conexion {
public:
    // The path travels inside a URI, so characters such as `?` or `#` in a file name must be
    // percent-encoded or SQLite would cut the path there: "/a/b?c" becomes "/a/b%3Fc", the slashes
    // being left alone. `crear` has no effect together with `soloLectura`.
    Conexion(const QString& ruta, bool soloLectura, bool crear = false) : ruta_(ruta) {
        QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(ruta).absoluteFilePath(), "/") +
                         (soloLectura ? "?mode=ro" : (crear ? "?mode=rwc" : "?mode=rw"));
        int rc = sqlite3_open_v2(uri.constData(), &db_,
                                 (soloLectura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (crear ? SQLITE_OPEN_CREATE : 0)) |
                                     SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // SQLite usually hands back a handle even when opening fails, and the message is read from
        // it. The destructor does not run for a constructor that throws, so the handle is closed
        // here, after the error has been built.
        if (rc != SQLITE_OK) {
            try {
                throwSqlite(db_, rc, ruta);
            } catch (...) {
                sqlite3_close_v2(db_);
                db_ = nullptr;
                throw;
            }
        }
        sqlite3_extended_result_codes(db_, 1);
        // SQLite cannot compare or check anything declared with a custom collation on a connection
        // that lacks it, so it is registered before any statement runs.
        registerCollation(db_);
        // A lock held elsewhere is waited for up to 2000 ms before a statement fails as busy.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~Conexion() {
        if (db_) sqlite3_close_v2(db_);
    }
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;
    sqlite3* get() const { return db_; }
    const QString& ruta() const { return ruta_; }

private:
    sqlite3* db_ = nullptr;
    QString ruta_;
};

// Reads the whole result into memory and finalizes the statement before returning. Callers may
// therefore write to the very table they are looping over, as the counter update in
// recoverDatabase does. Values come by storage class, since no catalogue is at hand.
std::vector<std::vector<Value>> filas(sqlite3* db, const QString& sql, const Params& p = {}, const QString& objeto = {}) {
    OwnedStmt s(db, utf8(sql), false, objeto);
    bindAll(db, s.get(), p);
    std::vector<std::vector<Value>> r;
    const int n = sqlite3_column_count(s.get());
    while (s.step(objeto)) {
        std::vector<Value> f(n);
        for (int c = 0; c < n; ++c) f[c] = readUntyped(s.get(), c);
        r.push_back(std::move(f));
    }
    return r;
}

// Compares canonical paths, so a symbolic link to an open file is recognised too. It sees this
// process only; other programs are noticed through SQLite's locks.
void noAbiertaAqui(const QString& ruta) {
    if (rutaAbiertaEnProceso(QFileInfo(ruta).canonicalFilePath())) throwError(err::kFileInUse, ruta);
}

void sincronizar(const QString& ruta) { sistema::sincronizarFichero(ruta); }
void sincronizarCarpeta(const QString& ruta) { sistema::sincronizarCarpetaDe(ruta); }

// rename replaces an existing `a` in one step: a reader finds either the old file or the new one.
// Syncing the folder makes the new name survive a power cut. Both paths must be on the same file
// system.
void renombrar(const QString& de, const QString& a) {
    if (std::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) != 0)
        throwError(err::kDiskError, a, QStringLiteral("(no se pudo renombrar %1)").arg(de));
    sincronizarCarpeta(a);
}

// A second name for the same file (a copy where links are not possible).
void conservar(const QString& original, const QString& copia) {
    // link fails if the name already exists, so an older copy is dropped first. Callers that want
    // to keep an earlier copy must pass another name.
    QFile::remove(copia);
    // After a link both names lead to the same data. Renaming another file over `original` then
    // moves only that name, and `copia` goes on holding the old content.
    if (::link(QFile::encodeName(original).constData(), QFile::encodeName(copia).constData()) == 0) {
        sincronizarCarpeta(copia);
        return;
    }
    if (!QFile::copy(original, copia)) throwError(err::kDiskError, copia, QStringLiteral("(no se pudo copiar %1)").arg(original));
    // Unlike a link, a copy is new data, so the content has to be synced as well as the folder.
    sincronizar(copia);
    sincronizarCarpeta(copia);
}

// Lists tables in creation order, without SQLite's internal ones. compactDatabase compares two
// such lists position by position, so the order matters.
QStringList tablasDe(sqlite3* db) {
    QStringList r;
    for (auto& f : filas(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                            "ORDER BY rowid")))
        r << f[0].toString();
    return r;
}

std::int64_t filasDe(sqlite3* db, const QString& tabla) {
    return filas(db, QStringLiteral("SELECT count(*) FROM %1").arg(quoteId(tabla)), {}, tabla)[0][0].toInt();
}

// A journal that would be replayed over the file put in its place.
void sinDiario(const QString& ruta) {
    // A missing journal is no obstacle. One that is empty, or whose first eight bytes differ from
    // the header below, has nothing to replay and is let through.
    QFile j(ruta + QStringLiteral("-journal"));
    if (!j.open(QIODevice::ReadOnly)) return;
    static const QByteArray kMagia("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (j.read(8) == kMagia) throwError(err::kFileInUse, ruta, QStringLiteral("(tiene un diario pendiente)"));
}

// Read-write, so that a hot journal left by a crash is rolled back first (a
// read-only connection refuses such a file); read-only when it cannot be written.
std::unique_ptr<Conexion> abrirParaLeer(const QString& ruta) {
    try {
        return std::make_unique<Conexion>(ruta, false);
    } catch (const DbError& e) {
        // Just these two errors lead to a second, read-only attempt; a locked or damaged file
        // would fail again, so its error goes to the caller unchanged.
        if (e.number() != err::kCannotOpen && e.number() != err::kReadOnly) throw;
        return std::make_unique<Conexion>(ruta, true);
    }
}

}  // namespace

// Does not throw DbError for a bad file but reports it: `error` is set when the file is missing or
// cannot be read, and is left alone when the check ran and listed problems. repairDatabase relies
// on that difference to tell a locked file from a damaged one.
IntegrityResult integrityCheck(const QString& ruta, bool rapida) {
    IntegrityResult r;
    if (!QFileInfo::exists(ruta)) {
        r.error = err::kFileNotFound;
        r.messages << descripcionError(err::kFileNotFound);
        return r;
    }
    try {
        std::unique_ptr<Conexion> abierta = abrirParaLeer(ruta);
        Conexion& c = *abierta;
        for (auto& f : filas(c.get(), rapida ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"),
                             {}, ruta))
            r.messages << f[0].toString();
        // A sound database gives exactly one row, "ok"; anything else is a list of problems.
        r.ok = r.messages.size() == 1 && r.messages[0] == QLatin1String("ok");
    } catch (const DbError& e) {
        r.ok = false;
        r.error = e.number();
        r.messages << e.description();
    }
    return r;
}

// Rewrites the file without its free space. The steps are lock, check, count, VACUUM INTO a
// temporary file, compare, keep the original, rename, check again. The order matters: the
// original's second name must exist before the rename takes its first one away.
void compactDatabase(const QString& ruta) {
    if (!QFileInfo::exists(ruta)) throwError(err::kFileNotFound, ruta);
    noAbiertaAqui(ruta);
    const QString temporal = ruta + QStringLiteral(".compactando");
    const QString copia = ruta + QStringLiteral(".copia");
    // VACUUM INTO refuses a target that already has content, such as one left by an interrupted
    // run.
    QFile::remove(temporal);
    {
        // The whole file for this connection until the new one is in place.
        Conexion c(ruta, false);
        execSql(c.get(), "PRAGMA locking_mode = EXCLUSIVE", ruta);
        try {
            // In exclusive locking mode the lock outlives the transaction.
            execSql(c.get(), "BEGIN EXCLUSIVE", ruta);
            // VACUUM cannot run inside a transaction, so this one is ended at once; it served only
            // to obtain the lock.
            execSql(c.get(), "COMMIT", ruta);
        } catch (const DbError& e) {
            // Another program holding the file is reported as a file in use, the same error given
            // when this process has it open.
            if (e.number() == err::kLocked) throwError(err::kFileInUse, ruta);
            throw;
        }
        IntegrityResult antes;
        for (auto& f : filas(c.get(), QStringLiteral("PRAGMA integrity_check"), {}, ruta)) antes.messages << f[0].toString();
        if (antes.messages != QStringList{QStringLiteral("ok")})
            throwError(err::kDamaged, ruta, QStringLiteral("(repare la base de datos antes de compactarla)"));
        const QStringList tablas = tablasDe(c.get());
        // Counted under the exclusive lock, so no other program can change the numbers before they
        // are compared with the copy.
        std::vector<std::int64_t> cuentas;
        for (const QString& t : tablas) cuentas.push_back(filasDe(c.get(), t));
        try {
            OwnedStmt s(c.get(), "VACUUM INTO ?", false);
            bindValue(c.get(), s.get(), 1, Value(temporal));
            s.step(ruta);
        } catch (...) {
            QFile::remove(temporal);
            throw;
        }
        try {
            ::chmod(QFile::encodeName(temporal).constData(), 0600);
            // The content must reach the disk before the rename, or a power cut could leave the
            // real name on an incomplete file.
            sincronizar(temporal);
            {
                // A second connection reads the copy back from its file. The inner block closes it
                // before the file is renamed.
                Conexion n(temporal, false);
                auto chk = filas(n.get(), QStringLiteral("PRAGMA integrity_check"), {}, temporal);
                if (chk.size() != 1 || chk[0][0].toString() != QLatin1String("ok"))
                    throwError(err::kDamaged, temporal, QStringLiteral("(la copia compactada no es correcta)"));
                const QStringList nuevas = tablasDe(n.get());
                if (nuevas != tablas) throwError(err::kDamaged, temporal, QStringLiteral("(faltan tablas en la copia)"));
                for (int i = 0; i < tablas.size(); ++i)
                    if (filasDe(n.get(), tablas[i]) != cuentas[i])
                        throwError(err::kDamaged, temporal, QStringLiteral("(faltan filas de %1 en la copia)").arg(tablas[i]));
            }
            conservar(ruta, copia);
            sinDiario(ruta);
            renombrar(temporal, ruta);
        } catch (...) {
            QFile::remove(temporal);
            throw;
        }
    }
    // Verified in place: only then the original goes.
    IntegrityResult despues = integrityCheck(ruta, true);
    // The quick check is enough here, because the same content passed the full one under its
    // temporary name. If it fails, the kept copy is renamed back over the file and the error tells
    // the caller so.
    if (!despues.ok) {
        renombrar(copia, ruta);
        throwError(err::kDamaged, ruta, QStringLiteral("(se ha restaurado el original)"));
    }
    QFile::remove(copia);
}

namespace {

// Copies the readable rows of one table; rows in unreadable pages are skipped.
std::int64_t copiarTabla(sqlite3* de, sqlite3* a, const QString& tabla, bool& danada) {
    QStringList cols;
    for (auto& f : filas(de, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tabla})) cols << quoteId(f[0].toString());
    // Without columns there is no row to build, and the INSERT below would not be valid SQL.
    if (cols.isEmpty()) return 0;
    const QString lista = cols.join(QStringLiteral(", "));
    QString marcas = QStringLiteral("?");
    // One mark per column is added to the first, which stands for the rowid: two columns give "?,
    // ?, ?".
    for (int i = 0; i < cols.size(); ++i) marcas += QStringLiteral(", ?");
    // The rowid is copied explicitly, so rows keep their numbers even in tables where no column
    // holds it.
    OwnedStmt ins(a, utf8(QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)").arg(quoteId(tabla), lista, marcas)), false);
    OwnedStmt sel(de, utf8(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid").arg(lista, quoteId(tabla))),
                  false);
    // true when a read of the rows from `x` on starts without error.
    auto legible = [&](std::int64_t x) {
        sqlite3_reset(sel.get());
        sqlite3_bind_int64(sel.get(), 1, x);
        int rc = sqlite3_step(sel.get());
        sqlite3_reset(sel.get());
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Rowids may be negative, so the walk starts at the lowest possible one rather than at 0 or 1.
    std::int64_t inicio = std::numeric_limits<std::int64_t>::min();  // first rowid still to read
    std::int64_t reintentado = inicio;
    std::int64_t copiadas = 0;
    for (;;) {
        sqlite3_reset(sel.get());
        sqlite3_bind_int64(sel.get(), 1, inicio);
        int rc;
        bool fin = false;
        while ((rc = sqlite3_step(sel.get())) == SQLITE_ROW) {
            const std::int64_t rowid = sqlite3_column_int64(sel.get(), 0);
            sqlite3_bind_int64(ins.get(), 1, rowid);
            // Values pass from one statement to the other as SQLite holds them, with no conversion
            // through Value.
            for (int c = 1; c <= cols.size(); ++c) sqlite3_bind_value(ins.get(), c + 1, sqlite3_column_value(sel.get(), c));
            ins.step(tabla);
            ins.reset();
            ++copiadas;
            // The highest rowid has no successor: adding 1 would overflow, so the walk ends here.
            if (rowid == kMax) {
                fin = true;
                break;
            }
            // Moved on after each copied row, so that after a read error the walk resumes behind
            // the last good row and does not insert it twice.
            inicio = rowid + 1;
        }
        if (fin || rc == SQLITE_DONE) break;
        danada = true;
        // A fresh read from here may pass where the walk failed (once per point).
        if (inicio != reintentado && legible(inicio)) {
            reintentado = inicio;
            continue;
        }
        // Past the damaged stretch: double the step until a read starts again,
        // then narrow down to the first point where it does.
        std::int64_t lo = inicio, hi = 0;  // lo unreadable, hi readable
        bool hallado = false;
        // Example: rows 101 to 150 are unreadable and `inicio` is 101. The tries at 102, 103, 105,
        // 109, 117 and 133 fail and 165 succeeds, so `hi` becomes 165.
        for (std::int64_t paso = 1; paso < (std::int64_t{1} << 62); paso *= 2) {
            // Stops before `lo + paso` would pass the largest rowid.
            if (lo > kMax - paso) break;
            if (legible(lo + paso)) {
                hi = lo + paso;
                hallado = true;
                break;
            }
        }
        // No readable point was found further on: the rest of the table is given up, and `danada`
        // is already set.
        if (!hallado) break;
        // Continuing the example between 101 and 165: 133 and 149 fail, 157, 153 and 151 can be
        // read, 150 fails. `lo` is 150 and `hi` 151, and the walk goes on from 151.
        while (hi - lo > 1) {
            std::int64_t m = lo + (hi - lo) / 2;
            if (legible(m)) hi = m;
            else lo = m;
        }
        inicio = hi;
    }
    sqlite3_reset(sel.get());
    return copiadas;
}

// What the recovery's connections may do. The schema text comes from a damaged
// file and may hold anything: each statement is checked by SQLite itself as it
// is prepared, and only the expected ones pass.
struct Guardia {
    int crear = 0;      // the CREATE action allowed now (SQLITE_CREATE_TABLE ...), 0 none
    QByteArray nombre;  // the only object it may create
    QByteArray pragma;  // the only pragma that may be written now
};

int autorizar(void* p, int accion, const char* a1, const char* a2, const char* base, const char* interior) {
    const Guardia& g = *static_cast<const Guardia*>(p);
    const bool principal = base == nullptr || std::strcmp(base, "main") == 0;
    // Nothing runs on behalf of a trigger or view of the damaged file.
    if (interior != nullptr) return SQLITE_DENY;
    switch (accion) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_TRANSACTION:
            return SQLITE_OK;
        // Needed for the copied rows, for the counters, and for the entry that a CREATE itself
        // writes into the schema table.
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
            return principal ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_PRAGMA: {
            if (!a1) return SQLITE_DENY;
            if (std::strcmp(a1, "table_info") == 0) return SQLITE_OK;  // its argument is the table
            if (a2 != nullptr) return !g.pragma.isEmpty() && g.pragma == a1 && principal ? SQLITE_OK : SQLITE_DENY;
            return std::strcmp(a1, "application_id") == 0 || std::strcmp(a1, "user_version") == 0 ? SQLITE_OK
                                                                                                    : SQLITE_DENY;
        }
        case SQLITE_REINDEX:  // the filling of the index being created
            return g.crear == SQLITE_CREATE_INDEX && a1 && g.nombre == a1 && principal ? SQLITE_OK : SQLITE_DENY;
        // For a UNIQUE column of a table `t`, `a1` is "sqlite_autoindex_t_1" and `a2` is "t"; it
        // passes while `t` is the table being created.
        case SQLITE_CREATE_INDEX:
            // The index SQLite makes itself for a table's UNIQUE or PRIMARY KEY.
            if (g.crear == SQLITE_CREATE_TABLE && a1 && a2 && g.nombre == a2 &&
                std::strncmp(a1, "sqlite_autoindex_", 17) == 0 && principal)
                return SQLITE_OK;
            // An index with its own CREATE statement is held to the same test as the other
            // objects: the action now allowed, under the expected name.
            [[fallthrough]];
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
            return accion == g.crear && a1 && g.nombre == a1 && principal ? SQLITE_OK : SQLITE_DENY;
        default:
            return SQLITE_DENY;  // ATTACH, DETACH, DELETE, DROP, ALTER, temporary objects ...
    }
}

// Puts the connection under `g` for the rest of its life; the schema's own
// expressions are not trusted either.
void vigilar(sqlite3* db, Guardia& g) {
    // SQLite keeps the address of `g`, not a copy. Changing its fields later changes what the next
    // prepare may do.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_set_authorizer(db, autorizar, &g);
}

// True when only blanks, semicolons and comments follow.
bool sinMasSentencias(const char* p) {
    // "; -- end" gives true and "; SELECT 1" gives false.
    while (*p) {
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* fin = std::strstr(p + 2, "*/");
            if (!fin) return true;  // an open comment runs to the end
            p = fin + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Runs the schema's CREATE of one object: exactly one statement, creating that
// object and nothing else.
void crearObjeto(sqlite3* db, Guardia& g, int accion, const QString& nombre, const QString& sql) {
    // `resto` will point into this buffer, so it must live until the rest of the text has been
    // examined.
    const QByteArray texto = utf8(sql);
    sqlite3_stmt* s = nullptr;
    const char* resto = nullptr;
    g.crear = accion;
    g.nombre = utf8(nombre);
    const int rc = sqlite3_prepare_v2(db, texto.constData(), static_cast<int>(texto.size()), &s, &resto);
    // The permission covers the compilation alone. It is withdrawn before any error is thrown, so
    // a failed object leaves nothing allowed for the next one.
    g.crear = 0;
    g.nombre.clear();
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> sentencia(s, &sqlite3_finalize);
    if (rc != SQLITE_OK) throwSqlite(db, rc, nombre);
    // An empty text, or one with just comments, compiles without error but gives no statement.
    if (!s || !sinMasSentencias(resto))
        throwError(err::kDamaged, nombre, QStringLiteral("(la definición de %1 no es una sola sentencia)").arg(nombre));
    const int paso = sqlite3_step(s);
    if (paso != SQLITE_DONE) throwSqlite(db, paso, nombre);
}

int accionDe(const QString& tipo) {
    if (tipo == QLatin1String("table")) return SQLITE_CREATE_TABLE;
    if (tipo == QLatin1String("index")) return SQLITE_CREATE_INDEX;
    if (tipo == QLatin1String("trigger")) return SQLITE_CREATE_TRIGGER;
    if (tipo == QLatin1String("view")) return SQLITE_CREATE_VIEW;
    // No CREATE action has the number 0, so an object of an unknown type is refused when prepared
    // and ends up as a message.
    return 0;
}

}  // namespace

// Builds a new database from what can still be read, in one transaction: tables, rows, indexes,
// counters, then triggers and views. A definition that fails is noted in the result and the work
// goes on; an unreadable table list or a failure outside those cases ends it and removes
// `destino`.
RecoveryResult recoverDatabase(const QString& origen, const QString& destino) {
    if (!QFileInfo::exists(origen)) throwError(err::kFileNotFound, origen);
    if (QFileInfo::exists(destino)) throwError(err::kDatabaseExists, destino);
    noAbiertaAqui(origen);
    RecoveryResult r;
    // Created by hand so that it has mode 0600 from the start. O_EXCL fails if the name has
    // appeared since the test above. SQLite accepts the empty file as a new database.
    int fd = ::open(QFile::encodeName(destino).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throwError(err::kCannotOpen, destino);
    ::close(fd);
    try {
        Guardia guardiaDe, guardiaA;  // outlive the connections they watch
        Conexion de(origen, false);
        Conexion a(destino, false);
        vigilar(de.get(), guardiaDe);
        vigilar(a.get(), guardiaA);
        std::vector<std::vector<Value>> esquema;
        try {
            esquema = filas(de.get(), QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL "
                                                     "ORDER BY rowid"),
                            {}, origen);
        } catch (const DbError& e) {
            throwError(e.number() == err::kUnrecognisedFormat ? err::kUnrecognisedFormat : err::kDamaged, origen,
                       QStringLiteral("(no se puede leer la lista de tablas)"));
        }
        execSql(a.get(), "BEGIN", destino);
        QStringList tablas;
        for (auto& f : esquema) {
            const QString tipo = f[0].toString(), nombre = f[1].toString();
            if (tipo != QLatin1String("table") || nombre.startsWith(QLatin1String("sqlite_"))) continue;
            try {
                // A virtual table is also listed with type "table", but SQLite asks for another
                // action for it, which the guard denies; it is then reported as damaged.
                crearObjeto(a.get(), guardiaA, SQLITE_CREATE_TABLE, nombre, f[2].toString());
            } catch (const DbError& e) {
                // Its rows cannot come across without a sound definition.
                r.messages << QStringLiteral("table %1: %2").arg(nombre, e.description());
                r.damagedTables << nombre;
                continue;
            }
            tablas << nombre;
        }
        for (const QString& t : tablas) {
            bool danada = false;
            r.rowsRecovered += copiarTabla(de.get(), a.get(), t, danada);
            if (danada) r.damagedTables << t;
        }
        // Indexes now; triggers and views last, when no statement of ours follows
        // that could set them off.
        auto crearLosDe = [&](bool disparadores) {
            for (auto& f : esquema) {
                const QString tipo = f[0].toString(), nombre = f[1].toString();
                if (tipo == QLatin1String("table")) continue;
                // Lets indexes through when `disparadores` is false, and everything that is not an
                // index when it is true.
                if ((tipo == QLatin1String("index")) == disparadores) continue;
                try {
                    crearObjeto(a.get(), guardiaA, accionDe(tipo), nombre, f[2].toString());
                } catch (const DbError& e) {
                    r.messages << QStringLiteral("%1 %2: %3").arg(tipo, nombre, e.description());
                }
            }
        };
        // With the rows already in place, a unique index that meets duplicates merely fails and
        // leaves a message. Created earlier, it would have made the row copy itself fail.
        crearLosDe(false);
        // Counters stay above every number the rows hold.
        if (tablas.contains(QStringLiteral("_tesmira_counters"))) {
            for (auto& c : filas(a.get(), QStringLiteral("SELECT tbl, field FROM \"_tesmira_counters\""))) {
                const QString t = c[0].toString(), campo = c[1].toString();
                if (!tablas.contains(t)) continue;
                try {
                    // With `next` at 5 and 9 as the highest number, it becomes max(5, 10) = 10. In
                    // an empty table the inner query gives 1, so a higher `next` is kept.
                    execSql(a.get(), QStringLiteral("UPDATE \"_tesmira_counters\" SET next = max(next, (SELECT coalesce(max(%1), 0) + 1 "
                                                    "FROM %2)) WHERE tbl = %3")
                                         .arg(quoteId(campo), quoteId(t), quoteLiteral(t)));
                } catch (const DbError& e) {
                    r.messages << e.description();
                }
            }
        }
        crearLosDe(true);
        for (const char* p : {"application_id", "user_version"}) {
            // A failure here is passed over: the new file keeps its default for that number, and
            // the rows matter more.
            try {
                auto v = filas(de.get(), QStringLiteral("PRAGMA %1").arg(QLatin1String(p)))[0][0].toInt();
                guardiaA.pragma = p;
                execSql(a.get(), QStringLiteral("PRAGMA %1 = %2").arg(QLatin1String(p)).arg(v));
            } catch (const DbError&) {
            }
            guardiaA.pragma.clear();
        }
        execSql(a.get(), "COMMIT", destino);
    } catch (...) {
        // `destino` was created by this call, so removing it cannot delete somebody else's file.
        // Both connections are already closed by the unwinding.
        QFile::remove(destino);
        QFile::remove(destino + QStringLiteral("-journal"));
        throw;
    }
    sincronizar(destino);
    return r;
}

// Returns without touching anything when the file is sound. Otherwise the damaged file is kept
// beside the recovered one, and its name is given in `damagedCopy`.
RepairResult repairDatabase(const QString& ruta) {
    if (!QFileInfo::exists(ruta)) throwError(err::kFileNotFound, ruta);
    noAbiertaAqui(ruta);
    RepairResult r;
    IntegrityResult c = integrityCheck(ruta);
    if (c.ok) return r;
    // A file another program holds could not be read: that is no damage, and a
    // "recovery" from it would read nothing.
    if (c.error != 0 && DbError(c.error, QString()).isLocked()) throwError(c.error, ruta);
    r.wasDamaged = true;
    const QString temporal = ruta + QStringLiteral(".recuperando");
    // recoverDatabase refuses an existing target, and a journal left from an interrupted attempt
    // could be applied to the new file.
    QFile::remove(temporal);
    QFile::remove(temporal + QStringLiteral("-journal"));
    r.recovery = recoverDatabase(ruta, temporal);
    // Checked before the swap: if the recovered file is not sound, the damaged one stays where it
    // was.
    IntegrityResult nueva = integrityCheck(temporal);
    if (!nueva.ok) {
        QFile::remove(temporal);
        throwError(err::kDamaged, ruta, QStringLiteral("(la recuperación no dio una base de datos correcta)"));
    }
    r.damagedCopy = ruta + QStringLiteral(".dañada");
    // conservar deletes whatever has the name of the copy, so a copy from an earlier repair is
    // spared by adding the time to the new name.
    if (QFileInfo::exists(r.damagedCopy))
        r.damagedCopy += '.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    try {
        conservar(ruta, r.damagedCopy);
        sinDiario(ruta);
        renombrar(temporal, ruta);
    } catch (...) {
        QFile::remove(temporal);
        throw;
    }
    return r;
}

// Uses SQLite's backup interface, so the source may be in use meanwhile. The result takes the name
// `destino`, replacing an older file there, once it is complete and synced.
void backupDatabase(const QString& origen, const QString& destino) {
    if (!QFileInfo::exists(origen)) throwError(err::kFileNotFound, origen);
    const QString temporal = destino + QStringLiteral(".copiando");
    QFile::remove(temporal);
    int fd = ::open(QFile::encodeName(temporal).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throwError(err::kCannotOpen, destino);
    ::close(fd);
    try {
        {
            std::unique_ptr<Conexion> de = abrirParaLeer(origen);
            Conexion a(temporal, false);
            sqlite3_backup* b = sqlite3_backup_init(a.get(), "main", de->get(), "main");
            if (!b) throwSqlite(a.get(), sqlite3_errcode(a.get()), destino);
            int rc;
            int esperas = 0;
            // -1 asks for all pages in one step. A busy or locked source is tried again after 50
            // ms, at most 40 times, so these pauses add up to 2 seconds, besides any waiting
            // inside the step.
            while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++esperas > 40) break;
                sqlite3_sleep(50);
            }
            // Must be called after a failed step too, as it frees the backup object; the
            // connections cannot be closed properly before that.
            int fin = sqlite3_backup_finish(b);
            // Giving up on a busy source does not count as an error for sqlite3_backup_finish, so
            // `rc` has to be tested itself, and first.
            if (rc != SQLITE_DONE) throwSqlite(nullptr, rc == SQLITE_OK ? fin : rc, origen);
            if (fin != SQLITE_OK) throwSqlite(a.get(), fin, destino);
        }
        // Both connections are closed by now, so the file is final when it is synced and renamed.
        sincronizar(temporal);
        renombrar(temporal, destino);
    } catch (...) {
        QFile::remove(temporal);
        throw;
    }
}

}  // namespace tesmira::db
