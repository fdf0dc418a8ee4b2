// Focus and keys of the maintenance fields, typed into a shown direct-estimation
// window: editing and display forms, the changed-value flag, the help line, the
// drop list, moving between fields, the calculator key and Esc.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "maintenance/teclas_mnt.h"
#include "mnt_prueba.h"
#include "shell/calculadora.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;

// Members are destroyed in reverse order of declaration, so the window goes first, then the data
// environment, and last the dialog script. A new member that the window uses must be declared
// before it.
class TeclasMnt : public ::testing::Test {
protected:
    // The contributor code has to be set before Cargar, which looks for that code's activities.
    // Two rows share A01, so the tests that change record have somewhere to go. A failed load is
    // fatal here and the test body is then not run.
    void SetUp() override {
        insertar(entorno.datos.apl(), QStringLiteral("Actividades Directas"),
                 {{"Codigo", "A01"}, {"TipoActividad", "E"}, {"Regimen", "S"}, {"Descripcion", "Tienda"},
                  {"IngresoTrimestre1", Moneda::desdeCentimos(123450)}});
        insertar(entorno.datos.apl(), QStringLiteral("Actividades Directas"),
                 {{"Codigo", "A01"}, {"Descripcion", "Taller"}});
        v = std::make_unique<VentanaMnt>(QStringLiteral("Directa"));
        v->ponerCodigoContribuyente(QStringLiteral("A01"));
        ASSERT_TRUE(v->Cargar());
        v->Form_Activate();
        activar(*v);
    }

    QLineEdit* caja(int i) { return qobject_cast<QLineEdit*>(v->Cmp(i)); }
    // Events are processed in thirty rounds because one skipped field can lead to another. The
    // longest skip in these tests, fields 17 to 28, takes twelve steps.
    void enfocar(int i) {
        v->Cmp(i)->setFocus(Qt::OtherFocusReason);
        // Each skipped field posts one Tab.
        for (int k = 0; k < 30; ++k) QApplication::processEvents();
    }
    // Gives -1 when no field has the focus, for example while it is in the drop list.
    int enfocado() {
        for (int i : v->indicesCampos())
            if (v->Cmp(i)->hasFocus()) return i;
        return -1;
    }
    void teclear(int i, const QString& texto) {
        for (QChar c : texto) {
            // Qt numbers its letter and digit keys by upper-case ASCII, so 's' is sent as key 83
            // with the text "s". Other characters travel only in the text.
            const int tecla = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
            pulsar(v->Cmp(i), tecla, Qt::NoModifier, QString(c));
        }
    }

    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    std::unique_ptr<VentanaMnt> v;
};

// The text of field 9 changes twice, from 1.234,50 to 1234,50 and back, so the changed-value flag
// must not react to a mere change of form.
TEST_F(TeclasMnt, AnAmountIsEditedUngroupedAndShownGroupedWithoutMarkingTheWindow) {
    EXPECT_EQ(v->texto(9), "1.234,50");
    enfocar(9);
    EXPECT_EQ(caja(9)->text(), "1234,50");
    EXPECT_EQ(caja(9)->selectedText(), "1234,50");
    EXPECT_TRUE(v->ShCmp->isVisible());
    enfocar(10);
    EXPECT_EQ(caja(9)->text(), "1.234,50");
    EXPECT_EQ(caja(10)->text(), "0,00");  // an empty amount takes its fixed text
    EXPECT_FALSE(v->MarcaCambios());
}

TEST_F(TeclasMnt, AClickIntoAnAmountSelectsItSoTypingReplacesIt) {
    enfocar(9);
    // The caret lands where the click is; the value must be replaced, not appended to.
    QTest::mouseClick(caja(10), Qt::LeftButton, Qt::NoModifier, QPoint(caja(10)->width() - 4, 5));
    // Lets events still queued by the click run before focus and selection are read.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    ASSERT_TRUE(caja(10)->hasFocus());
    EXPECT_EQ(caja(10)->selectedText(), "0,00");
    teclear(10, QStringLiteral("2000"));
    // Leaving field 10 is what turns the typed 2000 into 2.000,00.
    enfocar(11);
    EXPECT_EQ(v->texto(10), "2.000,00");
}

TEST_F(TeclasMnt, OnlyALeftFieldWithADifferentTextMarksTheWindow) {
    enfocar(2);
    teclear(2, "s");          // replaces the selected text
    // Empties the field again, otherwise the next typing would give "sTienda". Keys were pressed
    // but the final text equals the first, so the flag must stay off.
    pulsar(v->Cmp(2), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    teclear(2, "Tienda");     // back to the first text
    enfocar(3);
    EXPECT_FALSE(v->MarcaCambios());
    enfocar(2);
    teclear(2, "Kiosco");
    EXPECT_FALSE(v->MarcaCambios());  // decided when the field is left
    enfocar(3);
    EXPECT_TRUE(v->MarcaCambios());
    EXPECT_EQ(v->texto(2), "Kiosco");
    EXPECT_EQ(v->ultimoCampo(), "3");
}

TEST_F(TeclasMnt, EnterAndTheArrowsMoveBetweenFieldsAndTabIsNotEatenByNumberFields) {
    enfocar(2);
    pulsar(v->Cmp(2), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(enfocado(), 3);
    EXPECT_EQ(v->texto(2), "Tienda");  // Enter types nothing
    pulsar(v->Cmp(3), Qt::Key_Down);
    EXPECT_EQ(enfocado(), 4);
    pulsar(v->Cmp(4), Qt::Key_Up);
    EXPECT_EQ(enfocado(), 3);
    enfocar(9);
    // The Tab carries its "\t" text, a character that is not part of a number. A filter for
    // numeric typing must still let it through to move the focus.
    pulsar(v->Cmp(9), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(enfocado(), 10);
}

TEST_F(TeclasMnt, TheHelpLineFollowsTheFocusedField) {
    enfocar(2);
    EXPECT_EQ(v->LbAyuda->text(), "       Descripción de la actividad (obligatoria).");
    EXPECT_TRUE(v->ImInfo->isVisible());
    enfocar(1);
    EXPECT_EQ(v->LbAyuda->text(), "       Epígrafe de la actividad.\nCtrl+L o el icono de búsqueda abre la lista de epígrafes.");
}

TEST_F(TeclasMnt, AComputedFieldCannotBeEntered) {
    enfocar(16);
    enfocar(17);  // 17 to 28 are computed: the focus passes on to 29
    EXPECT_EQ(enfocado(), 29);
    // The last-field record has to name the field where the focus ended, not the one that was
    // asked for.
    EXPECT_EQ(v->ultimoCampo(), "29");
    EXPECT_TRUE(v->LbAyuda->text().contains("Retenciones"));
}

TEST_F(TeclasMnt, DownOpensTheWayIntoTheListAndEnterChoosesAndMovesOn) {
    enfocar(7);  // Regimen, a coded field
    ASSERT_TRUE(v->LsCmp->isVisible());
    EXPECT_EQ(v->LsCmp->count(), 2);
    EXPECT_EQ(v->LsCmp->currentItem()->text(), v->texto(7));
    // With two rows, 1 minus the current row is the other one: 0 gives 1 and 1 gives 0.
    const QString otro = v->LsCmp->item(1 - v->LsCmp->currentRow())->text();
    pulsar(v->Cmp(7), Qt::Key_Down);
    EXPECT_TRUE(v->LsCmp->hasFocus());
    pulsar(v->LsCmp, Qt::Key_Down);
    pulsar(v->LsCmp, Qt::Key_Up);
    // The row reached by Down and Up depends on where the list started, so the choice is fixed by
    // its text. It must differ from the old value for the flag check below to mean anything.
    v->LsCmp->setCurrentRow(v->LsCmp->row(v->LsCmp->findItems(otro, Qt::MatchExactly).value(0)));
    pulsar(v->LsCmp, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(v->texto(7), otro);
    EXPECT_TRUE(v->MarcaCambios());
    EXPECT_EQ(enfocado(), 8);
    EXPECT_FALSE(v->LsCmp->isVisible());
    // Typing never reaches a coded field.
    enfocar(7);
    pulsar(v->Cmp(7), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    teclear(7, "x");
    EXPECT_EQ(v->texto(7), otro);
}

TEST_F(TeclasMnt, F4OpensTheCalculatorOnlyOnNumberFields) {
    enfocar(2);
    pulsar(v->Cmp(2), Qt::Key_F4);  // a text field: nothing opens (the test would hang)
    enfocar(10);
    // Set up before F4 is pressed, because the key press does not return while the modal
    // calculator is open.
    alAbrirseModal([](QWidget* w) {
        auto* c = qobject_cast<shell::Calculadora*>(w);
        ASSERT_NE(c, nullptr);
        c->Cancel->click();
        c->Number[7]->click();
        c->CmOp[0]->click();
    });
    pulsar(v->Cmp(10), Qt::Key_F4);
    EXPECT_EQ(caja(10)->text(), "7");
    // The calculator was a window of its own, so the maintenance window is made active again
    // before the focus moves. Field 10 shows the plain 7 until it is left, then 7,00.
    activar(*v);
    enfocar(11);
    EXPECT_EQ(v->texto(10), "7,00");
    EXPECT_TRUE(v->MarcaCambios());
}

// Both keys are sent to the field, not to the window, so the field must pass them on. From Tienda,
// F8 shows Taller, and Shift+F5 comes back.
TEST_F(TeclasMnt, FunctionKeysInAFieldNavigateTheWindow) {
    enfocar(2);
    pulsar(v->Cmp(2), Qt::Key_F8);
    EXPECT_EQ(v->texto(2), "Taller");
    pulsar(v->Cmp(2), Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(v->texto(2), "Tienda");
}

// Shift+Esc does not unload the window. After a change, plain Esc asks first: Cancelar keeps the
// window and the focus in field 3, and No unloads it.
TEST_F(TeclasMnt, EscLeavesACleanWindowAndAsksInADirtyOne) {
    enfocar(2);
    pulsar(v->Cmp(2), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(v->descargada());
    teclear(2, "Kiosco");
    // Moving on to field 3 is needed to mark the change, since the flag is decided when a field is
    // left.
    enfocar(3);
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Cancelar);
    pulsar(v->Cmp(3), Qt::Key_Escape);
    EXPECT_FALSE(v->descargada());
    EXPECT_EQ(enfocado(), 3);
    // A count of one also shows that the earlier Shift+Esc asked nothing.
    EXPECT_EQ(guion.mostrados().size(), 1u);
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::No);
    pulsar(v->Cmp(3), Qt::Key_Escape);
    EXPECT_TRUE(v->descargada());
}

// The limit applies to keys only: seven typed digits stop at five, while ponerTexto puts all seven
// in the box.
TEST_F(TeclasMnt, TypingStopsAtTheFieldLengthButShownTextsKeepTheirs) {
    enfocar(1);  // Epigrafe, "A05  "
    teclear(1, "1234567");
    EXPECT_EQ(v->texto(1), "12345");
    v->ponerTexto(1, "1234567");
    EXPECT_EQ(caja(1)->text(), "1234567");
}

}  // namespace
}  // namespace tesmira::pruebas
