#pragma once
// The telematic files of the informative returns 180, 190, 347 and 349: one
// declarant record (type 1) and one record per filled entry (type 2), 500
// characters each, placed from the model's layout "<model>_Pdf" on the return
// loaded in the forms panel.
//
// A detail page of the form is one page record holding several entries side by
// side; each 500-character slot whose name (349: operator's NIF) is not blank
// becomes a record. Any failure (a missing layout, a placement error, an amount
// that does not fit or is negative in a field without a sign, a file that cannot
// be written) ends the run: no file is left, copied or handed over.
#include <vector>

#include <QString>

#include "output/colocar_campos.h"
#include "output/diseno_pdf.h"
#include "output/estado_imprimir.h"

namespace tesmira::output {

// How a model's pages are laid out: the page count of its form, the page of the
// declarant record, the slots of each detail page and the test positions of a slot.
struct ModeloInformativo {
    QString modelo;
    int paginas = 0;
    int paginaDeclarante = 0;
    // Pages below this one read the section "Hoja 1" (0: every page reads its own).
    int seccionUnicaHasta = 0;
    int pruebaInicio = 36;  // from 1
    int pruebaLongitud = 40;
    // Slots of a detail page (0 for the declarant page).
    int ranuras(int pagina) const;
};

// The table of a model; nullptr for any other than 180, 190, 347 and 349.
const ModeloInformativo* ModeloInformativoDe(const QString& modelo);

// The pages of the layout as the writer loads them: page N's section and buffer length.
std::vector<PaginaDiseno> PaginasInformativa(const ModeloInformativo& m);

// The records of the file, in order, each exactly 500 characters, from the loaded
// layout. `declarante` tells whether the declarant's NIF begins with "H" (190 and
// 347). False after a placement error, already reported.
bool RegistrosInformativa(const ModeloInformativo& m, TablaDiseno& tabla, const EntornoColocacion& entorno, int modo,
                          std::vector<QString>& registros, bool& declarante);

// Writes "<model>.LAS" into `carpeta` (ending in "/") from the model's shipped layout.
// A missing layout shows "Faltan ficheros necesarios…"; other failures are reported
// through TratarError. False, and no file (an earlier one removed), on any failure.
bool GrabarInformativa(const QString& modelo, const EntornoColocacion& entorno, int modo, const QString& carpeta,
                       bool& declarante);

// The print dialog's writer: writes the file, copies it into the output folder under
// the dialog's file name and hands it over, or says it is written. `modo` is 0 (the
// agency's PDF) or 4 (telematic file), set to 9 for a declarant "H" in mode 0;
// `boton` 1 "&Aceptar", 2 "&Enviar AEAT". The period and copy flag are not used.
void PDFImprime32(const QString& modelo, const QString& periodo, const QString& copia, int& modo, int boton,
                  EstadoImprimir& estado);

// Connects PDFImprime32 to the print dialog for 180, 190, 347 and 349.
void ConectarTelematicaInformativas();

}  // namespace tesmira::output
