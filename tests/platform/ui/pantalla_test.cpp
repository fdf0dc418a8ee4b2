// Windows larger than the screen keep their layout and scroll; captions that do
// not fit their box are widened beside it or wrapped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/ui/pantalla.h"
#include "support/rotulos_cortados.h"

using namespace tesmira::ui;
using tesmira::pruebas::rotuloCortado;

namespace {

// A window laid out by positions, as the windows of the program are, with a
// button at its bottom right corner.
struct VentanaFija {
    // Held by value and parent of both controls, so the raw pointers below are freed with it and
    // need no delete.
    QWidget ventana;
    QLineEdit* arriba;
    QPushButton* abajo;
    explicit VentanaFija(QSize tamano) {
        arriba = new QLineEdit(&ventana);
        arriba->setGeometry(10, 10, 200, 22);
        abajo = new QPushButton(QStringLiteral("Aceptar"), &ventana);
        // Leaves 10 pixels free at the right and below: in an 805 x 959 window the button sits at
        // (715, 919) and ends at 795 and 949.
        abajo->setGeometry(tamano.width() - 90, tamano.height() - 40, 80, 30);
        // Fixes minimum and maximum size, so the fitting has to lift that limit before the window
        // can become smaller than its layout.
        ventana.setFixedSize(tamano);
    }
};

}  // namespace

TEST(Pantalla, UnaVentanaMayorQueLaZonaSeDesplazaConSuDisposicion) {
    struct Caso {
        QSize ventana;
        QSize zona;
        // True when the window had to be changed, not when it already fits: 959 is more than 734,
        // so the first row gives true, while a window equal to the area gives false.
        bool encaja;
    } casos[] = {
        {{805, 959}, {1358, 734}, true},   // taller
        {{1500, 500}, {1358, 734}, true},  // wider
        {{1500, 900}, {1358, 734}, true},  // both
        {{800, 600}, {1358, 734}, false},  // fits as it is
        {{1358, 734}, {1358, 734}, false},
    };
    for (const Caso& c : casos) {
        VentanaFija v(c.ventana);
        // Taken before the fitting. geometry() is relative to the parent, so the same numbers must
        // hold even after the controls move into the scrolled content.
        const QRect antesArriba = v.arriba->geometry(), antesAbajo = v.abajo->geometry();
        EXPECT_EQ(encajarEnZona(v.ventana, c.zona), c.encaja) << c.ventana.width() << "x" << c.ventana.height();
        v.ventana.show();
        // Lets pending layout and resize events run before anything is measured.
        QApplication::processEvents();
        EXPECT_LE(v.ventana.width(), c.zona.width());
        EXPECT_LE(v.ventana.height(), c.zona.height());
        // The children keep their places among themselves.
        EXPECT_EQ(v.arriba->geometry(), antesArriba);
        EXPECT_EQ(v.abajo->geometry(), antesAbajo);
        auto* area = v.ventana.findChild<QScrollArea*>();
        // A window that fits is left alone: no scroll area, same size, and nothing further to
        // scroll.
        if (!c.encaja) {
            EXPECT_EQ(area, nullptr);
            EXPECT_EQ(v.ventana.size(), c.ventana);
            continue;
        }
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->geometry(), v.ventana.rect());
        // The button's parent is now the content inside the scroll area, which keeps the full
        // original size while the window shrinks around it.
        EXPECT_EQ(v.abajo->parentWidget()->size(), c.ventana);
        // Scrolled to its end, the bottom button is in sight.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        // Mapped to window coordinates because geometry() does not change with scrolling. The
        // whole button must lie inside the window, not just its corner.
        const QRect visto(v.abajo->mapTo(&v.ventana, QPoint(0, 0)), v.abajo->size());
        EXPECT_TRUE(v.ventana.rect().contains(visto)) << visto.x() << "," << visto.y();
        // Made smaller by the user, the area follows the window.
        v.ventana.resize(v.ventana.width() - 50, v.ventana.height() - 50);
        QApplication::processEvents();
        EXPECT_EQ(area->geometry(), v.ventana.rect());
    }
}

TEST(Pantalla, UnaVentanaConDisposicionAutomaticaTambien) {
    QWidget ventana;
    auto* l = new QVBoxLayout(&ventana);
    QLabel* ultima = nullptr;
    for (int i = 0; i < 20; ++i) {
        ultima = new QLabel(QStringLiteral("Fila %1").arg(i));
        // Twenty rows of 50 pixels make 1000 before margins and spacing, well over the 600
        // available.
        ultima->setFixedHeight(50);
        l->addWidget(ultima);
    }
    ventana.resize(400, ventana.sizeHint().height());
    const int alto = ventana.height();
    // Precondition: the window must be taller than the area below, or there would be nothing to
    // fit.
    ASSERT_GT(alto, 700);
    ASSERT_TRUE(encajarEnZona(ventana, {1358, 600}));
    ventana.show();
    QApplication::processEvents();
    EXPECT_LE(ventana.height(), 600);
    // The row is still inside the same top-level window after the content was moved.
    EXPECT_EQ(ultima->window(), &ventana);
    // The content keeps the height it had, so the rows are scrolled rather than squeezed into 600
    // pixels.
    EXPECT_EQ(ultima->parentWidget()->height(), alto);
}

TEST(Pantalla, CadaVentanaQueSeMuestraSeAjustaASuPantalla) {
    // While this object is alive, showing a window is enough to have it fitted; the test makes no
    // call to encajarEnZona.
    tesmira::pruebas::AjusteComoElPrograma ajuste;
    VentanaFija v({700, 3000});
    v.ventana.show();
    QApplication::processEvents();
    const QSize sitio = tamanoDisponible(v.ventana);
    // With an empty size the height comparison below would say nothing useful.
    ASSERT_FALSE(sitio.isEmpty());
    EXPECT_LE(v.ventana.height(), sitio.height());
    EXPECT_NE(v.ventana.findChild<QScrollArea*>(), nullptr);
}

TEST(Rotulos, UnRotuloQueNoCabeSeEnsanchaOSeParte) {
    // caja and vecino decide the outcome. In the first two rows there is free space beside the
    // caption, from 130 to 400 or from 90 to 300, so it widens. In the last two the field starts
    // at 140, just 10 pixels after the caption ends, so it must wrap.
    struct Caso {
        const char* texto;
        Qt::Alignment alineacion;
        QRect caja;
        QRect vecino;  // the field beside it
        bool ensancha;  // else it wraps within its row's room
    } casos[] = {
        {"Número de personas asalariadas informadas", Qt::AlignLeft, {10, 10, 120, 20}, {400, 10, 80, 20}, true},
        {"Número de personas asalariadas informadas", Qt::AlignRight, {300, 10, 120, 20}, {10, 10, 80, 20}, true},
        {"Número de personas asalariadas informadas", Qt::AlignLeft, {10, 10, 120, 40}, {140, 10, 80, 40}, false},
        {"Número de personas asalariadas informadas", Qt::AlignLeft, {10, 40, 120, 20}, {140, 40, 80, 20}, false},
    };
    for (const Caso& c : casos) {
        QWidget ventana;
        ventana.resize(600, 200);
        auto* rotulo = new QLabel(QString::fromUtf8(c.texto), &ventana);
        rotulo->setAlignment(c.alineacion | Qt::AlignVCenter);
        rotulo->setGeometry(c.caja);
        auto* campo = new QLineEdit(&ventana);
        campo->setGeometry(c.vecino);
        // Confirms that the text really is cut with the font in use; without that the case would
        // prove nothing.
        ASSERT_TRUE(rotuloCortado(*rotulo));
        // The result counts the adjustments made. Here it is the single caption, and a second pass
        // must find none.
        EXPECT_EQ(ajustarRotulos(ventana), 1);
        EXPECT_FALSE(rotuloCortado(*rotulo)) << rotulo->geometry().width() << "x" << rotulo->geometry().height();
        EXPECT_FALSE(rotulo->geometry().intersects(campo->geometry()));
        // Tells the two remedies apart: a widened caption stays on one line, a wrapped one has
        // word wrap on.
        EXPECT_EQ(rotulo->wordWrap(), !c.ensancha);
        // The field is not moved or shrunk to make room for the caption.
        EXPECT_EQ(campo->geometry(), c.vecino);
        // Nothing more to do the second time.
        EXPECT_EQ(ajustarRotulos(ventana), 0);
    }
}

TEST(Rotulos, UnRotuloQueCabeNoSeToca) {
    QWidget ventana;
    auto* rotulo = new QLabel(QStringLiteral("Código"), &ventana);
    rotulo->setGeometry(10, 10, 200, 20);
    EXPECT_EQ(ajustarRotulos(ventana), 0);
    EXPECT_EQ(rotulo->geometry(), QRect(10, 10, 200, 20));
}

TEST(Rotulos, UnaColumnaMasEstrechaQueSusFechasSeEnsancha) {
    QWidget ventana;
    ventana.resize(600, 300);
    QStandardItemModel modelo(2, 2);
    modelo.setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Importe facturado")});
    // The model takes ownership of the items.
    modelo.setItem(0, 0, new QStandardItem(QStringLiteral("25-03-2024")));
    modelo.setItem(1, 0, new QStandardItem(QStringLiteral("01-12-2024")));
    modelo.setItem(0, 1, new QStandardItem(QStringLiteral("1.234,50")));
    auto* rejilla = new QTableView(&ventana);
    rejilla->setModel(&modelo);
    rejilla->setGeometry(0, 0, 600, 300);
    // Both columns start too narrow: 40 pixels for the dates in the first, 50 for the header
    // "Importe facturado" in the second, whose cell text is shorter. Headers and cells both have
    // to be taken into account.
    rejilla->setColumnWidth(0, 40);
    rejilla->setColumnWidth(1, 50);
    ventana.show();
    QApplication::processEvents();
    // Makes sure something is cut before the adjustment, once the grid is shown and laid out.
    ASSERT_FALSE(tesmira::pruebas::RotulosCortados(ventana).isEmpty());
    // Each widened column counts as one adjustment.
    EXPECT_EQ(ajustarRotulos(ventana), 2);
    EXPECT_EQ(tesmira::pruebas::RotulosCortados(ventana), QStringList());
}
