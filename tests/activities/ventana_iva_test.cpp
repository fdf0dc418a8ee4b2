/*
 * Unit figures typed into a VAT window, or worked out by its staff-hours dialog, are checked all
 * the way to the module and quarterly quotas shown in its boxes. The fixture stores one activity
 * row, loads a cut-down window from it and makes sure the recalculation switch is on. From then on
 * a change in a units field runs the calculation on the model and the boxes are refreshed from it.
 * With the switch off, neither typing nor writing through the destination object may run it.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QLineEdit>
#include <QTest>

#include "activities/destino_campos.h"
#include "activities/ejecutar_calculo.h"
#include "activities/iva_modulos.h"
#include "activities/regula_per_asa_iva.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/formato.h"
#include "support/dialogos_guion.h"

namespace tesmira::act {
namespace {

using pruebas::activar;
using pruebas::EntornoMnt;
using pruebas::insertar;

// The VAT window as far as its module quotas go: a units field runs the module
// quota and the quarterly quotas; results reach the boxes with the switch off.
class Iva : public mnt::VentanaMnt {
public:
    Iva() : VentanaMnt(QStringLiteral("IVA")) {}

    // Fields 12 to 18 are the units; other fields return at once. The module quotas are computed
    // first because the quarterly ones build on their sum. Refreshing the boxes changes their
    // text, so the switch is off meanwhile to keep this handler from running itself again.
    void Cmp_Change(int i) override {
        if (!recalculo() || i < 12 || i > 18) return;
        ++ejecuciones;
        EjecutarCalculo(Name(), kRutinaCalRdtoAct, [&] { CalRdtoAct(modelo(), i, Impuesto::Iva); });
        EjecutarCalculo(Name(), kRutinaCalRdtoActAgr, [&] { CalRdtoActAgr(modelo(), Impuesto::Iva); });
        ponerRecalculo(false);
        refrescarCampos();
        ponerRecalculo(true);
    }

    int ejecuciones = 0;
};

QString caja(mnt::VentanaMnt& v, int i) { return qobject_cast<QLineEdit*>(v.Cmp(i))->text(); }

void teclear(mnt::VentanaMnt& v, int i, const char* texto) {
    v.Cmp(i)->setFocus();
    QApplication::processEvents();
    qobject_cast<QLineEdit*>(v.Cmp(i))->selectAll();
    QTest::keyClicks(v.Cmp(i), texto);
    QTest::keyClick(v.Cmp(i), Qt::Key_Return);
    QApplication::processEvents();
}

class VentanaIva : public ::testing::Test {
protected:
    void SetUp() override {
        // The row must exist before Cargar reads it. Prices of 1000 and 12,50 belong to modules 1
        // and 3, whose units are fields 12 and 14.
        insertar(entorno.datos.apl(), "Iva",
                 {{"Codigo", "A01"},
                  {"TipoActividad", "E"},
                  {"Regimen", "S"},
                  {"Epigrafe", "6721"},
                  {"Descripcion", "RESTAURANTE"},
                  {"Definicion1", "Personal"},
                  {"Definicion3", "Mesas"},
                  {"Precio1", Moneda::desdeEntero(1000)},
                  {"Precio3", Moneda::desdeCentimos(1250)},
                  {"PorcentajeTrimestre", Moneda::desdeEntero(4)},
                  {"DiasTrimestre2", 46},
                  {"CuotaDerivada", Moneda::desdeEntero(2000)}});
        v.ponerCodigoContribuyente("A01");
        ASSERT_TRUE(v.Cargar());
        activar(v);
        ASSERT_TRUE(v.recalculo());
    }

    EntornoMnt entorno;
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado{guion};
    Iva v;
};

TEST_F(VentanaIva, TeclearUnidadesRecalculaLasCuotas) {
    teclear(v, 12, "1,5");
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(13));
    teclear(v, 14, "8");
    EXPECT_GE(v.ejecuciones, 4);  // a run for every character typed into a units field
    EXPECT_EQ(caja(v, 12), "1,50");
    // 1,5 units at 1000 give 1500, and 8 units at 12,50 give 100, so the sum is 1600.
    EXPECT_EQ(caja(v, 49), "1.500,00");
    EXPECT_EQ(caja(v, 51), "100,00");
    EXPECT_EQ(caja(v, 56), "1.600,00");
    // 4 % of 1.600,00 = 64,00; 46 of 91 days in the second quarter; the fourth
    // settles the year's 2.000,00.
    EXPECT_EQ(caja(v, 31), "64,00");
    // 64 x 46 / 91 is 32,3516, shown as 32,35; the last quarter is 2000 - 64 - 32,35 - 64 =
    // 1839,65.
    EXPECT_EQ(caja(v, 32), "32,35");
    EXPECT_EQ(caja(v, 33), "64,00");
    EXPECT_EQ(caja(v, 34), "1.839,65");
    EXPECT_EQ(v.texto(34), "1.839,65");
    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
        v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/IVA.png");
    EXPECT_TRUE(guion.mostrados().empty());
    v.Descargar();
}

TEST_F(VentanaIva, ConElInterruptorApagadoNoSeRecalcula) {
    teclear(v, 12, "1");
    ASSERT_EQ(caja(v, 56), "1.000,00");
    const int antes = v.ejecuciones;
    v.ponerRecalculo(false);
    teclear(v, 12, "3");
    // A write made by code instead of the keyboard has to respect the switch as well.
    DestinoVentana(v).escribir(14, "2");
    EXPECT_EQ(v.ejecuciones, antes);
    EXPECT_EQ(caja(v, 49), "1.000,00");
    EXPECT_EQ(caja(v, 56), "1.000,00");
    // Still 4 % of the 1000 from the single unit typed earlier.
    EXPECT_EQ(caja(v, 31), "40,00");
    v.ponerRecalculo(true);
    v.Descargar();
}

TEST_F(VentanaIva, ElPersonalDelDialogoRecalculaElPrimerModulo) {
    DestinoVentana destino(v);
    const HorasPerAsaIva horas = AbrirPerAsaIva("1", destino);
    EXPECT_EQ(horas[6], "1800");
    const HorasPerAsaIva tecleadas = {"2700", "0", "0", "1800", "900", "0", "1800"};
    // The staff hours add up to 2700 + 1800 + 900 = 5400, three times the 1800 in the last place,
    // which agrees with the 3,00 units expected below.
    const std::optional<Moneda> u = RegularizacionPerAsa(tecleadas, 0);
    ASSERT_TRUE(u);
    ASSERT_TRUE(AceptarPerAsaIva("1", texto::formatearImporte(*u), tecleadas, destino, nullptr));
    EXPECT_EQ(caja(v, 12), "3,00");
    EXPECT_EQ(caja(v, 49), "3.000,00");
    EXPECT_EQ(caja(v, 31), "120,00");
    EXPECT_EQ(caja(v, 93), "2700");
    EXPECT_EQ(caja(v, 96), "1800");
    EXPECT_TRUE(v.MarcaCambios());
    EXPECT_TRUE(v.recalculo());
    v.Descargar();
}

}  // namespace
}  // namespace tesmira::act
