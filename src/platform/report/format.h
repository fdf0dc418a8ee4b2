#pragma once
// Text of a field value under its format pattern, and the arithmetic of the
// report functions (Sum, Count) over mixed value types.
#include <cstdint>
#include <memory>

#include <QString>
#include <QVariant>

#include "platform/text/moneda.h"

namespace tesmira::report {

// Numbers go through the program's Spanish number formatting (';' sections for
// negative and zero values included). Date patterns ("dd/MM/yyyy") go through the
// Spanish date formatting. Null gives "". Without a pattern: amounts as plain
// decimals with a comma, dates "dd/mm/yyyy".
QString formatValue(const QVariant& value, const QString& pattern);

// formatValue with one pattern, read once for the many values of a column.
class ValueFormat {
public:
    explicit ValueFormat(const QString& pattern);
    ~ValueFormat();
    ValueFormat(ValueFormat&&) noexcept;
    ValueFormat& operator=(ValueFormat&&) noexcept;
    QString operator()(const QVariant& value) const;

    struct Compiled;

private:
    std::unique_ptr<Compiled> c_;
};

// Running sum and count of a function control. Amounts add up exactly; a sum is a
// Moneda when any amount was added and no double, a double when a double was, an
// integer otherwise. Null values are skipped.
class Accumulator {
public:
    void add(const QVariant& v);
    QVariant sum() const;
    std::int64_t count() const { return count_; }

private:
    Moneda moneda_;
    double real_ = 0;
    std::int64_t entero_ = 0;
    std::int64_t count_ = 0;
    bool hayMoneda_ = false;
    bool hayReal_ = false;
};

}  // namespace tesmira::report
