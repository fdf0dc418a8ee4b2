#pragma once
// The model 303 file: the open return written page by page from the layout of its
// period ("303H_Pdf" up to August or the second quarter, "303_Pdf" after), saved as
// "303.LAS" in the temporary folder and in the output folder under the dialog's file
// name, its result recorded in Historico, then handed over or just reported.
#include <QString>

#include "output/estado_imprimir.h"

namespace tesmira::output {

// `modo`: 0 the agency's PDF (handed over to the validation), 4 telematic
// presentation. `periodo`: "1".."4" or "01".."12"; a quarterly taxpayer's quarter
// comes back with its "T". `boton`: 1 accept, 2 send (also a direct presentation).
// Reads the return the dialog holds and sets its page 4 box 10 (the State's share)
// to 100 when it is 0; reads the current taxpayer row and [General] PathInternet.
void PDFImprime303(int modo, QString& periodo, int boton, EstadoImprimir& estado);

// Connects it to the print dialog's dispatch for model 303.
void ConectarImprime303();

}  // namespace tesmira::output
