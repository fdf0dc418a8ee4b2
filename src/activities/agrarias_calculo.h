#pragma once
// The quarterly instalment of an agrarian activity under modules (window
// Agrarias): 2% of the income, the young-farmer reduction of a quarter of it, the
// withholdings and the quota. Over the texts of the window's field model.
#include "maintenance/modelo_campos.h"

namespace tesmira::act {

// Quarter of field `indice` (income 7..10 or withholding 23..26). Another index
// does nothing. The stored reductions of fields 15..18 play no part.
void CalAgrarias(mnt::ModeloCampos& campos, int indice);

// The change handler's computation: the young-farmer field recomputes the four
// quarters in order, an income or a withholding its own quarter. True when
// something ran.
bool RecalcularAgrarias(mnt::ModeloCampos& campos, int campoCambiado);

}  // namespace tesmira::act
