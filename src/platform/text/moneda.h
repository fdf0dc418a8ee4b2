#pragma once
// Fixed-point money: int64 ten-thousandths, as the databases' CURRENCY type.
// Every operation rounds half away from zero on the decimal value.
#include <cstdint>
#include <compare>
#include <optional>
#include <stdexcept>
#include <string>
#include <QString>

namespace tesmira {

// A result outside the range of the type (about ±9,2e14). Raised instead of
// wrapping, so a computation stops rather than store a wrong amount.
class DesbordamientoMoneda : public std::overflow_error {
public:
    DesbordamientoMoneda() : std::overflow_error("Desbordamiento") {}
};

namespace detalle {
[[noreturn]] void desbordamiento();
constexpr std::int64_t sumar(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) desbordamiento();
    return r;
}
constexpr std::int64_t restar(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) desbordamiento();
    return r;
}
constexpr std::int64_t multiplicar(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) desbordamiento();
    return r;
}
}  // namespace detalle

class Moneda {
public:
    static constexpr std::int64_t kEscala = 10000;

    constexpr Moneda() = default;
    static constexpr Moneda desdeDiezmilesimas(std::int64_t v) { Moneda m; m.v_ = v; return m; }
    static constexpr Moneda desdeEntero(std::int64_t unidades) {
        return desdeDiezmilesimas(detalle::multiplicar(unidades, kEscala));
    }
    static constexpr Moneda desdeCentimos(std::int64_t c) { return desdeDiezmilesimas(detalle::multiplicar(c, 100)); }
    static constexpr Moneda maximo() { return desdeDiezmilesimas(INT64_MAX); }
    static constexpr Moneda minimo() { return desdeDiezmilesimas(-INT64_MAX); }
    // Nearest value to d, halves away from zero (d is taken at its shortest decimal form,
    // so 2.345 is 2.3450, not 2.34499999...). Not finite or out of range: DesbordamientoMoneda.
    static Moneda desdeDouble(double d);
    // Plain decimal text: optional sign, digits, optional '.' or ',' and decimals
    // (more than four decimals are rounded). No grouping. nullopt when not a number
    // or beyond the range of the type.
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
    Moneda abs() const { return v_ < 0 ? -*this : *this; }

    // Every operation raises DesbordamientoMoneda when its result leaves the range.
    constexpr Moneda operator-() const { return desdeDiezmilesimas(detalle::restar(0, v_)); }
    constexpr Moneda operator+(Moneda o) const { return desdeDiezmilesimas(detalle::sumar(v_, o.v_)); }
    constexpr Moneda operator-(Moneda o) const { return desdeDiezmilesimas(detalle::restar(v_, o.v_)); }
    Moneda& operator+=(Moneda o) { return *this = *this + o; }
    Moneda& operator-=(Moneda o) { return *this = *this - o; }
    // Product and quotient of two amounts, rounded to four decimals.
    Moneda operator*(Moneda o) const;
    Moneda operator/(Moneda o) const;  // throws std::domain_error on division by zero
    Moneda operator*(std::int64_t n) const { return desdeDiezmilesimas(detalle::multiplicar(v_, n)); }
    // Product with a rate or factor given as double (percentages, coefficients).
    Moneda por(double factor) const;

    constexpr auto operator<=>(const Moneda&) const = default;

private:
    std::int64_t v_ = 0;
};

// Integer division of a by b rounded half away from zero (b != 0); a quotient
// beyond int64 raises DesbordamientoMoneda.
std::int64_t dividirRedondeando(__int128 a, __int128 b);

}  // namespace tesmira
