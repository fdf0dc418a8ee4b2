/*
 * Checks the conversion between twips and pixels at 15 twips to the pixel, for single numbers,
 * points, sizes and rectangles, and the helpers that apply twips to widgets. Going to pixels
 * rounds to the nearest, while going to twips is a plain multiplication, so a round trip that
 * starts in twips may not return the same value.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/twips.h"

using namespace tesmira::ui;

// The rows around the rounding point are 7/15 = 0.47 to 0, 8/15 = 0.53 to 1, 22/15 = 1.47 to 1 and
// 23/15 = 1.53 to 2. Negative values mirror them: an offset added before a truncating division
// would have to follow the sign.
struct CasoTwips {
    int twips;
    int pixeles;
};

class TwipsAPixeles : public ::testing::TestWithParam<CasoTwips> {};

TEST_P(TwipsAPixeles, RedondeaLaMitadLejosDeCero) {
    EXPECT_EQ(aPixeles(GetParam().twips), GetParam().pixeles);
}

INSTANTIATE_TEST_SUITE_P(Tabla, TwipsAPixeles,
                         ::testing::Values(CasoTwips{15060, 1004}, CasoTwips{10800, 720},
                                           CasoTwips{0, 0}, CasoTwips{7, 0}, CasoTwips{8, 1},
                                           CasoTwips{22, 1}, CasoTwips{23, 2}, CasoTwips{-7, 0},
                                           CasoTwips{-8, -1}, CasoTwips{-15, -1},
                                           CasoTwips{8000, 533}));

TEST(Twips, PixelesATwipsEsExacto) {
    EXPECT_EQ(aTwips(1004), 15060);
    EXPECT_EQ(aTwips(-3), -45);
    EXPECT_EQ(aTwips(QSize(800, 600)), QSize(12000, 9000));
}

TEST(Twips, RectangulosConviertenCadaMedidaPorSeparado) {
    // Width and height are converted as given, not derived from rounded edges.
    EXPECT_EQ(aPixeles(QRect(1470, 2370, 2000, 255)), QRect(98, 158, 133, 17));
    EXPECT_EQ(aPixeles(QPoint(-8, 22)), QPoint(-1, 1));
    // A width of 2000 twips became 133 pixels above, and 133 pixels are 1995 twips: the remainder
    // is lost for good.
    EXPECT_EQ(aTwips(QRect(98, 158, 133, 17)), QRect(1470, 2370, 1995, 255));
}

TEST(Twips, GeometriaYTamanoDeUnWidget) {
    QWidget padre;
    auto* hijo = new QWidget(&padre);
    // The position is relative to the parent, as in QWidget::setGeometry: 9780 / 15 is 652.
    fijarGeometriaTwips(*hijo, 1470, 9780, 3000, 240);
    EXPECT_EQ(hijo->geometry(), QRect(98, 652, 200, 16));
    fijarTamanoTwips(padre, 15060, 10800);
    EXPECT_EQ(padre.size(), QSize(1004, 720));
}

TEST(Twips, PantallaEnTwips) {
    const QSize s = tamanoPantallaTwips();
    ASSERT_FALSE(s.isEmpty());
    // The height comes from whole pixels, so it must be a multiple of the factor.
    EXPECT_EQ(s.height() % kTwipsPorPixel, 0);
}
