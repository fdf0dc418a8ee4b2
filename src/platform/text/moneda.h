#pragma once
// Fixed-point money: int64 ten-thousandths, as the databases' CURRENCY type.
// Every operation rounds half away from zero on the decimal value.
#include <cstdint>
#include <compare>
#include <optional>
#include <string>
#include <QString>

namespace tesmira {

class Moneda {
public:
    static constexpr std::int64_t kEscala = 10000;

    constexpr Moneda() = default;
    static constexpr Moneda desdeDiezmilesimas(std::int64_t v) { Moneda m; m.v_ = v; return m; }
    static constexpr Moneda desdeEntero(std::int64_t unidades) { return desdeDiezmilesimas(unidades * kEscala); }
    static constexpr Moneda desdeCentimos(std::int64_t c) { return desdeDiezmilesimas(c * 100); }
    // Nearest value to d, halves away from zero (d is taken at its shortest decimal form,
    // so 2.345 is 2.3450, not 2.34499999...).
    static Moneda desdeDouble(double d);
    // Plain decimal text: optional sign, digits, optional '.' or ',' and decimals
    // (more than four decimals are rounded). No grouping. nullopt when not a number.
    static std::optional<Moneda> desdeTexto(const QString& texto);

    constexpr std::int64_t diezmilesimas() const { return v_; }
    double aDouble() const { return static_cast<double>(v_) / kEscala; }
    // "-1234.5" style: '.' decimal point, no trailing zeros beyond the needed ones
    // ("12", "12.5", "0.0001"). Exact.
    QString aTextoDecimal() const;

    // Rounded to n decimals (0..4), half away from zero.
    Moneda redondeada(int decimales) const;
    Moneda aCentimos() const { return redondeada(2); }

    constexpr bool esCero() const { return v_ == 0; }
    constexpr bool esNegativa() const { return v_ < 0; }
    Moneda abs() const { return desdeDiezmilesimas(v_ < 0 ? -v_ : v_); }

    constexpr Moneda operator-() const { return desdeDiezmilesimas(-v_); }
    constexpr Moneda operator+(Moneda o) const { return desdeDiezmilesimas(v_ + o.v_); }
    constexpr Moneda operator-(Moneda o) const { return desdeDiezmilesimas(v_ - o.v_); }
    Moneda& operator+=(Moneda o) { v_ += o.v_; return *this; }
    Moneda& operator-=(Moneda o) { v_ -= o.v_; return *this; }
    // Product and quotient of two amounts, rounded to four decimals.
    Moneda operator*(Moneda o) const;
    Moneda operator/(Moneda o) const;  // throws std::domain_error on division by zero
    Moneda operator*(std::int64_t n) const { return desdeDiezmilesimas(v_ * n); }
    // Product with a rate or factor given as double (percentages, coefficients).
    Moneda por(double factor) const;

    constexpr auto operator<=>(const Moneda&) const = default;

private:
    std::int64_t v_ = 0;
};

// Integer division of a by b rounded half away from zero (b != 0).
std::int64_t dividirRedondeando(__int128 a, __int128 b);

}  // namespace tesmira
