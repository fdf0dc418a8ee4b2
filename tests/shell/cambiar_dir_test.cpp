/*
 * Runs the folder dialog over a temporary home with real databases open, and checks that a change
 * is all or nothing. The fixture prepares the folders, the setting and the databases before
 * showing the window; the tests then edit the two boxes and accept or leave. A refused or
 * abandoned change must keep the old settings, the open databases and an empty return value, while
 * an accepted one stores the new folder and leaves the databases closed.
 */
#include "shell/cambiar_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::ui::Respuesta;

namespace {

// The dialog over open databases of a data folder made from the templates.
class CambiarDirTest : public ::testing::Test {
protected:
    // The dialog is a member, so it already exists when this runs; its boxes can show these paths
    // only because they are filled from show() onwards. The paths must therefore be set first.
    void SetUp() override {
        programa = hogar.programa();
        PathAplicacion = programa;
        PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(CrearPathDatos(PathDatos));
        GrabarIni(FicheroIni, "General", "PathAplicacion", programa);
        // AbrirBDs answers -1 when it succeeds, not zero.
        ASSERT_EQ(AbrirBDs(), -1);
        dialogo.show();
    }
    // The open databases and the return value are global; left behind, they would reach the next
    // test, where sinCambios expects no value.
    void TearDown() override {
        CerrarBDs();
        limpiarValorRetorno();
    }
    QString ajuste(const char* clave) { return LeerIni(FicheroIni, "General", clave); }
    void sinCambios() {
        // Zero is both the initial result and QDialog::Rejected, so this check serves a window
        // still open as well as one that was left.
        EXPECT_EQ(dialogo.result(), 0);
        EXPECT_NE(DbGen, nullptr);
        EXPECT_EQ(ajuste("PathAplicacion"), programa);
        EXPECT_EQ(ajuste("PathDatos"), hogar.raiz() + "Datos/");
        EXPECT_FALSE(ValorRetorno().isValid());
    }

    // Declaration order matters: the home exists before the dialog is built and outlives it, and
    // guion precedes instalado, which is built from it.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    QString programa;
    CambiarDir dialogo;
};

TEST_F(CambiarDirTest, MuestraLasCarpetasSinCambiarSusMayusculas) {
    EXPECT_EQ(dialogo.Cmp[1]->text(), programa);
    EXPECT_EQ(dialogo.Cmp[0]->text(), hogar.raiz() + "Datos/");
}

struct CasoRechazo {
    const char* nombre;
    const char* programas;  // "" empty, "-" a folder without 2024, "+" the real one
    const char* datos;
    const char* aviso;
};

class CambiarDirRechazo : public CambiarDirTest, public ::testing::WithParamInterface<CasoRechazo> {};

// Nothing is written unless the whole dialog succeeds.
TEST_P(CambiarDirRechazo, AvisaYSeQuedaAbiertoSinGrabarNada) {
    const CasoRechazo& c = GetParam();
    const QString sin2024 = hogar.raiz() + "vacia/";
    QDir().mkpath(sin2024);
    const QString p = c.programas;
    // An empty program column is typed as three spaces, which must count as no folder at all.
    dialogo.Cmp[1]->setText(p == "-" ? sin2024 : p == "+" ? programa : QString("   "));
    dialogo.Cmp[0]->setText(QString(c.datos) == "+" ? hogar.raiz() + "Nueva/" : QString(c.datos));
    guion.esperarMensaje(c.aviso);
    EXPECT_FALSE(dialogo.AceptarDirectorios());
    sinCambios();
    // With "+" the data folder does not exist yet, so the program folder must be checked before
    // anything is created.
    EXPECT_FALSE(QFileInfo::exists(hogar.raiz() + "Nueva"));
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, CambiarDirRechazo,
    ::testing::Values(CasoRechazo{"SinProgramas", "", "+", "Se ha de informar un directorio de programas."},
                      CasoRechazo{"ProgramasSin2024", "-", "+", "El directorio de programas no contiene la carpeta del ejercicio 2024."},
                      CasoRechazo{"SinDatos", "+", " ", "Se ha de informar el directorio de datos."}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(CambiarDirTest, NoCrearLaCarpetaDejaElDialogoYLasBasesAbiertas) {
    dialogo.Cmp[0]->setText(hogar.raiz() + "Nueva");
    guion.esperarMensaje("El directorio de datos no existe. ¿Desea crearlo ahora?", Respuesta::No);
    EXPECT_FALSE(dialogo.AceptarDirectorios());
    sinCambios();
    EXPECT_FALSE(QFileInfo::exists(hogar.raiz() + "Nueva"));
}

TEST_F(CambiarDirTest, AceptarPreparaLaCarpetaGrabaAmbosAjustesYCierraLasBases) {
    const QString nueva = hogar.raiz() + "Nueva/";
    // Typed without the final slash; the path stored and returned has it.
    dialogo.Cmp[0]->setText(hogar.raiz() + "Nueva");
    guion.esperarMensaje("¿Desea crearlo ahora?", Respuesta::Si);
    EXPECT_TRUE(dialogo.AceptarDirectorios());
    EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
    EXPECT_EQ(PathDatos, nueva);
    EXPECT_EQ(ValorRetorno().toString(), nueva);
    EXPECT_EQ(ajuste("PathDatos"), nueva);
    EXPECT_EQ(ajuste("PathAplicacion"), programa);
    EXPECT_TRUE(QFileInfo::exists(nueva + "GEN24.MDB"));
    EXPECT_TRUE(QFileInfo::exists(nueva + "QOR24.MDB"));
    EXPECT_TRUE(QFileInfo(nueva + "Imagenes").isDir());
    // The databases stay closed after accepting, so whatever runs next has to open them before
    // using DbGen.
    EXPECT_EQ(DbGen, nullptr);
}

TEST_F(CambiarDirTest, SalirNoCambiaNada) {
    dialogo.Cmp[0]->setText(hogar.raiz() + "Nueva");
    dialogo.CmOp[0]->click();
    EXPECT_FALSE(dialogo.isVisible());
    sinCambios();
}

}  // namespace
