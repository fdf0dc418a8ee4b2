/*
 * Fixture that drives generator windows by keyboard and mouse over databases filled for each test.
 * SetUp points the shell's global handles at them and TearDown takes them away before the fixture
 * dies. Most helpers send an event and then run the event loop, so that a test can check the
 * window straight after. The usual order is abrir, hastaActividad and then the fields.
 */
#pragma once
// The data and keys the generator window tests share: taxpayer A1 with concepts,
// one direct activity and one customer; B2 without activities.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "entries/generador_mov.h"
#include "maintenance/brw_mnt.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "support/al_aparecer.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "../shell/hogar_temporal.h"

namespace tesmira::pruebas {

// Taxpayer A1 with income concepts 1 "VENTAS" (flags "No") and 15 "OTROS" (VAT "Ex"),
// direct activity 3 (simplified regime), customer 7.
class GeneradorFixture : public ::testing::Test {
protected:
    // A subclass that overrides this must call it first if it changes the rows inserted here.
    void SetUp() override {
        shell::DbGen = &datos.gen();
        shell::DbApl = &datos.apl();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        gen.execute("INSERT INTO " + gen.table("Contribuyentes") +
                    " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', 'LOPEZ', "
                    "'ANA', 1)");
        gen.execute("INSERT INTO " + gen.table("Contribuyentes") +
                    " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('B2', '87654321X', 'SIN', 'ACTIVIDAD', "
                    "'', 1)");
        // Concept 1 has 'Sí' in its expense flags against 'No' on the income side, so a flag taken
        // from the wrong side shows up.
        apl.execute("INSERT INTO " + apl.table("Conceptos") +
                    " (Codigo, DescripcionIngreso1, IVAIngreso1, RentaIngreso1, \"347Ingreso1\", DescripcionIngreso15, "
                    "IVAIngreso15, IVAGasto1, RentaGasto1, \"347Gasto1\") VALUES ('A1', 'VENTAS', 'No', 'No', 'No', "
                    "'OTROS', 'Ex', 'Sí', 'Sí', 'Sí')");
        apl.execute("INSERT INTO " + apl.table("Actividades Directas") +
                    " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A1', 3, '6519', 'TIENDA', 'S')");
        apl.execute("INSERT INTO " + apl.table("ClientesProveedores") +
                    " (Codigo, Contador, Nif, Nombre, Baja) VALUES ('A1', 7, 'B12345678', 'CLIENTE SIETE', 'Sí')");
        shell::RsContribuyentes = gen.openTable("Contribuyentes", "Principal");
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }
    // The recordset is closed while its database still exists; the database objects go later, with
    // the fixture. The shell's globals outlive both, so they are reset here.
    void TearDown() override {
        shell::RsContribuyentes.close();
        shell::DbGen = shell::DbApl = nullptr;
        shell::limpiarValorRetorno();
    }

    qint64 movimientos() {
        return datos.apl().openRecordset("SELECT count(*) FROM " + datos.apl().table("Movimientos")).value(0).toInt();
    }
    void abrir(entries::GeneradorMov& v) {
        v.show();
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        QCoreApplication::processEvents();
    }
    // Gives the window back its activation after a browse closes, since checks on the focus need
    // an active window.
    static void volver(entries::GeneradorMov& v) {
        QCoreApplication::processEvents();
        v.activateWindow();
        (void)QTest::qWaitForWindowActive(&v);
        QCoreApplication::processEvents();
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    static QLineEdit* caja(entries::GeneradorMov& v, int i) { return qobject_cast<QLineEdit*>(v.Cmp(i)); }
    // The second pass handles work that was queued while the first one ran.
    static void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(w, k, m);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void intro(entries::GeneradorMov& v, int i) { tecla(v.Cmp(i), Qt::Key_Return); }
    // A button's mnemonic, typed where the focus is: the button goes down and
    // comes up a moment later.
    static void alt(Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
        // Qt emits clicked when the button is released, so the wait keeps the event loop running
        // past that point.
        QTest::qWait(200);
    }
    // For line edits only, as caja gives null for other widgets. It sends no Enter, so the edit
    // stays pending, which some tests rely on. An empty text just clears the field.
    static void escribir(entries::GeneradorMov& v, int i, const QString& t) {
        QLineEdit* c = caja(v, i);
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, t);
    }
    static void clic(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Code A1 confirmed and activity 3 picked from the browse.
    void hastaActividad(entries::GeneradorMov& v) {
        ASSERT_EQ(foco(), v.Cmp(entries::gen::Codigo));
        intro(v, entries::gen::Codigo);
        ASSERT_EQ(foco(), v.Cmp(entries::gen::TipoActividad));
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            b.situarEn(0);
            b.RetornaValor();
        });
        intro(v, entries::gen::TipoActividad);
        volver(v);
    }

    // Members are destroyed in reverse order, so the installed dialogs go before the script they
    // were given.
    HogarTemporal hogar;
    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

}  // namespace tesmira::pruebas
