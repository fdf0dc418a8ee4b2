// The three windows as the user sees them, grabbed offscreen: each picture has
// the window's size and more than its background. With TESMIRA_CAPTURAS set the
// pictures are kept in that folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include "forms/toma_datos.h"
#include "forms/vista_general.h"
#include "forms/vista_previa.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "principal_prueba.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"
#include "support/rotulos_cortados.h"

namespace tesmira::pruebas {
namespace {

// Colours in the picture; a blank window has one or two.
int colores(const QImage& img) {
    QSet<QRgb> vistos;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) vistos.insert(img.pixel(x, y));
    return int(vistos.size());
}

class CapturasPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        const char* apellidos[] = {"GARCÍA", "MARTÍNEZ", "LÓPEZ", "SÁNCHEZ", "PÉREZ"};
        for (int k = 0; k < 5; ++k) {
            const QString codigo = QStringLiteral("A%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            insertar(entorno.datos.gen(), "Contribuyentes",
                     {{"Codigo", codigo}, {"Nif", QStringLiteral("%1Z").arg(10000000 + k * 7)},
                      {"Apellido1", QString::fromUtf8(apellidos[k])}, {"Apellido2", "RUIZ"}, {"Nombre", "ANA"},
                      {"Apl1", 1}});
            for (int f = 0; f <= k; ++f)
                insertar(entorno.datos.apl(), "Iva", {{"Codigo", codigo}, {"Descripcion", QStringLiteral("Trimestre %1").arg(f + 1)}});
            if (k % 2 == 0)
                insertar(entorno.datos.apl(), "Socios", {{"Codigo", codigo}, {"Apellido1", "SOCIO"}, {"Nombre", "LUIS"}});
        }
    }

    void guardar(QWidget& w, const QString& nombre) {
        const QImage img = w.grab().toImage();
        EXPECT_EQ(img.size(), w.size()) << nombre.toStdString();
        EXPECT_GT(colores(img), 8) << nombre.toStdString();
        EXPECT_TRUE(img.save(carpetaCapturas(dir.path()) + QLatin1Char('/') + nombre + QStringLiteral(".png")));
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    QTemporaryDir dir;
};

TEST_F(CapturasPrueba, TheThreeWindows) {
    mnt::ventanas::EntradaDatos ed;
    ed.Cargar();  // its tab captions title the preview's lists
    {
        forms::VistaGeneral v;
        v.setProperty("Tag", "A03");
        activar(v);
        v.Dg->setCurrentIndex(v.modelo()->index(2, 7));
        QApplication::processEvents();
        EXPECT_TRUE(v.TxDg->isVisible());
        guardar(v, QStringLiteral("VistaGeneral"));
    }
    {
        forms::VistaPrevia v;
        v.setProperty("Tag", "A05");
        activar(v);
        guardar(v, QStringLiteral("VistaPrevia"));
    }
    {
        forms::TomaDeDatos v;
        activar(v);
        guardar(v, QStringLiteral("TomaDeDatos"));
    }
}

// The same windows and the taxpayer window as the program shows them: every
// caption and column reads whole.
TEST_F(CapturasPrueba, NoCaptionOrColumnIsCut) {
    AjusteComoElPrograma ajuste;
    mnt::ventanas::EntradaDatos ed;
    ed.Cargar();
    activar(ed);
    EXPECT_EQ(RotulosCortados(ed), QStringList()) << "EntradaDatos";
    {
        forms::VistaGeneral v;
        v.setProperty("Tag", "A03");
        activar(v);
        EXPECT_EQ(RotulosCortados(v), QStringList()) << "VistaGeneral";
    }
    {
        forms::VistaPrevia v;
        v.setProperty("Tag", "A05");
        activar(v);
        EXPECT_EQ(RotulosCortados(v), QStringList()) << "VistaPrevia";
    }
    {
        forms::TomaDeDatos v;
        activar(v);
        EXPECT_EQ(RotulosCortados(v), QStringList()) << "TomaDeDatos";
    }
}

}  // namespace
}  // namespace tesmira::pruebas
