#pragma once
// Field types and field values of the database layer.
//
// A Value holds one field value: Null, a yes/no, a whole number, a double, an
// amount (Moneda), a text, a date, a date with time or bytes. Values read from
// a column take the kind of the column's catalogue type (a CURRENCY column
// reads as Moneda, a DATETIME column as QDate or QDateTime, ...). Written
// values are converted to the column's type; a value that cannot be converted
// raises DbError 3421, a number out of the column's range 3349.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/text/moneda.h"

namespace tesmira::db {

// Jet type codes.
enum class FieldType : int {
    YesNo = 1,
    Byte = 2,
    Short = 3,  // 16-bit ("SHORT"; DAO calls it Integer)
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

// Field attribute bits (Jet values).
inline constexpr int kFixedField = 0x1;
inline constexpr int kVariableField = 0x2;
inline constexpr int kAutoIncrField = 0x10;
inline constexpr int kCounterAttributes = kFixedField | kAutoIncrField;  // 17

bool isValidFieldType(int code);
// Yes/no, byte, integer, long, currency, single and double.
bool isNumericType(FieldType t);

class Value {
public:
    enum class Kind { Null, Bool, Int, Double, Money, Text, Date, DateTime, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(Moneda m) : v_(m) {}
    Value(const QString& s) : v_(s) {}
    Value(QString&& s) : v_(std::move(s)) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(const QDate& d) : v_(d) {}
    Value(const QDateTime& d) : v_(d) {}
    Value(const QByteArray& b) : v_(b) {}

    static Value null() { return Value(); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions. Null reads as false, 0, an empty text or an invalid date.
    // A text converts to a number when the whole text is one ("12", "-3.5");
    // otherwise DbError 3421.
    bool toBool() const;
    std::int64_t toInt() const;  // doubles and amounts rounded half away from zero
    double toDouble() const;
    Moneda toMoneda() const;     // doubles rounded to four decimals
    QString toString() const;    // numbers in plain form ("12.5"); dates ISO
    QDate toDate() const;
    QDateTime toDateTime() const;
    QByteArray toBlob() const;

    // Same kind and same content (texts compared exactly, doubles bit for bit
    // equal); Int and Money of the same numeric value are not equal.
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, bool, std::int64_t, double, Moneda, QString, QDate, QDateTime, QByteArray> v_;
};

// A REAL read from a CURRENCY column (or a SUM of such): four decimals, halves
// away from zero on the decimal value.
Moneda monedaDesdeReal(double d);

// ISO forms of DATETIME values: "yyyy-MM-dd", or "yyyy-MM-dd hh:mm:ss" when a
// time is held. Reading accepts both; Null for anything else.
QString textoFecha(const QDate& d);
QString textoFechaHora(const QDateTime& d);
Value leerFechaIso(const QString& texto);
// The ten ASCII bytes of textoFecha for a valid date of a four-digit year;
// false (nothing written) for any other date.
bool fechaIsoAscii(const QDate& d, char* b);
// A date in exactly the form "yyyy-MM-dd" (ASCII digits): the date, invalid
// when no such day exists; nullopt for any other text.
std::optional<QDate> fechaIsoEstricta(const char* texto, std::size_t bytes);

// The value as the widgets and the report engine take it: Null an invalid
// QVariant, amounts Moneda, whole numbers qlonglong.
QVariant aVariant(const Value& v);

}  // namespace tesmira::db
