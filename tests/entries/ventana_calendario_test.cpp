/*
 * Drives a Calendario dialog with simulated clicks and keys, then reads back what it hands out:
 * the marked days as a string of four-digit day-month groups, each closed by a comma, and the
 * seven weekday shares. A test builds its own dialog from such a string and a set of shares, shows
 * it, acts on day cells or share fields, and usually closes it through CmOp[1] to accept or
 * CmOp[0] to leave. The window must be active before keys are sent, since the share fields pass
 * the focus along. Dates and pixels are checked against the year 2024.
 */
#include "entries/ventana_calendario.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using entries::Calendario;
using entries::Porcentajes;

Moneda m(int v) { return Moneda::desdeEntero(v); }
// Monday comes first. Five times 20 makes 100, so a dialog opened with these shares can be
// accepted without touching a field.
const Porcentajes kLaborables = {m(20), m(20), m(20), m(20), m(20), m(0), m(0)};

// Months count from 0 in Pc but days are used as they are, so 29 February is Pc[1]->Dias[29]. A
// label can be fetched even for 30 February; it is just not visible.
QLabel* celda(Calendario& c, int dia, int mes) { return c.Pc[std::size_t(mes - 1)]->Dias[std::size_t(dia)]; }
bool conBorde(Calendario& c, int dia, int mes) { return celda(c, dia, mes)->frameShape() == QFrame::Box; }

// The focus checks and typed keys need an active window. A failed ASSERT leaves only this helper,
// not the test that called it.
void mostrar(Calendario& c) {
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
}

void clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// Types the seven shares field by field, Enter after each, as the keyboard user does.
void teclearPorcentajes(Calendario& c, const std::array<const char*, 7>& valores) {
    c.Cmp[0]->setFocus();
    for (int i = 0; i < 7; ++i) {
        QLineEdit* e = c.Cmp[std::size_t(i)];
        // From the second field on, this proves that the Enter sent to the field before moved the
        // focus here.
        ASSERT_TRUE(e->hasFocus()) << "campo " << i;
        // Entering a field selects its text: Backspace empties it.
        QTest::keyClick(e, Qt::Key_Backspace);
        // An empty string types nothing, so the field stays blank after the Backspace.
        QTest::keyClicks(e, QString::fromLatin1(valores[std::size_t(i)]));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Enter in the seventh field lands on the accept button, so one more Enter there submits the
    // dialog.
    ASSERT_TRUE(c.CmOp[1]->hasFocus());
}

// 2024 starts on a Monday and has 366 days, which is 52 weeks plus a Monday and a Tuesday, hence
// 52 Sundays.
TEST(Calendario, SinFiestasMarcaLos52DomingosYAceptarLosDevuelve) {
    Calendario c(QString(), kLaborables);
    mostrar(c);
    int bordes = 0;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        const bool marcado = conBorde(c, d.day(), d.month());
        EXPECT_EQ(marcado, d.dayOfWeek() == Qt::Sunday) << d.toString().toStdString();
        bordes += marcado;
    }
    EXPECT_EQ(bordes, 52);
    // Days a month lacks have no cell.
    EXPECT_FALSE(celda(c, 30, 2)->isVisible());
    EXPECT_FALSE(celda(c, 31, 4)->isVisible());
    EXPECT_TRUE(celda(c, 29, 2)->isVisible());

    clic(c.CmOp[1]);
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_TRUE(c.HayCambios());
    const QString f = c.Fiestas();
    // A day takes five characters, such as "0701,", so 52 days give 260.
    EXPECT_EQ(f.size(), 52 * 5);
    EXPECT_TRUE(f.startsWith(QStringLiteral("0701,1401,2101,2801,0402,")));
    // Sunday 25 February is followed by 3 March. Sorted as plain text, 0303 would come before
    // 2502, so this pins the order by month and then day.
    EXPECT_TRUE(f.contains(QStringLiteral("2502,0303,")));
    EXPECT_TRUE(f.endsWith(QStringLiteral("2912,")));
    EXPECT_EQ(c.PorcentajesElegidos(), kLaborables);
}

TEST(Calendario, MarcarEl29DeFebreroQuedaEnOrdenDeCalendario) {
    Calendario c(QStringLiteral("1001,1503,"), kLaborables);
    mostrar(c);
    // A taxpayer with a calendar keeps it: Sundays are not added.
    EXPECT_FALSE(conBorde(c, 7, 1));
    EXPECT_TRUE(conBorde(c, 10, 1));
    EXPECT_TRUE(conBorde(c, 15, 3));

    clic(celda(c, 29, 2));
    EXPECT_TRUE(conBorde(c, 29, 2));
    // A second click takes the mark away again.
    clic(celda(c, 15, 3));
    EXPECT_FALSE(conBorde(c, 15, 3));
    clic(celda(c, 31, 12));
    clic(c.CmOp[1]);
    EXPECT_TRUE(c.HayCambios());
    EXPECT_EQ(c.Fiestas(), QStringLiteral("1001,2902,3112,"));
}

// The Sundays filled in for an empty starting string belong to opening the dialog. Accepting with
// no marks left gives an empty string and still counts as a change.
TEST(Calendario, DesmarcarTodoDevuelveFiestasVacias) {
    Calendario c(QStringLiteral("0101,"), kLaborables);
    mostrar(c);
    clic(celda(c, 1, 1));
    clic(c.CmOp[1]);
    EXPECT_TRUE(c.HayCambios());
    EXPECT_TRUE(c.Fiestas().isEmpty());
}

TEST(Calendario, ValidarLosPorcentajes) {
    struct Caso {
        std::array<const char*, 7> tecleado;
        const char* mensaje;  // "" = accepted
    } casos[] = {
        {{"20", "20", "20", "20", "20", "0", "0"}, ""},
        {{"10", "15,5", "14.5", "20", "20", "10", "10"}, ""},
        {{"20", "20", "20", "20", "10", "0", "0"}, "La suma de porcentajes ha de ser el 100%"},
        {{"0", "0", "0", "0", "0", "0", "0"}, "La suma de porcentajes no puede ser cero."},
        {{"", "", "", "", "", "", ""}, "La suma de porcentajes no puede ser cero."},
    };
    // The second row mixes comma and dot decimals and still adds up: 10 + 15.5 + 14.5 + 20 + 20 +
    // 10 + 10 = 100. The third reaches only 90. Seven blank fields count as zeros and get the zero
    // message, not the 100% one.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensaje);
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        // These shares also add up to 100 but match no row of the table, so the checks below can
        // tell old values from typed ones.
        const Porcentajes antes = {m(30), m(10), m(10), m(10), m(10), m(10), m(20)};
        Calendario c(QStringLiteral("0601,"), antes);
        mostrar(c);
        teclearPorcentajes(c, caso.tecleado);
        const bool acepta = QString::fromLatin1(caso.mensaje).isEmpty();
        // The expected message has to be registered before the Enter that brings it up.
        if (!acepta) guion.esperarMensaje(QString::fromUtf8(caso.mensaje));
        QTest::keyClick(c.CmOp[1], Qt::Key_Return);
        QApplication::processEvents();
        if (acepta) {
            EXPECT_TRUE(guion.mostrados().empty());
            EXPECT_EQ(c.result(), QDialog::Accepted);
            EXPECT_TRUE(c.HayCambios());
            Moneda suma;
            for (Moneda p : c.PorcentajesElegidos()) suma += p;
            EXPECT_EQ(suma, m(100));
        } else {
            ASSERT_EQ(guion.mostrados().size(), 1u);
            EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Información"));
            EXPECT_EQ(guion.mostrados()[0].texto, QString::fromUtf8(caso.mensaje));
            // The window stays open with the Monday field focused; nothing is handed back.
            EXPECT_TRUE(c.isVisible());
            EXPECT_TRUE(c.Cmp[0]->hasFocus());
            EXPECT_FALSE(c.HayCambios());
            EXPECT_EQ(c.PorcentajesElegidos(), antes);
        }
    }
}

TEST(Calendario, LosPorcentajesSeMuestranConDosDecimales) {
    // The shares add up to 37.5, which is enough to open the dialog: the total is checked on
    // accepting, and this test never accepts.
    const Porcentajes p = {m(25), Moneda::desdeCentimos(1250), m(0), m(0), m(0), m(0), m(0)};
    Calendario c(QStringLiteral("0601,"), p);
    mostrar(c);
    EXPECT_EQ(c.Cmp[1]->text(), QStringLiteral("12,50"));
    // Entering selects the text; a dot types the decimal comma; leaving formats.
    EXPECT_TRUE(c.Cmp[0]->hasFocus());
    EXPECT_EQ(c.Cmp[0]->selectedText(), QStringLiteral("25,00"));
    EXPECT_TRUE(c.ShCmp->isVisible());
    const QRect marco = c.ShCmp->geometry();
    const QRect campo = c.Cmp[0]->geometry();
    // The focus frame lies one pixel outside the field on all four sides.
    EXPECT_EQ(marco, campo.adjusted(-1, -1, 1, 1));
    // The first key replaces the selected "25,00", the dot turns into a comma and the "x" is
    // dropped.
    QTest::keyClicks(c.Cmp[0], QStringLiteral("7.5x"));
    EXPECT_EQ(c.Cmp[0]->text(), QStringLiteral("7,5"));
    QTest::keyClick(c.Cmp[0], Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(c.Cmp[0]->text(), QStringLiteral("7,50"));
    EXPECT_TRUE(c.Cmp[1]->hasFocus());
    QTest::keyClick(c.Cmp[1], Qt::Key_Backspace);
    QTest::keyClick(c.Cmp[1], Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(c.Cmp[1]->text(), QStringLiteral("0,00"));
}

TEST(Calendario, SalirDescartaLosCambios) {
    const Porcentajes antes = {m(30), m(10), m(10), m(10), m(10), m(10), m(20)};
    Calendario c(QStringLiteral("0601,"), antes);
    mostrar(c);
    clic(celda(c, 29, 2));
    clic(celda(c, 6, 1));
    // 50 + 50 makes 100, a total that would be accepted, so the old values come back because of
    // the leave button and not because of a failed check.
    teclearPorcentajes(c, {"50", "50", "0", "0", "0", "0", "0"});
    clic(c.CmOp[0]);
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_FALSE(c.HayCambios());
    EXPECT_EQ(c.Fiestas(), QStringLiteral("0601,"));
    EXPECT_EQ(c.PorcentajesElegidos(), antes);
}

TEST(Calendario, PunteroPropioSobreLaCabecera) {
    Calendario c(QString(), kLaborables);
    mostrar(c);
    QWidget* caja = c.Pc[4];
    // Sends the move straight to the month box at a height given in twips, so the result does not
    // depend on where the real pointer is.
    auto mover = [caja](int yTwips) {
        const QPointF p(caja->width() / 2.0, ui::aPixeles(yTwips));
        QMouseEvent e(QEvent::MouseMove, p, caja->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(caja, &e);
    };
    mover(300);
    EXPECT_EQ(caja->cursor().shape(), Qt::BitmapCursor);
    mover(585);
    EXPECT_EQ(caja->cursor().shape(), Qt::ArrowCursor);
    // Going back up after the arrow shows that the own pointer is set again, not just left over
    // from the first move.
    mover(45);
    EXPECT_EQ(caja->cursor().shape(), Qt::BitmapCursor);
}

TEST(Calendario, CapturaDelAnyo) {
    Calendario c(QString(), kLaborables);
    mostrar(c);
    const QImage img = c.grab().toImage();
    const QString ruta = QDir::temp().filePath(QStringLiteral("tesmira_calendario_2024.png"));
    ASSERT_TRUE(img.save(ruta));
    std::printf("captura: %s\n", qPrintable(ruta));
    // Reads widget positions as image pixels, which holds while the device pixel ratio is 1.
    auto enTwips = [&](int x, int y) { return img.pixelColor(ui::aPixeles(x), ui::aPixeles(y)).rgb(); };
    // Chessboard of the two light colours, January grey; header band in the field colour.
    const QRgb gris = qRgb(0xF8, 0xF8, 0xF8), crema = qRgb(0xFF, 0xFF, 0xF9);
    // Four months fill a row and columns lie 2280 twips apart: February starts at 105 + 2280 =
    // 2385, December's column at 105 + 3 x 2280 = 6945. May is thus right below January and has
    // the other colour.
    EXPECT_EQ(enTwips(105 + 60, 150 + 1900), gris);          // January, bottom left
    EXPECT_EQ(enTwips(2385 + 60, 150 + 1900), crema);        // February
    EXPECT_EQ(enTwips(105 + 60, 2130 + 1900), crema);        // May
    EXPECT_EQ(enTwips(2385 + 60, 2130 + 1900), gris);        // June
    EXPECT_EQ(enTwips(6945 + 2100, 4125 + 30), shell::ColorFondo3.rgb());  // December's band
    // 7 January 2024 is a Sunday: its cell (column 7, first row) has a black border.
    const QRect celda7 = celda(c, 7, 1)->geometry().translated(c.Pc[0]->mapTo(&c, QPoint()));
    // Column 7 starts six steps of 280 twips into the grid: 105 + 100 + 1680 = 1885.
    EXPECT_EQ(celda7, QRect(ui::aPixeles(105 + 100 + 6 * 280), ui::aPixeles(150 + 600), ui::aPixeles(290),
                            ui::aPixeles(230)));
    EXPECT_EQ(img.pixelColor(celda7.left(), celda7.center().y()).rgb(), qRgb(0, 0, 0));
    // Something red (a Sunday's number) lies inside that cell.
    bool rojo = false;
    // The scan skips the border pixels and uses thresholds instead of pure red, since smoothed
    // digits blend with the background.
    for (int x = celda7.left() + 1; x < celda7.right(); ++x)
        for (int y = celda7.top() + 1; y < celda7.bottom(); ++y)
            if (img.pixelColor(x, y).red() > 0x80 && img.pixelColor(x, y).green() < 0x60) rojo = true;
    EXPECT_TRUE(rojo);
}

}  // namespace
}  // namespace tesmira::pruebas
