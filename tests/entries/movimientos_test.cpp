/*
 * Exercises the movement entry window from the keyboard and mouse, and checks its texts, focus and
 * the rows it stores. A normal run confirms the taxpayer code, picks an activity, gives or skips a
 * start date and so opens a set of movements, which is then filled in, browsed, saved, repeated or
 * deleted. The fixture stores one taxpayer with its concepts, activity and customer, and points
 * the program's global databases at them. Pick lists and messages are modal, so their callbacks
 * and answers are prepared before the key that opens them. The last tests check help lines and
 * code-to-text expressions without the window.
 */
#include "entries/movimientos.h"

#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "entries/buscar_mov.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/formato_mnt.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "shell/menus.h"
#include "platform/text/formato.h"
#include "support/al_aparecer.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "support/rotulos_cortados.h"
#include "platform/ui/pantalla.h"
#include "../shell/hogar_temporal.h"

namespace tesmira::pruebas {
namespace {

using entries::Movimientos;
namespace cmp = entries::cmp;

// Prepares the answer to the next pick list and returns at once; the row is chosen when the list
// appears. It therefore has to be called before the key that opens the list. Rows count from 0.
void elegirFila(int fila) {
    alAparecer<mnt::BrwMnt>([fila](mnt::BrwMnt& b) {
        b.situarEn(fila);
        b.RetornaValor();
    });
}

// Taxpayer A1 with income concept 1 "VENTAS" and expense concept 2 "COMPRAS",
// direct activity 3 (general regime), customer 7.
class MovimientosTest : public ::testing::Test {
protected:
    // The counters 3 and 7 differ from any list position, so a test can tell a stored counter from
    // a row number. The code written last to the ini file is what the window shows when it opens,
    // which is why the tests can start with Enter on the code.
    void SetUp() override {
        shell::DbGen = &datos.gen();
        shell::DbApl = &datos.apl();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        gen.execute("INSERT INTO " + gen.table("Contribuyentes") +
                    " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', 'LOPEZ', "
                    "'ANA', 1)");
        apl.execute("INSERT INTO " + apl.table("Conceptos") +
                    " (Codigo, DescripcionIngreso1, IVAIngreso1, RentaIngreso1, \"347Ingreso1\", DescripcionGasto2, "
                    "IVAGasto2, RentaGasto2, \"347Gasto2\") VALUES ('A1', 'VENTAS', 'Sí', 'Sí', 'Sí', 'COMPRAS', 'Sí', "
                    "'Sí', 'Sí')");
        apl.execute("INSERT INTO " + apl.table("Actividades Directas") +
                    " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A1', 3, '6519', 'TIENDA', 'G')");
        apl.execute("INSERT INTO " + apl.table("ClientesProveedores") +
                    " (Codigo, Contador, Nif, Nombre, Siglas, CodigoPostal, PorcentajeIVA, PorcentajeRecargo, "
                    "VolumenVentas, Baja) VALUES ('A1', 7, 'B12345678', 'CLIENTE SIETE', 'CL', '28001', 21, 0, 0, 'Sí')");
        shell::RsContribuyentes = gen.openTable("Contribuyentes", "Principal");
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }
    // Runs before the fixture's members are destroyed, so the recordset is closed while its
    // database still exists, and no global is left pointing at databases that are about to go.
    void TearDown() override {
        shell::RsContribuyentes.close();
        shell::DbGen = shell::DbApl = nullptr;
        shell::limpiarValorRetorno();
        shell::ponerTagPrincipal(QString());
    }

    // A stored movement of activity 3.
    void movimiento(const char* fecha, const char* tipo, const char* concepto, const char* clase, double total) {
        // The base is worked out backwards from a total with 21 % VAT: 121 / 1.21 = 100. The
        // concept number is 1 whatever text is given, so tests recognise a movement by its concept
        // text.
        datos.apl().execute("INSERT INTO " + datos.apl().table("Movimientos") +
                                " (Codigo, TipoActividad, NumeroActividad, Fecha, TipoIG, NumConcepto, Concepto, "
                                "ClaseMov, ImporteFactura, BaseImponible1, PorcentajeIva1, NifClienteProveedor, "
                                "ContadorClienteProveedor, NumAdqIntracomunitaria, FechaFactura) VALUES ('A1', 'D', 3, "
                                "?, ?, 1, ?, ?, ?, ?, 21, 'B12345678', 7, 0, ?)",
                            {QDate::fromString(fecha, Qt::ISODate), tipo, concepto, clase, total, total / 1.21,
                             QDate::fromString(fecha, Qt::ISODate)});
    }
    // The condition goes as it stands after WHERE; the default "1 = 1" counts the whole table.
    qint64 cuenta(const QString& tabla, const QString& donde = "1 = 1") {
        return datos.apl().openRecordset("SELECT count(*) FROM " + datos.apl().table(tabla) + " WHERE " + donde).value(0).toInt();
    }
    db::Value valor(const QString& sql) { return datos.apl().openRecordset(sql).value(0); }

    // Today is fixed at 1 June 2024 before the window shows, because new movements take their date
    // from it. The focus checks need the window to be really active, hence the wait.
    void abrir(Movimientos& v) {
        v.ponerHoy([] { return QDate(2024, 6, 1); });
        v.show();
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        QCoreApplication::processEvents();
    }
    // Back from a modal pick list or box.
    static void volver(Movimientos& v) {
        QCoreApplication::processEvents();
        v.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
        QCoreApplication::processEvents();
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    // Gives -1 when no field has the focus, for instance while it is in a drop list, so a caller
    // that passes the result on as an index needs a focused field.
    static int enFoco(Movimientos& v) {
        for (int i = 0; i < entries::kCamposMov; ++i)
            if (v.Cmp(i) && v.Cmp(i)->hasFocus()) return i;
        return -1;
    }
    // Null for a field that is not a line edit, so escribir works on text fields only.
    static QLineEdit* caja(Movimientos& v, int i) { return qobject_cast<QLineEdit*>(v.Cmp(i)); }
    // The event queue is run twice, so that work put off by the key, and work put off by that in
    // turn, is finished before the caller checks anything.
    static void tecla(Movimientos& v, int i, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(v.Cmp(i), k, m);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void intro(Movimientos& v, int i) { tecla(v, i, Qt::Key_Return); }
    // Replaces the text through real key presses, so the window's key filters and change tracking
    // see them. The field is not left: its checks wait for Enter or for an operation.
    static void escribir(Movimientos& v, int i, const QString& t) {
        QLineEdit* c = caja(v, i);
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, t);
    }
    // Code confirmed, activity 3 picked, no start date: a new movement in field 4.
    void hastaMovimiento(Movimientos& v) {
        intro(v, cmp::Codigo);
        ASSERT_EQ(foco(), v.Cmp(cmp::TipoActividad));
        elegirFila(0);
        intro(v, cmp::TipoActividad);
        volver(v);
        ASSERT_EQ(foco(), v.Cmp(cmp::FechaE));
        intro(v, cmp::FechaE);
        ASSERT_EQ(foco(), v.Cmp(cmp::TipoIG));
    }
    // Chooses row `fila` of the drop list of the focused coded field.
    static void elegirEnLista(Movimientos& v, int fila) {
        ASSERT_TRUE(v.LsCmp->isVisible());
        v.LsCmp->setCurrentRow(fila);
        QTest::keyClick(v.LsCmp, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Members are built in this order and destroyed in reverse: the temporary home is there before
    // the data and outlives it, and the script exists for as long as it is installed.
    HogarTemporal hogar;
    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

TEST_F(MovimientosTest, UnaEntradaCompletaConElTeclado) {
    Movimientos v;
    abrir(v);
    EXPECT_EQ(v.windowTitle(), "Movimientos");
    EXPECT_EQ(v.LbTitulo->text(), "Entrada de Movimientos");
    EXPECT_EQ(v.texto(cmp::Codigo), "A1");
    EXPECT_EQ(foco(), v.Cmp(cmp::Codigo));
    EXPECT_FALSE(v.Cmp(cmp::TipoIG)->isEnabled());
    EXPECT_FALSE(v.LbRepetir->isVisible());
    EXPECT_FALSE(v.botonesActivos());

    intro(v, cmp::Codigo);
    EXPECT_EQ(v.texto(cmp::Nombre), "GARCIA LOPEZ, ANA");
    EXPECT_EQ(v.texto(cmp::TipoActividad), "Directa");
    // The start date stays closed until an activity has been picked, since the movements to open
    // depend on it.
    EXPECT_FALSE(v.Cmp(cmp::FechaE)->isEnabled());
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        EXPECT_EQ(b.windowTitle(), "Búsqueda de Actividades");
        EXPECT_EQ(b.filas(), 1);
        b.situarEn(0);
        b.RetornaValor();
    });
    intro(v, cmp::TipoActividad);
    volver(v);
    EXPECT_EQ(v.texto(cmp::DesActividad), "TIENDA");
    // The field shows the description while its Tag property carries the stored counter, 3, which
    // identifies the activity.
    EXPECT_EQ(v.Cmp(cmp::DesActividad)->property("Tag").toString(), "3");
    EXPECT_TRUE(v.Cmp(cmp::FechaE)->isEnabled());
    ASSERT_EQ(foco(), v.Cmp(cmp::FechaE));

    intro(v, cmp::FechaE);
    EXPECT_TRUE(v.conjuntoAbierto());
    EXPECT_TRUE(v.contexto().MovimientoNuevo);
    EXPECT_EQ(v.texto(cmp::TipoIG), "Ingreso");
    EXPECT_EQ(v.texto(cmp::Regimen), "General");
    EXPECT_EQ(v.texto(cmp::Fecha), "01/06");
    EXPECT_EQ(v.texto(28), "21,00");
    // With the set open the code is locked, and changing it takes Ctrl+N.
    EXPECT_FALSE(v.Cmp(cmp::Codigo)->isEnabled());
    EXPECT_TRUE(v.botonesActivos());
    ASSERT_EQ(foco(), v.Cmp(cmp::TipoIG));

    intro(v, cmp::TipoIG);
    ASSERT_EQ(foco(), v.Cmp(cmp::Regimen));
    intro(v, cmp::Regimen);
    ASSERT_EQ(foco(), v.Cmp(cmp::Fecha));
    intro(v, cmp::Fecha);
    // Leaving the movement date fills in the invoice date as well, this time with the full year.
    EXPECT_EQ(v.texto(cmp::FechaFactura), "01/06/2024");
    ASSERT_EQ(foco(), v.Cmp(cmp::NumConcepto));
    EXPECT_TRUE(v.List1->isVisible());
    QTest::keyClicks(v.Cmp(cmp::NumConcepto), "1");
    intro(v, cmp::NumConcepto);
    EXPECT_EQ(v.texto(cmp::Concepto), "VENTAS");
    ASSERT_EQ(foco(), v.Cmp(cmp::Concepto));
    intro(v, cmp::Concepto);
    ASSERT_EQ(foco(), v.Cmp(cmp::Metalico));
    intro(v, cmp::Metalico);
    ASSERT_EQ(foco(), v.Cmp(cmp::FechaCobro));
    intro(v, cmp::FechaCobro);
    ASSERT_EQ(foco(), v.Cmp(cmp::Nif));

    // An unknown NIF: the counterpart is created at once, left out of nothing.
    QTest::keyClicks(v.Cmp(cmp::Nif), "b99999999");
    guion.esperarMensaje("No existe un Cliente-Proveedor con este NIF.", Respuesta::Si);
    intro(v, cmp::Nif);
    // The NIF was typed in lower case and is stored and shown in capitals.
    EXPECT_EQ(v.texto(cmp::Nif), "B99999999");
    ASSERT_EQ(foco(), v.Cmp(cmp::NombreCli));
    EXPECT_EQ(cuenta("ClientesProveedores", "Nif = 'B99999999' AND Baja = 'Sí' AND VolumenVentas = 0"), 1);
    // The counter given to the new counterpart is kept, to check further down that the saved
    // movement points at it.
    const QString nuevo = v.texto(cmp::ContadorCli);
    EXPECT_NE(nuevo, "0");
    // Name, initials and the address down to the province are ten fields, so ten times Enter leads
    // from the name to the total. The focused field is looked up again each time.
    for (int k = 0; k < 10; ++k) intro(v, enFoco(v));
    ASSERT_EQ(foco(), v.Cmp(cmp::Total));

    QTest::keyClicks(v.Cmp(cmp::Total), "121");
    intro(v, cmp::Total);
    // 121 at 21 % is split into 100 of base and 21 of quota.
    EXPECT_EQ(v.texto(29), "100,00");
    EXPECT_EQ(v.texto(30), "21,00");
    EXPECT_EQ(v.texto(cmp::Total), "121,00");

    // Ctrl+G with the focus in the withholding, its edit not yet left.
    ASSERT_EQ(foco(), v.Cmp(cmp::Retencion));
    QTest::keyClicks(v.Cmp(cmp::Retencion), "0");
    tecla(v, cmp::Retencion, Qt::Key_G, Qt::ControlModifier);
    // One row with this total and counterpart shows both that it was saved and that it was saved
    // once.
    EXPECT_EQ(cuenta("Movimientos", "ImporteFactura = 121 AND ContadorClienteProveedor = " + nuevo), 1);
    EXPECT_TRUE(texto::valorMoneda(v.texto(cmp::Total)).esCero()) << v.texto(cmp::Total).toStdString();
    EXPECT_EQ(v.texto(cmp::Concepto), "");
    EXPECT_EQ(v.texto(cmp::FechaFactura), "");
    EXPECT_TRUE(v.LbRepetir->isVisible());
    EXPECT_FALSE(v.MarcaCambios());
    ASSERT_EQ(foco(), v.Cmp(cmp::TipoIG));

    // The repetition: the same movement without amounts nor invoice identity.
    tecla(v, cmp::TipoIG, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(v.texto(cmp::Concepto), "VENTAS");
    EXPECT_EQ(v.texto(cmp::Nif), "B99999999");
    EXPECT_EQ(v.texto(28), "21,00");
    EXPECT_EQ(v.texto(cmp::Total), "0,00");
    EXPECT_EQ(v.texto(29), "0,00");
    EXPECT_EQ(v.texto(30), "0,00");
    EXPECT_EQ(v.texto(cmp::FechaFactura), "");
    EXPECT_EQ(v.texto(cmp::NumeroFactura), "");
    EXPECT_FALSE(v.LbRepetir->isVisible());
    ASSERT_EQ(foco(), v.Cmp(cmp::Fecha));
    // After a repetition the fields between the date and the total are already filled in, so Enter
    // on the date goes straight to the total.
    intro(v, cmp::Fecha);
    EXPECT_EQ(foco(), v.Cmp(cmp::Total));
    // The question about the unknown NIF is the one box of the whole entry; saving and repeating
    // show none.
    EXPECT_TRUE(guion.mostrados().size() == 1);
}

TEST_F(MovimientosTest, TeclasDeLosCampos) {
    Movimientos v;
    abrir(v);
    // The code takes letters, digits, "-" and the Spanish letters only.
    escribir(v, cmp::Codigo, "a*1 ");
    for (QChar c : QString("ñ-")) {
        // The ñ goes in an event built by hand, with its text and no key code of its own, as it
        // would arrive from a Spanish keyboard.
        QKeyEvent e(QEvent::KeyPress, c == '-' ? int(Qt::Key_Minus) : int(Qt::Key_unknown), Qt::NoModifier, QString(c));
        QApplication::sendEvent(v.Cmp(cmp::Codigo), &e);
    }
    EXPECT_EQ(v.texto(cmp::Codigo), "a1ñ-");
    escribir(v, cmp::Codigo, "A1");
    // Down on the code is Enter.
    tecla(v, cmp::Codigo, Qt::Key_Down);
    EXPECT_EQ(v.texto(cmp::Nombre), "GARCIA LOPEZ, ANA");
    ASSERT_EQ(foco(), v.Cmp(cmp::TipoActividad));
    elegirFila(0);
    intro(v, cmp::TipoActividad);
    volver(v);
    ASSERT_EQ(foco(), v.Cmp(cmp::FechaE));

    QTest::keyClicks(v.Cmp(cmp::FechaE), "3002");
    guion.esperarMensaje("La fecha es incorrecta. ");
    intro(v, cmp::FechaE);
    EXPECT_EQ(v.texto(cmp::FechaE), "");
    EXPECT_EQ(foco(), v.Cmp(cmp::FechaE));
    // A valid start date with nothing from that day: the browse has nothing to show.
    QTest::keyClicks(v.Cmp(cmp::FechaE), "0503");
    guion.esperarMensaje("No existe información a presentar.");
    intro(v, cmp::FechaE);
    // Unlike the wrong date above, the valid one stays in its field, but no set is opened.
    // Clearing it is then the way to a new movement.
    EXPECT_EQ(v.texto(cmp::FechaE), "05/03");
    EXPECT_FALSE(v.conjuntoAbierto());
    EXPECT_TRUE(v.Cmp(cmp::FechaE)->isEnabled());
    EXPECT_EQ(foco(), v.Cmp(cmp::FechaE));
    escribir(v, cmp::FechaE, "");
    intro(v, cmp::FechaE);
    ASSERT_EQ(foco(), v.Cmp(cmp::TipoIG));

    // Concept 14: refused for an income, a new concept for an expense.
    v.focoCampo(cmp::NumConcepto);
    QTest::keyClicks(v.Cmp(cmp::NumConcepto), "14");
    guion.esperarMensaje("El número concepto de ingreso ha de estar comprendido entre 1 y 13.");
    intro(v, cmp::NumConcepto);
    // A refused number goes back to 0 and keeps the focus, so the next entry starts from an empty
    // concept.
    EXPECT_EQ(v.texto(cmp::NumConcepto), "0");
    EXPECT_EQ(foco(), v.Cmp(cmp::NumConcepto));
    v.focoCampo(cmp::TipoIG);
    QCoreApplication::processEvents();
    // The same number 14 is tried again as an expense, where the limit of 13 does not apply and
    // the window offers to create the concept.
    elegirEnLista(v, 1);
    EXPECT_EQ(v.texto(cmp::TipoIG), "Gasto");
    v.focoCampo(cmp::NumConcepto);
    escribir(v, cmp::NumConcepto, "14");
    guion.esperarMensaje("Codigo de Concepto no existe.", Respuesta::Si);
    intro(v, cmp::NumConcepto);
    EXPECT_EQ(v.texto(cmp::NumConcepto), "14");
    // Agreeing to the question is noted here; the text of the concept is still to be typed.
    EXPECT_EQ(v.GraConcep(), 1);
    EXPECT_EQ(foco(), v.Cmp(cmp::Concepto));

    // Enter on a blank NIF lands on the total.
    v.focoCampo(cmp::Nif);
    intro(v, cmp::Nif);
    EXPECT_EQ(foco(), v.Cmp(cmp::Total));
    // Invalid movement date.
    v.focoCampo(cmp::Fecha);
    escribir(v, cmp::Fecha, "3102");
    guion.esperarMensaje("La fecha del movimiento es incorrecta. ");
    intro(v, cmp::Fecha);
    EXPECT_EQ(v.texto(cmp::Fecha), "");
    EXPECT_EQ(foco(), v.Cmp(cmp::Fecha));
    // Every scripted message must have been shown, so a check that stayed silent fails here.
    EXPECT_EQ(guion.pendientes(), 0);
}

TEST_F(MovimientosTest, AtajosDeLaVentana) {
    movimiento("2024-01-10", "I", "VENTAS ENERO", "+", 121);
    movimiento("2024-03-05", "G", "COMPRAS MARZO", "I", 242);
    movimiento("2024-06-20", "I", "VENTAS JUNIO", "+", 363);
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        const char* concepto;  // movement shown after the key
        int pitidos;
    };
    // The cases run in order, each from where the last one ended. F8 goes to the last movement,
    // June, where F7 cannot advance and beeps; F5 goes to the first, January, where F6 beeps; F7
    // then advances to March, and F8 with Shift reaches June again.
    const Caso casos[] = {
        {Qt::Key_F8, Qt::NoModifier, "VENTAS JUNIO", 0},  {Qt::Key_F7, Qt::NoModifier, "VENTAS JUNIO", 1},
        {Qt::Key_F5, Qt::NoModifier, "VENTAS ENERO", 0},  {Qt::Key_F6, Qt::NoModifier, "VENTAS ENERO", 1},
        {Qt::Key_F7, Qt::NoModifier, "COMPRAS MARZO", 0}, {Qt::Key_F8, Qt::ShiftModifier, "VENTAS JUNIO", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.concepto);
        // The script counts beeps from the start of the test, so the difference belongs to this
        // key alone.
        const int antes = guion.pitidos();
        tecla(v, cmp::TipoIG, c.tecla, c.mods);
        EXPECT_EQ(v.texto(cmp::Concepto), c.concepto);
        EXPECT_EQ(guion.pitidos() - antes, c.pitidos);
        EXPECT_FALSE(v.contexto().MovimientoNuevo);
        EXPECT_EQ(foco(), v.Cmp(cmp::TipoIG));
    }
    EXPECT_EQ(v.texto(cmp::TipoIG), "Ingreso");
    EXPECT_EQ(v.texto(cmp::NombreCli), "CLIENTE SIETE");

    // Ctrl+B: newest first, the coded columns as text.
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        EXPECT_EQ(b.windowTitle(), "Búsqueda de Movimientos");
        ASSERT_EQ(b.filas(), 3);
        EXPECT_EQ(b.modelo()->texto(0, 0), "20-06-2024");
        EXPECT_EQ(b.modelo()->texto(1, 1), "Gasto");
        EXPECT_EQ(b.modelo()->texto(0, 1), "Ingreso");
        EXPECT_EQ(b.modelo()->texto(1, 4), "Inversión");
        EXPECT_EQ(b.modelo()->texto(0, 4), "Resto Movimientos");
        EXPECT_EQ(b.modelo()->texto(2, 5), "121,00");
        // Row 1 is March: newest first, June is row 0 and January row 2.
        b.situarEn(1);
        b.RetornaValor();
    });
    tecla(v, cmp::TipoIG, Qt::Key_B, Qt::ControlModifier);
    volver(v);
    EXPECT_EQ(v.texto(cmp::Concepto), "COMPRAS MARZO");
    EXPECT_EQ(v.texto(cmp::TipoIG), "Gasto");

}

// June is stored before March, so the order seen in the browse has to come from the query and not
// from the order of insertion.
TEST_F(MovimientosTest, FechaDeInicioListaDesdeEseDiaElMasAntiguoPrimero) {
    movimiento("2024-01-10", "I", "VENTAS ENERO", "+", 121);
    movimiento("2024-06-20", "I", "VENTAS JUNIO", "+", 363);
    movimiento("2024-03-05", "G", "COMPRAS MARZO", "I", 242);
    Movimientos v;
    abrir(v);
    intro(v, cmp::Codigo);
    elegirFila(0);
    intro(v, cmp::TipoActividad);
    volver(v);
    // Typed with its slash, which is taken the same as "0503". January falls before it, so two of
    // the three movements are listed.
    QTest::keyClicks(v.Cmp(cmp::FechaE), "05/03");
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        ASSERT_EQ(b.filas(), 2);
        EXPECT_EQ(b.modelo()->texto(0, 0), "05-03-2024");
        EXPECT_EQ(b.modelo()->texto(1, 0), "20-06-2024");
        b.situarEn(1);
        b.RetornaValor();
    });
    intro(v, cmp::FechaE);
    volver(v);
    EXPECT_EQ(v.texto(cmp::Concepto), "VENTAS JUNIO");
    EXPECT_FALSE(v.contexto().MovimientoNuevo);
    EXPECT_EQ(foco(), v.Cmp(cmp::TipoIG));
    // The set starts on that day: "Primero" is 5 March.
    tecla(v, cmp::TipoIG, Qt::Key_F5);
    EXPECT_EQ(v.texto(cmp::Concepto), "COMPRAS MARZO");
    EXPECT_EQ(v.texto(cmp::Fecha), "05/03");
}

TEST_F(MovimientosTest, PreguntaAlCerrarYAlCambiarDeCodigo) {
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    // The close box asks while a set is open, even without changes; Cancelar stays.
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Cancelar);
    v.close();
    // Events are handled after the refused close, so the window would have gone by now if the
    // answer had not been respected.
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.isVisible());
    ASSERT_EQ(guion.mostrados().back().titulo, "Salir");
    // ... and SALIR asks again (the first Esc closes the field's list).
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Cancelar);
    tecla(v, cmp::TipoIG, Qt::Key_Escape);
    // The question is still waiting after the first Esc, which proves that this key did no more
    // than close the list.
    EXPECT_EQ(guion.pendientes(), 1);
    tecla(v, cmp::TipoIG, Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(guion.pendientes(), 0);

    // A new concept agreed to, then "No" to saving: the concepts are still written.
    elegirEnLista(v, 1);
    v.focoCampo(cmp::NumConcepto);
    escribir(v, cmp::NumConcepto, "15");
    guion.esperarMensaje("Codigo de Concepto no existe.", Respuesta::Si);
    intro(v, cmp::NumConcepto);
    QTest::keyClicks(v.Cmp(cmp::Concepto), "ALQUILER");
    intro(v, cmp::Concepto);
    guion.esperarMensaje("¿ Grabar antes de cambiar de código ?", Respuesta::No);
    // The key goes to whichever field has the focus, because leaving the concept has moved it on.
    tecla(v, enFoco(v), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(guion.mostrados().back().titulo, "Nuevo Código");
    // The answer "No" discards the movement, not the concept: the concept row changes while the
    // movement table stays empty.
    EXPECT_EQ(valor("SELECT DescripcionGasto15 FROM Conceptos WHERE Codigo = 'A1'").toString(), "ALQUILER");
    EXPECT_EQ(cuenta("Movimientos"), 0);
    EXPECT_FALSE(v.conjuntoAbierto());
    EXPECT_EQ(foco(), v.Cmp(cmp::Codigo));
    EXPECT_TRUE(v.Cmp(cmp::Codigo)->isEnabled());
    EXPECT_FALSE(v.Cmp(cmp::TipoActividad)->isEnabled());
    EXPECT_EQ(v.texto(cmp::Codigo), "A1");
    EXPECT_EQ(v.texto(cmp::DesActividad), "");
    // Without a set, SALIR asks nothing.
    tecla(v, cmp::Codigo, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    // Leaving keeps the code shown in the window as the one to propose next time.
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "UltimoCodigoQOR"), "A1");
}

TEST_F(MovimientosTest, UnConceptoCreadoEnLaVentanaSeGrabaAunqueElMovimientoYaLoEste) {
    // How the movement is left after the concept was created.
    enum class Modo { CtrlG, ClicGrabar, Eliminar };
    for (Modo modo : {Modo::CtrlG, Modo::ClicGrabar, Modo::Eliminar}) {
        SCOPED_TRACE(int(modo));
        // The three rounds share one database, so concept 5 and the movements are cleared first;
        // otherwise a later round could pass on what an earlier one stored.
        datos.apl().execute("UPDATE Conceptos SET DescripcionGasto5 = NULL, IVAGasto5 = NULL");
        datos.apl().execute("DELETE FROM Movimientos");
        {
            // The window lives in its own block, so the tables are read after it has been
            // destroyed and nothing is still waiting to be written.
            Movimientos v;
            abrir(v);
            hastaMovimiento(v);
            elegirEnLista(v, 1);
            ASSERT_EQ(v.texto(cmp::TipoIG), "Gasto");
            v.focoCampo(cmp::Fecha);
            intro(v, cmp::Fecha);
            ASSERT_EQ(foco(), v.Cmp(cmp::NumConcepto));
            escribir(v, cmp::NumConcepto, "5");
            guion.esperarMensaje("¿Desea dar de alta un nuevo Concepto?", Respuesta::Si);
            intro(v, cmp::NumConcepto);
            ASSERT_EQ(foco(), v.Cmp(cmp::Concepto));
            QTest::keyClicks(v.Cmp(cmp::Concepto), "SEGUROS");
            intro(v, cmp::Concepto);
            v.focoCampo(cmp::Total);
            QTest::keyClicks(v.Cmp(cmp::Total), "121");
            intro(v, cmp::Total);
            switch (modo) {
            case Modo::CtrlG: tecla(v, enFoco(v), Qt::Key_G, Qt::ControlModifier); break;
            // LbOp[2] saves with the mouse, as Ctrl+G does with the keyboard; LbOp[0] further down
            // leaves the window.
            case Modo::ClicGrabar: QTest::mouseClick(v.LbOp[2], Qt::LeftButton); break;
            case Modo::Eliminar:
                // The new movement is dropped and the work on the code ends.
                guion.esperarMensaje("¿Eliminar el Movimiento?", Respuesta::Si);
                guion.esperarMensaje("Se han eliminado todos los Movimientos.");
                tecla(v, enFoco(v), Qt::Key_E, Qt::ControlModifier);
                break;
            }
            QCoreApplication::processEvents();
            // No change is pending any more, which is exactly the state in which the new concept
            // could be forgotten on leaving.
            EXPECT_FALSE(v.MarcaCambios());
            QTest::mouseClick(v.LbOp[0], Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_FALSE(v.isVisible());
        }
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(valor("SELECT DescripcionGasto5 FROM Conceptos WHERE Codigo = 'A1'").toString(), "SEGUROS");
        // A concept created from the window starts out as deductible for VAT.
        EXPECT_EQ(valor("SELECT IVAGasto5 FROM Conceptos WHERE Codigo = 'A1'").toString(), "Sí");
        // The concepts already there are kept.
        EXPECT_EQ(valor("SELECT DescripcionIngreso1 FROM Conceptos WHERE Codigo = 'A1'").toString(), "VENTAS");
        // The concept is written into the taxpayer's existing row, so there is still one row.
        EXPECT_EQ(cuenta("Conceptos"), 1);
        // Saving gives one movement with the new concept; deleting gives none, although the
        // concept itself is kept in all three ways.
        EXPECT_EQ(cuenta("Movimientos", "NumConcepto = 5 AND Concepto = 'SEGUROS' AND TipoIG = 'G'"),
                  modo == Modo::Eliminar ? 0 : 1);
    }
}

TEST_F(MovimientosTest, EscConUnaListaAbiertaSoloCierraLaLista) {
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    // The income/expense list opens with its field.
    ASSERT_TRUE(v.LsCmp->isVisible());
    tecla(v, cmp::TipoIG, Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(v.LsCmp->isVisible());
    EXPECT_EQ(foco(), v.Cmp(cmp::TipoIG));
    // Inside the list: back to its field, the list closed.
    v.focoCampo(cmp::Regimen);
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.LsCmp->isVisible());
    // Down moves the focus from the field into its list, so the following Esc goes to the list and
    // not to the field.
    tecla(v, cmp::Regimen, Qt::Key_Down);
    ASSERT_EQ(foco(), v.LsCmp);
    QTest::keyClick(v.LsCmp, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(v.LsCmp->isVisible());
    EXPECT_EQ(foco(), v.Cmp(cmp::Regimen));
    // The concepts list under the concept number.
    v.focoCampo(cmp::NumConcepto);
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.List1->isVisible());
    tecla(v, cmp::NumConcepto, Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(v.List1->isVisible());
    EXPECT_EQ(foco(), v.Cmp(cmp::NumConcepto));
    // None of the Esc presses so far may have asked anything, as none of them was an attempt to
    // leave.
    EXPECT_TRUE(guion.mostrados().empty());
    // With no list open Esc is SALIR.
    tecla(v, cmp::NumConcepto, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(MovimientosTest, CadaCampoConSuRotulo) {
    Movimientos v;
    abrir(v);
    // The caption of a field is the label right above its left edge.
    auto rotulo = [&v](int i) {
        const QRect c = v.Cmp(i)->geometry();
        for (QLabel* l : v.findChildren<QLabel*>("LbTitCmp"))
            if (l->x() == c.x() && l->geometry().bottom() < c.top() && c.top() - l->geometry().bottom() < 30)
                return l->text();
        return QString();
    };
    const std::pair<int, const char*> rotulos[] = {
        {0, "Código"}, {1, "Nombre"}, {2, "Actividad"}, {3, "Día/Mes"}, {4, "Ingreso / Gasto"}, {5, "Régimen"},
        {6, "Día/Mes"}, {7, "Concepto"}, {8, ""}, {9, "NIF"}, {10, "Nombre"}, {11, "Siglas"}, {12, "Domicilio"},
        {13, "Número"}, {14, "Esc."}, {15, "Piso"}, {16, "Puerta"}, {17, "Código postal"}, {18, "Municipio"},
        {19, "Provincia"}, {20, "Total Factura"}, {21, "Retención"}, {22, "Clase"}, {23, "Fecha Factura"},
        {24, "Serie"}, {25, "Número Factura"}, {26, "Número Registro"}, {27, "Descripción"}, {54, "Efectivo"},
        {28, "% IVA"}, {29, "Base Imponible"}, {30, "Cuota"}, {31, "% Rcgo."}, {32, "Cuota"}, {33, "IVA"},
        {34, "IRPF"}, {35, "347"},
    };
    // The index is printed on a mismatch, so all wrong captions show up in one run.
    for (const auto& [i, t] : rotulos) EXPECT_EQ(rotulo(i), QString::fromUtf8(t)) << i;
}

TEST_F(MovimientosTest, BorrarElUltimoMovimientoVuelveAlCodigo) {
    movimiento("2024-01-10", "I", "VENTAS ENERO", "+", 121);
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    // The window starts on a new movement, so F5 is needed to stand on the stored one before
    // deleting.
    tecla(v, cmp::TipoIG, Qt::Key_F5);
    ASSERT_EQ(v.texto(cmp::Concepto), "VENTAS ENERO");
    // The two boxes come one after the other: first the confirmation, then the notice that nothing
    // is left, which sends the window back to the code.
    guion.esperarMensaje("¿Eliminar el Movimiento?", Respuesta::Si);
    guion.esperarMensaje("Se han eliminado todos los Movimientos.");
    tecla(v, cmp::TipoIG, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(cuenta("Movimientos"), 0);
    EXPECT_EQ(foco(), v.Cmp(cmp::Codigo));
    EXPECT_FALSE(v.conjuntoAbierto());
    // With no set open the operations are off, and Ctrl+G below must beep instead of saving.
    EXPECT_FALSE(v.botonesActivos());
    // A disabled operation only beeps.
    const int antes = guion.pitidos();
    tecla(v, cmp::Codigo, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(guion.pitidos(), antes + 1);
}

TEST_F(MovimientosTest, SalirTrasUnaEntradaRehaceLosTotales) {
    {
        Movimientos v;
        abrir(v);
        hastaMovimiento(v);
        v.focoCampo(cmp::Fecha);
        intro(v, cmp::Fecha);
        QTest::keyClicks(v.Cmp(cmp::NumConcepto), "1");
        intro(v, cmp::NumConcepto);
        v.focoCampo(cmp::Nif);
        QTest::keyClicks(v.Cmp(cmp::Nif), "B12345678");
        intro(v, cmp::Nif);
        // A NIF already on file asks nothing, fills in the customer and skips the address fields
        // on the way to the total.
        ASSERT_EQ(foco(), v.Cmp(cmp::Total));
        EXPECT_EQ(v.texto(cmp::NombreCli), "CLIENTE SIETE");
        QTest::keyClicks(v.Cmp(cmp::Total), "121");
        intro(v, cmp::Total);
        tecla(v, enFoco(v), Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(cuenta("Movimientos"), 1);
        // Saving does not touch the customer's sales volume; it is still 0 here and becomes 121 on
        // leaving the window.
        EXPECT_EQ(valor("SELECT VolumenVentas FROM ClientesProveedores WHERE Contador = 7").toMoneda(), Moneda());
        ASSERT_EQ(foco(), v.Cmp(cmp::TipoIG));
        tecla(v, enFoco(v), Qt::Key_Escape);  // closes the list of the income/expense field
        tecla(v, enFoco(v), Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
    }
    EXPECT_EQ(valor("SELECT VolumenVentas FROM ClientesProveedores WHERE Contador = 7").toMoneda(),
              Moneda::desdeEntero(121));

    // "Nuevo" rebuilds them; after it, without a code, the close box writes nothing.
    datos.apl().execute("UPDATE ClientesProveedores SET VolumenVentas = 5 WHERE Contador = 7");
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    tecla(v, cmp::TipoIG, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(foco(), v.Cmp(cmp::Codigo));
    EXPECT_EQ(valor("SELECT VolumenVentas FROM ClientesProveedores WHERE Contador = 7").toMoneda(),
              Moneda::desdeEntero(121));
    datos.apl().execute("UPDATE ClientesProveedores SET VolumenVentas = 5 WHERE Contador = 7");
    // With the code blank there is no taxpayer to rebuild for, so the 5 stays and the blank code
    // is what gets remembered.
    escribir(v, cmp::Codigo, "");
    v.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(valor("SELECT VolumenVentas FROM ClientesProveedores WHERE Contador = 7").toMoneda(), Moneda::desdeEntero(5));
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "UltimoCodigoQOR"), "");
}

TEST_F(MovimientosTest, LasLineasSeRecalculanAlDejarSusCampos) {
    struct Caso {
        std::vector<int> elecciones;  // rows of the deductibility list, chosen one after the other
        const char* tipo;             // rate of line 1 afterwards
        const char* base;
    };
    // Rows: 0 "Sí", 1 "No", 2 "Ex".
    const Caso casos[] = {
        {{2}, "21,00", "100,00"},     // first change: the remembered text is blank
        {{1, 2}, "0,00", "121,00"},   // second change: the line becomes exempt
    };
    for (const Caso& c : casos) {
        // A new window for each case, because the outcome depends on whether the deductibility was
        // changed before in that same window.
        Movimientos v;
        abrir(v);
        hastaMovimiento(v);
        v.focoCampo(cmp::Total);
        QTest::keyClicks(v.Cmp(cmp::Total), "121");
        intro(v, cmp::Total);
        ASSERT_EQ(v.texto(29), "100,00");
        for (int fila : c.elecciones) {
            v.focoCampo(33);
            QCoreApplication::processEvents();
            elegirEnLista(v, fila);
            // Choosing in the list has to move the focus on, since it is on leaving the field that
            // the line is recalculated.
            ASSERT_NE(foco(), v.Cmp(33));
        }
        EXPECT_EQ(v.texto(28), c.tipo);
        EXPECT_EQ(v.texto(29), c.base);
        // The unsaved movement is dropped with the window here; no question is scripted for it.
        v.Descargar();
    }

    // Line 5: rate and base recompute its quota when left.
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    const int l5 = entries::BaseLinea(5);
    v.focoCampo(l5);
    QTest::keyClicks(v.Cmp(l5), "10");
    intro(v, l5);
    ASSERT_EQ(foco(), v.Cmp(l5 + 1));
    QTest::keyClicks(v.Cmp(l5 + 1), "100");
    intro(v, l5 + 1);
    EXPECT_EQ(v.texto(l5 + 2), "10,00");
    v.focoCampo(l5);
    escribir(v, l5, "21");
    intro(v, l5);
    EXPECT_EQ(v.texto(l5 + 2), "21,00");
    v.Descargar();
}

TEST_F(MovimientosTest, UnaOperacionDesdeUnaFechaDiaMesTerminaElCampoYSigue) {
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    v.focoCampo(cmp::Fecha);
    // No Enter follows, so the date is still being edited when Ctrl+N arrives.
    escribir(v, cmp::Fecha, "15/03");
    // The edit still in the date counts: the question comes, and "No" goes on.
    guion.esperarMensaje("¿ Grabar antes de cambiar de código ?", Respuesta::No);
    tecla(v, cmp::Fecha, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(foco(), v.Cmp(cmp::Codigo));
    EXPECT_FALSE(v.conjuntoAbierto());
}

TEST_F(MovimientosTest, ListarGuardaYDaSusCamposALosListados) {
    Movimientos v;
    abrir(v);
    hastaMovimiento(v);
    v.focoCampo(cmp::Fecha);
    intro(v, cmp::Fecha);
    QTest::keyClicks(v.Cmp(cmp::NumConcepto), "1");
    intro(v, cmp::NumConcepto);
    v.focoCampo(cmp::Total);
    QTest::keyClicks(v.Cmp(cmp::Total), "242");
    intro(v, cmp::Total);
    // Filled from inside the menu callback, because the fields are offered to the listings only
    // while the menu is showing.
    std::optional<entries::CamposListarMov> durante;
    QString menu;
    // Takes the place of the real menu display, so the test does not wait for a choice. The lambda
    // refers to local variables and is removed right after the key, before they go out of scope.
    shell::ponerMostradorMenus([&](QMenu* m, const QPoint&) {
        menu = m ? m->title() : QString();
        durante = entries::CamposVentanaMovimientos();
        EXPECT_EQ(shell::TagPrincipal(), "Movimientos");
    });
    tecla(v, enFoco(v), Qt::Key_F, Qt::ControlModifier);
    shell::ponerMostradorMenus({});
    // Checked before the value is used: it is empty if the menu was never asked for.
    ASSERT_TRUE(durante);
    EXPECT_EQ(durante->codigo, "A1");
    EXPECT_EQ(durante->nombre, "GARCIA LOPEZ, ANA");
    EXPECT_EQ(durante->tipoActividad, "Directa");
    // Once the menu is done, both the tag and the offered fields are withdrawn.
    EXPECT_EQ(shell::TagPrincipal(), "");
    EXPECT_FALSE(entries::CamposVentanaMovimientos());
    // Saved for listing: the row is stored and the fields stay as they were.
    EXPECT_EQ(cuenta("Movimientos", "ImporteFactura = 242"), 1);
    EXPECT_EQ(v.texto(cmp::Total), "242,00");
    EXPECT_EQ(v.texto(cmp::Concepto), "VENTAS");
    v.Descargar();
}

// The movement window as the program shows it: no caption cut or run into its
// neighbour ("Línea" beside "% IVA").
TEST_F(MovimientosTest, NingunRotuloCortadoNiMontadoSobreOtro) {
    pruebas::AjusteComoElPrograma ajuste;
    Movimientos v;
    abrir(v);
    QCoreApplication::processEvents();
    // Comparing with an empty list makes a failure print the captions concerned.
    EXPECT_EQ(RotulosCortados(v), QStringList());
    // With the variable set to a folder, a picture of the window is also saved there; it has no
    // effect on the result.
    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS")) v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/Movimientos.png");
}

// The movement browse as the program shows it: its dates, titles and amounts read whole.
TEST_F(MovimientosTest, LaBusquedaDeMovimientosMuestraSusFechasEnteras) {
    movimiento("2024-03-25", "I", "VENTAS", "", 1234.5);
    movimiento("2024-12-01", "G", "COMPRAS", "", 99.99);
    pruebas::AjusteComoElPrograma ajuste;
    // Starts with a text that fails the last check, so a browse that never opens is not taken for
    // one without cut captions.
    QStringList cortados{"(no se abrió)"};
    alAparecer<mnt::BrwMnt>([&](mnt::BrwMnt& b) {
        QCoreApplication::processEvents();
        cortados = RotulosCortados(b);
        // Closes the browse without choosing, which lets the call below return.
        b.reject();
    });
    entries::BuscaBrowseMov(entries::ConsultaMovimientos(datos.apl(), "A1", "D", 3, QDate(2024, 1, 1), false), nullptr,
                            "Movimientos");
    EXPECT_EQ(cortados, QStringList());
}

TEST(AyudaMovimientos, CadaCampoTieneSuLineaDeAyuda) {
    // There is no fixture here to look after the global path, so it is put back by hand. The
    // checks in between use EXPECT, which goes on after a failure, so the last line is still
    // reached.
    const QString antes = shell::FicheroIniAyudas;
    shell::FicheroIniAyudas = DatosPrueba::carpetaPrograma() + "QOR24.INI";
    for (const mnt::DefinicionCampo& d : entries::DefinicionesMov())
        EXPECT_FALSE(mnt::TextoAyuda(entries::kVentanaMov, QString::number(d.indice)).trimmed().isEmpty()) << d.indice;
    shell::FicheroIniAyudas = antes;
}

TEST(SelectValToListaMov, TextoDeCadaCodigo) {
    DatosPrueba datos;
    const auto campo = entries::SelectValToListaMov("TIPOIG", "TipoIG");
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->nombre, "vTipoIG");
    for (const auto& [codigo, texto] : std::vector<std::pair<QString, QString>>{{"I", "Ingreso"}, {"G", "Gasto"}, {"X", ""}}) {
        // The database itself evaluates the expression over a one-row query, whose column has to
        // be called TipoIG like the second argument above. A code outside the list, such as "X",
        // gives an empty text.
        db::Recordset rs = datos.apl().openRecordset("SELECT " + campo->expresion + " FROM (SELECT ? AS TipoIG)", {codigo});
        EXPECT_EQ(rs.value(0).toString(), texto) << codigo.toStdString();
    }
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // An unknown list name is reported in a message that mentions it, and the result is empty. The
    // script is installed just for this part.
    guion.esperarMensaje("NOEXISTE");
    EXPECT_FALSE(entries::SelectValToListaMov("NOEXISTE", "TipoIG"));
}

}  // namespace
}  // namespace tesmira::pruebas
