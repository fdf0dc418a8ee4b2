#pragma once
// The book of outlays paid for the client (class "S") or of provisions of
// funds received from the client ("P") of one activity of one taxpayer for a
// range of days: one line per movement of the class, as the report
// RptProvision or as a workbook.
#include <memory>
#include <vector>

#include "listings/libro_registro.h"
#include "listings/libro_registro_xls.h"
#include "listings/marco_listado.h"
#include "platform/db/basedatos.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

QString TituloSuplidos(const QString& clase);  // "Listado de Suplidos" / "Provisión de Fondos"

// The movements of the class within the ten limits of LimitesSupProv, each
// once, with its counterpart as the NIF look-up finds it (NombreCliPro).
db::Recordset ConsultaSuplidos(db::Database& apl, const ResultadoLimites& limites, const QString& clase);
std::vector<FilaLibro> FilasSuplidos(db::Recordset& movimientos, const QString& id);

std::unique_ptr<report::Report> CrearRptProvision();
void TextosRptProvision(report::Report& r, const QString& clase, const QString& nif, const QString& nombre,
                        const ResultadoLimites& limites);

// The whole listing, and its workbook of the last run's scratch rows.
void ListadoSuplidosFondos(const QString& clase);
void ListadoSuplidosFondos_XLS(const QString& clase, const ResultadoLimites& limites);
void ListadoSuplidosFondos_XLS_Celdas(ExportacionExcel& excel, const QString& clase, const ResultadoLimites& limites);

void ConectarSuplidos();

}  // namespace tesmira::listados
