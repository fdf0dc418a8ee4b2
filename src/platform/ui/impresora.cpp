/*
 * Keeps one QPrinter for the program, built on the first request and handed out by reference, so
 * what the dialog or the PDF switch changes is seen by later callers.
 */
#include "platform/ui/impresora.h"

#include <QCoreApplication>
#include <QPrinter>

#include "platform/ui/dialogos.h"

namespace tesmira::ui {

namespace {
QPrinter* actual = nullptr;
}  // namespace

QPrinter& impresoraActual() {
    if (!actual) {
        actual = new QPrinter(QPrinter::HighResolution);
        // Gone with the application, while the print support it uses is still there.
        qAddPostRoutine([] {
            delete actual;
            actual = nullptr;
        });
    }
    return *actual;
}

QString nombreImpresoraActual() {
    const QPrinter& p = impresoraActual();
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty()) return p.outputFileName();
    return p.printerName();
}

bool elegirImpresoraActual(QWidget* padre) { return dialogos().impresora(impresoraActual(), padre); }

void imprimirEnPdf(const QString& fichero) {
    QPrinter& p = impresoraActual();
    // Set explicitly because Qt switches to PDF by itself only for names ending in .pdf.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(fichero);
}

}  // namespace tesmira::ui
