#pragma once
// The hand-over of a written telematic file to the agency: the direct
// presentation when the print dialog marked it, otherwise the road of the model
// and print option (the validation service, the in-process upload, the model's
// filing page in the browser, or a message for models the agency takes no file
// of here).
#include <QString>

#include "output/escritores.h"
#include "platform/net/red.h"

namespace tesmira::output {

enum class Camino { ValidacionAEAT, ValidacionAEATSinvl, Subida, Pagina, Error };

struct DestinoAEAT {
    Camino camino = Camino::Error;
    QString ruta;  // the filing page's path (Camino::Pagina)

    bool operator==(const DestinoAEAT&) const = default;
};

// The road of a model and print option; any option but 0 takes the filing page.
DestinoAEAT DestinoDe(const QString& modelo, int modo);

// The hand-over. Clears the direct-presentation mark before it presents.
void ConectarAEAT(const EntregaAEAT& entrega, EstadoImprimir& estado, const net::OpcionesRed& opciones);

// The upload the companion browser did: the file goes to the validation service
// as ValidacionAEATSinvl sends it and its answer is shown.
void ConectarAEAT3_WV2(const QString& fichero, const QString& modelo, const net::OpcionesRed& opciones);

// Connects the hand-over hook of the writers to ConectarAEAT, and their validation
// hook to ValidacionAEATIdioma, with the program's network options.
void ConectarEntregaPrograma();

}  // namespace tesmira::output
