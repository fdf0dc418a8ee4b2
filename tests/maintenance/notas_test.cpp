// The notes window: the taxpayer's notes ("NOTA") and the incident report of the
// support export ("EXPO") with its checks and its answer text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "maintenance/notas.h"
#include "maintenance/ventana_mnt.h"
#include "mnt_prueba.h"
#include "shell/estado_dialogos.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::ComprobarExportacion;

const QString kMotivo = "Se ha de informar algún motivo o incidencia para exportar \r\nel código del Contribuyente.";
const QString kPersona = "Se ha de informar la persona de contacto.";
const QString kContacto = "Se ha de informar un teléfono o correo electrónico de contacto.";

// The checks run in a fixed order, text, person, contact, and stop at the first that fails,
// leaving the report empty. campoFoco is the number of the window field to correct: 0 the text, 3
// the person, 1 the phone, and -1 when nothing is refused.
TEST(NotasExportacion, ChecksInOrderAndTheReport) {
    struct Caso {
        const char *texto, *persona, *telefono, *email;
        QString mensaje;
        int foco;
        QString informe;
    };
    // Blanks count as empty and values are trimmed. One contact is enough. Labels are padded to
    // ten characters. An EMAIL line is followed by a blank line, while a report with the phone
    // alone goes straight on to the text.
    const Caso casos[] = {
        {"   \n  ", "Ana", "600", "", kMotivo, 0, {}},
        {"Falla el 303", "  ", "600", "", kPersona, 3, {}},
        {"Falla el 303", "Ana", "  ", " ", kContacto, 1, {}},
        {" Falla el 303 ", " Ana ", "", "ana@correo.es", {}, -1,
         "PERSONA:  Ana\r\nEMAIL:    ana@correo.es\r\n\r\nFalla el 303"},
        {"Falla", "Ana", "600111222", "", {}, -1, "PERSONA:  Ana\r\nTELEFONO: 600111222\r\nFalla"},
        {"Falla", "Ana", "600111222", "a@b.es", {}, -1,
         "PERSONA:  Ana\r\nTELEFONO: 600111222\r\nEMAIL:    a@b.es\r\n\r\nFalla"},
    };
    for (const Caso& c : casos) {
        const mnt::ComprobacionExportacion r = ComprobarExportacion(c.texto, c.persona, c.telefono, c.email);
        EXPECT_EQ(r.mensaje, c.mensaje) << c.texto << "|" << c.persona;
        EXPECT_EQ(r.campoFoco, c.foco) << c.texto << "|" << c.persona;
        EXPECT_EQ(r.valorRetorno, c.informe) << c.texto << "|" << c.persona;
    }
}

// `entrada` is not handed to Notas, which still reads its fields and writes back to it, so that
// window must exist before a Notas is activated. Field 0 gives the code for the title and field 20
// the notes.
class NotasVentana : public ::testing::Test {
protected:
    void SetUp() override {
        mnt::DisenoMnt d;
        d.lbCod = false;
        d.lbCodigo = true;
        entrada = std::make_unique<mnt::VentanaMnt>("EntradaDatos", nullptr, d);
        entrada->ponerTexto(0, "A01");
        entrada->ponerTexto(20, "Llamar en enero");
        // Starts unmarked, so a mark seen later comes from Notas.
        entrada->ponerMarcaCambios(false);
    }

    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    std::unique_ptr<mnt::VentanaMnt> entrada;
};

TEST_F(NotasVentana, NotesAreShownAndSalirChangesNothing) {
    mnt::Notas n;
    n.ponerTag("NOTA");
    n.Form_Activate();
    EXPECT_EQ(n.windowTitle(), "Anotar - A01");
    EXPECT_EQ(n.Cmp0->toPlainText(), "Llamar en enero");
    // isHidden() tells the fields apart although the window is not shown here; isVisible() would
    // be false for them all.
    EXPECT_TRUE(n.Cmp3->isHidden());
    n.Cmp0->setPlainText("otra cosa");
    n.Salir();
    EXPECT_EQ(entrada->texto(20), "Llamar en enero");
    EXPECT_FALSE(entrada->MarcaCambios());
}

// Emptying the notes is a change like any other. Accepting the same text leaves the mark unset,
// though the dialog still ends as Accepted.
TEST_F(NotasVentana, AcceptedNotesMarkTheWindowOnlyWhenTheyDiffer) {
    struct Caso {
        QString texto;
        bool marca;
    };
    for (const Caso& c : {Caso{"Llamar en enero", false}, Caso{"Llamar en febrero", true}, Caso{"", true}}) {
        entrada->ponerTexto(20, "Llamar en enero");
        entrada->ponerMarcaCambios(false);
        mnt::Notas n;
        n.ponerTag("NOTA");
        n.Form_Activate();
        n.Cmp0->setPlainText(c.texto);
        n.Aceptar();
        EXPECT_EQ(n.result(), QDialog::Accepted);
        EXPECT_EQ(entrada->texto(20), c.texto);
        EXPECT_EQ(entrada->MarcaCambios(), c.marca) << c.texto.toStdString();
    }
}

TEST_F(NotasVentana, ExportRefusesWithTheMessageAndFocusThenAnswers) {
    // An answer left by an earlier window must not pass for this one's.
    shell::ponerValorRetorno(QStringLiteral("viejo"));
    mnt::Notas n;
    n.setWindowTitle("Exportar los datos del Contribuyente - A01");
    n.ponerTag("EXPO");
    // Shown and made active, since hasFocus() is false in an inactive window.
    activar(n);
    EXPECT_EQ(shell::ValorRetorno().toString(), "");  // cleared on activation
    EXPECT_EQ(n.Lb0->text(), "Informe las incidencias o el motivo de la exportación");
    EXPECT_FALSE(n.Cmp3->isHidden());
    EXPECT_EQ(n.Cmp0->font().family(), "Courier New");

    n.Cmp0->setPlainText("   ");
    guion.esperarMensaje(kMotivo);
    n.Aceptar();
    EXPECT_EQ(guion.mostrados().back().titulo, "Exportar un código");
    EXPECT_TRUE(n.Cmp0->hasFocus());
    EXPECT_TRUE(n.isVisible());

    // Text and person now pass, so the contact check is reached and the focus goes to the phone,
    // field 1.
    n.Cmp0->setPlainText("  No cuadra el 303  ");
    n.Cmp3->setText("  Ana  ");
    guion.esperarMensaje(kContacto);
    n.Aceptar();
    EXPECT_TRUE(n.Cmp1->hasFocus());
    EXPECT_EQ(n.Cmp3->text(), "Ana");  // trimmed in place
    EXPECT_EQ(shell::ValorRetorno().toString(), "");

    n.Cmp2->setText("ana@correo.es");
    n.Aceptar();
    EXPECT_EQ(n.result(), QDialog::Accepted);
    EXPECT_EQ(shell::ValorRetorno().toString(), "PERSONA:  Ana\r\nEMAIL:    ana@correo.es\r\n\r\nNo cuadra el 303");
    // The answer is global and this fixture has no TearDown, so the test empties it itself.
    shell::limpiarValorRetorno();
}

// The fields would pass the three checks, so the empty answer is due to Escape and not to a
// refusal.
TEST_F(NotasVentana, EscapeInExportLeavesTheAnswerEmpty) {
    shell::ponerValorRetorno(QStringLiteral("viejo"));
    mnt::Notas n;
    n.ponerTag("EXPO");
    activar(n);
    n.Cmp0->setPlainText("Motivo");
    n.Cmp3->setText("Ana");
    n.Cmp1->setText("600");
    pulsar(n.Cmp1, Qt::Key_Escape);
    EXPECT_EQ(n.result(), QDialog::Rejected);
    EXPECT_FALSE(n.isVisible());
    EXPECT_EQ(shell::ValorRetorno().toString(), "");
}

TEST_F(NotasVentana, CtrlAAcceptsAndEnterMovesOnInTheContactFields) {
    mnt::Notas n;
    n.ponerTag("EXPO");
    activar(n);
    n.Cmp3->setFocus();
    QApplication::processEvents();
    pulsar(n.Cmp3, Qt::Key_Return);
    EXPECT_TRUE(n.Cmp1->hasFocus());
    n.Cmp0->setPlainText("Motivo");
    n.Cmp3->setText("Ana");
    n.Cmp1->setText("600");
    // The window takes Ctrl+A before the line edit can use it to select its text.
    pulsar(n.Cmp1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(n.result(), QDialog::Accepted);
    EXPECT_EQ(shell::ValorRetorno().toString(), "PERSONA:  Ana\r\nTELEFONO: 600\r\nMotivo");
    shell::limpiarValorRetorno();
}

}  // namespace
}  // namespace tesmira::pruebas
