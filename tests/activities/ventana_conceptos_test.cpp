// The concepts window on a data folder: the row created on consent, the save of
// its own with the key prefixes, the operations and the exit question.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "activities/conceptos.h"
#include "activities/ventanas_actividades.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "platform/report/preview.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

// Closes a modal window when the scope ends, so that a failed check never
// leaves the test waiting on it.
struct CerrarAlSalir {
    // QPointer becomes null if the window is deleted while the scope runs, so the destructor does
    // not touch a dead widget.
    QPointer<QWidget> w;
    ~CerrarAlSalir() {
        // Nothing is left to do when the window is gone or already hidden, which is the case after
        // a passing test has closed it.
        if (!w || !w->isVisible()) return;
        if (auto* m = qobject_cast<mnt::VentanaMnt*>(w.data()))
            m->Descargar();
        else if (auto* d = qobject_cast<QDialog*>(w.data()))
            d->reject();
    }
};

// Cargar raises this question when A01 has no row in Conceptos. It has to be scripted before
// abrir(), and tests that insert the row beforehand expect no message.
const QString kCrear = "No existen registros. ¿Crear un registro ahora?";

// The fixture pairs a scripted set of dialog answers with test databases holding taxpayer A01.
// Tests drive the window through its controls and then read the table itself, so a check on a
// column proves that the value was saved and not just displayed.
class ConceptosPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = hogar.programa();
        insertar(gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Apellido1", "GARCIA"}, {"Nif", "12345678Z"}, {"SociedadCivil", "No"},
                  {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
    }
    void TearDown() override {
        // Window openers are registered globally by name. Dropping this one keeps a registration
        // made inside one test from reaching the next.
        mnt::DesconectarVentana("Conceptos");
        shell::restablecerEntornoOpciones();
    }
    db::Database& gen() { return entorno.datos.gen(); }
    db::Database& apl() { return entorno.datos.apl(); }

    // Cargar returns true even when the answer to the creation question is No, so the caller gets
    // a window that may already be unloaded and has to check descargada() before using its fields.
    std::unique_ptr<act::Conceptos> abrir() {
        auto v = std::make_unique<act::Conceptos>();
        v->ponerCodigoContribuyente("A01");
        EXPECT_TRUE(v->Cargar());
        activar(*v);
        QApplication::processEvents();
        return v;
    }
    db::Value columna(const QString& c) { return leer(apl(), "Conceptos", c, "Codigo = ?", {"A01"}); }
    qint64 filas() { return contar(apl(), "Conceptos", "Codigo = ?", {"A01"}); }

    // Declaration order matters here: instalado is built on guion, so the script must exist first,
    // and it is destroyed after instalado.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

// Focus goes through the window's own focoCampo and the events run before typing, so the entry
// handling of the field is finished. The text then replaces the old content. No Enter follows,
// which leaves the value pending in the focused field.
void teclear(mnt::VentanaMnt& v, int i, const QString& texto) {
    v.focoCampo(i);
    QApplication::processEvents();
    if (auto* e = qobject_cast<QLineEdit*>(v.Cmp(i))) e->selectAll();
    QTest::keyClicks(v.Cmp(i), texto);
}

void clic(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

TEST_F(ConceptosPrueba, NoAnswerClosesAndStoresNothing) {
    guion.esperarMensaje(kCrear, Respuesta::No);
    auto v = abrir();
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(filas(), 0);
}

// Answering Si must store a complete row at once. The test reads it back with SQL and then
// compares two fields of the window with it.
TEST_F(ConceptosPrueba, YesStoresARowWhoseHundredTwentyFlagsReadSi) {
    guion.esperarMensaje(kCrear, Respuesta::Si);
    auto v = abrir();
    ASSERT_FALSE(v->descargada());
    EXPECT_EQ(guion.mostrados()[0].titulo, "Nuevo");
    ASSERT_EQ(filas(), 1);
    db::Recordset rs = apl().openRecordset("SELECT * FROM " + apl().table("Conceptos") + " WHERE Codigo = ?", {"A01"},
                                           db::RecordsetType::Snapshot);
    int si = 0;
    for (int i = 1; i <= 20; ++i) {
        // Six stems times twenty numbers make the 120 flags counted below; a single flag with
        // another value lowers the sum.
        for (const char* tallo : {"RentaIngreso", "RentaGasto", "IVAIngreso", "IVAGasto", "347Ingreso", "347Gasto"})
            si += rs.value(QString::fromLatin1(tallo) + QString::number(i)).toString() == "Sí";
        for (const char* tallo : {"DescripcionIngreso", "DescripcionGasto", "ClaveIngreso", "ClaveGasto"})
            EXPECT_EQ(rs.value(QString::fromLatin1(tallo) + QString::number(i)).toString().trimmed(), "") << tallo << i;
    }
    EXPECT_EQ(si, 120);
    EXPECT_EQ(v->texto(20), "Sí");
    // ClaveGasto n sits at index 179 + n, so 199 is ClaveGasto20, the last of its group.
    EXPECT_EQ(v->texto(179 + 20).trimmed(), "");
    // Creating the row does not count as a change of the user's, so leaving now asks nothing.
    EXPECT_FALSE(v->MarcaCambios());
    // Navigation and "Nuevo" are not offered.
    EXPECT_EQ(v->LbOp[3], nullptr);
    EXPECT_FALSE(v->LbMov[1]->isVisible());
    clic(v->LbMov[0]);
    clic(v->ImMov[0]);
    EXPECT_FALSE(v->descargada());
    v->Descargar();
}

TEST_F(ConceptosPrueba, AKeyStoresItsCodeAndShowsItsTextAgainAndGrabarCloses) {
    guion.esperarMensaje(kCrear, Respuesta::Si);
    {
        // The inner scope destroys the first window before the second one opens on the same row.
        auto v = abrir();
        teclear(*v, 100, "ALQUILER");
        const int clave = 179 + 3;  // ClaveGasto3
        v->focoCampo(clave);
        QApplication::processEvents();
        ASSERT_TRUE(v->LsCmp->isVisible());
        const QList<QListWidgetItem*> g12 = v->LsCmp->findItems("G12", Qt::MatchStartsWith);
        // Exactly one match is required before g12[0] is used; no match would make the index
        // invalid.
        ASSERT_EQ(g12.size(), 1);
        EXPECT_EQ(g12[0]->text(), "G12: Arrendamientos y cánones");
        v->LsCmp->setCurrentItem(g12[0]);
        QTest::keyClick(v->LsCmp, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(v->MarcaCambios());
        clic(v->LbOp[2]);
        EXPECT_TRUE(v->descargada());
    }
    EXPECT_EQ(columna("ClaveGasto3").toString(), "G12");
    EXPECT_EQ(columna("DescripcionGasto1").toString(), "ALQUILER");
    EXPECT_EQ(columna("RentaGasto3").toString(), "Sí");
    // The row exists now, so this opening asks nothing, and the one scripted answer was used up by
    // the first.
    auto v = abrir();
    EXPECT_EQ(guion.pendientes(), 0);
    // The field has two faces: texto() gives the bare code that is stored, while the box shows the
    // code with its description.
    EXPECT_EQ(v->texto(182), "G12");
    EXPECT_EQ(qobject_cast<QLineEdit*>(v->Cmp(182))->text(), "G12: Arrendamientos y cánones");
    // Entering and leaving the field keeps both.
    v->focoCampo(182);
    QApplication::processEvents();
    v->focoCampo(100);
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QLineEdit*>(v->Cmp(182))->text(), "G12: Arrendamientos y cánones");
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(v->texto(100), "ALQUILER");
    v->Descargar();
}

TEST_F(ConceptosPrueba, ListarSavesPrintsTheConceptsSectionAndStays) {
    guion.esperarMensaje(kCrear, Respuesta::Si);
    auto v = abrir();
    teclear(*v, 0, "VENTAS");
    QString titulo;
    // The handler has to be in place before the click, because the click does not return until the
    // modal window has closed.
    alAbrirseModal([&](QWidget* w) {
        CerrarAlSalir cerrar{w};
        titulo = w->windowTitle();
        w->close();
    });
    clic(v->LbOp[4]);
    EXPECT_EQ(titulo, "Ficha - Conceptos");
    EXPECT_FALSE(v->descargada());
    EXPECT_FALSE(v->MarcaCambios());
    // VENTAS was still in the focused field when the button was pressed, so listing must take in
    // the pending text before it saves.
    EXPECT_EQ(columna("DescripcionIngreso1").toString(), "VENTAS");
    v->Descargar();
}

TEST_F(ConceptosPrueba, VPreviaSavesBeforeThePreviewOpens) {
    insertar(apl(), "Conceptos", {{"Codigo", "A01"}});
    auto v = abrir();
    teclear(*v, 0, "VENTAS");
    QString guardado;
    // This opener stands in for the preview. It reads the table at the moment of opening, and its
    // dialog rejects itself on the first turn of its event loop, so the click below can return.
    mnt::ConectarVentana("VistaPrevia", [&](QWidget*) {
        // What the preview finds stored when it opens.
        guardado = leer(apl(), "Conceptos", "DescripcionIngreso1", "Codigo = ?", {"A01"}).toString();
        auto d = std::make_unique<QDialog>();
        QTimer::singleShot(0, d.get(), &QDialog::reject);
        return d;
    });
    clic(v->LbOp[6]);
    // The opener captures guardado by reference, so it must be unregistered before that variable
    // goes out of scope.
    mnt::DesconectarVentana("VistaPrevia");
    EXPECT_EQ(guardado, "VENTAS");
    EXPECT_FALSE(v->MarcaCambios());
    v->Descargar();
}

// Cancelar keeps the window open with its text, and No closes it without saving. The first exit
// uses the button and the second Escape, which shows that both lead to the same question.
TEST_F(ConceptosPrueba, SalirAfterTypingAsksAndEliminarDefaultsToNo) {
    insertar(apl(), "Conceptos", {{"Codigo", "A01"}, {"DescripcionIngreso1", "VENTAS"}});
    auto v = abrir();
    EXPECT_TRUE(guion.mostrados().empty());
    ASSERT_EQ(v->texto(0), "VENTAS");
    teclear(*v, 1, "SERVICIOS");
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Cancelar);
    clic(v->LbOp[0]);
    EXPECT_FALSE(v->descargada());
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::No);
    QTest::keyClick(v->Cmp(1), Qt::Key_Escape);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(columna("DescripcionIngreso2").toString().trimmed(), "");

    auto w = abrir();
    guion.esperarMensaje("¿Eliminar Concepto?", Respuesta::No);
    clic(w->LbOp[1]);
    // The default answer is checked as well as the text, since a stray Enter on this question must
    // not delete the row.
    EXPECT_EQ(guion.mostrados().back().porDefecto, Respuesta::No);
    EXPECT_EQ(guion.mostrados().back().titulo, "Eliminar");
    EXPECT_FALSE(w->descargada());
    EXPECT_EQ(filas(), 1);
    guion.esperarMensaje("¿Eliminar Concepto?", Respuesta::Si);
    clic(w->LbOp[1]);
    EXPECT_TRUE(w->descargada());
    EXPECT_EQ(filas(), 0);
}

TEST_F(ConceptosPrueba, ATabClickSavesAndHandsTheTabToTheTaxpayerWindow) {
    // Registers the openers that the tab clicks rely on. The loop near the end removes them by
    // name, and TearDown removes that of Conceptos.
    act::ConectarVentanasTerceros();
    insertar(apl(), "Conceptos", {{"Codigo", "A01"}});
    mnt::ventanas::EntradaDatos e;
    e.Cargar();
    activar(e);
    bool visto = false;
    alAbrirseModal([&](QWidget* w) {
        CerrarAlSalir cerrar{w};
        auto* v = qobject_cast<act::Conceptos*>(w);
        // A failed ASSERT returns from this lambda alone, not from the test. That is why visto is
        // set after it and checked outside.
        ASSERT_NE(v, nullptr);
        visto = true;
        QApplication::processEvents();
        teclear(*v, 100, "GASOIL");
        // Tab 6 is this window: nothing; tab 8 saves, closes and opens the
        // representatives, which have no rows yet.
        clic(v->LbMnt[6]);
        EXPECT_FALSE(v->descargada());
        // Scripted after the click on tab 6, so a question raised by that click would find no
        // answer waiting.
        guion.esperarMensaje(kCrear, Respuesta::No);
        clic(v->LbMnt[8]);
        EXPECT_TRUE(v->descargada());
    });
    clic(e.LbMnt[6]);
    EXPECT_TRUE(visto);
    EXPECT_EQ(guion.pendientes(), 0);
    for (const char* n : {"Socios", "Representantes", "Perceptores", "CliPro", "ImportesTrimestrales"})
        mnt::DesconectarVentana(QString::fromLatin1(n));
    EXPECT_EQ(columna("DescripcionGasto1").toString(), "GASOIL");
    e.Descargar();
}

}  // namespace
}  // namespace tesmira::pruebas
