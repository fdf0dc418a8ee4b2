// The application's one printer: every caller gets the same one, a PDF output
// names its file, and the picker works on it through the dialog service.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>

#include "platform/ui/impresora.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

TEST(ImpresoraActual, OnePrinterForEveryPrintAndItsPickerGoesThroughTheService) {
    QPrinter& a = ui::impresoraActual();
    EXPECT_EQ(&a, &ui::impresoraActual());
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/salida.pdf";
    ui::imprimirEnPdf(pdf);
    EXPECT_EQ(a.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(ui::nombreImpresoraActual(), pdf);

    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarImpresora(false);
    EXPECT_FALSE(ui::elegirImpresoraActual());
    guion.esperarImpresora(true);
    EXPECT_TRUE(ui::elegirImpresoraActual());
    EXPECT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].clase, ClaseDialogo::Impresora);
}

}  // namespace
}  // namespace tesmira::pruebas
