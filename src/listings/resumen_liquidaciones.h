#pragma once
// The one-page summary of a taxpayer's stored returns (RptLiquidaciones): the
// result box of every quarter of the periodic returns, whether anything of the
// informative returns is stored, and for a civil partnership the income-tax
// instalments of its partners. Read into plain values first, then set on the
// labels.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "platform/db/basedatos.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

// A periodic return read by its result box.
struct FilaPeriodica {
    int modelo;            // as stored (the withholdings return is 110)
    int primero, ultimo;   // quarters 1..4
    int hoja, casilla;
    const char* etiqueta;  // row label on the report
    const char* grupo;
};
extern const std::array<FilaPeriodica, 7> kFilasPeriodicas;
// The informative returns, checked for any stored row.
inline constexpr std::array<int, 6> kModelosInformativos = {180, 184, 190, 390, 347, 425};

// The text of quarters 1..4 (at 0..3): "No realizado", "Sin actividad", the
// amount "#,##0.00", or "" outside the model's quarters.
using TextosTrimestre = std::array<QString, 4>;

// `clave` "E" + code or "S" + NIF; `tabla` the table recordset of Liquidaciones
// on its index "Principal". Model 303 is read from page 4, the rest from page 1.
TextosTrimestre LeerResultadosLiquidacion(db::Recordset& tabla, const QString& clave, int modelo, int primero,
                                          int ultimo, int casilla);

// {REALIZADA, PENDIENTE}: "X" in the first when any row of the model is stored
// under the key, else in the second; the other one is " ".
std::array<QString, 2> ExisteLiquidacion(db::Database& apl, const QString& clave, int modelo);

struct SocioLiquidacion {
    QString nif, nombre;
    TextosTrimestre textos;
};
// The partners of the partnership of key "E" + code, each with its own texts
// read under "S" + its NIF, into `socios`; answers the partnership's texts: per
// quarter the sum of the partners' amounts in plain form ("350,5"), or "No
// realizado" when no partner has an amount.
TextosTrimestre ListarSociosLiquidacion(db::Database& apl, db::Recordset& tabla, const QString& clave, int modelo,
                                        int primero, int ultimo, int casilla, std::vector<SocioLiquidacion>& socios);

struct ResumenLiquidaciones {
    std::map<int, TextosTrimestre> periodicas;           // the table's models, 130 and 131
    std::map<int, std::array<QString, 2>> informativas;  // REALIZADA, PENDIENTE
    // The partner block: the model it shows (0 = hidden) and its partners.
    int modeloSocios = 0;
    std::vector<SocioLiquidacion> socios;
    std::vector<int> conSocios;  // the instalment models whose row label is marked "** "
};

// `sociedadCivil` is the taxpayer's SociedadCivil: only "No" reads the
// instalments under the taxpayer's own key.
ResumenLiquidaciones LeerResumenLiquidaciones(db::Database& apl, const QString& codigo, const QString& sociedadCivil);

std::unique_ptr<report::Report> CrearRptLiquidaciones();
// The texts of the detail, the partner block and the colours of the detail.
void TextosRptLiquidaciones(report::Report& r, const ResumenLiquidaciones& resumen);

void ListadoLiquidaciones();

}  // namespace tesmira::listados
