/*
 * Runs the database analysis from the main window's menu and checks what happens to the shared
 * databases around it. The main window closes them, the analysis works on the files, and they are
 * opened again afterwards; one test lets the reopening succeed and the other makes it fail. The
 * menu call blocks while the analysis window is up, so a timer started beforehand presses its
 * button.
 */
#include "dbtools/ventanas_bd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dbtools/analizar_bd.h"
#include "maintenance/consultas.h"
#include "shell/bases_datos.h"
#include "shell/hogar_temporal.h"
#include "shell/menus.h"
#include "shell/opciones.h"
#include "shell/principal.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::shell;
using tesmira::dbtools::AnalizarBD;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

// A program folder and a data folder of the test's own, the shared databases
// open with one taxpayer, and the main window up.
class AnalisisDesdePrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        PathAplicacion = hogar.programa();
        PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(CrearPathDatos(PathDatos));
        {
            // Drops an index in a workspace of its own, closed before AbrirBDs opens the same
            // file. The analysis has to create it again, which shows that it really repaired
            // something.
            db::Workspace ws;
            db::Database& apl = ws.openDatabase(PathDatos + "QOR24.MDB", "apl");
            apl.dropIndex("Socios", "CódigoNif");
        }
        ASSERT_EQ(AbrirBDs(), -1);
        DbGen->execute("INSERT INTO " + DbGen->table("Contribuyentes") + " (Codigo, Apellido1) VALUES (?, ?)",
                       {"A01", "Pérez"});
        dbtools::ConectarVentanasUtilidadesBD();
        principal = std::make_unique<Principal>(Principal::Entorno{9000, QDate(2024, 2, 5)});
        principal->show();
        principal->CierreSinPregunta = false;  // as after the start-up
        // Error windows are counted and dismissed, so an unexpected one fails the test instead of
        // blocking it.
        ponerObservadorPresentarError([this](PresentarError& v) {
            ++errores;
            v.reject();
        });
    }
    // The observer refers to this fixture and has to go before it does. The main window is
    // destroyed before the databases are closed.
    void TearDown() override {
        ponerObservadorPresentarError(nullptr);
        DesconectarVentana(ventana::Buscar);
        DesconectarVentana(ventana::AnalizarBD);
        principal.reset();
        CerrarBDs();
        CerrarBDTemp();
    }

    // Once the window is up and has warned, `antes` runs and Inicio is clicked.
    void analizarDesdeElMenu(const std::function<void()>& antes = {}) {
        auto* reloj = new QTimer;
        reloj->setInterval(10);
        // Polls every 10 ms until the analysis window is the active modal one and its warning has
        // been answered. The timer stops before the click, so events handled during the analysis
        // cannot fire it again, and deleteLater is used because this code runs inside the timer's
        // own signal.
        QObject::connect(reloj, &QTimer::timeout, [this, reloj, antes] {
            auto* v = qobject_cast<AnalizarBD*>(QApplication::activeModalWidget());
            if (!v || guion.mostrados().empty()) return;
            reloj->stop();
            reloj->deleteLater();
            if (antes) antes();
            QTest::mouseClick(v->CmOp[1], Qt::LeftButton);
        });
        reloj->start();
        MenusPrincipal::instancia().ejecutar("MnBD", 10);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    std::unique_ptr<Principal> principal;
    int errores = 0;
};

}  // namespace

TEST_F(AnalisisDesdePrincipal, LasBasesSeReabrenYSeAbreUnContribuyente) {
    guion.esperarMensaje("IMPORTANTE !!!");
    guion.esperarMensaje("Final del análisis.");
    analizarDesdeElMenu([] {
        // The main window let go of the files for the analysis.
        EXPECT_EQ(DbGen, nullptr);
        EXPECT_EQ(DbApl, nullptr);
    });
    EXPECT_EQ(errores, 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Observación");
    ASSERT_NE(DbGen, nullptr);
    ASSERT_NE(DbApl, nullptr);
    // The index dropped in SetUp is back, seen through the reopened database.
    EXPECT_NE(DbApl->tableDef("Socios").index("CódigoNif"), nullptr);
    EXPECT_TRUE(mnt::SituarContribuyente("A01"));
    EXPECT_EQ(RsContribuyentes.value("Apellido1").toString(), "Pérez");
    EXPECT_TRUE(principal->isVisible());
    EXPECT_TRUE(QFile::exists(AnalizarBD::FicheroAnalisis()));
}

TEST_F(AnalisisDesdePrincipal, SiNoSeReabrenElProgramaTerminaSinPreguntar) {
    guion.esperarMensaje("IMPORTANTE !!!");
    guion.esperarMensaje("Final del análisis.");
    const QString legal = RutaBdLegal();
    // The file is removed while the databases are closed, after the window opened and before the
    // analysis starts, so only the reopening can stumble over it.
    analizarDesdeElMenu([legal] { ASSERT_TRUE(QFile::remove(legal)); });
    EXPECT_EQ(errores, 1);  // the reopening's failure
    EXPECT_FALSE(principal->isVisible());
    // SetUp left this false, so the failed reopening must have set it. The two messages counted
    // below are the warning and the end of the analysis: no question was asked on closing.
    EXPECT_TRUE(principal->CierreSinPregunta);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().size(), 2u);
}
