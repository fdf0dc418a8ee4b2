#pragma once
// Year-end regularisation of a business-module activity (window RegulaModulos):
// its opening fill from the module window, the regularised module yields, its own
// computation of the reduced net yield, and the write-back into the hidden fields
// of the module window. The window's labels are kept as texts.
#include <array>
#include <functional>

#include <QString>

#include "activities/destino_campos.h"
#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::act {

struct EtiquetasRegula {
    std::array<QString, 7> LbDes;   // definitions of modules 1..7
    std::array<QString, 32> LbImp;  // 5..11 yields per unit, 12..18 yields, 19..31 totals
};

// What the computation reads of the module window.
struct ModuloParaRegula {
    QString epigrafe;       // field 0
    QString inversion;      // field 37, the investment incentive
    double exceso = 0;      // field 40, the excess index its last run found
    double pequena = 0;     // field 41, its small-size index
    Moneda umbral;          // the heading's excess threshold
};
ModuloParaRegula DatosModuloRegula(const mnt::ModeloCampos& modulo, Moneda umbral);

// Whether the activity holds a regularisation: units in any of the regularised
// modules (fields 59 to 65).
bool RegularizacionGuardada(const mnt::ModeloCampos& camposModulo);

// The first activation: fills the window's fields and labels from the module
// window (the year's data, or the stored regularisation), looks the heading's
// threshold up and recomputes. The year's hours and tables become the starting
// point of the regularised ones inside the module window.
ModuloParaRegula AbrirRegulaModulos(mnt::ModeloCampos& regula, EtiquetasRegula& etiquetas, DestinoCampos& modulo,
                                    db::Recordset& rsLegalModulos);

// The regularised module yields (LbImp 12..19), then Calculo.
void RecalcularRegula(const mnt::ModeloCampos& regula, EtiquetasRegula& etiquetas, const ModuloParaRegula& modulo);
// LbImp 20, 21, 22, 28, 29, 30 and 31.
void Calculo(const mnt::ModeloCampos& regula, EtiquetasRegula& etiquetas, const ModuloParaRegula& modulo);

// "&Aceptar": the regularised values into module fields 59..71, the module
// window's full computation (`calculoModulo`) and its changed mark.
void AceptarRegulaModulos(const mnt::ModeloCampos& regula, const EtiquetasRegula& etiquetas, DestinoCampos& modulo,
                          const std::function<void()>& calculoModulo);

}  // namespace tesmira::act
