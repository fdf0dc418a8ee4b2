/*
 * Works out one year of a good's depreciation directly on the model's texts. TotalesB reads the
 * percentage, dates and amounts, fixes the end date and picks one of four cases: nothing to
 * spread, last year, first year or whole year. Each case hands a total, a daily amount and a range
 * of months to Reparto; the last three then write the closing or opening month from what Reparto
 * left. The year's total and the remaining value are taken from the month fields afterwards, so
 * those must be written first. CalculaIva writes the base that TotalesB starts from and has to run
 * before it.
 */
#include "activities/bienes_inversion.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include <QDate>

#include "platform/text/formato.h"
#include "shell/utilidades.h"

namespace tesmira::act {

namespace {

// Fields of the investment-goods window.
constexpr int kClase = 1;
constexpr int kFechaUtilizacion = 8;
constexpr int kTipoAmortizacion = 9;
constexpr int kFechaFin = 10;
constexpr int kPorcentaje = 11;
constexpr int kAnos = 12;
constexpr int kValorResidual = 13;
constexpr int kAmortizacionAntes = 14;
constexpr int kAmortizacionAnual = 15;
constexpr int kValorActual = 16;
constexpr int kAmortizacionMaxima = 17;
constexpr int kAmortizacionMinima = 18;
constexpr int kFechaBaja = 19;
constexpr int kEnero = 21;
constexpr int kDiciembre = 32;
constexpr int kValorCompra = 6;
constexpr int kBaseImponible = 37;
constexpr int kTipoIva = 38;
constexpr int kCuotaIva = 39;

enum class Periodo { Mensual, Trimestral, Anual, Otro };

// Text that is none of the three names, blank included, gives Otro, for which Reparto writes
// nothing but its zeros.
Periodo periodoDe(const QString& t) {
    const QString s = t.trimmed();
    if (s == QLatin1String("Mensual")) return Periodo::Mensual;
    if (s == QLatin1String("Trimestral")) return Periodo::Trimestral;
    if (s == QLatin1String("Anual")) return Periodo::Anual;
    return Periodo::Otro;
}

void importe(mnt::ModeloCampos& c, int i, Moneda v) { c.ponerTexto(i, texto::formatearImporte(v)); }
Moneda centimos(Moneda v) { return shell::RedondearImporte(v); }
Moneda entero(long long n) { return Moneda::desdeEntero(n); }
// Counted from zero: month 8 gives 2, and campoTrimestre turns that into field 29, September.
int trimestre(int mes) { return (mes - 1) / 3; }
// The field that holds a quarter's depreciation: the quarter's last month.
int campoTrimestre(int t) { return kEnero + 3 * t + 2; }

// One run on one model at a time.
thread_local std::set<const mnt::ModeloCampos*> enCurso;
// Marks a model as being computed for as long as the object lives. Only the instance that inserted
// the pointer removes it, so a nested call that finds the model busy does not free it for the
// outer one. The destructor also runs when an overflow is thrown.
class Ocupado {
public:
    explicit Ocupado(const mnt::ModeloCampos& c) : c_(&c), libre_(enCurso.insert(c_).second) {}
    ~Ocupado() {
        if (libre_) enCurso.erase(c_);
    }
    bool libre() const { return libre_; }

private:
    const mnt::ModeloCampos* c_;
    bool libre_;
};

// The spreading of an amount over months m0..m1 of the year.
struct Reparto {
    mnt::ModeloCampos& c;
    Periodo periodo;
    int anio;
    std::optional<QDate> primerUsoEnAnio;  // set when first use and end fall in the year
    // What the months written have left of the total. TotalesB puts it into the closing period,
    // which so absorbs the cents gained or lost by rounding.
    Moneda resto;
    // Sums by quarter, read by TotalesB in the first year. repartir does not reset them, so one
    // Reparto serves one run.
    std::array<Moneda, 4> acumulado{};

    // An empty range, m0 above m1, only puts the zeros and leaves resto at the full total.
    void repartir(Moneda total, Moneda diario, int m0, int m1) {
        resto = total;
        for (int i = kEnero; i <= kDiciembre; ++i) c.ponerTexto(i, QStringLiteral("0,00"));
        for (int m = m0; m <= m1; ++m) {
            int dias = shell::DiasDelMes(QDate(anio, m, 1));
            // The month of first use counts from that day, itself included: from 20 June there are
            // 11 days.
            if (primerUsoEnAnio && m == m0) dias = primerUsoEnAnio->daysInMonth() - primerUsoEnAnio->day() + 1;
            const Moneda cantidad = centimos(diario * entero(dias));
            // Held at zero, because the rounded amounts of the months can add up to more than the
            // total.
            resto = std::max(resto - cantidad, Moneda());
            switch (periodo) {
            case Periodo::Trimestral: {
                Moneda& a = acumulado[trimestre(m)];
                // The quarter's field is rewritten with the running sum at each month, so it ends
                // on the sum of its months.
                a = centimos(a + cantidad);
                importe(c, campoTrimestre(trimestre(m)), a);
                break;
            }
            case Periodo::Mensual: importe(c, kEnero + m - 1, cantidad); break;
            // The whole total, repeated at each turn of the loop; with an empty range it is not
            // written at all.
            case Periodo::Anual: importe(c, kDiciembre, total); break;
            case Periodo::Otro: break;
            }
        }
    }
};

// The number in front of "%" of a class text (" 5%-Edificios..." → 5).
Moneda porcentajeDeClase(const QString& clase) {
    const int p = clase.indexOf(QLatin1Char('%'));
    return texto::valorMoneda((p < 0 ? clase : clase.left(p)).trimmed());
}

}  // namespace

// The years stay as text and TotalesB reads their number. Descriptions are compared whole, so
// several rows can share a percentage, but altering a text, even by an accent, stops the goods
// that carry the old one from finding their row.
QList<ClaseBien> TablaClasesBien() {
    static const char* const kFilas[][2] = {
        {"5%-Edificios y otras construcciones", "40"},
        {"40%-Utiles, herramientas y equipos informáticos", "05"},
        {"25%-Elementos transportes e inmobilizado material", "08"},
        {"15%-Inmovilizado inmaterial", "10"},
        {"22%-Vacuno, porcino, ovino y caprino", "08"},
        {"10%-Equino y frutales no cítricos", "17"},
        {"5%-Frutales cítricos y viñedos", "45"},
        {"5%-Olivar", "80"},
        {"3%-Edificios y otras construcciones", "68"},
        {"10%-Mobiliario y otras instalaciones", "20"},
        {"12%-Maquinaria", "18"},
        {"16%-Elementos de transportes", "14"},
        {"26%-Equipos y programas informaticos", "10"},
        {"30%-Utiles y herramientas", "08"},
        {"16%-Ganado vacuno, porcino, ovino y caprino", "14"},
        {"8%-Ganado equino y frutales no citricos", "25"},
        {"4%-Frutales citricos y viñedos", "50"},
        {"2%-Olivar", "100"},
        {"", "0"},
    };
    QList<ClaseBien> t;
    for (const auto& f : kFilas) t.append({QString::fromUtf8(f[0]), QString::fromUtf8(f[1])});
    return t;
}

// True means that it ran, even if it stopped at the years or at the blanked months; false reports
// a run already under way on this model.
bool TotalesB(mnt::ModeloCampos& c, const QList<ClaseBien>& clases, int ejercicio) {
    const Ocupado ocupado(c);
    if (!ocupado.libre()) return false;

    // Years of depreciation; p becomes the yearly fraction.
    Moneda p = c.numero(kPorcentaje);
    Moneda anos;
    // For 40% the years are 2,50 and p becomes 0,4. Zero or less leaves the years at 0 and,
    // further on, empties the end date and puts the months at zero.
    if (p > Moneda()) {
        anos = entero(100) / p;
        p = p / entero(100);
    }
    importe(c, kAnos, anos);

    const std::optional<QDate> primerUso = texto::leerFecha(c.texto(kFechaUtilizacion));
    if (!primerUso) return true;
    // First used after the year asked for: the months and the annual amount are blanked, not
    // zeroed, and the results computed further on keep their texts.
    if (primerUso->year() > ejercicio) {
        for (int i = kEnero; i <= kDiciembre; ++i) c.ponerTexto(i, QString());
        c.ponerTexto(kAmortizacionAnual, QString());
        return true;
    }

    int anio = ejercicio;
    const Moneda antes = c.numero(kAmortizacionAntes);
    if (c.texto(kBaseImponible).trimmed().isEmpty()) c.ponerTexto(kBaseImponible, QStringLiteral("0"));
    if (c.texto(kValorResidual).trimmed().isEmpty()) c.ponerTexto(kValorResidual, QStringLiteral("0"));
    const Moneda base = c.numero(kBaseImponible) - c.numero(kValorResidual);
    const Periodo periodo = periodoDe(c.texto(kTipoAmortizacion));
    const bool sinPorcentaje = p <= Moneda();

    const Moneda anual = centimos(base * p);
    // A full year's amount, replaced at the end by what the months add up to.
    importe(c, kAmortizacionAnual, anual);

    // The end date adds the whole days of the years as shown.
    const Moneda anosMostrados = anos.aCentimos();
    // The integer division drops the part day: 2,50 years make 912,5 and so 912 days.
    const long long diasDepreciacion = (anosMostrados * entero(365)).diezmilesimas() / Moneda::kEscala;
    QDate fin = primerUso->addDays(diasDepreciacion);
    if (sinPorcentaje)
        c.ponerTexto(kFechaFin, QString());
    else
        c.ponerTexto(kFechaFin, texto::formatearFecha(fin));

    // A write-off of an earlier year leaves nothing for this one; a later one does
    // not touch this year.
    bool deBaja = false;
    bool bajaAnterior = false;
    const std::optional<QDate> baja = texto::leerFecha(c.texto(kFechaBaja));
    if (baja && baja->year() <= fin.year()) {
        if (baja->year() < ejercicio) {
            bajaAnterior = true;
        } else if (baja->year() == ejercicio) {
            // From here on fin is the write-off date, while field 10 already shows the computed
            // end.
            fin = *baja;
            anio = baja->year();
            deBaja = true;
        }
    }

    Moneda diario = anual / entero(365);
    // Counting from 31 December makes daysTo give the day's number within the year: 1 January is
    // 1.
    const QDate finAnterior(anio - 1, 12, 31);
    Reparto reparto{c, periodo, anio, std::nullopt, Moneda(), {}};
    if (sinPorcentaje || bajaAnterior) {
        // The range 1 to 0 is empty, so only the zeros are written.
        reparto.repartir(Moneda(), Moneda(), 1, 0);
    } else if (fin.year() == anio) {
        // Last year of the depreciation, or written off in it.
        const bool usoEnAnio = primerUso->year() == anio;
        if (usoEnAnio) reparto.primerUsoEnAnio = *primerUso;
        // The last year takes all that earlier years left, not a share by days; a write-off
        // replaces this below.
        Moneda total = base - antes;
        long long dias = finAnterior.daysTo(fin);
        int m0 = 1;
        if (deBaja) {
            if (usoEnAnio) {
                // Both ends count: first used on 10 May and written off on 20 May makes 11 days.
                dias = primerUso->daysTo(fin) + 1;
                m0 = primerUso->month();
            }
            // Written off before its first use: nothing to spread.
            total = dias > 0 ? anual * entero(dias) / entero(365) : Moneda();
        }
        diario = dias > 0 ? total / entero(dias) : Moneda();
        // The loop stops before the closing period, which takes the remainder. An end in August
        // gives 7 by months and 6 by quarters, so September's field gets what January to June
        // left.
        int m1 = fin.month() - 1;
        if (periodo == Periodo::Trimestral) m1 = 3 * trimestre(fin.month());
        reparto.repartir(total, diario, m0, m1);
        // For an annual good repartir may have put the total in December; it is cleared before the
        // total goes to the month of the end, which can be December itself.
        c.ponerTexto(kDiciembre, QStringLiteral("0,00"));
        switch (periodo) {
        case Periodo::Trimestral: importe(c, campoTrimestre(trimestre(fin.month())), reparto.resto); break;
        case Periodo::Anual: importe(c, kEnero + fin.month() - 1, total); break;
        case Periodo::Mensual: importe(c, kEnero + fin.month() - 1, reparto.resto); break;
        case Periodo::Otro: break;
        }
    } else if (primerUso->year() == anio) {
        // First year: from the first-use day to the end of the year.
        const long long dias = primerUso->daysTo(QDate(anio, 12, 31)) + 1;
        const Moneda total = centimos((base * p) * entero(dias) / entero(365));
        // The month of first use is left out and written below, because repartir zeroes the twelve
        // fields first. For December the range is 13 to 12, empty.
        reparto.repartir(total, diario, primerUso->month() + 1, 12);
        const int mes = primerUso->month();
        const Moneda primerMes = centimos(diario * entero(primerUso->daysInMonth() - primerUso->day() + 1));
        switch (periodo) {
        case Periodo::Trimestral:
            // The part month joins the full months of its own quarter: a first use in April adds
            // May and June.
            importe(c, campoTrimestre(trimestre(mes)), primerMes + reparto.acumulado[trimestre(mes)]);
            break;
        case Periodo::Mensual: importe(c, kEnero + mes - 1, primerMes); break;
        // Written again because the loop of repartir does not run when the first use falls in
        // December.
        case Periodo::Anual: importe(c, kDiciembre, total); break;
        case Periodo::Otro: break;
        }
    } else {
        // A whole year, or nothing once fully depreciated.
        const bool terminado = fin.year() < anio;
        const Moneda total = terminado ? Moneda() : anual;
        int m1 = 0;
        // The last period is left to the remainder. 1.000,00 by quarters in 2024 is 2,7397 a day
        // and gives 249,31, 249,31 and 252,05; December takes 249,33 and the year adds up exactly.
        if (!terminado) m1 = periodo == Periodo::Trimestral ? 9 : periodo == Periodo::Mensual ? 11 : 12;
        reparto.repartir(total, diario, 1, m1);
        importe(c, kDiciembre, reparto.resto);
        // The line above has put the remainder over the total from repartir; an annual good needs
        // the total back.
        if (periodo == Periodo::Anual) importe(c, kDiciembre, total);
    }

    // The year's depreciation is what the months show.
    Moneda ejercicioTotal;
    for (int i = kEnero; i <= kDiciembre; ++i) ejercicioTotal += c.numero(i);
    importe(c, kAmortizacionAnual, ejercicioTotal);
    // Zero when earlier depreciation and this year's exceed the base.
    importe(c, kValorActual, std::max(base - antes - ejercicioTotal, Moneda()));

    // Classes of the table (not the two headings) give the maximum and minimum.
    const QString clase = c.texto(kClase);
    // The second character tells a class from a heading: it is a digit both in " 5%-" and in
    // "40%-". The size is tested first so that at(1) exists.
    if (clase.size() > 1 && clase.at(1).isDigit()) {
        importe(c, kAmortizacionMaxima, base * (porcentajeDeClase(clase) / entero(100)));
        // Without the padding blank the text can equal a row. With a base of 10.000,00,
        // "5%-Olivar" gives a maximum of 500,00 and a minimum of 10.000,00 / 80 = 125,00.
        const QString buscada = clase.trimmed();
        for (const ClaseBien& f : clases) {
            if (f.descripcion != buscada) continue;
            const long long maximo = texto::valorEntero(f.anosMaximos);
            // Zero years would be a division by zero; field 18 then keeps its text, as it does
            // when no row matches.
            if (maximo != 0) importe(c, kAmortizacionMinima, base / entero(maximo));
            break;
        }
    }
    return true;
}

void CalculaIva(mnt::ModeloCampos& c) {
    const Moneda total = c.numero(kValorCompra);
    const Moneda divisor = entero(100) + c.numero(kTipoIva);
    // Only a rate of -100 gets here; the base and the VAT then keep their texts.
    if (divisor.esCero()) return;
    const Moneda base = centimos(total * entero(100) / divisor);
    importe(c, kBaseImponible, base);
    // The VAT is taken as the difference, so that the two add up to the purchase: 121,00 at 21
    // gives 100,00 and 21,00.
    importe(c, kCuotaIva, total - base);
}

}  // namespace tesmira::act
