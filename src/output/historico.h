#pragma once
// The filed results of the quarterly models, one row per taxpayer and model in the
// general database's Historico; the taxpayer notices read it. A quarter holding 0
// was not filed, so a filed result of zero is stored as 99999.
#include <QString>

namespace tesmira::output {

inline constexpr int kHistoricoResultadoCero = 99999;

// Records `importe` for the current taxpayer's model (`modelo` "303") in the quarter
// of `periodo`: "1"/"1T" → Trimestre1 … "3"/"3T" → Trimestre3, any other period →
// Trimestre4. A new row starts with every quarter 0. Failures go to TratarError;
// nothing is saved unless the step ran to the end.
void GrabarHistorico(const QString& modelo, const QString& periodo, double importe);

}  // namespace tesmira::output
