#pragma once
// The application's current printer. Every print of the program goes to this
// one printer, and the windows that show or change it (the print dialogs'
// printer line and picker) work on it too. Tests point it at a PDF file.
#include <QString>

class QPrinter;
class QWidget;

namespace tesmira::ui {

// Created on first use on the system's default printer, at high resolution.
QPrinter& impresoraActual();
// The name the windows show: the printer's, or the PDF file it writes.
QString nombreImpresoraActual();
// The system's printer dialog on the current printer (through the dialog
// service); false when cancelled, the printer then left as it was.
bool elegirImpresoraActual(QWidget* padre = nullptr);
// Every later print goes to this PDF file (each print job rewrites it).
void imprimirEnPdf(const QString& fichero);

}  // namespace tesmira::ui
