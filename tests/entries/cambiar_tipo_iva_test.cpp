/*
 * Tests the window that converts old VAT and surcharge rates to new ones in ClientesProveedores,
 * whichever taxpayer a customer belongs to. Form_Activate does the whole job in one call: it asks
 * for confirmation, updates the rates, stores "Sí" in the ini file and announces the end, so the
 * answers must be scripted in guion beforehand. The stored setting changes the wording of the
 * question on later runs but does not block them. A No or a failed update leaves both the rates
 * and the setting as they were.
 */
#include "entries/cambiar_tipo_iva.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "../shell/hogar_temporal.h"

namespace tesmira::pruebas {
namespace {

using entries::CambiarTipoIVA;

// Only the common tail of the question: a first run puts "¿Desea realizar " before it, a later one
// "¿Desea realizar de nuevo ". esperarMensaje accepts such a fragment.
const char* kPregunta = "la conversión de tipos de IVA para TODOS los clientes?";
const char* kFin = "La conversión de los tipos de IVA/Recargo equivalencia ha finalizado.";

// Customers of two taxpayers with rates that must change and rates that must not.
class CambiarTipoIVATest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::DbGen = &datos.gen();
        shell::DbApl = &datos.apl();
        struct Fila {
            const char* codigo;
            int contador;
            double iva, recargo;
        };
        // Rates 18 and 8 become 21 and 10, surcharges 4 and 1 become 5.2 and 1.4. Rows 4 and 5
        // hold values that match no old rate exactly. Row 6 has a VAT rate of 4, which must not be
        // taken for the surcharge of 4.
        const Fila filas[] = {{"A1", 1, 18, 4},   {"A1", 2, 8, 1},    {"B2", 3, 18, 0},
                              {"B2", 4, 18.5, 0.5}, {"B2", 5, 16, 1.4}, {"A1", 6, 4, 5.2}};
        for (const Fila& f : filas)
            datos.apl().execute("INSERT INTO " + datos.apl().table("ClientesProveedores") +
                                    " (Codigo, Contador, Nif, Nombre, PorcentajeIVA, PorcentajeRecargo) "
                                    "VALUES (?, ?, 'B1', 'X', ?, ?)",
                                {f.codigo, f.contador, f.iva, f.recargo});
    }
    // The global pointers refer to databases owned by datos, so they are cleared before the
    // fixture's members are destroyed.
    void TearDown() override { shell::DbGen = shell::DbApl = nullptr; }

    // "contador:iva/recargo" of every row, in Contador order.
    QStringList tipos() {
        QStringList r;
        db::Recordset rs = datos.apl().openRecordset(
            "SELECT Contador, PorcentajeIVA, PorcentajeRecargo FROM ClientesProveedores ORDER BY Contador");
        // aTextoDecimal gives a decimal point and no trailing zeros, hence "21/5.2" in the
        // expected lists.
        for (; !rs.eof(); rs.moveNext())
            r << QString("%1:%2/%3")
                     .arg(rs.value(0).toInt())
                     .arg(rs.value(1).toMoneda().aTextoDecimal())
                     .arg(rs.value(2).toMoneda().aTextoDecimal());
        return r;
    }
    static QString ajuste() { return shell::LeerIni(shell::FicheroIni, "CambiarTipoIVA", "QOR"); }

    // Declaration order matters: instalado takes guion by name and so must come after it, and
    // hogar, built first, is destroyed last.
    HogarTemporal hogar;
    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

TEST_F(CambiarTipoIVATest, ConvierteSoloLosTiposAntiguosExactosDeTodosLosContribuyentes) {
    ASSERT_EQ(ajuste(), "");
    guion.esperarMensaje(QString("¿Desea realizar la conversión") , Respuesta::Si);
    guion.esperarMensaje(kFin);
    CambiarTipoIVA v;
    v.ponerTag("M");
    EXPECT_EQ(v.windowTitle(), "Cambio tipos IVA");
    EXPECT_EQ(v.cLbOper->text(), "Proceso para cambiar los tipos de IVA ...");
    EXPECT_FALSE(v.cCmOp[0]->isVisibleTo(&v));
    v.Form_Activate();
    ASSERT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].texto, QString("¿Desea realizar ") + kPregunta);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Cambio tipos IVA");
    EXPECT_EQ(guion.mostrados()[0].botones, ui::Botones::SiNo);
    EXPECT_EQ(guion.mostrados()[1].titulo, "Cambio tipos IVA/Recargo");
    // Rows 1 and 2 belong to A1 and row 3 to B2, so the update is not limited to one taxpayer.
    EXPECT_EQ(tipos(), QStringList({"1:21/5.2", "2:10/1.4", "3:21/0", "4:18.5/0.5", "5:16/1.4", "6:4/5.2"}));
    EXPECT_EQ(ajuste(), "Sí");
    EXPECT_EQ(v.result(), QDialog::Accepted);
}

TEST_F(CambiarTipoIVATest, LaSegundaVezPreguntaDeNuevoYNoCambiaNadaMas) {
    guion.esperarMensaje("¿Desea realizar la", Respuesta::Si);
    guion.esperarMensaje(kFin);
    CambiarTipoIVA().Form_Activate();
    const QStringList trasLaPrimera = tipos();
    guion.esperarMensaje(QString("¿Desea realizar de nuevo ") + kPregunta, Respuesta::Si);
    guion.esperarMensaje(kFin);
    CambiarTipoIVA().Form_Activate();
    // Running twice is harmless to the data because none of the new values (21, 10, 5.2, 1.4) is
    // itself an old value due for conversion.
    EXPECT_EQ(tipos(), trasLaPrimera);
}

TEST_F(CambiarTipoIVATest, ConNoNadaCambiaNiElAjuste) {
    const QStringList antes = tipos();
    guion.esperarMensaje(kPregunta, Respuesta::No);
    CambiarTipoIVA().Form_Activate();
    EXPECT_EQ(tipos(), antes);
    EXPECT_EQ(ajuste(), "");
    // An earlier "Sí" stays as it was, too.
    shell::GrabarIni(shell::FicheroIni, "CambiarTipoIVA", "QOR", "Sí");
    guion.esperarMensaje(" de nuevo ", Respuesta::No);
    CambiarTipoIVA().Form_Activate();
    EXPECT_EQ(ajuste(), "Sí");
    EXPECT_EQ(tipos(), antes);
}

// The trigger fires only for updates that name PorcentajeRecargo, so the VAT updates go through
// first. RAISE(ABORT) undoes just the failing statement; the earlier changes disappear only if the
// conversion rolls back its own transaction.
TEST_F(CambiarTipoIVATest, UnaConversionQueFallaNoDejaNadaCambiadoNiElAjuste) {
    // The third update (surcharge 4 -> 5,2) is refused after the first two ran.
    datos.apl().execute("CREATE TRIGGER apl.falla BEFORE UPDATE OF PorcentajeRecargo ON ClientesProveedores "
                        "BEGIN SELECT RAISE(ABORT, 'escritura rechazada'); END");
    const QStringList antes = tipos();
    QStringList rutinas;
    // Records which module and routine reported the error, then dismisses the window.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& e) {
        rutinas << e.LbMsg[1]->text() + "/" + e.LbMsg[2]->text();
        e.reject();
    });
    guion.esperarMensaje(kPregunta, Respuesta::Si);
    CambiarTipoIVA v;
    v.Form_Activate();
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutinas, QStringList{"CambiarTipoIVA/IniProceso()"});
    EXPECT_EQ(tipos(), antes);
    EXPECT_EQ(ajuste(), "");
    // No transaction may stay open after the failure, or later work on this workspace would run
    // inside it.
    EXPECT_EQ(datos.ws().transactionLevel(), 0);
    EXPECT_FALSE(v.cLbOper->isVisibleTo(&v));
    EXPECT_TRUE(v.cCmOp[0]->isEnabled());
    for (const DialogoMostrado& d : guion.mostrados()) EXPECT_NE(d.texto, kFin);
}

}  // namespace
}  // namespace tesmira::pruebas
