// The maintenance-window base: fields built from the binding tables, the field
// model kept in step with the boxes, the hooks a concrete window adds, the load
// that fails, and the window run modally with its labels clicked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "maintenance/ciclo_registro.h"
#include "maintenance/diccionario.h"
#include "mnt_prueba.h"
#include "platform/ui/twips.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;

// A concrete window adding its own change handler, as the activity windows do.
class VentanaConCalculo : public VentanaMnt {
public:
    // The window name picks the binding table, so this class gets the same fields as a plain
    // VentanaMnt("Directa") and differs only in its change handler.
    VentanaConCalculo() : VentanaMnt(QStringLiteral("Directa")) {}
    QStringList cambios;  // "index:switch"
protected:
    // The change is logged before the computed field is written, so the entry for 9 precedes
    // anything that write may log. Should writing field 25 raise this handler again, the i == 9
    // test ends the recursion there.
    void Cmp_Change(int i) override {
        cambios << QStringLiteral("%1:%2").arg(i).arg(recalculo() ? 1 : 0);
        // A computed field follows the income of the first quarter.
        if (recalculo() && i == 9) ponerTexto(25, texto(9));
    }
};

// Sends a left-button release with no press before it. sendEvent delivers synchronously, so
// whatever the click causes has already happened when this returns, and the event can live on the
// stack.
void clic(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(VentanaMnt, FieldsAreBuiltFromTheBindingTable) {
    // The window is given only a name; the test calls DefineCamposMnt with the same name and uses
    // that list as the reference for count, column, tag and object name.
    VentanaMnt v("EntradaDatos");
    const QList<mnt::DefinicionCampo> defs = mnt::DefineCamposMnt("EntradaDatos");
    EXPECT_EQ(v.indicesCampos().size(), defs.size());
    for (const mnt::DefinicionCampo& d : defs) {
        QWidget* w = v.Cmp(d.indice);
        // Has to stop the test on null, since the next lines dereference w.
        ASSERT_NE(w, nullptr) << d.indice;
        EXPECT_EQ(w->property("DataField").toString(), d.columna);
        EXPECT_EQ(w->property("Tag").toString(), d.tag());
        EXPECT_EQ(w->objectName(), QStringLiteral("Cmp_%1").arg(d.indice));
    }
    // Indices outside the table, negative ones included, give a null pointer, so callers can probe
    // an index before using it.
    EXPECT_EQ(v.Cmp(44), nullptr);
    EXPECT_EQ(v.Cmp(-1), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(v.Cmp(20)), nullptr);  // Notas, a memo
    auto* codificado = qobject_cast<QLineEdit*>(v.Cmp(27));      // SociedadCivil, a list
    ASSERT_NE(codificado, nullptr);
    EXPECT_TRUE(codificado->isReadOnly());
    // The contrast to the list field above: a plain text field stays writable.
    EXPECT_FALSE(qobject_cast<QLineEdit*>(v.Cmp(1))->isReadOnly());
    EXPECT_EQ(mnt::EntradaDatos(), &v);
}

TEST(VentanaMnt, TheTaxpayerWindowIsKnownOnlyWhileItLives) {
    {
        VentanaMnt e("EntradaDatos");
        EXPECT_EQ(mnt::EntradaDatos(), &e);
        // A window with another name must not take over the registration. At the closing brace
        // otra is destroyed first and e after it, and only then is the pointer expected to be
        // null.
        VentanaMnt otra("Directa");
        EXPECT_EQ(mnt::EntradaDatos(), &e);
    }
    EXPECT_EQ(mnt::EntradaDatos(), nullptr);
}

// Three routes are checked: ponerTexto on the window reaches the box, text set in the box reaches
// the model, and text set on the model itself is expected in the box after refrescarCampos.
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
    // Gives field 9 a nonzero income of 100. If the handler computed while the row is being shown,
    // field 25 would take that amount instead of staying "0".
    insertar(entorno.datos.apl(), "Actividades Directas",
             {{"Codigo", "A01"}, {"Descripcion", "Tienda"}, {"IngresoTrimestre1", Moneda::desdeEntero(100)}});
    VentanaConCalculo v;
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    EXPECT_TRUE(v.cambios.contains("9:0"));
    EXPECT_EQ(v.texto(25), "0");  // nothing computed while the row was written in
    // Drops the entries logged while the row was shown, so that value(0) below is the first change
    // made with the switch on.
    v.cambios.clear();
    v.ponerTexto(9, "250,00");
    EXPECT_EQ(v.cambios.value(0), "9:1");
    EXPECT_EQ(v.texto(25), "250,00");
}

TEST(VentanaMnt, AWindowWhoseTableDoesNotOpenClosesAtItsFirstActivation) {
    // The field list is handed over in the constructor here. The failed load is reported by the
    // result of Cargar and by ficherosAbiertos, and it is the activation that then unloads the
    // window.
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
    // Must be registered before exec, which blocks until the window closes. The callback runs
    // inside that modal loop and closes the window with its last click; without it exec would not
    // return.
    alAbrirseModal([&](QWidget*) {
        vistos << v.windowTitle() << v.texto(2);
        clic(v.ImMov[3]);  // Siguiente, by its icon
        vistos << v.texto(2);
        clic(v.LbOp[0]);   // SALIR on a clean window
    });
    v.exec();
    // The "(2)" in the title counts the two rows stored for A01, and the move to the next row
    // takes field 2 from "Uno" to "Dos".
    EXPECT_EQ(vistos, QStringList({"Directa - Registros (2)", "Uno", "Dos"}));
    EXPECT_TRUE(v.descargada());
    EXPECT_FALSE(v.rs());  // the recordset is closed on unload
}

// The taxpayer window's code field: its own key filter and its unload.
class EntradaDePrueba : public VentanaMnt {
public:
    explicit EntradaDePrueba(const mnt::DisenoMnt& d) : VentanaMnt(QStringLiteral("EntradaDatos"), nullptr, d) {}
    int descargas = 0;
protected:
    // The character arrives by reference: setting it to a null QChar swallows the key, and
    // assigning another one replaces it. Fields other than 0 return untouched.
    void Cmp_KeyPress(int i, QChar& c) override {
        if (i != 0) return;
        if (c == QLatin1Char('/')) c = QChar();
        else if (c == QLatin1Char('x')) c = QLatin1Char('X');
    }
    void Form_Unload() override { ++descargas; }
};

TEST(VentanaMnt, TheTaxpayerWindowOpensItsOwnPositionOnTheSharedRecordset) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    EntornoMnt entorno;
    db::Database& gen = entorno.datos.gen();
    for (const char* c : {"A01", "B02", "C03"}) insertar(gen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", c}});
    db::Recordset compartido = gen.openTable("Contribuyentes", "Principal");
    // Leaves the shared recordset on C03, the last row, so that any movement caused by the window
    // going to its first row would show.
    compartido.moveLast();
    mnt::ponerBasesDatosMnt({&gen, &entorno.datos.apl(), &compartido, nullptr});
    mnt::DisenoMnt d;
    // LbCodigo and ChInterviene are used further down, so this design has to ask for both.
    d.lbCod = false;
    d.lbCodigo = true;
    d.chInterviene = true;
    EntradaDePrueba v(d);
    ASSERT_TRUE(v.Cargar());
    ASSERT_NE(v.rs(), nullptr);
    EXPECT_EQ(v.rs()->type(), db::RecordsetType::Table);
    EXPECT_EQ(v.rs()->index(), "Principal");
    // Action 0 goes to the first row, A01, and RegPresentar then writes that row into the window's
    // controls.
    mnt::RegSituar(0, v.rs(), v.Name());
    mnt::RegPresentar(v, v.rs());
    EXPECT_EQ(v.LbCodigo->text(), "A01");
    EXPECT_EQ(compartido.value("Codigo").toString(), "C03");  // the shared one did not move

    // Buscar seeks the picked code on the taxpayer table.
    QString respuesta = "B02";
    // Stands in for the code picker. The lambda holds respuesta by reference, so assigning a new
    // code to it changes the next answer without connecting again.
    mnt::ConectarBrwLlamada([&](const QString&, const QString&, const QString&, const QString&, const QString&) {
        return respuesta;
    });
    mnt::RegSituar(2, v.rs(), "EntradaDatosT");
    EXPECT_EQ(v.rs()->value("Codigo").toString(), "B02");
    // "B0" is a prefix of B02 but no stored code, so this also shows that a partial match is not
    // accepted.
    respuesta = "B0";  // not found: back to the row shown
    mnt::RegSituar(2, v.rs(), "EntradaDatosT");
    EXPECT_EQ(v.rs()->value("Codigo").toString(), "B02");

    // Disabling the fields hides the list and unticks the application boxes.
    v.ChInterviene[1]->setChecked(true);
    // Shown on purpose first; otherwise finding it hidden after IniCampos would prove nothing.
    v.LsCmp->show();
    mnt::IniCampos(v, false);
    EXPECT_TRUE(v.LsCmp->isHidden());
    EXPECT_FALSE(v.ChInterviene[1]->isChecked());
    for (int i : v.indicesCampos()) EXPECT_FALSE(v.Cmp(i)->isEnabled()) << i;
    mnt::IniCampos(v, true);
    EXPECT_TRUE(v.Cmp(5)->isEnabled());

    // Unloading twice must run Form_Unload once, which descargas counts.
    v.Descargar();
    v.Descargar();
    EXPECT_EQ(v.descargas, 1);
}

TEST(VentanaMnt, AWindowFiltersTheCharactersTypedIntoItsFields) {
    EntornoMnt entorno;
    insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", "A01"}});
    EntradaDePrueba v(mnt::DisenoMnt{});
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    // The fields are emptied after the row A01 has been shown, so the typed characters are the
    // whole text compared below.
    v.ponerTexto(0, "");
    v.ponerTexto(1, "");
    activar(v);
    v.Cmp(0)->setFocus();
    QApplication::processEvents();
    // The key code is the capital letter while the text keeps the typed case. Of "a/bx", the slash
    // is swallowed and the x replaced, which leaves "abX".
    for (QChar c : QStringLiteral("a/bx")) pulsar(v.Cmp(0), c.toUpper().unicode(), Qt::NoModifier, QString(c));
    EXPECT_EQ(v.texto(0), "abX");
    v.Cmp(1)->setFocus();
    QApplication::processEvents();
    pulsar(v.Cmp(1), '/', Qt::NoModifier, "/");
    EXPECT_EQ(v.texto(1), "/");  // other fields keep their own filter only
}

TEST(VentanaMnt, TheConceptWindowOpensItsWholeTable) {
    EntornoMnt entorno;
    insertar(entorno.datos.apl(), "Conceptos", {{"Codigo", "A01"}});
    insertar(entorno.datos.apl(), "Conceptos", {{"Codigo", "B02"}});
    VentanaMnt v("Conceptos");
    // The code matches one of the two rows, yet both are counted: this window does not narrow its
    // recordset to the taxpayer.
    v.ponerCodigoContribuyente("B02");
    ASSERT_TRUE(v.Cargar());
    EXPECT_EQ(v.rs()->type(), db::RecordsetType::Table);
    EXPECT_EQ(v.rs()->recordCount(), 2);
}

TEST(VentanaMnt, TheHoverFrameFollowsTheIconsAndLeavesOverTheHelpLine) {
    VentanaMnt v("Directa");
    auto mover = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    mover(v.ImMov[3]);
    EXPECT_FALSE(v.ShOp->isHidden());
    const QRect icono = ui::aTwips(v.ImMov[3]->geometry());
    // The frame exceeds the icon by 15 twips on each side, one pixel at 96 dpi, so it is 30 twips
    // wider and taller.
    EXPECT_EQ(ui::aTwips(v.ShOp->geometry()), icono.adjusted(-15, -15, 15, 15));
    mover(v.LbAyuda);
    EXPECT_TRUE(v.ShOp->isHidden());
    // The frame was hidden by the help line, and moving over another icon places it there;
    // comparing centres holds whatever the icon's size.
    mover(v.ImOp[2]);
    EXPECT_EQ(v.ShOp->geometry().center(), v.ImOp[2]->geometry().center());
}

}  // namespace
}  // namespace tesmira::pruebas
