/*
 * Checks a report once it has left the program: written as PDF, spreadsheet and text, printed, and
 * shown in the preview window. Output is read back from disk, partly through pdftotext, pdfinfo
 * and unzip, which must be installed, so the assertions see what a reader of the file would get.
 * The fixture builds the sample book and registers the two extra formats before each test, which
 * may then alter the report. Tests that open a dialog first queue the answers in a script object
 * and afterwards count the dialogs shown.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "fixture.h"
#include "platform/report/export.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "support/dialogos_guion.h"

namespace tesmira::report {
namespace {

using prueba::montarLibro;

// Returns the tool's standard output. If the tool does not finish within 30 seconds or exits with
// a code other than 0, the result is a marker text holding its error output, so an expected text
// is not found and a message that prints the result shows the cause.
QString salida(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 falló: %2>").arg(programa, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString textoPdf(const QString& ruta) { return salida("pdftotext", {"-layout", ruta, "-"}); }

void formatosDelPrograma(Report& r) {
    r.addExportFormat({"RptXls", "Documento Excel (*.xlsx)", "*.xlsx", ExportKind::Spreadsheet});
    r.addExportFormat({"RptDoc", "Documento Word (*.doc)", "*.DOC", ExportKind::Text});
}

class InformeSalidas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        montarLibro(r_);
        formatosDelPrograma(r_);
        r_.section("Pagina").control("LbTitulo").setCaption("Libro de prueba");
    }
    QString ruta(const QString& nombre) const { return dir_.filePath(nombre); }

    // Each test gets its own fixture object, so a control hidden or a file written in one test
    // does not reach the next.
    QTemporaryDir dir_;
    Report r_;
};

TEST_F(InformeSalidas, PdfLeidoDeVueltaConPdftotext) {
    r_.section("Detalle").control("TxtFecha").setVisible(false);
    r_.exportPdf(ruta("libro.pdf"));
    const QString t = textoPdf(ruta("libro.pdf"));
    EXPECT_TRUE(t.contains("Libro de prueba")) << t.toStdString();
    EXPECT_TRUE(t.contains("Página 2 de 3"));
    EXPECT_TRUE(t.contains("1.230,00"));
    EXPECT_TRUE(t.contains("B-14"));
    EXPECT_TRUE(t.contains("768,75"));
    EXPECT_FALSE(t.contains("01/03/2024"));  // hidden at run time
    EXPECT_EQ(t.count(u'\f'), 3);              // three pages
    EXPECT_TRUE(salida("pdfinfo", {ruta("libro.pdf")}).contains("432 x 288 pts"));
}

TEST_F(InformeSalidas, LibroXlsxConLasFilasDelDetalle) {
    // The format was registered as RptXls, so the lookup has to ignore case.
    r_.exportTo("rptxls", ruta("libro.xlsx"));
    const QString cadenas = salida("unzip", {"-p", ruta("libro.xlsx"), "xl/sharedStrings.xml"});
    const QString hoja = salida("unzip", {"-p", ruta("libro.xlsx"), "xl/worksheets/sheet1.xml"});
    const QString libro = salida("unzip", {"-p", ruta("libro.xlsx"), "xl/workbook.xml"});
    // Heading row from the detail's fields, left to right, then one row per detail row.
    for (const char* s : {"Numero", "Fecha", "Importe", "A-1", "B-15"})
        EXPECT_TRUE(cadenas.contains(s)) << s;
    EXPECT_FALSE(cadenas.contains("Total trimestre"));
    // One heading row and fifteen data rows end at row 16; group headings and totals add none. C16
    // holds the last amount, 15 × 10,25 = 153,75, stored as a number with a decimal point.
    EXPECT_TRUE(hoja.contains("<row r=\"16\""));
    EXPECT_FALSE(hoja.contains("<row r=\"17\""));
    EXPECT_TRUE(hoja.contains("<c r=\"C16\"")) << hoja.toStdString();
    EXPECT_TRUE(hoja.contains("<v>153.75</v>"));
    EXPECT_TRUE(hoja.contains("<c r=\"B2\""));  // the date column holds dates (numbers)
    EXPECT_TRUE(hoja.contains("<v>45352</v>"));  // 01/03/2024
    EXPECT_TRUE(libro.contains("name=\"Libro\""));
}

TEST_F(InformeSalidas, TextoEnOrdenDeLecturaUtf8) {
    r_.exportTo("RptDoc", ruta("libro.doc"));
    QFile f(ruta("libro.doc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));  // every line ends in CR LF
    const QStringList lineas = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    // A detail row is one line: number, date and amount in that order.
    const int i = lineas.indexOf(QRegularExpression("^\\s+B-14\\s+14/06/2024\\s+143,50$"));
    ASSERT_GE(i, 0) << bytes.toStdString();
    EXPECT_EQ(lineas[i + 1].trimmed().left(4), "B-15");
    EXPECT_TRUE(lineas.contains(QRegularExpression("^\\s*Libro de prueba\\s+Ejercicio 200X$")));
    // Form feeds stand only between pages here, so three pages give two, while pdftotext also ends
    // the last page with one and gives three.
    EXPECT_EQ(QString::fromUtf8(bytes).count(u'\f'), 2);
}

TEST_F(InformeSalidas, FormatoDesconocido) {
    EXPECT_THROW(r_.exportTo("RptHtm", ruta("x.htm")), ReportError);
    EXPECT_THROW(r_.exportPdf(dir_.filePath("no/existe/x.pdf")), ReportError);
}

TEST_F(InformeSalidas, ImpresionConYSinDialogo) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(ruta("impreso.pdf"));

    // The dialog is refused: printOut has to answer false and leave no file behind.
    guion.esperarImpresora(false);
    EXPECT_FALSE(r_.printOut(impresora, true));
    EXPECT_FALSE(QFile::exists(ruta("impreso.pdf")));

    guion.esperarImpresora(true);
    EXPECT_TRUE(r_.printOut(impresora, true));
    EXPECT_EQ(textoPdf(ruta("impreso.pdf")).count(u'\f'), 3);

    // Removed so that the checks below read the output of the call without a dialog, not the file
    // left by the previous one.
    ASSERT_TRUE(QFile::remove(ruta("impreso.pdf")));
    EXPECT_TRUE(r_.printOut(impresora, false));  // no dialog: no expectation queued
    const QString t = textoPdf(ruta("impreso.pdf"));
    EXPECT_TRUE(t.contains("Página 3 de 3"));
    EXPECT_EQ(guion.mostrados().size(), 2u);
}

TEST_F(InformeSalidas, VistaPreviaNavegaYExporta) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    r_.setCaption("Facturas Emitidas");
    PreviewWindow w(r_, layOut(r_));
    auto* pagina = w.findChild<QLabel*>("Pagina");
    auto* siguiente = w.findChild<QToolButton*>("Siguiente");
    auto* anterior = w.findChild<QToolButton*>("Anterior");
    auto* ultima = w.findChild<QToolButton*>("Ultima");
    ASSERT_TRUE(pagina && siguiente && anterior && ultima);
    EXPECT_EQ(w.windowTitle(), "Facturas Emitidas");
    EXPECT_EQ(pagina->text(), "Página 1 de 3");
    EXPECT_FALSE(anterior->isEnabled());
    siguiente->click();
    EXPECT_EQ(pagina->text(), "Página 2 de 3");
    ultima->click();
    // currentPage counts from 0, while the label counts from 1.
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_FALSE(siguiente->isEnabled());
    w.setZoom(PreviewWindow::Zoom::P200);

    // The save dialog's answer names the format by its extension.
    guion.esperarFicheroGuardar("Exportar", ruta("vista.DOC"));
    // A name with no extension becomes a PDF, looked for below as vista.pdf.
    guion.esperarFicheroGuardar("Exportar", ruta("vista"));
    // The button and the direct call use up one queued answer each, in the order queued.
    w.findChild<QPushButton*>("Exportar")->click();
    w.exportDocument();
    ASSERT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].filtro,
              "Documento PDF (*.pdf);;Documento Excel (*.xlsx);;Documento Word (*.doc)");
    QFile doc(ruta("vista.DOC"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(doc.readAll()).contains("Página 1 de 3"));
    EXPECT_TRUE(textoPdf(ruta("vista.pdf")).contains("Libro de prueba"));
}

TEST_F(InformeSalidas, VistaPreviaColocadaEnTwips) {
    // Positions are in twips, 15 to a pixel: 1500 and 3000 give 100 and 200, 13000 gives 866.7,
    // rounded to 867, and 9000 gives 600.
    r_.previewPlacement() = PreviewPlacement{false, 1500, 3000, 13000, 9000};
    PreviewWindow w(r_, layOut(r_));
    EXPECT_EQ(w.size(), QSize(867, 600));
    EXPECT_EQ(w.pos(), QPoint(100, 200));
    EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
}

}  // namespace
}  // namespace tesmira::report
