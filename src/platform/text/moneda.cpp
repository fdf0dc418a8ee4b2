#include "platform/text/moneda.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tesmira {

namespace detalle {
void desbordamiento() { throw DesbordamientoMoneda(); }
}  // namespace detalle

namespace {
std::int64_t acotado(__int128 v) {
    if (v > static_cast<__int128>(INT64_MAX) || v < -static_cast<__int128>(INT64_MAX)) detalle::desbordamiento();
    return static_cast<std::int64_t>(v);
}

__int128 cocienteRedondeado(__int128 a, __int128 b) {
    if (b == 0) throw std::domain_error("división por cero");
    bool negativo = (a < 0) != (b < 0);
    __int128 ua = a < 0 ? -a : a;
    __int128 ub = b < 0 ? -b : b;
    __int128 q = ua / ub;
    __int128 r = ua % ub;
    if (r * 2 >= ub) ++q;
    return negativo ? -q : q;
}
}  // namespace

std::int64_t dividirRedondeando(__int128 a, __int128 b) { return acotado(cocienteRedondeado(a, b)); }

Moneda Moneda::desdeDouble(double d) {
    if (!std::isfinite(d) || std::fabs(d) >= 1e15) detalle::desbordamiento();
    // Within a hundredth of a whole number of ten-thousandths the decimal the
    // user saw rounds to that number too (the product errs far less below 1e13),
    // so the text is needed only for values with more decimals.
    if (std::fabs(d) < 1e9) {
        const double x = d * kEscala;
        const double n = std::nearbyint(x);
        if (std::fabs(x - n) < 0.01) return desdeDiezmilesimas(static_cast<std::int64_t>(n));
    }
    // Shortest round-trip text keeps 2.345 as "2.345", so rounding acts on the
    // decimal the user saw rather than on the binary approximation.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    auto m = desdeTexto(QString::fromLatin1(buf));
    if (m) return *m;
    // Only reached near the limit of the range, where the text form may not fit.
    const long double r = static_cast<long double>(d) * kEscala;
    return desdeDiezmilesimas(acotado(static_cast<__int128>(r < 0 ? -std::floor(-r + 0.5L) : std::floor(r + 0.5L))));
}

std::optional<Moneda> Moneda::desdeTexto(const QString& textoIn) {
    QString t = textoIn.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool negativo = false;
    int i = 0;
    if (t[0] == '-' || t[0] == '+') { negativo = t[0] == '-'; ++i; }
    __int128 entero = 0;
    int digitosEnteros = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        entero = entero * 10 + t[i].digitValue();
        ++digitosEnteros;
        // Past 20 significant digits the value is out of range anyway, and the
        // accumulator must not overflow.
        if (entero > static_cast<__int128>(1e20)) return std::nullopt;
    }
    __int128 frac = 0;
    int digitosFrac = 0;
    int siguiente = -1;      // first digit beyond the fourth decimal
    bool restoNoCero = false; // any non-zero digit after that one
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            int dg = t[i].digitValue();
            if (digitosFrac < 4) { frac = frac * 10 + dg; ++digitosFrac; }
            else if (siguiente < 0) siguiente = dg;
            else if (dg != 0) restoNoCero = true;
        }
        if (digitosEnteros == 0 && digitosFrac == 0) return std::nullopt;
    } else if (digitosEnteros == 0) {
        return std::nullopt;
    }
    // Exponent form ("1e-05") as printed by %g.
    int exponente = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) { expNeg = t[i] == '-'; ++i; }
        int ndig = 0;
        for (; i < t.size() && t[i].isDigit(); ++i) { exponente = exponente * 10 + t[i].digitValue(); ++ndig; if (exponente > 30) return std::nullopt; }
        if (ndig == 0) return std::nullopt;
        if (expNeg) exponente = -exponente;
    }
    if (i != t.size()) return std::nullopt;
    (void)restoNoCero;
    for (int k = digitosFrac; k < 4; ++k) frac *= 10;
    __int128 v = entero * kEscala + frac;
    if (siguiente >= 5) ++v;  // half away from zero on the magnitude
    if (exponente != 0) {
        // Rare path (only from %g output): rescale exactly with rounding.
        if (exponente > 0) {
            for (int k = 0; k < exponente; ++k) {
                v *= 10;
                if (v > static_cast<__int128>(INT64_MAX)) return std::nullopt;
            }
        } else {
            __int128 div = 1;
            for (int k = 0; k < -exponente; ++k) div *= 10;
            v = cocienteRedondeado(v, div);
        }
    }
    if (v > static_cast<__int128>(INT64_MAX)) return std::nullopt;
    return desdeDiezmilesimas(static_cast<std::int64_t>(negativo ? -v : v));
}

QString Moneda::aTextoDecimal() const {
    std::int64_t a = v_ < 0 ? -v_ : v_;
    QString s = QString::number(a / kEscala);
    std::int64_t f = a % kEscala;
    if (f) {
        QString fs = QString::number(f).rightJustified(4, '0');
        while (fs.endsWith('0')) fs.chop(1);
        s += '.' + fs;
    }
    return v_ < 0 ? '-' + s : s;
}

Moneda Moneda::redondeada(int decimales) const {
    if (decimales >= 4) return *this;
    if (decimales < 0) decimales = 0;
    std::int64_t paso = 1;
    for (int k = decimales; k < 4; ++k) paso *= 10;
    return desdeDiezmilesimas(dividirRedondeando(v_, paso) * paso);
}

Moneda Moneda::operator*(Moneda o) const {
    return desdeDiezmilesimas(dividirRedondeando(static_cast<__int128>(v_) * o.v_, kEscala));
}

Moneda Moneda::operator/(Moneda o) const {
    return desdeDiezmilesimas(dividirRedondeando(static_cast<__int128>(v_) * kEscala, o.v_));
}

Moneda Moneda::por(double factor) const {
    auto f = desdeDouble(factor);
    // Keep the factor's full precision when it has more than four decimals.
    if (Moneda::desdeDiezmilesimas(f.v_).aDouble() == factor) return *this * f;
    if (!std::isfinite(factor)) detalle::desbordamiento();
    long double r = static_cast<long double>(v_) * factor;
    if (std::fabs(r) >= 9.2e18L) detalle::desbordamiento();
    return desdeDiezmilesimas(acotado(static_cast<__int128>(r < 0 ? -std::floor(-r + 0.5L) : std::floor(r + 0.5L))));
}

}  // namespace tesmira
