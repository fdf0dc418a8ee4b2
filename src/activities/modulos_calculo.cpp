/*
 * Computes a business activity taxed by modules, working on the text fields of the window's model.
 * After a change of units CalRdtoModulo must run first, because it leaves in field 34 the sum that
 * Calculo starts from. Calculo then takes off the incentives, applies the indices and the excess
 * rule, and spreads the result over four quarters with their instalments. Steps hand values on as
 * field text, so what one step writes is what a later one reads. EstadoModulos carries the rounded
 * net yield and the threshold back to the window.
 */
#include "activities/modulos_calculo.h"

#include <array>

#include <QVariant>

#include "maintenance/campos.h"
#include "maintenance/consultas.h"
#include "platform/db/error_bd.h"
#include "platform/text/formato.h"

namespace tesmira::act {

namespace {

// Fields of the module window.
constexpr int kEpigrafe = 0;
constexpr int kCodigoPostal = 3;
// The seven modules use parallel runs of fields: units 6 to 12, prices 20 to 26, yields 27 to 33.
// A price lies 14 and a yield 21 above its units.
constexpr int kUnidad1 = 6;
constexpr int kUnidad2 = 7;
constexpr int kPrecio1 = 20;
constexpr int kPrecio2 = 21;
constexpr int kRendimiento1 = 27;
constexpr int kRendimientoPrevio = 34;
constexpr int kForzarPorcentaje = 35;
constexpr int kIncentivosEmpleo = 36;
constexpr int kIncentivosInversion = 37;
constexpr int kIndiceEspecial = 38;
constexpr int kDiasTemporada = 39;
constexpr int kExceso = 40;
constexpr int kIndicePequena = 41;
constexpr int kIndiceTemporada = 42;
constexpr int kIndiceInicio = 43;
// First of four consecutive fields, one per quarter; the nets and instalments are laid out the
// same way, so quarter q is the constant plus 0 to 3.
constexpr int kDiasTrimestre1 = 44;
constexpr int kNetoTrimestre1 = 48;
constexpr int kCuotaTrimestre1 = 52;
constexpr int kNetoActividad = 103;
constexpr int kPorcentajeAplicado = 104;

Moneda num(const mnt::ModeloCampos& c, int i) { return c.numero(i); }
double indiceDe(const mnt::ModeloCampos& c, int i) { return texto::valorNumero(c.texto(i)); }
long long entero(const mnt::ModeloCampos& c, int i) { return texto::valorEntero(c.texto(i)); }
void importe(mnt::ModeloCampos& c, int i, Moneda v) { c.ponerTexto(i, texto::formatearImporte(v)); }
void ceroSiVacio(mnt::ModeloCampos& c, int i) {
    if (c.texto(i).trimmed().isEmpty()) c.ponerTexto(i, QStringLiteral("0"));
}
QString textoCentimos(Moneda v) { return texto::formatear(v.aCentimos(), QStringLiteral("0.00")); }

}  // namespace

bool EsEpigrafePanaderia(const QString& epigrafe) {
    const QString e = epigrafe.trimmed();
    return e == QLatin1String("6441") || e == QLatin1String("6442") || e == QLatin1String("6443") ||
           e == QLatin1String("6446");
}

bool EsDefinicionMesas(const QString& definicion) {
    const QString d = definicion.trimmed();
    return d.compare(QLatin1String("MESAS"), Qt::CaseInsensitive) == 0 ||
           d.compare(QLatin1String("MESA EXTERIOR"), Qt::CaseInsensitive) == 0;
}

bool EsDefinicionNoAsalariado(const QString& definicion) {
    return definicion.trimmed().compare(QLatin1String("NO ASALARIADO"), Qt::CaseInsensitive) == 0;
}

// Each slice of staff earns its own factor. For 4: the unit above 3 gives 0,20, the two between 1
// and 3 give 0,30 and the first gives 0,10, so 0,60.
Moneda CoeficienteEmpleo(Moneda personal) {
    Moneda t = personal;
    Moneda a;
    struct Tramo {
        int desde;
        double factor;
    };
    // The slices must run from the highest down, since each one cuts t to its lower limit before
    // the next looks at the rest.
    for (const Tramo& tramo : {Tramo{8, 0.30}, Tramo{5, 0.25}, Tramo{3, 0.20}, Tramo{1, 0.15}}) {
        const Moneda limite = Moneda::desdeEntero(tramo.desde);
        if (t > limite) {
            a += (t - limite).por(tramo.factor);
            t = limite;
        }
    }
    if (t > Moneda() && t < Moneda::desdeDiezmilesimas(10010)) t = t.por(0.10) + a;
    // A negative count would come back as it is and raise the yield.
    return t.esNegativa() ? Moneda() : t;
}

QString TextoNumero(Moneda valor) { return mnt::ValorComoTexto(QVariant::fromValue(valor)); }

long long HorasConvenio(const QString& texto) {
    return texto::valorMoneda(texto).redondeada(0).diezmilesimas() / 10000;
}

// Whole division by 100 drops the last two of the four decimals: 228 / 1799 is 0,1267, held as
// 1267, and comes back as 1200, that is 0,12.
Moneda UnidadesDeHoras(Moneda horas, long long convenio) {
    const Moneda cociente = horas / Moneda::desdeEntero(convenio);
    // A real truncation to cents, whatever the size of the quotient.
    return Moneda::desdeDiezmilesimas(cociente.diezmilesimas() / 100 * 100);
}

// Leaves rs on the heading's row when it is found.
Moneda ExcesoDeEpigrafe(const QString& epigrafe, db::Recordset& rs) {
    if (!mnt::BuscarEpigrafe(mnt::MonedaLegal(), QStringLiteral("R"), QStringLiteral("E"), epigrafe, rs))
        throw db::DbError(db::err::kNoCurrentRecord, QStringLiteral("No hay un registro activo."),
                          QStringLiteral("LegalModulos"));
    return rs.value(QStringLiteral("Exceso")).toMoneda();
}

// For i = 6 it multiplies fields 6 and 20 into 27. The total in field 34 adds the yields as reread
// from their texts, so it agrees with the figures shown.
void CalRdtoModulo(mnt::ModeloCampos& c, int i) {
    const Moneda u = num(c, i);
    const Moneda p = num(c, i + 14);
    for (int k = kRendimiento1; k < kRendimiento1 + 7; ++k) ceroSiVacio(c, k);
    importe(c, i + 21, u * p);
    Moneda suma;
    for (int k = kRendimiento1; k < kRendimiento1 + 7; ++k) suma += num(c, k);
    importe(c, kRendimientoPrevio, suma);
}

void Calculo(mnt::ModeloCampos& c, int indice, EstadoModulos& estado, db::Recordset& rsLegal) {
    const QString epigrafe = c.texto(kEpigrafe);
    Moneda rdto = num(c, kRendimientoPrevio);

    // Staff and employment incentive.
    const Moneda u1 = num(c, kUnidad1);
    Moneda s = u1;
    Moneda n2;
    if (EsEpigrafePanaderia(epigrafe)) {
        n2 = num(c, kUnidad2);
        s = u1 + n2;
    }
    const Moneda coef = CoeficienteEmpleo(s);
    // When the typed incentive itself started the run it is left alone; a run started by another
    // field overwrites it.
    if (indice != kIncentivosEmpleo) {
        Moneda incentivo;
        // With two salaried modules the coefficient is shared by head. One person in each gives s
        // = 2 and a coefficient of 0,25, so k is 0,125 and each price counts for 0,125.
        if (n2 > Moneda() && s > Moneda()) {
            const double k = coef.aDouble() / s.aDouble();
            incentivo = Moneda::desdeDouble(k * u1.aDouble() * num(c, kPrecio1).aDouble() +
                                            k * n2.aDouble() * num(c, kPrecio2).aDouble());
        } else {
            incentivo = coef * num(c, kPrecio1);
        }
        importe(c, kIncentivosEmpleo, incentivo.aCentimos());
    }

    // Reduced net yield and the indices: rdto rounded after each, y not.
    rdto = rdto - num(c, kIncentivosEmpleo) - num(c, kIncentivosInversion);
    // Both figures go on side by side: rdto decides the excess and the seasonal quarters, while y
    // feeds the net of the activity and the quarters prorated by days.
    Moneda y = rdto;
    const double especial = indiceDe(c, kIndiceEspecial);
    const double pequena = indiceDe(c, kIndicePequena);
    const double temporada = indiceDe(c, kIndiceTemporada);
    const double inicio = indiceDe(c, kIndiceInicio);
    auto aplicar = [&](double factor) {
        rdto = rdto.por(factor).aCentimos();
        y = y.por(factor);
    };
    // The small-size index gives way to a special index, except for heading 65941, which takes
    // both.
    if ((epigrafe.trimmed() == QLatin1String("65941") || especial == 0) && pequena > 0) aplicar(pequena);
    if (temporada > 0) aplicar(temporada);
    if (especial > 0) aplicar(especial);

    // Excess over the heading's threshold; a heading without a threshold has no
    // excess rule.
    c.ponerTexto(kExceso, QStringLiteral("0"));
    // This raises when the heading is missing, and by then the incentive and excess fields have
    // already been written.
    const Moneda umbral = ExcesoDeEpigrafe(epigrafe, rsLegal);
    estado.ExcesoEpigrafe = umbral;
    const Moneda d = rdto - umbral;
    // Only the part above the threshold grows: with a threshold of 40000 and a yield of 50000, the
    // 10000 over become 13000 and the result is 53000. A small-size index rules the excess out.
    if (umbral > Moneda() && d > Moneda() && pequena == 0) {
        c.ponerTexto(kExceso, QStringLiteral("1,3"));
        rdto = d.por(1.3).aCentimos() + umbral;
        y = d.por(1.3) + umbral;
    }
    // The start-up index comes after the excess rule and is skipped when a seasonal index applies.
    if (inicio > 0 && temporada == 0) aplicar(inicio);

    // Seasonal spread of the quarters with days.
    for (int q = 0; q < 4; ++q) c.ponerTexto(kNetoTrimestre1 + q, QStringLiteral("0"));
    const long long diasTemporada = entero(c, kDiasTemporada);
    if (rdto > Moneda()) {
        for (int q = 0; q < 4; ++q) {
            const long long dq = entero(c, kDiasTrimestre1 + q);
            // Each quarter takes its share of the season: 30 days out of 120 with a yield of 12000
            // give 3000. A quarter with 99 days is skipped here and also ends at zero in the
            // proration below, being longer than any quarter.
            if (diasTemporada > 0 && dq > 0 && dq != 99)
                importe(c, kNetoTrimestre1 + q,
                        Moneda::desdeDouble(static_cast<double>(dq) / static_cast<double>(diasTemporada) *
                                            rdto.aDouble())
                            .aCentimos());
        }
    }
    estado.RdtoNetoModulos = textoCentimos(rdto);
    c.ponerTexto(kNetoActividad, textoCentimos(y - y.por(0.05)));

    // Proration by days of each quarter.
    constexpr std::array<int, 4> kDiasDe = {91, 91, 92, 92};
    std::array<Moneda, 4> trimestre{};
    for (int q = 0; q < 4; ++q) ceroSiVacio(c, kNetoTrimestre1 + q);
    for (int q = 0; q < 4; ++q) {
        const int campo = kNetoTrimestre1 + q;
        const long long dq = entero(c, kDiasTrimestre1 + q);
        Moneda neto = num(c, campo);
        // Only quarters the seasonal spread left at zero are filled here. With y = 9100, 45 days
        // of the first quarter give 4500; a quarter with no days entered takes the whole of y.
        if (dq > 0 && neto.esCero()) {
            neto = dq <= kDiasDe[q]
                       ? Moneda::desdeDouble(y.aDouble() / kDiasDe[q] * static_cast<double>(dq)).aCentimos()
                       : Moneda();
        } else if (neto.esCero()) {
            neto = y;
        }
        trimestre[q] = neto;
        importe(c, campo, neto);
    }

    // Instalment percentage.
    double pct = 0.04;
    // The order matters, because zero staff also meets the first test: more than one person pays
    // 4%, up to one 3%, none 2%.
    if (s <= Moneda::desdeEntero(1)) pct = 0.03;
    if (s.esCero()) pct = 0.02;
    const double forzado = indiceDe(c, kForzarPorcentaje);
    if (forzado > 0) pct = forzado / 100;
    c.ponerTexto(kPorcentajeAplicado, TextoNumero(Moneda::desdeDouble(100 * pct)));
    double factor = 1;
    const QString cp = c.texto(kCodigoPostal).trimmed();
    // Postal codes of Ceuta and Melilla keep 40% of the instalment, so 4% is shown as 1,6. The
    // forced percentage is reduced as well.
    if (cp.size() >= 2 && (cp.startsWith(QLatin1String("51")) || cp.startsWith(QLatin1String("52")))) {
        factor = 0.4;
        c.ponerTexto(kPorcentajeAplicado, TextoNumero(Moneda::desdeDouble(100 * pct * 0.4)));
    }

    // Quarterly nets after the 5% reduction, and the instalments.
    const Moneda porcentaje = Moneda::desdeDouble(pct);
    const Moneda f = Moneda::desdeDouble(factor);
    for (int q = 0; q < 4; ++q) {
        const int campoNeto = kNetoTrimestre1 + q;
        ceroSiVacio(c, campoNeto);
        // Only a positive net gets the reduction: 4500 becomes 4275, and at 4% the instalment is
        // 171,00. A loss stays as it is.
        const Moneda x = num(c, campoNeto) > Moneda() ? (trimestre[q] - trimestre[q].por(0.05)).aCentimos()
                                                     : num(c, campoNeto);
        importe(c, campoNeto, x.aCentimos());
        Moneda cuota = num(c, campoNeto) * porcentaje * f;
        // A loss gives no instalment rather than a negative one.
        if (cuota.esNegativa()) cuota = Moneda();
        importe(c, kCuotaTrimestre1 + q, cuota.aCentimos());
    }
}

}  // namespace tesmira::act
