/*
 * Turns amounts, doubles and dates into text by pattern, and reads them back. A number pattern is
 * parsed into Secciones, which patronNumero keeps per thread; amounts are then laid out from their
 * integer ten-thousandths, while doubles and percentages go through Decimal, a string of digits.
 * The two routes must give the same text for the same value, so a change to rounding, sections or
 * grouping belongs in both. Date patterns become a list of Pieza that PatronFecha writes from and
 * leerFecha reads against. The number readers share one scan, leerNumero, and differ in what they
 * do with its result.
 */
#include "platform/text/formato.h"

#include "platform/text/patron.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tesmira::texto {

namespace {

// A number as exact decimal digits: rounding and grouping act on the text the
// value stands for, never on its binary approximation.
struct Decimal {
    bool negativo = false;
    QString entero;   // no leading zeros; "" for zero
    QString fraccion; // no trailing zeros
    bool esCero() const { return entero.isEmpty() && fraccion.isEmpty(); }
};

// Restores the form the other functions count on: an integer part "007" becomes "7", a fraction
// "50" becomes "5". With that, zero is two empty strings, and clearing its sign keeps "-0" from
// being printed.
void normalizar(Decimal& d) {
    int i = 0;
    while (i < d.entero.size() && d.entero[i] == '0') ++i;
    d.entero.remove(0, i);
    while (d.fraccion.endsWith('0')) d.fraccion.chop(1);
    if (d.esCero()) d.negativo = false;
}

// "-123.45", "1e+20", "1.5e-07" (the forms of Moneda::aTextoDecimal and %.15g).
Decimal decimalDesdeTexto(const QString& t) {
    Decimal d;
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) { d.negativo = t[i] == '-'; ++i; }
    QString digitos;
    int puntoEn = -1;
    for (; i < t.size() && (t[i].isDigit() || t[i] == '.'); ++i) {
        if (t[i] == '.') puntoEn = digitos.size();
        else digitos += t[i];
    }
    if (puntoEn < 0) puntoEn = digitos.size();
    // The exponent only moves the point. "1.5e-07" has digits "15" and the point at 1; less 7 that
    // is -6, so six zeros go in front and the fraction is "00000015". "1e+20" puts it at 21 and
    // gets twenty zeros behind.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
        puntoEn += t.mid(i + 1).toInt();
    if (puntoEn < 0) { digitos.prepend(QString(-puntoEn, '0')); puntoEn = 0; }
    if (puntoEn > digitos.size()) digitos += QString(puntoEn - digitos.size(), '0');
    d.entero = digitos.left(puntoEn);
    d.fraccion = digitos.mid(puntoEn);
    normalizar(d);
    return d;
}

// The exact digits of an amount, as decimalDesdeTexto(aTextoDecimal()) reads them.
Decimal decimalDesdeMoneda(Moneda m) {
    Decimal d;
    const std::int64_t v = m.diezmilesimas();
    d.negativo = v < 0;
    // Negated as unsigned: the lowest 64-bit value has no positive counterpart, and negating it
    // signed would overflow.
    const std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t entero = a / Moneda::kEscala;
    std::uint64_t fraccion = a % Moneda::kEscala;
    if (entero) d.entero = QString::number(entero);
    if (fraccion) {
        char b[4];
        // Filled from the right so that inner zeros stay: 500 ten-thousandths give "0500", cut to
        // "05" below. The cut needs no lower bound, as a fraction other than zero has a digit that
        // stops it.
        for (int i = 3; i >= 0; --i) {
            b[i] = static_cast<char>('0' + fraccion % 10);
            fraccion /= 10;
        }
        int n = 4;
        while (b[n - 1] == '0') --n;
        d.fraccion = QString::fromLatin1(b, n);
    }
    if (d.esCero()) d.negativo = false;
    return d;
}

Decimal decimalDesdeDouble(double v) {
    // %.15g's digits, and never the user's locale's decimal comma.
    char buf[64];
    // Fifteen digits drop the binary tail: 2.675, held slightly below that, reads as "2.675" and
    // rounds to 2,68 with two decimals. The value must be finite; the callers see to that.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return decimalDesdeTexto(QString::fromLatin1(buf, r.ptr - buf));
}

// Half away from zero: the sign is kept apart, so this rounds the magnitude up.
Decimal redondear(Decimal d, int decimales) {
    if (d.fraccion.size() <= decimales) return d;
    bool subir = d.fraccion[decimales] >= '5';
    QString digitos = d.entero + d.fraccion.left(decimales);
    if (subir) {
        int k = digitos.size() - 1;
        // Carries through nines: 99.995 to two decimals has digits "9999", which turn into "0000"
        // and gain a leading 1. An empty string, as for 0.5 to no decimals, becomes "1" the same
        // way. The split below counts from the right because of that extra digit.
        while (k >= 0 && digitos[k] == '9') { digitos[k] = '0'; --k; }
        if (k < 0) digitos.prepend('1');
        else digitos[k] = QChar(digitos[k].unicode() + 1);
    }
    d.entero = digitos.left(digitos.size() - decimales);
    d.fraccion = digitos.right(decimales);
    normalizar(d);
    return d;
}

// What one section of a pattern asks for; "#,##0.00" gives minEnteros 1, both decimal counts 2,
// agrupar and punto.
struct Seccion {
    QString prefijo, sufijo;
    int minEnteros = 0;       // '0' before the decimal point
    int minDecimales = 0;     // '0' after it
    int maxDecimales = 0;     // '0' and '#' after it
    bool agrupar = false;
    bool punto = false;       // the pattern has a decimal point (shown even with no decimals)
    bool porcentaje = false;
    bool tieneDigitos = false;
};

// Cuts at ';' outside quotes. Quotes and backslashes stay in the pieces for analizar to resolve,
// and there is always at least one piece, so secciones[0] exists.
QStringList dividirSecciones(const QString& patron) {
    QStringList r;
    QString actual;
    bool comillas = false;
    for (int i = 0; i < patron.size(); ++i) {
        QChar c = patron[i];
        if (c == '"') comillas = !comillas;
        // Both characters go over together, so an escaped ';' does not cut and an escaped quote
        // does not open a quotation.
        if (c == '\\' && !comillas && i + 1 < patron.size()) { actual += c; actual += patron[++i]; continue; }
        if (c == ';' && !comillas) { r << actual; actual.clear(); continue; }
        actual += c;
    }
    r << actual;
    return r;
}

Seccion analizar(const QString& s) {
    Seccion r;
    bool enDecimales = false;
    bool comillas = false;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        QString* literal = r.tieneDigitos || r.punto ? &r.sufijo : &r.prefijo;
        if (comillas) {
            if (c == '"') comillas = false; else *literal += c;
            continue;
        }
        if (c == '"') { comillas = true; continue; }
        if (c == '\\' && i + 1 < s.size()) { *literal += s[++i]; continue; }
        if (c == '0' || c == '#') {
            // Literals between placeholders are not used by the program's patterns.
            r.sufijo.clear();
            r.tieneDigitos = true;
            // A '0' makes the optional places before it required: ".#0" asks for two decimals,
            // ".0#" for one and allows two.
            if (enDecimales) { ++r.maxDecimales; if (c == '0') r.minDecimales = r.maxDecimales; }
            else if (c == '0') ++r.minEnteros;
            continue;
        }
        if (c == '.' && !enDecimales) { enDecimales = true; r.punto = true; r.sufijo.clear(); continue; }
        if (c == ',' && !enDecimales) { r.agrupar = true; continue; }
        // The sign falls through to the literal, so it both scales the value and is shown. Quoted
        // or escaped it is handled above and is text only.
        if (c == '%') r.porcentaje = true;
        *literal += c;
    }
    return r;
}

QString agrupado(const QString& entero) {
    if (entero.size() < 4) return entero;
    QString r;
    int n = entero.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += '.';
        r += entero[i];
    }
    return r;
}

QString aplicar(const Seccion& s, Decimal d) {
    // A section without placeholders is a fixed text.
    if (!s.tieneDigitos && !s.punto) return s.prefijo;
    // d is already rounded to s.maxDecimales.
    QString entero = d.entero;
    // Padding comes before grouping, so 7 under "0,000" is "0007" and then "0.007".
    if (entero.size() < s.minEnteros) entero.prepend(QString(s.minEnteros - entero.size(), '0'));
    if (s.agrupar) entero = agrupado(entero);
    QString fraccion = d.fraccion;
    if (fraccion.size() < s.minDecimales) fraccion += QString(s.minDecimales - fraccion.size(), '0');
    QString r = s.prefijo + entero;
    if (s.punto) r += ',' + fraccion;
    return r + s.sufijo;
}

// A pattern's sections, read once.
struct Secciones {
    bool vacio = false;
    Seccion positiva;
    std::optional<Seccion> negativa;  // a second section that is not empty
    std::optional<Seccion> cero;      // a third section that is not empty
};

Secciones leerSecciones(const QString& patron) {
    Secciones r;
    if (patron.isEmpty()) {
        r.vacio = true;
        return r;
    }
    const QStringList secciones = dividirSecciones(patron);
    r.positiva = analizar(secciones[0]);
    // An empty section counts as absent and the first one serves instead. A section holding just a
    // pair of quotes is not empty and prints nothing, which is how a pattern can hide zeros.
    if (secciones.size() >= 2 && !secciones[1].isEmpty()) r.negativa = analizar(secciones[1]);
    if (secciones.size() >= 3 && !secciones[2].isEmpty()) r.cero = analizar(secciones[2]);
    return r;
}

QString formatearDecimal(Decimal d, const Secciones& p) {
    // No pattern: the plain number, exact, with a decimal comma.
    if (p.vacio) {
        QString r = (d.negativo ? "-" : "") + (d.entero.isEmpty() ? QStringLiteral("0") : d.entero);
        return d.fraccion.isEmpty() ? r : r + ',' + d.fraccion;
    }
    const Seccion& positiva = p.positiva;
    // Multiplies by 100 by moving the point in the text: 0.075 is written ".075e2" and read back
    // as 7.5. The first section alone decides this, also for negative values and zero.
    if (positiva.porcentaje) d = decimalDesdeTexto((d.negativo ? "-" : "") + d.entero + '.' + d.fraccion + "e2");
    Decimal r = redondear(d, positiva.maxDecimales);
    // Zero is judged after rounding: -0.004 under "0.00" takes the zero section if there is one,
    // and otherwise prints "0,00" with no minus.
    if (r.esCero() && p.cero)
        return aplicar(*p.cero, r);
    if (r.negativo && p.negativa) {
        // Rounded again from d, not from r: -1.45 under "0.0;(0)" gives (1), where rounding 1.5
        // would give (2). No minus is added, so the section's own text has to show the sign.
        Decimal m = redondear(d, p.negativa->maxDecimales);
        m.negativo = false;
        return aplicar(*p.negativa, m);
    }
    QString texto = aplicar(positiva, r);
    return r.negativo ? '-' + texto : texto;
}

// The same text for an amount, worked on its integer form: no decimal digits
// held as texts. Percentages take the general route.
std::uint64_t redondearDiezmilesimas(std::uint64_t a, int decimales) {
    if (decimales >= 4) return a;
    // unidad is the weight of the last kept place in ten-thousandths: with two decimals it is 100,
    // so 12345 drops to 12300 and 12350 rises to 12400. Half of it rounds up, as in redondear.
    std::uint64_t unidad = 1;
    for (int i = decimales; i < 4; ++i) unidad *= 10;
    const std::uint64_t resto = a % unidad;
    return a - resto + (resto >= unidad / 2 ? unidad : 0);
}

// The characters of a number's text, made into one QString at the end: a listing
// formats every amount of every row.
using Caracteres = QVarLengthArray<char16_t, 48>;

void anadir(Caracteres& r, const QString& s) {
    if (!s.isEmpty()) r.append(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
}

void aplicarDiezmilesimas(const Seccion& s, std::uint64_t a, Caracteres& r) {
    anadir(r, s.prefijo);
    if (!s.tieneDigitos && !s.punto) return;
    // Lowest digit first. Zero yields no digit at all, so what is printed for it depends on
    // minEnteros: nothing under "#", "0" under "0". Twenty digits, the longest 64-bit number, fit.
    char entero[24];
    int ne = 0;
    for (std::uint64_t e = a / Moneda::kEscala; e; e /= 10) entero[ne++] = static_cast<char>('0' + e % 10);
    const int total = std::max(ne, s.minEnteros);
    const bool grupos = s.agrupar && total >= 4;
    for (int k = total - 1; k >= 0; --k) {
        if (grupos && k != total - 1 && (k + 1) % 3 == 0) r.append(u'.');
        r.append(static_cast<char16_t>(k < ne ? entero[k] : '0'));
    }
    if (s.punto) {
        r.append(u',');
        std::uint64_t f = a % Moneda::kEscala;
        char fraccion[4];
        for (int i = 3; i >= 0; --i, f /= 10) fraccion[i] = static_cast<char>('0' + f % 10);
        // Trailing zeros are dropped down to minDecimales: 5000 under "0.0#" is "0,5" and under
        // "0.00" it is "0,50".
        int nf = 4;
        while (nf > 0 && fraccion[nf - 1] == '0') --nf;
        for (int i = 0; i < std::max(nf, s.minDecimales); ++i) r.append(static_cast<char16_t>(i < nf ? fraccion[i] : '0'));
    }
    anadir(r, s.sufijo);
}

QString formatearDiezmilesimas(std::int64_t v, const Secciones& p) {
    const bool negativo = v < 0;
    const std::uint64_t a = negativo ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    Caracteres r;
    auto texto = [&r] { return QString(reinterpret_cast<const QChar*>(r.constData()), r.size()); };
    if (p.vacio) {
        if (negativo) r.append(u'-');
        // An empty pattern is imitated by a section that wants one integer digit and shows the
        // comma only for a fraction, unrounded: -5000 gives "-0,5".
        Seccion plano;
        plano.tieneDigitos = true;
        plano.minEnteros = 1;
        plano.punto = a % Moneda::kEscala != 0;
        aplicarDiezmilesimas(plano, a, r);
        return texto();
    }
    const std::uint64_t redondeado = redondearDiezmilesimas(a, p.positiva.maxDecimales);
    // The tests follow formatearDecimal's order: zero after rounding, then the negative section
    // rounded from `a` again, then the first section with a minus before its prefix.
    if (redondeado == 0 && p.cero) {
        aplicarDiezmilesimas(*p.cero, 0, r);
        return texto();
    }
    if (negativo && redondeado != 0 && p.negativa) {
        aplicarDiezmilesimas(*p.negativa, redondearDiezmilesimas(a, p.negativa->maxDecimales), r);
        return texto();
    }
    if (negativo && redondeado != 0) r.append(u'-');
    aplicarDiezmilesimas(p.positiva, redondeado, r);
    return texto();
}

// Indexed by month less one. leerFecha also needs the first three letters of each to differ, for
// the short names.
const char* const kMeses[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                              "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

// "de" is quoted because its 'd' would otherwise be read as a day.
QString patronLargo() { return QStringLiteral("d \"de\" mmmm \"de\" yyyy"); }

enum class Campo { Literal, Dia, Dia2, Mes, Mes2, MesCorto, MesLargo, Anio2, Anio4 };

}  // namespace

struct PatronFecha::Pieza { Campo campo; QString literal; };

namespace {

using Pieza = PatronFecha::Pieza;

std::vector<Pieza> piezasFecha(QString patron) {
    if (patron.compare(QStringLiteral("largo"), Qt::CaseInsensitive) == 0) patron = patronLargo();
    std::vector<Pieza> r;
    auto literal = [&r](const QString& s) {
        if (!r.empty() && r.back().campo == Campo::Literal) r.back().literal += s;
        else r.push_back({Campo::Literal, s});
    };
    // Letters are recognised in this lower-case copy, while literals are taken from patron at the
    // same index to keep their case.
    const QString p = patron.toLower();
    for (int i = 0; i < p.size();) {
        QChar c = p[i];
        int n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        if (c == 'd') {
            r.push_back({n >= 2 ? Campo::Dia2 : Campo::Dia, {}});
            // At most two letters are used per field; the rest of a run starts another, so "ddd"
            // is Dia2 followed by Dia.
            i += std::min(n, 2);
        } else if (c == 'm') {
            int usado = std::min(n, 4);
            r.push_back({usado == 4 ? Campo::MesLargo : usado == 3 ? Campo::MesCorto
                         : usado == 2 ? Campo::Mes2 : Campo::Mes, {}});
            i += usado;
        } else if (c == 'y') {
            if (n >= 4) { r.push_back({Campo::Anio4, {}}); i += 4; }
            else if (n >= 2) { r.push_back({Campo::Anio2, {}}); i += 2; }
            else { literal(QString(patron[i])); ++i; }
        } else if (c == '"') {
            int fin = p.indexOf('"', i + 1);
            if (fin < 0) fin = p.size();
            literal(patron.mid(i + 1, fin - i - 1));
            i = fin + 1;
        } else if (c == '\\' && i + 1 < p.size()) {
            literal(QString(patron[i + 1]));
            i += 2;
        } else {
            literal(QString(patron[i]));
            ++i;
        }
    }
    return r;
}

}  // namespace

struct PatronNumero::Datos {
    Secciones secciones;
};

PatronNumero::PatronNumero(const QString& patron) : d_(std::make_unique<Datos>(Datos{leerSecciones(patron)})) {}
// Defined here, where Datos is complete, as unique_ptr needs for deleting it. A moved-from object
// has no Datos and must not be called.
PatronNumero::~PatronNumero() = default;
PatronNumero::PatronNumero(PatronNumero&&) noexcept = default;
PatronNumero& PatronNumero::operator=(PatronNumero&&) noexcept = default;

QString PatronNumero::operator()(Moneda valor) const {
    if (!d_->secciones.positiva.porcentaje) return formatearDiezmilesimas(valor.diezmilesimas(), d_->secciones);
    return formatearDecimal(decimalDesdeMoneda(valor), d_->secciones);
}

QString PatronNumero::operator()(double valor) const {
    if (!std::isfinite(valor)) return QString();
    return formatearDecimal(decimalDesdeDouble(valor), d_->secciones);
}

QString PatronNumero::redondeado(double valor, int decimales) const {
    if (!std::isfinite(valor)) valor = 0.0;  // its "0.00…" text is empty, read back as 0
    // Two roundings in a row, first to `decimales` and then to the pattern's own places: 1.45 with
    // 1 and "0" gives 2, where the plain call gives 1.
    return formatearDecimal(redondear(decimalDesdeDouble(valor), decimales), d_->secciones);
}

const PatronNumero& patronNumero(const QString& patron) {
    // One map per thread, so no lock is needed. Entries are not removed and unordered_map does not
    // move them when it grows, so the returned reference holds until the thread ends; it must not
    // be handed to a thread that lives longer.
    thread_local std::unordered_map<QString, PatronNumero> patrones;
    auto it = patrones.find(patron);
    if (it == patrones.end()) it = patrones.emplace(patron, PatronNumero(patron)).first;
    return it->second;
}

QString formatear(Moneda valor, const QString& patron) { return patronNumero(patron)(valor); }

QString formatear(double valor, const QString& patron) { return patronNumero(patron)(valor); }

QString formatearImporte(Moneda valor) {
    return formatear(valor, QStringLiteral("#,##0.00"));
}

QString fechaLargaConDia(const QDate& fecha) {
    if (!fecha.isValid()) return {};
    // QLocale has its own pattern syntax, with single quotes around literals and capital M for
    // months, so piezasFecha's patterns do not work here.
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(fecha, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
}

QString nombreMes(int mes) {
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(kMeses[mes - 1]) : QString();
}

PatronFecha::PatronFecha(const QString& patron) : piezas_(piezasFecha(patron)) {}
PatronFecha::~PatronFecha() = default;
PatronFecha::PatronFecha(PatronFecha&&) noexcept = default;
PatronFecha& PatronFecha::operator=(PatronFecha&&) noexcept = default;

QString PatronFecha::operator()(const QDate& fecha) const {
    if (!fecha.isValid()) return QString();
    QString r;
    r.reserve(16);
    // At least `minimo` digits of a non-negative number, written in place.
    auto cifras = [&r](int v, int minimo) {
        char b[12];
        int n = 0;
        do {
            b[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        for (int i = n; i < minimo; ++i) r += u'0';
        while (n) r += QChar(b[--n]);
    };
    int dia = 0, mes = 0, anio = 0;
    fecha.getDate(&anio, &mes, &dia);
    for (const Pieza& p : piezas_) {
        switch (p.campo) {
        case Campo::Literal: r += p.literal; break;
        case Campo::Dia: cifras(dia, 1); break;
        case Campo::Dia2: cifras(dia, 2); break;
        case Campo::Mes: cifras(mes, 1); break;
        case Campo::Mes2: cifras(mes, 2); break;
        case Campo::MesCorto: r += nombreMes(mes).left(3); break;
        case Campo::MesLargo: r += nombreMes(mes); break;
        case Campo::Anio2:
            // cifras takes digits by remainder, which is negative for a negative year; those go
            // through QString::number.
            if (anio >= 0) cifras(anio % 100, 2);
            else r += QString::number(anio % 100).rightJustified(2, '0');
            break;
        case Campo::Anio4:
            if (anio >= 0) cifras(anio, 4);
            else r += QString::number(anio).rightJustified(4, '0');
            break;
        }
    }
    return r;
}

QString formatearFecha(const QDate& fecha, const QString& patron) {
    if (!fecha.isValid()) return QString();
    return PatronFecha(patron)(fecha);
}

namespace {

// Lenient scan shared by every reader. Returns false when the text holds no number.
struct Lectura {
    bool negativo = false;
    QString entero, fraccion;
    bool completo = false;  // nothing but blanks follows the number
};

bool leerNumero(const QString& textoIn, Lectura& l) {
    const QString t = textoIn.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) { l.negativo = t[i] == '-'; ++i; }
    bool digitos = false;
    for (; i < t.size(); ++i) {
        // Dots are skipped wherever they stand before the comma, as group separators: "1.234,5"
        // and "12.34,5" both read 1234,5, and "1.5" reads 15.
        if (t[i] >= '0' && t[i] <= '9') { l.entero += t[i]; digitos = true; }
        else if (t[i] != '.') break;
    }
    if (i < t.size() && t[i] == ',') {
        ++i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) { l.fraccion += t[i]; digitos = true; }
    }
    l.completo = i == t.size();
    // Leading zeros say nothing and must not count against the range.
    qsizetype ceros = 0;
    while (ceros < l.entero.size() && l.entero[ceros] == '0') ++ceros;
    l.entero.remove(0, ceros);
    return digitos;
}

}  // namespace

Moneda valorMoneda(const QString& texto) {
    Lectura l;
    if (!leerNumero(texto, l)) return Moneda();
    QString plano = (l.negativo ? "-" : "") + (l.entero.isEmpty() ? QStringLiteral("0") : l.entero);
    if (!l.fraccion.isEmpty()) plano += '.' + l.fraccion;
    // The scan leaves a well-formed number, so a refusal means out of range.
    if (auto m = Moneda::desdeTexto(plano)) return *m;
    throw DesbordamientoMoneda();
}

double valorNumero(const QString& texto) {
    Lectura l;
    if (!leerNumero(texto, l)) return 0.0;
    QString plano = (l.negativo ? "-" : "") + (l.entero.isEmpty() ? QStringLiteral("0") : l.entero);
    if (!l.fraccion.isEmpty()) plano += '.' + l.fraccion;
    return plano.toDouble();
}

long long valorEntero(const QString& texto) {
    Lectura l;
    if (!leerNumero(texto, l)) return 0;
    bool ok = false;
    // Decimals are cut, not rounded: "-2,9" gives -2. A number beyond long long gives 0, unlike
    // valorMoneda, which throws.
    long long v = l.entero.isEmpty() ? 0 : l.entero.toLongLong(&ok);
    if (!l.entero.isEmpty() && !ok) return 0;
    return l.negativo ? -v : v;
}

// Stricter than the readers above: "12 kg" is not a number here, though valorEntero reads 12 from
// it.
bool esNumero(const QString& texto) {
    Lectura l;
    return leerNumero(texto, l) && l.completo;
}

std::optional<QDate> leerFecha(const QString& textoIn, const QString& patron) {
    const QString t = textoIn.trimmed();
    int dia = -1, mes = -1, anio = -1;
    int i = 0;
    // Takes as many digits as it may and does not go back: under "dmyyyy", "1122024" gives day 11
    // and month 22, and the year fails with three digits left.
    auto digitos = [&](int minimo, int maximo, int& destino) {
        int n = 0, v = 0;
        while (n < maximo && i < t.size() && t[i] >= '0' && t[i] <= '9') { v = v * 10 + t[i].digitValue(); ++i; ++n; }
        if (n < minimo) return false;
        destino = v;
        return true;
    };
    for (const Pieza& p : piezasFecha(patron)) {
        bool ok = true;
        switch (p.campo) {
        case Campo::Literal:
            ok = t.mid(i, p.literal.size()).compare(p.literal, Qt::CaseInsensitive) == 0;
            i += p.literal.size();
            break;
        case Campo::Dia: ok = digitos(1, 2, dia); break;
        case Campo::Dia2: ok = digitos(2, 2, dia); break;
        case Campo::Mes: ok = digitos(1, 2, mes); break;
        case Campo::Mes2: ok = digitos(2, 2, mes); break;
        case Campo::Anio2: {
            int yy = 0;
            ok = digitos(2, 2, yy);
            // Two digits fall between 1930 and 2029: 29 is 2029, 30 is 1930.
            anio = yy < 30 ? 2000 + yy : 1900 + yy;
            break;
        }
        case Campo::Anio4: ok = digitos(4, 4, anio); break;
        case Campo::MesCorto:
        case Campo::MesLargo: {
            ok = false;
            // Longest names first is not needed: no month name is a prefix of another.
            for (int m = 0; m < 12 && !ok; ++m) {
                QString nombre = QString::fromLatin1(kMeses[m]);
                if (p.campo == Campo::MesCorto) nombre = nombre.left(3);
                if (t.mid(i, nombre.size()).compare(nombre, Qt::CaseInsensitive) == 0) {
                    mes = m + 1;
                    i += nombre.size();
                    ok = true;
                }
            }
            break;
        }
        }
        if (!ok) return std::nullopt;
    }
    // The whole text has to be used, and the pattern must have named day, month and year, or a -1
    // is left over. QDate then refuses dates such as 31 February.
    if (i != t.size() || dia < 0 || mes < 0 || anio < 0) return std::nullopt;
    QDate f(anio, mes, dia);
    if (!f.isValid()) return std::nullopt;
    return f;
}

}  // namespace tesmira::texto
