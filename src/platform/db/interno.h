#pragma once
// Internals of the database layer, shared by its .cpp files only.
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

namespace tesmira::db::detail {

// ---------------------------------------------------------------- helpers

QByteArray utf8(const QString& s);
QString quoteId(const QString& id);
QString quoteLiteral(const QString& s);

// Throws the DbError of an SQLite failure. `objeto` names the table or file.
[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& objeto = {});
[[noreturn]] void throwError(long numero, const QString& objeto = {}, const QString& detalle = {});

// sqlite3_exec of a statement without parameters; throws on failure.
void execSql(sqlite3* db, const QString& sql, const QString& objeto = {});
void execSql(sqlite3* db, const char* sql, const QString& objeto = {});

// Binds a value as it is (no column conversion).
// `textos`: when given, texts are bound without a copy of SQLite's own from
// buffers kept there; the caller keeps them until the statement is reset
// with its bindings cleared.
void bindValue(sqlite3* db, sqlite3_stmt* s, int i, const Value& v, std::vector<QByteArray>* textos = nullptr);
// `limpio`: the statement holds no bindings yet, so Null values are not bound.
void bindAll(sqlite3* db, sqlite3_stmt* s, const Params& p, int desde = 1, std::vector<QByteArray>* textos = nullptr,
             bool limpio = false);
// Reads a column by the field type of the catalogue.
Value readColumn(sqlite3_stmt* s, int col, FieldType tipo);
Value readValue(sqlite3_value* v, FieldType tipo);
// Reads a column of unknown type by its storage class.
Value readUntyped(sqlite3_stmt* s, int col);
Value readUntyped(sqlite3_value* v);

// A value of a kind that fits in eight bytes (Null, Bool, Int, Double, Money,
// Date), kept without a Value: sets of rows hold their fields so.
struct Celda {
    Value::Kind kind = Value::Kind::Null;
    std::int64_t bits = 0;  // 0 or 1, the number, the double's bits, ten-thousandths, Julian day

    Value valor() const {
        switch (kind) {
            case Value::Kind::Bool: return Value(bits != 0);
            case Value::Kind::Int: return Value(static_cast<long long>(bits));
            case Value::Kind::Double: return Value(std::bit_cast<double>(bits));
            case Value::Kind::Money: return Value(Moneda::desdeDiezmilesimas(bits));
            case Value::Kind::Date: return Value(QDate::fromJulianDay(bits));
            default: return Value();
        }
    }
    // False (c unchanged) for a text, a date with time or bytes.
    static bool de(const Value& v, Celda& c);
};
// The value readValue gives, when it is of a kind a Celda holds; false for
// the others, which readValue makes.
bool readCell(sqlite3_value* v, FieldType tipo, Celda& c);
// A value converted for a field (the rules of valor.h); throws.
Value coerce(const FieldDef& f, const Value& v, const QString& tabla);

// A prepared statement owned by its user; finalized on destruction.
class OwnedStmt {
public:
    OwnedStmt() = default;
    OwnedStmt(sqlite3* db, const QByteArray& sql, bool persistente = true, const QString& objeto = {});
    ~OwnedStmt();
    OwnedStmt(OwnedStmt&& o) noexcept : s_(o.s_), db_(o.db_) { o.s_ = nullptr; }
    OwnedStmt& operator=(OwnedStmt&& o) noexcept;
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    // Resets and clears the bindings.
    void reset() const;
    // true: a row; false: done. Throws (and resets) on failure.
    bool step(const QString& objeto = {}) const;

private:
    sqlite3_stmt* s_ = nullptr;
    sqlite3* db_ = nullptr;
};

// ---------------------------------------------------------------- catalogue

struct DbState;

// Statements of the writes to one table, prepared on first use.
struct TableStmts {
    OwnedStmt insert, read, remove, seed, maxCounter, raiseCounter;
    std::unordered_map<std::string, OwnedStmt> update;
};

struct TableInfo {
    DbState* db = nullptr;         // database whose catalogue lists it
    TableDef def;                  // fields in column order
    std::vector<QString> indexSql; // SQLite index names, parallel to def.indexes
    int counter = -1;              // position of the COUNTER field
    bool counterTriggers = false;  // the layer's triggers number and seed it
    QByteArray columnList;         // "\"a\", \"b\"" in field order
    QHash<QString, int> byName;    // nameKey → field position

    // Linked tables: where the rows are.
    std::shared_ptr<TableInfo> target() const;
    QString linkTable;             // table name in the target file
    QString linkPath;

    QString schema() const;        // of the table holding the rows
    QString qualified() const;     // "schema"."table" of the rows
    int field(const QString& nombre) const { return byName.value(nameKey(nombre), -1); }

    mutable std::unique_ptr<TableStmts> stmts;
    TableStmts& st() const {
        if (!stmts) stmts = std::make_unique<TableStmts>();
        return *stmts;
    }
};

struct DbState {
    WsState* ws = nullptr;
    std::unique_ptr<Database> handle;
    QString alias, schema, path, canonicalPath;
    bool readOnly = false;
    bool exclusive = false;
    bool linkAlias = false;  // attached only to serve a linked table
    bool closed = false;     // detached or its workspace closed

    std::vector<std::shared_ptr<TableInfo>> tables;
    std::int64_t schemaVersion = -1;
    OwnedStmt versionSt;  // PRAGMA schema_version, kept
    bool hasCatalogue = false;

    QString q() const { return quoteId(schema); }
    // Reloads the definitions when the file's schema changed.
    void ensureLoaded();
    void reload();
    std::shared_ptr<TableInfo> find(const QString& nombre);
    std::shared_ptr<TableInfo> get(const QString& nombre);  // 3078 when absent
    // The table holding the rows (follows links).
    std::shared_ptr<TableInfo> data(const QString& nombre);
    void ensureCatalogue();
    void activateLinks();
};

// ---------------------------------------------------------------- workspace

// A kept snapshot query and the fields it gave, valid while the statement
// was not prepared again and no catalogue was reloaded.
struct ConsultaGuardada {
    OwnedStmt stmt;
    bool conCampos = false;
    std::uint64_t catalogos = 0;
    int repreparada = 0;
    std::vector<FieldInfo> campos;
    std::vector<bool> tipado;
    QHash<QString, int> porNombre;
};

class RecordsetImpl;

struct WsState : std::enable_shared_from_this<WsState> {
    sqlite3* db = nullptr;
    // SQLite keeps a pointer to the main database's name while the connection
    // (or a closed one still finishing its statements) lives.
    std::deque<QByteArray> mainNames;
    std::vector<std::unique_ptr<DbState>> dbs;  // dbs[0] is main
    // Closed databases stay here: recordsets may still point at them.
    std::vector<std::unique_ptr<DbState>> closedDbs;
    std::unordered_map<std::string, OwnedStmt> execCache;
    // The statement execute ran last and the text it was given: a batch
    // passes the same text for every row and finds it without a look-up.
    QString lastExecSql;
    const OwnedStmt* lastExec = nullptr;
    void clearExecCache() {
        execCache.clear();
        lastExecSql.clear();
        lastExec = nullptr;
    }
    // Read-only queries of snapshots, which read all their rows at once and
    // leave the statement reset.
    std::unordered_map<std::string, ConsultaGuardada> readCache;
    // Bumped whenever a database's definitions are read again.
    std::uint64_t catalogueGen = 0;
    int txDepth = 0;
    std::uint64_t changes = 0;  // bumped by every write of this workspace
    std::vector<RecordsetImpl*> live;
    bool parkQueued = false;
    int busyMs = 2000;
    std::int64_t busySince = 0;  // steady-clock ms when the current wait began
    int linkCounter = 0;
    Workspace* owner = nullptr;

    WsState();
    ~WsState();

    bool isOpen() const { return db != nullptr; }
    void requireOpen() const;
    DbState* bySchema(const QString& schema) const;
    DbState* byAlias(const QString& alias) const;
    DbState* byCanonicalPath(const QString& canonical) const;
    DbState* attach(const QString& ruta, const QString& alias, const OpenOptions& o, bool esVinculo);

    void noteLive(RecordsetImpl* r);
    void noteParked(RecordsetImpl* r);
    void parkAll();
    // Every workspace of the process (their open statements would block this
    // one's writes on the same files).
    static void parkEverywhere();
    void beforeWrite() { parkEverywhere(); ++changes; }
    void closeAll();
};

// True when a workspace of this process has the file open.
bool rutaAbiertaEnProceso(const QString& canonica);

// A write transaction of its own when the caller has none.
class ImplicitTxn {
public:
    // `unaSentencia`: the write is one statement, which SQLite already makes
    // atomic; inside the caller's transaction no savepoint is opened for it
    // (a savepoint per row journals every touched page again).
    explicit ImplicitTxn(WsState* ws, bool unaSentencia = false);
    ~ImplicitTxn();
    void commit();

private:
    WsState* ws_;
    bool own_ = false;
    bool done_ = false;
};

// Writes to one table, with the layer's checks (sizes, null keys, counters,
// optimistic locking).
class TableWriter {
public:
    TableWriter(WsState* ws, std::shared_ptr<TableInfo> t);
    // values/set: one per field of the table. Returns the rowid; the counter
    // value given to the row is written back into values.
    std::int64_t insert(std::vector<Value>& values, const std::vector<char>& set);
    // cols: field positions compared and written; original: their values as
    // read; now/dirty: the new values.
    void update(std::int64_t rowid, const std::vector<int>& cols, const std::vector<Value>& original,
                const std::vector<Value>& now, const std::vector<char>& dirty);
    void remove(std::int64_t rowid);
    // The row's values (all fields), or false when it is gone.
    bool read(std::int64_t rowid, std::vector<Value>& out);
    // The number the next new row would get.
    std::int64_t peekCounter();
    // 3197 when the row differs from `original` on `cols`; 3167 when gone.
    void checkUnchanged(std::int64_t rowid, const std::vector<int>& cols, const std::vector<Value>& original);

private:
    void checkKeys(const std::vector<Value>& values) const;
    WsState* ws_;
    std::shared_ptr<TableInfo> t_;
};

// ---------------------------------------------------------------- recordsets

class RecordsetImpl {
public:
    RecordsetImpl(std::shared_ptr<WsState> ws, RecordsetType tipo);
    virtual ~RecordsetImpl();

    std::shared_ptr<WsState> ws;
    RecordsetType type;
    bool closed = false;
    bool noMatch = false;
    Bookmark lastMod;
    std::vector<FieldInfo> fields;
    QHash<QString, int> byName;

    EditMode mode = EditMode::None;
    std::vector<Value> buf;
    std::vector<char> dirty;
    std::vector<Value> orig;

    void setFields(std::vector<FieldInfo> f);
    void requireOpen() const;
    int fieldOrThrow(const QString& nombre) const;

    virtual QString name() const = 0;
    virtual bool updatable() const = 0;
    virtual bool bof() = 0;
    virtual bool eof() = 0;
    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual std::int64_t recordCount() = 0;
    virtual Value current(int i) = 0;  // current row, not the buffer
    virtual void setNoCurrent() = 0;
    virtual Bookmark bookmark() = 0;
    virtual void setBookmark(const Bookmark& b) = 0;
    virtual std::unique_ptr<RecordsetImpl> clone() = 0;
    virtual void requery() = 0;
    virtual void park() {}

    virtual QString index() const { return {}; }
    virtual void setIndex(const QString&);
    virtual void seek(const QString&, const Params&);
    virtual int absolutePosition() { return -1; }
    virtual void setAbsolutePosition(int);

    virtual void addNew();
    virtual void edit();
    virtual void update();
    virtual void cancelUpdate();
    virtual void deleteRecord();
    void setValue(int i, const Value& v);
    // Read once a field at a time: the caller has checked that the set is open.
    Value value(int i);

protected:
    void cancelEdit() { mode = EditMode::None; }
    // For updatable types.
    virtual std::shared_ptr<TableInfo> baseTable() const { return nullptr; }
    virtual std::vector<int> baseColumns() const { return {}; }  // field → base column
    virtual void afterInsert(std::int64_t) {}
    virtual void afterUpdate() {}
    virtual void afterDelete() {}
    virtual std::int64_t currentRowid() { return 0; }
    virtual void materialize() {}
    // Forgets the copy of the current row, so that the next read or Edit takes the
    // row as it now stands in the database.
    virtual void rereadCurrent() {}
    LockEdits lockEdits = LockEdits::Optimistic;
};

std::unique_ptr<RecordsetImpl> openTableRs(std::shared_ptr<WsState> ws, std::shared_ptr<TableInfo> t,
                                           const QString& indice, LockEdits bloqueo);
std::unique_ptr<RecordsetImpl> openQueryRs(std::shared_ptr<WsState> ws, const QString& sql, const Params& p,
                                           RecordsetType tipo);

}  // namespace tesmira::db::detail
