// Recordsets: table-type (index order over live SQLite cursors), dynaset
// (a keyset of rowids, rows read on demand) and snapshot (rows copied).
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include <QRegularExpression>

#include "platform/db/interno.h"

namespace tesmira::db::detail {

// ============================================================ base

RecordsetImpl::RecordsetImpl(std::shared_ptr<WsState> w, RecordsetType tipo) : ws(std::move(w)), type(tipo) {}

RecordsetImpl::~RecordsetImpl() = default;

// Rebuilds the name lookup along with the list, so both change together. When a query returns two
// columns with the same name key, the name keeps pointing at the first one and the second can be
// reached by position alone.
void RecordsetImpl::setFields(std::vector<FieldInfo> f) {
    fields = std::move(f);
    byName.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString k = nameKey(fields[i].name);
        if (!byName.contains(k)) byName.insert(k, static_cast<int>(i));
    }
}

// A recordset is usable only while its workspace is open: closing the workspace makes this throw
// even though the recordset itself was not closed.
void RecordsetImpl::requireOpen() const {
    if (closed || !ws->isOpen()) throwError(err::kObjectClosed, {}, QStringLiteral("(recordset cerrado)"));
}

int RecordsetImpl::fieldOrThrow(const QString& nombre) const {
    int i = byName.value(nameKey(nombre), -1);
    if (i < 0) throwError(err::kItemNotFound, name(), QStringLiteral("(campo %1)").arg(nombre));
    return i;
}

// Defaults for the kinds that lack the operation. The table-type recordset overrides setIndex and
// seek, and the numbered sets override setAbsolutePosition.
void RecordsetImpl::setIndex(const QString&) { throwError(err::kNotSupported, name()); }
void RecordsetImpl::seek(const QString&, const Params&) { throwError(err::kNotSupported, name()); }
void RecordsetImpl::setAbsolutePosition(int) { throwError(err::kNotSupported, name()); }

// While an Edit or AddNew is pending, the value comes from the edit buffer, so a caller reads back
// what it has just set; otherwise it comes from the current row.
Value RecordsetImpl::value(int i) {
    if (i < 0 || i >= static_cast<int>(fields.size())) throwError(err::kItemNotFound, name());
    if (mode != EditMode::None) return buf[i];
    return current(i);
}

void RecordsetImpl::setValue(int i, const Value& v) {
    requireOpen();
    if (i < 0 || i >= static_cast<int>(fields.size())) throwError(err::kItemNotFound, name());
    if (mode == EditMode::None) throwError(err::kUpdateWithoutEdit, name());
    // The value is converted before anything is stored, so a failed conversion leaves the buffer
    // and the dirty flags as they were.
    Value c = coerce(fields[i], v, name());
    // During an Edit a counter accepts its own number and nothing else: with 7 in the row, setting
    // 7 passes and setting 8 throws. In an AddNew the check does not apply, and a number given
    // explicitly is used by the insert.
    if (mode == EditMode::Edit && fields[i].isCounter() && c != orig[i])
        throwError(err::kFieldNotUpdatable, name(), fields[i].name);
    buf[i] = std::move(c);
    dirty[i] = 1;
}

// Starts a new row with all values null and nothing dirty. An edit that was pending is dropped,
// and the mode becomes Add only at the end, so an exception on the way leaves no half-started
// edit. The current row does not move.
void RecordsetImpl::addNew() {
    requireOpen();
    if (!updatable()) throwError(err::kReadOnly, name());
    mode = EditMode::None;
    buf.assign(fields.size(), Value());
    dirty.assign(fields.size(), 0);
    orig.clear();
    auto base = baseTable();
    auto map = baseColumns();
    if (base->counter >= 0) {
        // The number shown in the counter column is a preview. Its dirty flag stays 0, so update()
        // leaves the column out and the insert assigns the number.
        TableWriter w(ws.get(), base);
        for (size_t i = 0; i < map.size(); ++i)
            if (map[i] == base->counter) buf[i] = Value(static_cast<long long>(w.peekCounter()));
    }
    mode = EditMode::Add;
}

// Takes two copies of the current row: orig, the version the edit started from, which update()
// hands to the writer, and buf, which setValue changes. The mode is set last, so when a step
// throws there is no edit pending and the caller can call edit() again.
void RecordsetImpl::edit() {
    requireOpen();
    if (!updatable()) throwError(err::kReadOnly, name());
    mode = EditMode::None;
    // Makes the row's values independent of a live SQLite cursor before they are copied field by
    // field; it also throws here when there is no current row or it was deleted.
    materialize();
    orig.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) orig[i] = current(static_cast<int>(i));
    // Under pessimistic locking a stale row is noticed now. Otherwise the comparison with orig is
    // left to update().
    if (lockEdits == LockEdits::Pessimistic) {
        TableWriter w(ws.get(), baseTable());
        try {
            w.checkUnchanged(currentRowid(), baseColumns(), orig);
        } catch (const DbError& e) {
            // Another user changed the row: a retry must start from their version.
            if (e.number() == err::kDataChanged) rereadCurrent();
            throw;
        }
    }
    buf = orig;
    dirty.assign(fields.size(), 0);
    mode = EditMode::Edit;
}

// Writes the pending buffer through a TableWriter, as an insert or as an update of the current
// rowid. The mode goes back to None only after the write succeeded, so after an exception the edit
// is still pending and the caller can correct a value and call update() again, or cancel.
void RecordsetImpl::update() {
    requireOpen();
    if (mode == EditMode::None) throwError(err::kUpdateWithoutEdit, name());
    auto base = baseTable();
    auto map = baseColumns();
    TableWriter w(ws.get(), base);
    if (mode == EditMode::Add) {
        // The writer expects one value per column of the table, while buf has one per column of
        // the recordset; map translates between them. A recordset over columns 0 and 3 of a
        // five-column table fills vals[0] and vals[3] and leaves the other three unset.
        std::vector<Value> vals(base->def.fields.size());
        std::vector<char> set(base->def.fields.size(), 0);
        for (size_t i = 0; i < map.size(); ++i) {
            if (map[i] < 0) continue;
            if (map[i] == base->counter && !dirty[i]) continue;  // numbered at insert
            vals[map[i]] = buf[i];
            set[map[i]] = dirty[i];
        }
        std::int64_t rowid = w.insert(vals, set);
        mode = EditMode::None;
        // Both updatable kinds use rowids as bookmarks, so this one can be given to setBookmark()
        // to reach the new row; the insert itself does not make it current.
        lastMod = {rowid, true};
        afterInsert(rowid);
    } else {
        std::int64_t rowid = currentRowid();
        try {
            w.update(rowid, map, orig, buf, dirty);
        } catch (const DbError& e) {
            // The copy this edit started from is stale: the next Edit reads the row again.
            if (e.number() == err::kDataChanged) rereadCurrent();
            throw;
        }
        mode = EditMode::None;
        lastMod = {rowid, true};
        // Runs while buf still holds the written values, which the derived classes take over as
        // the current row instead of reading it again.
        afterUpdate();
    }
}

void RecordsetImpl::cancelUpdate() {
    requireOpen();
    if (mode == EditMode::None) throwError(err::kUpdateWithoutEdit, name());
    mode = EditMode::None;
}

void RecordsetImpl::deleteRecord() {
    requireOpen();
    if (!updatable()) throwError(err::kReadOnly, name());
    mode = EditMode::None;
    // The rowid is obtained before the removal, which also checks that there is a current row;
    // afterDelete() then leaves the position on the gap, from which the caller can still move
    // either way.
    std::int64_t rowid = currentRowid();
    TableWriter w(ws.get(), baseTable());
    w.remove(rowid);
    afterDelete();
}

namespace {

// ============================================================ table-type

enum class Rango : std::uint32_t { Ninguno = 0, Mayor, Menor, NoNulo, Nulo };
// A bound on the rowid among rows whose whole key is equal; it is what separates duplicates when a
// walk resumes in the middle of them.
enum class PorRowid : std::uint32_t { No = 0, Mayor, Menor };

// A query over one contiguous stretch of the index.
struct Tramo {
    bool atras = false;
    int iguales = 0;  // leading key columns compared with IS
    Rango rango = Rango::Ninguno;
    PorRowid rowid = PorRowid::No;
    Params valores;  // iguales values, then the range value, then the rowid

    // Packs everything that shapes the SQL, but not the bound values, into one number, the key of
    // the kept statements. The direction takes bit 0, iguales bits 1 to 7, rango starts at bit 8
    // and rowid at bit 12, so iguales must stay below 128. A backward stretch with two equal
    // columns and Mayor gives 1 + 4 + 256 = 261.
    std::uint32_t forma() const {
        return (atras ? 1u : 0u) | (static_cast<std::uint32_t>(iguales) << 1) |
               (static_cast<std::uint32_t>(rango) << 8) | (static_cast<std::uint32_t>(rowid) << 12);
    }
};

// Perezosa: no query has run yet, and the first use that needs a row goes to the first one. Bof
// and Eof: before the first and after the last row. Fila: on a row. Ninguna: no current row after
// a failed search; it reads as eof but not as bof. Borrada: the current row was deleted, its
// values cannot be read, but moving on from it works.
enum class Pos { Perezosa, Bof, Eof, Fila, Ninguna, Borrada };

// Walks a table in index order, or in rowid order without an index, by stepping a live SELECT. A
// walk is a queue of stretches (Tramo), each a contiguous range of the index, run one after
// another. Whenever the live statement is gone or runs the other way, the next move builds new
// stretches from the key and rowid of the current row, so the position does not depend on a cursor
// staying open.
class TableRs final : public RecordsetImpl {
public:
    TableRs(std::shared_ptr<WsState> w, std::shared_ptr<TableInfo> t, LockEdits bloqueo)
        : RecordsetImpl(std::move(w), RecordsetType::Table), t_(std::move(t)) {
        lockEdits = bloqueo;
        std::vector<FieldInfo> f;
        for (const FieldDef& d : t_->def.fields) {
            FieldInfo i;
            static_cast<FieldDef&>(i) = d;
            i.sourceTable = t_->def.name;
            i.sourceField = d.name;
            f.push_back(i);
        }
        setFields(std::move(f));
    }

    // The statement has to be reset, and the workspace told, while this object and the statements
    // it owns still exist.
    ~TableRs() override { liberar(); }

    // Loads the key columns of the index, or none for an empty name, which gives rowid order. The
    // caller must have released the live statement first, because clearing sentencias_ destroys
    // the one vivo_ would point at; setIndex() does so, and a newly built object has none.
    void useIndex(const QString& nombre) {
        clave_.clear();
        idx_ = -1;
        unica_ = false;
        if (!nombre.isEmpty()) {
            int i = t_->def.indexPosition(nombre);
            if (i < 0) throwError(err::kNotAnIndex, t_->def.name, nombre);
            const IndexDef& ix = t_->def.indexes[i];
            for (const IndexField& c : ix.fields) {
                // The index names its columns, and the walk needs their positions, both to read
                // the key from a row and to build the SQL.
                int p = t_->field(c.name);
                if (p < 0) throwError(err::kItemNotFound, t_->def.name, c.name);
                clave_.push_back({p, c.descending});
            }
            idx_ = i;
            unica_ = ix.isUnique();
        }
        // The kept SQL contains the name of the index and its key columns, so it is of no use with
        // another index.
        sentencias_.clear();
    }

    QString name() const override { return t_->def.name; }
    bool updatable() const override { return !t_->db->readOnly; }
    QString index() const override { return idx_ < 0 ? QString() : t_->def.indexes[idx_].name; }

    // Changing the index discards the position; the next use starts at the first row in the new
    // order.
    void setIndex(const QString& nombre) override {
        requireOpen();
        cancelEdit();
        liberar();
        useIndex(nombre);
        pos_ = Pos::Perezosa;
    }

    bool bof() override {
        requireOpen();
        resolver();
        // An empty table is recorded as Eof with vacia_ set, and then bof() and eof() are both
        // true. After walking off the end of a table with rows, vacia_ is false and only eof() is
        // true.
        return pos_ == Pos::Bof || (pos_ == Pos::Eof && vacia_);
    }

    bool eof() override {
        requireOpen();
        resolver();
        return pos_ == Pos::Eof || pos_ == Pos::Ninguna || (pos_ == Pos::Bof && vacia_);
    }

    void moveFirst() override {
        requireOpen();
        cancelEdit();
        primera(true);
    }

    void moveLast() override {
        requireOpen();
        cancelEdit();
        ultima(true);
    }

    // Has a fast and a slow way. With a statement live in the forward direction it takes one more
    // step. In any other case (parked, reached by bookmark, walked backwards, edited and released,
    // deleted) it opens a new walk from just after the current key and rowid. Running out of rows
    // leaves Eof without an error; a further moveNext() throws.
    void moveNext() override {
        requireOpen();
        cancelEdit();
        resolver();
        switch (pos_) {
            case Pos::Bof: primera(false); return;
            case Pos::Eof:
            case Pos::Ninguna:
            case Pos::Perezosa: throwError(err::kNoCurrentRecord, t_->def.name);
            case Pos::Fila:
                if (vivo_ && !atras_) {
                    if (!avanzar()) finFin();
                    return;
                }
                [[fallthrough]];
            case Pos::Borrada: {
                // The key is copied out before cadena() runs, since that resets the statement the
                // values may still be in.
                auto [v, r] = claveActual();
                cadena(desdePosicion(v, r, false));
                if (pos_ != Pos::Fila) finFin();
                return;
            }
        }
    }

    // The mirror of moveNext(): it goes on with a live statement only if that one runs backwards,
    // and running out of rows leaves Bof. From Eof it goes to the last row.
    void movePrevious() override {
        requireOpen();
        cancelEdit();
        resolver();
        switch (pos_) {
            case Pos::Eof: ultima(false); return;
            case Pos::Bof:
            case Pos::Ninguna:
            case Pos::Perezosa: throwError(err::kNoCurrentRecord, t_->def.name);
            case Pos::Fila:
                if (vivo_ && atras_) {
                    if (!avanzar()) finPrincipio();
                    return;
                }
                [[fallthrough]];
            case Pos::Borrada: {
                auto [v, r] = claveActual();
                cadena(desdePosicion(v, r, true));
                if (pos_ != Pos::Fila) finPrincipio();
                return;
            }
        }
    }

    // Counts the table with count(*), which SQLite answers by scanning, and keeps the result until
    // something may have changed it. Two marks tell: ws->changes for this workspace, and SQLite's
    // data_version, which moves when another connection commits.
    std::int64_t recordCount() override {
        requireOpen();
        sqlite3* db = ws->db;
        if (!versionSt_)
            versionSt_ = OwnedStmt(db, utf8(QStringLiteral("PRAGMA %1.data_version").arg(quoteId(t_->schema()))));
        versionSt_.step();
        // The version is read before counting. If another connection commits between the two, the
        // kept version is older than the count, and the next call simply counts again.
        std::int64_t dv = sqlite3_column_int64(versionSt_.get(), 0);
        versionSt_.reset();
        if (cuentaValida_ && cuentaCambios_ == ws->changes && cuentaVersion_ == dv) return cuenta_;
        if (!cuentaSt_) cuentaSt_ = OwnedStmt(db, "SELECT count(*) FROM " + utf8(t_->qualified()));
        cuentaSt_.step(t_->def.name);
        cuenta_ = sqlite3_column_int64(cuentaSt_.get(), 0);
        cuentaSt_.reset();
        cuentaValida_ = true;
        cuentaCambios_ = ws->changes;
        cuentaVersion_ = dv;
        return cuenta_;
    }

    Value current(int i) override {
        resolver();
        switch (pos_) {
            case Pos::Fila:
                if (tengo_) return vals_[i];
                // Column 0 of the statement is the rowid, so field i is at i + 1.
                return readColumn(vivo_, i + 1, fields[i].type);
            case Pos::Borrada: throwError(err::kRecordDeleted, t_->def.name);
            default: throwError(err::kNoCurrentRecord, t_->def.name);
        }
    }

    void setNoCurrent() override {
        liberar();
        pos_ = Pos::Ninguna;
    }

    Bookmark bookmark() override {
        requireOpen();
        resolver();
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, t_->def.name);
        return {rid_, true};
    }

    void setBookmark(const Bookmark& b) override {
        requireOpen();
        cancelEdit();
        if (!b.valid) throwError(err::kInvalidArgument, t_->def.name, QStringLiteral("(marcador)"));
        // The row is read before the present position is given up: a bookmark whose row is gone
        // throws and leaves the recordset where it was. No statement is live afterwards, so the
        // next move starts from the key in vals_.
        std::vector<Value> fila;
        TableWriter w(ws.get(), t_);
        if (!w.read(b.id, fila)) throwError(err::kRecordDeleted, t_->def.name);
        liberar();
        vals_ = std::move(fila);
        tengo_ = true;
        rid_ = b.id;
        pos_ = Pos::Fila;
        vacia_ = false;
    }

    // The clone shares the table's description but has its own statements and position. It starts
    // unpositioned, at the first row on first use, and not on the row of the original.
    std::unique_ptr<RecordsetImpl> clone() override {
        requireOpen();
        auto c = std::make_unique<TableRs>(ws, t_, lockEdits);
        c->useIndex(index());
        return c;
    }

    void requery() override {
        requireOpen();
        cancelEdit();
        liberar();
        pos_ = Pos::Perezosa;
        cuentaValida_ = false;
    }

    // Gives up the live statement but not the position: the row is copied first, and the next move
    // restarts the walk from its key and rowid. Without a live statement there is nothing to do.
    void park() override {
        if (!vivo_) return;
        if (pos_ == Pos::Fila && !tengo_) copiarFila();
        soltar();
    }

    // Turns the comparison into stretches and takes the first row found. The key may give fewer
    // values than the index has columns; then it compares just those leading columns. "=", ">="
    // and ">" walk forwards and "<=" and "<" backwards, so "<=" lands on the last row that
    // qualifies. Without a match noMatch is set and there is no current row.
    void seek(const QString& comparacion, const Params& clave) override {
        requireOpen();
        if (idx_ < 0) throwError(err::kNoCurrentIndex, t_->def.name);
        const int k = static_cast<int>(clave.size());
        if (k < 1 || k > static_cast<int>(clave_.size()))
            throwError(err::kInvalidArgument, t_->def.name, QStringLiteral("(número de valores de la clave)"));
        cancelEdit();
        const QString op = comparacion.trimmed();
        std::deque<Tramo> tramos;
        bool soloPrimero = false;
        // Both start with the rows equal to the key and then list what follows them. They differ
        // in whether a row from that later part counts as a match.
        if (op == QLatin1String("=") || op == QLatin1String(">=")) {
            Tramo t;
            t.iguales = k;
            t.valores = clave;
            tramos.push_back(t);
            auto resto = trasPrefijo(clave, k, false);
            tramos.insert(tramos.end(), resto.begin(), resto.end());
            soloPrimero = op == QLatin1String("=");
        } else if (op == QLatin1String(">")) {
            tramos = trasPrefijo(clave, k, false);
        } else if (op == QLatin1String("<=")) {
            Tramo t;
            t.atras = true;
            t.iguales = k;
            t.valores = clave;
            tramos.push_back(t);
            auto resto = trasPrefijo(clave, k, true);
            tramos.insert(tramos.end(), resto.begin(), resto.end());
        } else if (op == QLatin1String("<")) {
            tramos = trasPrefijo(clave, k, true);
        } else {
            throwError(err::kInvalidArgument, t_->def.name, QStringLiteral("(comparación %1)").arg(comparacion));
        }
        if (soloPrimero) {
            // "=": only the equal stretch decides; the rest only continues the walk.
            std::deque<Tramo> primero{tramos.front()};
            tramos.pop_front();
            cadena(std::move(primero));
            // Set after cadena(), which empties the queue. With a match, a moveNext() past the
            // last equal row goes on to the next greater key on the same walk instead of stopping
            // at Eof.
            if (pos_ == Pos::Fila) pendientes_ = std::move(tramos);
        } else {
            cadena(std::move(tramos));
        }
        noMatch = pos_ != Pos::Fila;
        if (noMatch) setNoCurrent();
    }

protected:
    std::shared_ptr<TableInfo> baseTable() const override { return t_; }
    std::vector<int> baseColumns() const override {
        std::vector<int> m(fields.size());
        for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<int>(i);
        return m;
    }
    std::int64_t currentRowid() override {
        resolver();
        if (pos_ == Pos::Borrada) throwError(err::kRecordDeleted, t_->def.name);
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, t_->def.name);
        // The rowid is kept apart from the statement, so it stays valid after the cursor is
        // parked.
        return rid_;
    }
    void materialize() override {
        resolver();
        if (pos_ == Pos::Borrada) throwError(err::kRecordDeleted, t_->def.name);
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, t_->def.name);
        if (!tengo_) copiarFila();
    }
    // The written values become the current row. If the update changed a key column, a walk
    // restarted from here goes on from the row's new place in the index.
    void afterUpdate() override {
        vals_ = buf;
        tengo_ = true;
        cuentaValida_ = false;
    }
    void afterInsert(std::int64_t) override { cuentaValida_ = false; }
    void rereadCurrent() override {
        // If the row can no longer be read, the old copy and the position stay as they are.
        if (pos_ != Pos::Fila) return;
        std::vector<Value> fila;
        TableWriter w(ws.get(), t_);
        if (!w.read(rid_, fila)) return;
        liberar();
        vals_ = std::move(fila);
        tengo_ = true;
    }
    void afterDelete() override {
        // The values are copied before the statement is reset: claveActual() needs the key of the
        // deleted row to find its neighbours.
        if (!tengo_ && vivo_) copiarFila();
        soltar();
        pos_ = Pos::Borrada;
        cuentaValida_ = false;
    }

private:
    struct ColClave {
        int campo;
        bool desc;
    };

    // Runs the postponed first query. It does not throw on an empty table, which ends up at Eof
    // with vacia_ set.
    void resolver() {
        if (pos_ == Pos::Perezosa) primera(false);
    }

    void primera(bool lanzar) {
        // A stretch with no conditions covers the whole table, so its first row is the first in
        // index order.
        Tramo t;
        cadena({t});
        if (pos_ != Pos::Fila) {
            pos_ = Pos::Eof;
            vacia_ = true;
            if (lanzar) throwError(err::kNoCurrentRecord, t_->def.name);
        }
    }

    void ultima(bool lanzar) {
        Tramo t;
        // Walking the whole table backwards makes the last row the first one returned. An empty
        // table is left at Eof, the same state primera() gives it.
        t.atras = true;
        cadena({t});
        if (pos_ != Pos::Fila) {
            pos_ = Pos::Eof;
            vacia_ = true;
            if (lanzar) throwError(err::kNoCurrentRecord, t_->def.name);
        }
    }

    void finFin() {
        liberar();
        pos_ = Pos::Eof;
        vacia_ = false;
    }

    void finPrincipio() {
        liberar();
        pos_ = Pos::Bof;
        vacia_ = false;
    }

    // Stretches after (or, backwards, before) every row whose first k key
    // columns equal v.
    std::deque<Tramo> trasPrefijo(const Params& v, int k, bool atras) const {
        // Goes from the last given column to the first, fixing one column fewer each time, so the
        // stretches come in walking order. On an ascending index (a, b), going forwards from ('M',
        // 5), it gives "a IS 'M' AND b > 5" and then "a > 'M'". Backwards it gives b < 5, b IS
        // NULL, a < 'M' and a IS NULL, the two on b still within 'M'.
        std::deque<Tramo> r;
        for (int i = k - 1; i >= 0; --i) {
            Params prefijo(v.begin(), v.begin() + i);
            // Forwards on an ascending column, or backwards on a descending one, the walk goes to
            // greater values; in the other two combinations it goes to smaller ones.
            const bool haciaMayores = clave_[i].desc == atras;
            if (haciaMayores) {
                Tramo t;
                t.atras = atras;
                t.iguales = i;
                t.valores = prefijo;
                // SQLite sorts nulls below other values, so what lies above a null is everything
                // that is not null; a comparison with "> NULL" would match no row.
                if (v[i].isNull()) {
                    t.rango = Rango::NoNulo;
                } else {
                    t.rango = Rango::Mayor;
                    t.valores.push_back(v[i]);
                }
                // When the walk goes towards smaller values and this one is null, nothing lies
                // beyond it and the column adds no stretch.
                r.push_back(t);
            } else if (!v[i].isNull()) {
                // Smaller values, then the nulls (which sort lowest).
                Tramo t;
                t.atras = atras;
                t.iguales = i;
                t.valores = prefijo;
                t.rango = Rango::Menor;
                t.valores.push_back(v[i]);
                r.push_back(t);
                Tramo n;
                n.atras = atras;
                n.iguales = i;
                n.valores = prefijo;
                n.rango = Rango::Nulo;
                r.push_back(n);
            }
        }
        return r;
    }

    // Stretches for what follows the row (v, rid) in the given direction: first the rest of the
    // rows with the same whole key, told apart by rowid, then the other keys. On a non-unique
    // index at ('Roma', rowid 12) going forwards, that is "IS 'Roma' AND rowid > 12" and then ">
    // 'Roma'". Without an index the key is empty and the rowid condition alone does the work.
    std::deque<Tramo> desdePosicion(const Params& v, std::int64_t rid, bool atras) const {
        std::deque<Tramo> r;
        bool conNulos = false;
        for (const Value& x : v) conNulos = conNulos || x.isNull();
        // A unique index holds one row per key, so the equal stretch is not needed, except when
        // the key contains a null: SQLite lets any number of such rows into a unique index.
        if (!unica_ || conNulos) {
            Tramo t;
            t.atras = atras;
            t.iguales = static_cast<int>(clave_.size());
            t.valores = v;
            t.rowid = atras ? PorRowid::Menor : PorRowid::Mayor;
            t.valores.push_back(Value(static_cast<long long>(rid)));
            r.push_back(t);
        }
        auto resto = trasPrefijo(v, static_cast<int>(clave_.size()), atras);
        r.insert(r.end(), resto.begin(), resto.end());
        return r;
    }

    // Key values and rowid of the current or just deleted row, from the copy if there is one and
    // otherwise from the live statement, which must then still be on the row.
    std::pair<Params, std::int64_t> claveActual() {
        Params v;
        v.reserve(clave_.size());
        for (const ColClave& c : clave_) {
            if (tengo_) v.push_back(vals_[c.campo]);
            else v.push_back(readColumn(vivo_, c.campo + 1, fields[c.campo].type));
        }
        return {v, rid_};
    }

    // Returns the prepared statement for the shape of this stretch, preparing it the first time.
    // Values are always parameters, so walking or seeking with other keys reuses it. For an index
    // (a, b DESC), one equal column and Menor, it reads "WHERE a IS ? AND b < ? ORDER BY b DESC,
    // rowid". The parameters follow the order of t.valores.
    sqlite3_stmt* sentencia(const Tramo& t) {
        const std::uint32_t forma = t.forma();
        auto it = sentencias_.find(forma);
        if (it != sentencias_.end()) return it->second.get();
        QByteArray sql = "SELECT rowid, " + t_->columnList + " FROM " + utf8(t_->qualified());
        // INDEXED BY makes SQLite fail rather than quietly scan and sort when the index cannot be
        // used.
        if (idx_ >= 0) sql += " INDEXED BY " + utf8(quoteId(t_->indexSql[idx_]));
        QByteArray donde;
        auto y = [&](const QByteArray& c) {
            donde += donde.isEmpty() ? " WHERE " : " AND ";
            donde += c;
        };
        auto col = [&](int i) { return utf8(quoteId(t_->def.fields[clave_[i].campo].name)); };
        // IS and not "=", because a null in the key has to match the null rows.
        for (int i = 0; i < t.iguales; ++i) y(col(i) + " IS ?");
        switch (t.rango) {
            case Rango::Mayor: y(col(t.iguales) + " > ?"); break;
            case Rango::Menor: y(col(t.iguales) + " < ?"); break;
            case Rango::NoNulo: y(col(t.iguales) + " IS NOT NULL"); break;
            case Rango::Nulo: y(col(t.iguales) + " IS NULL"); break;
            case Rango::Ninguno: break;
        }
        if (t.rowid == PorRowid::Mayor) y("rowid > ?");
        if (t.rowid == PorRowid::Menor) y("rowid < ?");
        sql += donde + " ORDER BY ";
        // Columns fixed by IS are the same in all rows of the stretch, so ordering starts at the
        // next one. Going backwards turns each column's direction round, and the rowid's too;
        // desdePosicion() relies on that same order when it bounds the rowid.
        for (int i = t.iguales; i < static_cast<int>(clave_.size()); ++i)
            sql += col(i) + ((clave_[i].desc != t.atras) ? " DESC, " : ", ");
        sql += t.atras ? "rowid DESC" : "rowid";
        auto r = sentencias_.emplace(forma, OwnedStmt(ws->db, sql));
        return r.first->second.get();
    }

    // Starts a walk over the stretches; positions on its first row or leaves
    // no row (pos_ Ninguna).
    void cadena(std::deque<Tramo> tramos) {
        // Has to come before the new queue is stored, because liberar() also empties pendientes_.
        liberar();
        pendientes_ = std::move(tramos);
        // The stretches of one walk all run the same way, so the first one tells the direction of
        // the whole.
        atras_ = !pendientes_.empty() && pendientes_.front().atras;
        if (!avanzar()) pos_ = Pos::Ninguna;
    }

    // Steps the live statement and, when it is exhausted, opens the next stretch, until a row
    // turns up or the queue is empty. Empty stretches are passed over. Returning false leaves pos_
    // unchanged; the callers decide whether that means Eof, Bof or no row.
    bool avanzar() {
        for (;;) {
            if (vivo_) {
                int rc = sqlite3_step(vivo_);
                if (rc == SQLITE_ROW) {
                    rid_ = sqlite3_column_int64(vivo_, 0);
                    tengo_ = false;
                    pos_ = Pos::Fila;
                    vacia_ = false;
                    return true;
                }
                if (rc != SQLITE_DONE) {
                    // Taken before liberar(), whose own SQLite calls could replace the
                    // connection's last error.
                    int ext = sqlite3_extended_errcode(ws->db);
                    liberar();
                    pos_ = Pos::Ninguna;
                    throwSqlite(ws->db, ext, t_->def.name);
                }
                // Resetting an exhausted statement ends its read and leaves it ready to be bound
                // again, possibly by a later stretch of the same shape.
                sqlite3_reset(vivo_);
                vivo_ = nullptr;
                ws->noteParked(this);
            }
            if (pendientes_.empty()) return false;
            Tramo t = std::move(pendientes_.front());
            pendientes_.pop_front();
            sqlite3_stmt* s = sentencia(t);
            // The values are bound in the order sentencia() wrote the question marks: equal
            // columns, range, rowid. A statement reused with the same shape has the same number of
            // them, so no old value is left bound.
            for (size_t i = 0; i < t.valores.size(); ++i) bindValue(ws->db, s, static_cast<int>(i) + 1, t.valores[i]);
            vivo_ = s;
            ws->noteLive(this);
        }
    }

    // Needs vivo_ on a row. Once tengo_ is set, reads come from vals_ even if the statement is
    // still live.
    void copiarFila() {
        vals_.resize(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) vals_[i] = readColumn(vivo_, static_cast<int>(i) + 1, fields[i].type);
        tengo_ = true;
    }

    // Closes the open statement, keeping the current row's values.
    void soltar() {
        if (vivo_ && pos_ == Pos::Fila && !tengo_) copiarFila();
        liberar();
    }

    // Closes the open statement; the caller moves away from the row.
    void liberar() {
        if (vivo_) {
            // Leaving the statement unreset would keep its read transaction open. It stays in
            // sentencias_ to be used again.
            sqlite3_reset(vivo_);
            sqlite3_clear_bindings(vivo_);
            vivo_ = nullptr;
            ws->noteParked(this);
        }
        pendientes_.clear();
    }

    std::shared_ptr<TableInfo> t_;
    // -1 means no index: rowid order, and seek() throws.
    int idx_ = -1;
    std::vector<ColClave> clave_;
    bool unica_ = false;

    Pos pos_ = Pos::Perezosa;
    // Tells an empty table from a walk that ran past an end, both of which may be at Eof.
    bool vacia_ = false;
    std::int64_t rid_ = 0;
    std::vector<Value> vals_;
    // True when vals_ holds the current row; false when its values are still in the live
    // statement.
    bool tengo_ = false;
    // Borrowed from sentencias_, which owns it; null when no walk is open.
    sqlite3_stmt* vivo_ = nullptr;
    bool atras_ = false;
    // The stretches still to run after the live one. They are dropped along with it, since
    // desdePosicion() can work them out again.
    std::deque<Tramo> pendientes_;
    std::unordered_map<std::uint32_t, OwnedStmt> sentencias_;

    OwnedStmt cuentaSt_, versionSt_;
    // The kept count holds while this is true and the two marks below match the present ones.
    bool cuentaValida_ = false;
    std::uint64_t cuentaCambios_ = 0;
    std::int64_t cuentaVersion_ = 0;
    std::int64_t cuenta_ = 0;
};

// ============================================================ sets (dynaset, snapshot)

// Navigation over a numbered set of rows.
class SetRs : public RecordsetImpl {
public:
    using RecordsetImpl::RecordsetImpl;

    // An empty set answers true to bof() and eof() whatever pos_ says.
    bool bof() override {
        requireOpen();
        return pos_ == Pos::Bof || tamano() == 0;
    }
    bool eof() override {
        requireOpen();
        return pos_ == Pos::Eof || pos_ == Pos::Ninguna || tamano() == 0;
    }
    void moveFirst() override {
        requireOpen();
        cancelEdit();
        if (tamano() == 0) {
            pos_ = Pos::Eof;
            throwError(err::kNoCurrentRecord, name());
        }
        ir(0);
    }
    void moveLast() override {
        requireOpen();
        cancelEdit();
        if (tamano() == 0) {
            pos_ = Pos::Eof;
            throwError(err::kNoCurrentRecord, name());
        }
        ir(tamano() - 1);
    }
    // Goes to cur_ + 1 after bringing cur_ to what it must be for the present position. From Bof
    // it becomes -1, so the next is row 0.
    void moveNext() override {
        requireOpen();
        cancelEdit();
        reubicar();
        switch (pos_) {
            case Pos::Bof: cur_ = -1; break;
            case Pos::Fila: break;
            // With rows 10, 20, 30 and 20 deleted at position 1, the set is 10, 30 and cur_ is
            // still 1. Taking it back to 0 makes the step below land on 1, which is 30.
            case Pos::Borrada: --cur_; break;  // cur_ already names the next row
            default: throwError(err::kNoCurrentRecord, name());
        }
        if (cur_ + 1 >= tamano()) {
            pos_ = Pos::Eof;
            cur_ = tamano();
        } else {
            ir(cur_ + 1);
        }
    }
    void movePrevious() override {
        requireOpen();
        cancelEdit();
        reubicar();
        switch (pos_) {
            case Pos::Eof: cur_ = tamano(); break;
            case Pos::Fila:
            // After a deletion cur_ - 1 is already the row before the gap, so no correction is
            // needed in this direction.
            case Pos::Borrada: break;
            default: throwError(err::kNoCurrentRecord, name());
        }
        if (cur_ - 1 < 0) {
            pos_ = Pos::Bof;
            cur_ = -1;
        } else {
            ir(cur_ - 1);
        }
    }
    std::int64_t recordCount() override {
        requireOpen();
        return tamano();
    }
    void setNoCurrent() override { pos_ = Pos::Ninguna; }
    // Zero-based, and -1 when there is no current row. The set is brought up to date first,
    // because a clone may have shifted the row.
    int absolutePosition() override {
        requireOpen();
        reubicar();
        return pos_ == Pos::Fila ? cur_ : -1;
    }
    void setAbsolutePosition(int p) override {
        requireOpen();
        cancelEdit();
        if (p < 0 || p >= tamano()) throwError(err::kInvalidArgument, name(), QStringLiteral("(posición)"));
        ir(p);
    }

protected:
    virtual int tamano() const = 0;
    // Hook for sets whose rows can change under the position. A snapshot's rows do not, so it
    // keeps this empty version.
    virtual void reubicar() {}
    virtual void ir(int i) {
        cur_ = i;
        pos_ = Pos::Fila;
    }
    Pos pos_ = Pos::Fila;
    int cur_ = 0;
};

// The rows of a snapshot, read once and shared by its clones. Each field is a
// kind and eight bytes (a Value each would take four times the memory and a
// destructor call), in blocks of whole rows that never move as the set grows;
// texts, dates with time and bytes are held apart.
struct Filas {
    explicit Filas(std::size_t campos = 0)
        : ancho(campos),
          desplazamiento(std::bit_width(std::max<std::size_t>(1, kCeldasBloque / std::max<std::size_t>(campos, 1))) - 1) {}

    static constexpr std::size_t kCeldasBloque = 8192;
    const std::size_t ancho;
    const int desplazamiento;  // log2 of the rows of a block
    std::size_t cuenta = 0;
    struct Bloque {
        std::unique_ptr<std::uint8_t[]> tipos;  // Value::Kind
        std::unique_ptr<std::int64_t[]> bits;   // Celda::bits; for a value held apart, its position there
    };
    std::vector<Bloque> bloques;
    std::vector<Value> aparte;

    // The cells of row `cuenta`, filled before the row is counted.
    struct Fila {
        std::uint8_t* tipos;
        std::int64_t* bits;

        void poner(std::size_t i, const Celda& c) const {
            tipos[i] = static_cast<std::uint8_t>(c.kind);
            bits[i] = c.bits;
        }
        void ponerAparte(std::size_t i, Value::Kind k, std::size_t posicion) const {
            tipos[i] = static_cast<std::uint8_t>(k);
            bits[i] = static_cast<std::int64_t>(posicion);
        }
    };
    // Gives the cells of the next row, adding a block when the last one is full. The caller must
    // fill all of them, as the memory is not initialised, and then increment cuenta. Without the
    // increment the next call would hand out the same cells, or at a block boundary add a second
    // block and put the numbering out of step.
    Fila nueva() {
        const std::size_t filasBloque = std::size_t{1} << desplazamiento;
        const std::size_t enBloque = cuenta & (filasBloque - 1);
        if (enBloque == 0)
            bloques.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(filasBloque * ancho),
                               std::make_unique_for_overwrite<std::int64_t[]>(filasBloque * ancho)});
        const Bloque& b = bloques.back();
        return {b.tipos.get() + enBloque * ancho, b.bits.get() + enBloque * ancho};
    }
    void poner(const Fila& f, std::size_t i, Value&& v) {
        Celda c;
        if (Celda::de(v, c)) {
            f.poner(i, c);
            return;
        }
        // Read before the move, after which v no longer holds the value.
        const Value::Kind k = v.kind();
        aparte.push_back(std::move(v));
        f.ponerAparte(i, k, aparte.size() - 1);
    }

    Value valor(std::size_t fila, std::size_t col) const {
        const Bloque& b = bloques[fila >> desplazamiento];
        // With 10 fields (shift 9), row 1000 is in block 1, at row 1000 & 511 = 488 there; column
        // 3 is cell 488 * 10 + 3 = 4883.
        const std::size_t p = (fila & ((std::size_t{1} << desplazamiento) - 1)) * ancho + col;
        const auto k = static_cast<Value::Kind>(b.tipos[p]);
        // These must be the kinds that are stored through ponerAparte(). A kind set apart but
        // missing here would have its position in aparte returned as if it were its value.
        if (k == Value::Kind::Text || k == Value::Kind::DateTime || k == Value::Kind::Blob)
            return aparte[static_cast<std::size_t>(b.bits[p])];
        return Celda{k, b.bits[p]}.valor();
    }
};

// The texts of one load: a text equal to the one above in its column, or one
// its column repeats further apart (a counterpart, a concept, a deductibility
// mark), is decoded and held once, and its rows share it.
class TextosLeidos {
public:
    explicit TextosLeidos(std::size_t columnas) : columnas_(columnas), huecos_(1024) {}

    // The position in `aparte` of the text of these bytes, read in column `col`.
    std::size_t indice(std::size_t col, const char* p, std::size_t n, std::vector<Value>& aparte) {
        Columna& c = columnas_[col];
        // The cheapest case, a text repeated from the row above, needs neither hashing nor
        // decoding, and it is not counted in the statistics below.
        if (c.hay && c.anterior.size() == n && iguales(c.anterior.data(), p, n)) return c.indice;
        if (c.buscar) {
            bool visto = false;
            c.indice = buscar(p, n, aparte, visto);
            ++c.consultas;
            if (visto) ++c.aciertos;
            // A column whose texts seldom repeat (invoice numbers) is looked up
            // no more: its texts then share only with the row above.
            if (c.consultas == 1024 && c.aciertos * 4 < c.consultas) c.buscar = false;
        } else {
            aparte.emplace_back(QString::fromUtf8(p, static_cast<qsizetype>(n)));
            c.indice = aparte.size() - 1;
        }
        // The bytes are copied because SQLite's pointer is good only until the next step.
        c.anterior.assign(p, n);
        c.hay = true;
        return c.indice;
    }

private:
    struct Columna {
        std::string anterior;
        std::size_t indice = 0;
        bool hay = false;
        bool buscar = true;
        int consultas = 0, aciertos = 0;
    };
    struct Hueco {
        std::size_t hash = 0, desde = 0, bytes = 0, indice = 0;
        bool usado = false;
    };

    // An empty text may come without bytes to point at.
    static bool iguales(const char* a, const char* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

    // Finds the text in a hash table with linear probing, or decodes it into aparte and adds it.
    // The table serves all columns, so a text found in two of them is held once.
    std::size_t buscar(const char* p, std::size_t n, std::vector<Value>& aparte, bool& visto) {
        // Grows before probing, so the reference to a slot below stays valid, and keeps at least
        // half of the slots free, which guarantees that the probe reaches an unused one. With 1024
        // slots, the lookup made with 512 in use doubles the table.
        if ((usados_ + 1) * 2 > huecos_.size()) crecer();
        const std::size_t h = std::hash<std::string_view>{}(std::string_view(p, n));
        const std::size_t mascara = huecos_.size() - 1;
        for (std::size_t i = h & mascara;; i = (i + 1) & mascara) {
            Hueco& e = huecos_[i];
            if (!e.usado) {
                aparte.emplace_back(QString::fromUtf8(p, static_cast<qsizetype>(n)));
                // The slot keeps an offset into bytes_ and not a pointer, since appending may move
                // the buffer.
                e = {h, bytes_.size(), n, aparte.size() - 1, true};
                bytes_.append(p, n);
                ++usados_;
                return e.indice;
            }
            if (e.hash == h && e.bytes == n && iguales(bytes_.data() + e.desde, p, n)) {
                visto = true;
                return e.indice;
            }
        }
    }

    void crecer() {
        // After the swap viejos has the old slots and huecos_ is the empty table of twice the
        // size. The stored hashes are enough to place them again, and the texts are known to
        // differ, so none is compared.
        std::vector<Hueco> viejos(huecos_.size() * 2);
        viejos.swap(huecos_);
        const std::size_t mascara = huecos_.size() - 1;
        for (const Hueco& e : viejos) {
            if (!e.usado) continue;
            std::size_t i = e.hash & mascara;
            while (huecos_[i].usado) i = (i + 1) & mascara;
            huecos_[i] = e;
        }
    }

    std::vector<Columna> columnas_;
    std::vector<Hueco> huecos_;  // a power of two, at most half used
    std::size_t usados_ = 0;
    std::string bytes_;          // the looked-up texts' bytes, one after another
};

// Holds all the rows in memory, so moving never touches the database and no statement stays open.
// The rows are shared with clones and not changed once loaded; a requery puts a new set in place
// for this recordset and leaves its clones on the old one.
class SnapshotRs final : public SetRs {
public:
    SnapshotRs(std::shared_ptr<WsState> w, RecordsetType tipo, QString sql, Params p)
        : SetRs(std::move(w), tipo), sql_(std::move(sql)), params_(std::move(p)) {}

    QString name() const override { return sql_; }
    bool updatable() const override { return false; }
    Value current(int i) override {
        if (pos_ == Pos::Fila) return datos_->valor(static_cast<std::size_t>(cur_), static_cast<std::size_t>(i));
        throwError(err::kNoCurrentRecord, name());
    }
    // A snapshot has no rowids, so the bookmark is the row's position. Clones can use it because
    // they share the rows; after a requery the same position may hold another row.
    Bookmark bookmark() override {
        requireOpen();
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, name());
        return {cur_, true};
    }
    void setBookmark(const Bookmark& b) override {
        requireOpen();
        if (!b.valid || b.id < 0 || b.id >= tamano()) throwError(err::kInvalidArgument, name(), QStringLiteral("(marcador)"));
        ir(static_cast<int>(b.id));
    }
    std::unique_ptr<RecordsetImpl> clone() override {
        requireOpen();
        auto c = std::make_unique<SnapshotRs>(ws, type, sql_, params_);
        c->setFields(fields);
        // The rows are shared and not read again, so cloning costs the same for any number of
        // rows. The clone starts at the first one.
        c->datos_ = datos_;
        c->inicio();
        return c;
    }
    void requery() override;

    // `g`: the kept query, whose fields are reused while still valid.
    void cargar(sqlite3_stmt* s, int desde, ConsultaGuardada* g = nullptr);
    void inicio() {
        cur_ = 0;
        pos_ = tamano() ? Pos::Fila : Pos::Eof;
    }

private:
    int tamano() const override { return static_cast<int>(datos_->cuenta); }
    QString sql_;
    Params params_;
    std::shared_ptr<Filas> datos_ = std::make_shared<Filas>();
};

// The rowids of a dynaset in query order, shared by its clones. The version goes up with each
// insertion or deletion made through one of them, which is how the others notice that positions
// may have shifted.
struct Claves {
    std::vector<std::int64_t> ids;
    std::uint64_t version = 0;
};

// Keeps only the rowids of the query's rows and reads a row from its table when a value is asked
// for, so it shows other users' changes to a row on moving to it. The set of rows is fixed at
// loading, apart from what this recordset and its clones insert or delete.
class DynasetRs final : public SetRs {
public:
    DynasetRs(std::shared_ptr<WsState> w, std::shared_ptr<TableInfo> base, std::vector<int> mapa, QString sql, Params p)
        : SetRs(std::move(w), RecordsetType::Dynaset),
          base_(std::move(base)),
          mapa_(std::move(mapa)),
          sql_(std::move(sql)),
          params_(std::move(p)) {}

    QString name() const override { return sql_; }
    bool updatable() const override { return !base_->db->readOnly; }

    Value current(int i) override {
        reubicar();
        if (pos_ == Pos::Borrada) throwError(err::kRecordDeleted, name());
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, name());
        cargarFila();
        return fila_[i];
    }
    Bookmark bookmark() override {
        requireOpen();
        reubicar();
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, name());
        return {id_, true};
    }
    void setBookmark(const Bookmark& b) override {
        requireOpen();
        cancelEdit();
        const auto& ids = claves_->ids;
        // The bookmark is a rowid, searched one by one in the set. A row that exists in the table
        // but is not in the set is reported as deleted too.
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == b.id) {
                ir(static_cast<int>(i));
                return;
            }
        throwError(err::kRecordDeleted, name());
    }
    std::unique_ptr<RecordsetImpl> clone() override {
        requireOpen();
        auto c = std::make_unique<DynasetRs>(ws, base_, mapa_, sql_, params_);
        c->setFields(fields);
        c->claves_ = claves_;
        c->inicio();
        return c;
    }
    void requery() override;

    void cargar(sqlite3_stmt* s);
    void inicio() {
        if (tamano()) {
            ir(0);
        } else {
            cur_ = 0;
            pos_ = Pos::Eof;
        }
    }

protected:
    std::shared_ptr<TableInfo> baseTable() const override { return base_; }
    std::vector<int> baseColumns() const override { return mapa_; }
    std::int64_t currentRowid() override {
        reubicar();
        if (pos_ == Pos::Borrada) throwError(err::kRecordDeleted, name());
        if (pos_ != Pos::Fila) throwError(err::kNoCurrentRecord, name());
        return id_;
    }
    void materialize() override {
        currentRowid();
        cargarFila();
    }
    void afterInsert(std::int64_t rowid) override {
        // The new row goes at the end of the set, whatever the query's order or condition says; a
        // requery puts it in its place or leaves it out. The positions of the other rows do not
        // change.
        claves_->ids.push_back(rowid);
        ++claves_->version;
        visto_ = claves_->version;
    }
    void afterUpdate() override {
        // Has the values just written, in the recordset's own column order, so no read is needed.
        fila_ = buf;
        cargada_ = true;
    }
    void rereadCurrent() override { cargada_ = false; }
    void afterDelete() override {
        auto& ids = claves_->ids;
        // cur_ is right here because deleteRecord() asked for the current rowid first, which
        // relocates the row. Afterwards it is the position of the row that followed the deleted
        // one.
        ids.erase(ids.begin() + cur_);
        ++claves_->version;
        visto_ = claves_->version;
        pos_ = Pos::Borrada;
        cargada_ = false;
    }

private:
    int tamano() const override { return static_cast<int>(claves_->ids.size()); }
    // Remembers the rowid as well as the position, so that the row can be found again when a clone
    // shifts the set. The values are not read until something asks for them.
    void ir(int i) override {
        cur_ = i;
        pos_ = Pos::Fila;
        id_ = claves_->ids[i];
        cargada_ = false;
        visto_ = claves_->version;
    }
    // A clone may have added or deleted rows of the shared set.
    void reubicar() override {
        if (visto_ == claves_->version) return;
        visto_ = claves_->version;
        if (pos_ != Pos::Fila) {
            // The end moves with the size of the set. The other positions without a row keep cur_
            // as it is.
            if (pos_ == Pos::Eof) cur_ = tamano();
            return;
        }
        const auto& ids = claves_->ids;
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id_) {
                cur_ = static_cast<int>(i);
                return;
            }
        // Another recordset sharing the set deleted the row. This one is left without a current
        // row, as after a failed search.
        pos_ = Pos::Ninguna;
    }
    void cargarFila() {
        if (cargada_) return;
        TableWriter w(ws.get(), base_);
        std::vector<Value> todo;
        // The rowid is still in the set but the row is gone from the table, for instance because
        // another connection deleted it.
        if (!w.read(id_, todo)) throwError(err::kRecordDeleted, name());
        fila_.resize(mapa_.size());
        // The writer reads the whole row of the table; mapa_ picks the query's columns from it, in
        // the query's order.
        for (size_t i = 0; i < mapa_.size(); ++i) fila_[i] = todo[mapa_[i]];
        cargada_ = true;
    }

    std::shared_ptr<TableInfo> base_;
    std::vector<int> mapa_;
    QString sql_;
    Params params_;
    std::shared_ptr<Claves> claves_ = std::make_shared<Claves>();
    std::uint64_t visto_ = 0;
    std::int64_t id_ = 0;
    std::vector<Value> fila_;
    bool cargada_ = false;
};

// ------------------------------------------------------------ opening queries

struct Columna {
    QString nombre;
    DbState* db = nullptr;
    std::shared_ptr<TableInfo> tabla;
    int campo = -1;
};

// Traces the result columns, from `desde` on, back to the table columns they come from. An
// expression has no origin and keeps campo at -1, and so does a column of a linked table. A run of
// columns from one table looks that table up once.
std::vector<Columna> columnas(WsState* ws, sqlite3_stmt* s, int desde) {
    std::vector<Columna> r;
    const int n = sqlite3_column_count(s);
    QString ultimaBd, ultimaTabla;
    DbState* bdVista = nullptr;
    std::shared_ptr<TableInfo> tablaVista;
    for (int c = desde; c < n; ++c) {
        Columna col;
        col.nombre = QString::fromUtf8(sqlite3_column_name(s, c));
        const char* bd = sqlite3_column_database_name(s, c);
        const char* tb = sqlite3_column_table_name(s, c);
        const char* og = sqlite3_column_origin_name(s, c);
        if (bd && tb && og) {
            const QString b = QString::fromUtf8(bd), t = QString::fromUtf8(tb);
            if (b != ultimaBd || t != ultimaTabla) {
                ultimaBd = b;
                ultimaTabla = t;
                bdVista = ws->bySchema(b);
                tablaVista = bdVista ? bdVista->find(t) : nullptr;
                if (tablaVista && tablaVista->def.isLinked()) tablaVista = nullptr;
            }
            col.db = bdVista;
            col.tabla = tablaVista;
            if (col.tabla) col.campo = col.tabla->field(QString::fromUtf8(og));
        }
        r.push_back(col);
    }
    return r;
}

// A column taken from a table inherits its definition but carries the name the query gives it;
// sourceField keeps the table's own name, which is why it is set before f.name is replaced.
std::vector<FieldInfo> infoCampos(const std::vector<Columna>& cols) {
    std::vector<FieldInfo> r;
    for (const Columna& c : cols) {
        FieldInfo f;
        if (c.tabla && c.campo >= 0) {
            static_cast<FieldDef&>(f) = c.tabla->def.fields[c.campo];
            f.sourceTable = c.tabla->def.name;
            f.sourceField = f.name;
        } else {
            f.type = FieldType::Memo;  // refined from the first value
            f.size = 0;
            f.attributes = 0;
        }
        f.name = c.nombre;
        r.push_back(f);
    }
    return r;
}

void SnapshotRs::cargar(sqlite3_stmt* s, int desde, ConsultaGuardada* g) {
    // The columns are read after the first step: a kept statement is prepared
    // again there when the schema changed.
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throwSqlite(ws->db, rc);
    const int repreparada = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
    // The kept field list is good only if neither the workspace's catalogue nor the prepared
    // statement has changed since it was made. SQLite raises the reprepare counter when it
    // compiles the statement again.
    const bool reusar = g && g->conCampos && g->catalogos == ws->catalogueGen && g->repreparada == repreparada;
    std::vector<FieldInfo> info;
    std::vector<bool> tipado;
    if (reusar) {
        info = g->campos;
        tipado = g->tipado;
    } else {
        std::vector<Columna> cols = columnas(ws.get(), s, desde);
        info = infoCampos(cols);
        tipado.resize(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) tipado[i] = cols[i].campo >= 0;
        if (g) {
            g->conCampos = true;
            g->catalogos = ws->catalogueGen;
            g->repreparada = repreparada;
            // Kept before the loop below refines the types, so a column without a table column
            // takes its type from the first value of each run and not from an earlier one.
            g->campos = info;
            g->tipado = tipado;
            g->porNombre.clear();
        }
    }
    const size_t n = info.size();
    std::vector<bool> visto(n);
    std::vector<char> esTexto(n);
    // Text goes by the short way only where the column is text or has no declared type. In a
    // column of another type, such as a date, a stored text still has to be converted by readCell
    // or readValue.
    for (size_t i = 0; i < n; ++i)
        esTexto[i] = !tipado[i] || info[i].type == FieldType::Text || info[i].type == FieldType::Memo;
    // The rows are built apart and put in place at the end, so when a step fails during a requery
    // the recordset keeps its old rows and fields.
    auto nuevos = std::make_shared<Filas>(n);
    TextosLeidos textos(n);
    for (bool primera = true;; primera = false) {
        if (!primera) rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throwSqlite(ws->db, rc);
        const Filas::Fila fila = nuevos->nueva();
        for (size_t i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(s, static_cast<int>(i) + desde);
            if (esTexto[i] && sqlite3_value_type(v) == SQLITE_TEXT) {
                // What readValue and readUntyped make of a text there: the text.
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                // Asked after sqlite3_value_text, so the length is that of the UTF-8 form it
                // returned.
                const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(v));
                fila.ponerAparte(i, Value::Kind::Text, textos.indice(i, p, bytes, nuevos->aparte));
                if (!tipado[i]) visto[i] = true;
            } else if (tipado[i]) {
                Celda c;
                if (readCell(v, info[i].type, c)) fila.poner(i, c);
                else nuevos->poner(fila, i, readValue(v, info[i].type));
            } else {
                Value x = readUntyped(v);
                // Leading nulls say nothing about the type, so the first value that is not null
                // decides. A text leaves the column as Memo, and a column of nothing but nulls
                // stays Memo as well.
                if (!visto[i] && !x.isNull()) {
                    visto[i] = true;
                    switch (x.kind()) {
                        case Value::Kind::Int: info[i] = FieldInfo{FieldDef(info[i].name, FieldType::Long), {}, {}}; break;
                        case Value::Kind::Double: info[i] = FieldInfo{FieldDef(info[i].name, FieldType::Double), {}, {}}; break;
                        case Value::Kind::Blob: info[i] = FieldInfo{FieldDef(info[i].name, FieldType::LongBinary), {}, {}}; break;
                        default: break;
                    }
                }
                nuevos->poner(fila, i, std::move(x));
            }
        }
        // Counted once all its cells are filled, as nueva() requires.
        ++nuevos->cuenta;
    }
    // Reopening a query with the same fields takes over the finished name lookup and saves
    // building it for each opening.
    if (reusar && !g->porNombre.isEmpty()) {
        fields = std::move(info);
        byName = g->porNombre;
    } else {
        setFields(std::move(info));
        if (g) g->porNombre = byName;
    }
    datos_ = nuevos;
    inicio();
}

void SnapshotRs::requery() {
    requireOpen();
    cancelEdit();
    // A statement of its own, not the kept one, and without a kept field list, so the fields are
    // worked out afresh.
    OwnedStmt s(ws->db, utf8(sql_), false);
    bindAll(ws->db, s.get(), params_);
    cargar(s.get(), 0);
}

void DynasetRs::cargar(sqlite3_stmt* s) {
    auto nuevas = std::make_shared<Claves>();
    for (;;) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throwSqlite(ws->db, rc);
        nuevas->ids.push_back(sqlite3_column_int64(s, 0));
    }
    // The new set replaces this recordset's pointer only: clones go on with the set they shared
    // until now. If a step fails before this, the old set stays.
    claves_ = nuevas;
    visto_ = 0;
    inicio();
}

// The text of a plain "SELECT cols FROM table ...", where a rowid can be
// added to the column list; empty otherwise.
QString conRowid(const QString& sql) {
    QString limpio;
    limpio.reserve(sql.size());
    // Words of the statement outside strings, quoted names and comments.
    for (qsizetype i = 0; i < sql.size(); ++i) {
        QChar c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            QChar fin = c == '[' ? QChar(']') : c;
            ++i;
            while (i < sql.size() && sql[i] != fin) ++i;
            limpio += ' ';
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
            limpio += ' ';
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            i += 2;
            while (i + 1 < sql.size() && !(sql[i] == '*' && sql[i + 1] == '/')) ++i;
            ++i;
            limpio += ' ';
        } else {
            limpio += c.toUpper();
        }
    }
    const QStringList palabras = limpio.split(QRegularExpression(QStringLiteral("[^A-Z0-9_]+")), Qt::SkipEmptyParts);
    if (palabras.isEmpty() || palabras[0] != QLatin1String("SELECT")) return {};
    if (palabras.size() > 1 && (palabras[1] == QLatin1String("DISTINCT") || palabras[1] == QLatin1String("ALL"))) return {};
    for (const QString& p : palabras)
        if (p == QLatin1String("UNION") || p == QLatin1String("INTERSECT") || p == QLatin1String("EXCEPT") ||
            p == QLatin1String("GROUP") || p == QLatin1String("HAVING") || p == QLatin1String("WINDOW") ||
            p == QLatin1String("JOIN") || p == QLatin1String("VALUES") || p == QLatin1String("OVER"))
            return {};
    qsizetype p = sql.indexOf(QRegularExpression(QStringLiteral("select\\s"), QRegularExpression::CaseInsensitiveOption));
    if (p < 0) return {};
    // The match is "select" and one blank, seven characters, which are replaced. The rowid becomes
    // column 0, so callers describe the user's columns starting at 1.
    return sql.left(p) + QStringLiteral("SELECT _rowid_ AS \"_tesmira_rowid\", ") + sql.mid(p + 7);
}

}  // namespace

std::unique_ptr<RecordsetImpl> openTableRs(std::shared_ptr<WsState> ws, std::shared_ptr<TableInfo> t, const QString& indice,
                                           LockEdits bloqueo) {
    auto r = std::make_unique<TableRs>(std::move(ws), std::move(t), bloqueo);
    r->useIndex(indice);
    return r;
}

// Opens a dynaset when the query can be tied to the rows of one table and otherwise a snapshot,
// even if a dynaset was asked for: it then keeps the requested type but is not updatable. A
// table-type recordset cannot be opened from SQL.
std::unique_ptr<RecordsetImpl> openQueryRs(std::shared_ptr<WsState> ws, const QString& sql, const Params& p,
                                           RecordsetType tipo) {
    if (tipo == RecordsetType::Table) throwError(err::kInvalidArgument, sql, QStringLiteral("(tabla desde SQL)"));
    sqlite3* db = ws->db;
    if (tipo == RecordsetType::Dynaset) {
        const QString inyectada = conRowid(sql);
        if (!inyectada.isEmpty()) {
            std::unique_ptr<OwnedStmt> s;
            try {
                s = std::make_unique<OwnedStmt>(db, utf8(inyectada), false);
            } catch (const DbError&) {
            }
            if (s) {
                std::vector<Columna> cols = columnas(ws.get(), s->get(), 1);
                std::shared_ptr<TableInfo> base;
                bool ok = !cols.empty();
                std::vector<int> mapa;
                for (const Columna& c : cols) {
                    // A dynaset needs all its columns to come straight from one table. An
                    // expression, a linked table or a second table makes it fall back to a
                    // snapshot.
                    if (!c.tabla || c.campo < 0 || (base && c.tabla != base)) {
                        ok = false;
                        break;
                    }
                    base = c.tabla;
                    mapa.push_back(c.campo);
                }
                if (ok) {
                    bindAll(db, s->get(), p);
                    auto r = std::make_unique<DynasetRs>(ws, base, mapa, sql, p);
                    r->setFields(infoCampos(cols));
                    r->cargar(s->get());
                    return r;
                }
            }
        }
    }
    // Statements of read-only sets are kept for the next time the same query
    // is opened (bulk work opens one per key). A failure with a kept
    // statement runs the query once more on a fresh one, which reports it.
    const std::string clave = sql.toStdString();
    auto& cache = ws->readCache;
    if (auto it = cache.find(clave); it != cache.end()) {
        ConsultaGuardada& g = it->second;
        try {
            auto r = std::make_unique<SnapshotRs>(ws, tipo, sql, p);
            bindAll(db, g.stmt.get(), p);
            r->cargar(g.stmt.get(), 0, &g);
            g.stmt.reset();
            return r;
        } catch (const DbError&) {
            g.stmt.reset();
            cache.erase(it);
        } catch (...) {
            g.stmt.reset();
            cache.erase(it);
            throw;
        }
    }
    ConsultaGuardada g;
    g.stmt = OwnedStmt(db, utf8(sql), false);
    bindAll(db, g.stmt.get(), p);
    auto r = std::make_unique<SnapshotRs>(ws, tipo, sql, p);
    r->cargar(g.stmt.get(), 0, &g);
    // Only statements that do not write are kept, so the second attempt above can never repeat a
    // write.
    if (sqlite3_stmt_readonly(g.stmt.get())) {
        g.stmt.reset();
        // Emptying the whole cache at 64 entries keeps it bounded without recording use; the
        // queries still in demand are prepared again at their next opening.
        if (cache.size() >= 64) cache.clear();
        cache.emplace(clave, std::move(g));
    }
    return r;
}

void DynasetRs::requery() {
    requireOpen();
    cancelEdit();
    // The dynaset was opened because conRowid() accepted this same text, so it gives the same
    // statement again.
    OwnedStmt s(ws->db, utf8(conRowid(sql_)), false);
    bindAll(ws->db, s.get(), params_);
    cargar(s.get());
}

}  // namespace tesmira::db::detail

// ============================================================ public Recordset

namespace tesmira::db {

using namespace detail;

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<RecordsetImpl> d) : d_(std::move(d)) {}

// The one gate to the implementation: it throws for a recordset that is closed or moved from and
// for one whose workspace has closed, so the methods that go through it need no check of their
// own.
RecordsetImpl& Recordset::impl() const {
    if (!d_) throwError(err::kObjectClosed, {}, QStringLiteral("(recordset cerrado)"));
    d_->requireOpen();
    return *d_;
}

bool Recordset::isOpen() const { return d_ && !d_->closed && d_->ws->isOpen(); }

// Destroys the implementation, which releases a live statement and drops a pending edit. Closing
// twice does nothing more.
void Recordset::close() { d_.reset(); }

RecordsetType Recordset::type() const { return impl().type; }
QString Recordset::name() const { return impl().name(); }
bool Recordset::updatable() const { return impl().updatable(); }
bool Recordset::bof() const { return impl().bof(); }
bool Recordset::eof() const { return impl().eof(); }
bool Recordset::noMatch() const { return impl().noMatch; }
void Recordset::moveFirst() { impl().moveFirst(); }
void Recordset::moveLast() { impl().moveLast(); }
void Recordset::moveNext() { impl().moveNext(); }
void Recordset::movePrevious() { impl().movePrevious(); }
std::int64_t Recordset::recordCount() const { return impl().recordCount(); }
QString Recordset::index() const { return impl().index(); }
void Recordset::setIndex(const QString& nombre) { impl().setIndex(nombre); }

void Recordset::seek(const QString& comparacion, const Params& clave) {
    RecordsetImpl& r = impl();
    r.seek(comparacion, clave);
}

// Tries the rows from the first on and stops on the one the predicate accepts. The predicate gets
// this recordset placed on the row and must leave it there, because the walk goes on from the
// current position. Without a match, noMatch stays true and there is no current row.
void Recordset::findFirst(const Predicate& p) {
    RecordsetImpl& r = impl();
    r.noMatch = true;
    // An empty recordset is handled apart because moveFirst() would throw on it.
    if (r.recordCount() == 0 || (r.bof() && r.eof())) {
        r.setNoCurrent();
        return;
    }
    r.moveFirst();
    while (!r.eof()) {
        if (p(*this)) {
            r.noMatch = false;
            return;
        }
        r.moveNext();
    }
    r.setNoCurrent();
}

void Recordset::findLast(const Predicate& p) {
    RecordsetImpl& r = impl();
    r.noMatch = true;
    if (r.recordCount() == 0 || (r.bof() && r.eof())) {
        r.setNoCurrent();
        return;
    }
    r.moveLast();
    while (!r.bof()) {
        if (p(*this)) {
            r.noMatch = false;
            return;
        }
        r.movePrevious();
    }
    r.setNoCurrent();
}

void Recordset::findNext(const Predicate& p) {
    RecordsetImpl& r = impl();
    r.noMatch = true;
    // Before the first row, all the rows are still ahead, so this is a search from the start; an
    // empty recordset takes this way too.
    if (r.bof()) {
        findFirst(p);
        return;
    }
    // Nothing is ahead, so noMatch is reported and the position stays. That includes the state
    // after a failed search, which reads as eof.
    if (r.eof()) return;
    // Moves first, so the current row is not tested and repeated calls go from match to match.
    r.moveNext();
    while (!r.eof()) {
        if (p(*this)) {
            r.noMatch = false;
            return;
        }
        r.moveNext();
    }
    r.setNoCurrent();
}

void Recordset::findPrevious(const Predicate& p) {
    RecordsetImpl& r = impl();
    r.noMatch = true;
    // At the end, all the rows lie behind, so this is a search from the last one. It is also what
    // happens after a failed search, which reads as eof but not as bof.
    if (r.eof() && !r.bof()) {
        findLast(p);
        return;
    }
    if (r.bof()) return;
    r.movePrevious();
    while (!r.bof()) {
        if (p(*this)) {
            r.noMatch = false;
            return;
        }
        r.movePrevious();
    }
    r.setNoCurrent();
}

Bookmark Recordset::bookmark() const { return impl().bookmark(); }
void Recordset::setBookmark(const Bookmark& b) { impl().setBookmark(b); }
Bookmark Recordset::lastModified() const { return impl().lastMod; }
Recordset Recordset::clone() const { return Recordset(impl().clone()); }
int Recordset::absolutePosition() const { return impl().absolutePosition(); }
void Recordset::setAbsolutePosition(int posicion) { impl().setAbsolutePosition(posicion); }

int Recordset::fieldCount() const { return static_cast<int>(impl().fields.size()); }
const std::vector<FieldInfo>& Recordset::fields() const { return impl().fields; }

// Returns -1 for an unknown name, unlike field() and the accessors by name, which throw.
int Recordset::fieldIndex(const QString& nombre) const { return impl().byName.value(nameKey(nombre), -1); }

const FieldInfo& Recordset::field(const QString& nombre) const {
    RecordsetImpl& r = impl();
    return r.fields[r.fieldOrThrow(nombre)];
}

Value Recordset::value(int i) const { return impl().value(i); }

Value Recordset::value(const QString& nombre) const {
    RecordsetImpl& r = impl();
    return r.value(r.fieldOrThrow(nombre));
}

void Recordset::setValue(int i, const Value& v) { impl().setValue(i, v); }

void Recordset::setValue(const QString& nombre, const Value& v) {
    RecordsetImpl& r = impl();
    r.setValue(r.fieldOrThrow(nombre), v);
}

void Recordset::addNew() { impl().addNew(); }
void Recordset::edit() { impl().edit(); }
void Recordset::update() { impl().update(); }
void Recordset::cancelUpdate() { impl().cancelUpdate(); }
void Recordset::deleteRecord() { impl().deleteRecord(); }
EditMode Recordset::editMode() const { return impl().mode; }
void Recordset::requery() { impl().requery(); }

}  // namespace tesmira::db
