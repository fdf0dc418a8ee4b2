/*
 * Checks the printable report of one section of a taxpayer's record card at two levels. Some tests
 * read the prepared report or its laid-out pages in memory, finding texts by control name and
 * colours on the controls themselves. The printing test sends sections to PDF files and reads the
 * words back with pdftotext, so it needs that program on the path. The fixture picks colour scheme
 * 1 before each test, since the expected colours are read from globals of the shell.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "maintenance/ficha_listado.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/text/moneda.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

namespace tesmira::mnt {
namespace {

using report::layOut;

// The notes run to twelve repeated sentences and the section test still expects a single page, so
// a longer text or more fields here can change that page count. IvaTrimestre4 holds the stored
// code D, which the report shows as Devolución.
QVariantMap contribuyente() {
    return {{"Codigo", "A0001"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCÍA"}, {"Apellido2", "PÉREZ"},
            {"Nombre", "ANA"}, {"Domicilio", "MAYOR"}, {"Poblacion", "SORIA"}, {"IvaTrimestre4", "D"},
            {"SociedadCivil", "No"}, {"Notas", QString("Cliente desde hace años. ").repeated(12)}};
}

// The amount is built from whole cents, so 123456 becomes 1234.56 and prints as 1.234,56.
QVariantMap actividad(const char* tipo, const char* regimen, const char* descripcion) {
    return {{"Codigo", "A0001"}, {"TipoActividad", tipo}, {"Regimen", regimen}, {"Descripcion", descripcion},
            {"IngresoTrimestre1", QVariant::fromValue(Moneda::desdeCentimos(123456))}};
}

// Texts of a laid-out report by control name, in page order.
QStringList textos(const report::Document& doc, const QString& control) {
    QStringList v;
    for (const auto& p : doc.pages)
        for (const report::TextItem* t : p.texts())
            if (t->control == control)
                v << t->text;
    return v;
}

QString textoPdf(const QString& ruta) {
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns, so a label
    // and its value stay on one line. If the program cannot start, the result is an empty string.
    p.start("pdftotext", {"-layout", ruta, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class FichaListado : public ::testing::Test {
protected:
    void SetUp() override { shell::AsignaColorAPL(1); }
};

TEST_F(FichaListado, SeccionDelContribuyente) {
    const auto r = PrepararSubFicha(0, "A0001", "A0001 - GARCÍA PÉREZ ANA", {contribuyente()}, "Asesoría Ejemplo");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title(), "Ficha - Contribuyente");
    const report::Document doc = layOut(*r);
    ASSERT_EQ(doc.pages.size(), 1u);
    // Section 0 shows the bare code here and leaves out the caller's title, which section 4 in the
    // next test does print.
    EXPECT_EQ(textos(doc, "LbCodigo"), QStringList{"  Código  A0001"});
    EXPECT_EQ(textos(doc, "LbEjer"), QStringList{"Ejercicio  2024"});
    EXPECT_EQ(textos(doc, "LbEmpresa"), QStringList{"Asesoría Ejemplo"});
    EXPECT_EQ(textos(doc, "Etiqueta4"), QStringList{"Listado Ficha Contribuyentes - QOR"});
    EXPECT_EQ(textos(doc, "Nif"), QStringList{"12345678Z"});
    EXPECT_EQ(textos(doc, "vIvaTrimestre4"), QStringList{"Devolución"});
    EXPECT_EQ(textos(doc, "Tit4"), QStringList{" Notas"});
    EXPECT_TRUE(textos(doc, "Notas").value(0).startsWith("Cliente desde"));
    // Headings of the card stand out in the theme's light background.
    const report::Control& tit = r->detail().control("Tit1");
    EXPECT_EQ(tit.caption(), " Datos Identificativos");
    EXPECT_EQ(tit.backStyle(), report::BackStyle::Opaque);
    EXPECT_EQ(tit.backColor(), shell::ColorFondo3);
    EXPECT_EQ(tit.foreColor(), shell::ColorTexto2);
    EXPECT_EQ(r->pageHeader().control("LbTitulo").backColor(), shell::ColorResalte);
    EXPECT_EQ(r->pageFooter().control("Forma1").backColor(), shell::ColorFondo4);
}

TEST_F(FichaListado, OtraSeccionLlevaElTituloDelLlamadorYOrdenaSusFilas) {
    // The rows go in as P then E and must come out as E then P, so a report that kept the given
    // order would fail.
    const auto r = PrepararSubFicha(4, "A0001", "A0001 - GARCÍA PÉREZ ANA",
                                    {actividad("P", "N", "ABOGADO"), actividad("E", "S", "TIENDA")}, "Asesoría");
    ASSERT_TRUE(r);
    const report::Document doc = layOut(*r);
    EXPECT_EQ(textos(doc, "LbCodigo").value(0), "Código  A0001 - GARCÍA PÉREZ ANA");
    EXPECT_EQ(textos(doc, "Descripcion"), (QStringList{"TIENDA", "ABOGADO"}));  // by TipoActividad
    EXPECT_EQ(textos(doc, "vTipoActividad"), (QStringList{"EMPRESARIAL", "PROFESIONAL"}));
    EXPECT_EQ(textos(doc, "vRegimen"), (QStringList{"Simplificada", "Normal"}));
    EXPECT_EQ(textos(doc, "IngresoTrimestre1"), (QStringList{"1.234,56", "1.234,56"}));
    // The concepts card names its detail and heading label its own way.
    const auto conceptos = PrepararSubFicha(7, "A0001", "x", {}, "Asesoría");
    EXPECT_TRUE(conceptos->findSection("Detalles"));
    EXPECT_TRUE(conceptos->pageHeader().findControl("Etiqueta122"));
}

TEST_F(FichaListado, ImprimeLasSeccionesPedidasYNadaDeLasOtras) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    QTemporaryDir dir;
    const QVariantMap socio{{"Nif", "99999999R"}, {"Apellido1", "LÓPEZ"}, {"Apellido2", "RUIZ"}, {"Nombre", "LUIS"}};
    struct Caso {
        int seccion;
        std::vector<QVariantMap> filas;
    };
    // Sections 0 and 1 have a report, 9 and 12 have none, so one loop checks both that a file
    // appears and that it does not. Rows are passed to 9 and 12 as well, so the absence does not
    // come from empty data.
    const std::vector<Caso> casos{{0, {contribuyente()}}, {1, {socio}}, {9, {contribuyente()}}, {12, {socio}}};
    for (const Caso& c : casos) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        const QString ruta = dir.filePath(QString("ficha%1.pdf").arg(c.seccion));
        impresora.setOutputFileName(ruta);
        ListarSubFicha(c.seccion, "A0001", "A0001 - GARCÍA PÉREZ ANA", false, false, c.filas, "Asesoría Ejemplo",
                       &impresora);
        EXPECT_EQ(QFile::exists(ruta), SeccionConInforme(c.seccion)) << c.seccion;
    }
    const QString ficha = textoPdf(dir.filePath("ficha0.pdf"));
    EXPECT_TRUE(ficha.contains("GARCÍA")) << ficha.toStdString();
    EXPECT_TRUE(ficha.contains("Asesoría Ejemplo"));
    EXPECT_FALSE(ficha.contains("LÓPEZ"));
    const QString socios = textoPdf(dir.filePath("ficha1.pdf"));
    EXPECT_TRUE(socios.contains("Socios"));
    EXPECT_TRUE(socios.contains("LÓPEZ RUIZ, LUIS"));
    EXPECT_TRUE(socios.contains(QRegularExpression("Código +A0001 - GARCÍA PÉREZ ANA")));
    EXPECT_FALSE(socios.contains("12345678Z"));
    EXPECT_TRUE(guion.mostrados().empty());
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11})
        EXPECT_TRUE(SeccionConInforme(s)) << s;
    for (int s : {-1, 9, 12, 13})
        EXPECT_FALSE(SeccionConInforme(s)) << s;
}

TEST_F(FichaListado, ConDialogoDeImpresoraCancelado) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    QTemporaryDir dir;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath("f.pdf"));
    // The scripted answer has to be queued before the call, because ListarSubFicha asks while it
    // runs. Section 11 has a report, so the missing file comes from the cancelled dialog.
    guion.esperarImpresora(false);
    ListarSubFicha(11, "A0001", "t", true, false, {}, "Asesoría", &impresora);
    EXPECT_FALSE(QFile::exists(dir.filePath("f.pdf")));
}

TEST_F(FichaListado, AyudantesComunesSaltanLoQueFalta) {
    report::Report r;
    // The report holds two shapes and little else, so FormatearInforme must pass over what it does
    // not find without throwing, and still colour what is there.
    r.pageFooter().setName("Sección3");
    r.pageFooter().addBox("Forma1", {0, 0, 100, 100});
    r.detail().addLabel("Forma3", "x", {0, 0, 100, 100});
    EXPECT_NO_THROW(FormatearInforme(r));
    EXPECT_EQ(r.pageFooter().control("Forma1").backColor(), shell::ColorFondo4);
    EXPECT_EQ(r.detail().control("Forma3").borderColor(), shell::ColorResalte);

    AgregarFormatosExportacion(r);
    // The second call must add nothing: the formats stay at two.
    AgregarFormatosExportacion(r);
    ASSERT_EQ(r.exportFormats().size(), 2u);
    EXPECT_EQ(r.exportFormats()[0].key, "RptXls");
    EXPECT_EQ(r.exportFormats()[0].kind, report::ExportKind::Spreadsheet);
    EXPECT_EQ(r.exportFormats()[1].key, "RptDoc");
    EXPECT_EQ(r.exportFormats()[1].caption, "Documento Word (*.doc)");

    AjustarVentanaInforme(r, 100, 200, true);
    // On a screen of 19200 by 15360 twips the height is 15360 - 800 = 14560, the left edge (19200
    // - 18000) / 2 + 200 = 800 and the top (15360 - 14560) / 2 + 100 = 500. The second argument
    // therefore shifts the top and the third the left edge.
    const QSize pantalla = ui::tamanoPantallaTwips();
    const report::PreviewPlacement& p = r.previewPlacement();
    EXPECT_FALSE(p.maximized);
    EXPECT_EQ(p.width, 18000);
    EXPECT_EQ(p.height, pantalla.height() - 800);
    // On a screen 8000 twips high or less the preview gets no left position, so the expectation
    // follows the screen the test runs on.
    if (pantalla.height() > 8000) {
        EXPECT_EQ(p.left, (pantalla.width() - 18000) / 2 + 200);
        EXPECT_EQ(p.top, (pantalla.height() - p.height) / 2 + 100);
    } else {
        EXPECT_FALSE(p.left.has_value());
    }
}

}  // namespace
}  // namespace tesmira::mnt
