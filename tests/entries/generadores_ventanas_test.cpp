/*
 * Runs the periodic and the amortisation generators from the taxpayer's code to the rows in
 * Movimientos, and opens both from the menu. Each window adds its own inputs to the shared path:
 * the first takes an income or expense option, a withholding, a day and twelve month boxes, while
 * the second reads its amounts from the rows of Bienes Inversion. The tests compare grid and
 * table, and the concepts carry different flags on each side so that a mix-up would show. Cargar
 * is called on each window before it is shown directly.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include "entries/mov_amortizacion.h"
#include "entries/mov_periodicos.h"
#include "entries/ventanas_utilidades_mov.h"
#include "generador_prueba.h"
#include "shell/errores.h"
#include "shell/menus.h"
#include "shell/opciones.h"

namespace tesmira::pruebas {
namespace {

using entries::GeneradorMov;
using entries::MovAmortizacion;
using entries::MovPeriodicos;
namespace gen = entries::gen;

// A1 as the generators share it, with income concept 1 "ALQUILER" and expense
// concept 2 "SUMINISTROS" carrying flags of their own on each side, expense
// concept 20 "AMORTIZACION", and its activity in the general regime.
class GeneradoresTest : public GeneradorFixture {
protected:
    // The base SetUp goes first, since these updates need A1's rows. Concept 2 has an income flag,
    // 'No', but no income description, so it is offered only as an expense; 'Ig', 'Rg' and '3g'
    // can then come from nowhere but its expense side.
    void SetUp() override {
        GeneradorFixture::SetUp();
        db::Database& apl = datos.apl();
        apl.execute("UPDATE " + apl.table("Conceptos") +
                    " SET DescripcionIngreso1 = 'ALQUILER', IVAIngreso1 = 'Ii', RentaIngreso1 = 'Ri', "
                    "\"347Ingreso1\" = '3i', DescripcionGasto2 = 'SUMINISTROS', IVAGasto2 = 'Ig', RentaGasto2 = 'Rg', "
                    "\"347Gasto2\" = '3g', IVAIngreso2 = 'No', DescripcionGasto20 = 'AMORTIZACION', IVAGasto20 = 'Am' "
                    "WHERE Codigo = 'A1'");
        apl.execute("UPDATE " + apl.table("Actividades Directas") + " SET RegimenIVA = 'G' WHERE Codigo = 'A1'");
    }
    // Hides the two-argument intro of the fixture, so the tests here pass the widget itself, often
    // foco(), instead of a field number.
    static void intro(QWidget* w) { tecla(w, Qt::Key_Return); }
    // Types into the focused field over what it held.
    static void teclear(const QString& t) {
        // Fails when the focus is not on a line edit, which catches an Enter that led to a button,
        // a list or a box instead of the expected field.
        auto* c = qobject_cast<QLineEdit*>(foco());
        ASSERT_NE(c, nullptr);
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, t);
    }
    // Shown, code A1 confirmed and activity 3 picked from the browse.
    void hastaParametros(GeneradorMov& v) {
        abrir(v);
        hastaActividad(v);
        ASSERT_EQ(v.contadorActividad(), 3);
    }
    // The text in meses goes into the SQL as it stands, so it must be twelve comma-separated
    // values from January to December; this lets a case write NULL for a month. The other values
    // are bound, and a null nif is stored as NULL.
    void bien(int contador, const char* descripcion, const char* nif, const QString& meses) {
        datos.apl().execute(
            "INSERT INTO " + datos.apl().table("Bienes Inversion") +
            " (Codigo, Contador, Descripcion, NifProveedor, ImporteEnero, ImporteFebrero, ImporteMarzo, ImporteAbril, "
            "ImporteMayo, ImporteJunio, ImporteJulio, ImporteAgosto, ImporteSetiembre, ImporteOctubre, "
            "ImporteNoviembre, ImporteDiciembre) VALUES ('A1', ?, ?, ?, " + meses + ")",
            {contador, QString::fromLatin1(descripcion), nif ? db::Value(QString::fromLatin1(nif)) : db::Value()});
    }
};

// ---------------------------------------------------------------- MovPeriodicos

TEST_F(GeneradoresTest, PeriodicosConElTecladoYGastoElegidoTrasGenerar) {
    MovPeriodicos v;
    v.Cargar();
    EXPECT_EQ(v.windowTitle(), "Movimientos Periódicos");
    hastaParametros(v);
    // The options take the focus, INGRESO chosen; the months are open.
    ASSERT_EQ(foco(), v.Op[0]);
    EXPECT_TRUE(v.Op[0]->isChecked());
    EXPECT_TRUE(v.ChMes[11]->isEnabled());
    EXPECT_EQ(v.texto(gen::Dias), "0");
    EXPECT_EQ(v.texto(gen::RegimenIva), "General");
    intro(v.Op[0]);
    ASSERT_EQ(foco(), v.Cmp(gen::NumConcepto));
    // Only the income side is offered while INGRESO is chosen.
    ASSERT_EQ(v.List1->count(), 2);
    // Concepts 2 and 20 have only expense descriptions, so they are missing from this list.
    EXPECT_EQ(v.List1->item(1)->text(), "15-  OTROS");
    EXPECT_EQ(v.texto(gen::NumConcepto), "1");
    intro(v.Cmp(gen::NumConcepto));
    EXPECT_EQ(v.texto(gen::Concepto), "ALQUILER");
    ASSERT_EQ(foco(), v.Cmp(gen::Descripcion));
    teclear("CUOTA MENSUAL");
    intro(foco());
    ASSERT_EQ(foco(), v.Cmp(gen::Nif));
    teclear("b12345678");
    intro(foco());
    EXPECT_EQ(v.texto(gen::NombreCli), "CLIENTE SIETE");
    ASSERT_EQ(foco(), v.Cmp(gen::Importe));
    // With the withholding of 15 typed below, the base comes from 85 + 15 = 100, which at 21 %
    // gives 82,65 and 17,36.
    teclear("85");
    intro(foco());
    teclear("21");
    intro(foco());
    intro(foco());  // surcharge stays 0
    ASSERT_EQ(foco(), v.Cmp(gen::Retencion));
    teclear("15");
    intro(foco());
    ASSERT_EQ(foco(), v.Cmp(gen::ClaseMov));
    // Enter on the class and on the regime keeps what they show, stored later as + and G.
    intro(foco());
    ASSERT_EQ(foco(), v.Cmp(gen::RegimenIva));
    intro(foco());
    ASSERT_EQ(foco(), v.Cmp(gen::Dias));
    // Day 31 is cut to the length of each month, so February gives the 29th and April the 30th.
    teclear("31");
    intro(foco());
    // Space ticks a month, Enter goes to the next one.
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(foco(), v.ChMes[std::size_t(k)]) << k;
        tecla(foco(), Qt::Key_Space);
        intro(foco());
    }
    alt(Qt::Key_G);
    ASSERT_EQ(v.filas().size(), 12u);
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    const char* fechas[] = {"31/01/2024", "29/02/2024", "31/03/2024", "30/04/2024", "31/05/2024", "30/06/2024",
                            "31/07/2024", "31/08/2024", "30/09/2024", "31/10/2024", "30/11/2024", "31/12/2024"};
    for (int f = 0; f < 12; ++f) EXPECT_EQ(v.rejilla()->texto(f, 0), fechas[f]) << f;
    EXPECT_EQ(v.rejilla()->texto(0, 1), "ALQUILER");
    EXPECT_EQ(v.rejilla()->texto(0, 2), "82,65");
    EXPECT_EQ(v.rejilla()->texto(0, 3), "17,36");
    EXPECT_EQ(v.rejilla()->texto(0, 4), "0,00");
    // The total is the 85 typed, although base and VAT add up to 100,01: the withholding is not
    // part of it.
    EXPECT_EQ(v.rejilla()->texto(0, 5), "85,00");
    EXPECT_EQ(movimientos(), 0);

    // GASTO now: the concept starts again on the expense side; the rows stay.
    clic(v.Op[1]);
    EXPECT_TRUE(v.texto(gen::NumConcepto).isEmpty());
    EXPECT_TRUE(v.texto(gen::Concepto).isEmpty());
    // The side and the concept are read when storing, so they can change after the generation
    // without touching the dates and amounts already shown.
    EXPECT_EQ(v.filas().size(), 12u);
    v.focoCampo(gen::NumConcepto);
    QCoreApplication::processEvents();
    ASSERT_EQ(v.List1->count(), 2);
    EXPECT_EQ(v.List1->item(0)->text(), "02-  SUMINISTROS");
    // The empty field has taken 2, the first expense entry, and Enter confirms it.
    intro(v.Cmp(gen::NumConcepto));
    EXPECT_EQ(v.texto(gen::Concepto), "SUMINISTROS");
    alt(Qt::Key_R);
    EXPECT_EQ(movimientos(), 12);
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_TRUE(guion.mostrados().empty());
    // Ordered by date, so the first record is the January one. The checks by value look at that
    // record alone; the count at the end covers all twelve.
    db::Recordset rs = datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
    EXPECT_EQ(rs.value("Fecha").toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(rs.value("FechaFactura").toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(rs.value("TipoIG").toString(), "G");
    EXPECT_EQ(rs.value("NumConcepto").toInt(), 2);
    EXPECT_EQ(rs.value("Concepto").toString(), "SUMINISTROS");
    EXPECT_EQ(rs.value("Comentario").toString(), "CUOTA MENSUAL");
    EXPECT_EQ(rs.value("ImporteFactura").toMoneda(), Moneda::desdeEntero(85));
    EXPECT_EQ(rs.value("Retencion").toMoneda(), Moneda::desdeEntero(15));
    EXPECT_EQ(rs.value("BaseImponible1").toMoneda(), Moneda::desdeCentimos(8265));
    EXPECT_EQ(rs.value("CuotaIva1").toMoneda(), Moneda::desdeCentimos(1736));
    EXPECT_EQ(rs.value("PorcentajeIva1").toMoneda(), Moneda::desdeEntero(21));
    EXPECT_EQ(rs.value("ClaseMov").toString(), "+");
    EXPECT_EQ(rs.value("RegimenIVA").toString(), "G");
    EXPECT_EQ(rs.value("NifClienteProveedor").toString(), "B12345678");
    EXPECT_EQ(rs.value("ContadorClienteProveedor").toInt(), 7);
    // The expense side's flags of concept 2, not its income ones.
    for (int n = 1; n <= 5; ++n) {
        // The flags are written on all five lines of the movement, not just on the one whose
        // amounts are checked above.
        EXPECT_EQ(rs.value(QStringLiteral("IvaDeducible%1").arg(n)).toString(), "Ig");
        EXPECT_EQ(rs.value(QStringLiteral("IRPF%1").arg(n)).toString(), "Rg");
        EXPECT_EQ(rs.value(QStringLiteral("C347%1").arg(n)).toString(), "3g");
    }
    const qint64 gastos =
        datos.apl().openRecordset("SELECT count(*) FROM Movimientos WHERE TipoIG = 'G' AND Retencion = 15").value(0).toInt();
    EXPECT_EQ(gastos, 12);
}

TEST_F(GeneradoresTest, PeriodicosDiaCeroNoGeneraNada) {
    MovPeriodicos v;
    v.Cargar();
    hastaParametros(v);
    v.ChMes[0]->setChecked(true);
    v.ChMes[5]->setChecked(true);
    // Zero and an empty day behave alike: with two months ticked there are still no rows, the
    // store stays closed and no message appears.
    for (const char* dia : {"0", ""}) {
        v.focoCampo(gen::Dias);
        QCoreApplication::processEvents();
        teclear(QString::fromLatin1(dia));
        clic(v.CmOp[2]);
        EXPECT_TRUE(v.filas().empty()) << dia;
        EXPECT_EQ(v.rejilla()->rowCount(), 0);
        EXPECT_FALSE(v.CmOp[1]->isEnabled());
        EXPECT_FALSE(v.DbGrid->isEnabled());
    }
    EXPECT_TRUE(guion.mostrados().empty());
    // The day typed, the same months give their rows.
    v.focoCampo(gen::Dias);
    QCoreApplication::processEvents();
    teclear("15");
    clic(v.CmOp[2]);
    // January and June are still ticked after the two tries without rows, so row 1 is the June
    // one.
    ASSERT_EQ(v.filas().size(), 2u);
    EXPECT_EQ(v.rejilla()->texto(1, 0), "15/06/2024");
}

TEST_F(GeneradoresTest, PeriodicosVolverAlCodigoCierraOpcionesYMeses) {
    MovPeriodicos v;
    v.Cargar();
    hastaParametros(v);
    // One box is ticked first, so that the loop below sees it cleared and not merely disabled.
    v.ChMes[3]->setChecked(true);
    v.focoCampo(gen::Codigo);
    QCoreApplication::processEvents();
    for (QCheckBox* c : v.ChMes) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_FALSE(c->isChecked());
    }
    EXPECT_FALSE(v.Op[0]->isEnabled());
    EXPECT_FALSE(v.Op[1]->isEnabled());
    EXPECT_EQ(v.texto(gen::Dias), "0");
    EXPECT_EQ(v.texto(gen::Retencion), "0,00");
}

// ---------------------------------------------------------------- MovAmortizacion

TEST_F(GeneradoresTest, AmortizacionDoceFilasMostradasYGrabadas) {
    // Counter 2 is inserted before counter 1, so rows in order of insertion would fail the checks
    // below. ORDENADOR gives two rows, -5 in March and 20 in December, as the zeros and the NULL
    // are skipped. FURGONETA gives twelve and MESA none, 14 in all.
    bien(2, "FURGONETA", "X0000000T", "100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 1234.5");
    bien(1, "ORDENADOR", "B12345678", "0, 0, -5, 0, NULL, 0, 0, 0, 0, 0, 0, 20");
    bien(3, "MESA", nullptr, "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    MovAmortizacion v;
    v.Cargar();
    EXPECT_EQ(v.windowTitle(), "Movimientos de amortización");
    hastaParametros(v);
    ASSERT_EQ(foco(), v.Cmp(gen::NumConcepto));
    // Only the expense side is offered; a typed 20 is within this window's range.
    ASSERT_EQ(v.List1->count(), 2);
    EXPECT_EQ(v.List1->item(1)->text(), "20-  AMORTIZACION");
    teclear("20");
    intro(foco());
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(v.texto(gen::Concepto), "AMORTIZACION");
    // Enter goes on through the regime to "&Generar", and presses it.
    ASSERT_EQ(foco(), v.Cmp(gen::RegimenIva));
    intro(foco());
    // The focus moves to the button only with Enter on the regime; the next Enter then generates
    // without the mouse.
    ASSERT_EQ(foco(), v.CmOp[2]);
    intro(foco());
    // Goods by Contador, each good's months in order; zero months give nothing.
    ASSERT_EQ(v.filas().size(), 14u);
    // Each row is dated on the last day of its month, and a negative amount is kept with its sign.
    EXPECT_EQ(v.rejilla()->texto(0, 0), "31/03/2024");
    EXPECT_EQ(v.rejilla()->texto(0, 2), "ORDENADOR");
    EXPECT_EQ(v.rejilla()->texto(0, 3), "-5,00");
    EXPECT_EQ(v.rejilla()->texto(1, 0), "31/12/2024");
    EXPECT_EQ(v.rejilla()->texto(2, 0), "31/01/2024");
    EXPECT_EQ(v.rejilla()->texto(2, 1), "AMORTIZACION");
    EXPECT_EQ(v.rejilla()->texto(2, 2), "FURGONETA");
    // Texts on the left, the amount on the right.
    const auto alineacion = [&](int columna) {
        // The role gives the horizontal and vertical flags together; the mask leaves the
        // horizontal part to compare.
        return v.rejilla()->data(v.rejilla()->index(0, columna), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alineacion(2), Qt::AlignLeft);
    EXPECT_EQ(alineacion(3), Qt::AlignRight);
    EXPECT_EQ(v.rejilla()->texto(3, 0), "29/02/2024");
    EXPECT_EQ(v.rejilla()->texto(13, 0), "31/12/2024");
    // Row 13 is the last one: two rows of ORDENADOR come first, then the twelve of FURGONETA, with
    // December at 1234.5.
    EXPECT_EQ(v.rejilla()->texto(13, 3), "1.234,50");
    EXPECT_TRUE(v.CmOp[1]->isEnabled());

    clic(v.CmOp[1]);
    EXPECT_EQ(movimientos(), 14);
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    // The description of each good is stored as Comentario, which lets the query pick out the rows
    // of one good.
    db::Recordset rs = datos.apl().openRecordset(
        "SELECT * FROM Movimientos WHERE Comentario = 'FURGONETA' ORDER BY Fecha");
    int n = 0;
    for (; !rs.eof(); rs.moveNext(), ++n) {
        EXPECT_EQ(rs.value("TipoIG").toString(), "G");
        EXPECT_EQ(rs.value("ClaseMov").toString(), "M");
        EXPECT_EQ(rs.value("NumConcepto").toInt(), 20);
        EXPECT_EQ(rs.value("NumeroActividad").toInt(), 3);
        EXPECT_EQ(rs.value("RegimenIVA").toString(), "G");
        // These movements carry no VAT: the base is the whole amount, and rate, quota and
        // withholding are 0.
        EXPECT_EQ(rs.value("BaseImponible1").toMoneda(), rs.value("ImporteFactura").toMoneda());
        EXPECT_TRUE(rs.value("PorcentajeIva1").toMoneda().esCero());
        EXPECT_TRUE(rs.value("CuotaIva1").toMoneda().esCero());
        EXPECT_TRUE(rs.value("Retencion").toMoneda().esCero());
        EXPECT_EQ(rs.value("IvaDeducible3").toString(), "Am");
        // A supplier not among the taxpayer's counterparts: no NIF, no counter.
        EXPECT_EQ(rs.value("NifClienteProveedor").toString().trimmed(), "");
        EXPECT_EQ(rs.value("ContadorClienteProveedor").toInt(), 0);
    }
    // Counted in the loop, so that an empty result, which would skip every check inside it, fails
    // here.
    EXPECT_EQ(n, 12);
    // The supplier of this good has the NIF of customer 7, so both the NIF and the counter are
    // filled.
    db::Recordset conocido = datos.apl().openRecordset("SELECT * FROM Movimientos WHERE Comentario = 'ORDENADOR'");
    EXPECT_EQ(conocido.value("NifClienteProveedor").toString(), "B12345678");
    EXPECT_EQ(conocido.value("ContadorClienteProveedor").toInt(), 7);
}

TEST_F(GeneradoresTest, AmortizacionUnFalloAlLeerLosBienesNoTocaLaRejilla) {
    bien(1, "FURGONETA", nullptr, "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1");
    MovAmortizacion v;
    v.Cargar();
    hastaParametros(v);
    clic(v.CmOp[2]);
    ASSERT_EQ(v.filas().size(), 12u);
    // The goods can no longer be read: the error is reported under the generation's
    // routine and the rows already shown stay, ready to be stored.
    datos.apl().execute("ALTER TABLE " + datos.apl().table("Bienes Inversion") + " RENAME TO BienesFuera");
    // The observer writes to these through references, and they are read after the click has
    // returned.
    QString modulo, rutina;
    // The observer copies the labels and then rejects the error window; otherwise it would stay
    // open waiting for the user.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& e) {
        modulo = e.LbMsg[1]->text();
        rutina = e.LbMsg[2]->text();
        e.reject();
    });
    clic(v.CmOp[2]);
    EXPECT_EQ(modulo, "MovAmortizacion");
    EXPECT_EQ(rutina, "Generación Movimientos de Amortización()");
    // The twelve rows of the first click survive because the failed read comes before they are
    // replaced. The store button also stays open for them.
    EXPECT_EQ(v.filas().size(), 12u);
    EXPECT_EQ(v.rejilla()->rowCount(), 12);
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
}

TEST_F(GeneradoresTest, AmortizacionSinBienesDejaLaVentanaComoEstaba) {
    MovAmortizacion v;
    v.Cargar();
    hastaParametros(v);
    // Having no goods is not treated as an error: no message appears, no rows are shown and the
    // store stays closed.
    clic(v.CmOp[2]);
    EXPECT_TRUE(v.filas().empty());
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(movimientos(), 0);
}

TEST_F(GeneradoresTest, AmortizacionSinLimiteDeFilas) {
    // 209 goods × 12 months: beyond 2,000 rows, every one is stored.
    datos.apl().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 209) INSERT INTO " +
                        datos.apl().table("Bienes Inversion") +
                        " (Codigo, Contador, Descripcion, ImporteEnero, ImporteFebrero, ImporteMarzo, ImporteAbril, "
                        "ImporteMayo, ImporteJunio, ImporteJulio, ImporteAgosto, ImporteSetiembre, ImporteOctubre, "
                        "ImporteNoviembre, ImporteDiciembre) SELECT 'A1', i, 'BIEN ' || i, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
                        "1, 1, 1 FROM n");
    MovAmortizacion v;
    v.Cargar();
    hastaParametros(v);
    clic(v.CmOp[2]);
    // Each month holds 1, so none is skipped as zero: 209 × 12 = 2508. The grid and the table must
    // both reach that number.
    ASSERT_EQ(v.filas().size(), 2508u);
    EXPECT_EQ(v.rejilla()->rowCount(), 2508);
    clic(v.CmOp[1]);
    EXPECT_EQ(movimientos(), 2508);
    EXPECT_TRUE(guion.mostrados().empty());
}

// ---------------------------------------------------------------- the menu

TEST_F(GeneradoresTest, ElMenuAbreLosGeneradoresModales) {
    // Connects the windows to their menu entries, so it has to run before ejecutar.
    entries::ConectarVentanasUtilidadesMov();
    struct Caso {
        int entrada;
        const char* titulo;
    } casos[] = {{10, "Movimientos Periódicos"}, {20, "Movimientos de amortización"}};
    for (const Caso& c : casos) {
        QString visto;
        bool modal = false;
        // The handler is set beforehand because the window opens inside ejecutar. Title and
        // modality are copied out and checked afterwards: if no window appears, visto stays empty
        // and modal false, and both checks fail.
        alAparecer<GeneradorMov>([&](GeneradorMov& g) {
            visto = g.windowTitle();
            modal = g.isModal();
            // Once its first activation has run: the last code in, the menu's hourglass gone.
            QTimer::singleShot(0, &g, [&g] {
                EXPECT_EQ(g.texto(gen::Codigo), "A1");
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
                // Closing the window lets ejecutar return, so that the loop can go on to the next
                // entry.
                g.reject();
            });
        });
        shell::MenusPrincipal::instancia().ejecutar(QStringLiteral("MnGenMov"), c.entrada);
        EXPECT_EQ(visto, c.titulo);
        EXPECT_TRUE(modal);
    }
}

}  // namespace
}  // namespace tesmira::pruebas
