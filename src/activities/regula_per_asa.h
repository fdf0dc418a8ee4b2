#pragma once
// The salaried-staff dialog of module activities (RegulaPerAsa): the units of
// the staff module from the hours worked, and where the dialog reads and writes
// them by its tag ("1", "2": the module window; "3", "4": the regularisation).
#include <array>
#include <optional>

#include <QString>

#include "activities/destino_campos.h"
#include "platform/text/moneda.h"

namespace tesmira::act {

struct GrupoPerAsa {
    // Module window fields: hours of staff aged 19 or more, under 19, disabled,
    // and the agreement hours.
    std::array<int, 4> horas{};
    // The units field: of the module window, or of the regularisation window.
    int unidades = 0;
    bool enRegularizacion = false;
};
std::optional<GrupoPerAsa> GrupoDePerAsa(const QString& tag);

// The title the opener's tag and public text set; nullopt keeps the design one.
std::optional<QString> TituloPerAsa(const QString& tag, const QString& textoPublico);

// The four hour fields of the dialog as it opens (agreement hours 0 or blank
// offer 1800).
std::array<QString, 4> HorasPerAsa(const QString& tag, const DestinoCampos& modulo);

// Units: (hours 19+ + 0,6 × under 19 + 0,4 × disabled) / agreement hours,
// truncated to two decimals; nullopt when the agreement hours read 0.
std::optional<Moneda> RegularizacionPerAsa(const QString& h19, const QString& hu19, const QString& hdis,
                                           const QString& hconv);

// "&Aceptar": the units (LbIncen's caption) into the tag's units field while the
// module window computes, then the hours into the module window with its
// computation off; the module window is marked changed. False for an unknown tag
// or a regularisation tag without its window.
bool AceptarPerAsa(const QString& tag, const QString& unidades, const std::array<QString, 4>& horas,
                   DestinoCampos& modulo, DestinoCampos* regularizacion);

}  // namespace tesmira::act
