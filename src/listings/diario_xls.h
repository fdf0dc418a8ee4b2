#pragma once
// The workbooks that are handed to the user without a file of their own (the
// journal workbook and the like): written under a unique name in the private
// temporary folder and opened with the desktop's handler; nothing is asked.
#include <functional>

#include <QString>

#include "listings/libro_registro_xls.h"
#include "listings/marco_listado.h"

namespace tesmira::listados {

// Starts the writer, writes the workbook with `celdas` into a new file named
// after `titulo` in the temporary folder and opens it. Errors go to the error
// window under `rutina`; a workbook that cannot be opened is told with its path.
// Answers the file written ("" when none).
QString LibroTemporalXls(const QString& titulo, const QString& rutina,
                         const std::function<void(ExportacionExcel&)>& celdas);

// The journal of the scratch rows ("Diario de Ingresos" / "Diario de Gastos" by
// LadoListado) and its one sheet on the export's workbook.
void ListadoDiarioIG_XLS(const ResultadoLimites& limites);
void ListadoDiarioIG_XLS_Celdas(ExportacionExcel& excel, const ResultadoLimites& limites);

// Colours of these sheets.
inline const QColor kGrisOscuroXls{64, 64, 64};
inline const QColor kGranateXls{128, 0, 0};

}  // namespace tesmira::listados
