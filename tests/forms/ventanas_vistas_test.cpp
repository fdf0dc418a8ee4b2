// The overview and the preview opened from the real taxpayer window, and the
// data-capture sheets from the main window's id, through the registries.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "eventos_prueba.h"
#include "forms/toma_datos.h"
#include "forms/ventanas_vistas.h"
#include "forms/vista_general.h"
#include "forms/vista_previa.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

// One record per opening of the fake tab window: its object name, the Tag and NumeroCarpeta
// properties it was given, and the code the taxpayer window showed at that moment.
struct Apertura {
    QString nombre, tag, carpeta, codigo;
};

// The window of a tab: notes how it was opened and closes itself.
class CarpetaFalsa : public QDialog {
public:
    CarpetaFalsa(const QString& nombre, std::vector<Apertura>& aperturas) : aperturas_(aperturas) {
        setObjectName(nombre);
    }

protected:
    // Records at show time, when the opener has already set the properties. Without a taxpayer
    // window the code is noted as an empty string.
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        mnt::VentanaMnt* ed = mnt::EntradaDatos();
        aperturas_.push_back({objectName(), property("Tag").toString(), property("NumeroCarpeta").toString(),
                              ed ? ed->texto(0) : QString()});
        // Closing is queued for the next turn of the event loop, so the show event finishes first
        // and a modal caller gets control back without user input.
        QTimer::singleShot(0, this, [this] { reject(); });
    }

private:
    std::vector<Apertura>& aperturas_;
};

class VentanasVistasPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        // Repeated for each test because TearDown takes these windows out of the registries again.
        forms::ConectarVistasYTomaDeDatos();
        for (const char* c : {"A01", "B02"})
            insertar(entorno.datos.gen(), "Contribuyentes",
                     {{"Codigo", c}, {"Nif", "12345678Z"}, {"Apellido1", QStringLiteral("APELLIDO ") + c},
                      {"SociedadCivil", "No"}, {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
        // Only B02 has an Iva row, so reaching it from A01 proves that the chosen code was handed
        // over. The key returned here is what the Tag checks compare with.
        fila = insertar(entorno.datos.apl(), "Iva", {{"Codigo", "B02"}, {"Descripcion", "Primer trimestre"}});
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A01");
        shell::entornoOpciones().contarContribuyentes = [] { return 2L; };
        // The factory captures the fixture, so TearDown must disconnect it before aperturas is
        // destroyed.
        mnt::ConectarVentana("IVA", [this](QWidget*) { return std::make_unique<CarpetaFalsa>("IVA", aperturas); });
    }
    void TearDown() override {
        for (const char* n : {"IVA", "VistaGeneral", "VistaPrevia"}) mnt::DesconectarVentana(QString::fromLatin1(n));
        shell::DesconectarVentana(QString::fromLatin1(shell::ventana::TomaDeDatos));
        shell::restablecerEntornoOpciones();
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    std::vector<Apertura> aperturas;
    qint64 fila = 0;
};

TEST_F(VentanasVistasPrueba, TheTaxpayerWindowOpensTheRowChosenInTheOverviewAndThePreview) {
    mnt::ventanas::EntradaDatos ed;
    ed.Cargar();
    ed.Form_Activate();
    ASSERT_EQ(ed.texto(0), "A01");
    // Stands in for the browse: it gives a key only for IVA and B02, and an empty string, meaning
    // no choice, for other arguments. A wrong column or row therefore fails the checks below.
    mnt::ConectarBrwLlamada([this](const QString& brw, const QString& codigo, const QString&, const QString&,
                                   const QString&) {
        return brw == "IVA" && codigo == "B02" ? QString::number(fila) : QString();
    });

    QString tagVista;
    // Set before the menu action, because trigger returns only when the modal window has closed.
    // The lambda acts inside that window.
    alAbrirseModal([&](QWidget* w) {
        auto* v = qobject_cast<forms::VistaGeneral*>(w);
        ASSERT_NE(v, nullptr);
        tagVista = v->Tag();
        v->Dg->setCurrentIndex(v->modelo()->index(1, 7));  // B02, I.V.A.
        tecla(v->Dg, Qt::Key_F4);
    });
    ed.MnVista[5]->trigger();
    EXPECT_EQ(tagVista, "A01");
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].nombre, "IVA");
    EXPECT_EQ(aperturas[0].tag, QString::number(fila));
    // The tab number is 4, the same index as the list Ls[4] that shows the Iva rows in the preview
    // below.
    EXPECT_EQ(aperturas[0].carpeta, "4");
    // The taxpayer window started on A01, so it has already moved to B02 when the tab opens.
    EXPECT_EQ(aperturas[0].codigo, "B02");

    aperturas.clear();
    alAbrirseModal([&](QWidget* w) {
        auto* v = qobject_cast<forms::VistaPrevia*>(w);
        ASSERT_NE(v, nullptr);
        QListWidget* ls = v->Ls[4];
        // One line also shows that the preview was opened for B02, since A01 has no Iva rows.
        ASSERT_EQ(ls->count(), 1);
        dobleClic(ls->viewport(), ls->visualItemRect(ls->item(0)).center());
    });
    ed.MnVista[0]->trigger();
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].nombre, "IVA");
    EXPECT_EQ(aperturas[0].tag, QString::number(fila));
    EXPECT_EQ(aperturas[0].codigo, "B02");
    ed.Descargar();
}

TEST_F(VentanasVistasPrueba, TheMainWindowIdOpensTheDataCaptureSheets) {
    QString titulo;
    alAbrirseModal([&](QWidget* w) {
        auto* t = qobject_cast<forms::TomaDeDatos*>(w);
        ASSERT_NE(t, nullptr);
        titulo = t->windowTitle();
        tecla(t, Qt::Key_Escape);
    });
    // Returns once Escape has closed the sheet. If no window opened, titulo would stay empty and
    // the next check would fail.
    EXPECT_TRUE(shell::AbrirVentana(QString::fromLatin1(shell::ventana::TomaDeDatos)));
    EXPECT_EQ(titulo, "Toma Previa de Datos");
}

}  // namespace
}  // namespace tesmira::pruebas
