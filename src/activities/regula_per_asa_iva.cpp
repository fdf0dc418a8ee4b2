/*
 * Computes staff units from seven hour texts, counting employees and the owner's household apart,
 * and carries the texts to and from the VAT window. The calculation, the field lists of
 * GrupoDePerAsaIva and the writing order all rely on the index order of HorasPerAsaIva.
 * AbrirPerAsaIva fills the texts, RegularizacionPerAsa reads them without touching a window, and
 * AceptarPerAsaIva stores them after the units.
 */
#include "activities/regula_per_asa_iva.h"

#include <algorithm>

#include "activities/modulos_calculo.h"
#include "platform/text/formato.h"

namespace tesmira::act {

namespace {

constexpr int kConvenio = 6;
constexpr int kTitular = 3;
constexpr int kConyuge = 4;
constexpr int kHijos = 5;
// Order in which "&Aceptar" writes the hours: the salaried ones, the agreement
// hours, the household.
constexpr std::array<int, 7> kOrdenEscritura = {0, 1, 2, 6, 3, 4, 5};

}  // namespace

Moneda TruncarCociente(Moneda dividendo, Moneda divisor) {
    // The scales of the two amounts cancel out, so × 100 leaves cents: 1000 over 1800 gives 55,
    // not 56. The product is made in 128 bits because it may not fit in 64.
    const __int128 centimos = static_cast<__int128>(dividendo.diezmilesimas()) * 100 / divisor.diezmilesimas();
    if (centimos > INT64_MAX / 100 || centimos < -(INT64_MAX / 100)) throw DesbordamientoMoneda();
    return Moneda::desdeCentimos(static_cast<std::int64_t>(centimos));
}

std::optional<Moneda> RegularizacionPerAsa(const HorasPerAsaIva& h, long long discapacidad) {
    const long long horasConvenio = HorasConvenio(h[kConvenio]);
    if (horasConvenio == 0) return std::nullopt;
    const Moneda convenio = Moneda::desdeEntero(horasConvenio);
    auto horas = [&](int i) { return texto::valorMoneda(h[i]); };
    const Moneda asalariados = UnidadesDeHoras(horas(0) + horas(1).por(0.6) + horas(2).por(0.4), horasConvenio);
    // Hours beyond the agreement's make no more than one person.
    auto persona = [&](int i) { return std::min(horas(i), convenio); };
    Moneda titular = persona(kTitular);
    Moneda conyuge = persona(kConyuge);
    Moneda hijos = persona(kHijos);
    // Tested before the 0,75 below, which would bring an owner's full 1800 down to 1350 and lose
    // the halving. With 1800 for owner and spouse, 900 for children, an agreement of 1800, one
    // salaried unit and a disability of 33, the household is 1350 + 900 + 450 = 2700, or 1,50, and
    // the result 2,50.
    if (titular >= convenio && asalariados < Moneda::desdeCentimos(101)) {
        conyuge = conyuge / Moneda::desdeEntero(2);
        hijos = hijos / Moneda::desdeEntero(2);
    }
    if (discapacidad > 32) titular = titular.por(0.75);
    return asalariados + UnidadesDeHoras(titular + conyuge + hijos, horasConvenio);
}

std::optional<GrupoPerAsaIva> GrupoDePerAsaIva(const QString& tag) {
    if (tag == QLatin1String("1")) return GrupoPerAsaIva{{93, 94, 95, 97, 98, 99, 96}, 12, false};
    // Both tags keep the agreement hours in field 96, so accepting under one changes what the
    // other opens with.
    if (tag == QLatin1String("2")) return GrupoPerAsaIva{{106, 107, 108, 109, 110, 111, 96}, 13, true};
    return std::nullopt;
}

HorasPerAsaIva AbrirPerAsaIva(const QString& tag, const DestinoCampos& iva) {
    HorasPerAsaIva h;
    const std::optional<GrupoPerAsaIva> g = GrupoDePerAsaIva(tag);
    if (!g) return h;
    for (int k = 0; k < 7; ++k) h[k] = TextoNumero(iva.numero(g->campos[k]));
    if (h[kConvenio].trimmed().isEmpty() || h[kConvenio] == QLatin1String("0")) h[kConvenio] = QStringLiteral("1800");
    return h;
}

bool AceptarPerAsaIva(const QString& tag, const QString& unidades, const HorasPerAsaIva& horas, DestinoCampos& iva,
                      DestinoCampos* regula) {
    const std::optional<GrupoPerAsaIva> g = GrupoDePerAsaIva(tag);
    if (!g || (g->enRegularizacion && !regula)) return false;
    (g->enRegularizacion ? *regula : iva).escribir(g->unidades, unidades);
    iva.ponerRecalculo(false);
    for (int k : kOrdenEscritura) iva.escribir(g->campos[k], horas[k]);
    iva.ponerRecalculo(true);
    iva.marcarCambios();
    return true;
}

}  // namespace tesmira::act
