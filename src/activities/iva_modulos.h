#pragma once
// The module quotas of a simplified-regime activity in the VAT window (IVA) and
// its Canary twin (IGIC): the heading's definitions and rates filled in from the
// legal row, the quota of each module with the accrued quota, and the four
// quarterly quotas. They read and write the texts of the window's field model;
// the change handlers of the windows decide when they run.
//
// The computations raise on an amount too large for its type: run them through
// EjecutarCalculo with the window's name and the routine's text below.
#include <QString>

#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::act {

// Which of the two windows a computation works for; they differ in a few
// roundings and constants.
enum class Impuesto { Iva, Igic };

inline constexpr const char* kRutinaCalRdtoAct = "CalRdtoAct()";
inline constexpr const char* kRutinaCalRdtoActAgr = "CalRdtoActAgr()";
inline constexpr const char* kRutinaCalRdtoAgrAgr = "CalRdtoAgrAgr()";

// Headings whose third module counts tables (the tables dialog is offered).
bool EsEpigrafeMesas(const QString& epigrafe);

// Fills the heading of the VAT window from its legal row (`rsLegalIva` on it):
// description, quarterly percentage and, for kind "E" in regime "S", the module
// definitions and unit quotas with the module quotas cleared; for kind "A" the
// agrarian indices. The IGIC window's unit quotas keep three decimals and it has
// no index of the first quarters. Runs with the recalculation switch off and puts
// it back. Answers whether the tables image (Mesas) is shown.
bool PresentarEpigrafe(mnt::ModeloCampos& campos, const db::Recordset& rsLegalIva, const QString& tipo,
                       const QString& regimen, Impuesto impuesto = Impuesto::Iva);

// The agrarian quota of the quarter whose income is field `ingresos` (23 to 26):
// income × agrarian index (empty or 0 counts 1) × the quarter's percentage. The
// VAT window also shows the accrued quota of quarters 1-3 (83-85) and takes the
// index in full; the IGIC window takes it to four decimals. Every call settles
// the fourth quarter: the year's result of the regularisation (68) less the
// first three quotas, or 0,00 while there is none.
void CalRdtoAgrAgr(mnt::ModeloCampos& campos, int ingresos, Impuesto impuesto);

// The quota of the module whose units are field `indice` (12 to 18) and the
// accrued quota (field 56).
void CalRdtoAct(mnt::ModeloCampos& campos, int indice, Impuesto impuesto);

// The quarterly quotas, fields 31 to 34; the fourth settles the year's result of
// the regularisation (field 68) against the first three.
void CalRdtoActAgr(mnt::ModeloCampos& campos, Impuesto impuesto);

}  // namespace tesmira::act
