#pragma once
// The export files of a laid-out report besides PDF: a workbook of the detail rows
// and a plain text of the printed lines.
#include <QString>

#include "platform/report/layout.h"

namespace tesmira::report {

// One sheet named after the report: a heading row with the detail's columns, then
// one row per printed detail row; amounts and numbers as numbers (in their field's
// format), dates as dates. ReportError when the file cannot be written.
void writeSpreadsheet(const Document& doc, const QString& path);

// The text runs of every page as lines in reading order (top to bottom, left to
// right, spaced by their position); pages separated by a form feed.
QString plainText(const Document& doc);
// plainText() as UTF-8 with a byte-order mark and CR LF line ends.
void writeText(const Document& doc, const QString& path);

}  // namespace tesmira::report
