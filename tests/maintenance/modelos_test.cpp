// Returns to file: the four lists, the ticks from Avisos, the copy from the
// previous exercise's stored returns, the replacement of the rows on "&Aceptar"
// and the exit question (also from the close box).
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "maintenance/modelos.h"
#include "mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

const QString kPregunta = "¿Cargar los modelos utilizados en el ejercicio anterior?";
const QString kNoHay = "No existe información para importar.";
const QString kSalir = "¿Grabar antes de salir?";

// Takes the first entry with this text in the four lists. It is nullptr when no list offers the
// model, and the tests use the result unchecked, so pass models that are on offer.
QListWidgetItem* item(mnt::Modelos& m, const QString& modelo) {
    for (QListWidget* ls : m.Ls)
        for (int k = 0; k < ls->count(); ++k)
            if (ls->item(k)->text() == modelo) return ls->item(k);
    return nullptr;
}

class Modelos : public ::testing::Test {
protected:
    void SetUp() override { shell::PathDatos = entorno.datos.carpeta(); }

    QStringList avisos(const QString& codigo) {
        db::Recordset rs = entorno.datos.gen().openRecordset(
            "SELECT Modelo FROM " + entorno.datos.gen().table("Avisos") + " WHERE Codigo = ? ORDER BY Modelo",
            {codigo}, db::RecordsetType::Snapshot);
        QStringList m;
        for (; !rs.eof(); rs.moveNext()) m << rs.value(0).toString();
        return m;
    }

    // The previous exercise's year database with returns stored under these codes.
    void ejercicioAnterior(std::initializer_list<std::pair<const char*, const char*>> liquidaciones) {
        // The previous year's file name in the test's own folder, where the window finds it
        // without being told. QFile::copy does not overwrite, so a second call in one test would
        // fail.
        const QString ruta = entorno.datos.carpeta() + "QOR23.MDB";
        ASSERT_TRUE(QFile::copy(DatosPrueba::plantilla("_QOR24.MDB"), ruta));
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
        db::Workspace ws;
        db::Database& ant = ws.openDatabase(ruta, "ant");
        int hoja = 0;
        for (const auto& [codigo, modelo] : liquidaciones)
            insertar(ant, "Liquidaciones",
                     {{"Codigo", codigo}, {"Modelo", modelo}, {"Tipo", "1"}, {"Hoja", ++hoja}, {"IndexCampo", 1}});
    }

    // Runs the activation directly, without showing the window. The tag names the taxpayer and
    // must be set first; a question the activation raises must already be in the script.
    std::unique_ptr<mnt::Modelos> abrir(const QString& codigo) {
        auto m = std::make_unique<mnt::Modelos>();
        m->ponerTag(codigo);
        m->Form_Activate();
        return m;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST_F(Modelos, ListsInTheirOrder) {
    const QStringList t = mnt::CargarModelos();
    ASSERT_EQ(t.size(), 4);
    // A list is a string of codes ending in a comma. The last comma adds no entry, so these eight
    // codes give the eight items counted below. The order is not numeric: 037 closes the last
    // list.
    EXPECT_EQ(t[0], "111,115,123,130,131,180,184,190,");
    EXPECT_EQ(t[3], "036,347,420,421,425,037,");
    mnt::Modelos m;
    EXPECT_EQ(m.windowTitle(), "Relación de modelos a presentar");
    const int cuantos[4] = {8, 3, 2, 6};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.Ls[i]->count(), cuantos[i]) << i;
    EXPECT_EQ(m.Ls[1]->item(2)->text(), "340");
    EXPECT_EQ(m.Lb[3]->text(), "      OTROS");
}

// Saving replaces the rows of one code: A01 goes from 111 and 303 to 303 and 347, while B02 keeps
// its 111.
TEST_F(Modelos, TicksFollowTheRowsAndAceptarReplacesThem) {
    for (const char* mo : {"111", "303"}) insertar(entorno.datos.gen(), "Avisos", {{"Codigo", "A01"}, {"Modelo", mo}});
    insertar(entorno.datos.gen(), "Avisos", {{"Codigo", "B02"}, {"Modelo", "111"}});
    auto m = abrir("A01");  // it has rows: no question
    EXPECT_EQ(item(*m, "111")->checkState(), Qt::Checked);
    EXPECT_EQ(item(*m, "303")->checkState(), Qt::Checked);
    EXPECT_EQ(item(*m, "390")->checkState(), Qt::Unchecked);
    item(*m, "111")->setCheckState(Qt::Unchecked);
    item(*m, "347")->setCheckState(Qt::Checked);
    EXPECT_TRUE(m->OpAceptar(true));
    EXPECT_EQ(avisos("A01"), (QStringList{"303", "347"}));
    EXPECT_EQ(avisos("B02"), QStringList{"111"});
    // A window that has saved also ends as Rejected, so result() cannot tell whether anything was
    // written.
    EXPECT_EQ(m->result(), QDialog::Rejected);  // closed
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

// Answering No leaves no ticks, and accepting that writes no rows, so the next opening finds the
// same empty state and asks again.
TEST_F(Modelos, WithoutRowsItAsksEachTimeUntilSomethingIsSaved) {
    guion.esperarMensaje(kPregunta, Respuesta::No);
    auto m = abrir("A01");
    EXPECT_TRUE(m->ModelosMarcados().isEmpty());
    EXPECT_TRUE(m->OpAceptar(true));
    EXPECT_TRUE(avisos("A01").isEmpty());
    guion.esperarMensaje(kPregunta, Respuesta::No);
    abrir("A01");
    EXPECT_EQ(guion.pendientes(), 0);
}

// Stored returns are looked up under "E" plus the code. EA01 holds 303, 303E, 390, 90 and 999, and
// just 303 and 390 come out, once each. The 111 under plain A01, B02's 130 and the 131 under
// S12345678Z are left out.
TEST_F(Modelos, CopyFromThePreviousExerciseTakesOfferedModelsOnce) {
    ejercicioAnterior({{"EA01", "303"}, {"EA01", "303E"}, {"EA01", "390"}, {"EA01", "90"}, {"EA01", "999"},
                       {"A01", "111"}, {"EB02", "130"}, {"S12345678Z", "131"}});
    guion.esperarMensaje(kPregunta, Respuesta::Si);
    auto m = abrir("A01");
    // The rows are there before "&Aceptar" is used: the copy writes Avisos at once and the ticks
    // agree with it.
    EXPECT_EQ(avisos("A01"), (QStringList{"303", "390"}));
    EXPECT_EQ(m->ModelosMarcados(), (QStringList{"303", "390"}));
    EXPECT_TRUE(avisos("B02").isEmpty());
}

// One message answers two cases, so their order matters: first there is no QOR23.MDB, then the
// helper makes one that holds B02's return alone.
TEST_F(Modelos, NothingToCopyIsTold) {
    guion.esperarMensaje(kPregunta, Respuesta::Si);
    guion.esperarMensaje(kNoHay);  // no previous database
    abrir("A01");
    ejercicioAnterior({{"EB02", "303"}});
    guion.esperarMensaje(kPregunta, Respuesta::Si);
    guion.esperarMensaje(kNoHay);  // nothing stored for this taxpayer
    abrir("A01");
    EXPECT_TRUE(avisos("A01").isEmpty());
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
}

// Returns stored, but none of a model the lists offer: nothing is copied and
// nothing is told.
TEST_F(Modelos, StoredReturnsOutsideTheListsCopySilently) {
    ejercicioAnterior({{"EA01", "999"}, {"EA01", "100"}});
    guion.esperarMensaje(kPregunta, Respuesta::Si);
    abrir("A01");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().size(), 1u);
    EXPECT_TRUE(avisos("A01").isEmpty());
}

// Marked models come list by list, not in numeric order: 303 of the second list precedes 202 and
// 214 of the third. The first heading then adds its eight, 8 + 1 + 2 = 11.
TEST_F(Modelos, HeadingsTickAListAndDesmarcarUnticksAll) {
    insertar(entorno.datos.gen(), "Avisos", {{"Codigo", "A01"}, {"Modelo", "303"}});
    auto m = abrir("A01");
    QMouseEvent clic(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m->LbCheck[2], &clic);
    EXPECT_EQ(m->ModelosMarcados(), (QStringList{"303", "202", "214"}));
    QApplication::sendEvent(m->Lb[0], &clic);
    EXPECT_EQ(m->ModelosMarcados().size(), 8 + 1 + 2);
    m->CmMarcar->click();
    EXPECT_TRUE(m->ModelosMarcados().isEmpty());
}

// Cancel keeps the window and its ticks, No closes without writing, Sí writes and closes. The edit
// survives the Cancel, which is why the second close() asks again.
TEST_F(Modelos, TheCloseBoxAsksLikeSalir) {
    insertar(entorno.datos.gen(), "Avisos", {{"Codigo", "A01"}, {"Modelo", "303"}});
    mnt::Modelos m;
    m.ponerTag("A01");
    m.show();
    item(m, "111")->setCheckState(Qt::Checked);

    guion.esperarMensaje(kSalir, Respuesta::Cancelar);
    m.close();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");

    guion.esperarMensaje(kSalir, Respuesta::No);
    m.close();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(avisos("A01"), QStringList{"303"});

    // A new window on the same unchanged rows. Saving replaces the rows with the ticks, so 303
    // survives because showing the window had ticked it.
    mnt::Modelos otra;
    otra.ponerTag("A01");
    otra.show();
    item(otra, "111")->setCheckState(Qt::Checked);
    guion.esperarMensaje(kSalir, Respuesta::Si);
    otra.CmOp[0]->click();
    EXPECT_FALSE(otra.isVisible());
    EXPECT_EQ(avisos("A01"), (QStringList{"111", "303"}));
}

}  // namespace
}  // namespace tesmira::pruebas
