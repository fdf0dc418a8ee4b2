/*
 * Checks the program's main window: its labels and size, the warning on small screens, the theme
 * colours, the first activation and a saved picture of it. Most tests build the window from an
 * Entorno with a screen height in twips and a date, so the outcome does not depend on the monitor
 * or the day. A dialog script is installed before each window is built, because the constructor
 * itself may show the warning. The theme is global state shared between tests, so the test that
 * changes it puts it back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "shell/principal.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::InstalarDialogos;
using tesmira::shell::Principal;

namespace {

// The full text of the warning. The script waits only for the fragment "800x600"; the whole
// message is compared with this afterwards.
const QString kAviso800x600 =
    "Para trabajar con este programa la resolución de la pantalla de su monitor ha de ser "
    "de 800x600 píxeles. Utilice la opción de 'Configuración' del apartado 'Propiedades de "
    "la Pantalla'.";

// The default date, 5 February 2024, is a Monday, which the long date label has to show.
Principal::Entorno entorno(int altoTwips, QDate hoy = QDate(2024, 2, 5)) {
    return {altoTwips, hoy};
}

// Counts calls to the activation hook. The override does not call the base, so the window's own
// first-activation work does not run here.
class PrincipalContada : public Principal {
public:
    using Principal::Principal;
    int activaciones = 0;

protected:
    void primeraActivacion() override { ++activaciones; }
};

// Repeated so that events posted while handling earlier ones are handled as well.
void procesarEventos() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

TEST(Principal, CreacionTituloTamanoYEtiquetas) {
    DialogosGuion guion;  // a normal screen asks nothing
    // Declared after guion, so it is destroyed before the script it refers to.
    InstalarDialogos instalado(guion);
    Principal p(entorno(9000));
    EXPECT_EQ(p.windowTitle(), "Tesmira 2024");
    EXPECT_EQ(p.size(), QSize(1004, 720));
    EXPECT_EQ(p.LbVer->text(), "Versión 1.02");
    EXPECT_EQ(p.LbFecha->text(), "lunes, 5 de febrero de 2024");
    EXPECT_EQ(p.LbEjercicio->text(), "2024");
    EXPECT_TRUE(p.LbPathDatos->text().isEmpty());
    EXPECT_TRUE(p.CierreSinPregunta);
    EXPECT_EQ(p.OpcionAlSalir, -1);
    EXPECT_FALSE(p.ActualizarAlSalir);
    // Passes only if the label carries its object name and hangs from the window, besides being
    // reachable as a member.
    EXPECT_EQ(p.findChild<QLabel*>("LbVer"), p.LbVer);
}

TEST(Principal, ElEjercicioBlancoSeVeSobreLaBandaDelColorDelTema) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    Principal p(entorno(9000));
    // AsignaColorAPL changes the theme for the whole process; the index is kept to restore it
    // after the loop.
    const int antes = tesmira::shell::IndiceColor;
    for (int tema = 0; tema < tesmira::shell::kTemas; ++tema) {
        tesmira::shell::AsignaColorAPL(tema);
        tesmira::shell::AsignarRestoColores(&p);
        const QImage imagen = p.grab().toImage();
        const QRect ejercicio = p.LbEjercicio->geometry();
        // Left of the right-aligned year: the band shows through.
        EXPECT_EQ(QColor(imagen.pixel(ejercicio.left() + 2, ejercicio.center().y())), tesmira::shell::ColorFondo4)
            << tema;
        // Only pixels of exactly the text colour count, not the blended edges of the digits, hence
        // a low threshold instead of an exact number.
        int blancos = 0;
        for (int x = ejercicio.left(); x <= ejercicio.right(); ++x)
            for (int y = ejercicio.top(); y <= ejercicio.bottom(); ++y)
                if (QColor(imagen.pixel(x, y)) == tesmira::shell::ColorTexto3) ++blancos;
        EXPECT_GT(blancos, 20) << tema;
    }
    tesmira::shell::AsignaColorAPL(antes);
}

TEST(Principal, FechaLargaEnEspanolCualquieraQueSeaElIdioma) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    Principal p(entorno(9000, QDate(2025, 1, 6)));
    EXPECT_EQ(p.LbFecha->text(), "lunes, 6 de enero de 2025");
    Principal q(entorno(9000, QDate(2024, 12, 1)));
    EXPECT_EQ(q.LbFecha->text(), "domingo, 1 de diciembre de 2024");
}

TEST(Principal, ConstruidaSinEntornoUsaLaFechaDeHoy) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // The date is read before and after construction, and either is accepted, so a midnight in
    // between does not fail the test.
    const QDate antes = QDate::currentDate();
    Principal p;
    const QDate despues = QDate::currentDate();
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const auto largo = [&](QDate d) { return es.toString(d, "dddd, d 'de' MMMM 'de' yyyy"); };
    EXPECT_TRUE(p.LbFecha->text() == largo(antes) || p.LbFecha->text() == largo(despues))
        << p.LbFecha->text().toStdString();
    EXPECT_EQ(p.windowTitle(), "Tesmira 2024");
}

struct CasoPantalla {
    int altoTwips;
    bool aviso;
};

class PantallaPequena : public ::testing::TestWithParam<CasoPantalla> {};

// The limit itself is accepted: 7995, which is 15 twips or one pixel at 96 dpi below it, warns,
// and 8000 does not.
TEST_P(PantallaPequena, AvisaPorDebajoDe8000TwipsYSigue) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    if (GetParam().aviso)
        guion.esperarMensaje("800x600");
    Principal p(entorno(GetParam().altoTwips));
    if (GetParam().aviso) {
        // ASSERT rather than EXPECT, since the next line indexes the first message.
        ASSERT_EQ(guion.mostrados().size(), 1u);
        const auto& m = guion.mostrados()[0];
        EXPECT_EQ(m.titulo, "Información");
        EXPECT_EQ(m.texto, kAviso800x600);
        EXPECT_EQ(m.icono, tesmira::ui::Icono::Informacion);
        EXPECT_EQ(m.botones, tesmira::ui::Botones::Aceptar);
    }
    EXPECT_EQ(p.LbVer->text(), "Versión 1.02");  // created all the same
}

INSTANTIATE_TEST_SUITE_P(Tabla, PantallaPequena,
                         ::testing::Values(CasoPantalla{7200, true}, CasoPantalla{7995, true},
                                           CasoPantalla{8000, false}, CasoPantalla{9000, false}));

TEST(Principal, LaPrimeraActivacionOcurreUnaVezTrasMostrarse) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    PrincipalContada p(entorno(9000));
    procesarEventos();
    EXPECT_EQ(p.activaciones, 0);  // not before it is shown
    p.show();
    EXPECT_EQ(p.activaciones, 0);  // from the event loop, after the show
    procesarEventos();
    EXPECT_EQ(p.activaciones, 1);
    // Showing the window a second time must not count as a first activation.
    p.hide();
    p.show();
    procesarEventos();
    EXPECT_EQ(p.activaciones, 1);
}

TEST(Principal, CapturaDeLaVentana) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    Principal p(entorno(9000));
    p.show();
    procesarEventos();
    const QPixmap captura = p.grab();
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString fichero = carpeta + "/principal.png";
    ASSERT_TRUE(captura.save(fichero, "PNG"));

    QImage leida(fichero);
    ASSERT_FALSE(leida.isNull());
    EXPECT_GT(QFileInfo(fichero).size(), 0);
    // The saved image is in device pixels, so the logical size is scaled by the pixel ratio.
    EXPECT_EQ(leida.size(), QSize(1004, 720) * p.devicePixelRatioF());
    // The labels were painted: the picture is not one flat colour.
    const QRgb fondo = leida.pixel(0, 0);
    bool dibujado = false;
    for (int y = 0; y < leida.height() && !dibujado; ++y)
        for (int x = 0; x < leida.width() && !dibujado; ++x)
            dibujado = leida.pixel(x, y) != fondo;
    EXPECT_TRUE(dibujado);
}
