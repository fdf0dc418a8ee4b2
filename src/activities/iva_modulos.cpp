/*
 * Works out quarterly VAT or IGIC quotas by reading and writing the texts of a field model, so the
 * results of one step are the input of the next. PresentarEpigrafe loads the rates, CalRdtoAct
 * multiplies units by them and totals field 56, and CalRdtoActAgr spreads that total over fields
 * 31 to 34. CalRdtoAgrAgr fills the same four fields from quarterly income instead. The tax passed
 * in selects roundings and constants, and the order of rounding is part of the result.
 */
#include "activities/iva_modulos.h"

#include <algorithm>
#include <array>

#include <QStringList>

#include "platform/text/formato.h"

namespace tesmira::act {

namespace {

// Fields of the VAT and IGIC windows.
constexpr int kDescripcion = 2;
constexpr int kPorcentajeMinimo = 8;
constexpr int kIndiceAgricola = 9;
constexpr int kIndiceTemporada = 10;
constexpr int kDiasTemporada = 11;
constexpr int kUnidad1 = 12;
constexpr int kUnidad7 = 18;
constexpr int kLoteria1 = 19;
constexpr int kDias1 = 27;
constexpr int kCuota1 = 31;
constexpr int kDefinicion1 = 35;
constexpr int kPrecio1 = 42;
constexpr int kRendimiento1 = 49;
constexpr int kRendimientoPrevio = 56;
constexpr int kPorcentajeTrimestre = 57;
constexpr int kCuotaDerivada = 68;
constexpr int kIndiceAgricola12T = 73;

constexpr int kModulos = 7;
// Day count that marks a quarter without activity; 0 is the whole quarter.
constexpr long long kInactivo = 99;

QString textoDe(const db::Recordset& rs, const char* columna) {
    const db::Value v = rs.value(QString::fromLatin1(columna));
    return v.isNull() ? QString() : v.toString();
}
// A NULL column counts as zero here and as an empty text in textoDe, so a sparse legal row still
// fills the window.
Moneda importeDe(const db::Recordset& rs, const char* columna) {
    const db::Value v = rs.value(QString::fromLatin1(columna));
    return v.isNull() ? Moneda() : v.toMoneda();
}
long long entero(const mnt::ModeloCampos& c, int i) { return texto::valorEntero(c.texto(i)); }
void importe(mnt::ModeloCampos& c, int i, Moneda v) { c.ponerTexto(i, texto::formatearImporte(v)); }
// A quota prorated over a number of days, in floating point and taken to four
// decimals before the cents.
Moneda prorrata(Moneda base, int largo, long long dias) {
    return Moneda::desdeDouble(base.aDouble() / largo * static_cast<double>(dias)).aCentimos();
}

}  // namespace

bool EsEpigrafeMesas(const QString& epigrafe) {
    static const QStringList kMesas = {QStringLiteral("676"),  QStringLiteral("6732"), QStringLiteral("6731"),
                                       QStringLiteral("6723"), QStringLiteral("6722"), QStringLiteral("6721"),
                                       QStringLiteral("6715"), QStringLiteral("6714")};
    return kMesas.contains(epigrafe.trimmed());
}

bool PresentarEpigrafe(mnt::ModeloCampos& c, const db::Recordset& rs, const QString& tipo, const QString& regimen,
                       Impuesto impuesto) {
    const bool iva = impuesto == Impuesto::Iva;
    const bool recalculo = c.recalculo();
    c.ponerRecalculo(false);
    const QString porTrimestre = texto::formatear(importeDe(rs, "PorTrimestre"), QStringLiteral("0.00"));
    c.ponerTexto(kDescripcion, textoDe(rs, "Descripcion"));
    c.ponerTexto(kPorcentajeTrimestre, porTrimestre);
    if (tipo.trimmed() == QLatin1String("E") && regimen.trimmed() == QLatin1String("S")) {
        // Columns count from 1 and fields from 0: k = 0 reads Descrip1L and Precio1 into fields 35
        // and 42.
        for (int k = 0; k < kModulos; ++k) {
            const QByteArray n = QByteArray::number(k + 1);
            c.ponerTexto(kDefinicion1 + k, textoDe(rs, ("Descrip" + n + "L").constData()));
            // IGIC rates keep their third decimal.
            const Moneda precio = importeDe(rs, ("Precio" + n).constData());
            c.ponerTexto(kPrecio1 + k, iva ? texto::formatearImporte(precio)
                                           : texto::formatear(precio, QStringLiteral("#,##0.000")));
        }
        // The seven module quotas (49 to 55) and the accrued quota (56) are adjacent, so one loop
        // clears figures that belonged to the previous heading.
        for (int i = kRendimiento1; i <= kRendimientoPrevio; ++i) c.ponerTexto(i, QStringLiteral("0,00"));
        c.ponerTexto(kPorcentajeMinimo, texto::formatear(importeDe(rs, "PorMinimo"), QStringLiteral("0.00")));
        c.ponerTexto(kIndiceAgricola, texto::formatear(Moneda(), QStringLiteral("0.00000")));
    }
    if (tipo.trimmed() == QLatin1String("A")) {
        const db::Value agraria = rs.value(QStringLiteral("PorAgraria"));
        c.ponerTexto(kIndiceAgricola,
                     texto::formatear(agraria.isNull() ? 0.0 : agraria.toDouble(), QStringLiteral("0.00000")));
        if (iva) c.ponerTexto(kIndiceAgricola12T, texto::formatear(importeDe(rs, "Exceso"), QStringLiteral("0.000")));
    }
    // Field 1 is read but not written here; the caller must have put the heading in it before the
    // call.
    const bool mesas = EsEpigrafeMesas(c.texto(1));
    c.ponerRecalculo(recalculo);
    return mesas;
}

void CalRdtoAgrAgr(mnt::ModeloCampos& c, int ingresos, Impuesto impuesto) {
    constexpr int kIngresos1 = 23;
    constexpr int kDevengada1 = 83;
    if (ingresos < kIngresos1 || ingresos > kIngresos1 + 3) return;
    const int q = ingresos - kIngresos1;
    // The field holds a percentage, so 5,00 becomes the factor 0.05.
    const Moneda tasa = c.numero(kPorcentajeTrimestre) / Moneda::desdeEntero(100);
    const Moneda ingreso = c.numero(ingresos);
    if (impuesto == Impuesto::Iva) {
        double indice = texto::valorNumero(c.texto(kIndiceAgricola));
        if (indice == 0) indice = 1;
        const Moneda devengada = ingreso.por(indice);
        if (q < 3) importe(c, kDevengada1 + q, devengada);
        // The quota starts from the accrued amount in cents, the figure the window shows. An
        // income of 1.000,00 with index 0.5 and 10 % gives 500,00 accrued and a quota of 50,00.
        importe(c, kCuota1 + q, devengada.aCentimos() * tasa);
    } else {
        Moneda indice = Moneda::desdeDouble(texto::valorNumero(c.texto(kIndiceAgricola)));
        if (indice.esCero()) indice = Moneda::desdeEntero(1);
        importe(c, kCuota1 + q, ingreso * tasa * indice);
    }
    // The fourth quarter is what the year's result leaves after the first three.
    const Moneda resultado = c.numero(kCuotaDerivada);
    Moneda cuarto;
    // Reads the first three quotas back from the fields, so it must follow the writes above to
    // include the quarter just computed.
    if (!resultado.esCero()) cuarto = resultado - c.numero(kCuota1) - c.numero(kCuota1 + 1) - c.numero(kCuota1 + 2);
    // Written last, it replaces the quota that an income in field 26 has just put in field 34.
    importe(c, kCuota1 + 3, cuarto);
}

void CalRdtoAct(mnt::ModeloCampos& c, int indice, Impuesto impuesto) {
    if (indice < kUnidad1 || indice > kUnidad7) return;
    // The three blocks run in parallel: units 12 go with price 42 and quota 49, units 18 with 48
    // and 55. The quota is stored before the loop because the VAT sum reads it back.
    importe(c, indice + 37, c.numero(indice) * c.numero(indice + 30));
    Moneda devengada;
    for (int k = 0; k < kModulos; ++k) {
        // The VAT window adds the quotas as shown, each to cents; the IGIC window
        // recomputes them with four decimals.
        devengada += impuesto == Impuesto::Iva ? c.numero(kRendimiento1 + k)
                                               : c.numero(kUnidad1 + k) * c.numero(kPrecio1 + k);
    }
    importe(c, kRendimientoPrevio, devengada);
}

void CalRdtoActAgr(mnt::ModeloCampos& c, Impuesto impuesto) {
    const bool igic = impuesto == Impuesto::Igic;
    const Moneda p = c.numero(kPorcentajeTrimestre) / Moneda::desdeEntero(100);
    const Moneda devengada = c.numero(kRendimientoPrevio);
    Moneda indice = c.numero(kIndiceTemporada);
    // An empty season index must count as 1; a zero would wipe out the four quotas' base.
    if (indice.esCero()) indice = Moneda::desdeEntero(1);
    Moneda d;  // base of the proration by days
    Moneda q;  // quota of a whole quarter
    if (igic) {
        // IGIC rounds once, after both factors, and prorates that rounded quota. VAT rounds the
        // indexed amount first, then keeps the unrounded product in d for proration and its cents
        // in q for whole quarters.
        q = (devengada * indice * p).aCentimos();
        d = q;
    } else {
        d = (devengada * indice).aCentimos() * p;
        q = d.aCentimos();
    }
    // Only the first quarter differs between the two: 90 days for IGIC and 91 for VAT.
    const std::array<int, 4> largo = igic ? std::array<int, 4>{90, 91, 92, 92} : std::array<int, 4>{91, 91, 92, 92};
    // Ten-thousandths: 700 is 0.07 and 2100 is 0.21.
    const Moneda tasaLoteria = Moneda::desdeDiezmilesimas(igic ? 700 : 2100);
    const long long temporada = entero(c, kDiasTemporada);

    std::array<Moneda, 3> t{};
    for (int k = 0; k < 3; ++k) {
        const long long dias = entero(c, kDias1 + k);
        // Tested first because 99 exceeds each quarter's length and would otherwise be taken as a
        // full quarter.
        if (dias == kInactivo) {
            t[k] = Moneda();
        } else if (temporada > 0) {
            // In a season the quota is shared over the season's days, not the quarter's: 900,00
            // over 90 days is 10 a day, so 30 days give 300,00. Here both windows cap the days at
            // the quarter's length.
            const Moneda porDia = q / Moneda::desdeEntero(temporada);
            const long long n = (dias == 0 || dias > largo[k]) ? largo[k] : dias;
            t[k] = (porDia * n).aCentimos();
        } else if (dias == 0) {
            t[k] = q;
        } else {
            // The IGIC window does not cap the days at the quarter's length.
            t[k] = prorrata(d, largo[k], igic ? dias : std::min<long long>(dias, largo[k]));
        }
        // Added after the cases above, so a quarter marked inactive still carries its lottery
        // part.
        if (!c.texto(kLoteria1 + k).trimmed().isEmpty()) t[k] += (c.numero(kLoteria1 + k) * tasaLoteria).aCentimos();
        importe(c, kCuota1 + k, t[k]);
    }

    const Moneda resultado = c.numero(kCuotaDerivada);
    Moneda t4;
    if (!resultado.esCero()) {
        // The first three already include their lottery parts, which therefore reduce what is left
        // for the fourth.
        t4 = resultado - t[0] - t[1] - t[2];
        const long long dias = entero(c, kDias1 + 3);
        // A day count of 0 keeps the whole remainder and 99 drops it; otherwise it is prorated
        // over 92 days, so 46 days leave 100,00 of 200,00.
        if (dias == kInactivo)
            t4 = Moneda();
        else if (dias > 0)
            t4 = prorrata(t4, largo[3], dias);
    }
    importe(c, kCuota1 + 3, t4);
}

}  // namespace tesmira::act
