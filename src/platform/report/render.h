#pragma once
// Drawing a laid-out report: on any painter, to images (preview, tests), to PDF
// and to a printer; and a text dump of what is printed where, for tests.
#include <QImage>
#include <QString>

#include "platform/report/layout.h"

class QPainter;
class QPrinter;

namespace tesmira::report {

// Paints one page; the painter's coordinates must be twips.
void paintPage(QPainter& painter, const Page& page);

// The page at dpi dots per inch, on white.
QImage renderPage(const Document& doc, int page, double dpi = 96);

// Per page a line "Página n" and then one line per text run: x and y in twips and
// the text ("1440 720 Facturas Emitidas").
QString textDump(const Document& doc);

// ReportError when the file cannot be written.
void writePdf(const Document& doc, const QString& path);

// Paper, orientation and no margins for the document, before the printer dialog.
void preparePrinter(const Document& doc, QPrinter& printer);
// Prints the document on the printer as it is set up (page range included).
void printDocument(const Document& doc, QPrinter& printer);

}  // namespace tesmira::report
