/*
 * Drives the daily income window through simulated keys and clicks, and checks its fields, focus,
 * generated rows and stored data. A test opens the window on taxpayer A1, types a date range, an
 * amount and a VAT rate, generates one row per day with Alt+G and, where storage matters, records
 * them with Alt+R. Rest days come from the calendar or from the Fiestas column and remove their
 * days from the range. Messages and modal windows are handled by callbacks or scripted answers,
 * which must be set up before the key that brings them up.
 */
#include "entries/mov_diarios_ing.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "entries/ventana_calendario.h"
#include "generador_prueba.h"
#include "maintenance/formato_mnt.h"
#include "shell/opciones.h"

namespace tesmira::pruebas {
namespace {

using entries::MovDiariosIng;
namespace gen = entries::gen;

// Turns a literal into an amount, with the comma as decimal mark, as in "0,01". The result is
// dereferenced unchecked, so the text has to be a valid amount.
Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }

// A1 shares its income 20 % on each working day and nothing at the weekend, with
// no rest days of its own; its income concept 16 lies beyond the window's fifteen.
class MovDiariosIngTest : public GeneradorFixture {
protected:
    // The base SetUp must run first because both statements change rows that it has to have stored
    // already. The five working days at 20 add up to 100, so Saturday and Sunday at 0 leave
    // nothing unassigned.
    void SetUp() override {
        GeneradorFixture::SetUp();
        datos.gen().execute("UPDATE " + datos.gen().table("Contribuyentes") +
                            " SET Porcentaje1 = 20, Porcentaje2 = 20, Porcentaje3 = 20, Porcentaje4 = 20, "
                            "Porcentaje5 = 20, Porcentaje6 = 0, Porcentaje7 = 0 WHERE Codigo = 'A1'");
        datos.apl().execute("UPDATE " + datos.apl().table("Conceptos") + " SET DescripcionIngreso16 = 'FUERA'");
    }
    void abrirDiarios(MovDiariosIng& v) {
        // The generator gets a fixed seed before the window opens, so the way the total is spread
        // over the days is the same on every run.
        v.ponerAzar(entries::AzarConSemilla(11));
        abrir(v);
        hastaActividad(v);
        // A failed ASSERT in a helper like this one ends the helper, not the test that called it.
        ASSERT_EQ(foco(), v.Cmp(gen::FechaI));
    }
    // Dates, amount and VAT rate typed with Enter after each.
    void parametros(MovDiariosIng& v, const char* inicio, const char* fin, const char* importe) {
        v.focoCampo(gen::FechaI);
        escribir(v, gen::FechaI, inicio);
        intro(v, gen::FechaI);
        ASSERT_EQ(foco(), v.Cmp(gen::FechaF));
        escribir(v, gen::FechaF, fin);
        intro(v, gen::FechaF);
        // The focus is placed on the amount by hand, so this helper does not depend on which field
        // follows the end date.
        v.focoCampo(gen::Importe);
        escribir(v, gen::Importe, importe);
        intro(v, gen::Importe);
        escribir(v, gen::PorcentajeIva, "21");
        intro(v, gen::PorcentajeIva);
    }
    Moneda suma(const MovDiariosIng& v) {
        Moneda s;
        for (const auto& f : v.filas()) s += f.importe;
        return s;
    }
    // A column that is still NULL also reads as an empty text here; a test that must tell the two
    // apart has to ask the recordset with isNull.
    QString fiestasGuardadas() {
        return datos.gen()
            .openRecordset("SELECT Fiestas FROM " + datos.gen().table("Contribuyentes") + " WHERE Codigo = 'A1'")
            .value(0)
            .toString();
    }
    // Accepts the calendar once it shows, after clicking the given days.
    void aceptarCalendario(std::vector<std::pair<int, int>> dias, QString* titulo) {
        // The callback runs later, when the calendar appears, so this has to be called before
        // Alt+C and the string behind titulo must still exist then. The days are captured by copy.
        alAparecer<entries::Calendario>([dias, titulo](entries::Calendario& c) {
            *titulo = c.windowTitle();
            for (auto [dia, mes] : dias) {
                // Months count from 0 and days from 1: the pair {1, 2}, 1 February, is
                // Pc[1]->Dias[1].
                QLabel* celda = c.Pc[std::size_t(mes - 1)]->Dias[std::size_t(dia)];
                QTest::mouseClick(celda, Qt::LeftButton, Qt::NoModifier, celda->rect().center());
            }
            QTest::mouseClick(c.CmOp[1], Qt::LeftButton);
        });
    }
};

TEST_F(MovDiariosIngTest, FechasDiaYMes) {
    MovDiariosIng v;
    abrirDiarios(v);
    EXPECT_EQ(v.windowTitle(), "Movimiento Diario de Ingresos");
    EXPECT_TRUE(v.CmOp[2]->isEnabled());
    EXPECT_TRUE(v.CmOp[3]->isEnabled());
    EXPECT_FALSE(v.Cmp(gen::Concepto)->isEnabled());
    struct Caso {
        const char* tecleado;
        const char* mensaje;  // nullptr: accepted
        const char* queda;
    } casos[] = {{"0102", nullptr, "01/02"},
                 {"2902", nullptr, "29/02"},
                 {"1/3", nullptr, "01/03"},
                 {"3002", "La fecha es incorrecta. ", ""},
                 {"3113", "La fecha es incorrecta. ", ""},
                 {"", "Se ha de informar una fecha. ", ""}};
    for (const Caso& c : casos) {
        // A rejected date keeps the focus in the start date and an accepted one moves it to the
        // end date, so each case first goes back to the start date. "2902" is accepted because the
        // year worked on is 2024, a leap year.
        v.focoCampo(gen::FechaI);
        QCoreApplication::processEvents();
        escribir(v, gen::FechaI, c.tecleado);
        // The expected message is scripted before Enter, since the box comes up while the key is
        // being handled.
        if (c.mensaje) guion.esperarMensaje(c.mensaje);
        intro(v, gen::FechaI);
        EXPECT_EQ(guion.pendientes(), 0) << c.tecleado;
        EXPECT_EQ(v.texto(gen::FechaI), c.queda) << c.tecleado;
        EXPECT_EQ(foco(), v.Cmp(c.mensaje ? gen::FechaI : gen::FechaF)) << c.tecleado;
    }
}

TEST_F(MovDiariosIngTest, DeFebreroAMarzoTreintaFilasQueSumanElTotal) {
    MovDiariosIng v;
    abrirDiarios(v);
    parametros(v, "0102", "0103", "3000");
    ASSERT_EQ(foco(), v.Cmp(gen::PorcentajeRec));
    // The concept list offers the fifteen entries only.
    v.focoCampo(gen::NumConcepto);
    QCoreApplication::processEvents();
    // Concepts 1 and 15 make up the two entries; "FUERA", stored as concept 16, must not appear.
    ASSERT_EQ(v.List1->count(), 2);
    EXPECT_EQ(v.List1->item(1)->text(), "15-  OTROS");
    intro(v, gen::NumConcepto);
    EXPECT_EQ(v.texto(gen::Concepto), "VENTAS");

    alt(Qt::Key_G);
    // The range includes both ends: 29 days of February 2024 plus 1 March give 30 rows, so row 28
    // is 29 February and row 29 is 1 March.
    ASSERT_EQ(v.filas().size(), 30u);
    EXPECT_EQ(v.rejilla()->rowCount(), 30);
    EXPECT_EQ(v.rejilla()->texto(0, 0), "01/02/2024");
    EXPECT_EQ(v.rejilla()->texto(28, 0), "29/02/2024");
    EXPECT_EQ(v.rejilla()->texto(29, 0), "01/03/2024");
    EXPECT_EQ(v.rejilla()->texto(0, 1), "VENTAS");
    // Weekend days take nothing.
    EXPECT_EQ(v.rejilla()->texto(2, 5), "0,00");
    // Row 2 is 3 February 2024, a Saturday. Its share is 0, yet it keeps its row with zero
    // amounts.
    EXPECT_EQ(v.rejilla()->texto(2, 3), "0,00");
    // The shares are rounded day by day, so the sum may differ from the total typed by up to one
    // cent.
    EXPECT_LE((suma(v) - m("3000")).abs(), m("0,01"));
    EXPECT_EQ(foco(), v.DbGrid);
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    // "% Recargo" as the user left it: 0.
    EXPECT_TRUE(v.filas()[0].cuotaRecargo.esCero());

    alt(Qt::Key_R);
    EXPECT_EQ(movimientos(), 30);
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    // Sorting by date makes the counter below match the day: index 29 has to be 1 March.
    db::Recordset rs = datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
    Moneda total;
    int filas = 0;
    for (; !rs.eof(); rs.moveNext(), ++filas) {
        EXPECT_EQ(rs.value("TipoIG").toString(), "I");
        EXPECT_EQ(rs.value("NumConcepto").toInt(), 1);
        EXPECT_EQ(rs.value("PorcentajeIva1").toMoneda(), m("21"));
        EXPECT_TRUE(rs.value("Retencion").toMoneda().esCero());
        EXPECT_EQ(rs.value("Fecha").toDate(), rs.value("FechaFactura").toDate());
        const Moneda importe = rs.value("ImporteFactura").toMoneda();
        const Moneda partes = rs.value("BaseImponible1").toMoneda() + rs.value("CuotaIva1").toMoneda();
        EXPECT_LE((importe - partes).abs(), m("0,01"));
        total += importe;
        if (filas == 29) { EXPECT_EQ(rs.value("Fecha").toDate(), QDate(2024, 3, 1)); }
    }
    EXPECT_EQ(filas, 30);
    EXPECT_LE((total - m("3000")).abs(), m("0,01"));
}

TEST_F(MovDiariosIngTest, RecargoEnBlancoCuentaComoCero) {
    MovDiariosIng v;
    abrirDiarios(v);
    // 4 February 2024 is a Sunday with a share of 0, and still the single row of the range has to
    // carry all of the 124.
    parametros(v, "0402", "0402", "124");
    v.ponerTexto(gen::PorcentajeRec, QString());
    v.OpGenerar();
    EXPECT_EQ(v.texto(gen::PorcentajeRec), "0");
    ASSERT_EQ(v.filas().size(), 1u);
    // One day takes the whole total, split at 21 % and no surcharge.
    EXPECT_EQ(v.filas()[0].importe, m("124"));
    EXPECT_TRUE(v.filas()[0].cuotaRecargo.esCero());
    EXPECT_EQ(v.filas()[0].base + v.filas()[0].cuotaIva, m("124"));
}

TEST_F(MovDiariosIngTest, SinFechasFinAnteriorYDiasTodosMarcados) {
    MovDiariosIng v;
    abrirDiarios(v);
    guion.esperarMensaje("Falta informar las fechas de inicio/ final");
    alt(Qt::Key_G);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(foco(), v.Cmp(gen::FechaI));
    EXPECT_TRUE(v.filas().empty());

    // Five days give five rows, the weekend of 3 and 4 February included. They are needed here so
    // that the failed attempt below has something to clear.
    parametros(v, "0102", "0502", "500");
    alt(Qt::Key_G);
    ASSERT_EQ(v.filas().size(), 5u);
    // An end before the start: the message, and the rows of before are gone.
    v.focoCampo(gen::FechaF);
    escribir(v, gen::FechaF, "3101");
    intro(v, gen::FechaF);
    // The message is scripted after Enter on the end date: 31 January is a valid date in itself,
    // and its order against the start date is checked on generating.
    guion.esperarMensaje("La fecha final no puede ser anterior a la fecha inicial.");
    alt(Qt::Key_G);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_TRUE(v.filas().empty());
    EXPECT_EQ(v.rejilla()->rowCount(), 0);
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_FALSE(v.DbGrid->isEnabled());
}

TEST_F(MovDiariosIngTest, DiasTodosMarcadosNoDanFilasNiMensaje) {
    // Fiestas holds day and month in four digits with a comma after each, the last one included.
    // Marking 1 to 3 February leaves the 4th as the one free day of the first range and no free
    // day in the second.
    datos.gen().execute("UPDATE " + datos.gen().table("Contribuyentes") +
                        " SET Fiestas = '0102,0202,0302,' WHERE Codigo = 'A1'");
    MovDiariosIng v;
    abrirDiarios(v);
    parametros(v, "0102", "0402", "500");
    alt(Qt::Key_G);
    ASSERT_EQ(v.filas().size(), 1u);
    EXPECT_EQ(v.filas()[0].fecha, QDate(2024, 2, 4));
    v.focoCampo(gen::FechaF);
    escribir(v, gen::FechaF, "0302");
    intro(v, gen::FechaF);
    alt(Qt::Key_G);
    EXPECT_TRUE(v.filas().empty());
    EXPECT_EQ(v.rejilla()->rowCount(), 0);
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_TRUE(guion.mostrados().empty());
    // With no rows the record button is disabled, so its shortcut must not store anything either.
    alt(Qt::Key_R);
    EXPECT_EQ(movimientos(), 0);
}

TEST_F(MovDiariosIngTest, FechaSinIntroAlPulsarGenerar) {
    MovDiariosIng v;
    abrirDiarios(v);
    escribir(v, gen::FechaI, "0102");
    intro(v, gen::FechaI);
    escribir(v, gen::FechaF, "0103");
    // The click takes the focus out of the end date, which completes it to "01/03" before the rows
    // are generated. No amount has been typed, and the 30 rows appear all the same.
    clic(v.CmOp[3]);
    EXPECT_EQ(v.texto(gen::FechaF), "01/03");
    EXPECT_EQ(v.filas().size(), 30u);
}

TEST_F(MovDiariosIngTest, CalendarioAceptadoSeGuardaYSeUsa) {
    MovDiariosIng v;
    abrirDiarios(v);
    EXPECT_EQ(fiestasGuardadas(), "");
    QString titulo;
    aceptarCalendario({{1, 2}}, &titulo);
    alt(Qt::Key_C);
    volver(v);
    EXPECT_EQ(titulo, "Calendario 2024 de A1");
    EXPECT_TRUE(v.HayCambios());
    // Without marks of its own the calendar started from the Sundays.
    EXPECT_TRUE(v.Fiestas().startsWith("0701,1401,2101,2801,0102,0402,"));
    // 2024 has 52 Sundays; with 1 February added that makes 53 marks of five characters each, 265
    // in all, in date order.
    EXPECT_EQ(v.Fiestas().size(), 53 * 5);
    EXPECT_EQ(fiestasGuardadas(), v.Fiestas());
    parametros(v, "0102", "0402", "300");
    alt(Qt::Key_G);
    // Of 1 to 4 February, the 1st was clicked and the 4th is a Sunday, so the 2nd and 3rd remain.
    // Saturday is not a rest day here, although its share is 0.
    ASSERT_EQ(v.filas().size(), 2u);
    EXPECT_EQ(v.filas()[0].fecha, QDate(2024, 2, 2));
    EXPECT_EQ(v.filas()[1].fecha, QDate(2024, 2, 3));
}

TEST_F(MovDiariosIngTest, CalendarioConSalirNoCambiaNada) {
    MovDiariosIng v;
    abrirDiarios(v);
    alAparecer<entries::Calendario>([](entries::Calendario& c) {
        // A day is clicked before leaving, 3 January, so that there is a change to be dropped.
        QLabel* celda = c.Pc[0]->Dias[3];
        QTest::mouseClick(celda, Qt::LeftButton, Qt::NoModifier, celda->rect().center());
        QTest::mouseClick(c.CmOp[0], Qt::LeftButton);
    });
    alt(Qt::Key_C);
    volver(v);
    EXPECT_FALSE(v.HayCambios());
    EXPECT_EQ(v.Fiestas(), "");
    EXPECT_TRUE(datos.gen()
                    .openRecordset("SELECT Fiestas FROM " + datos.gen().table("Contribuyentes") + " WHERE Codigo = 'A1'")
                    .value(0)
                    .isNull());
}

TEST_F(MovDiariosIngTest, FalloAlGuardarElCalendarioSeInformaYSeUsaIgual) {
    MovDiariosIng v;
    abrirDiarios(v);
    // The second connection holds an exclusive lock on the same database, so saving the calendar
    // has to fail; the short wait makes it fail quickly.
    datos.ws().setBusyTimeout(50);
    db::Workspace otro;
    otro.openDatabase(datos.rutaGen(), "gen");
    otro.execute("BEGIN EXCLUSIVE");
    QString titulo;
    aceptarCalendario({{1, 2}}, &titulo);
    guion.esperarMensaje("bloqueado", Respuesta::Cancelar);
    alt(Qt::Key_C);
    volver(v);
    EXPECT_EQ(guion.pendientes(), 0);
    // The lock is released before the stored value is read back below. What failed was the saving:
    // the window keeps the marks in memory, and 1 February is skipped when generating.
    otro.execute("ROLLBACK");
    EXPECT_TRUE(v.HayCambios());
    EXPECT_TRUE(v.Fiestas().contains("0102,"));
    EXPECT_EQ(fiestasGuardadas(), "");
    parametros(v, "0102", "0202", "100");
    alt(Qt::Key_G);
    ASSERT_EQ(v.filas().size(), 1u);
    EXPECT_EQ(v.filas()[0].fecha, QDate(2024, 2, 2));
}

TEST_F(MovDiariosIngTest, SeAbreDesdeElMenuComoVentanaModal) {
    entries::ConectarVentanaMovDiariosIng();
    // Set inside the callback, so the test fails if the window never shows. The Escape sent there
    // closes the modal window and lets AbrirVentana return.
    bool vista = false;
    alAparecer<MovDiariosIng>([&vista](MovDiariosIng& v) {
        vista = v.isModal() && v.windowTitle() == "Movimiento Diario de Ingresos";
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &v, Qt::Key_Escape);
    });
    EXPECT_TRUE(shell::AbrirVentana(QString::fromLatin1(shell::ventana::MovDiariosIng)));
    EXPECT_TRUE(vista);
    // The connection is global, so it is taken out again before other tests run.
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::MovDiariosIng));
}

TEST_F(MovDiariosIngTest, LineaDeAyudaDeCadaCampoQueSeEntra) {
    shell::FicheroIniAyudas = DatosPrueba::carpetaPrograma() + "QOR24.INI";
    for (int i : {0, 2, 4, 5, 6, 8, 9, 11, 12, 13, 14, 15})
        EXPECT_FALSE(mnt::TextoAyuda("MovDiariosIng", QString::number(i)).trimmed().isEmpty()) << i;
    MovDiariosIng v;
    abrirDiarios(v);
    // The window opens with the focus in the start date, whose help line is entry 4.
    EXPECT_EQ(v.LbAyuda->text(), mnt::TextoAyuda("MovDiariosIng", "4"));
    EXPECT_TRUE(v.LbAyuda->text().contains("0102"));
}

}  // namespace
}  // namespace tesmira::pruebas
