#pragma once
// The investment goods book of one taxpayer: the report RptBienesInv, or the
// workbook with the sheet "BIENES-INVERSIÓN" in the agency's record layout.
#include <memory>

#include <QString>

#include "listings/libro_registro_xls.h"
#include "platform/db/basedatos.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

std::unique_ptr<report::Report> CrearRptBienesInv();

// The whole book: the code (and the workbook choice) from SelecUnCodigo.
void ListadoBienesInversion();
// The book of these codes (";" between them) on the report; unknown codes are skipped.
void ListadoBienesInversionCodigos(const QString& codigos);
// The workbook of one taxpayer, saved as the book workbooks are (letter "W").
void ListadoBienesInversion_XLS(const QString& codigo);
void ListadoBienesInversion_XLS_Celdas(ExportacionExcel& excel, const QString& codigo);

void ConectarBienesInversion();

}  // namespace tesmira::listados
