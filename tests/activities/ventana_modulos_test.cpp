/*
 * Checks a window for the module computation from the outside: typed units, a staff dialog's
 * result and a printed preview. A small window subclass stands in for the full one and reruns the
 * computation when a units field changes. Each test inserts its rows first, then loads and
 * activates the window, because activation already runs the computation on the loaded row.
 * Expected amounts are compared as displayed text, so decimal commas and thousands points count.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

#include "activities/ejecutar_calculo.h"
#include "activities/modulos_calculo.h"
#include "activities/regula_per_asa.h"
#include "activities/listar_modulo.h"
#include "platform/report/preview.h"
#include "maintenance/ventana_mnt.h"
#include "modulos_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::act {
namespace {

using pruebas::activar;
using pruebas::EntornoMnt;
using pruebas::insertar;
using pruebas::LegalPrueba;

// The module window as far as its computation goes: the units fields run the
// module yield and the full computation; results reach the boxes with the
// switch off, so a computed field never starts a run of its own.
class ModulosEmpre : public mnt::VentanaMnt {
public:
    explicit ModulosEmpre(db::Recordset& legal) : VentanaMnt(QStringLiteral("ModulosEmpre")), legal_(legal) {}

    void Form_Activate() override {
        VentanaMnt::Form_Activate();
        // This goes through the same guard as typing, so it only runs if recalculo() is already on
        // here. A row with a blank heading is left uncomputed.
        if (!texto(0).trimmed().isEmpty()) Cmp_Change(6);
    }
    void Cmp_Change(int i) override {
        // Only fields 6 to 12 start a run, and none does while the switch is off; ejecuciones
        // therefore counts real runs, not calls.
        if (!recalculo() || i < 6 || i > 12) return;
        ++ejecuciones;
        EjecutarCalculo(Name(), QStringLiteral("Calculo()"), [&] {
            CalRdtoModulo(modelo(), i);
            Calculo(modelo(), i, estado, legal_);
        });
        // The guard above let us in with the switch on, so turning it back on after the refresh
        // restores the state found. Left off, later typing would compute nothing.
        ponerRecalculo(false);
        refrescarCampos();
        ponerRecalculo(true);
    }

    EstadoModulos estado;
    int ejecuciones = 0;

private:
    // Held by reference: the recordset must outlive the window, so the tests declare LegalPrueba
    // before it.
    db::Recordset& legal_;
};

// The text on screen, not the value behind it. Field i must be a line edit, since the cast's
// result is used unchecked.
QString caja(mnt::VentanaMnt& v, int i) { return qobject_cast<QLineEdit*>(v.Cmp(i))->text(); }

TEST(VentanaModulos, TeclearUnidadesRecalculaLaActividad) {
    EntornoMnt entorno;
    LegalPrueba legal;
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    insertar(entorno.datos.apl(), "Modulos Empresariales",
             {{"Codigo", "A01"},
              {"Epigrafe", "6912"},
              {"Descripcion", "RESTAURANTES"},
              {"CodigoPostal", "42001"},
              {"Definicion1", "Personal"},
              {"Definicion3", "Mesas"},
              {"Precio1", Moneda::desdeEntero(1000)},
              {"Precio3", Moneda::desdeEntero(300)},
              {"DiasTrimestre4", 46}});
    ModulosEmpre v(legal.rs());
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    activar(v);
    ASSERT_TRUE(v.recalculo());
    EXPECT_EQ(v.ejecuciones, 1);  // the first activation with a heading
    // The prices are loaded but no units yet, so the sum is still zero.
    EXPECT_EQ(caja(v, 34), "0,00");

    // Units of staff, Enter, units of module 3, Enter.
    v.Cmp(6)->setFocus();
    QApplication::processEvents();
    // Selecting first makes the keys replace the text already in the field instead of being added
    // to it.
    qobject_cast<QLineEdit*>(v.Cmp(6))->selectAll();
    QTest::keyClicks(v.Cmp(6), "1");
    QTest::keyClick(v.Cmp(6), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(7));
    v.Cmp(8)->setFocus();
    QApplication::processEvents();
    qobject_cast<QLineEdit*>(v.Cmp(8))->selectAll();
    QTest::keyClicks(v.Cmp(8), "2,5");
    QTest::keyClick(v.Cmp(8), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(caja(v, 8), "2,50");
    // At least one run for each character typed into a units field.
    EXPECT_GE(v.ejecuciones, 1 + 1 + 3);

    // 1 × 1.000 and 2,5 × 300 add up to 1.750; taking off the 100 in box 36 leaves the 1.650 used
    // below.
    EXPECT_EQ(caja(v, 27), "1.000,00");
    EXPECT_EQ(caja(v, 29), "750,00");
    EXPECT_EQ(caja(v, 34), "1.750,00");
    EXPECT_EQ(caja(v, 36), "100,00");
    // 1.650 over the threshold of 500: (1.650 − 500) × 1,3 + 500.
    EXPECT_EQ(caja(v, 40), "1,3");
    EXPECT_EQ(v.estado.RdtoNetoModulos, "1995,00");
    // 1.995 × 0,95 = 1.895,25, and 3 % of that is 56,8575, shown as 56,86.
    EXPECT_EQ(caja(v, 48), "1.895,25");
    EXPECT_EQ(caja(v, 52), "56,86");
    // 46 of 92 days in the fourth quarter.
    EXPECT_EQ(caja(v, 51), "947,63");
    // Half of 1.895,25 is 947,625, rounded up to 947,63; 3 % of it gives 28,43.
    EXPECT_EQ(caja(v, 55), "28,43");
    EXPECT_EQ(caja(v, 103), "1895,25");
    EXPECT_EQ(caja(v, 104), "3");
    EXPECT_EQ(v.texto(55), "28,43");

    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
        v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/ModulosEmpre.png");
    // No scripted dialog may have appeared during the whole run.
    EXPECT_TRUE(guion.mostrados().empty());
    v.Descargar();
}

TEST(VentanaModulos, ElDialogoDePersonalEscribeEnLaVentana) {
    EntornoMnt entorno;
    LegalPrueba legal;
    insertar(entorno.datos.apl(), "Modulos Empresariales",
             {{"Codigo", "A01"}, {"Epigrafe", "6911"}, {"Precio1", Moneda::desdeEntero(1000)}});
    ModulosEmpre v(legal.rs());
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    // Taken after activation, which has already added a run because the row has a heading.
    const int antes = v.ejecuciones;
    DestinoVentana destino(v);
    ASSERT_TRUE(AceptarPerAsa("1", "1,49", {"2699", "0", "0", "1800"}, destino, nullptr));
    // The units ran the computation through the window's change handler.
    EXPECT_EQ(v.ejecuciones, antes + 1);
    EXPECT_EQ(caja(v, 6), "1,49");
    EXPECT_EQ(caja(v, 27), "1.490,00");
    // 100 for the first unit plus 0,49 × 150 for the part of the second: 173,50.
    EXPECT_EQ(caja(v, 36), "173,50");
    EXPECT_EQ(caja(v, 73), "2699");
    EXPECT_EQ(caja(v, 76), "1800");
    EXPECT_TRUE(v.recalculo());
    EXPECT_TRUE(v.MarcaCambios());
    v.Descargar();
}

TEST(VentanaModulos, ListarMuestraLaFilaActualDeLaVentana) {
    EntornoMnt entorno;
    LegalPrueba legal;
    insertar(entorno.datos.apl(), "Modulos Empresariales",
             {{"Codigo", "A01"}, {"Epigrafe", "6911"}, {"Descripcion", "OTRA"}});
    insertar(entorno.datos.apl(), "Modulos Empresariales",
             {{"Codigo", "A01"}, {"Epigrafe", "6912"}, {"Descripcion", "RESTAURANTES"},
              {"Unidad1", Moneda::desdeEntero(2)}, {"Precio1", Moneda::desdeEntero(1000)},
              {"Rendimiento1", Moneda::desdeEntero(2000)}, {"RendimientoPrevio", Moneda::desdeEntero(2000)}});
    ModulosEmpre v(legal.rs());
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    v.LbMov_Click(4);  // the last row
    ASSERT_EQ(v.texto(0), "6912");
    v.LbCod->setText("A01 - RUIZ SOLA EVA");
    QString titulo;
    QStringList epigrafe, codigo, neto;
    // Queued before ListarModulo because that call blocks while the preview is open; the timer
    // fires inside the preview's own event loop. Texts are copied out here, as the window is
    // closed at the end, which lets the call return.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
        if (!w) return;
        titulo = w->windowTitle();
        for (const auto& p : w->document().pages)
            for (const report::TextItem* t : p.texts()) {
                if (t->control == "txtEpigrafe") epigrafe << t->text;
                if (t->control == "LbCodigo") codigo << t->text;
                if (t->control == "LbRdtoNetoMod") neto << t->text;
            }
        if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
            w->grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/VistaFModEmp2.png");
        w->close();
    });
    ListarModulo(v, v.estado, legal.rs());
    EXPECT_TRUE(titulo.contains("Detalle del Cálculo")) << titulo.toStdString();
    // A one-item list also proves that the heading is printed once over all pages, and that the
    // first row, 6911, is not printed.
    EXPECT_EQ(epigrafe, QStringList{"6912"});
    EXPECT_EQ(codigo, QStringList{"Código  A01 - RUIZ SOLA EVA"});
    // 2.000 − 250 over the threshold of 500: 1.250 × 1,3 + 500.
    EXPECT_EQ(neto, QStringList{"2.125,00"});
    v.Descargar();
}

}  // namespace
}  // namespace tesmira::act
