/*
 * Follows one investment good from its stored row to the recalculated months on screen. A reduced
 * window loads the row, and typing a percentage triggers its change handler, which runs the
 * depreciation on the field model and then refreshes the boxes. The test checks that loading
 * computes nothing, that a relevant field recomputes the results and that an unrelated one does
 * not.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "activities/bienes_inversion.h"
#include "activities/ejecutar_calculo.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/ventana_mnt.h"
#include "support/dialogos_guion.h"

namespace tesmira::act {
namespace {

using pruebas::activar;
using pruebas::EntornoMnt;
using pruebas::insertar;

// The investment-goods window as far as its depreciation goes: the fields the
// depreciation reads run it while the switch is on and the taxpayer has goods;
// results reach the boxes with the switch off.
class BInversion : public mnt::VentanaMnt {
public:
    BInversion() : VentanaMnt(QStringLiteral("BInversion")) {}

    void Cmp_Change(int i) override {
        static const QSet<int> kCampos = {1, 8, 9, 10, 11, 13, 14, 19};
        // The recordset is tested for null before its rows are counted, and an empty one has no
        // good to depreciate.
        if (!recalculo() || !kCampos.contains(i) || !rs() || rs()->recordCount() == 0) return;
        ++ejecuciones;
        EjecutarCalculo(Name(), QStringLiteral("TotalesB()"), [&] { TotalesB(modelo(), clases_); });
        // Field 10 is in the set above and is also a result of the depreciation, so refreshing it
        // with the switch on could start the computation again from inside itself.
        ponerRecalculo(false);
        refrescarCampos();
        ponerRecalculo(true);
    }

    int ejecuciones = 0;

private:
    QList<ClaseBien> clases_ = TablaClasesBien();
};

// Gives null when the field is not a line edit, so callers may only pass fields that are.
QLineEdit* caja(mnt::VentanaMnt& v, int i) { return qobject_cast<QLineEdit*>(v.Cmp(i)); }

void teclear(mnt::VentanaMnt& v, int i, const char* texto) {
    v.Cmp(i)->setFocus();
    QApplication::processEvents();
    // Selecting everything makes the keys replace the old value instead of adding to it; Return
    // then completes the entry.
    caja(v, i)->selectAll();
    QTest::keyClicks(v.Cmp(i), texto);
    QTest::keyClick(v.Cmp(i), Qt::Key_Return);
    QApplication::processEvents();
}

TEST(VentanaBienes, CambiarElPorcentajeRecalculaLosMeses) {
    EntornoMnt entorno;
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    insertar(entorno.datos.apl(), "Bienes Inversion",
             {{"Codigo", "A01"},
              {"Descripcion", "TORNO"},
              {"TipoInmovilizado", "12%-Maquinaria"},
              {"TipoActividad", "E"},
              {"ValorCompra", Moneda::desdeEntero(14520)},
              {"IVA", Moneda::desdeEntero(21)},
              {"BaseImponible", Moneda::desdeEntero(12000)},
              {"FechaUtilizacion", QDate(2023, 7, 1)},
              {"TipoAmortizacion", "M"},
              {"PorcentajeAmortizacion", Moneda::desdeEntero(10)},
              {"ImporteEnero", Moneda::desdeEntero(1)}});
    BInversion v;
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    activar(v);
    ASSERT_TRUE(v.recalculo());
    // Showing the stored row computes nothing.
    EXPECT_EQ(v.ejecuciones, 0);
    // The stored January amount of 1 is deliberately not what the depreciation would give, so
    // seeing 1,00 shows that loading left it alone.
    EXPECT_EQ(caja(v, 21)->text(), "1,00");

    teclear(v, 11, "20");
    // Each of the two digits changes the box, hence at least two runs.
    EXPECT_GE(v.ejecuciones, 2);
    EXPECT_EQ(caja(v, 11)->text(), "20,00");
    // 100 / 20 % gives 5 years. Field 10 is then 5 x 365 = 1825 days after 01-07-2023, and the two
    // leap days crossed bring it to 29 June.
    EXPECT_EQ(caja(v, 12)->text(), "5,00");
    EXPECT_EQ(caja(v, 10)->text(), "29-06-2028");
    // 2.400 a year at 6,5753 a day; December takes the remainder.
    const char* meses[] = {"203,83", "190,68", "203,83", "197,26", "203,83", "197,26",
                           "203,83", "203,83", "197,26", "203,83", "197,26", "197,30"};
    // 31 days give 203,83, 30 days 197,26 and the 29 of February 190,68. The first eleven months
    // add up to 2.202,70, so December is 2.400 - 2.202,70 = 197,30.
    for (int m = 0; m < 12; ++m) EXPECT_EQ(caja(v, 21 + m)->text(), meses[m]) << "mes " << m + 1;
    EXPECT_EQ(caja(v, 15)->text(), "2.400,00");
    // 12.000 - 2.400 is still to be depreciated. Field 17 is 12 % of the base, the rate in the
    // class name, and field 18 is 12.000 / 18.
    EXPECT_EQ(caja(v, 16)->text(), "9.600,00");
    EXPECT_EQ(caja(v, 17)->text(), "1.440,00");
    EXPECT_EQ(caja(v, 18)->text(), "666,67");
    EXPECT_TRUE(v.MarcaCambios());

    // A field the depreciation does not read leaves the months alone.
    const int antes = v.ejecuciones;
    teclear(v, 0, "X");
    EXPECT_EQ(v.ejecuciones, antes);

    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
        v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/BInversion.png");
    // Checked before the window is unloaded, so it covers only the dialogs up to this point.
    EXPECT_TRUE(guion.mostrados().empty());
    v.Descargar();
}

}  // namespace
}  // namespace tesmira::act
