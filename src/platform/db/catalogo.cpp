// The layer's catalogue inside every database file, and the definition
// operations (tables, fields, indexes, links) that keep it in step with SQLite.
#include <algorithm>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "platform/db/interno.h"

namespace tesmira::db::detail {

namespace {

// These four tables hold what SQLite's own schema cannot: the exact field types, the index names
// as callers know them, links to other files and the next number of each counter. deleteTable()
// compares them by pointer, so pass the constants themselves and not copies of their text.
constexpr const char* kTablas = "_tesmira_tables";
constexpr const char* kCampos = "_tesmira_fields";
constexpr const char* kIndices = "_tesmira_indexes";
constexpr const char* kContadores = "_tesmira_counters";

// Names kept from callers: createTable() and createLink() refuse them, and reload() leaves them
// out of the table list. Case is ignored because SQLite would take "_TESMIRA_TABLES" for the same
// table.
bool esInterna(const QString& nombre) {
    return nombre.startsWith(QLatin1String("_tesmira_"), Qt::CaseInsensitive) ||
           nombre.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// The schema name is part of it because several databases share the connection and each may hold a
// catalogue of its own; a bare name would reach the first one that has it.
QString tablaCat(const DbState& d, const char* t) { return d.q() + '.' + quoteId(QString::fromLatin1(t)); }

// Field definition from a declared SQLite type, for tables the catalogue does
// not describe (created by plain SQL).
FieldDef inferir(const QString& nombre, const QString& declarado) {
    // Order matters: exact names are tried before the loose `contains` tests. So INTEGER becomes
    // Short while BIGINT falls through to Long, VARCHAR(40) is a Text of 40 and a VARCHAR without
    // a length is a memo. What matches nothing, such as NUMERIC or REAL, ends as Double.
    QString t = declarado.trimmed().toUpper();
    static const QRegularExpression reTexto(QStringLiteral("^(TEXT|VARCHAR|CHAR)\\s*\\(\\s*(\\d+)\\s*\\)"));
    auto m = reTexto.match(t);
    // The length is brought into the range of a Text: TEXT(400) gives 255, and TEXT(0), or a
    // number too large for an int (read as 0), gives 1.
    if (m.hasMatch()) return FieldDef::text(nombre, std::clamp(m.captured(2).toInt(), 1, 255));
    if (t == QLatin1String("COUNTER") || t == QLatin1String("AUTOINCREMENT")) return FieldDef::counter(nombre);
    if (t == QLatin1String("YESNO") || t == QLatin1String("BIT") || t == QLatin1String("BOOLEAN"))
        return FieldDef(nombre, FieldType::YesNo);
    if (t == QLatin1String("BYTE")) return FieldDef(nombre, FieldType::Byte);
    // The 184 tables' own statements write INTEGER meaning 16 bits.
    if (t == QLatin1String("SHORT") || t == QLatin1String("SMALLINT") || t == QLatin1String("INTEGER"))
        return FieldDef(nombre, FieldType::Short);
    if (t == QLatin1String("CURRENCY") || t == QLatin1String("MONEY")) return FieldDef(nombre, FieldType::Currency);
    if (t == QLatin1String("SINGLE")) return FieldDef(nombre, FieldType::Single);
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE")) return FieldDef(nombre, FieldType::DateTime);
    if (t == QLatin1String("MEMO")) return FieldDef::memo(nombre);
    if (t == QLatin1String("LONGBINARY")) return FieldDef(nombre, FieldType::LongBinary);
    if (t == QLatin1String("LONG")) return FieldDef(nombre, FieldType::Long);
    if (t.contains(QLatin1String("INT"))) return FieldDef(nombre, FieldType::Long);
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")) ||
        t.isEmpty())
        return FieldDef::memo(nombre);
    if (t.contains(QLatin1String("BLOB"))) return FieldDef(nombre, FieldType::LongBinary);
    return FieldDef(nombre, FieldType::Double);
}

// Several field types share one SQLite type, so the declaration alone cannot bring the field back:
// a Currency is declared REAL, which inferir() would read as Double, and a Long is declared
// INTEGER, which it would read as Short. The row in the fields table keeps the real type.
// `required` is not turned into NOT NULL either; it is kept in the catalogue.
QString sqlColumna(const FieldDef& f) {
    QString s = quoteId(f.name) + ' ';
    switch (f.type) {
        case FieldType::YesNo:
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long: s += QLatin1String("INTEGER"); break;
        case FieldType::Currency:
        case FieldType::Single:
        case FieldType::Double: s += QLatin1String("REAL"); break;
        case FieldType::DateTime: s += QLatin1String("TEXT"); break;
        case FieldType::Text:
        case FieldType::Memo: s += QLatin1String("TEXT COLLATE ") + QLatin1String(kCollation); break;
        case FieldType::LongBinary: s += QLatin1String("BLOB"); break;
    }
    // SQLite names the failed constraint in its error, so the ES_LEN prefix and the field name
    // tell which field was too long. A null passes, since its length is null and a CHECK fails
    // only on false.
    if (f.type == FieldType::Text)
        s += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                 .arg(quoteId(QStringLiteral("ES_LEN:") + f.name), quoteId(f.name))
                 .arg(f.size);
    return s;
}

// Runs before the definition is written. Text sizes go from 1 to 255, and a Long may carry only
// the fixed attributes, the counter attributes or none, since they are what sets a counter apart
// from a plain Long.
void validarCampo(const FieldDef& f, const QString& tabla) {
    if (f.name.trimmed().isEmpty() || f.name.contains(QChar(0)))
        throwError(err::kInvalidArgument, tabla, QStringLiteral("(nombre de campo vacío)"));
    if (!isValidFieldType(static_cast<int>(f.type)))
        throwError(err::kInvalidArgument, tabla, QStringLiteral("(tipo del campo %1)").arg(f.name));
    if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
        throwError(err::kInvalidArgument, tabla, QStringLiteral("(tamaño del campo %1)").arg(f.name));
    if (f.type == FieldType::Long && f.attributes != kFixedField && f.attributes != kCounterAttributes &&
        f.attributes != 0)
        throwError(err::kInvalidArgument, tabla, QStringLiteral("(atributos del campo %1)").arg(f.name));
}

// Gives a field one stored form, used both for its column and for its catalogue row: sizes other
// than Text's come from the type, a Long without attributes becomes a fixed field, and permission
// for zero length is dropped where the field is not text.
FieldDef normalizado(FieldDef f) {
    if (f.type != FieldType::Text) f.size = fixedSize(f.type);
    if (f.type == FieldType::Long && f.attributes == 0) f.attributes = kFixedField;
    if (!f.isText()) f.allowZeroLength = false;
    return f;
}

// Reads the form that crearIndiceSql() writes: "+Codigo;-Fecha" is Codigo ascending, then Fecha
// descending. A name without a sign counts as ascending.
IndexDef indicePorTexto(const QString& nombre, const QString& campos) {
    IndexDef i;
    i.name = nombre;
    for (const QString& p : campos.split(';', Qt::SkipEmptyParts)) {
        IndexField c;
        c.descending = p.startsWith('-');
        c.name = (p.startsWith('-') || p.startsWith('+')) ? p.mid(1) : p;
        i.fields.push_back(c);
    }
    return i;
}

// Statements over the connection, with bound values.
void ejecutar(sqlite3* db, const QString& sql, const Params& p = {}, const QString& objeto = {}) {
    OwnedStmt s(db, utf8(sql), false);
    bindAll(db, s.get(), p);
    while (s.step(objeto)) {
    }
}

// Copies all the rows out before returning, so callers can loop over them while they run other
// statements on the same connection, as reload() does.
std::vector<std::vector<Value>> consultar(sqlite3* db, const QString& sql, const Params& p = {}) {
    OwnedStmt s(db, utf8(sql), false);
    bindAll(db, s.get(), p);
    std::vector<std::vector<Value>> filas;
    int n = sqlite3_column_count(s.get());
    while (s.step()) {
        std::vector<Value> f;
        f.reserve(n);
        for (int c = 0; c < n; ++c) f.push_back(readUntyped(s.get(), c));
        filas.push_back(std::move(f));
    }
    return filas;
}

// Tables and indexes share one set of names in a SQLite database, while here two tables may each
// have an index "Principal". If "Movimientos$Principal" is taken, "Movimientos$Principal$2" is
// tried next, then $3. The catalogue keeps the name that was found.
QString nombreSqlLibre(DbState& d, const QString& base) {
    QString nombre = base;
    for (int n = 2;; ++n) {
        auto f = consultar(d.ws->db,
                           QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE name = ? COLLATE NOCASE").arg(d.q()),
                           {nombre});
        if (f.empty()) return nombre;
        nombre = base + '$' + QString::number(n);
    }
}

// Three triggers keep `next` above the numbers the table has held. With next at 5, a row inserted
// without a number moves next to 6 and takes 5. A row that brings 12 then moves next to 13, while
// one that brings 3 changes nothing, as 13 is already past it. Deleting rows does not lower next,
// so their numbers are not given again.
void crearDisparadores(DbState& d, const QString& tabla, const QString& campo) {
    sqlite3* db = d.ws->db;
    // A trigger body cannot hold bound parameters, so the table's name goes in as a quoted
    // literal.
    const QString t = quoteId(tabla), c = quoteId(campo), lit = quoteLiteral(tabla);
    // SQLite wants the table changed inside a trigger unqualified and looks it up in the trigger's
    // own database, hence the bare name here instead of tablaCat().
    const QString cont = QString::fromLatin1(kContadores);
    const QString base = tabla + '$' + campo + '$';
    execSql(db, QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL BEGIN "
                               "UPDATE %5 SET next = next + 1 WHERE tbl = %6; "
                               "UPDATE %3 SET %4 = (SELECT next - 1 FROM %5 WHERE tbl = %6) WHERE rowid = NEW.rowid; "
                               "END")
                    .arg(d.q(), quoteId(base + "numera"), t, c, cont, lit),
            tabla);
    const QString semilla = QStringLiteral("UPDATE %1 SET next = NEW.%2 + 1 WHERE tbl = %3 AND next <= NEW.%2;")
                                .arg(cont, c, lit);
    execSql(db, QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NOT NULL BEGIN "
                               "%5 END")
                    .arg(d.q(), quoteId(base + "semilla"), t, c, semilla),
            tabla);
    // Covers numbers changed later by an UPDATE. It also fires for the update made inside the
    // numbering trigger, where next is already one above the number and so nothing changes.
    execSql(db, QStringLiteral("CREATE TRIGGER %1.%2 AFTER UPDATE OF %4 ON %3 FOR EACH ROW WHEN NEW.%4 IS NOT NULL "
                               "BEGIN %5 END")
                    .arg(d.q(), quoteId(base + "cambio"), t, c, semilla),
            tabla);
}

// IF EXISTS lets this run on a counter whose triggers are already gone, as they are during a batch
// of own numbers.
void borrarDisparadores(DbState& d, const QString& tabla, const QString& campo) {
    const QString base = tabla + '$' + campo + '$';
    for (const char* s : {"numera", "semilla", "cambio"})
        execSql(d.ws->db, QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(d.q(), quoteId(base + s)), tabla);
}

// The counter starts one above the highest number present, or at 1 for an empty table, so existing
// rows have to be numbered before this runs. REPLACE overwrites a row left by an earlier counter
// of the same table.
void prepararContador(DbState& d, const QString& tabla, const QString& campo) {
    sqlite3* db = d.ws->db;
    ejecutar(db,
             QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, field, next) VALUES (?, ?, "
                            "(SELECT coalesce(max(%2), 0) + 1 FROM %3.%4))")
                 .arg(tablaCat(d, kContadores), quoteId(campo), d.q(), quoteId(tabla)),
             {tabla, campo}, tabla);
    crearDisparadores(d, tabla, campo);
}

// Makes the SQLite index and its catalogue row together; the caller supplies the transaction and
// makes sure the catalogue exists. Field names are taken from the table's definition, so a
// different spelling in `ix` is not stored.
void crearIndiceSql(DbState& d, const TableInfo& t, const IndexDef& ix) {
    sqlite3* db = d.ws->db;
    const QString tabla = t.def.name;
    if (ix.fields.empty()) throwError(err::kInvalidArgument, tabla, QStringLiteral("(índice sin campos)"));
    QString cols;
    QString nulos;
    for (const IndexField& c : ix.fields) {
        const FieldDef* f = t.def.field(c.name);
        if (!f) throwError(err::kItemNotFound, tabla, QStringLiteral("(campo %1 del índice %2)").arg(c.name, ix.name));
        if (!cols.isEmpty()) {
            cols += QLatin1String(", ");
            nulos += QLatin1String(" OR ");
        }
        cols += quoteId(f->name);
        // The collation is named outright because a table made by plain SQL may have columns with
        // another one; the index then orders and compares text as the layer does.
        if (f->isText()) cols += QLatin1String(" COLLATE ") + QLatin1String(kCollation);
        if (c.descending) cols += QLatin1String(" DESC");
        nulos += quoteId(f->name) + QLatin1String(" IS NULL");
    }
    // SQLite's unique indexes accept repeated nulls, so existing ones are looked for first. For
    // Codigo and Fecha the condition is "Codigo" IS NULL OR "Fecha" IS NULL, and one such row is
    // enough to refuse the index.
    if (ix.primary || ix.required) {
        auto f = consultar(db, QStringLiteral("SELECT 1 FROM %1.%2 WHERE %3 LIMIT 1").arg(d.q(), quoteId(tabla), nulos));
        if (!f.empty()) throwError(err::kNullInIndex, tabla, QStringLiteral("(índice %1)").arg(ix.name));
    }
    const QString sqlName = nombreSqlLibre(d, tabla + '$' + ix.name);
    execSql(db,
            QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                .arg(ix.isUnique() ? QStringLiteral("UNIQUE ") : QString(), d.q(), quoteId(sqlName), quoteId(tabla), cols),
            tabla);
    QString campos;
    for (const IndexField& c : ix.fields) {
        if (!campos.isEmpty()) campos += ';';
        campos += (c.descending ? '-' : '+') + t.def.field(c.name)->name;
    }
    // A primary index is recorded as required too, whatever the definition said, in line with the
    // null check above.
    ejecutar(db,
             QStringLiteral("INSERT INTO %1 (tbl, name, sql_name, fields, is_primary, is_unique, required, ignore_nulls) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(tablaCat(d, kIndices)),
             {tabla, ix.name, sqlName, campos, ix.primary ? 1 : 0, ix.isUnique() ? 1 : 0,
              (ix.required || ix.primary) ? 1 : 0, ix.ignoreNulls ? 1 : 0},
             tabla);
}

void requireWritable(const DbState& d) {
    if (d.readOnly) throwError(err::kReadOnly, d.path);
}

// The table a definition change works on: open, writable, existing, and (unless
// the change also applies to links) a local table.
std::shared_ptr<TableInfo> tablaParaCambiar(DbState& d, const QString& tabla, bool admiteVinculada) {
    d.ws->requireOpen();
    requireWritable(d);
    // find() also brings the definitions up to date, so the checks that follow see changes made by
    // other connections.
    auto t = d.find(tabla);
    if (!t) throwError(err::kTableNotFound, tabla);
    if (!admiteVinculada && t->def.isLinked()) throwError(err::kNotSupported, tabla);
    return t;
}

}  // namespace

// ------------------------------------------------------------ TableInfo

std::shared_ptr<TableInfo> TableInfo::target() const {
    // Null for a local table, so callers ask isLinked() first. The path is made canonical so that
    // the link finds its database however the path was written. A link that points to another link
    // is refused, which keeps schema() and qualified() from following more than one step.
    if (!def.isLinked()) return nullptr;
    DbState* d = db->ws->byCanonicalPath(QFileInfo(linkPath).canonicalFilePath());
    if (!d) throwError(err::kFileNotFound, linkPath, QStringLiteral("(tabla vinculada %1)").arg(def.name));
    auto t = d->find(linkTable);
    if (!t || t->def.isLinked())
        throwError(err::kTableNotFound, linkPath, QStringLiteral("(tabla vinculada %1)").arg(def.name));
    return t;
}

QString TableInfo::schema() const { return def.isLinked() ? target()->schema() : db->schema; }

QString TableInfo::qualified() const {
    if (def.isLinked()) return target()->qualified();
    return db->q() + '.' + quoteId(def.name);
}

// ------------------------------------------------------------ DbState

void DbState::ensureCatalogue() {
    // The fields table stands for the whole catalogue: when it exists, the other three are taken
    // to exist too. The definition operations below call this inside their transaction, so that
    // the four tables appear together or not at all.
    requireWritable(*this);
    sqlite3* db = ws->db;
    auto f = consultar(db, QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'table' AND name = ?").arg(q()),
                       {QString::fromLatin1(kCampos)});
    if (!f.empty()) {
        hasCatalogue = true;
        return;
    }
    // Names carry the layer's collation, so two spellings it holds equal cannot both have a row,
    // and a condition such as tbl = ? finds either of them.
    const QString col = QStringLiteral(" TEXT NOT NULL COLLATE ") + QLatin1String(kCollation);
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name%2 PRIMARY KEY, attributes INTEGER NOT NULL DEFAULT 0, "
                               "connect TEXT NOT NULL DEFAULT '', source TEXT NOT NULL DEFAULT '')")
                    .arg(tablaCat(*this, kTablas), col));
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl%2, name%2, type INTEGER NOT NULL, size INTEGER NOT NULL, "
                               "attributes INTEGER NOT NULL, zero_length INTEGER NOT NULL, required INTEGER NOT NULL, "
                               "PRIMARY KEY (tbl, name))")
                    .arg(tablaCat(*this, kCampos), col));
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl%2, name%2, sql_name TEXT NOT NULL, fields TEXT NOT NULL, "
                               "is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, required INTEGER NOT NULL, "
                               "ignore_nulls INTEGER NOT NULL, PRIMARY KEY (tbl, name))")
                    .arg(tablaCat(*this, kIndices), col));
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl%2 PRIMARY KEY, field TEXT NOT NULL, "
                               "next INTEGER NOT NULL)")
                    .arg(tablaCat(*this, kContadores), col));
    execSql(db, QStringLiteral("PRAGMA %1.application_id = 1414745426").arg(q()));  // "TSMR"
    execSql(db, QStringLiteral("PRAGMA %1.user_version = 1").arg(q()));
    hasCatalogue = true;
}

void DbState::ensureLoaded() {
    // The statement is kept prepared because each lookup runs it. SQLite changes schema_version
    // with every schema change, by this connection or another, so comparing it shows when the
    // definitions are stale. Changes to catalogue rows alone do not move it; whoever makes them
    // has to call reload().
    if (!versionSt) versionSt = OwnedStmt(ws->db, utf8(QStringLiteral("PRAGMA %1.schema_version").arg(q())), true, path);
    std::int64_t v = versionSt.step(path) ? sqlite3_column_int64(versionSt.get(), 0) : -1;
    // Without the reset the statement would stay active and could keep its read lock on the file.
    versionSt.reset();
    if (v != schemaVersion) {
        reload();
        schemaVersion = v;
    }
}

// Rebuilds the definitions from the file: the schema tells which tables exist, and the catalogue
// adds types, index names and links. It leaves schemaVersion alone, which is the caller's to set.
// TableInfo objects already handed out stay alive through their shared pointers but describe the
// earlier schema.
void DbState::reload() {
    sqlite3* db = ws->db;
    ++ws->catalogueGen;
    tables.clear();
    // Real tables in creation order.
    std::vector<QString> reales;
    for (auto& f : consultar(db, QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' ORDER BY rowid").arg(q())))
        reales.push_back(f[0].toString());
    hasCatalogue = false;
    for (const QString& r : reales)
        if (r == QLatin1String(kCampos)) hasCatalogue = true;

    struct FilaTabla {
        QString name;
        long attributes;
        QString connect, source;
    };
    std::vector<FilaTabla> filasTablas;
    QHash<QString, FieldDef> camposCat;  // nameKey(tabla) + '\n' + nameKey(campo)
    // A list and not a hash, so that a table's indexes come out in the order in which they were
    // recorded.
    std::vector<std::pair<QString, std::vector<Value>>> indicesCat;
    if (hasCatalogue) {
        for (auto& f : consultar(db, QStringLiteral("SELECT name, attributes, connect, source FROM %1 ORDER BY rowid")
                                         .arg(tablaCat(*this, kTablas))))
            filasTablas.push_back({f[0].toString(), static_cast<long>(f[1].toInt()), f[2].toString(), f[3].toString()});
        for (auto& f : consultar(db, QStringLiteral("SELECT tbl, name, type, size, attributes, zero_length, required FROM %1")
                                         .arg(tablaCat(*this, kCampos)))) {
            FieldDef fd;
            fd.name = f[1].toString();
            fd.type = static_cast<FieldType>(f[2].toInt());
            fd.size = static_cast<int>(f[3].toInt());
            fd.attributes = static_cast<int>(f[4].toInt());
            fd.allowZeroLength = f[5].toInt() != 0;
            fd.required = f[6].toInt() != 0;
            camposCat.insert(nameKey(f[0].toString()) + '\n' + nameKey(fd.name), fd);
        }
        for (auto& f : consultar(db, QStringLiteral("SELECT tbl, name, sql_name, fields, is_primary, is_unique, required, "
                                                    "ignore_nulls FROM %1 ORDER BY rowid")
                                         .arg(tablaCat(*this, kIndices))))
            indicesCat.emplace_back(nameKey(f[0].toString()), f);
    }
    // Collects the names of all triggers, though only the "$numera" one is looked up below, to
    // tell whether SQLite numbers the counter by itself.
    QSet<QString> contadoresConDisparador;
    for (auto& f : consultar(db, QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'trigger'").arg(q())))
        contadoresConDisparador.insert(nameKey(f[0].toString()));

    auto construir = [&](const QString& nombre) {
        auto t = std::make_shared<TableInfo>();
        t->db = this;
        t->def.name = nombre;
        // The columns and their spelling come from the real table, and the catalogue only refines
        // them: a row for a column that is gone is not used, and a column without a row gets its
        // type from inferir().
        for (auto& c : consultar(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?) ORDER BY cid"),
                                 {nombre, schema})) {
            const QString cn = c[0].toString();
            auto it = camposCat.find(nameKey(nombre) + '\n' + nameKey(cn));
            FieldDef fd = it != camposCat.end() ? *it : inferir(cn, c[1].toString());
            fd.name = cn;
            t->def.fields.push_back(fd);
        }
        QSet<QString> vistos;
        for (auto& [clave, f] : indicesCat) {
            if (clave != nameKey(nombre)) continue;
            const QString sqlName = f[2].toString();
            auto existe = consultar(db, QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'index' AND name = ?").arg(q()),
                                    {sqlName});
            // An index dropped by plain SQL leaves its catalogue row behind; such a row is
            // skipped.
            if (existe.empty()) continue;
            IndexDef ix = indicePorTexto(f[1].toString(), f[3].toString());
            ix.primary = f[4].toInt() != 0;
            ix.unique = f[5].toInt() != 0;
            ix.required = f[6].toInt() != 0;
            ix.ignoreNulls = f[7].toInt() != 0;
            // def.indexes and indexSql must grow together, because dropIndex() uses one position
            // for both.
            t->def.indexes.push_back(ix);
            t->indexSql.push_back(sqlName);
            vistos.insert(nameKey(sqlName));
        }
        // Indexes made by plain SQL.
        for (auto& f : consultar(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?, ?) ORDER BY seq DESC"),
                                 {nombre, schema})) {
            const QString sqlName = f[0].toString();
            // Origin "c" marks an index made by CREATE INDEX; the ones SQLite makes by itself for
            // PRIMARY KEY or UNIQUE are left out.
            if (vistos.contains(nameKey(sqlName)) || f[2].toString() != QLatin1String("c")) continue;
            IndexDef ix;
            ix.name = sqlName;
            ix.unique = f[1].toInt() != 0;
            // key = 1 leaves out the row identifier that SQLite adds after the index's own
            // columns.
            for (auto& k : consultar(db, QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?, ?) WHERE key = 1 "
                                                        "ORDER BY seqno"),
                                     {sqlName, schema}))
                ix.fields.push_back({k[0].toString(), k[1].toInt() != 0});
            t->def.indexes.push_back(ix);
            t->indexSql.push_back(sqlName);
        }
        // byName gives a field's position and columnList is the quoted list, such as "Codigo",
        // "Fecha", in the order of def.fields. The first counter field found is the one used;
        // `counter` stays negative when there is none.
        for (size_t i = 0; i < t->def.fields.size(); ++i) {
            t->byName.insert(nameKey(t->def.fields[i].name), static_cast<int>(i));
            if (i) t->columnList += ", ";
            t->columnList += utf8(quoteId(t->def.fields[i].name));
            if (t->def.fields[i].isCounter() && t->counter < 0) {
                t->counter = static_cast<int>(i);
                t->counterTriggers = contadoresConDisparador.contains(
                    nameKey(nombre + '$' + t->def.fields[i].name + QStringLiteral("$numera")));
            }
        }
        return t;
    };

    // Tables with a catalogue row come first, in the order of those rows, and then the ones only
    // SQLite knows. `hechas` keeps a real table from being listed twice.
    QSet<QString> hechas;
    for (const FilaTabla& ft : filasTablas) {
        if (!ft.connect.isEmpty()) {
            // Only the link itself is described here; its fields and indexes stay empty and are
            // taken from the target when a definition is asked for.
            auto t = std::make_shared<TableInfo>();
            t->db = this;
            t->def.name = ft.name;
            t->def.attributes = ft.attributes ? ft.attributes : kAttachedTable;
            t->def.connect = ft.connect;
            t->def.sourceTableName = ft.source.isEmpty() ? ft.name : ft.source;
            t->linkTable = t->def.sourceTableName;
            // Takes all that follows the first marker: ";DATABASE=/datos/GEN24.MDB" gives
            // "/datos/GEN24.MDB".
            t->linkPath = ft.connect.section(QStringLiteral(";DATABASE="), 1);
            tables.push_back(t);
            hechas.insert(nameKey(ft.name));
            continue;
        }
        // A catalogue row whose table was dropped by plain SQL matches nothing here, and so the
        // table is not listed.
        for (const QString& r : reales) {
            if (sameName(r, ft.name) && !hechas.contains(nameKey(r))) {
                auto t = construir(r);
                t->def.attributes = ft.attributes;
                tables.push_back(t);
                hechas.insert(nameKey(r));
            }
        }
    }
    for (const QString& r : reales) {
        if (esInterna(r) || hechas.contains(nameKey(r))) continue;
        tables.push_back(construir(r));
        hechas.insert(nameKey(r));
    }
}

// Checks the schema version before looking, so the answer is current. Null means absent; get()
// throws instead, and data() also goes through a link to the table that holds the rows.
std::shared_ptr<TableInfo> DbState::find(const QString& nombre) {
    ensureLoaded();
    for (auto& t : tables)
        if (sameName(t->def.name, nombre)) return t;
    return nullptr;
}

std::shared_ptr<TableInfo> DbState::get(const QString& nombre) {
    auto t = find(nombre);
    if (!t) throwError(err::kTableNotFound, nombre);
    return t;
}

std::shared_ptr<TableInfo> DbState::data(const QString& nombre) {
    auto t = get(nombre);
    return t->def.isLinked() ? t->target() : t;
}

// Attaches the files that links point to, unless the workspace already has them open. A file that
// is missing or cannot be opened is passed over so that the remaining links still work.
void DbState::activateLinks() {
    ensureLoaded();
    for (auto& t : tables) {
        if (!t->def.isLinked()) continue;
        const QString canon = QFileInfo(t->linkPath).canonicalFilePath();
        if (canon.isEmpty()) continue;  // reported when the link is used
        DbState* d = ws->byCanonicalPath(canon);
        if (!d) {
            QString alias;
            do {
                // The counter belongs to the workspace, so databases with links do not compete for
                // the same alias; one already in use is passed over.
                alias = QStringLiteral("vinculo%1").arg(++ws->linkCounter);
            } while (ws->byAlias(alias));
            try {
                d = ws->attach(t->linkPath, alias, {}, true);
            } catch (const DbError&) {
                continue;  // reported when the link is used
            }
        }
        // Under its own name the link resolves to the attached table; another
        // local name needs a view to be readable in SQL.
        if (!sameName(t->def.name, t->linkTable)) {
            // The view is temporary because SQLite does not let a view stored in one database
            // refer to a table in another. IF NOT EXISTS allows this to run again, as refresh()
            // does.
            auto destino = d->find(t->linkTable);
            if (destino)
                execSql(ws->db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT * FROM %2")
                                    .arg(quoteId(t->def.name), destino->qualified()));
        }
    }
}

}  // namespace tesmira::db::detail

// ------------------------------------------------------------ Database: definitions

namespace tesmira::db {

using namespace detail;

// A link whose target cannot be reached is still listed, without fields or indexes, so that one
// missing file does not spoil the whole list. tableDef() lets the same error out, since there the
// caller asked for that very table.
std::vector<TableDef> Database::tableDefs() const {
    s_->ws->requireOpen();
    s_->ensureLoaded();
    std::vector<TableDef> r;
    for (auto& t : s_->tables) {
        TableDef d = t->def;
        if (d.isLinked()) {
            try {
                auto destino = t->target();
                d.fields = destino->def.fields;
                d.indexes = destino->def.indexes;
            } catch (const DbError&) {
            }
        }
        r.push_back(std::move(d));
    }
    return r;
}

TableDef Database::tableDef(const QString& nombre) const {
    s_->ws->requireOpen();
    auto t = s_->find(nombre);
    if (!t) throwError(err::kItemNotFound, nombre);
    TableDef d = t->def;
    if (d.isLinked()) {
        auto destino = t->target();
        d.fields = destino->def.fields;
        d.indexes = destino->def.indexes;
    }
    return d;
}

bool Database::hasTable(const QString& nombre) const {
    s_->ws->requireOpen();
    return s_->find(nombre) != nullptr;
}

// Reads again whatever the schema version says, which picks up catalogue rows changed without a
// schema change, and gives links that could not be attached earlier another try.
void Database::refresh() {
    s_->ws->requireOpen();
    s_->reload();
    s_->activateLinks();
}

QString Database::table(const QString& nombre) const {
    s_->ws->requireOpen();
    return s_->data(nombre)->qualified();
}

QString Database::quote(const QString& identificador) { return quoteId(identificador); }

// Names, fields and the number of counters and primary indexes are checked before the transaction
// starts. An index that cannot be made is found only inside it, and commit() is then not reached.
void Database::createTable(const TableDef& def) {
    WsState* ws = s_->ws;
    ws->requireOpen();
    requireWritable(*s_);
    if (def.name.trimmed().isEmpty() || esInterna(def.name))
        throwError(err::kInvalidArgument, def.name, QStringLiteral("(nombre de tabla)"));
    if (s_->find(def.name)) throwError(err::kTableExists, def.name);
    if (def.fields.empty()) throwError(err::kInvalidArgument, def.name, QStringLiteral("(tabla sin campos)"));
    int contadores = 0;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        validarCampo(def.fields[i], def.name);
        if (def.fields[i].isCounter()) ++contadores;
        for (size_t j = 0; j < i; ++j)
            if (sameName(def.fields[i].name, def.fields[j].name)) throwError(err::kFieldExists, def.name, def.fields[i].name);
    }
    if (contadores > 1) throwError(err::kInvalidArgument, def.name, QStringLiteral("(más de un contador)"));
    int primarios = 0;
    for (const IndexDef& ix : def.indexes) primarios += ix.primary ? 1 : 0;
    if (primarios > 1) throwError(err::kPrimaryExists, def.name);

    ImplicitTxn tx(ws);
    s_->ensureCatalogue();
    QString cols;
    for (const FieldDef& f : def.fields) {
        if (!cols.isEmpty()) cols += QLatin1String(", ");
        cols += sqlColumna(normalizado(f));
    }
    execSql(ws->db, QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(s_->q(), quoteId(def.name), cols), def.name);
    // The link flag is taken off, so a definition copied from a linked table makes an ordinary
    // local one.
    ejecutar(ws->db, QStringLiteral("INSERT OR REPLACE INTO %1 (name, attributes, connect, source) VALUES (?, ?, '', '')")
                         .arg(tablaCat(*s_, kTablas)),
             {def.name, static_cast<long long>(def.attributes & ~kAttachedTable)}, def.name);
    for (const FieldDef& f0 : def.fields) {
        FieldDef f = normalizado(f0);
        ejecutar(ws->db, QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, name, type, size, attributes, zero_length, required) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)")
                             .arg(tablaCat(*s_, kCampos)),
                 {def.name, f.name, static_cast<int>(f.type), f.size, f.attributes, f.allowZeroLength ? 1 : 0,
                  f.required ? 1 : 0},
                 def.name);
        if (f.isCounter()) prepararContador(*s_, def.name, f.name);
    }
    // The new table is read back because crearIndiceSql() works from a TableInfo, which does not
    // exist before this.
    s_->reload();
    auto t = s_->get(def.name);
    for (const IndexDef& ix : def.indexes) {
        if (t->def.index(ix.name)) throwError(err::kIndexExists, def.name, ix.name);
        crearIndiceSql(*s_, *t, ix);
        // Reading again after each index lets the next check find a name given twice in `def`.
        s_->reload();
        t = s_->get(def.name);
    }
    tx.commit();
    // Forgets the version seen, so the next lookup reads the definitions again from the committed
    // file.
    s_->schemaVersion = -1;
}

void Database::deleteTable(const QString& nombre) {
    WsState* ws = s_->ws;
    ws->requireOpen();
    requireWritable(*s_);
    auto t = s_->find(nombre);
    if (!t) throwError(err::kItemNotFound, nombre);
    const QString real = t->def.name;
    ImplicitTxn tx(ws);
    // Deleting a link removes its view and its catalogue row; the table it points to stays as it
    // is.
    if (t->def.isLinked()) {
        execSql(ws->db, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteId(real)));
    } else {
        // SQLite drops the table's indexes and triggers with it, so only the catalogue rows are
        // left to remove.
        execSql(ws->db, QStringLiteral("DROP TABLE %1.%2").arg(s_->q(), quoteId(real)), real);
    }
    // The list of tables is keyed by `name` and the other three by `tbl`. A file without a
    // catalogue has no such tables, and the DELETE would fail there.
    if (s_->hasCatalogue)
        for (const char* c : {kTablas, kCampos, kIndices, kContadores})
            ejecutar(ws->db,
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                         .arg(tablaCat(*s_, c), c == kTablas ? QStringLiteral("name") : QStringLiteral("tbl")),
                     {real}, real);
    tx.commit();
    s_->reload();
    s_->schemaVersion = -1;
}

void Database::addField(const QString& tabla, const FieldDef& campo) {
    WsState* ws = s_->ws;
    auto t = tablaParaCambiar(*s_, tabla, false);
    validarCampo(campo, tabla);
    if (t->def.field(campo.name)) throwError(err::kFieldExists, tabla, campo.name);
    FieldDef f = normalizado(campo);
    if (f.isCounter() && t->counter >= 0) throwError(err::kInvalidArgument, tabla, QStringLiteral("(más de un contador)"));
    const QString real = t->def.name;
    ImplicitTxn tx(ws);
    s_->ensureCatalogue();
    // Existing rows get null in the new column, which the length check of a Text field accepts.
    execSql(ws->db, QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(s_->q(), quoteId(real), sqlColumna(f)), real);
    ejecutar(ws->db, QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, name, type, size, attributes, zero_length, required) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)")
                         .arg(tablaCat(*s_, kCampos)),
             {real, f.name, static_cast<int>(f.type), f.size, f.attributes, f.allowZeroLength ? 1 : 0, f.required ? 1 : 0},
             real);
    // Registers a table made by plain SQL; one already registered keeps its attributes and its
    // place in the order.
    ejecutar(ws->db, QStringLiteral("INSERT OR IGNORE INTO %1 (name, attributes, connect, source) VALUES (?, 0, '', '')")
                         .arg(tablaCat(*s_, kTablas)),
             {real}, real);
    // The rows are numbered before prepararContador() reads the highest number: rowids 3, 7 and 9
    // get 1, 2 and 3, and next starts at 4.
    if (f.isCounter()) {
        // Existing rows are numbered in their physical order.
        execSql(ws->db, QStringLiteral("UPDATE %1.%2 SET %3 = n.k FROM (SELECT rowid AS id, row_number() OVER (ORDER BY rowid) "
                                       "AS k FROM %1.%2) AS n WHERE %2.rowid = n.id")
                            .arg(s_->q(), quoteId(real), quoteId(f.name)),
                real);
        prepararContador(*s_, real, f.name);
    }
    tx.commit();
    s_->reload();
    s_->schemaVersion = -1;
}

void Database::dropField(const QString& tabla, const QString& campo) {
    WsState* ws = s_->ws;
    auto t = tablaParaCambiar(*s_, tabla, false);
    const FieldDef* f = t->def.field(campo);
    if (!f) throwError(err::kItemNotFound, tabla, campo);
    // SQLite would refuse to drop an indexed column as well; looking first lets the error name the
    // index that is in the way.
    for (const IndexDef& ix : t->def.indexes)
        for (const IndexField& c : ix.fields)
            if (sameName(c.name, f->name)) throwError(err::kFieldInIndex, tabla, QStringLiteral("(%1, índice %2)").arg(f->name, ix.name));
    const QString real = t->def.name, nombre = f->name;
    const bool contador = f->isCounter();
    ImplicitTxn tx(ws);
    // SQLite refuses to drop a column that a trigger names, so the counter's triggers have to go
    // first.
    if (contador) borrarDisparadores(*s_, real, nombre);
    execSql(ws->db, QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN %3").arg(s_->q(), quoteId(real), quoteId(nombre)), real);
    if (s_->hasCatalogue) {
        ejecutar(ws->db, QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND name = ?").arg(tablaCat(*s_, kCampos)), {real, nombre},
                 real);
        if (contador)
            ejecutar(ws->db, QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(tablaCat(*s_, kContadores)), {real}, real);
    }
    tx.commit();
    s_->reload();
    s_->schemaVersion = -1;
}

void Database::createIndex(const QString& tabla, const IndexDef& indice) {
    WsState* ws = s_->ws;
    auto t = tablaParaCambiar(*s_, tabla, false);
    if (indice.name.trimmed().isEmpty()) throwError(err::kInvalidArgument, tabla, QStringLiteral("(nombre del índice)"));
    if (t->def.index(indice.name)) throwError(err::kIndexExists, tabla, indice.name);
    if (indice.primary && t->def.primaryIndex()) throwError(err::kPrimaryExists, tabla);
    ImplicitTxn tx(ws);
    // A table made by plain SQL may be in a file without a catalogue, and the index needs its row
    // there.
    s_->ensureCatalogue();
    crearIndiceSql(*s_, *t, indice);
    tx.commit();
    s_->reload();
    s_->schemaVersion = -1;
}

void Database::dropIndex(const QString& tabla, const QString& indice) {
    WsState* ws = s_->ws;
    auto t = tablaParaCambiar(*s_, tabla, true);
    int i = t->def.indexPosition(indice);
    if (i < 0) throwError(err::kItemNotFound, tabla, indice);
    ImplicitTxn tx(ws);
    // SQLite knows the index by another name, such as "Movimientos$Principal" for "Principal";
    // indexSql holds it at the same position as the definition.
    execSql(ws->db, QStringLiteral("DROP INDEX %1.%2").arg(s_->q(), quoteId(t->indexSql[i])), tabla);
    if (s_->hasCatalogue)
        ejecutar(ws->db, QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND name = ?").arg(tablaCat(*s_, kIndices)),
                 {t->def.name, t->def.indexes[i].name}, tabla);
    tx.commit();
    s_->reload();
    s_->schemaVersion = -1;
}

void Database::setAllowZeroLength(const QString& tabla, const QString& campo, bool permitir) {
    WsState* ws = s_->ws;
    auto t = tablaParaCambiar(*s_, tabla, true);
    const FieldDef* f = t->def.field(campo);
    if (!f) throwError(err::kItemNotFound, tabla, campo);
    // The setting has no meaning for a field that is not text, so the call then ends without a
    // change or an error.
    if (!f->isText()) return;
    ImplicitTxn tx(ws);
    s_->ensureCatalogue();
    // Writes the whole definition and not just the flag, because a table made by plain SQL may
    // have no row to update; its inferred type and size are kept in the catalogue from then on.
    ejecutar(ws->db, QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, name, type, size, attributes, zero_length, required) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)")
                         .arg(tablaCat(*s_, kCampos)),
             {t->def.name, f->name, static_cast<int>(f->type), f->size, f->attributes, permitir ? 1 : 0, f->required ? 1 : 0},
             tabla);
    tx.commit();
    // A changed catalogue row does not move schema_version, so ensureLoaded() alone would not
    // bring the new value in.
    s_->reload();
}

namespace {

// The table and its counter field for a batch of own numbers.
std::pair<QString, QString> contadorParaLote(DbState& d, const QString& tabla) {
    auto t = tablaParaCambiar(d, tabla, false);
    // The transaction is what brings the dropped triggers back when a batch fails; without one the
    // table would be left with nothing to number its rows.
    if (d.ws->txDepth == 0) throwError(err::kNoTransaction, tabla);
    if (t->counter < 0) throwError(err::kInvalidArgument, tabla, QStringLiteral("(la tabla no tiene contador)"));
    return {t->def.name, t->def.fields[static_cast<std::size_t>(t->counter)].name};
}

// Trigger changes leave the catalogue as it was: no need to read it again.
void versionVista(DbState& d) {
    // Takes over the version that the trigger change produced, so ensureLoaded() does not rebuild
    // the definitions. contadorParaLote() has just gone through find(), so they were current
    // before that change.
    d.schemaVersion = consultar(d.ws->db, QStringLiteral("PRAGMA %1.schema_version").arg(d.q()))[0][0].toInt();
}

}  // namespace

void Database::beginOwnNumbering(const QString& tabla) {
    const auto [real, campo] = contadorParaLote(*s_, tabla);
    // Each trigger run costs about as much as the row's own insert.
    borrarDisparadores(*s_, real, campo);
    versionVista(*s_);
}

void Database::endOwnNumbering(const QString& tabla) {
    const auto [real, campo] = contadorParaLote(*s_, tabla);
    sqlite3* db = s_->ws->db;
    // count(*) counts the rows and count of the field only those with a number, so the difference
    // is the rows left without one. With 4, 9 and a null it is 3 - 2 = 1, and the batch is
    // refused.
    const auto f = consultar(db, QStringLiteral("SELECT count(*) - count(%1), coalesce(max(%1), 0) FROM %2.%3")
                                     .arg(quoteId(campo), s_->q(), quoteId(real)));
    if (f[0][0].toInt() != 0) throwError(err::kNotNull, real, campo);
    // `next` can only go up: with 9 as the highest number, a next of 6 becomes 10 and a next of 15
    // stays at 15.
    ejecutar(db, QStringLiteral("UPDATE %1 SET next = max(next, ? + 1) WHERE tbl = ?").arg(tablaCat(*s_, kContadores)),
             {f[0][1], real}, real);
    // The triggers are created without IF NOT EXISTS, so beginOwnNumbering() must have removed
    // them before.
    crearDisparadores(*s_, real, campo);
    versionVista(*s_);
}

void Database::createLink(const QString& local, const QString& origen, const QString& ruta) {
    WsState* ws = s_->ws;
    ws->requireOpen();
    requireWritable(*s_);
    if (local.trimmed().isEmpty() || esInterna(local)) throwError(err::kInvalidArgument, local);
    if (s_->find(local)) throwError(err::kTableExists, local);
    ImplicitTxn tx(ws);
    s_->ensureCatalogue();
    // The target is not checked, so a link can be recorded before its file exists. An empty
    // `origen` means that the table has the same name on both sides.
    ejecutar(ws->db,
             QStringLiteral("INSERT INTO %1 (name, attributes, connect, source) VALUES (?, ?, ?, ?)").arg(tablaCat(*s_, kTablas)),
             {local, static_cast<long long>(kAttachedTable), QStringLiteral(";DATABASE=") + ruta,
              origen.isEmpty() ? local : origen},
             local);
    tx.commit();
    s_->reload();
    // Attaches the target's file at once, so the new link can be used without opening the database
    // again.
    s_->activateLinks();
}

}  // namespace tesmira::db
