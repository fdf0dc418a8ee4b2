// The record-card dialog: nothing ticked, the printer dialog cancelled, and the
// cover page and the taxpayer section printed one after the other with their
// pauses and the final message.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "maintenance/ficha.h"
#include "platform/report/report.h"
#include "mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

const QString kFinal = "Listado de la Ficha Contribuyentes enviado a la impresora.\rProceso finalizado.";

QString textoPdf(const QString& ruta) {
    QProcess p;
    p.start("pdftotext", {"-layout", ruta, "-"});
    // The wait lets pdftotext finish before its output is read. A PDF that does not exist gives an
    // empty text, so a check that some words are absent needs another one beside it that finds
    // words present.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two taxpayers, A01 and B02, get a record and a partner each, so a section that ignored the code
// would bring in the other one's NIF. Taxpayers go into the gen database and partners into the apl
// one. The company name is written to the ini file before a dialog opens, because the cover prints
// it.
class Ficha : public ::testing::Test {
protected:
    void SetUp() override {
        shell::AsignaColorAPL(1);
        shell::GrabarIni(shell::FicheroIni, "General", "NombreEmpresa", "Asesoría Ejemplo");
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Nombre", "ANA"}});
        insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", "B02"}, {"Nif", "87654321X"}});
        insertar(entorno.datos.apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}});
        insertar(entorno.datos.apl(), "Socios", {{"Codigo", "B02"}, {"Nif", "22222222J"}});
    }

    // The code goes in as the tag and the name as the public text, both before Form_Activate,
    // which is called by hand because the window is not shown here. The code ends up in LbCod and
    // the name on the cover.
    std::unique_ptr<mnt::Ficha> abrir() {
        auto f = std::make_unique<mnt::Ficha>();
        f->ponerTag("A01");
        f->ponerTextoPublico("GARCIA , ANA");
        f->Form_Activate();
        return f;
    }

    HogarTemporal hogar;
    // The script is declared before the installer that takes it in its constructor. Members are
    // destroyed in reverse order, so the script also outlives the installer.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST_F(Ficha, OpensWithEverySectionTickedAndTheCoverNot) {
    auto f = abrir();
    EXPECT_EQ(f->windowTitle(), "Listado de la Ficha");
    EXPECT_EQ(f->LbCod->text(), "Código  A01  ");
    // ChOp is indexed by section number and not by position, and number 9 has no check box, so
    // loops have to go through kSecciones instead of over the whole array.
    for (int s : mnt::Ficha::kSecciones) EXPECT_TRUE(f->ChOp[std::size_t(s)]->isChecked()) << s;
    EXPECT_EQ(f->ChOp[9], nullptr);
    EXPECT_FALSE(f->OpPortada->isChecked());
}

TEST_F(Ficha, NoSectionTickedStopsBeforeThePrinterDialog) {
    auto f = abrir();
    for (int s : mnt::Ficha::kSecciones) f->ChOp[std::size_t(s)]->setChecked(false);
    f->OpPortada->setChecked(true);  // a cover alone is no section
    guion.esperarMensaje("No hay seleccionado ningún apartado.");
    f->OpImprimir();
    EXPECT_EQ(guion.mostrados().size(), 1u);  // no printer dialog
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
}

TEST_F(Ficha, CancellingThePrinterDialogPrintsNothing) {
    QTemporaryDir dir;
    auto f = abrir();
    f->impresora().setOutputFormat(QPrinter::PdfFormat);
    f->impresora().setOutputFileName(dir.filePath("f.pdf"));
    int pausas = 0;
    // The pause is replaced by a counter, which avoids real waiting and shows whether printing got
    // as far as a report.
    f->ponerEspera([&](double) { ++pausas; });
    guion.esperarImpresora(false);
    f->OpImprimir();
    EXPECT_FALSE(QFile::exists(dir.filePath("f.pdf")));
    EXPECT_EQ(pausas, 0);
    EXPECT_EQ(guion.mostrados().size(), 1u);  // the printer dialog, no message
}

TEST_F(Ficha, CoverAndTaxpayerSectionPrintInTurnWithTheirPauses) {
    QTemporaryDir dir;
    auto f = abrir();
    activar(*f);
    for (int s : mnt::Ficha::kSecciones) f->ChOp[std::size_t(s)]->setChecked(s == 0);
    f->OpPortada->setChecked(true);
    QPrinter& impresora = f->impresora();
    impresora.setOutputFormat(QPrinter::PdfFormat);
    int n = 0;
    // The first name is set by hand because the hook runs after a report, not before it. The cover
    // goes to informe0, the first pause sets n to 1 and the taxpayer section goes to informe1, and
    // the second pause names informe2, which must stay unwritten.
    impresora.setOutputFileName(dir.filePath("informe0.pdf"));
    std::vector<double> pausas;
    // Each report goes to a file of its own.
    f->ponerEspera([&](double s) {
        pausas.push_back(s);
        impresora.setOutputFileName(dir.filePath(QString("informe%1.pdf").arg(++n)));
    });
    guion.esperarImpresora(true);
    guion.esperarMensaje(kFinal);
    f->OpImprimir();
    EXPECT_EQ(pausas, (std::vector<double>{2, 2}));
    const QString portada = textoPdf(dir.filePath("informe0.pdf"));
    EXPECT_TRUE(portada.contains("FICHA del CONTRIBUYENTE")) << portada.toStdString();
    EXPECT_TRUE(portada.contains("GARCIA , ANA"));
    EXPECT_TRUE(portada.contains("Asesoría Ejemplo"));
    EXPECT_TRUE(portada.contains("Tesmira 2024"));
    const QString ficha = textoPdf(dir.filePath("informe1.pdf"));
    EXPECT_TRUE(ficha.contains("12345678Z")) << ficha.toStdString();
    EXPECT_FALSE(ficha.contains("87654321X"));
    EXPECT_FALSE(QFile::exists(dir.filePath("informe2.pdf")));
    EXPECT_TRUE(f->isVisible());  // the dialog stays open
}

TEST_F(Ficha, SectionRowsAreTheTaxpayersOwn) {
    const mnt::FilasFicha socios = mnt::FilasDeSeccion(1, "A01");
    ASSERT_EQ(socios.size(), 1u);
    EXPECT_EQ(socios[0].value("Nif").toString(), "11111111H");
    const mnt::FilasFicha yo = mnt::FilasDeSeccion(0, "A01");
    ASSERT_EQ(yo.size(), 1u);
    EXPECT_EQ(yo[0].value("Apellido1").toString(), "GARCIA");
    // Section 9, the one without a check box, gives no rows.
    EXPECT_TRUE(mnt::FilasDeSeccion(9, "A01").empty());
}

TEST(FichaPortada, CoverPageLabelsAndColours) {
    // The colours are globals and this test has no fixture to set them. Scheme 2 is chosen before
    // the cover is prepared, so that its controls and the expected values agree, and scheme 1 is
    // put back at the end for tests that run later in the same process.
    shell::AsignaColorAPL(2);
    const auto r = mnt::PrepararPortada("A01", "GARCIA , ANA", "Asesoría", "Tesmira 2024");
    EXPECT_EQ(r->title(), "Ficha - Portada");
    report::Section& inf = r->section("Informe");
    EXPECT_EQ(inf.control("LbCodigo").caption(), "Código  A01");
    EXPECT_EQ(inf.control("LbNombre").caption(), "GARCIA , ANA");
    EXPECT_EQ(inf.control("LbEmpresa").caption(), "Asesoría");
    EXPECT_EQ(inf.control("LbApli").caption(), "Tesmira 2024");
    EXPECT_EQ(inf.control("Forma2").backColor(), shell::ColorFondo4);
    EXPECT_EQ(inf.control("Forma1").backColor(), shell::ColorFondo3);
    EXPECT_EQ(inf.control("LbEmpresa").backColor(), shell::ColorResalte);
    EXPECT_EQ(inf.control("LbEmpresa").foreColor(), shell::ColorTexto3);
    EXPECT_EQ(inf.control("LbNombre").foreColor(), shell::ColorResalte);
    shell::AsignaColorAPL(1);
}

}  // namespace
}  // namespace tesmira::pruebas
