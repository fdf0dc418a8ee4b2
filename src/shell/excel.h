#pragma once
// Export of a data grid to a new workbook, opened afterwards with the desktop's
// handler for workbooks.
#include <functional>
#include <QColor>
#include <QString>

class QAbstractItemModel;
class QLabel;
class QTableView;

namespace tesmira::shell {

// The grid's visible columns go into the sheet one after the other from column
// A: captions in row 3 (bold, on `colorApl`), values from row 4 in the grid's
// row order; the title, in capitals and bold, in A1. `progreso` (may be null)
// shows each value as it is copied. The workbook is written in the private
// temporary folder and opened; its path is returned ("" when nothing was written:
// an empty grid, which is told, or a failure, which is shown).
QString GridToExcel(const QAbstractItemModel& modelo, const std::function<bool(int)>& columnaOculta,
                    const QString& titulo, const QString& hoja, QLabel* progreso, const QColor& colorApl);
// The same over a table view: its model, its hidden columns and their order on screen.
QString GridToExcel(const QTableView& rejilla, const QString& titulo, const QString& hoja, QLabel* progreso,
                    const QColor& colorApl);

}  // namespace tesmira::shell
