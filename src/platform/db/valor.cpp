/*
 * Converts a field value from the kind it holds to the kind a caller asks for, and reads and
 * writes the text form of dates. The conversions switch on the stored kind: null gives a zero,
 * false or empty result, a kind with no conversion throws kConversion, and a number that does not
 * fit throws kOverflow. True counts as -1 in numeric results. Dates in years 1000 to 9999 take a
 * short path through ten-byte buffers, while other forms go to Qt's formatter and parser.
 */
#include "platform/db/valor.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/db/error_bd.h"

namespace tesmira::db {

// Code 9 lies inside the span but is refused, so a plain range test from 1 to 12 would not do.
bool isValidFieldType(int code) {
    return (code >= 1 && code <= 8) || code == 10 || code == 11 || code == 12;
}

// Depends on the order of the enumerators: whatever lies between YesNo and Double counts as
// numeric, YesNo included.
bool isNumericType(FieldType t) {
    const int c = static_cast<int>(t);
    return c >= static_cast<int>(FieldType::YesNo) && c <= static_cast<int>(FieldType::Double);
}

namespace {

[[noreturn]] void noConvertible() {
    throw DbError(err::kConversion, descripcionError(err::kConversion));
}

std::int64_t redondear(double d) {
    // The limit sits just below the 64-bit maximum of about 9.223e18, so llround cannot leave the
    // range. The finite test comes first because NaN would pass the comparison.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) throw DbError(err::kOverflow, descripcionError(err::kOverflow));
    return static_cast<std::int64_t>(std::llround(d));  // halves away from zero
}

bool textoANumero(const QString& t, double& d) {
    QString s = t.trimmed();
    if (s.isEmpty()) return false;
    bool ok = false;
    d = s.toDouble(&ok);  // C locale: '.' decimal point
    return ok;
}

}  // namespace

// Rounds to the nearest scaled unit. If d times kEscala is -12345.7, the magnitude splits into
// 12345 and 0.7, and the result is -12346. Near-halves and magnitudes from 1e15 go to
// Moneda::desdeDouble. Non-finite input gives a default Moneda instead of an error.
Moneda monedaDesdeReal(double d) {
    if (!std::isfinite(d)) return Moneda();
    double r = d * Moneda::kEscala;
    double a = std::fabs(r);
    if (a < 1e15) {
        double ent = std::floor(a);
        double frac = a - ent;
        // Away from a half the binary error cannot change the result.
        if (std::fabs(frac - 0.5) > 1e-6) {
            auto v = static_cast<std::int64_t>(frac > 0.5 ? ent + 1 : ent);
            return Moneda::desdeDiezmilesimas(r < 0 ? -v : v);
        }
    }
    return Moneda::desdeDouble(d);
}

namespace {

// Books write and read tens of thousands of dates: four-digit years skip the
// locale formatter and the format parser, which give the same text and date.
bool ascii10(const QString& t, char* b) {
    // The caller guarantees ten characters. Anything above 127 must be refused before narrowing:
    // U+0130 would shrink to 0x30 and pass for the digit 0.
    for (int i = 0; i < 10; ++i) {
        const char16_t c = t[i].unicode();
        if (c > 127) return false;
        b[i] = static_cast<char>(c);
    }
    return true;
}

}  // namespace

// Writes exactly ten bytes with no terminator, or returns false with b untouched. 2024-03-05 gives
// the digits 2,0,2,4,0,3,0,5, placed around the hyphens at positions 4 and 7.
bool fechaIsoAscii(const QDate& d, char* b) {
    int y, m, dia;
    d.getDate(&y, &m, &dia);
    if (!d.isValid() || y < 1000 || y > 9999) return false;
    const int v[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, dia / 10, dia % 10};
    const int pos[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) b[pos[i]] = static_cast<char>('0' + v[i]);
    b[4] = b[7] = '-';
    return true;
}

QString textoFecha(const QDate& d) {
    char b[10];
    if (fechaIsoAscii(d, b)) return QString::fromLatin1(b, 10);
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// An empty optional means the text lacks the form; a returned date can still be invalid, as for
// 2023-02-30, so callers must check isValid. The length is tested first so that a short buffer is
// not read past its end.
std::optional<QDate> fechaIsoEstricta(const char* c, std::size_t n) {
    if (n != 10 || c[4] != '-' || c[7] != '-') return std::nullopt;
    int v[8];
    const int pos[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) {
        const char x = c[pos[i]];
        if (x < '0' || x > '9') return std::nullopt;
        v[i] = x - '0';
    }
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

// Midnight is written as a bare date, so such a value reads back as Date, not DateTime. Fractions
// of a second are dropped.
QString textoFechaHora(const QDateTime& d) {
    if (d.time() == QTime(0, 0)) return textoFecha(d.date());
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Value leerFechaIso(const QString& texto) {
    if (texto.size() == 10) {
        char b[10];
        if (ascii10(texto, b))
            if (auto d = fechaIsoEstricta(b, 10)) return d->isValid() ? Value(*d) : Value();
        QDate d = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) return Value(d);
    } else if (texto.size() == 19) {
        QDateTime dt = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid()) return Value(dt);
    }
    return Value();
}

bool Value::toBool() const {
    switch (kind()) {
        case Kind::Null: return false;
        case Kind::Bool: return std::get<bool>(v_);
        case Kind::Int: return std::get<std::int64_t>(v_) != 0;
        case Kind::Double: return std::get<double>(v_) != 0;
        case Kind::Money: return !std::get<Moneda>(v_).esCero();
        case Kind::Text: {
            const QString& t = std::get<QString>(v_);
            // The words are compared without trimming, whereas spaces around a number are
            // accepted.
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
            double d;
            if (textoANumero(t, d)) return d != 0;
            noConvertible();
        }
        default: noConvertible();
    }
}

std::int64_t Value::toInt() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Bool: return std::get<bool>(v_) ? -1 : 0;
        case Kind::Int: return std::get<std::int64_t>(v_);
        case Kind::Double: return redondear(std::get<double>(v_));
        case Kind::Money: {
            std::int64_t v = std::get<Moneda>(v_).diezmilesimas();
            return dividirRedondeando(v, Moneda::kEscala);
        }
        case Kind::Text: {
            QString t = std::get<QString>(v_).trimmed();
            bool ok = false;
            // The integer parse comes first to keep long numbers exact: 9007199254740993 would
            // lose its last digit through a double. Text such as 2.5 takes the second route and
            // gives 3.
            qlonglong n = t.toLongLong(&ok);
            if (ok) return n;
            double d;
            if (textoANumero(t, d)) return redondear(d);
            noConvertible();
        }
        default: noConvertible();
    }
}

double Value::toDouble() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Bool: return std::get<bool>(v_) ? -1 : 0;
        case Kind::Int: return static_cast<double>(std::get<std::int64_t>(v_));
        case Kind::Double: return std::get<double>(v_);
        case Kind::Money: return std::get<Moneda>(v_).aDouble();
        case Kind::Text: {
            double d;
            if (textoANumero(std::get<QString>(v_), d)) return d;
            noConvertible();
        }
        default: noConvertible();
    }
}

Moneda Value::toMoneda() const {
    switch (kind()) {
        case Kind::Null: return Moneda();
        case Kind::Bool: return Moneda::desdeEntero(std::get<bool>(v_) ? -1 : 0);
        case Kind::Int: {
            std::int64_t i = std::get<std::int64_t>(v_);
            if (i > std::numeric_limits<std::int64_t>::max() / Moneda::kEscala ||
                i < std::numeric_limits<std::int64_t>::min() / Moneda::kEscala)
                throw DbError(err::kOverflow, descripcionError(err::kOverflow));
            return Moneda::desdeEntero(i);
        }
        case Kind::Double: {
            double d = std::get<double>(v_);
            // Non-finite values must be caught here, since monedaDesdeReal would quietly turn them
            // into a default amount.
            if (!std::isfinite(d) || std::fabs(d) > 9e14) throw DbError(err::kOverflow, descripcionError(err::kOverflow));
            return monedaDesdeReal(d);
        }
        case Kind::Money: return std::get<Moneda>(v_);
        case Kind::Text: {
            auto m = Moneda::desdeTexto(std::get<QString>(v_));
            if (m) return *m;
            noConvertible();
        }
        default: noConvertible();
    }
}

QString Value::toString() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Bool: return std::get<bool>(v_) ? QStringLiteral("-1") : QStringLiteral("0");
        case Kind::Int: return QString::number(std::get<std::int64_t>(v_));
        // Fifteen significant digits hide the binary tail of values such as 0.1, but a real that
        // needs seventeen does not survive the round trip through text.
        case Kind::Double: return QString::number(std::get<double>(v_), 'g', 15);
        case Kind::Money: return std::get<Moneda>(v_).aTextoDecimal();
        case Kind::Text: return std::get<QString>(v_);
        case Kind::Date: return textoFecha(std::get<QDate>(v_));
        case Kind::DateTime: return textoFechaHora(std::get<QDateTime>(v_));
        case Kind::Blob: return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return {};
}

QDate Value::toDate() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Date: return std::get<QDate>(v_);
        case Kind::DateTime: return std::get<QDateTime>(v_).date();
        case Kind::Text: {
            Value f = leerFechaIso(std::get<QString>(v_));
            if (f.isNull()) noConvertible();
            // f is now Date or DateTime, so this second call cannot come back to the text case.
            return f.toDate();
        }
        default: noConvertible();
    }
}

QDateTime Value::toDateTime() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Date: return QDateTime(std::get<QDate>(v_), QTime(0, 0));
        case Kind::DateTime: return std::get<QDateTime>(v_);
        case Kind::Text: {
            Value f = leerFechaIso(std::get<QString>(v_));
            if (f.isNull()) noConvertible();
            return f.toDateTime();
        }
        default: noConvertible();
    }
}

QByteArray Value::toBlob() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Blob: return std::get<QByteArray>(v_);
        case Kind::Text: return std::get<QString>(v_).toUtf8();
        default: noConvertible();
    }
}

// Kinds must match first, so Int 1 and Double 1 differ. Two NaN count as equal, which lets a value
// holding NaN equal itself.
bool Value::operator==(const Value& o) const {
    if (v_.index() != o.v_.index()) return false;
    if (kind() == Kind::Double) {
        double a = std::get<double>(v_), b = std::get<double>(o.v_);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return v_ == o.v_;
}

QVariant aVariant(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Bool: return v.toBool();
        // Naming qlonglong fixes the type held by the QVariant, whatever type std::int64_t is on
        // the platform.
        case Value::Kind::Int: return QVariant::fromValue<qlonglong>(v.toInt());
        case Value::Kind::Double: return v.toDouble();
        case Value::Kind::Money: return QVariant::fromValue(v.toMoneda());
        case Value::Kind::Text: return v.toString();
        case Value::Kind::Date: return v.toDate();
        case Value::Kind::DateTime: return v.toDateTime();
        case Value::Kind::Blob: return v.toBlob();
    }
    return {};
}

}  // namespace tesmira::db
