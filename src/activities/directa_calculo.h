#pragma once
// The quarterly income-tax instalment of a direct-estimation activity (window
// Directa): the business quarters (allowance for hard-to-justify expenses, net
// difference, instalment and amount to pay) and the agrarian quarters. They read
// and write the texts of the window's field model.
#include "maintenance/modelo_campos.h"

namespace tesmira::act {

// Business quarter `indice` − 8 (`indice` = its income field, 9..12). The
// allowance is capped at 2000 for the quarter and against what the other three
// quarters hold, and never goes below 0. Another index does nothing.
void CalActEmp(mnt::ModeloCampos& campos, int indice);

// Agrarian quarter of field `indice` (income 37..40 or withholding 45..48): the
// 2% instalment and the amount to pay. Another index does nothing.
void CalActAgr(mnt::ModeloCampos& campos, int indice);

// What the window's change handler computes for a changed field: the percentage,
// an income, an expense or a withholding of the business part recomputes the four
// business quarters in order (the yearly ceiling of the allowance needs all four);
// an agrarian income or withholding its own quarter. True when something ran.
bool RecalcularDirecta(mnt::ModeloCampos& campos, int campoCambiado);

}  // namespace tesmira::act
