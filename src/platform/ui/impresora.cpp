#include "platform/ui/impresora.h"

#include <memory>

#include <QPrinter>

#include "platform/ui/dialogos.h"

namespace tesmira::ui {

QPrinter& impresoraActual() {
    static std::unique_ptr<QPrinter> impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *impresora;
}

QString nombreImpresoraActual() {
    const QPrinter& p = impresoraActual();
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty()) return p.outputFileName();
    return p.printerName();
}

bool elegirImpresoraActual(QWidget* padre) { return dialogos().impresora(impresoraActual(), padre); }

void imprimirEnPdf(const QString& fichero) {
    QPrinter& p = impresoraActual();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(fichero);
}

}  // namespace tesmira::ui
