/*
 * Renumbers the invoices of one activity, both through the LimitesRenum window and by calling
 * RenumerarFacturas directly, and checks which rows change. The fixture fills a test database and
 * points the shell's global handles at it, which must happen before a window is opened. Window
 * tests go through abrir, hastaFacturas, limites and aceptar, driving real keys and clicks.
 * Snapshots of the movements taken before and after show both the new numbers and that the other
 * rows are untouched.
 */
#include "entries/limites_renum.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "maintenance/brw_mnt.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "support/al_aparecer.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "../shell/hogar_temporal.h"

namespace tesmira::pruebas {
namespace {

using entries::LimitesRenum;
namespace renum = entries::renum;

// Taxpayer A1: direct activity 3 and business module 3 (the same Contador).
// Issued invoices of D3 on several dates (two on 1 February), one of E3; received
// invoices of D3 with deductible VAT "Sí", "No" and "Ex".
class LimitesRenumTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::DbGen = &datos.gen();
        shell::DbApl = &datos.apl();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        gen.execute("INSERT INTO " + gen.table("Contribuyentes") +
                    " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '1Z', 'GARCIA', 'LOPEZ', 'ANA', 1)");
        apl.execute("INSERT INTO " + apl.table("Actividades Directas") +
                    " (Codigo, Contador, Epigrafe, Descripcion) VALUES ('A1', 3, '6519', 'TIENDA')");
        apl.execute("INSERT INTO " + apl.table("Modulos Empresariales") +
                    " (Codigo, Contador, Descripcion) VALUES ('A1', 3, 'BAR')");
        // Inserted out of date order; the two of 1 February keep their Contador order.
        mov(1, "D", "I", "2024-03-10", "AA", "Sí");
        mov(2, "D", "I", "2024-02-01", "AA", "Sí");
        mov(3, "D", "I", "2024-01-05", "", "Sí");
        mov(4, "D", "I", "2024-02-01", "AA", "Sí");
        mov(5, "D", "I", "2024-12-01", "AA", "Sí");
        // Same activity number 3 but another type: a filter on the number alone would wrongly
        // include it.
        mov(6, "E", "I", "2024-02-01", "EE", "Sí");
        mov(7, "D", "G", "2024-02-02", "", "Sí");
        // Movements 8 and 9 lie between 7 and 10 by date, so skipping them must not use up
        // numbers: 7 gets 1 and 10 gets 2.
        mov(8, "D", "G", "2024-02-03", "", "No");
        mov(9, "D", "G", "2024-02-04", "", "Ex");
        mov(10, "D", "G", "2024-02-05", "", "Sí");
        shell::RsContribuyentes = gen.openTable("Contribuyentes", "Principal");
        // The window starts with the last code used, read from this setting, so A1 is already
        // filled in when it opens.
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }
    // The globals outlive the fixture: the recordset is closed while its database still exists,
    // and the handles are cleared so the next test does not find dangling pointers. The shared
    // return value is reset for the same reason.
    void TearDown() override {
        shell::RsContribuyentes.close();
        shell::DbGen = shell::DbApl = nullptr;
        shell::limpiarValorRetorno();
    }
    // Movement `n`: invoice number "F<n>", register number 1000 + n.
    void mov(int n, const char* tipo, const char* ig, const char* fecha, const char* serie, const char* deducible) {
        // Numbers derived from n show at a glance which row a value came from and whether it was
        // changed.
        datos.apl().execute("INSERT INTO " + datos.apl().table("Movimientos") +
                                " (Contador, Codigo, TipoActividad, NumeroActividad, TipoIG, Fecha, SerieFactura, "
                                "NumeroFactura, NumeroRegistro, IvaDeducible1, ImporteFactura) "
                                "VALUES (?, 'A1', ?, 3, ?, ?, ?, ?, ?, ?, 10)",
                            {n, tipo, ig, QDate::fromString(fecha, Qt::ISODate), serie, QString("F%1").arg(n),
                             1000 + n, deducible});
    }
    // "series/number/register" by Contador.
    std::map<int, QString> numeros() {
        // Shows just the three columns renumbering may write, in a form easy to state as an
        // expected value.
        std::map<int, QString> r;
        db::Recordset rs = datos.apl().openRecordset(
            "SELECT Contador, SerieFactura, NumeroFactura, NumeroRegistro FROM Movimientos");
        for (; !rs.eof(); rs.moveNext())
            r[rs.value(0).toInt()] = rs.value(1).toString() + "/" + rs.value(2).toString() + "/" +
                                     QString::number(rs.value(3).toInt());
        return r;
    }
    // Takes in each column of the table, so a comparison also catches changes outside the
    // numbering.
    std::map<int, QString> volcado() {
        std::map<int, QString> r;
        db::Recordset rs = datos.apl().openRecordset("SELECT * FROM Movimientos");
        for (; !rs.eof(); rs.moveNext()) {
            QStringList c;
            for (int i = 0; i < rs.fieldCount(); ++i) c << rs.value(i).toString();
            r[rs.value("Contador").toInt()] = c.join('|');
        }
        return r;
    }

    // A failed ASSERT here leaves this helper but not the test that called it. The wait matters
    // because focusWidget() gives no widget while none of the application's windows is active.
    void abrir(LimitesRenum& v) {
        ASSERT_TRUE(v.Cargar());
        v.show();
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        QCoreApplication::processEvents();
    }
    // After the browse closes, the window must be active again before the focus can be checked.
    static void volver(LimitesRenum& v) {
        QCoreApplication::processEvents();
        v.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
        QCoreApplication::processEvents();
    }
    // Gives null for a field that is not a line edit, and escribir uses the result unchecked, so
    // pass text fields.
    static QLineEdit* caja(LimitesRenum& v, int i) { return qobject_cast<QLineEdit*>(v.Cmp(i)); }
    static void intro(LimitesRenum& v, int i) {
        QTest::keyClick(v.Cmp(i), Qt::Key_Return);
        QCoreApplication::processEvents();
        // A second pass handles events that were posted while the first one ran, such as a delayed
        // change of focus.
        QCoreApplication::processEvents();
    }
    static void escribir(LimitesRenum& v, int i, const QString& t) {
        QLineEdit* c = caja(v, i);
        // Replaces the old text by keystrokes rather than by setting it, so the field's own key
        // handling takes part.
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, t);
    }
    // Code confirmed and the kind's activity picked from the browse; focus in field 2.
    void hastaFacturas(LimitesRenum& v) {
        intro(v, renum::Codigo);
        ASSERT_EQ(QApplication::focusWidget(), v.Cmp(renum::TipoActividad));
        // Registered before Enter is pressed, because the browse opens during that key press and
        // has to be answered from within it. Row 0 is the first activity listed.
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            EXPECT_EQ(b.windowTitle(), "Búsqueda de Actividades");
            b.situarEn(0);
            b.RetornaValor();
        });
        intro(v, renum::TipoActividad);
        volver(v);
        ASSERT_EQ(QApplication::focusWidget(), v.Cmp(renum::Facturas));
    }
    // Fields 3 to 6 typed with Enter between them.
    void limites(LimitesRenum& v, const QString& desde, const QString& hasta, const QString& serie,
                 const QString& numero) {
        v.focoCampo(renum::FechaInicial);
        escribir(v, renum::FechaInicial, desde);
        intro(v, renum::FechaInicial);
        escribir(v, renum::FechaFinal, hasta);
        intro(v, renum::FechaFinal);
        escribir(v, renum::Serie, serie);
        intro(v, renum::Serie);
        // No Enter after the last field: the caller goes on to click the accept button.
        escribir(v, renum::Numero, numero);
    }
    static void aceptar(LimitesRenum& v) {
        QTest::mouseClick(v.CmOp[1], Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Order matters: the temporary home exists before the database, and the script before the
    // installation that refers to it. They are destroyed in the reverse order.
    HogarTemporal hogar;
    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

// Walks the whole window by keyboard and checks where the focus lands after each step.
TEST_F(LimitesRenumTest, EmitidasDesdeCienEnOrdenDeFechaConLaSerieDeCadaFila) {
    const auto antes = numeros();
    LimitesRenum v;
    abrir(v);
    EXPECT_EQ(v.windowTitle(), "Renumeración de facturas");
    EXPECT_EQ(v.texto(renum::Codigo), "A1");
    EXPECT_EQ(v.texto(renum::TipoActividad), "Directa");
    EXPECT_EQ(v.texto(renum::Facturas), "Emitidas");
    hastaFacturas(v);
    EXPECT_EQ(v.texto(renum::Nombre), "GARCIA LOPEZ, ANA");
    EXPECT_EQ(v.texto(renum::Actividad), "TIENDA");
    // The field shows the description; the activity's number is kept in its Tag property.
    EXPECT_EQ(v.Cmp(renum::Actividad)->property("Tag").toString(), "3");
    intro(v, renum::Facturas);
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(renum::FechaInicial));
    escribir(v, renum::FechaInicial, "0101");
    intro(v, renum::FechaInicial);
    EXPECT_EQ(v.texto(renum::FechaInicial), "01/01");
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(renum::FechaFinal));
    escribir(v, renum::FechaFinal, "3112");
    intro(v, renum::FechaFinal);
    // The series is left empty, so each invoice keeps its own.
    intro(v, renum::Serie);
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(renum::Numero));
    QTest::keyClicks(v.Cmp(renum::Numero), "100");
    aceptar(v);
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(v.result(), QDialog::Accepted);
    auto esperado = antes;
    // By date the order is 3 (5 January), 2 and 4 (1 February, by Contador), 1 (10 March) and 5 (1
    // December), which gives 100 to 104. The register numbers do not change for issued invoices.
    esperado[3] = "/100/1003";
    esperado[2] = "AA/101/1002";
    esperado[4] = "AA/102/1004";
    esperado[1] = "AA/103/1001";
    esperado[5] = "AA/104/1005";
    EXPECT_EQ(numeros(), esperado);
}

TEST_F(LimitesRenumTest, UnaSerieSePoneEnCadaFacturaYUnDiaIgualSeAcepta) {
    const auto antes = volcado();
    LimitesRenum v;
    abrir(v);
    hastaFacturas(v);
    // Both limits are inclusive: a range of one day takes in the two invoices of 1 February,
    // numbered 7 and 8 with the series B.
    limites(v, "01/02", "01/02", "B", "7");
    aceptar(v);
    const auto n = numeros();
    EXPECT_EQ(n.at(2), "B/7/1002");
    EXPECT_EQ(n.at(4), "B/8/1004");
    // The rest byte for byte, E3 of the same Contador among them.
    auto despues = volcado();
    for (int k : {1, 3, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(despues.at(k), antes.at(k)) << k;
}

TEST_F(LimitesRenumTest, RecibidasSoloLasDeducibles) {
    const auto antes = numeros();
    LimitesRenum v;
    abrir(v);
    hastaFacturas(v);
    // Giving the focus to this field opens its list, where row 1 is "Recibidas".
    v.focoCampo(renum::Facturas);
    ASSERT_TRUE(v.LsCmp->isVisible());
    v.LsCmp->setCurrentRow(1);
    QTest::keyClick(v.LsCmp, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.texto(renum::Facturas), "Recibidas");
    limites(v, "01/01", "31/12", "", "1");
    aceptar(v);
    auto esperado = antes;
    // For received invoices the new number goes into the register number; the supplier's F7 and
    // F10 stay.
    esperado[7] = "/F7/1";
    esperado[10] = "/F10/2";
    EXPECT_EQ(numeros(), esperado);
}

// Each refused attempt shows its message, puts the focus on the field at fault and leaves the
// window open, so one window serves for the whole series.
TEST_F(LimitesRenumTest, LasComprobacionesDeAceptar) {
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* numero;
        const char* mensaje;
        int foco;
    };
    // Zero and an empty number are treated alike. In the last case both dates are valid and just
    // their order is wrong.
    const Caso casos[] = {
        {"01/01", "31/12", "0", "El número de factura ha de estar informado.", renum::Numero},
        {"01/01", "31/12", "", "El número de factura ha de estar informado.", renum::Numero},
        {"", "31/12", "5", "La fecha inicial no es correcta.", renum::FechaInicial},
        {"01/01", "", "5", "La fecha final no es correcta.", renum::FechaFinal},
        {"02/02", "01/02", "5", "La fecha inicial no puede ser mayor que la fecha final.", renum::FechaInicial},
    };
    const auto antes = volcado();
    LimitesRenum v;
    abrir(v);
    hastaFacturas(v);
    for (const Caso& c : casos) {
        // Set directly instead of typed, so these values reach the accept button without passing
        // the checks made on leaving a field.
        v.ponerTexto(renum::FechaInicial, c.desde);
        v.ponerTexto(renum::FechaFinal, c.hasta);
        v.ponerTexto(renum::Numero, c.numero);
        guion.esperarMensaje(c.mensaje);
        aceptar(v);
        EXPECT_EQ(guion.mostrados().back().titulo, "Validar") << c.mensaje;
        EXPECT_EQ(QApplication::focusWidget(), v.Cmp(c.foco)) << c.mensaje;
        EXPECT_TRUE(v.isVisible());
    }
    // Nothing in the range.
    v.ponerTexto(renum::FechaInicial, "01/06");
    // No movement falls in June. The limits are valid, so the message comes from the renumbering
    // step, with "Renumerar" as its title instead of "Validar".
    v.ponerTexto(renum::FechaFinal, "30/06");
    v.ponerTexto(renum::Numero, "5");
    guion.esperarMensaje("No existen facturas a renumerar con estos límites");
    aceptar(v);
    EXPECT_EQ(guion.mostrados().back().titulo, "Renumerar");
    EXPECT_EQ(volcado(), antes);
}

// Activity and module share the number 3. If the choice survived the change of type, TIENDA's
// number would silently designate the module BAR.
TEST_F(LimitesRenumTest, CambiarElTipoTrasElegirOlvidaLaActividad) {
    const auto antes = volcado();
    LimitesRenum v;
    abrir(v);
    hastaFacturas(v);
    v.focoCampo(renum::TipoActividad);
    ASSERT_TRUE(v.LsCmp->isVisible());
    v.LsCmp->setCurrentRow(1);
    QTest::keyClick(v.LsCmp, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.texto(renum::TipoActividad), "Mod.Empre.");
    EXPECT_EQ(v.texto(renum::Actividad), "");
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(renum::TipoActividad));
    v.ponerTexto(renum::FechaInicial, "01/01");
    v.ponerTexto(renum::FechaFinal, "31/12");
    v.ponerTexto(renum::Numero, "5");
    // The other limits are filled in validly, so the missing activity is the sole reason for the
    // refusal.
    guion.esperarMensaje("No se ha seleccionado ninguna actividad.");
    aceptar(v);
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(renum::TipoActividad));
    EXPECT_EQ(volcado(), antes);
}

TEST_F(LimitesRenumTest, UnCodigoQueNoExisteYUnaFechaMalTecleada) {
    LimitesRenum v;
    abrir(v);
    escribir(v, renum::Codigo, "ZZ");
    guion.esperarMensaje("El código no existe.");
    intro(v, renum::Codigo);
    v.focoCampo(renum::FechaInicial);
    // 31 February: the date is rejected on Enter, the field is emptied and the focus stays there.
    escribir(v, renum::FechaInicial, "3102");
    guion.esperarMensaje("La fecha es incorrecta. ");
    intro(v, renum::FechaInicial);
    EXPECT_EQ(v.texto(renum::FechaInicial), "");
    EXPECT_EQ(QApplication::focusWidget(), v.Cmp(renum::FechaInicial));
}

// A renumbering is done whole or not at all. It is made to fail in two ways, by a number that is
// too long and by a write refused half way, and the full dump must match the first one each time.
TEST_F(LimitesRenumTest, UnFalloONumeroQueNoCabeNoCambiaNada) {
    entries::LimitesRenumeracion l{"A1", "D", 3, "I", QDate(2024, 1, 1), QDate(2024, 12, 31), "", 999999998};
    const auto antes = volcado();
    // 999999998 .. 1000000002: the last ones need ten characters.
    EXPECT_ANY_THROW(entries::RenumerarFacturas(datos.apl(), l));
    EXPECT_EQ(volcado(), antes);
    // The third row's write is refused after two went.
    datos.apl().execute("CREATE TRIGGER apl.falla BEFORE UPDATE OF NumeroFactura ON Movimientos "
                        "WHEN OLD.Contador = 4 BEGIN SELECT RAISE(ABORT, 'rechazada'); END");
    // Small numbers fit, so the trigger is now the sole cause of the failure.
    l.primero = 1;
    EXPECT_ANY_THROW(entries::RenumerarFacturas(datos.apl(), l));
    EXPECT_EQ(volcado(), antes);
    // The failed call must not leave a transaction open, or later work would run inside it.
    EXPECT_EQ(datos.ws().transactionLevel(), 0);
    // The window reports it under its routine and closes.
    QStringList rutinas;
    // Records the routine named in the error window and rejects the window, which would otherwise
    // wait for a user.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& e) {
        rutinas << e.LbMsg[2]->text();
        e.reject();
    });
    LimitesRenum v;
    abrir(v);
    hastaFacturas(v);
    limites(v, "01/01", "31/12", "", "1");
    aceptar(v);
    // Removed because the observer is global and holds a reference to a local variable of this
    // test.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutinas, QStringList{"Renumerar()"});
    EXPECT_EQ(volcado(), antes);
}

// The order depends on date and Contador, not on the invoice number, so a second run hands out the
// same 50 to 54. The return value is the number of invoices renumbered.
TEST_F(LimitesRenumTest, UnaReejecucionDaLosMismosNumeros) {
    entries::LimitesRenumeracion l{"A1", "D", 3, "I", QDate(2024, 1, 1), QDate(2024, 12, 31), "", 50};
    EXPECT_EQ(entries::RenumerarFacturas(datos.apl(), l), 5);
    const auto primera = volcado();
    EXPECT_EQ(entries::RenumerarFacturas(datos.apl(), l), 5);
    EXPECT_EQ(volcado(), primera);
    // The invoice of the other activity type keeps its number after both runs.
    EXPECT_EQ(numeros().at(6), "EE/F6/1006");
}

}  // namespace
}  // namespace tesmira::pruebas
