#pragma once
// Keeps the tax lines of an entry consistent with each other and with the invoice
// total while it is typed. Works on the field texts only.
#include "maintenance/modelo_campos.h"

namespace tesmira::entries {

struct EstadoIva {
    bool CodigoAceptado = false;       // a taxpayer code was accepted in field 0
    bool TotalFacturaTecleado = false;  // the user typed the invoice total of this entry
};

// Recomputes after the user left field `indice` with a changed value. Answers the
// passes of the cent correction (0 when no line was computed). An impossible
// divisor (line 1's rate and surcharge adding up to -100 % or less) goes to the
// error reporter; the fields keep what was written before it.
int CalculaIva(mnt::ModeloCampos& m, int indice, EstadoIva& estado);

}  // namespace tesmira::entries
