// Helpers of the layer: errors from SQLite, binding, reading and converting values.
#include <bit>
#include <cmath>
#include <limits>

#include <QFileInfo>

#include "platform/db/interno.h"

namespace tesmira::db::detail {

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Doubles the inner double quotes before adding the outer pair, so a"b becomes "a""b". A name
// passed in already quoted would be quoted a second time.
QString quoteId(const QString& id) {
    QString r = id;
    r.replace('"', QLatin1String("\"\""));
    return '"' + r + '"';
}

QString quoteLiteral(const QString& s) {
    QString r = s;
    r.replace('\'', QLatin1String("''"));
    return '\'' + r + '\'';
}

namespace {

// The low byte of rc is the primary code and picks the case. The constraint case needs the full
// extended code: a bare SQLITE_CONSTRAINT matches none of the inner labels and ends as
// kInvalidArgument.
long numeroDe(int rc, const QString& msg, const QString& objeto) {
    switch (rc & 0xff) {
        case SQLITE_BUSY: return err::kLocked;
        case SQLITE_LOCKED: return err::kTableInUse;
        case SQLITE_CORRUPT: return err::kDamaged;
        case SQLITE_NOTADB: return err::kUnrecognisedFormat;
        case SQLITE_CANTOPEN:
            // SQLite gives the same code for an absent file and for one it cannot open, so objeto
            // is tested as a path to tell them apart.
            if (!objeto.isEmpty() && !QFileInfo::exists(objeto)) return err::kFileNotFound;
            return err::kCannotOpen;
        case SQLITE_PERM:
        case SQLITE_AUTH: return err::kCannotOpen;
        case SQLITE_READONLY: return err::kReadOnly;
        case SQLITE_FULL: return err::kDiskFull;
        case SQLITE_IOERR: return err::kDiskError;
        case SQLITE_NOMEM:
        case SQLITE_TOOBIG: return err::kResources;
        case SQLITE_INTERRUPT: return err::kCancelled;
        case SQLITE_RANGE: return err::kTooFewParameters;
        case SQLITE_MISMATCH: return err::kConversion;
        case SQLITE_CONSTRAINT:
            switch (rc) {
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY: return err::kDuplicateKey;
                case SQLITE_CONSTRAINT_CHECK: return err::kFieldTooSmall;
                case SQLITE_CONSTRAINT_NOTNULL: return err::kNotNull;
                default: return err::kInvalidArgument;
            }
        // SQLITE_ERROR covers many unrelated failures, so the message text decides. The tests are
        // case-sensitive and depend on SQLite's English wording.
        case SQLITE_ERROR:
            if (msg.startsWith(QLatin1String("no such table"))) return err::kTableNotFound;
            if (msg.startsWith(QLatin1String("no such column"))) return err::kTooFewParameters;
            if (msg.startsWith(QLatin1String("duplicate column name"))) return err::kFieldExists;
            if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String("already exists")))
                return err::kTableExists;
            if (msg.startsWith(QLatin1String("index ")) && msg.endsWith(QLatin1String("already exists")))
                return err::kIndexExists;
            if (msg.contains(QLatin1String("syntax error")) || msg.startsWith(QLatin1String("incomplete input")) ||
                msg.startsWith(QLatin1String("unrecognized token")))
                return err::kSyntax;
            return err::kInvalidArgument;
        default: return err::kInvalidArgument;
    }
}

}  // namespace

// Builds the exception from the connection's last error, so it must run before another call on db
// replaces that error. Without a connection the text comes from rc alone.
void throwSqlite(sqlite3* db, int rc, const QString& objeto) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (db) {
        int ext = sqlite3_extended_errcode(db);
        // The extended code is adopted when its primary part agrees with rc; otherwise it
        // describes some other error. For example, rc 19 with extended code 2067 becomes 2067,
        // which numeroDe reports as a duplicate key.
        if ((ext & 0xff) == (rc & 0xff)) rc = ext;
    }
    long n = numeroDe(rc, msg, objeto);
    QString d = descripcionError(n);
    if (n == err::kFieldTooSmall) {
        // The mark is seven characters long and the field name follows it: a message ending in
        // ES_LEN:Nombre is cut to "campo Nombre". Without the mark the SQLite text stays whole.
        int p = msg.indexOf(QLatin1String("ES_LEN:"));
        if (p >= 0) msg = QStringLiteral("campo ") + msg.mid(p + 7);
    }
    throw DbError(n, d + QStringLiteral(" [") + msg + ']', objeto, rc);
}

void throwError(long numero, const QString& objeto, const QString& detalle) {
    QString d = descripcionError(numero);
    if (!detalle.isEmpty()) d += ' ' + detalle;
    throw DbError(numero, d, objeto);
}

void execSql(sqlite3* db, const char* sql, const QString& objeto) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    // The message is allocated by SQLite and must be freed here. throwSqlite reads the text again
    // from the connection, and sqlite3_free accepts the null left by a success.
    sqlite3_free(msg);
    if (rc != SQLITE_OK) throwSqlite(db, rc, objeto);
}

void execSql(sqlite3* db, const QString& sql, const QString& objeto) {
    execSql(db, sql.toUtf8().constData(), objeto);
}

// Binds one value to parameter i, counted from 1. When textos is given, the texts are kept there
// and SQLite reads them in place, so they must stay alive while the statement uses them.
void bindValue(sqlite3* db, sqlite3_stmt* s, int i, const Value& v, std::vector<QByteArray>* textos) {
    int rc = SQLITE_OK;
    switch (v.kind()) {
        case Value::Kind::Null: rc = sqlite3_bind_null(s, i); break;
        case Value::Kind::Bool: rc = sqlite3_bind_int(s, i, v.toBool() ? -1 : 0); break;
        case Value::Kind::Int: rc = sqlite3_bind_int64(s, i, v.toInt()); break;
        case Value::Kind::Double: rc = sqlite3_bind_double(s, i, v.toDouble()); break;
        case Value::Kind::Money:
            // Money is stored as a real: the scaled integer divided by kEscala. readCell gets the
            // amount back through monedaDesdeReal, which rounds away the binary error.
            rc = sqlite3_bind_double(s, i, static_cast<double>(v.toMoneda().diezmilesimas()) / Moneda::kEscala);
            break;
        case Value::Kind::Date: {
            char b[10];
            // The buffer is local and has no terminator, so SQLite gets an explicit length and
            // makes a copy. Years outside 1000 to 9999 use the general text below.
            if (fechaIsoAscii(v.toDate(), b)) {
                rc = sqlite3_bind_text(s, i, b, 10, SQLITE_TRANSIENT);
                break;
            }
            QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(s, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::Text:
        case Value::Kind::DateTime: {
            QByteArray b = v.toString().toUtf8();
            if (textos) {
                // The array is moved into the vector before its pointer is taken. If the vector
                // grows later, the character data stays where it is, so earlier bindings remain
                // valid.
                textos->push_back(std::move(b));
                rc = sqlite3_bind_text(s, i, textos->back().constData(), static_cast<int>(textos->back().size()),
                                       SQLITE_STATIC);
            } else {
                rc = sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case Value::Kind::Blob: {
            QByteArray b = v.toBlob();
            rc = sqlite3_bind_blob(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}

// Binds p to consecutive parameters starting at number desde, which must reach exactly the last
// one. With desde 2 and three values the statement needs 3 + 2 - 1 = 4 parameters. Those before
// desde are left to the caller.
void bindAll(sqlite3* db, sqlite3_stmt* s, const Params& p, int desde, std::vector<QByteArray>* textos, bool limpio) {
    int n = sqlite3_bind_parameter_count(s);
    if (static_cast<int>(p.size()) + desde - 1 != n)
        throwError(err::kTooFewParameters, {},
                   QStringLiteral("(%1 parámetros, %2 valores)").arg(n).arg(p.size()));
    if (textos) textos->reserve(p.size());
    // With limpio, nulls are skipped because an unbound parameter already reads as NULL. This
    // needs bindings cleared beforehand, as OwnedStmt::reset does; otherwise a value from the
    // previous run would remain.
    for (size_t k = 0; k < p.size(); ++k)
        if (!limpio || !p[k].isNull()) bindValue(db, s, static_cast<int>(k) + desde, p[k], textos);
}

namespace {

// The text is requested before its length: sqlite3_value_text may convert the value, and the size
// must be that of the converted form.
inline QString textoValor(sqlite3_value* v) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

inline std::int64_t bitsDe(double d) { return std::bit_cast<std::int64_t>(d); }

}  // namespace

// Packs a value into its kind and one 64-bit integer: reals as their bits, money as its scaled
// amount, dates as a Julian day. Texts, dates with time and blobs return false and leave c
// untouched.
bool Celda::de(const Value& v, Celda& c) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null: c = {K::Null, 0}; return true;
        case K::Bool: c = {K::Bool, v.toBool() ? 1 : 0}; return true;
        case K::Int: c = {K::Int, v.toInt()}; return true;
        case K::Double: c = {K::Double, bitsDe(v.toDouble())}; return true;
        case K::Money: c = {K::Money, v.toMoneda().diezmilesimas()}; return true;
        case K::Date: c = {K::Date, v.toDate().toJulianDay()}; return true;
        default: return false;
    }
}

// The column rules of readValue for the kinds a Celda holds; readValue makes
// the rest (texts, dates with time, bytes).
bool readCell(sqlite3_value* v, FieldType tipo, Celda& c) {
    using K = Value::Kind;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: c = {K::Null, 0}; return true;
        // SQLite can return an integer whatever the declared type, so tipo decides the kind. For
        // text columns the answer is false, and readValue turns the number into text.
        case SQLITE_INTEGER: {
            const std::int64_t i = sqlite3_value_int64(v);
            switch (tipo) {
                case FieldType::YesNo: c = {K::Bool, i != 0 ? 1 : 0}; return true;
                case FieldType::Currency:
                    // An amount too large to be scaled within 64 bits is kept as a Double instead
                    // of failing the read.
                    if (i > std::numeric_limits<std::int64_t>::max() / Moneda::kEscala ||
                        i < std::numeric_limits<std::int64_t>::min() / Moneda::kEscala)
                        c = {K::Double, bitsDe(static_cast<double>(i))};
                    else
                        c = {K::Money, Moneda::desdeEntero(i).diezmilesimas()};
                    return true;
                case FieldType::Single:
                case FieldType::Double: c = {K::Double, bitsDe(static_cast<double>(i))}; return true;
                case FieldType::Text:
                case FieldType::Memo: return false;
                default: c = {K::Int, i}; return true;
            }
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            switch (tipo) {
                case FieldType::Currency: c = {K::Money, monedaDesdeReal(d).diezmilesimas()}; return true;
                case FieldType::YesNo: c = {K::Bool, d != 0 ? 1 : 0}; return true;
                case FieldType::Byte:
                case FieldType::Short:
                case FieldType::Long:
                    // Reals in whole-number columns are rounded, halves away from zero: 2.5 gives
                    // 3. The 9e18 bound keeps llround within 64 bits; larger or non-finite values
                    // stay Double.
                    if (std::isfinite(d) && std::fabs(d) < 9e18) c = {K::Int, static_cast<std::int64_t>(std::llround(d))};
                    else c = {K::Double, bitsDe(d)};
                    return true;
                case FieldType::Text:
                case FieldType::Memo: return false;
                default: c = {K::Double, bitsDe(d)}; return true;
            }
        }
        case SQLITE_TEXT:
            if (tipo == FieldType::DateTime) {
                // The common stored form, read without making a text first.
                const auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                // A well-formed but impossible date such as 2023-02-30 yields an invalid QDate,
                // hence the second test. readValue then returns it as text.
                if (auto d = fechaIsoEstricta(p, static_cast<std::size_t>(sqlite3_value_bytes(v))); d && d->isValid()) {
                    c = {K::Date, d->toJulianDay()};
                    return true;
                }
            }
            return false;
        default: return false;
    }
}

Value readValue(sqlite3_value* v, FieldType tipo) {
    Celda c;
    if (readCell(v, tipo, c)) return c.valor();
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return Value(QString::number(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: return Value(QString::number(sqlite3_value_double(v), 'g', 15));
        case SQLITE_TEXT: {
            QString t = textoValor(v);
            if (tipo == FieldType::DateTime) {
                Value f = leerFechaIso(t);
                if (!f.isNull()) return f;
            }
            return Value(std::move(t));
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_value_blob(v));
            return Value(QByteArray(p, sqlite3_value_bytes(v)));
        }
    }
    return Value();
}

// Through the column's sqlite3_value: one call of the statement's interface
// per field instead of one per question asked of it.
Value readColumn(sqlite3_stmt* s, int col, FieldType tipo) { return readValue(sqlite3_column_value(s, col), tipo); }

// Here the storage class alone decides, so a stored true comes back as Int -1 and a stored date as
// Text.
Value readUntyped(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: return Value(sqlite3_value_double(v));
        case SQLITE_TEXT: return Value(textoValor(v));
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_value_blob(v));
            return Value(QByteArray(p, sqlite3_value_bytes(v)));
        }
        default: return Value();
    }
}

Value readUntyped(sqlite3_stmt* s, int col) { return readUntyped(sqlite3_column_value(s, col)); }

namespace {

[[noreturn]] void conversion(const FieldDef& f, const QString& tabla) {
    throwError(err::kConversion, tabla, QStringLiteral("(campo %1)").arg(f.name));
}

// Rounding comes before the range test, whose limits are inclusive: for a Byte, 255.4 becomes 255
// and passes, while 255.5 becomes 256 and overflows. Errors from toInt are thrown again so that
// they name the field.
std::int64_t entero(const FieldDef& f, const Value& v, const QString& tabla, std::int64_t min, std::int64_t max) {
    std::int64_t n;
    try {
        n = v.toInt();
    } catch (const DbError& e) {
        if (e.number() == err::kOverflow) throwError(err::kOverflow, tabla, QStringLiteral("(campo %1)").arg(f.name));
        conversion(f, tabla);
    }
    if (n < min || n > max) throwError(err::kOverflow, tabla, QStringLiteral("(campo %1)").arg(f.name));
    return n;
}

}  // namespace

// Turns a value into the kind its field stores, or throws naming the field. Null passes unchanged,
// so whether the field may be null is not checked here.
Value coerce(const FieldDef& f, const Value& v, const QString& tabla) {
    if (v.isNull()) return v;
    using K = Value::Kind;
    const K k = v.kind();
    switch (f.type) {
        case FieldType::YesNo:
            if (k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            try {
                return Value(v.toBool());
            } catch (const DbError&) {
                conversion(f, tabla);
            }
        case FieldType::Byte:
            if (k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            return Value(static_cast<long long>(entero(f, v, tabla, 0, 255)));
        case FieldType::Short:
            if (k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            return Value(static_cast<long long>(entero(f, v, tabla, -32768, 32767)));
        case FieldType::Long:
            if (k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            return Value(static_cast<long long>(
                entero(f, v, tabla, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
        case FieldType::Currency:
            if (k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            try {
                return Value(v.toMoneda());
            } catch (const DbError& e) {
                if (e.number() == err::kOverflow) throwError(err::kOverflow, tabla, QStringLiteral("(campo %1)").arg(f.name));
                conversion(f, tabla);
            }
        case FieldType::Single:
        case FieldType::Double:
            if (k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            try {
                double d = v.toDouble();
                // Going through float drops the digits a Single cannot hold: 0.1 becomes about
                // 0.100000001490116.
                if (f.type == FieldType::Single) d = static_cast<float>(d);
                return Value(d);
            } catch (const DbError&) {
                conversion(f, tabla);
            }
        case FieldType::DateTime:
            if (k == K::Date || k == K::DateTime) {
                if (k == K::Date && !v.toDate().isValid()) conversion(f, tabla);
                if (k == K::DateTime && !v.toDateTime().isValid()) conversion(f, tabla);
                return v;
            }
            if (k == K::Text) {
                Value d = leerFechaIso(v.toString());
                if (d.isNull()) conversion(f, tabla);
                return d;
            }
            conversion(f, tabla);
        case FieldType::Text:
        case FieldType::Memo: {
            if (k == K::Bool || k == K::Date || k == K::DateTime || k == K::Blob) conversion(f, tabla);
            QString t = v.toString();
            // The size counts UTF-16 units, so a character outside the basic plane takes two
            // places. Memo has no length limit here.
            if (f.type == FieldType::Text && t.size() > f.size)
                throwError(err::kFieldTooSmall, tabla,
                           QStringLiteral("(campo %1, %2 caracteres, admite %3)").arg(f.name).arg(t.size()).arg(f.size));
            // An empty text is distinct from Null, which has already returned at the top. The rule
            // applies to Memo too.
            if (t.isEmpty() && !f.allowZeroLength)
                throwError(err::kZeroLength, tabla, QStringLiteral("(campo %1)").arg(f.name));
            return Value(std::move(t));
        }
        case FieldType::LongBinary:
            if (k == K::Blob) return v;
            if (k == K::Text) return Value(v.toBlob());
            conversion(f, tabla);
    }
    conversion(f, tabla);
}

// Accepts exactly one statement. When a constructor throws, the destructor does not run, so each
// failure path must leave no prepared statement behind.
OwnedStmt::OwnedStmt(sqlite3* db, const QByteArray& sql, bool persistente, const QString& objeto) : db_(db) {
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()),
                                persistente ? SQLITE_PREPARE_PERSISTENT : 0, &s_, &tail);
    if (rc != SQLITE_OK) {
        s_ = nullptr;
        throwSqlite(db, rc, objeto);
    }
    while (tail && *tail && (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t')) ++tail;
    // Refusing leftover text keeps the second half of "SELECT 1; SELECT 2" from being silently
    // ignored. A comment after the semicolon counts as leftover too.
    if (tail && *tail) {
        sqlite3_finalize(s_);
        s_ = nullptr;
        throwError(err::kSyntax, {}, QStringLiteral("(una sola instrucción)"));
    }
    // Blank or comment-only SQL prepares without an error but yields no statement.
    if (!s_) throwError(err::kSyntax, {}, QStringLiteral("(instrucción vacía)"));
}

OwnedStmt::~OwnedStmt() {
    if (s_) sqlite3_finalize(s_);
}

// The source is left null so that its destructor does not finalise the handle now owned here. The
// self test keeps a self-move from destroying its own statement.
OwnedStmt& OwnedStmt::operator=(OwnedStmt&& o) noexcept {
    if (this != &o) {
        if (s_) sqlite3_finalize(s_);
        s_ = o.s_;
        db_ = o.db_;
        o.s_ = nullptr;
    }
    return *this;
}

// Prepares for another run with the parameters back to NULL, as bindAll expects when limpio is
// true. The result of sqlite3_reset is ignored because it repeats an error from the last step.
void OwnedStmt::reset() const {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

bool OwnedStmt::step(const QString& objeto) const {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The extended code is saved before the reset, which ends the failed run. The reset reports
    // the same error on the connection again, so throwSqlite still finds its message. Bindings are
    // kept.
    int ext = sqlite3_extended_errcode(db_);
    sqlite3_reset(s_);
    throwSqlite(db_, ext ? ext : rc, objeto);
}

}  // namespace tesmira::db::detail
