#pragma once
// The income-tax yield of one direct-estimation activity by quarter and for the
// year (RptActDirecta): income and expenses by concept, their totals, the
// difference, the allowance for expenses of difficult justification, the net
// yield, the stored model 130 instalments and the withholdings. Summed into plain
// values and laid out as rows first, then set on the grid's labels.
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

// Rows of the grid: the most the summary fills (20 income and 20 expense
// concepts, ten fixed rows and the two optional ones).
inline constexpr int kFilasActDirecta = 52;
inline constexpr int kTopeGastosDificil = 2000;

struct SumasActDirecta {
    // [side: 0 income, 1 expenses][concept 0..60][quarters 0..3, year 4]
    std::array<std::array<std::array<Moneda, 5>, 61>, 2> conceptos{};
    std::array<std::array<Moneda, 4>, 2> totales{};  // [side][quarter]
    std::array<Moneda, 4> retenciones{};             // of the income, by quarter
};

// The activity's movements (direct estimation only) with the columns the sums read.
db::Recordset ConsultaActDirecta(db::Database& apl, const QString& codigo, long contador);
// The sums of the movements, from the current row to the end.
SumasActDirecta SumarActDirecta(db::Recordset& movimientos);

// The allowance per column (quarters 0..3, year 4): the coefficient per cent of
// the difference, rounded to cents, kept within 0 and 2000, the quarters also
// within a running sum of 2000; nothing when the coefficient is not above 0.
std::array<Moneda, 5> GastosDificilJustificacion(Moneda coeficiente, const std::array<Moneda, 5>& diferencia);

// A stored instalment: its period ("Tipo" read as a number) and box 15.
using Pago130 = std::pair<int, double>;
// Box 15 of the taxpayer's stored 130 returns, in period order.
std::vector<Pago130> LeerPagos130(db::Database& apl, const QString& codigo);

struct FilaActDirecta {
    int fila;  // 1..kFilasActDirecta
    QString texto;
    std::array<std::optional<Moneda>, 5> importes;  // nullopt = left empty
};
struct DatosActDirecta {
    SumasActDirecta sumas;
    std::array<QString, 21> ingresos, gastos;  // concept descriptions 1..20
    Moneda coeficiente;                        // CoeficienteGastos
    std::vector<Pago130> pagos;
};
// The rows of the grid in order, with the row numbers they stand on.
std::vector<FilaActDirecta> FilasActDirecta(const DatosActDirecta& d);

std::unique_ptr<report::Report> CrearRptActDirecta();
// Every grid label emptied, then the rows' texts and amounts set.
void ImportesRptActDirecta(report::Report& r, const std::vector<FilaActDirecta>& filas);

void ListadoActDirectas();

}  // namespace tesmira::listados
