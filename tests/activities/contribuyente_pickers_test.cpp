// The pickers through the real taxpayer window: the shared icon beside the fields
// that offer one, Ctrl+L and the icon's click, and the fields they fill.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "activities/pickers.h"
#include "activities/ventanas_actividades.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::ventanas::EntradaDatos;

// Each test gets its own program folder, data and scripted dialogs, with a single taxpayer, C1,
// for the window to load.
class ContribuyentePickersPrueba : public ::testing::Test {
protected:
    // The program path comes first because the copy below builds its destination from it. Only
    // ADMON.TAB is added from the fixtures; the last test relies on ADMON_IGIC.TAB not being
    // there.
    void SetUp() override {
        shell::PathAplicacion = hogar.programa();
        const QString fixture = QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/consultas/ADMON.TAB";
        ASSERT_TRUE(QFile::copy(fixture, shell::PathAplicacion + "2024/ADMON.TAB"));
        act::ConectarVentanasActividades();
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "C1"}, {"Apellido1", "GARCIA"}, {"Nif", "12345678Z"}, {"SociedadCivil", "No"},
                  {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
    }
    // The window connections outlive the fixture object, so they are undone by name here;
    // otherwise a later test in the same process would find the pickers still connected.
    void TearDown() override {
        for (act::ClasePicker c : {act::ClasePicker::Epigrafe, act::ClasePicker::Admon, act::ClasePicker::Via,
                                   act::ClasePicker::Muni, act::ClasePicker::Pais, act::ClasePicker::Prov})
            mnt::DesconectarVentana(act::NombrePicker(c));
        shell::DesconectarVentana(QString::fromLatin1(shell::ventana::Epigrafes));
        shell::restablecerEntornoOpciones();
    }

    // On the next picker: the item that starts with `inicio`, accepted with Enter.
    static void elegir(const QString& inicio, QString* picker) {
        // Must be called before the key or click that opens the picker, since the modal loop does
        // not return until the picker closes. The lambda writes through `picker` during that loop,
        // so the caller's string has to be still alive.
        alAbrirseModal([inicio, picker](QWidget* w) {
            *picker = w->objectName();
            auto* p = qobject_cast<act::Picker*>(w);
            ASSERT_NE(p, nullptr);
            QListWidgetItem* it = p->List1->findItems(inicio, Qt::MatchStartsWith).value(0);
            if (!it) {
                ADD_FAILURE() << "no item " << inicio.toStdString();
                // A missing item still has to close the dialog, or the test would hang in the
                // modal loop.
                p->reject();
                return;
            }
            p->List1->setCurrentItem(it);
            QTest::keyClick(p->List1, Qt::Key_Return);
        });
    }

    HogarTemporal hogar;
    // Declared before `instalado`, which keeps a reference to it and is destroyed first.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST_F(ContribuyentePickersPrueba, TheIconStandsBesideThePickerFieldsOnly) {
    EntradaDatos v;
    v.Cargar();
    activar(v);
    ASSERT_NE(v.ImBrw, nullptr);
    // The icon follows the focus, so the pending events are run before looking at it.
    v.Cmp(16)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(v.ImBrw->isVisible());
    EXPECT_EQ(v.ImBrw->property("Tag").toString(), "16");
    // 45 twips (3 pixels) right of the field and 15 (1 pixel) above.
    EXPECT_EQ(v.ImBrw->x(), v.Cmp(16)->geometry().right() + 1 + 3);
    // In the horizontal check above, right() is the last pixel inside the field, hence the + 1
    // before the 3 pixels of gap.
    EXPECT_EQ(v.ImBrw->y(), v.Cmp(16)->y() - 1);
    EXPECT_FALSE(v.ImBrw->pixmap().isNull());
    v.Cmp(1)->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(v.ImBrw->isVisible());
    // Ctrl+L in a field without a picker opens nothing.
    pulsar(v.Cmp(1), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(ContribuyentePickersPrueba, TheOfficePickerFillsOfficeAndDelegationAndMarksTheTaxpayerChanged) {
    EntradaDatos v;
    v.Cargar();
    activar(v);
    // Loading must leave the taxpayer unmarked, or the mark checked at the end would prove nothing
    // about the picker.
    ASSERT_FALSE(v.MarcaCambios());
    v.Cmp(16)->setFocus();
    QApplication::processEvents();
    QString picker;
    // The text only has to match the start of the item, so the code alone finds it.
    elegir("28002", &picker);
    pulsar(v.Cmp(16), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(picker, "TipoADMON");
    EXPECT_EQ(v.texto(16), "28002");
    // The office name cut to the 20 characters of its field.
    EXPECT_EQ(v.texto(17), "ADMINISTRACIÓN ARGAN");
    EXPECT_EQ(v.texto(18), "MADRID");
    EXPECT_TRUE(v.MarcaCambios());
}

TEST_F(ContribuyentePickersPrueba, TheTownPickerFillsCodeTownAndProvinceFromTheShippedFiles) {
    EntradaDatos v;
    v.Cargar();
    activar(v);
    v.Cmp(26)->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(v.ImBrw->isVisible());
    QString picker;
    elegir("28079", &picker);
    // The same picker route as Ctrl+L, started from the icon. One choice fills three fields: the
    // code in 26 and the names in 13 and 14.
    QTest::mouseClick(v.ImBrw, Qt::LeftButton);
    EXPECT_EQ(picker, "TipoMUNI");
    EXPECT_EQ(v.texto(26), "28079");
    EXPECT_EQ(v.texto(13), "MADRID");
    EXPECT_EQ(v.texto(14), "MADRID");
    EXPECT_TRUE(v.MarcaCambios());
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(ContribuyentePickersPrueba, AnUnshippedFileIsReportedAndTheTaxpayerStaysAsItWas) {
    // Takes away the one office table SetUp copied, so the folder has neither of them.
    ASSERT_TRUE(QFile::remove(shell::PathAplicacion + "2024/ADMON.TAB"));
    EntradaDatos v;
    v.Cargar();
    activar(v);
    v.Cmp(31)->setFocus();
    QApplication::processEvents();
    // The expected message is queued before the key press, because it appears while the key is
    // being handled.
    guion.esperarMensaje("No se encuentra el fichero de Administraciones:\r\n\r\n" + shell::PathAplicacion +
                         "2024/ADMON_IGIC.TAB");
    pulsar(v.Cmp(31), Qt::Key_L, Qt::ControlModifier);
    // Nothing pending means the message did appear; the two checks after it show that the failed
    // picker neither wrote the field nor marked a change.
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(v.texto(31), "");
    EXPECT_FALSE(v.MarcaCambios());
}

}  // namespace
}  // namespace tesmira::pruebas
