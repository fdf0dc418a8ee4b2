/*
 * Drives the GestionarMov form and its SustituirMov dialog with simulated keys and clicks, then
 * checks the widgets, the messages shown and the rows left in Movimientos. The fixture fills a
 * test database and points the shell globals at it, so the form must be created after SetUp has
 * run. A test normally types a taxpayer code through abrir, presses buttons, and compares dumps of
 * the table taken before and after. Messages are scripted in guion, and each expected one has to
 * be queued before the action that raises it, because the dialog is answered inside that action.
 */
#include "entries/gestionar_mov.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "maintenance/brw_mnt.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "../shell/hogar_temporal.h"

namespace tesmira::pruebas {
namespace {

using entries::GestionarMov;
using entries::SustituirMov;

// Taxpayer A1: direct activity 5, business modules 3 and 5, agrarian module 7;
// movements of D3 and D7 (no such direct activity), E3, D5 and A7, so that kinds
// share activity numbers. C3: one direct activity with its movements. B2: none.
class GestionarMovTest : public ::testing::Test {
protected:
    // The shell globals are set here because the form is given no database of its own; the tests
    // construct it with no arguments. The taxpayers are inserted before RsContribuyentes is opened
    // on that same table.
    void SetUp() override {
        shell::DbGen = &datos.gen();
        shell::DbApl = &datos.apl();
        db::Database& gen = datos.gen();
        for (const char* c : {"A1", "B2", "C3"})
            gen.execute("INSERT INTO " + gen.table("Contribuyentes") +
                            " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES (?, '12345678Z', 'GARCIA', "
                            "'LOPEZ', 'ANA', 1)",
                        {c});
        actividad("Actividades Directas", "A1", 5, "TALLER");
        actividad("Modulos Empresariales", "A1", 3, "BAR");
        actividad("Modulos Empresariales", "A1", 5, "KIOSCO");
        actividad("Modulos Agrarios", "A1", 7, "OLIVAR");
        actividad("Actividades Directas", "C3", 9, "TIENDA");
        // Importes are all different, since the helpers below use them as row identities. Dates
        // are out of step with the kinds on purpose: D3 has 2024-11-30 and E3 has 2024-03-01, so
        // sorting by date alone would give another order than number, kind and date.
        movimiento("A1", "D", 3, "2024-02-01", 100);
        movimiento("A1", "D", 3, "2024-11-30", 110);
        movimiento("A1", "E", 3, "2024-03-01", 200);
        movimiento("A1", "E", 3, "2024-04-01", 210);
        movimiento("A1", "D", 5, "2024-01-15", 300);
        movimiento("A1", "D", 5, "2024-05-15", 310);
        movimiento("A1", "A", 7, "2024-06-01", 400);
        movimiento("A1", "D", 7, "2024-07-01", 500);
        movimiento("C3", "D", 9, "2024-01-10", 600);
        movimiento("C3", "D", 3, "2024-01-11", 610);  // another taxpayer's D3
        shell::RsContribuyentes = gen.openTable("Contribuyentes", "Principal");
    }
    // Runs before the fixture's members are destroyed, so the recordset is closed while datos
    // still exists. The globals outlive the test and would otherwise keep pointing at a destroyed
    // database.
    void TearDown() override {
        shell::RsContribuyentes.close();
        shell::DbGen = shell::DbApl = nullptr;
    }
    // The table name decides the kind of the activity: the same contador can exist in several
    // tables, as 5 does for A1 in the direct activities and the business modules.
    void actividad(const char* tabla, const char* codigo, int contador, const char* descripcion) {
        datos.apl().execute("INSERT INTO " + datos.apl().table(tabla) +
                                " (Codigo, Contador, Descripcion) VALUES (?, ?, ?)",
                            {codigo, contador, descripcion});
    }
    // The date must be ISO text, as it is parsed with Qt::ISODate. The importe is also stored as
    // the invoice number, and the remaining columns are the same for each row.
    void movimiento(const char* codigo, const char* tipo, int numero, const char* fecha, int importe) {
        datos.apl().execute("INSERT INTO " + datos.apl().table("Movimientos") +
                                " (Codigo, TipoActividad, NumeroActividad, TipoIG, Fecha, NifClienteProveedor, "
                                "Concepto, ImporteFactura, NumeroFactura) VALUES (?, ?, ?, 'I', ?, 'B1', 'VENTAS', ?, ?)",
                            {codigo, tipo, numero, QDate::fromString(fecha, Qt::ISODate), importe,
                             QString::number(importe)});
    }
    // Every column of every movement, keyed by its importe (unique in the fixture).
    std::map<int, QString> volcado() {
        std::map<int, QString> r;
        db::Recordset rs = datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Contador");
        for (; !rs.eof(); rs.moveNext()) {
            QStringList campos;
            for (int i = 0; i < rs.fieldCount(); ++i) campos << rs.value(i).toString();
            // The importes are whole numbers, so the cast to int loses nothing. A second row with
            // the same importe would overwrite the first and hide it from the comparisons.
            r[static_cast<int>(rs.value("ImporteFactura").toMoneda().aDouble())] = campos.join('|');
        }
        return r;
    }
    // "kind+number" of the movements of A1 by importe.
    std::map<int, QString> actividades() {
        std::map<int, QString> r;
        // The query has no filter on Codigo, so C3's 600 and 610 are in the map too. That lets the
        // substitution test notice a change to another taxpayer's D3.
        db::Recordset rs =
            datos.apl().openRecordset("SELECT ImporteFactura, TipoActividad, NumeroActividad FROM Movimientos");
        for (; !rs.eof(); rs.moveNext())
            r[static_cast<int>(rs.value(0).toMoneda().aDouble())] =
                rs.value(1).toString() + QString::number(rs.value(2).toInt());
        return r;
    }
    // Importes of the selected rows.
    std::set<int> seleccionados(GestionarMov& v) {
        std::set<int> r;
        // The form keeps its selection as Contador keys, not row positions, so each key is looked
        // up in the table and turned into the importe that the tests can name.
        for (qint64 k : v.seleccion()) {
            db::Recordset rs =
                datos.apl().openRecordset("SELECT ImporteFactura FROM Movimientos WHERE Contador = ?", {k});
            r.insert(static_cast<int>(rs.value(0).toMoneda().aDouble()));
        }
        return r;
    }
    // Items read as number, kind, a tab and the description, for instance "3 E\tBAR".
    static QStringList lista(GestionarMov& v) {
        QStringList r;
        for (int i = 0; i < v.LsAct->count(); ++i) r << v.LsAct->item(i)->text();
        return r;
    }
    // Pressing Return is what makes the form look the code up, so any message that lookup raises
    // must already be queued. A failed ASSERT here leaves only this helper; the calling test goes
    // on. An empty codigo types nothing and just presses Return.
    void abrir(GestionarMov& v, const QString& codigo) {
        v.show();
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        ASSERT_EQ(QApplication::focusWidget(), v.Cmp[0]);
        QTest::keyClicks(v.Cmp[0], codigo);
        QTest::keyClick(v.Cmp[0], Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Pending events are processed after the click so that queued updates have taken effect before
    // the test looks at the form.
    static void clic(QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse.
    // guion comes before instalado, which is constructed from it, so the script is still alive
    // when instalado is destroyed.
    HogarTemporal hogar;
    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

// The code is typed in lower case and comes back as "B2", and the name is filled in even though
// the taxpayer has nothing to manage. Op[0] stays unchecked, unlike after opening a taxpayer with
// movements.
TEST_F(GestionarMovTest, UnContribuyenteSinMovimientosLoDiceYNoHabilitaNada) {
    guion.esperarMensaje("No existen movimientos de este contribuyente.");
    GestionarMov v;
    abrir(v, "b2");
    EXPECT_EQ(v.Cmp[0]->text(), "B2");
    EXPECT_EQ(v.Cmp[1]->text(), "GARCIA LOPEZ, ANA");
    EXPECT_EQ(guion.mostrados().at(0).titulo, "Información");
    EXPECT_FALSE(v.Dg->isEnabled());
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_FALSE(v.Op[0]->isEnabled());
    EXPECT_FALSE(v.Op[0]->isChecked());
}

// Both refusals leave codigo() empty and the grid disabled. The second attempt types into the same
// form, which works because the first one left the field blank.
TEST_F(GestionarMovTest, CodigosVacioOInexistente) {
    GestionarMov v;
    guion.esperarMensaje("Se ha de informar un código.");
    abrir(v, "");
    guion.esperarMensaje("El contribuyente no existe.");
    QTest::keyClicks(v.Cmp[0], "ZZ");
    QTest::keyClick(v.Cmp[0], Qt::Key_Return);
    EXPECT_EQ(v.codigo(), "");
    EXPECT_FALSE(v.Dg->isEnabled());
}

TEST_F(GestionarMovTest, LasActividadesSeBuscanEnLaTablaDeSuTipo) {
    GestionarMov v;
    EXPECT_EQ(v.windowTitle(), "Gestión de Movimientos");
    EXPECT_EQ(v.ImBrw[0]->toolTip(), " Ctrl+L  Lista de Códigos ");
    abrir(v, "A1");
    EXPECT_TRUE(v.Op[0]->isChecked());
    EXPECT_TRUE(v.Dg->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), v.Dg);
    // An activity is found by number and kind together. A1 has an agrarian 7, so 7 A is OLIVAR,
    // while 7 D finds nothing among the direct activities; 3 E is BAR, but 3 D has no match.
    EXPECT_EQ(lista(v), QStringList({"3 D\t*** Sin actividad", "3 E\tBAR", "5 D\tTALLER", "7 A\tOLIVAR",
                                     "7 D\t*** Sin actividad"}));
    // Here the kind goes before the number, the reverse of the list's "3 D".
    EXPECT_EQ(v.BuscarSinAct(), "(D3,D7)");
    // Ten movements are in the table, but C3's two are left out.
    ASSERT_EQ(v.modelo()->filas(), 8);
    QStringList titulos;
    for (int c = 0; c < v.modelo()->columnCount(); ++c)
        titulos << v.modelo()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Activ.", "Tipo", "I / G", "Fecha", "   Nif Cliente", " Concepto",
                                    "Importe factura  "}));
    // Number, kind, then date.
    EXPECT_EQ(v.modelo()->texto(0, 3), "01-02-2024");
    EXPECT_EQ(v.modelo()->texto(1, 3), "30-11-2024");
    // Rows 0 and 1 are the two D3 movements, so the first E3 comes third although its date, 1
    // March, is earlier than that of row 1, 30 November.
    EXPECT_EQ(v.modelo()->texto(2, 1), "E");
    EXPECT_EQ(v.modelo()->texto(0, 6), "100,00");
    // End and Home move the current row.
    QTest::keyClick(v.Dg, Qt::Key_End);
    EXPECT_EQ(v.Dg->currentIndex().row(), 7);
    QTest::keyClick(v.Dg, Qt::Key_Home);
    EXPECT_EQ(v.Dg->currentIndex().row(), 0);

    // Only the rows without activity.
    QTest::mouseClick(v.Op[1], Qt::LeftButton);
    EXPECT_EQ(v.vista(), 1);
    // These are the importes 100 and 110 of D3 and 500 of D7; the list of activities shrinks along
    // with the grid.
    ASSERT_EQ(v.modelo()->filas(), 3);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(v.modelo()->texto(f, 1), "D");
    EXPECT_EQ(lista(v), QStringList({"3 D\t*** Sin actividad", "7 D\t*** Sin actividad"}));
}

TEST_F(GestionarMovTest, SinHuerfanosVerSoloLoDiceYDejaLaRejilla) {
    GestionarMov v;
    abrir(v, "C3");
    // C3's D3 is an orphan on its own account: activities are matched within the taxpayer, and the
    // only one C3 has is 9.
    EXPECT_EQ(lista(v), QStringList({"3 D\t*** Sin actividad", "9 D\tTIENDA"}));
    // C3's own D3 is an orphan; remove it to have none.
    datos.apl().execute("DELETE FROM Movimientos WHERE ImporteFactura = 610");
    // The row was deleted behind the form's back, so the code, still in the field, is entered
    // again to make the form read the movements afresh. Only importe 600 remains.
    QTest::mouseClick(v.Cmp[0], Qt::LeftButton);
    QTest::keyClick(v.Cmp[0], Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(v.modelo()->filas(), 1);
    guion.esperarMensaje("Todos los movimientos de este contribuyente tienen una actividad asociada.");
    // With no orphans the filter is refused, and the grid keeps its one row instead of going
    // empty. CmOp[2] meets the same message below and selects nothing.
    QTest::mouseClick(v.Op[1], Qt::LeftButton);
    EXPECT_EQ(v.modelo()->filas(), 1);
    guion.esperarMensaje("Todos los movimientos de este contribuyente tienen una actividad asociada.");
    clic(v.CmOp[2]);
    EXPECT_TRUE(v.seleccion().empty());
}

TEST_F(GestionarMovTest, SeleccionarSinActividadYLuegoTodos) {
    GestionarMov v;
    abrir(v, "A1");
    clic(v.CmOp[2]);
    // CmOp[2] selects the orphans, D3 (100 and 110) and D7 (500). The keys in seleccion() and the
    // rows highlighted in the grid have to agree, which is why both are checked.
    EXPECT_EQ(seleccionados(v), (std::set<int>{100, 110, 500}));
    EXPECT_EQ(v.Dg->selectionModel()->selectedRows().size(), 3);
    // The list form of the text picks the same rows.
    v.Dg->clearSelection();
    EXPECT_TRUE(v.seleccion().empty());
    v.cDgSelecTodos(",D3,D7,");
    EXPECT_EQ(seleccionados(v), (std::set<int>{100, 110, 500}));
    // A call adds to what is already selected: A7 brings in 400 while the three orphans stay.
    v.cDgSelecTodos("(A7)");
    EXPECT_EQ(seleccionados(v), (std::set<int>{100, 110, 400, 500}));
    clic(v.CmOp[3]);
    EXPECT_EQ(v.seleccion().size(), 8u);
    EXPECT_EQ(v.Dg->selectionModel()->selectedRows().size(), 8);
}

TEST_F(GestionarMovTest, UnaSeleccionDeUsuarioConControlSeGuardaPorClave) {
    GestionarMov v;
    abrir(v, "A1");
    const QRect r0 = v.Dg->visualRect(v.modelo()->index(0, 0));
    const QRect r4 = v.Dg->visualRect(v.modelo()->index(4, 0));
    // Mouse events go to the viewport because that is the widget that receives them in an item
    // view. In the sorted grid row 0 is importe 100 and row 4 is 300, after 110, 200 and 210; the
    // Control key keeps the first row selected.
    QTest::mouseClick(v.Dg->viewport(), Qt::LeftButton, Qt::NoModifier, r0.center());
    QTest::mouseClick(v.Dg->viewport(), Qt::LeftButton, Qt::ControlModifier, r4.center());
    EXPECT_EQ(seleccionados(v), (std::set<int>{100, 300}));
    const auto antes = volcado();
    guion.esperarMensaje("¿Eliminar los movimientos seleccionados?", Respuesta::Si);
    clic(v.CmOp[1]);
    EXPECT_EQ(guion.mostrados().back().titulo, "Eliminar");
    // The default button is No, so an unthinking Return deletes nothing.
    EXPECT_EQ(guion.mostrados().back().porDefecto, Respuesta::No);
    auto despues = volcado();
    EXPECT_EQ(despues.count(100) + despues.count(300), 0u);
    auto esperado = antes;
    esperado.erase(100);
    esperado.erase(300);
    EXPECT_EQ(despues, esperado);
    EXPECT_EQ(v.modelo()->filas(), 6);
    // The activity list is not recomputed by a deletion.
    EXPECT_EQ(lista(v).size(), 5);
}

// Selecting every movement switches to a critical warning with its own title and text.
// esperarMensaje is given only part of the text, so the full wording is compared separately.
TEST_F(GestionarMovTest, TodoSeleccionadoPreguntaAvisoConNoPorDefecto) {
    GestionarMov v;
    abrir(v, "A1");
    clic(v.CmOp[3]);
    const auto antes = volcado();
    guion.esperarMensaje("Se eliminaran todos los movimientos de este contribuyente.", Respuesta::No);
    clic(v.CmOp[1]);
    const DialogoMostrado& d = guion.mostrados().back();
    EXPECT_EQ(d.titulo, "AVISO - Eliminar");
    EXPECT_EQ(d.texto, "¡¡¡  ATENCION  !!!\r\n\r\nSe eliminaran todos los movimientos de este contribuyente."
                       "\r\n\r\n¿Dese continuar?");
    EXPECT_EQ(d.porDefecto, Respuesta::No);
    EXPECT_EQ(d.icono, ui::Icono::Critico);
    EXPECT_EQ(volcado(), antes);
    // With Sí only A1's rows go.
    guion.esperarMensaje("Se eliminaran todos", Respuesta::Si);
    // Answering No left the selection as it was, so pressing the button again raises the same
    // warning without selecting anew.
    clic(v.CmOp[1]);
    auto despues = volcado();
    EXPECT_EQ(despues, (std::map<int, QString>{{600, antes.at(600)}, {610, antes.at(610)}}));
    EXPECT_EQ(v.modelo()->filas(), 0);
}

TEST_F(GestionarMovTest, SinSeleccionEliminaSoloElMovimientoEnCurso) {
    GestionarMov v;
    abrir(v, "A1");
    QTest::keyClick(v.Dg, Qt::Key_Down);
    QTest::keyClick(v.Dg, Qt::Key_Down);
    // Moving with the arrow keys can select rows as well, so the selection is cleared; that leaves
    // the current index on row 2, which is the first E3, importe 200.
    v.Dg->clearSelection();
    ASSERT_TRUE(v.seleccion().empty());
    ASSERT_EQ(v.Dg->currentIndex().row(), 2);
    auto esperado = volcado();
    esperado.erase(200);
    guion.esperarMensaje("¿Eliminar el movimiento en curso?", Respuesta::Si);
    clic(v.CmOp[1]);
    EXPECT_EQ(volcado(), esperado);
    // After the deletion the current row returns to the first one.
    EXPECT_EQ(v.Dg->currentIndex().row(), 0);
}

TEST_F(GestionarMovTest, UnFalloEnMitadDelBorradoDejaTodasLasFilas) {
    GestionarMov v;
    abrir(v, "A1");
    clic(v.CmOp[2]);
    ASSERT_EQ(v.seleccion().size(), 3u);
    // The last orphan's delete is refused after the first two went.
    datos.apl().execute("CREATE TRIGGER apl.falla BEFORE DELETE ON Movimientos WHEN OLD.ImporteFactura = 500 "
                        "BEGIN SELECT RAISE(ABORT, 'borrado rechazado'); END");
    const auto antes = volcado();
    QStringList rutinas;
    // The observer notes the routine named in the error dialog and rejects it, so that the test
    // isn't left waiting for a user.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& e) {
        rutinas << e.LbMsg[2]->text();
        e.reject();
    });
    guion.esperarMensaje("¿Eliminar los movimientos seleccionados?", Respuesta::Si);
    clic(v.CmOp[1]);
    // The observer captures the local rutinas by reference, so it is removed before the test ends.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutinas, QStringList{"cDgBorrarMarcados()"});
    EXPECT_EQ(volcado(), antes);
    // Level 0 means that the failed deletion left no transaction open; the unchanged dump just
    // above shows that the rows already deleted came back.
    EXPECT_EQ(datos.ws().transactionLevel(), 0);
    EXPECT_EQ(v.modelo()->filas(), 8);
}

TEST_F(GestionarMovTest, SustituirD3PorE5MueveSoloLaD3DelContribuyente) {
    GestionarMov v;
    abrir(v, "A1");
    ASSERT_EQ(v.modelo()->texto(0, 1), "D");
    // The form hands its dialog to this hook, and all the typing happens there, inside the later
    // click on CmOp[4]. The current activity, 3 and D, comes from the grid's current row and is
    // read-only.
    v.alSustituir = [](SustituirMov& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), "Sustituir Movimientos");
        EXPECT_EQ(d.Cmp[0]->text(), "3");
        EXPECT_EQ(d.Cmp[1]->text(), "D");
        EXPECT_TRUE(d.Cmp[0]->isReadOnly());
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.Cmp[2]);
        QTest::keyClicks(d.Cmp[2], "5x");  // letters are not taken
        QTest::keyClick(d.Cmp[2], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d.Cmp[3]);
        // The kind is typed in lower case and ends up stored as "E". E5 is a valid target because
        // 5, KIOSCO, is one of A1's business modules.
        QTest::keyClicks(d.Cmp[3], "e");
        QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    const auto antes = actividades();
    const auto filas = volcado();
    guion.esperarMensaje("Los movimientos han sido sustituidos por los nuevos valores.");
    clic(v.CmOp[4]);
    auto esperado = antes;
    // Only A1's two D3 rows change. E3 shares the number, D5 shares the new number, and C3's 610
    // shares both number and kind, yet all of them must stay.
    esperado[100] = esperado[110] = "E5";
    EXPECT_EQ(actividades(), esperado);
    const auto despues = volcado();
    for (const auto& [importe, fila] : filas)
        if (importe != 100 && importe != 110) { EXPECT_EQ(despues.at(importe), fila) << importe; }
    // Unlike a deletion, a substitution rebuilds the list: 3 D has gone and 5 E has appeared.
    EXPECT_EQ(lista(v), QStringList({"3 E\tBAR", "5 D\tTALLER", "5 E\tKIOSCO", "7 A\tOLIVAR",
                                     "7 D\t*** Sin actividad"}));
}

TEST_F(GestionarMovTest, LaSustitucionRechazaTiposYActividadesQueNoExisten) {
    struct Caso {
        const char* actividad;
        const char* tipo;
        const char* mensaje;
        int foco;
    };
    // foco is the index in Cmp of the field at fault. The last two cases use numbers that A1 does
    // have, but under another kind: 7 is not a business module and 5 is not an agrarian one.
    const Caso casos[] = {
        {"", "E", "Se ha de informar la Actividad nueva.", 2},
        {"5", "", "Se ha de informar el Tipo nuevo.", 3},
        {"5", "X", "El tipo ha de ser D, E o A.", 3},
        {"99", "E", "No existe la actividad nueva.", 2},
        {"7", "E", "No existe la actividad nueva.", 2},  // 7 is agrarian, not a business module
        {"5", "A", "No existe la actividad nueva.", 2},
    };
    for (const Caso& c : casos) {
        SustituirMov d("3", "D");
        d.codigo = "A1";
        d.show();
        d.Cmp[2]->setText(c.actividad);
        d.Cmp[3]->setText(c.tipo);
        guion.esperarMensaje(c.mensaje);
        EXPECT_FALSE(d.ValidarSustitucion()) << c.mensaje;
        EXPECT_EQ(guion.mostrados().back().titulo, "Información");
        // The dialog is shown without waiting for its window to become active, so
        // QApplication::focusWidget() may not report it yet. d.focusWidget() gives the child that
        // would hold the focus in that window, whether or not it is active.
        EXPECT_TRUE(d.Cmp[c.foco]->hasFocus() || QApplication::focusWidget() == d.Cmp[c.foco] ||
                    d.focusWidget() == d.Cmp[c.foco])
            << c.mensaje;
        EXPECT_EQ(d.NewNumeroActividad, -99);
    }
    // An empty current activity is refused before the new values matter; here they have not been
    // filled in.
    SustituirMov d("", "D");
    d.codigo = "A1";
    guion.esperarMensaje("Se ha de informar la Actividad actual.");
    EXPECT_FALSE(d.ValidarSustitucion());
}

TEST_F(GestionarMovTest, EscEnLaSustitucionNoTocaNada) {
    GestionarMov v;
    abrir(v, "A1");
    // 5 and E are values that the substitution test accepts, so it is Escape alone that stops the
    // change. No message appears either, neither a refusal nor the confirmation.
    v.alSustituir = [](SustituirMov& d) {
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClicks(d.Cmp[2], "5");
        QTest::keyClick(d.Cmp[2], Qt::Key_Return);
        QTest::keyClicks(d.Cmp[3], "E");
        QTest::keyClick(d.Cmp[3], Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    };
    const auto antes = volcado();
    clic(v.CmOp[4]);
    EXPECT_EQ(volcado(), antes);
    EXPECT_TRUE(guion.mostrados().empty());
}

}  // namespace
}  // namespace tesmira::pruebas
