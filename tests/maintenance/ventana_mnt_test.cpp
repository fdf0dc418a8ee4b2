// The maintenance-window base: fields built from the binding tables, the field
// model kept in step with the boxes, the hooks a concrete window adds, the load
// that fails, and the window run modally with its labels clicked.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "maintenance/ciclo_registro.h"
#include "maintenance/diccionario.h"
#include "mnt_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;

// A concrete window adding its own change handler, as the activity windows do.
class VentanaConCalculo : public VentanaMnt {
public:
    VentanaConCalculo() : VentanaMnt(QStringLiteral("Directa")) {}
    QStringList cambios;  // "index:switch"
protected:
    void Cmp_Change(int i) override {
        cambios << QStringLiteral("%1:%2").arg(i).arg(recalculo() ? 1 : 0);
        // A computed field follows the income of the first quarter.
        if (recalculo() && i == 9) ponerTexto(25, texto(9));
    }
};

void clic(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(VentanaMnt, FieldsAreBuiltFromTheBindingTable) {
    VentanaMnt v("EntradaDatos");
    const QList<mnt::DefinicionCampo> defs = mnt::DefineCamposMnt("EntradaDatos");
    EXPECT_EQ(v.indicesCampos().size(), defs.size());
    for (const mnt::DefinicionCampo& d : defs) {
        QWidget* w = v.Cmp(d.indice);
        ASSERT_NE(w, nullptr) << d.indice;
        EXPECT_EQ(w->property("DataField").toString(), d.columna);
        EXPECT_EQ(w->property("Tag").toString(), d.tag());
        EXPECT_EQ(w->objectName(), QStringLiteral("Cmp_%1").arg(d.indice));
    }
    EXPECT_EQ(v.Cmp(44), nullptr);
    EXPECT_EQ(v.Cmp(-1), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(v.Cmp(20)), nullptr);  // Notas, a memo
    auto* codificado = qobject_cast<QLineEdit*>(v.Cmp(27));      // SociedadCivil, a list
    ASSERT_NE(codificado, nullptr);
    EXPECT_TRUE(codificado->isReadOnly());
    EXPECT_FALSE(qobject_cast<QLineEdit*>(v.Cmp(1))->isReadOnly());
    EXPECT_EQ(mnt::EntradaDatos(), &v);
}

TEST(VentanaMnt, TheTaxpayerWindowIsKnownOnlyWhileItLives) {
    {
        VentanaMnt e("EntradaDatos");
        EXPECT_EQ(mnt::EntradaDatos(), &e);
        VentanaMnt otra("Directa");
        EXPECT_EQ(mnt::EntradaDatos(), &e);
    }
    EXPECT_EQ(mnt::EntradaDatos(), nullptr);
}

TEST(VentanaMnt, TheModelAndTheBoxesStayInStep) {
    VentanaMnt v("Directa");
    v.ponerTexto(2, "Tienda");
    EXPECT_EQ(qobject_cast<QLineEdit*>(v.Cmp(2))->text(), "Tienda");
    qobject_cast<QLineEdit*>(v.Cmp(3))->setText("Calle Mayor");  // as the calculator writes a box
    EXPECT_EQ(v.texto(3), "Calle Mayor");
    v.modelo().ponerTexto(4, "28001");  // a computation on the model
    v.refrescarCampos();
    EXPECT_EQ(qobject_cast<QLineEdit*>(v.Cmp(4))->text(), "28001");
}

TEST(VentanaMnt, ChangeHandlersSeeTheSwitchOffWhileARowIsShown) {
    EntornoMnt entorno;
    insertar(entorno.datos.apl(), "Actividades Directas",
             {{"Codigo", "A01"}, {"Descripcion", "Tienda"}, {"IngresoTrimestre1", Moneda::desdeEntero(100)}});
    VentanaConCalculo v;
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    EXPECT_TRUE(v.cambios.contains("9:0"));
    EXPECT_EQ(v.texto(25), "0");  // nothing computed while the row was written in
    v.cambios.clear();
    v.ponerTexto(9, "250,00");
    EXPECT_EQ(v.cambios.value(0), "9:1");
    EXPECT_EQ(v.texto(25), "250,00");
}

TEST(VentanaMnt, AWindowWhoseTableDoesNotOpenClosesAtItsFirstActivation) {
    VentanaMnt v("SinTabla", {mnt::DefineCampo(0, 0, "Codigo", "A09  ", "@")});
    EXPECT_FALSE(v.Cargar());
    EXPECT_FALSE(v.ficherosAbiertos());
    v.Form_Activate();
    EXPECT_TRUE(v.descargada());
}

TEST(VentanaMnt, RunModallyItActivatesAndItsLabelsAct) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    EntornoMnt entorno;
    insertar(entorno.datos.apl(), "Actividades Directas", {{"Codigo", "A01"}, {"Descripcion", "Uno"}});
    insertar(entorno.datos.apl(), "Actividades Directas", {{"Codigo", "A01"}, {"Descripcion", "Dos"}});
    VentanaMnt v("Directa");
    v.setWindowTitle("Directa");
    v.ponerCodigoContribuyente("A01");
    QStringList vistos;
    alAbrirseModal([&](QWidget*) {
        vistos << v.windowTitle() << v.texto(2);
        clic(v.ImMov[3]);  // Siguiente, by its icon
        vistos << v.texto(2);
        clic(v.LbOp[0]);   // SALIR on a clean window
    });
    v.exec();
    EXPECT_EQ(vistos, QStringList({"Directa - Registros (2)", "Uno", "Dos"}));
    EXPECT_TRUE(v.descargada());
    EXPECT_FALSE(v.rs());  // the recordset is closed on unload
}

}  // namespace
}  // namespace tesmira::pruebas
