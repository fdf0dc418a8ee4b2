#pragma once
// The quarterly breakdown of a counterpart's yearly totals (dialog
// ImportesTrimestrales over the CliPro window): five rows of four quarters, the
// row total kept equal to the sum of its quarters, everything written back into
// the opener. Plain over the dialog's field model and the opener, so the dialog
// only shows them.
#include <array>
#include <optional>

#include <QString>

#include "activities/destino_campos.h"
#include "maintenance/modelo_campos.h"

namespace tesmira::act {

inline constexpr int kFilasDesglose = 5;
inline constexpr int kCamposDesglose = 4 * kFilasDesglose;

// The captions of the row totals LbImp(0..4).
using TotalesDesglose = std::array<QString, kFilasDesglose>;
// Which of the dialog's fields 0..19 accept input.
using HabilitadosDesglose = std::array<bool, kCamposDesglose>;

// The row of the CliPro total field the dialog was opened on (15 purchases,
// 16 sales, 19 property transfers, 41 lease income, 42 lease expenses → 0..4).
std::optional<int> FilaDeDesglose(int campoCliPro);
// Only the four quarters of that row are enabled; none for another field.
HabilitadosDesglose CamposHabilitadosDesglose(int campoCliPro);

// Opening: the twenty quarters from the opener's fields 46..65 as amounts, and the
// five totals from its fields 15, 16, 19, 41, 42. Writes nothing into the opener.
TotalesDesglose AbrirDesglose(mnt::ModeloCampos& dialogo, const DestinoCampos& clipro);

// The sum of a row's four quarters, "#,##0.00".
QString TotalDeFila(const mnt::ModeloCampos& dialogo, int fila);

// Arrival in a field: shown without grouping for editing.
void EntrarCampoDesglose(mnt::ModeloCampos& dialogo, int indice);
// Leaving a field: shown with grouping again, and every row whose first quarter
// is enabled gets its total recomputed.
void SalirCampoDesglose(mnt::ModeloCampos& dialogo, int indice, const HabilitadosDesglose& habilitados,
                        TotalesDesglose& totales);

// "&Aceptar": the twenty quarters and the five totals as shown into the opener,
// with its computation off, and the opener marked changed (so leaving it asks
// about saving).
void GrabarRegistro(const mnt::ModeloCampos& dialogo, const TotalesDesglose& totales, DestinoCampos& clipro);

}  // namespace tesmira::act
