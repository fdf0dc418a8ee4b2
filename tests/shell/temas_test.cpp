/*
 * Checks the colour themes from the palette table up to the dialog that switches them. Colours are
 * written as 0xBBGGRR numbers and pass through colorDesdeBGR before being compared. AsignaColorAPL
 * copies one theme into the shared colour variables, and the functions that paint a window read
 * those variables, so a test assigns a theme before it formats widgets. IndiceColor and the
 * settings file are shared state too, which is why the tests that touch them use a fixture. The
 * last tests run CambiarColorApli with its modal dialog, queueing the user's click before the call
 * because the call blocks until the dialog closes.
 */
#include "shell/temas.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/colores.h"
#include "shell/hogar_temporal.h"

using namespace tesmira::shell;
using tesmira::pruebas::HogarTemporal;

namespace {

// Reads the palette role that labels and frames draw with; list items use QPalette::Text instead,
// so the list is checked without this helper.
QColor texto(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// One row per theme, holding only the colours that change from theme to theme; the colours derived
// from them or fixed are checked directly in the loop.
struct ColoresEsperados {
    int tema;
    std::uint32_t apl, fondo, texto, fondo2, fondo3, resalte;
};

// Click on a widget as the mouse does it.
void clic(QWidget* w) {
    // The centre is in the widget's own coordinates, and mapToGlobal gives the matching screen
    // point that the event also carries.
    const QPointF centro = QRectF(w->rect()).center();
    QMouseEvent pulsar(QEvent::MouseButtonPress, centro, w->mapToGlobal(centro), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    // On release the left button is the one that changed but is no longer held, hence LeftButton
    // followed by NoButton.
    QMouseEvent soltar(QEvent::MouseButtonRelease, centro, w->mapToGlobal(centro), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the widget's handlers have run when clic returns and no event
    // loop is needed.
    QApplication::sendEvent(w, &pulsar);
    QApplication::sendEvent(w, &soltar);
}

// Runs `accion` on the colour dialog once it is up inside exec().
void alAbrirColores(std::function<void(Colores&)> accion) {
    // The timer cannot fire until an event loop runs, and the next one is the dialog's own exec().
    // Call this before the function that opens the dialog.
    QTimer::singleShot(0, [accion] {
        auto* d = qobject_cast<Colores*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        accion(*d);
    });
}

class TemasTest : public ::testing::Test {
protected:
    // The colour variables are globals that outlive each test, so both the index and the colours
    // go back to the default theme for whichever test runs next.
    void TearDown() override {
        IndiceColor = kTemaPorDefecto;
        AsignaColorAPL(kTemaPorDefecto);
    }
    // GoogleTest builds a new fixture for each test, so each one gets its own instance and does
    // not see the Color2024 value written by another.
    HogarTemporal hogar;
};

}  // namespace

TEST(ColorBGR, ElByteAltoEsElAzul) {
    // The low byte is red: 0x28AC47 splits into blue 0x28, green 0xAC and red 0x47, while QColor
    // takes red first.
    EXPECT_EQ(colorDesdeBGR(0x28AC47), QColor(0x47, 0xAC, 0x28));
    EXPECT_EQ(colorDesdeBGR(0xB77D59), QColor(0x59, 0x7D, 0xB7));
    EXPECT_EQ(colorDesdeBGR(0x0084FF), QColor(0xFF, 0x84, 0x00));
    EXPECT_EQ(colorDesdeBGR(0x000000), QColor(Qt::black));
}

TEST(Paleta, ColoresDeLosCuatroTemas) {
    // Theme 2 is the one row whose highlight differs from its text colour, 0x0084FF against
    // 0x9A6863; in the other three both are equal.
    const ColoresEsperados casos[] = {
        {0, 0xB77D59, 0xE7C6A8, 0x4B1C01, 0xE7C6A8, 0xF4EFE0, 0x4B1C01},
        {1, 0x28AC47, 0x5EE882, 0x008000, 0xAFF2BF, 0xCBFCCE, 0x008000},
        {2, 0x31AAF0, 0x5DCAFF, 0x9A6863, 0x9BD4FF, 0xD5EEFC, 0x0084FF},
        {3, 0x6E21BE, 0xA474EA, 0x610B75, 0xDCC8F3, 0xEADEFA, 0x610B75},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tema);
        const PaletaTema p = PaletaDeTema(c.tema);
        EXPECT_EQ(p.ColorApl, colorDesdeBGR(c.apl));
        EXPECT_EQ(p.ColorFondo, colorDesdeBGR(c.fondo));
        EXPECT_EQ(p.ColorTexto, colorDesdeBGR(c.texto));
        EXPECT_EQ(p.ColorFondo2, colorDesdeBGR(c.fondo2));
        EXPECT_EQ(p.ColorFondo3, colorDesdeBGR(c.fondo3));
        EXPECT_EQ(p.ColorTexto2, QColor(Qt::black));
        EXPECT_EQ(p.ColorTexto3, QColor(Qt::white));
        EXPECT_EQ(p.ColorGris, colorDesdeBGR(0xE0E0E0));
        // These two are aliases of the main and background colours in each theme, so the table has
        // no columns for them.
        EXPECT_EQ(p.ColorFondo4, p.ColorApl);
        EXPECT_EQ(p.ColorFondo5, p.ColorFondo);
        EXPECT_EQ(p.ColorResalte, colorDesdeBGR(c.resalte));
    }
}

TEST_F(TemasTest, SinAjusteElTemaEsElVerde) {
    EXPECT_EQ(RetornaColorAPL(), 1);
    AsignaColorAPL(RetornaColorAPL());
    EXPECT_EQ(ColorApl, colorDesdeBGR(0x28AC47));
}

TEST_F(TemasTest, ElAjusteDelEjercicioEligeElTema) {
    // Surrounding blanks are ignored, so " 3 " selects theme 3. Empty text, numbers outside 0 to 3
    // and words all fall back to theme 1.
    const std::pair<const char*, int> casos[] = {
        {"0", 0}, {"2", 2}, {" 3 ", 3}, {"", 1}, {"4", 1}, {"-1", 1}, {"azul", 1}};
    for (const auto& [valor, tema] : casos) {
        SCOPED_TRACE(valor);
        ASSERT_TRUE(GrabarIni(FicheroIni, "General", "Color2024", valor));
        EXPECT_EQ(RetornaColorAPL(), tema);
    }
    // Another exercise's key does not count.
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "Color2024", ""));
    // With this year's key empty and last year's set to 3, the answer must still be 1; a 3 here
    // would mean the year in the key was ignored.
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "Color2023", "3"));
    EXPECT_EQ(RetornaColorAPL(), 1);
}

TEST_F(TemasTest, AsignaColorAPLFijaLasVariablesCompartidas) {
    AsignaColorAPL(2);
    EXPECT_EQ(ColorApl, colorDesdeBGR(0x31AAF0));
    EXPECT_EQ(ColorResalte, colorDesdeBGR(0x0084FF));
    EXPECT_EQ(ColorFondo4, ColorApl);
    // Assigning a second theme proves that the earlier values are replaced: the highlight had its
    // own colour in theme 2 and must equal the text colour again in theme 3.
    AsignaColorAPL(3);
    EXPECT_EQ(ColorResalte, ColorTexto);
    EXPECT_EQ(ColorFondo5, colorDesdeBGR(0xA474EA));
}

TEST(PosicionFormulario, ReglaDeCentrado) {
    struct Caso {
        int altoPantalla, anchoPantalla, altoVentana, anchoVentana, offArriba, offIzq;
        int x, y;
    };
    // Across, the rule is half the free width plus the offset: (15360 - 9000) / 2 + 100 = 3280.
    // Down, the first row gives (12000 - 10800) / 4 = 300, while the third gives 1201 / 2 = 600,
    // plus 500, which is 1100.
    const Caso casos[] = {
        // tall window on a screen of at most 12000: a quarter of the free height, offset ignored
        {12000, 19200, 10800, 15060, 500, 0, 2070, 300},
        {11520, 15360, 10200, 9000, 300, 100, 3280, 330},
        // a screen one twip taller: centred with the offset
        {12001, 19200, 10800, 15060, 500, 0, 2070, 1100},
        // a window of exactly 10000 is not "taller than 10000"
        {12000, 19200, 10000, 6000, 200, -300, 6300, 1200},
        {16200, 28800, 4000, 6001, 0, 0, 11399, 6100},
        // a window larger than the screen: integer division toward zero
        {9000, 12000, 9900, 15060, 0, 0, -1530, -450},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.altoPantalla << " " << c.altoVentana);
        // The rows list height before width, but QSize takes width first, so the values are
        // swapped here.
        EXPECT_EQ(PosicionFormulario(QSize(c.anchoPantalla, c.altoPantalla), QSize(c.anchoVentana, c.altoVentana),
                                     c.offArriba, c.offIzq),
                  QPoint(c.x, c.y));
    }
}

TEST_F(TemasTest, FormatoFormularioColoreaEtiquetasFormasYBotones) {
    AsignaColorAPL(0);
    QWidget ventana;
    // The size has to be fixed before formatting, because the centring works from the window's
    // size.
    tesmira::ui::fijarTamanoTwips(ventana, 6000, 3000);
    auto* etiqueta = new QLabel("texto", &ventana);
    auto* forma = new QFrame(&ventana);
    auto* boton = new QPushButton("Aceptar", &ventana);
    auto* lista = new QListWidget(&ventana);
    lista->setObjectName("LsCmp");
    auto* marco = new QFrame(&ventana);
    marco->setObjectName("ShCmp");
    marco->setFrameShape(QFrame::Panel);

    FormatoFormulario(&ventana, 0, 0, true, true);
    EXPECT_EQ(texto(etiqueta), ColorTexto);
    // QLabel derives from QFrame, so this also shows that a plain frame gets a different colour
    // from a label.
    EXPECT_EQ(texto(forma), ColorApl);
    EXPECT_EQ(boton->palette().color(QPalette::Button), ColorFondo);
    EXPECT_EQ(boton->font().family(), "MS Sans Serif");
    EXPECT_EQ(boton->font().pointSize(), 10);
    EXPECT_EQ(lista->palette().color(QPalette::Text), ColorTexto2);
    EXPECT_EQ(texto(marco), ColorFondo4);
    // ColorFondo4 equals ColorApl, so the colour alone would not tell ShCmp from any other frame;
    // the change from Panel to Box does.
    EXPECT_EQ(marco->frameShape(), QFrame::Box);
    EXPECT_FALSE(ventana.windowIcon().isNull());

    const QSize pantalla = tesmira::ui::tamanoPantallaTwips(ventana.screen());
    // The rule works in twips and Qt in pixels, so the expected point is computed from the real
    // screen and frame size and then converted. That keeps the test independent of the display it
    // runs on.
    const QPoint esperado = tesmira::ui::aPixeles(
        PosicionFormulario(pantalla, tesmira::ui::aTwips(ventana.frameGeometry().size()), 0, 0));
    EXPECT_EQ(ventana.pos(), esperado);
}

TEST_F(TemasTest, SinBanderasLosBotonesQuedanComoEstabanYSinLsCmpNoFalla) {
    QWidget ventana;
    auto* boton = new QPushButton("Aceptar", &ventana);
    const QColor antes = boton->palette().color(QPalette::Button);
    const QFont fuente = boton->font();
    // This window has no LsCmp list, so the call also covers the lookup that finds nothing.
    FormatoFormulario(&ventana, 0, 0, false, false);
    EXPECT_EQ(boton->palette().color(QPalette::Button), antes);
    EXPECT_EQ(boton->font(), fuente);
}

TEST_F(TemasTest, AsignarRestoColoresPintaTitulosLineasYPuntos) {
    // Index and colours are set to the same theme, so that the picture and the label colours
    // checked below belong together.
    IndiceColor = 3;
    AsignaColorAPL(3);
    QWidget principal;
    // The children are told apart by object name alone, and the window owns them, so nothing is
    // deleted by hand.
    auto hijo = [&](const char* nombre) {
        auto* l = new QLabel(&principal);
        l->setObjectName(nombre);
        return l;
    };
    QLabel* tit0 = hijo("LbTit_0");
    QLabel* tit5 = hijo("LbTit_5");
    QLabel* tit7 = hijo("LbTit_7");
    QLabel* ejercicio = hijo("LbEjercicio");
    QLabel* punto = hijo("LbPunto_26");
    QLabel* punto110 = hijo("LbPunto_110");
    QLabel* imagen = hijo("ImApli");
    auto* linea = new QFrame(&principal);
    linea->setObjectName("LineaSup_4");
    // Taken before painting, as the reference for the two labels whose numbers fall outside the
    // painted ranges.
    const QColor antes = texto(tit7);

    AsignarRestoColores(&principal);
    EXPECT_EQ(texto(tit0), ColorFondo4);
    EXPECT_EQ(texto(tit5), ColorFondo4);
    EXPECT_EQ(texto(tit7), antes);  // only titles 0 to 5
    EXPECT_EQ(texto(ejercicio), ColorTexto3);
    EXPECT_EQ(texto(punto), ColorFondo4);
    EXPECT_EQ(texto(punto110), antes);  // only bullets 0 to 100
    EXPECT_EQ(texto(linea), ColorResalte);
    // QPixmap has no equality operator, so both pictures are turned into QImage, which compares
    // pixel by pixel.
    EXPECT_EQ(imagen->pixmap().toImage(),
              MenuConIconos::instancia().imagen(ImagenTema::ImApli, 3).toImage());
}

TEST(IconStore, CadaTemaTieneSusImagenes) {
    const MenuConIconos& store = MenuConIconos::instancia();
    for (int t = 0; t < kTemas; ++t)
        for (ImagenTema im : {ImagenTema::ImApli, ImagenTema::ImNom, ImagenTema::ImBuscar,
                              ImagenTema::ImBuscar2, ImagenTema::ImInfo, ImagenTema::ImMasDatos,
                              ImagenTema::ImPregunta, ImagenTema::ImPregunta2, ImagenTema::ImPorcen,
                              ImagenTema::BotonDebajo, ImagenTema::BotonDebajo2})
            EXPECT_FALSE(store.imagen(im, t).isNull()) << t << " " << int(im);
    // Being non-null is not enough: these two checks catch a store that returns the same picture
    // for different themes.
    EXPECT_NE(store.imagen(ImagenTema::ImApli, 0).toImage(), store.imagen(ImagenTema::ImApli, 1).toImage());
    EXPECT_NE(store.VistaTema(2).toImage(), store.VistaTema(3).toImage());
    for (ImagenFija f : {ImagenFija::VerDatosFis, ImagenFija::ImporDatosFis, ImagenFija::RegAEAT})
        EXPECT_FALSE(store.imagen(f).isNull());
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(store.Imagen(i).isNull()) << i;
    // Valid indices run from 0 to 11; the first one past the end gives a null picture.
    EXPECT_TRUE(store.Imagen(12).isNull());
}

TEST_F(TemasTest, ElDialogoDeColoresMarcaElTemaActualYEscribeElElegido) {
    // Must be set before the dialog is built, since the dialog marks the theme in use at that
    // moment.
    IndiceColor = 2;
    Colores d;
    EXPECT_EQ(d.windowTitle(), "Selección de colores - Ejercicio 2024");
    EXPECT_EQ(d.temaMarcado(), 2);
    EXPECT_EQ(d.LbSel->pos(), tesmira::ui::aPixeles(QPoint(600 + 1900, 2500 + 600)));
    d.Enmarcar(1);
    // In twips the frame is expected at (4000, 700), 2230 wide and 1630 high.
    EXPECT_EQ(d.Sh->geometry(), tesmira::ui::aPixeles(QRect(4200 - 200, 900 - 200, 1800 + 430, 1200 + 430)));

    // The dialog is not running exec() here: one click on a picture marks the theme, accepts the
    // dialog and writes the setting by itself.
    clic(d.ImCol[0]);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.temaMarcado(), 0);
    EXPECT_EQ(LeerIni(FicheroIni, "General", "Color2024"), "0");
}

TEST_F(TemasTest, SalirDelDialogoNoCambiaNada) {
    IndiceColor = 1;
    AsignaColorAPL(1);
    QWidget principal;
    auto* titulo = new QLabel(&principal);
    titulo->setObjectName("LbTit_0");
    alAbrirColores([](Colores& d) { d.CmOp0->click(); });
    CambiarColorApli(&principal);
    EXPECT_EQ(IndiceColor, 1);
    // An empty value means the key was never written, so leaving the dialog does not even save the
    // theme already in use.
    EXPECT_EQ(LeerIni(FicheroIni, "General", "Color2024"), "");
    EXPECT_NE(texto(titulo), ColorFondo4);  // the main window was not touched
}

TEST_F(TemasTest, ElegirOtroTemaRecoloreaLaPrincipalYLasVentanasAbiertas) {
    IndiceColor = 1;
    AsignaColorAPL(1);
    QWidget principal;
    auto* titulo = new QLabel(&principal);
    titulo->setObjectName("LbTit_0");
    QWidget otra;
    auto* etiqueta = new QLabel("dato", &otra);
    // The label takes theme 1's text colour here, 0x008000, so the later 0x610B75 can only come
    // from the theme change.
    FormatoFormulario(&otra, 0, 0, true, true);
    otra.show();
    // -1 is not a theme number, so it would show that the signal never arrived.
    int avisado = -1;
    auto conexion = QObject::connect(&AvisoTema::instancia(), &AvisoTema::temaCambiado,
                                     [&avisado](int t) { avisado = t; });

    alAbrirColores([](Colores& d) { clic(d.ImCol[3]); });
    CambiarColorApli(&principal);
    // The notifier is a shared instance that outlives this test, and the lambda writes to a local
    // variable, so the connection must end before the function does.
    QObject::disconnect(conexion);

    EXPECT_EQ(IndiceColor, 3);
    EXPECT_EQ(avisado, 3);
    EXPECT_EQ(ColorApl, colorDesdeBGR(0x6E21BE));
    EXPECT_EQ(texto(titulo), ColorFondo4);
    EXPECT_EQ(texto(etiqueta), colorDesdeBGR(0x610B75));
    EXPECT_EQ(LeerIni(FicheroIni, "General", "Color2024"), "3");
}

TEST_F(TemasTest, ElegirElTemaEnUsoNoRecolorea) {
    IndiceColor = 1;
    AsignaColorAPL(1);
    QWidget principal;
    auto* titulo = new QLabel(&principal);
    titulo->setObjectName("LbTit_0");
    // The title is never painted beforehand, so it keeps the default colour; any recolouring would
    // turn it into ColorFondo4.
    const QColor antes = texto(titulo);
    alAbrirColores([](Colores& d) { clic(d.ImCol[1]); });
    CambiarColorApli(&principal);
    EXPECT_EQ(IndiceColor, 1);
    EXPECT_EQ(texto(titulo), antes);
}
