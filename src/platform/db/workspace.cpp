// Workspaces (one SQLite connection with its databases attached), databases,
// transactions and the table writes shared by the recordsets.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QUrl>

#include "platform/db/interno.h"

namespace tesmira::db::detail {

namespace {

// A negative cache_size tells SQLite to count in KiB instead of pages, so this gives 16 MiB to
// each attached database whatever its page size; with 4 KiB pages that is about 4096 of them.
constexpr int kCachePaginas = -16384;  // KiB

// The pointers here own nothing: the WsState constructor adds itself and the destructor takes
// itself out. Being a function-local static, the list exists by the time the first workspace
// registers.
std::vector<WsState*>& registro() {
    static std::vector<WsState*> r;
    return r;
}

// A wait for another connection's lock: short, even steps up to busyMs, so a
// writer waiting behind a long operation gets in during its pauses.
int esperarOcupada(void* p, int veces) {
    // SQLite passes in veces how often it has already asked for the same lock. Returning 1 makes
    // it try again, 0 makes it give up with a busy error.
    auto* s = static_cast<WsState*>(p);
    const std::int64_t ahora =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The clock starts at the first call of each wait, so busyMs limits one wait and not the sum
    // of several. With busyMs at 0 the first call already gives up.
    if (veces == 0) s->busySince = ahora;
    if (ahora - s->busySince >= s->busyMs) return 0;
    // The first two pauses last 1 ms for locks that clear at once, later ones 5 ms. yieldToWriters
    // counts on this upper step, so raise its pause if this one grows.
    sqlite3_sleep(veces < 2 ? 1 : 5);
    return 1;
}

// Encoding keeps a "?", "#" or "%" in a file name from being read as URI syntax, while "/" stays
// as it is: "/datos/caja 1.db" becomes "file:/datos/caja%201.db?mode=rw". Neither mode creates a
// missing file.
QByteArray uriDe(const QString& ruta, bool soloLectura) {
    QByteArray abs = QFileInfo(ruta).absoluteFilePath().toUtf8();
    return "file:" + QUrl::toPercentEncoding(QString::fromUtf8(abs), "/") +
           (soloLectura ? "?mode=ro" : "?mode=rw");
}

// First column of the first row, or 0 when there is no row. The statement lives just for this
// call, so no cursor stays open behind it.
std::int64_t entero(sqlite3* db, const QString& sql, const QString& objeto) {
    OwnedStmt s(db, utf8(sql), false, objeto);
    return s.step(objeto) ? sqlite3_column_int64(s.get(), 0) : 0;
}

// Like entero, with an empty text when there is no row. The bytes belong to the statement and are
// copied into the QString before it is finalized.
QString texto(sqlite3* db, const QString& sql, const QString& objeto) {
    OwnedStmt s(db, utf8(sql), false, objeto);
    if (!s.step(objeto)) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
}

}  // namespace

// ------------------------------------------------------------ WsState

WsState::WsState() { registro().push_back(this); }

// closeAll runs while the object is still whole and registered; it leaves from then on through the
// registry, so parkEverywhere cannot meet a destroyed workspace.
WsState::~WsState() {
    closeAll();
    auto& r = registro();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// A null db is the mark of a closed workspace; closeAll sets it, and so does a failed opening of
// the main database.
void WsState::requireOpen() const {
    if (!db) throwError(err::kObjectClosed, {}, QStringLiteral("(espacio de trabajo cerrado)"));
}

// "main" stands for the first entry, because the first database attached is the one that opens the
// connection. It answers to its alias as well, through the loop below.
DbState* WsState::bySchema(const QString& schema) const {
    if (!dbs.empty() && schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) return dbs.front().get();
    for (auto& d : dbs)
        if (d->schema.compare(schema, Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

DbState* WsState::byAlias(const QString& alias) const {
    for (auto& d : dbs)
        if (d->alias.compare(alias, Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

// Compared exactly, as paths are case-sensitive here. Qt gives an empty canonical path for a file
// that does not exist, so an empty one must match nothing.
DbState* WsState::byCanonicalPath(const QString& canonical) const {
    if (canonical.isEmpty()) return nullptr;
    for (auto& d : dbs)
        if (d->canonicalPath == canonical) return d.get();
    return nullptr;
}

DbState* WsState::attach(const QString& ruta, const QString& alias, const OpenOptions& o, bool esVinculo) {
    static const QRegularExpression reAlias(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    // The alias becomes the schema name in SQL, and SQLite keeps "main" and "temp" for its own
    // schemas.
    if (!reAlias.match(alias).hasMatch() || alias.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 ||
        alias.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
        throwError(err::kInvalidArgument, ruta, QStringLiteral("(alias %1)").arg(alias));
    if (byAlias(alias)) throwError(err::kInvalidArgument, ruta, QStringLiteral("(alias %1 ya en uso)").arg(alias));
    QFileInfo fi(ruta);
    if (!fi.exists() || !fi.isFile()) throwError(err::kFileNotFound, ruta);
    // The canonical path resolves symbolic links, so the same file reached by two names is still
    // found to be open in this workspace.
    const QString canonica = fi.canonicalFilePath();
    if (byCanonicalPath(canonica)) throwError(err::kInvalidArgument, ruta, QStringLiteral("(ya abierta en este espacio)"));

    const QByteArray uri = uriDe(ruta, o.readOnly);
    const bool principal = db == nullptr;
    if (principal) {
        int flags = (o.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        sqlite3* h = nullptr;
        int rc = sqlite3_open_v2(uri.constData(), &h, flags, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 usually hands back a handle even on failure, and the error text
            // lives in it: it has to be read first and the handle closed afterwards.
            try {
                throwSqlite(h, rc, ruta);
            } catch (...) {
                sqlite3_close_v2(h);
                throw;
            }
        }
        db = h;
        // The main database answers to its alias in SQL too ("main" still works).
        mainNames.push_back(alias.toUtf8());
        // SQLite keeps this pointer without copying the name, so mainNames must hold the bytes for
        // as long as the connection is open.
        sqlite3_db_config(db, SQLITE_DBCONFIG_MAINDBNAME, mainNames.back().constData());
        sqlite3_extended_result_codes(db, 1);
        registerCollation(db);
        sqlite3_busy_handler(db, &esperarOcupada, this);
    } else {
        // SQLite does not change the journal mode or the synchronous level inside a transaction,
        // and the steps below set both.
        if (txDepth > 0) throwError(err::kInvalidArgument, ruta, QStringLiteral("(no se puede abrir dentro de una transacción)"));
        parkAll();
        OwnedStmt s(db, utf8(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteId(alias))), false, ruta);
        // The URI goes in as a parameter and needs no quoting. ATTACH understands it as a URI
        // because the main connection was opened with SQLITE_OPEN_URI.
        bindValue(db, s.get(), 1, Value(QString::fromUtf8(uri)));
        s.step(ruta);
    }
    auto d = std::make_unique<DbState>();
    d->ws = this;
    d->alias = alias;
    d->schema = alias;
    d->path = ruta;
    d->canonicalPath = canonica;
    d->readOnly = o.readOnly;
    d->exclusive = o.exclusive;
    d->linkAlias = esVinculo;
    d->handle.reset(new Database(d.get()));
    // The DbState stays at the same address when its unique_ptr moves into dbs, so r remains
    // valid.
    DbState* r = d.get();
    dbs.push_back(std::move(d));
    try {
        // Reading the schema proves the file is a database and not damaged.
        entero(db, QStringLiteral("SELECT count(*) FROM %1.sqlite_schema").arg(r->q()), ruta);
        // Index-order walks over a year's entries jump around the file.
        execSql(db, QStringLiteral("PRAGMA %1.cache_size = %2").arg(r->q()).arg(kCachePaginas), ruta);
        // A scratch file gives up durability for speed: the rollback journal stays in memory and
        // nothing is synced, so a crash in the middle of a write can leave the file damaged.
        if (!o.readOnly && o.scratch) {
            texto(db, QStringLiteral("PRAGMA %1.journal_mode = MEMORY").arg(r->q()), ruta);
            execSql(db, QStringLiteral("PRAGMA %1.synchronous = OFF").arg(r->q()), ruta);
        } else if (!o.readOnly) {
            QString modo = texto(db, QStringLiteral("PRAGMA %1.journal_mode").arg(r->q()), ruta);
            if (modo.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
                // Changing the mode needs the file to itself. If another connection is using it,
                // the error is dropped and the database works on in the mode it already has.
                try {
                    texto(db, QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(r->q()), ruta);
                } catch (const DbError&) {
                }
            }
        }
        if (o.exclusive) {
            execSql(db, QStringLiteral("PRAGMA %1.locking_mode = EXCLUSIVE").arg(r->q()), ruta);
            try {
                if (o.readOnly) {
                    entero(db, QStringLiteral("SELECT count(*) FROM %1.sqlite_schema").arg(r->q()), ruta);
                } else {
                    // In exclusive locking mode the lock outlives the transaction.
                    execSql(db, "BEGIN EXCLUSIVE", ruta);
                    execSql(db, "COMMIT", ruta);
                }
            } catch (const DbError& e) {
                // A lock held by somebody else at this point means the file is in use, which
                // callers get as an error of its own.
                if (e.number() == err::kLocked) throwError(err::kFileInUse, ruta);
                throw;
            }
        }
        r->ensureLoaded();
        // A database that is itself attached as a link does not have its own links activated here.
        if (!esVinculo) r->activateLinks();
    } catch (...) {
        dbs.pop_back();
        // A failed main database takes the connection with it, and the null db lets the next
        // attach start afresh. A failed secondary one is detached, leaving the rest of the
        // workspace open.
        if (principal) {
            sqlite3_close_v2(db);
            db = nullptr;
        } else {
            // An error from DETACH is swallowed so that the one that caused the clean-up reaches
            // the caller.
            try {
                execSql(db, QStringLiteral("DETACH DATABASE %1").arg(quoteId(alias)));
            } catch (const DbError&) {
            }
        }
        throw;
    }
    return r;
}

// Registers a recordset with an active cursor and queues one parkAll for the next turn of the
// event loop, so cursors do not stay live while the program is idle. Without a QCoreApplication
// nothing is queued, and parking is left to the explicit calls.
void WsState::noteLive(RecordsetImpl* r) {
    live.push_back(r);
    if (!parkQueued && QCoreApplication::instance()) {
        parkQueued = true;
        // The queued call holds a weak reference: it neither prolongs the life of the workspace
        // nor touches it once it is gone.
        std::weak_ptr<WsState> w = weak_from_this();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [w] {
                if (auto s = w.lock()) {
                    s->parkQueued = false;
                    s->parkAll();
                }
            },
            Qt::QueuedConnection);
    }
}

// A recordset that is not in the list is simply ignored.
void WsState::noteParked(RecordsetImpl* r) {
    auto it = std::find(live.begin(), live.end(), r);
    if (it != live.end()) live.erase(it);
}

void WsState::parkAll() {
    // Walks a copy, because parking a recordset may take it out of live through noteParked, which
    // would invalidate the iteration.
    auto copia = live;
    for (RecordsetImpl* r : copia) r->park();
    live.clear();
}

// Covers the workspaces of the whole process: a commit in rollback-journal mode must wait for
// readers of the file, including those on this process's other connections.
void WsState::parkEverywhere() {
    for (WsState* w : registro()) w->parkAll();
}

// Lets go of cursors and cached statements before closing, since sqlite3_close_v2 keeps a
// connection alive while statements remain on it. Calling it again does nothing.
void WsState::closeAll() {
    if (!db) return;
    parkAll();
    clearExecCache();
    readCache.clear();
    for (auto& d : dbs) {
        d->closed = true;
        for (auto& t : d->tables) t->stmts.reset();
        d->versionSt = OwnedStmt();
        // The DbState moves to closedDbs instead of being destroyed, so Database references
        // already handed out stay valid and report kObjectClosed through the closed flag.
        closedDbs.push_back(std::move(d));
    }
    dbs.clear();
    sqlite3_close_v2(db);
    db = nullptr;
    txDepth = 0;
}

bool rutaAbiertaEnProceso(const QString& canonica) {
    if (canonica.isEmpty()) return false;
    for (WsState* w : registro())
        if (w->byCanonicalPath(canonica)) return true;
    return false;
}

// ------------------------------------------------------------ ImplicitTxn

ImplicitTxn::ImplicitTxn(WsState* ws, bool unaSentencia) : ws_(ws) {
    // Runs before the transaction opens, on all three paths below.
    ws_->beforeWrite();
    if (ws_->txDepth == 0) {
        // IMMEDIATE takes the write lock at the start. What the writer then reads, such as the
        // next counter or the row to compare, cannot be changed by another connection before the
        // commit.
        execSql(ws_->db, "BEGIN IMMEDIATE");
        own_ = true;
    } else if (unaSentencia) {
        // Inside an open transaction a single statement needs no savepoint, as SQLite undoes a
        // failed statement by itself. Marked done, this object does nothing more in commit or in
        // the destructor.
        done_ = true;
    } else {
        execSql(ws_->db, "SAVEPOINT tesmira_implicita");
    }
}

void ImplicitTxn::commit() {
    if (done_) return;
    // If this throws, done_ stays false and the destructor rolls the work back.
    execSql(ws_->db, own_ ? "COMMIT" : "RELEASE tesmira_implicita");
    done_ = true;
}

// Undoes whatever was not committed, which is how an exception in the middle of a write leaves no
// half-done change. After some errors SQLite has already rolled back by itself; autocommit is then
// on and there is nothing left to undo.
ImplicitTxn::~ImplicitTxn() {
    if (done_ || !ws_->db) return;
    try {
        if (own_) {
            if (!sqlite3_get_autocommit(ws_->db)) execSql(ws_->db, "ROLLBACK");
        } else if (!sqlite3_get_autocommit(ws_->db)) {
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE
            // after it takes it off.
            execSql(ws_->db, "ROLLBACK TO tesmira_implicita");
            execSql(ws_->db, "RELEASE tesmira_implicita");
        }
    } catch (const DbError&) {
    }
}

// ------------------------------------------------------------ TableWriter

TableWriter::TableWriter(WsState* ws, std::shared_ptr<TableInfo> t) : ws_(ws), t_(std::move(t)) {
    if (t_->db->closed) throwError(err::kObjectClosed, t_->def.name);
}

// Looks for Nulls in the fields of primary and required indexes, with values in table field order.
// The counter field is exempt because insert fills it in after this check.
void TableWriter::checkKeys(const std::vector<Value>& values) const {
    for (const IndexDef& ix : t_->def.indexes) {
        if (!ix.primary && !ix.required) continue;
        for (const IndexField& c : ix.fields) {
            int p = t_->field(c.name);
            if (p >= 0 && p != t_->counter && values[p].isNull())
                throwError(err::kNullInIndex, t_->def.name, QStringLiteral("(campo %1 del índice %2)").arg(c.name, ix.name));
        }
    }
}

// Gives the next counter value without reserving it, so it holds only under the write lock insert
// has taken. The catalogue's row comes first; without one the value is the highest in the table
// plus one, which makes 1 for an empty table and 8 after 3 and 7. Returns 0 for a table with no
// counter.
std::int64_t TableWriter::peekCounter() {
    const TableInfo& t = *t_;
    if (t.counter < 0) return 0;
    sqlite3* db = ws_->db;
    TableStmts& st = t.st();
    if (t.db->hasCatalogue) {
        if (!st.seed)
            st.seed = OwnedStmt(db, utf8(QStringLiteral("SELECT next FROM %1.\"_tesmira_counters\" WHERE tbl = ?").arg(t.db->q())));
        bindValue(db, st.seed.get(), 1, Value(t.def.name));
        bool fila = st.seed.step(t.def.name);
        std::int64_t n = fila ? sqlite3_column_int64(st.seed.get(), 0) : 0;
        // The value is copied out before the reset, which ends the read and frees the statement
        // for its next use.
        st.seed.reset();
        if (fila) return n;
    }
    if (!st.maxCounter)
        st.maxCounter = OwnedStmt(db, "SELECT coalesce(max(" + utf8(quoteId(t.def.fields[t.counter].name)) + "), 0) + 1 FROM " +
                                          utf8(t.qualified()));
    st.maxCounter.step(t.def.name);
    std::int64_t n = sqlite3_column_int64(st.maxCounter.get(), 0);
    st.maxCounter.reset();
    return n;
}

// Expects one value per table field, in definition order, and returns the new rowid. A Null
// counter is replaced in values itself, so the caller sees the number assigned.
std::int64_t TableWriter::insert(std::vector<Value>& values, const std::vector<char>&) {
    const TableInfo& t = *t_;
    if (t.db->readOnly) throwError(err::kReadOnly, t.def.name);
    checkKeys(values);
    sqlite3* db = ws_->db;
    // When this holds, the insert needs a second statement to raise the stored counter. The two
    // must succeed or fail together, hence the savepoint requested in the next line.
    const bool subeContador = t.counter >= 0 && !t.counterTriggers && t.db->hasCatalogue;
    ImplicitTxn tx(ws_, !subeContador);
    if (t.counter >= 0 && values[t.counter].isNull()) values[t.counter] = Value(static_cast<long long>(peekCounter()));
    TableStmts& st = t.st();
    if (!st.insert) {
        QByteArray marcas;
        for (size_t i = 0; i < t.def.fields.size(); ++i) marcas += i ? ", ?" : "?";
        st.insert = OwnedStmt(db, "INSERT INTO " + utf8(t.qualified()) + " (" + t.columnList + ") VALUES (" + marcas + ")");
    }
    for (size_t i = 0; i < values.size(); ++i) bindValue(db, st.insert.get(), static_cast<int>(i) + 1, values[i]);
    st.insert.step(t.def.name);
    st.insert.reset();
    std::int64_t rowid = sqlite3_last_insert_rowid(db);
    if (subeContador) {
        if (!st.raiseCounter)
            st.raiseCounter = OwnedStmt(db, utf8(QStringLiteral("INSERT INTO %1.\"_tesmira_counters\" (tbl, field, next) VALUES (?, ?, ?) "
                                                                "ON CONFLICT (tbl) DO UPDATE SET next = max(next, excluded.next)")
                                                     .arg(t.db->q())));
        // The stored next value only moves up. With next at 8, an explicit 20 raises it to 21,
        // while an explicit 3 offers 4 and leaves it at 8.
        bindAll(db, st.raiseCounter.get(), {t.def.name, t.def.fields[t.counter].name, values[t.counter].toInt() + 1});
        st.raiseCounter.step(t.def.name);
        st.raiseCounter.reset();
    }
    tx.commit();
    return rowid;
}

// Returns false, leaving out untouched, when the row is gone. Each column is read by its catalogue
// type, so values from two reads have the same kinds and can be compared with Value's strict
// equality.
bool TableWriter::read(std::int64_t rowid, std::vector<Value>& out) {
    const TableInfo& t = *t_;
    sqlite3* db = ws_->db;
    TableStmts& st = t.st();
    if (!st.read) st.read = OwnedStmt(db, "SELECT " + t.columnList + " FROM " + utf8(t.qualified()) + " WHERE rowid = ?");
    sqlite3_bind_int64(st.read.get(), 1, rowid);
    bool fila = st.read.step(t.def.name);
    if (fila) {
        out.resize(t.def.fields.size());
        for (size_t i = 0; i < t.def.fields.size(); ++i)
            out[i] = readColumn(st.read.get(), static_cast<int>(i), t.def.fields[i].type);
    }
    st.read.reset();
    return fila;
}

// cols maps each position of original to a table field; a negative entry has no field in this
// table and is skipped. Raises kRecordDeleted for a missing row and kDataChanged for the first
// field that differs.
void TableWriter::checkUnchanged(std::int64_t rowid, const std::vector<int>& cols, const std::vector<Value>& original) {
    std::vector<Value> ahora;
    if (!read(rowid, ahora)) throwError(err::kRecordDeleted, t_->def.name);
    for (size_t k = 0; k < cols.size(); ++k)
        if (cols[k] >= 0 && ahora[cols[k]] != original[k]) throwError(err::kDataChanged, t_->def.name);
}

// Writes just the dirty fields, after checking that the row still holds the original values. The
// vectors run in parallel: position k of original, now and dirty belongs to the table field
// cols[k].
void TableWriter::update(std::int64_t rowid, const std::vector<int>& cols, const std::vector<Value>& original,
                         const std::vector<Value>& now, const std::vector<char>& dirty) {
    const TableInfo& t = *t_;
    if (t.db->readOnly) throwError(err::kReadOnly, t.def.name);
    sqlite3* db = ws_->db;
    ImplicitTxn tx(ws_);
    std::vector<Value> fila;
    // Reads and compares inside the transaction, so no other connection can write to the row
    // between this check and the UPDATE. Fields that are not being written are compared too.
    if (!read(rowid, fila)) throwError(err::kRecordDeleted, t.def.name);
    for (size_t k = 0; k < cols.size(); ++k)
        if (cols[k] >= 0 && fila[cols[k]] != original[k]) throwError(err::kDataChanged, t.def.name);
    std::string clave;
    std::vector<int> escribir;
    std::vector<const Value*> valores;
    for (size_t k = 0; k < cols.size(); ++k) {
        if (!dirty[k] || cols[k] < 0) continue;
        // A counter marked dirty is accepted as long as its value is the same.
        if (cols[k] == t.counter && now[k] != original[k])
            throwError(err::kFieldNotUpdatable, t.def.name, t.def.fields[cols[k]].name);
        // fila turns into the row as it will be after the update, which is what checkKeys has to
        // examine: a required index may mix written and unwritten fields.
        fila[cols[k]] = now[k];
        escribir.push_back(cols[k]);
        valores.push_back(&now[k]);
        // Fields 2 and 5 give the key "2,5,". The comma keeps fields 1 and 2 apart from field 12.
        clave += std::to_string(cols[k]) + ',';
    }
    if (escribir.empty()) {
        tx.commit();
        return;
    }
    checkKeys(fila);
    TableStmts& st = t.st();
    // One prepared UPDATE is kept for each list of written fields, so repeated edits of the same
    // fields skip the preparation.
    auto it = st.update.find(clave);
    if (it == st.update.end()) {
        QByteArray sql = "UPDATE " + utf8(t.qualified()) + " SET ";
        for (size_t k = 0; k < escribir.size(); ++k) {
            if (k) sql += ", ";
            sql += utf8(quoteId(t.def.fields[escribir[k]].name)) + " = ?";
        }
        sql += " WHERE rowid = ?";
        it = st.update.emplace(clave, OwnedStmt(db, sql)).first;
    }
    sqlite3_stmt* s = it->second.get();
    for (size_t k = 0; k < valores.size(); ++k) bindValue(db, s, static_cast<int>(k) + 1, *valores[k]);
    // The rowid takes the parameter after the last value: with three fields written, number 4.
    sqlite3_bind_int64(s, static_cast<int>(valores.size()) + 1, rowid);
    it->second.step(t.def.name);
    it->second.reset();
    tx.commit();
}

void TableWriter::remove(std::int64_t rowid) {
    const TableInfo& t = *t_;
    if (t.db->readOnly) throwError(err::kReadOnly, t.def.name);
    sqlite3* db = ws_->db;
    ImplicitTxn tx(ws_);
    TableStmts& st = t.st();
    if (!st.remove) st.remove = OwnedStmt(db, "DELETE FROM " + utf8(t.qualified()) + " WHERE rowid = ?");
    sqlite3_bind_int64(st.remove.get(), 1, rowid);
    st.remove.step(t.def.name);
    st.remove.reset();
    // No row deleted means the record had already gone. The exception leaves before commit, so tx
    // undoes the transaction or savepoint it opened.
    if (sqlite3_changes(db) == 0) throwError(err::kRecordDeleted, t.def.name);
    tx.commit();
}

}  // namespace tesmira::db::detail

// ------------------------------------------------------------ public classes

namespace tesmira::db {

using namespace detail;

Database::~Database() = default;

QString Database::alias() const { return s_->alias; }
QString Database::schema() const { return s_->schema; }
QString Database::path() const { return s_->path; }
bool Database::isReadOnly() const { return s_->readOnly; }
// Needs a living Workspace: its destructor sets owner to null.
Workspace& Database::workspace() const { return *s_->ws->owner; }

// The statement runs on the workspace's shared connection, so it can name tables of the other
// attached databases too.
std::int64_t Database::execute(const QString& sql, const Params& parametros) {
    if (s_->closed) throwError(err::kObjectClosed, s_->path);
    return s_->ws->owner->execute(sql, parametros);
}

Recordset Database::openTable(const QString& tabla, const QString& indice, LockEdits bloqueo) {
    if (s_->closed) throwError(err::kObjectClosed, s_->path);
    s_->ws->requireOpen();
    auto t = s_->data(tabla);
    return Recordset(openTableRs(s_->ws->shared_from_this(), t, indice, bloqueo));
}

Recordset Database::openRecordset(const QString& sql, const Params& parametros, RecordsetType tipo) {
    if (s_->closed) throwError(err::kObjectClosed, s_->path);
    return s_->ws->owner->openRecordset(sql, parametros, tipo);
}

Workspace::Workspace() : s_(std::make_shared<WsState>()) { s_->owner = this; }

// Closes explicitly because the state is shared and can outlive this object; the owner pointer is
// cleared so that it does not point to a destroyed Workspace.
Workspace::~Workspace() {
    s_->closeAll();
    s_->owner = nullptr;
}

void Workspace::createDatabase(const QString& ruta) {
    if (QFileInfo::exists(ruta)) throwError(err::kDatabaseExists, ruta);
    // O_EXCL makes the creation itself fail if the file has appeared since the check above, so an
    // existing file is not overwritten. SQLite accepts the resulting empty file as a new database,
    // and only the current user can read or write it.
    int fd = ::open(QFile::encodeName(ruta).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        int e = errno;
        if (e == EEXIST) throwError(err::kDatabaseExists, ruta);
        if (e == ENOENT) throwError(err::kFileNotFound, ruta);
        if (e == EACCES || e == EPERM) throwError(err::kCannotOpen, ruta);
        if (e == ENOSPC) throwError(err::kDiskFull, ruta);
        throwError(err::kDiskError, ruta);
    }
    ::close(fd);
    try {
        // This workspace is local to the try block, so on an error its connection is closed before
        // the handler removes the file.
        Workspace ws;
        Database& d = ws.openDatabase(ruta, QStringLiteral("nueva"));
        ImplicitTxn tx(ws.s_.get());
        d.s_->ensureCatalogue();
        tx.commit();
    } catch (...) {
        QFile::remove(ruta);
        throw;
    }
}

Database& Workspace::openDatabase(const QString& ruta, const QString& alias, const OpenOptions& opciones) {
    return *s_->attach(ruta, alias, opciones, false)->handle;
}

Database& Workspace::database(const QString& alias) const {
    DbState* d = s_->byAlias(alias);
    if (!d) throwError(err::kItemNotFound, alias);
    return *d->handle;
}

bool Workspace::hasDatabase(const QString& alias) const { return s_->byAlias(alias) != nullptr; }

void Workspace::closeDatabase(const QString& alias) {
    DbState* d = s_->byAlias(alias);
    if (!d) throwError(err::kItemNotFound, alias);
    // SQLite cannot detach the main database, so closing the first one closes the whole workspace
    // with everything attached.
    if (d == s_->dbs.front().get()) {
        close();
        return;
    }
    if (s_->txDepth > 0) throwError(err::kInvalidArgument, d->path, QStringLiteral("(dentro de una transacción)"));
    // DETACH is refused while a statement is still reading from the database, so cursors and
    // cached statements go first. If it fails all the same, the entry stays in dbs, still open.
    s_->parkAll();
    s_->clearExecCache();
    s_->readCache.clear();
    execSql(s_->db, QStringLiteral("DETACH DATABASE %1").arg(d->q()), d->path);
    for (auto it = s_->dbs.begin(); it != s_->dbs.end(); ++it) {
        if (it->get() == d) {
            d->closed = true;
            for (auto& t : d->tables) t->stmts.reset();
            d->versionSt = OwnedStmt();
            s_->closedDbs.push_back(std::move(*it));
            s_->dbs.erase(it);
            break;
        }
    }
}

void Workspace::close() { s_->closeAll(); }

bool Workspace::isOpen() const { return s_->isOpen(); }

// The outermost level is a real transaction and the inner ones are savepoints named after the
// depth before the call: the second beginTrans creates nivel1. The depth rises only once the SQL
// has succeeded.
void Workspace::beginTrans() {
    s_->requireOpen();
    WsState::parkEverywhere();
    if (s_->txDepth == 0) {
        execSql(s_->db, "BEGIN IMMEDIATE");
    } else {
        execSql(s_->db, QStringLiteral("SAVEPOINT nivel%1").arg(s_->txDepth));
    }
    ++s_->txDepth;
}

void Workspace::commitTrans() {
    s_->requireOpen();
    if (s_->txDepth == 0) throwError(err::kNoTransaction);
    // Autocommit being on while a level is counted means SQLite has already rolled everything back
    // after an error. The depth is set to 0 and the caller is told, so that lost work does not
    // pass for committed.
    if (sqlite3_get_autocommit(s_->db)) {
        s_->txDepth = 0;
        throwError(err::kNoTransaction, {}, QStringLiteral("(la transacción se deshizo por un error anterior)"));
    }
    WsState::parkEverywhere();
    if (s_->txDepth == 1) {
        execSql(s_->db, "COMMIT");
    } else {
        // Closing level 2 releases nivel1, the savepoint created when the depth was 1.
        execSql(s_->db, QStringLiteral("RELEASE nivel%1").arg(s_->txDepth - 1));
    }
    --s_->txDepth;
}

void Workspace::rollback() {
    s_->requireOpen();
    if (s_->txDepth == 0) throwError(err::kNoTransaction);
    WsState::parkEverywhere();
    ++s_->changes;
    // SQLite has already undone the transaction, which is what the caller wanted, so this is no
    // error here; all levels end together.
    if (sqlite3_get_autocommit(s_->db)) {
        s_->txDepth = 0;
        return;
    }
    if (s_->txDepth == 1) {
        execSql(s_->db, "ROLLBACK");
    } else {
        execSql(s_->db, QStringLiteral("ROLLBACK TO nivel%1").arg(s_->txDepth - 1));
        execSql(s_->db, QStringLiteral("RELEASE nivel%1").arg(s_->txDepth - 1));
    }
    --s_->txDepth;
}

int Workspace::transactionLevel() const { return s_->txDepth; }

// Runs the statement to its end, discarding any rows, and returns the number of changed rows, or 0
// for a read-only statement. Prepared statements are cached by their exact text.
std::int64_t Workspace::execute(const QString& sql, const Params& parametros) {
    s_->requireOpen();
    sqlite3* db = s_->db;
    const OwnedStmt* st = s_->lastExec;
    // The same string data (not merely equal text) is surely the same statement
    // while it is held here; data the string does not own (literals, raw data)
    // takes the look-up.
    if (!st || !sql.data_ptr().isMutable() || sql.constData() != s_->lastExecSql.constData() ||
        sql.size() != s_->lastExecSql.size()) {
        const std::string clave = sql.toStdString();
        auto it = s_->execCache.find(clave);
        if (it == s_->execCache.end()) {
            // A full cache is emptied whole, which keeps it to 64 statements without tracking
            // their use.
            if (s_->execCache.size() >= 64) s_->clearExecCache();
            it = s_->execCache.emplace(clave, OwnedStmt(db, QByteArray::fromStdString(clave))).first;
        }
        st = &it->second;
        s_->lastExec = st;
        s_->lastExecSql = sql;
    }
    const OwnedStmt& s = *st;
    // Declared before the clean-up, so that the texts outlive the bindings.
    std::vector<QByteArray> textos;
    // Resets the statement on every way out, exceptions included, so the cached copy holds no lock
    // and is ready for the next run.
    struct Limpieza {
        const OwnedStmt& s;
        ~Limpieza() { s.reset(); }
    } limpieza{s};
    // A statement of this cache holds no bindings between runs (each run ends
    // in a reset that clears them), so its Nulls need no binding.
    bindAll(db, s.get(), parametros, 1, &textos, true);
    const bool lectura = sqlite3_stmt_readonly(s.get());
    // Asked of SQLite rather than judged from the text; read-only statements skip the preparation
    // for a write.
    if (!lectura) s_->beforeWrite();
    while (s.step()) {
    }
    return lectura ? 0 : sqlite3_changes64(db);
}

Recordset Workspace::openRecordset(const QString& sql, const Params& parametros, RecordsetType tipo) {
    s_->requireOpen();
    return Recordset(openQueryRs(s_, sql, parametros, tipo));
}

void Workspace::setBusyTimeout(int ms) { s_->busyMs = ms; }

void Workspace::yieldToWriters() {
    // Longer than a waiting writer's step (esperarOcupada), short beside a group.
    constexpr int kTurnoMs = 15;
    // A waiting writer tries at least about every 5 ms, so 15 ms gives it some three chances.
    // Inside a transaction the lock would stay held during the pause, so none is made.
    if (s_->txDepth == 0) std::this_thread::sleep_for(std::chrono::milliseconds(kTurnoMs));
}

void Workspace::releaseCursors() { s_->parkAll(); }

// The connection still belongs to the workspace: callers must not close it, and get null once the
// workspace is closed.
sqlite3* Workspace::handle() const { return s_->db; }

}  // namespace tesmira::db
