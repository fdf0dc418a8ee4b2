/*
 * Turns field values into text under a pattern and adds up columns for the report functions. A
 * ValueFormat decides once, when built, whether its pattern is for dates or numbers and keeps it
 * parsed; each call then converts the value to that kind, or falls back to sinPatron() when it
 * cannot. The Accumulator keeps a separate total for amounts, doubles and integers and joins them
 * only in sum().
 */
#include "platform/report/format.h"

#include <optional>

#include <QDate>
#include <QDateTime>

#include "platform/text/formato.h"
#include "platform/text/patron.h"
#include "platform/text/variante.h"

namespace tesmira::report {

namespace {

using texto::esEntero;
using texto::esMoneda;
using texto::esReal;

// One d, y, m or h in either case makes it a date pattern, "hh:mm" included; "#,##0.00" is a
// number pattern.
bool esPatronFecha(const QString& p) {
    for (QChar c : p) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'y' || l == u'm' || l == u'h')
            return true;
    }
    return false;
}

// A number as Moneda (exact) or double; nullopt when the value is not one.
struct Numero {
    bool real = false;
    Moneda moneda;
    double doble = 0;
};

// Integers and readable numeric text take the exact Moneda path; only a floating value sets
// `real`.
std::optional<Numero> comoNumero(const QVariant& v) {
    Numero n;
    if (esMoneda(v)) {
        n.moneda = v.value<Moneda>();
        return n;
    }
    if (esEntero(v)) {
        n.moneda = Moneda::desdeEntero(v.toLongLong());
        return n;
    }
    if (esReal(v)) {
        n.real = true;
        n.doble = v.toDouble();
        return n;
    }
    if (v.typeId() == QMetaType::QString) {
        if (auto m = Moneda::desdeTexto(v.toString().trimmed())) {
            n.moneda = *m;
            return n;
        }
    }
    return std::nullopt;
}

std::optional<QDate> comoFecha(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        // Only the date part of an ISO text is read: "2024-03-05T10:30:00" gives 5 March 2024.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QString sinPatron(const QVariant& v) {
    if (esMoneda(v))
        return v.value<Moneda>().aTextoDecimal().replace(u'.', u',');
    // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0,3", not "0,30000000000000004".
    if (esReal(v))
        return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
    if (esEntero(v))
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    if (v.typeId() == QMetaType::QDate)
        return texto::formatearFecha(v.toDate(), QStringLiteral("dd/mm/yyyy"));
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        QString s = texto::formatearFecha(dt.date(), QStringLiteral("dd/mm/yyyy"));
        if (dt.time() != QTime(0, 0))
            s += dt.time().toString(QStringLiteral(" hh:mm:ss"));
        return s;
    }
    return v.toString();
}

}  // namespace

struct ValueFormat::Compiled {
    enum class Kind { None, Date, Number } kind = Kind::None;
    std::optional<texto::PatronFecha> fecha;
    std::optional<texto::PatronNumero> numero;
};

ValueFormat::ValueFormat(const QString& pattern) : c_(std::make_unique<Compiled>()) {
    if (pattern.isEmpty())
        return;
    if (esPatronFecha(pattern)) {
        c_->kind = Compiled::Kind::Date;
        // Lower case makes "dd/MM/yyyy" and "dd/mm/yyyy" the same pattern.
        c_->fecha.emplace(pattern.toLower());
    } else {
        c_->kind = Compiled::Kind::Number;
        c_->numero.emplace(pattern);
    }
}

// Defaulted here because unique_ptr needs the whole Compiled to destroy it, and the header only
// declares it. A moved-from ValueFormat has a null c_ and must not be called.
ValueFormat::~ValueFormat() = default;
ValueFormat::ValueFormat(ValueFormat&&) noexcept = default;
ValueFormat& ValueFormat::operator=(ValueFormat&&) noexcept = default;

QString ValueFormat::operator()(const QVariant& value) const {
    if (value.isNull() || !value.isValid())
        return {};
    switch (c_->kind) {
    case Compiled::Kind::None:
        return sinPatron(value);
    case Compiled::Kind::Date:
        // A value that is no date is shown as if there were no pattern; an invalid date gives "".
        if (auto d = comoFecha(value))
            return d->isValid() ? (*c_->fecha)(*d) : QString();
        return sinPatron(value);
    case Compiled::Kind::Number:
        break;
    }
    const auto n = comoNumero(value);
    if (!n)
        return sinPatron(value);
    return n->real ? (*c_->numero)(n->doble) : (*c_->numero)(n->moneda);
}

QString formatValue(const QVariant& value, const QString& pattern) { return ValueFormat(pattern)(value); }

// A non-null value counts even when it is text that is no number, so Count works on a column of
// names while the sum stays as it was.
void Accumulator::add(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return;
    ++count_;
    if (esMoneda(v)) {
        moneda_ += v.value<Moneda>();
        hayMoneda_ = true;
    } else if (esReal(v)) {
        real_ += v.toDouble();
        hayReal_ = true;
    } else if (esEntero(v)) {
        entero_ += v.toLongLong();
    } else if (auto n = comoNumero(v)) {
        moneda_ += n->moneda;
        hayMoneda_ = true;
    }
}

// One double decides the type: 1.5, an amount of 3 and the integer 2 give the double 6.5. Without
// the 1.5 they give a Moneda of 5, and with nothing added the result is the integer 0.
QVariant Accumulator::sum() const {
    if (hayReal_)
        return real_ + moneda_.aDouble() + static_cast<double>(entero_);
    if (hayMoneda_)
        return QVariant::fromValue(moneda_ + Moneda::desdeEntero(entero_));
    return QVariant::fromValue<qlonglong>(entero_);
}

}  // namespace tesmira::report
