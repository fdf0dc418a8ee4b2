#pragma once
// The model 390 file: the open return written record by record from the layout
// "390_Pdf", saved as "390.LAS" in the temporary folder and in the output folder
// under the dialog's file name, then validated, handed over or just reported.
#include "output/estado_imprimir.h"

namespace tesmira::output {

// `modo`: 0 the agency's PDF (the validation service), 4 telematic presentation.
// `boton`: 1 accept, 2 send (also a direct presentation). Reads the return the
// dialog holds, the current taxpayer row and [General] PathInternet.
void PDFImprime390(int modo, int boton, EstadoImprimir& estado);

// Connects it to the print dialog's dispatch for model 390.
void ConectarImprime390();

}  // namespace tesmira::output
