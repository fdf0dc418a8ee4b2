#pragma once
// Year-end regularisation of a simplified-regime VAT activity (window Regula) or
// IGIC activity (window RegulaIGIC): the opening fill from the activity window,
// the quotas of the regularised units against the minimum quota, the IGIC staff
// and other-module units from hours and days, and the write-back into the hidden
// fields of the activity window. The window's labels are kept as texts.
//
// CalculaCuotas and CalculaHoras raise on an amount too large for its type: the
// change handlers run them through EjecutarCalculo with the window's name and
// kRutinaCalculaCuotas, or with an empty name and kRutinaCalculaHoras. Regula
// runs CalculaCuotas for fields 13 to 24 once the opening is over; RegulaIGIC
// runs CalculaHoras for fields 0 to 12 always and CalculaCuotas for 13 to 22 once
// the opening is over.
#include <array>

#include <QList>
#include <QString>

#include "activities/destino_campos.h"
#include "activities/iva_modulos.h"
#include "maintenance/campos.h"
#include "maintenance/modelo_campos.h"

namespace tesmira::act {

inline constexpr const char* kRutinaCalculaCuotas = "Calcula Cuotas()";
inline constexpr const char* kRutinaCalculaHoras = "Regulariza horas)";

struct EstadoRegulaIva {
    std::array<QString, 7> LbDes;   // definitions of modules 1..7
    // 0 staff units (IGIC); 1..7 quota per unit; 8..14 module quotas; 15 accrued
    // quota; 16 one per cent; 17 result; 18 minimum; 19 year's result; 20 season
    // index; 21 minimum percentage; 22..24 other-module units (IGIC).
    std::array<QString, 25> LbImp;
    // Off while the opening fills the window: the change handler computes the
    // quotas only once it is set.
    bool activa = false;
};

// The fields of Regula: its bindings and field 26 (days of seasonal activity),
// which has none.
QList<mnt::DefinicionCampo> DefinicionesRegula();

// The first activation: labels from the activity window; the declared units and
// the lottery quota of the year on a first regularisation (field 68 of the
// activity is 0; the VAT window also gets its fourth-quarter tables and hours
// from the year's), or the stored regularisation otherwise; then the quotas.
void AbrirRegula(mnt::ModeloCampos& regula, EstadoRegulaIva& estado, DestinoCampos& actividad, Impuesto impuesto);

// Module quotas of the regularised units, accrued quota, one per cent, result,
// minimum and the year's result (labels 8 to 19). The labels change only when the
// whole computation succeeds.
void CalculaCuotas(const mnt::ModeloCampos& regula, EstadoRegulaIva& estado, Impuesto impuesto);

// RegulaIGIC: staff units (label 0) and the units of the other modules (labels
// 22 to 24), shown for the user to type; no field is written.
void CalculaHoras(const mnt::ModeloCampos& regula, EstadoRegulaIva& estado);

// "&Aceptar": the regularisation into the activity window, its mark of a done
// regularisation, the quarterly quotas recomputed from the new year's result, and
// the activity window marked changed.
void GrabarRegistro(const mnt::ModeloCampos& regula, const EstadoRegulaIva& estado, DestinoCampos& actividad,
                    Impuesto impuesto);

}  // namespace tesmira::act
