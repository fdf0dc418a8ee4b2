/*
 * Checks the About window, the text functions that feed it and its print button. The texts come
 * from the ini file, system data and a browser query that the fixture replaces, and the window
 * puts the system panel together when it is shown. Printing goes through the dialog service, where
 * a scripted printer choice redirects the output to a PDF file that can be read back.
 */
#include "shell/acerca_de.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSysInfo>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/utilidades.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

// The scripted printer choice, sending what is printed to a PDF file.
class ImpresoraPdf : public DialogosGuion {
public:
    explicit ImpresoraPdf(QString fichero) : fichero_(std::move(fichero)) {}
    // The base class runs first because it consumes the queued wait and records the dialog. On a
    // refusal the printer is left untouched; on acceptance it is pointed at the file before the
    // caller starts printing.
    bool impresora(QPrinter& printer, QWidget* padre) override {
        if (!DialogosGuion::impresora(printer, padre))
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fichero_);
        return true;
    }

private:
    QString fichero_;
};

class AcercaDeTest : public ::testing::Test {
protected:
    // The query reads navegador each time it is called, so a test can change the flag after the
    // setup.
    void SetUp() override { ponerConsultaNavegador([this] { return navegador; }); }
    // The query captures this fixture, so it has to be withdrawn before the fixture is destroyed.
    void TearDown() override { ponerConsultaNavegador({}); }
    HogarTemporal hogar;
    bool navegador = true;
};

}  // namespace

TEST_F(AcercaDeTest, EjercicioVersionYLineasDeLaEmpresa) {
    EXPECT_EQ(LineaEjercicioVersion(), "Ejercicio 2024, versión 1.02");
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "TelefonoZeb", "910 000 111"));
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "WebZeb", "www.zeb.example"));
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "EmailSoporte", "ayuda@zeb.example"));
    // The saved values are read back one per line, with a label before the telephone and the
    // e-mail but none before the web address.
    EXPECT_EQ(LineasEmpresa(), "Teléfono  910 000 111\nwww.zeb.example\nE-mail  ayuda@zeb.example");
}

TEST_F(AcercaDeTest, ElPanelDelSistema) {
    // The argument alone decides the browser line at the end; the fixture's query plays no part
    // here.
    const QString con = PanelSistema(true);
    EXPECT_TRUE(con.startsWith("\n" + NombreEquipo() + "\n\n"));
    EXPECT_TRUE(con.contains("Sistema operativo = " + QSysInfo::prettyProductName()));
    EXPECT_TRUE(con.contains(QSysInfo::kernelVersion()));
    EXPECT_TRUE(con.contains(QString("Versión de Qt = ") + qVersion()));
    EXPECT_TRUE(con.endsWith("\n\nNavegador web predeterminado   INSTALADO"));
    EXPECT_TRUE(PanelSistema(false).endsWith("Navegador web predeterminado   NO INSTALADO"));
}

TEST_F(AcercaDeTest, LaVentanaSeRellenaAlMostrarseYEscLaCierra) {
    navegador = false;
    AcercaDe a;
    EXPECT_EQ(a.windowTitle(), "Acerca de Tesmira");
    EXPECT_EQ(a.Lb[0]->text(), "Ejercicio 2024, versión 1.02");
    // Constructing the window leaves the panel empty; showing it fills the panel, and the browser
    // query is answered with the false set above.
    EXPECT_TRUE(a.Label1->text().isEmpty());
    a.show();
    EXPECT_TRUE(a.Label1->text().endsWith("NO INSTALADO"));
    EXPECT_TRUE(a.Cm->isDefault());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&a, &esc);
    EXPECT_FALSE(a.isVisible());
}

TEST_F(AcercaDeTest, ImprimirLlevaLaImagenDeLaVentanaALaImpresoraElegida) {
    const QString pdf = hogar.raiz() + "acerca.pdf";
    ImpresoraPdf guion(pdf);
    // Declared after the script, so the previous service is back before the script is destroyed.
    InstalarDialogos instalado(guion);
    AcercaDe a;
    a.show();
    // The refusal goes first: once a print has been accepted the file exists, and its absence
    // could no longer show that nothing was printed.
    guion.esperarImpresora(false);
    a.Command1->click();
    EXPECT_FALSE(QFile::exists(pdf));
    guion.esperarImpresora(true);
    a.Command1->click();
    // The file can be read as soon as click() returns, since printing is finished within the
    // click.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray datos = f.readAll();
    EXPECT_TRUE(datos.startsWith("%PDF"));
    EXPECT_TRUE(datos.contains("/Image"));  // the window's picture, not an empty page
}
