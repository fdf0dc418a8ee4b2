#pragma once
// The writers the print dialog starts, by writer and model. Each writer's library
// connects it when it lands; a model whose writer is not connected yet has no
// such output, and the dialog says so instead of accepting silently.
#include <functional>

#include <QString>
#include <QStringList>

#include "output/estado_imprimir.h"
#include "platform/text/moneda.h"

namespace tesmira::output {

// Writer names as the dialog calls them.
namespace escritor {
inline constexpr const char* PDFImprime = "PDFImprime";
inline constexpr const char* PDFImprime303 = "PDFImprime303";
inline constexpr const char* PDFImprime32 = "PDFImprime32";
inline constexpr const char* PDFImprime390 = "PDFImprime390";
inline constexpr const char* GenerarTelematica184 = "GenerarTelematica184";
inline constexpr const char* GenerarXML425 = "GenerarXML425";
inline constexpr const char* ImprimirAcrobat390 = "ImprimirAcrobat390";
}  // namespace escritor

// Windows of the output side the dialog opens through the window registry.
namespace ventana {
inline constexpr const char* PDF32Trim = "PDF32Trim";
inline constexpr const char* Certificados = "Certificados";
}  // namespace ventana

// One call as the dialog makes it; a writer's own arguments only, the others empty.
struct LlamadaEscritor {
    QString escritor;
    QString modelo;
    QString tipo;     // kind letter of the pages and layouts
    QString copia;    // "A" or " "
    QString periodo;
    QString codigo;   // taxpayer code (the 184 file)
    int modo = -1;    // ModoImpresion
    int boton = 0;    // 1 write and save, 2 write and hand over
    // For ImprimirAcrobat390: its second number.
    int segundo = 0;

    bool operator==(const LlamadaEscritor&) const = default;
};

// The call the dialog makes for a print option, a model and a button.
LlamadaEscritor LlamadaPara(const EstadoImprimir& e, int boton);

using Escritor = std::function<void(const LlamadaEscritor&, EstadoImprimir&)>;
// Connecting a writer and model again replaces it.
void ConectarEscritor(const QString& nombre, const QStringList& modelos, Escritor f);
void DesconectarEscritores();
bool EscritorConectado(const QString& nombre, const QString& modelo);
// Runs it; false, and nothing runs, when it is not connected.
bool LlamarEscritor(const LlamadaEscritor& llamada, EstadoImprimir& e);

// The hand-over of a written file to the agency.
struct EntregaAEAT {
    QString fichero;  // full path of the file as written
    QString modelo;
    int modo = 0;
    QString periodo;
    QString valorA, valorB;
    // The return's result for a direct presentation, set by its writer: the
    // result letter (empty: the writer gives none) and the amount.
    QString TipoDeclaracion;
    Moneda ImporteDeclaracion;
    // The payment kind: 0 none, 1 payable without an account, 2 with one, 3 by
    // direct debit (4 and 5: 420 and 421 in telematic mode, with and without it).
    int FormaPago = 0;

    bool operator==(const EntregaAEAT&) const = default;
};
using Entrega = std::function<void(const EntregaAEAT&, EstadoImprimir&)>;
void ConectarEntregaAEAT(Entrega f);
bool EntregaConectada();
// False, and nothing happens, when it is not connected.
bool ConectarAEAT(const EntregaAEAT& entrega, EstadoImprimir& e);

// The validation service's call for a written file (ValidacionAEATIdioma): the
// model, the file's full path, whether the request goes without its SINVL field,
// the language.
struct ValidacionPedida {
    QString modelo;
    QString fichero;
    bool sinSinvl = true;
    QString idioma;

    bool operator==(const ValidacionPedida&) const = default;
};
using Validacion = std::function<void(const ValidacionPedida&)>;
void ConectarValidacionAEAT(Validacion f);
// False, and nothing happens, when it is not connected.
bool ValidarAEAT(const ValidacionPedida& pedida);

// The message of an output that is not connected yet.
QString MensajeNoDisponible();

}  // namespace tesmira::output
