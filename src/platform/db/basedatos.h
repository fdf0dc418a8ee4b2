#pragma once
// The database layer: Jet/DAO-like workspaces, databases and recordsets over
// SQLite. Include this header; it brings in values, errors and definitions.
//
//     using namespace tesmira::db;
//     Workspace ws;                                       // one connection
//     Database& gen = ws.openDatabase(pathDatos + "GEN24.MDB", "gen");
//     Database& apl = ws.openDatabase(pathDatos + "QOR24.MDB", "apl");
//     Database& legal = ws.openDatabase(pathAplicacion + "2024/_LEGAL24.MDB", "legal",
//                                       {.readOnly = true});
//
//     Recordset rs = gen.openTable("Contribuyentes", "Principal");
//     rs.seek("=", {QStringLiteral("A01")});
//     if (!rs.noMatch()) qDebug() << rs["Apellido1"].toString();
//
//     ws.beginTrans();                                    // spans gen and apl
//     Recordset mov = apl.openTable("Movimientos", "Principal");
//     mov.addNew();
//     mov.setValue("Codigo", QStringLiteral("A01"));
//     mov.setValue("ImporteFactura", Moneda::desdeCentimos(12345));
//     mov.update();
//     mov.setBookmark(mov.lastModified());
//     qint64 contador = mov["Contador"].toInt();          // numbered by the layer
//     ws.execute("DELETE FROM gen.Avisos WHERE Codigo = ?", {codigo});
//     ws.commitTrans();                                   // or ws.rollback()
//
//     Recordset q = apl.openRecordset(
//         "SELECT * FROM " + apl.table("Movimientos") + " WHERE Codigo = ? ORDER BY Fecha",
//         {codigo}, RecordsetType::Dynaset);
//     q.findFirst([](const Recordset& r) { return r["ClaseMov"].toString() == "F"; });
//
// Rules:
// - The first database opened is SQLite's main database; the others are
//   ATTACHed on the same connection, so one transaction covers them all
//   (rollback journal, atomic across files). In SQL every database is named
//   by its alias: `gen.Contribuyentes`, `apl.Movimientos`, `legal.Posiciones`.
//   Database::table() gives the quoted, qualified name in its catalogue
//   spelling ("apl"."Modulos Empresariales"), following links. `IGIC` exists
//   in the year and the reference database: always qualify it (an
//   unqualified name means the first database that holds it).
// - Every value is a bound parameter ("?" in the SQL, Params in order).
// - Errors are DbError with a Jet number (error_bd.h).
// - A workspace and its recordsets belong to one thread.
// - Text compares and sorts by the ES_CI collation (cotejo.h).
// - Values: see valor.h. CURRENCY is stored as REAL and read back as Moneda,
//   rounded to four decimals; DATETIME as ISO text; YESNO as 0 / -1.
// - COUNTER fields are numbered by the layer (also for rows inserted by SQL
//   without a value): above every number the table ever held, never reused;
//   an explicit value is accepted.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/db/definiciones.h"
#include "platform/db/error_bd.h"
#include "platform/db/valor.h"

struct sqlite3;

namespace tesmira::db {

using Params = std::vector<Value>;

enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4 };
enum class EditMode { None = 0, Edit = 1, Add = 2 };
// Optimistic: Update refuses (3197) a row changed since this recordset read it.
// Pessimistic: the same check is also made at Edit. No lock is held between
// Edit and Update: a write lock on the file would stop every other user.
enum class LockEdits { Optimistic, Pessimistic };

struct OpenOptions {
    bool readOnly = false;
    // The whole file for this connection until it is closed; 3045 when another
    // connection is using it.
    bool exclusive = false;
    // A scratch file the program makes again when it is damaged: commits do
    // not wait for the disk and the rollback journal is kept in memory.
    bool scratch = false;
};

// Opaque position of a row, valid for the recordset, its clones and its
// requeries (the row's identity in its table).
struct Bookmark {
    std::int64_t id = 0;
    bool valid = false;
    bool operator==(const Bookmark&) const = default;
};

// A field of a recordset: its definition plus where its values come from
// (empty for computed columns of a query, whose type is then inferred).
struct FieldInfo : FieldDef {
    QString sourceTable;
    QString sourceField;
};

namespace detail {
struct WsState;
struct DbState;
class RecordsetImpl;
}  // namespace detail

class Database;
class Workspace;

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool isOpen() const;
    void close();
    RecordsetType type() const;
    // The table name, or the SQL of a query.
    QString name() const;
    bool updatable() const;

    // Position. A recordset opens on its first row. eof() is true after the
    // last row, after a failed Seek or Find and when there are no rows; bof()
    // before the first row and when there are no rows. moveFirst/moveLast on
    // an empty recordset, moveNext at eof and movePrevious at bof raise 3021.
    bool bof() const;
    bool eof() const;
    bool noMatch() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Table: rows of the table. Dynaset, snapshot: rows of the set.
    std::int64_t recordCount() const;

    // Table-type only. The current index; "" = table order.
    QString index() const;
    void setIndex(const QString& nombre);  // 3800 when the table has no such index
    // comparison "=", ">=", ">", "<=", "<"; key: values of the first k columns
    // of the current index (1 <= k <= its columns). "=" and ">=", ">" find the
    // first row in index order, "<=" and "<" the last. noMatch() tells.
    void seek(const QString& comparacion, const Params& clave);

    // Find with a predicate over the current row (any recordset type).
    using Predicate = std::function<bool(const Recordset&)>;
    void findFirst(const Predicate& p);
    void findLast(const Predicate& p);
    void findNext(const Predicate& p);
    void findPrevious(const Predicate& p);

    Bookmark bookmark() const;                // 3021 without a current row
    void setBookmark(const Bookmark& b);      // 3167 when the row is gone
    Bookmark lastModified() const;            // row last added or changed here
    // A second recordset on the same rows (a dynaset's clone shares its set),
    // positioned on the first row.
    Recordset clone() const;
    // Dynaset and snapshot: 0-based position in the set; -1 without a row.
    int absolutePosition() const;
    void setAbsolutePosition(int posicion);

    int fieldCount() const;
    const std::vector<FieldInfo>& fields() const;
    int fieldIndex(const QString& nombre) const;  // -1 when absent
    const FieldInfo& field(const QString& nombre) const;  // 3265 when absent
    // Values of the current row (of the edit buffer during AddNew/Edit).
    // 3021 without a current row, 3167 when it was deleted, 3265 for an
    // unknown name.
    Value value(int i) const;
    Value value(const QString& nombre) const;
    Value operator[](const QString& nombre) const { return value(nombre); }
    Value operator[](int i) const { return value(i); }
    // Only during AddNew/Edit (3020 otherwise). The value is converted to the
    // field's type at once (3421, 3349, 3163, 3315 as the case may be).
    void setValue(int i, const Value& v);
    void setValue(const QString& nombre, const Value& v);

    // AddNew: an empty buffer (COUNTER fields show the number the row is
    // expected to get). Edit: the current row. Update writes the buffer
    // (3022 duplicate key, 3197 row changed by someone else, 3058 null key);
    // after AddNew+Update the current row stays where it was, and
    // lastModified() names the new row. Moving cancels a pending AddNew/Edit.
    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteRecord();  // the current row; afterwards there is no current row
    EditMode editMode() const;

    // Runs the query again (table-type: back to the first row).
    void requery();

private:
    friend class Database;
    friend class Workspace;
    explicit Recordset(std::unique_ptr<detail::RecordsetImpl> d);
    detail::RecordsetImpl& impl() const;
    std::unique_ptr<detail::RecordsetImpl> d_;
};

class Database {
public:
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    QString alias() const;
    QString schema() const;  // the schema name in SQL: the alias
    QString path() const;
    bool isReadOnly() const;
    Workspace& workspace() const;

    // The table's quoted, qualified name for SQL, in its catalogue spelling;
    // a linked table gives the table it links to. 3078 when absent.
    QString table(const QString& nombre) const;
    // Quoted identifier (field names in SQL): "Años" → "\"Años\"".
    static QString quote(const QString& identificador);

    // Tables in creation order, linked tables included, catalogue and system
    // tables left out. Definitions are read fresh when the schema changed.
    std::vector<TableDef> tableDefs() const;
    TableDef tableDef(const QString& nombre) const;  // 3265 when absent
    bool hasTable(const QString& nombre) const;
    void refresh();

    // Definitions. Names compare without regard to case.
    void createTable(const TableDef& def);                           // 3010
    void deleteTable(const QString& nombre);                         // 3265
    void addField(const QString& tabla, const FieldDef& campo);      // 3191
    void dropField(const QString& tabla, const QString& campo);      // 3265, 3280
    void createIndex(const QString& tabla, const IndexDef& indice);  // 3284, 3283, 3058, 3022
    void dropIndex(const QString& tabla, const QString& indice);     // 3265
    void setAllowZeroLength(const QString& tabla, const QString& campo, bool permitir);
    // A batch of rows that bring their own COUNTER value, inside a transaction
    // (3034 outside one): the counter's per-row upkeep is set aside until
    // endOwnNumbering, which moves the counter past the highest number the
    // table holds and refuses (3314) a row left without one. A rollback puts
    // the upkeep back as it was.
    void beginOwnNumbering(const QString& tabla);
    void endOwnNumbering(const QString& tabla);
    // A linked table: `local` in this database stands for `origen` of the
    // database file at `ruta` (connect ";DATABASE=" + ruta). The file is
    // attached to the workspace under a fixed alias ("vinculo1"...) unless it
    // is already open in it.
    void createLink(const QString& local, const QString& origen, const QString& ruta);

    // One SQL statement with bound parameters; the number of rows changed.
    std::int64_t execute(const QString& sql, const Params& parametros = {});
    // A table-type recordset (the table's own order when `indice` is empty).
    Recordset openTable(const QString& tabla, const QString& indice = {},
                        LockEdits bloqueo = LockEdits::Optimistic);
    // A recordset over a query. A dynaset whose columns all come from one
    // table (plain SELECT ... FROM that table) is updatable; any other query
    // gives a read-only set.
    Recordset openRecordset(const QString& sql, const Params& parametros = {},
                            RecordsetType tipo = RecordsetType::Dynaset);

private:
    friend class Workspace;
    friend struct detail::WsState;
    explicit Database(detail::DbState* s) : s_(s) {}
    detail::DbState* s_;
};

class Workspace {
public:
    Workspace();
    ~Workspace();  // closes everything
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Creates an empty database file (0600) with the layer's catalogue. 3204
    // when the file exists.
    static void createDatabase(const QString& ruta);

    // Opens a database file (3024 missing, 3343/3049 damaged, 3260/3045 locked).
    // `alias`: letters, digits and '_', starting with a letter; not "main" or
    // "temp". The first database becomes SQLite's main database.
    Database& openDatabase(const QString& ruta, const QString& alias, const OpenOptions& opciones = {});
    Database& database(const QString& alias) const;  // 3265
    bool hasDatabase(const QString& alias) const;
    // Closes one attached database (closing the first closes the workspace).
    void closeDatabase(const QString& alias);
    void close();
    bool isOpen() const;

    // Transactions over every database of the workspace. Nested calls use
    // savepoints: an inner rollback undoes only the inner work.
    void beginTrans();
    void commitTrans();  // 3034 without a transaction
    void rollback();
    int transactionLevel() const;

    std::int64_t execute(const QString& sql, const Params& parametros = {});
    Recordset openRecordset(const QString& sql, const Params& parametros = {},
                            RecordsetType tipo = RecordsetType::Snapshot);

    // Milliseconds a statement waits for another connection's lock before the
    // lock error (default 2000). While it waits it retries every few
    // milliseconds, so that it gets in during the pause a long operation
    // leaves after each of its commits (yieldToWriters).
    void setBusyTimeout(int ms);
    // Called by an operation that commits in groups, after each commit and
    // outside any transaction: a short pause in which writers of other
    // connections waiting for the lock take their turn.
    void yieldToWriters();
    // Recordsets keep their SQLite statement open while they are moved; the
    // layer releases them when control returns to the Qt event loop, before
    // every write and on this call, so no lock is held while the user thinks.
    void releaseCursors();

    sqlite3* handle() const;

private:
    friend class Database;
    std::shared_ptr<detail::WsState> s_;
};

}  // namespace tesmira::db
