/*
 * Drives the movement limits dialog through real key presses and clicks, against a database seeded
 * for each test. Every dialog gets its tag, is shown and waited for until active, because the
 * checks on focus mean nothing before that. What the user enters travels from the fields to the
 * accept button and ends as one text with bars in shell::ValorRetorno, while the chosen side goes
 * to the global LadoListado. Messages are announced to guion before the action that raises them,
 * and handlers for modal pick lists are armed before the key that opens the list.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "entorno_listados.h"
#include "listings/limites_mov.h"
#include "maintenance/brw_mnt.h"
#include "shell/ajustes.h"
#include "support/rotulos_cortados.h"

namespace tesmira::pruebas {
namespace {

using listados::LimitesMov;

// A1: two concepts per side, one direct activity (counter 3), one supplier
// (counter 7). B2: no concepts, no activities.
class LimitesMovTest : public EntornoListados {
protected:
    // The base SetUp comes first because it makes the databases that datos hands out. The ini
    // entry written last is what fills the code box with A1 when a dialog opens. The second
    // surname and name of B2 are single spaces, which is why its full name later reads "OTRO" and
    // two spaces, with no comma.
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1), ('B2', '87654321X', 'OTRO', ' ', ' ', 1)");
        sql(apl, "INSERT INTO " + apl.table("Conceptos") +
                     " (Codigo, DescripcionIngreso3, DescripcionGasto3, DescripcionGasto18) VALUES "
                     "('A1', 'VENTAS', 'COMPRAS', 'SUMINISTROS')");
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A1', 3, '6519', 'TIENDA', 'G')");
        sql(apl, "INSERT INTO " + apl.table("ClientesProveedores") +
                     " (Codigo, Contador, Nif, Nombre) VALUES ('A1', 7, 'B12345678', 'PROVEEDOR UNO')");
        abrirContribuyentes();
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }

    // The tag selects the book, and so the title and the captions, and is set before the window is
    // shown. A failed ASSERT here leaves only this helper; the calling test carries on.
    void abrir(LimitesMov& d, const QString& tag) {
        d.ponerTag(tag);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    static void intro(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // Replaces the content through key events, so the field's own key handling takes part, which
    // ponerTexto is not used to test. With an empty t the Backspace alone leaves the field blank.
    static void escribir(QLineEdit* c, const QString& t) {
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, t);
    }
    // The first activity of the picker, taken with Enter on field 1.
    static void elegirActividad(LimitesMov& d) {
        // The handler has to be armed before Enter is sent: the browse is modal, so the key press
        // does not return until RetornaValor has closed it.
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            EXPECT_EQ(b.windowTitle(), "Búsqueda de Actividades");
            EXPECT_EQ(b.filas(), 1);
            b.situarEn(0);
            b.RetornaValor();
        });
        intro(d.Cmp(1));
        volver(d);
    }
    // Back from a modal pick list, once the dialog is active again.
    // (The offscreen platform does not give the activation back by itself.)
    static void volver(LimitesMov& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Runs what is still queued, so that callers see the focus where it finally rests.
        QCoreApplication::processEvents();
    }
    // Code confirmed and activity chosen: the focus is on the concept.
    void hastaConcepto(LimitesMov& d) {
        // Needs a code in field 0 that has exactly one activity, as A1 does, because
        // elegirActividad expects a single row. It leaves the focus on field 2.
        intro(d.Cmp(0));
        ASSERT_EQ(foco(), d.Cmp(1));
        elegirActividad(d);
        ASSERT_EQ(foco(), d.Cmp(2));
    }
};

// Fills the whole form with the keyboard only, once for each of three tags. The tag changes the
// title and the two side captions, but the answer is the same for all three.
TEST_F(LimitesMovTest, RespuestaPorModoConElTeclado) {
    struct Caso {
        const char *tag, *op0, *op1, *titulo;
    };
    for (const Caso c : {Caso{"LR", "EMITIDAS", "RECIBIDAS", "Límites listado - Registro de Facturas Emitidas"},
                         Caso{"VC", "VENTAS", "COMPRAS", "Límites listado - Registro de Ventas"},
                         Caso{"D", "INGRESOS", "GASTOS", "Límites listado - Diario de Ingresos"}}) {
        SCOPED_TRACE(c.tag);
        // Side and answer are globals that outlive a dialog. Without clearing them, the values
        // left by the previous tag could satisfy the checks at the end of this round.
        listados::LadoListado.clear();
        shell::limpiarValorRetorno();
        LimitesMov d;
        abrir(d, c.tag);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(d.Op[0]->text(), c.op0);
        EXPECT_EQ(d.Op[1]->text(), c.op1);
        EXPECT_FALSE(d.ChExcel->isChecked());
        EXPECT_EQ(d.Cmp(0)->text(), "A1");
        EXPECT_EQ(foco(), d.Cmp(0));
        EXPECT_TRUE(d.ImBrw[0]->isVisible());
        hastaConcepto(d);
        EXPECT_EQ(d.Cmp(6)->text(), "GARCIA LOPEZ, ANA");
        EXPECT_EQ(d.Cmp(7)->text(), "TIENDA");
        EXPECT_TRUE(d.ImBrw[1]->isVisible());
        EXPECT_FALSE(d.ImBrw[0]->isVisible());
        // Concept and counterpart may stay empty: Enter just moves on. An empty start date is
        // different, as Enter fills in 01/01.
        intro(d.Cmp(2));
        EXPECT_EQ(foco(), d.Cmp(3));
        intro(d.Cmp(3));
        EXPECT_EQ(foco(), d.Cmp(4));
        intro(d.Cmp(4));
        EXPECT_EQ(d.Cmp(4)->text(), "01/01");
        EXPECT_EQ(foco(), d.Cmp(5));
        QTest::keyClicks(d.Cmp(5), "3103");
        intro(d.Cmp(5));
        EXPECT_EQ(d.Cmp(5)->text(), "31/03");
        EXPECT_EQ(foco(), d.CmOp[1]);
        // Space presses the button that has the focus, so this accepts the dialog without the
        // mouse.
        QTest::keyClick(d.CmOp[1], Qt::Key_Space);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The fields in order are code, activity type, activity counter, first day, last day,
        // activity name, concept, NIF, counterpart counter, epigraph and workbook flag. The boxes
        // hold only day and month; 31/03 leaves as 31-03-2024. Skipped concept and NIF stay as
        // empty fields, so the positions after them do not shift.
        EXPECT_EQ(shell::ValorRetorno().toString(), "A1|D|3|01-01-2024|31-03-2024|TIENDA|||0|6519|0");
        EXPECT_EQ(listados::LadoListado, "I");
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// The limits dialog of every book as the program shows it: its captions read whole.
TEST_F(LimitesMovTest, NingunRotuloCortado) {
    // Declared ahead of the loop so that it is in force while each dialog is built, shown and
    // measured.
    AjusteComoElPrograma ajuste;
    for (const char* tag : {"LR", "VC", "D"}) {
        LimitesMov d;
        abrir(d, tag);
        QCoreApplication::processEvents();
        EXPECT_EQ(RotulosCortados(d), QStringList()) << tag;
        d.reject();
    }
}

// Each row gives the field, the keys typed, the text that must remain and whether a refusal is
// due. An empty start becomes 01/01 and an empty end 31/12. 2902 is accepted because 2024 is a
// leap year, while 3002 and 3104 name days that do not exist, so the box is emptied and keeps the
// focus.
TEST_F(LimitesMovTest, DiaYMesAlPulsarIntro) {
    struct Caso {
        int campo;
        const char *tecleado, *queda;
        bool rehusado;
    };
    const Caso casos[] = {{4, "3103", "31/03", false}, {4, "", "01/01", false}, {5, "", "31/12", false},
                          {5, "0102", "01/02", false}, {4, "3002", "", true},    {5, "2902", "29/02", false},
                          {5, "3104", "", true}};
    LimitesMov d;
    abrir(d, "LR");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        // The rows jump between fields 4 and 5, so the focus is placed by hand instead of relying
        // on where the previous Enter left it.
        d.focoCampo(c.campo);
        escribir(d.Cmp(c.campo), c.tecleado);
        if (c.rehusado) guion.esperarMensaje("La fecha es incorrecta. ");
        intro(d.Cmp(c.campo));
        EXPECT_EQ(d.Cmp(c.campo)->text(), c.queda);
        // An accepted start date leads to the end date, and an accepted end date to the accept
        // button. The cast gives both arms of the conditional a common pointer type.
        EXPECT_EQ(foco(), c.rehusado ? d.Cmp(c.campo) : (c.campo == 4 ? d.Cmp(5) : static_cast<QWidget*>(d.CmOp[1])));
        EXPECT_EQ(guion.pendientes(), 0);
    }
    // With a slash and three characters the parts are padded to two digits. The second argument is
    // returned for an empty text only; an impossible date such as 3102 gives an empty string, not
    // the default.
    EXPECT_EQ(listados::NormalizarDiaMes("5/3", "01/01"), "05/03");
    EXPECT_EQ(listados::NormalizarDiaMes("31/3", "01/01"), "");  // four characters are day and month
    EXPECT_EQ(listados::NormalizarDiaMes("", "31/12"), "31/12");
    EXPECT_EQ(listados::NormalizarDiaMes("3102", "01/01"), "");
}

// The steps build on one another: each mends what the previous message complained about and leaves
// the next fault in place. This pins the order of the checks, so reordering the table or the
// dialog's validation breaks it.
TEST_F(LimitesMovTest, ComprobacionesDeAceptarEnOrdenConSuFoco) {
    LimitesMov d;
    abrir(d, "LR");
    struct Paso {
        std::function<void()> preparar;
        const char* mensaje;
        int foco;
    };
    // The activity is set by hand here: its name goes in field 7 and its counter in that field's
    // Tag property. Concepts 16 and 21 lie one above the limits of their sides, 15 and 20, and 20
    // itself then passes. The last step has two valid dates, but 01/04 comes after 31/03.
    const std::vector<Paso> pasos = {
        {[&] { d.ponerTexto(0, "ZZ"); }, "El código no existe.", 0},
        {[&] { d.ponerTexto(0, "A1"); d.ponerTexto(1, ""); }, "El tipo de actividad ha de estar informado.", 1},
        {[&] { d.ponerTexto(1, "Directa"); }, "No se ha seleccionado ninguna actividad.", 1},
        {[&] { d.ponerTexto(7, "TIENDA"); d.Cmp(7)->setProperty("Tag", "3"); d.ponerTexto(2, "16"); },
         "El número concepto de ingreso no puede ser mayor de 15.", 2},
        {[&] { QTest::mouseClick(d.Op[1], Qt::LeftButton); d.ponerTexto(2, "21"); },
         "El número concepto de gasto no puede ser mayor de 20.", 2},
        {[&] { d.ponerTexto(2, "20"); }, "La fecha inicial no es correcta.", 4},
        {[&] { d.ponerTexto(4, "01/04"); }, "La fecha final no es correcta.", 5},
        {[&] { d.ponerTexto(5, "31/03"); }, "La fecha inicial no puede ser mayor que la fecha final.", 4},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.mensaje);
        p.preparar();
        guion.esperarMensaje(QString::fromUtf8(p.mensaje));
        QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(guion.mostrados().back().titulo, "Validar");
        EXPECT_EQ(foco(), d.Cmp(p.foco));
        EXPECT_TRUE(d.isVisible());
    }
    // Eight refusals give three beeps in total, so a beep does not go with every message.
    EXPECT_EQ(guion.pitidos(), 3);
    d.ponerTexto(4, "01/01");
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    // The 3 comes from the Tag set by hand and the D from "Directa". The epigraph is empty because
    // no activity was taken from the picker.
    EXPECT_EQ(shell::ValorRetorno().toString(), "A1|D|3|01-01-2024|31-03-2024|TIENDA|20||0||0");
    EXPECT_EQ(listados::LadoListado, "G");
}

// Follows ContadorCliPro through its life: set by the pick list, used by Enter in preference to
// the NIF typed, and reset to 0 when the code is confirmed again.
TEST_F(LimitesMovTest, ContrapartidaElegidaSeBuscaPorContador) {
    LimitesMov d;
    abrir(d, "LR");
    hastaConcepto(d);
    intro(d.Cmp(2));
    ASSERT_EQ(foco(), d.Cmp(3));
    EXPECT_TRUE(d.ImBrw[2]->isVisible());
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        b.situarEn(0);
        b.RetornaValor();
    });
    QTest::keyClick(d.Cmp(3), Qt::Key_L, Qt::ControlModifier);
    volver(d);
    EXPECT_EQ(d.Cmp(3)->text(), "B12345678");
    EXPECT_EQ(d.ContadorCliPro, 7);
    // Picking fills in the NIF and the counter only; the name waits until Enter confirms the
    // field.
    EXPECT_EQ(d.Cmp(9)->text(), "");
    // A NIF that no counterpart has is still found through the counter picked.
    escribir(d.Cmp(3), "B99999999");
    intro(d.Cmp(3));
    EXPECT_EQ(d.Cmp(9)->text(), "PROVEEDOR UNO");
    EXPECT_EQ(foco(), d.Cmp(4));
    // Confirming the code again forgets the counter: the NIF is then looked up.
    d.focoCampo(0);
    intro(d.Cmp(0));
    EXPECT_EQ(d.ContadorCliPro, 0);
    d.focoCampo(3);
    // The box still holds B99999999. With the counter at 0 it is looked up by NIF, not found, and
    // cleared.
    guion.esperarMensaje("El Nif del cliente/Proveedor no existe");
    intro(d.Cmp(3));
    EXPECT_EQ(d.Cmp(3)->text(), "");
    EXPECT_EQ(foco(), d.Cmp(3));
    escribir(d.Cmp(3), "B12345678");
    intro(d.Cmp(3));
    EXPECT_EQ(foco(), d.Cmp(4));
    d.ponerTexto(4, "01/01");
    d.ponerTexto(5, "31/12");
    QTest::keyClick(d.ChExcel, Qt::Key_Space);
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    // Typing the NIF does not set the counter again, so that field is 0 although the counterpart
    // exists. The final 1 is the ticked workbook box.
    EXPECT_EQ(shell::ValorRetorno().toString(), "A1|D|3|01-01-2024|31-12-2024|TIENDA||B12345678|0|6519|1");
}

// The concepts are read when the code is confirmed, for the side chosen at that moment. Changing
// side afterwards does not read them again, but the highest number allowed does follow the new
// side.
TEST_F(LimitesMovTest, ConceptosDelLadoElegidoAlConfirmarElCodigo) {
    LimitesMov d;
    abrir(d, "LR");
    QTest::mouseClick(d.Op[1], Qt::LeftButton);
    EXPECT_EQ(listados::LadoListado, "G");
    EXPECT_EQ(d.windowTitle(), "Límites listado - Registro de Facturas Recibidas");
    EXPECT_EQ(foco(), d.Cmp(0));  // the option sends the focus back
    hastaConcepto(d);
    QTest::mouseClick(d.Op[0], Qt::LeftButton);
    EXPECT_EQ(foco(), d.Cmp(2));
    QTest::keyClicks(d.Cmp(2), "3");
    intro(d.Cmp(2));
    EXPECT_EQ(d.Cmp(8)->text(), "COMPRAS");  // read while the expenses side was chosen
    EXPECT_EQ(foco(), d.Cmp(3));
    // The list of the concepts read; the 18th is taken from it.
    d.focoCampo(2);
    QTest::keyClick(d.Cmp(2), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(d.List1->isVisible());
    // Only concepts 3 and 18 have a description on the expenses side of A1, and the list leaves
    // out the blank ones.
    ASSERT_EQ(d.List1->count(), 2);
    EXPECT_EQ(d.List1->item(0)->text(), "03-  COMPRAS");
    EXPECT_EQ(d.List1->item(1)->text(), "18-  SUMINISTROS");
    QTest::keyClick(d.List1, Qt::Key_Down);
    QTest::keyClick(d.List1, Qt::Key_Return);
    EXPECT_FALSE(d.List1->isVisible());
    EXPECT_EQ(d.Cmp(2)->text(), "18");
    EXPECT_EQ(d.Cmp(8)->text(), "SUMINISTROS");
    EXPECT_EQ(foco(), d.Cmp(3));
    // A concept typed above the side's limit is refused and left as "0".
    d.focoCampo(2);
    escribir(d.Cmp(2), "16");
    // The list still holds expenses, where 18 was just taken, yet typed numbers are held to the
    // income limit of 15. Number 5 is within that limit and fails for another reason: it has no
    // description among the concepts read.
    guion.esperarMensaje("El número de concepto ha de estar comprendido entre 0 y 15.");
    intro(d.Cmp(2));
    EXPECT_EQ(d.Cmp(2)->text(), "0");
    EXPECT_EQ(foco(), d.Cmp(2));
    escribir(d.Cmp(2), "5");
    guion.esperarMensaje(" Codigo de Concepto no existe.");
    intro(d.Cmp(2));
    EXPECT_EQ(d.Cmp(2)->text(), "0");
}

// A code without concepts still brings up its name and lets the focus move on after the message.
// The activity field then has nothing to offer: it shows a message in place of the browse and
// keeps the focus.
TEST_F(LimitesMovTest, CodigoSinConceptosNiActividades) {
    LimitesMov d;
    abrir(d, "LR");
    escribir(d.Cmp(0), "B2");
    guion.esperarMensaje("El contribuyente B2 no tinen conceptos dados de alta.");
    intro(d.Cmp(0));
    EXPECT_EQ(d.Cmp(6)->text(), "OTRO  ");
    EXPECT_EQ(foco(), d.Cmp(1));
    guion.esperarMensaje("No existe información a presentar.");
    intro(d.Cmp(1));
    EXPECT_EQ(guion.mostrados().back().titulo, "Buscar");
    EXPECT_EQ(foco(), d.Cmp(1));
    // A blank code only beeps; an unknown one says so.
    escribir(d.Cmp(0), "");
    intro(d.Cmp(0));
    EXPECT_EQ(guion.pitidos(), 1);
    escribir(d.Cmp(0), "Q9");
    guion.esperarMensaje("El código no existe.");
    intro(d.Cmp(0));
    // The code box drops what a code cannot hold.
    escribir(d.Cmp(0), "a.b*");
    // The ñ has no plain ASCII key for keyClicks to send, so it goes in as a key event that
    // carries its text. It is kept, while the dot and the asterisk are dropped.
    QTest::sendKeyEvent(QTest::Click, d.Cmp(0), Qt::Key_unknown, QStringLiteral("ñ"), Qt::NoModifier);
    EXPECT_EQ(d.Cmp(0)->text(), "abñ");
    QTest::keyClick(d.Cmp(0), Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Escape leaves the answer empty, which is how a caller can tell a cancelled dialog from an
    // accepted one.
    EXPECT_TRUE(shell::ValorRetorno().toString().isEmpty());
}

}  // namespace
}  // namespace tesmira::pruebas
