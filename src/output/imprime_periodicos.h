#pragma once
// The periodic returns' telematic files: 110 (filed on the design of 111), 115, 130,
// 131, 308 and 309 written record by record from their layouts into the envelope,
// saved as "<model>.LAS" in the temporary folder and copied to the output folder
// under the dialog's file name, their result recorded in Historico, then handed over
// or reported. For the IGIC returns 420 and 421 the payment kind and Historico, then
// their XML declaration and the agency's print module.
#include "output/escritores.h"
#include "output/estado_imprimir.h"

namespace tesmira::output {

// `llamada`: the model ("110", "115" ...), the copy flag, the period as the dialog
// passes it ("1".."4", "01".."12"), the print mode (0 the agency's PDF, 4 telematic)
// and the button (1 accept, 2 send, also a direct presentation). Reads the return the
// dialog holds, the current taxpayer row, "Domicilia el pago" and [General] PathInternet.
void PDFImprime(const LlamadaEscritor& llamada, EstadoImprimir& estado);

// Connects it to the print dialog's dispatch for its models.
void ConectarImprimePeriodicos();

}  // namespace tesmira::output
