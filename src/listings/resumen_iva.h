#pragma once
// The year's VAT of one direct-estimation activity by quarter and rate
// (RptResumenIVA): summed into plain values first, then set on the labels.
#include <array>
#include <memory>

#include <QString>

#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

// The rates in the order of the sums (rate index 1..5 → 0..4).
inline constexpr std::array<int, 5> kTiposResumen = {4, 10, 21, 5, 0};

struct ResumenIva {
    struct Celda {
        Moneda base, cuota, recargo;
    };
    // [side: 0 accrued, 1 deductible][quarter 0..3][rate index 0..4]
    std::array<std::array<std::array<Celda, 5>, 4>, 2> celdas{};
};

// The activity's movements with the columns the sums read.
db::Recordset ConsultaResumenIva(db::Database& apl, const QString& codigo, long contador);
// The sums of the movements, from the current row to the end.
ResumenIva SumarResumenIva(db::Recordset& movimientos);

std::unique_ptr<report::Report> CrearRptResumenIVA();
// The amount labels of the quarters and the year.
void ImportesRptResumenIVA(report::Report& r, const ResumenIva& resumen);

void ListadoResumenIVA();

}  // namespace tesmira::listados
