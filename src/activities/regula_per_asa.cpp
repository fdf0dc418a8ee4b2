/*
 * Turns the hours of salaried staff into staff units and moves both between the dialog and its
 * windows. GrupoDePerAsa maps the tag to field numbers, and HorasPerAsa on opening and
 * AceptarPerAsa on accepting both go through it, so the same four hour fields are read and
 * written. RegularizacionPerAsa works on texts alone and touches no window.
 */
#include "activities/regula_per_asa.h"

#include <QVariant>

#include "activities/modulos_calculo.h"
#include "platform/text/formato.h"

namespace tesmira::act {

std::optional<GrupoPerAsa> GrupoDePerAsa(const QString& tag) {
    if (tag == QLatin1String("1")) return GrupoPerAsa{{73, 74, 75, 76}, 6, false};
    if (tag == QLatin1String("2")) return GrupoPerAsa{{77, 78, 79, 80}, 7, false};
    if (tag == QLatin1String("3")) return GrupoPerAsa{{88, 89, 90, 91}, 13, true};
    if (tag == QLatin1String("4")) return GrupoPerAsa{{92, 93, 94, 95}, 14, true};
    return std::nullopt;
}

std::optional<QString> TituloPerAsa(const QString& tag, const QString& publico) {
    // An unknown tag gives nullopt just as tag 1 does, so publico matters only for tags 2 to 4.
    if (tag == QLatin1String("1") || !GrupoDePerAsa(tag)) return std::nullopt;
    if (publico == QLatin1String("7") || publico == QLatin1String("14"))
        return QStringLiteral("       RESTO PERSONAL ASALARIADO FABRICACIÓN");
    return QStringLiteral("             PERSONAL ASALARIADO FABRICACIÓN");
}

std::array<QString, 4> HorasPerAsa(const QString& tag, const DestinoCampos& modulo) {
    std::array<QString, 4> h;
    const std::optional<GrupoPerAsa> g = GrupoDePerAsa(tag);
    if (!g) return h;
    for (int k = 0; k < 4; ++k) h[k] = TextoNumero(modulo.numero(g->horas[k]));
    if (h[3].trimmed().isEmpty() || h[3] == QLatin1String("0")) h[3] = QStringLiteral("1800");
    return h;
}

std::optional<Moneda> RegularizacionPerAsa(const QString& h19, const QString& hu19, const QString& hdis,
                                           const QString& hconv) {
    const long long convenio = HorasConvenio(hconv);
    if (convenio == 0) return std::nullopt;
    // Hours of 1800, 900 and 900 against an agreement of 1800 add up to 1800 + 540 + 360 = 2700,
    // which is 1,50 units.
    const Moneda suma =
        texto::valorMoneda(h19) + texto::valorMoneda(hu19).por(0.6) + texto::valorMoneda(hdis).por(0.4);
    return UnidadesDeHoras(suma, convenio);
}

bool AceptarPerAsa(const QString& tag, const QString& unidades, const std::array<QString, 4>& horas,
                   DestinoCampos& modulo, DestinoCampos* regularizacion) {
    const std::optional<GrupoPerAsa> g = GrupoDePerAsa(tag);
    // Both refusals come before the first write, so a false result leaves the two windows as they
    // were.
    if (!g || (g->enRegularizacion && !regularizacion)) return false;
    if (g->enRegularizacion) {
        regularizacion->escribir(g->unidades, unidades);
    } else {
        modulo.escribir(g->unidades, unidades);
    }
    modulo.ponerRecalculo(false);
    for (int k = 0; k < 4; ++k) modulo.escribir(g->horas[k], horas[k]);
    modulo.ponerRecalculo(true);
    modulo.marcarCambios();
    return true;
}

}  // namespace tesmira::act
