#pragma once
// Colour themes and the common set-up of every window. Four themes (0 blue,
// 1 green, 2 orange, 3 pink) are chosen per exercise and kept in the settings;
// the theme decides the shared colours and the pictures windows copy from the
// icon store.
#include <cstdint>
#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>

class QWidget;

namespace tesmira::shell {

inline constexpr int kTemas = 4;
inline constexpr int kTemaPorDefecto = 1;

// A colour written as the system's long &HBBGGRR value (blue in the high byte).
QColor colorDesdeBGR(std::uint32_t bgr);

// The shared colours of one theme.
struct PaletaTema {
    QColor ColorApl, ColorFondo, ColorTexto, ColorFondo2, ColorFondo3, ColorTexto2,
        ColorTexto3, ColorGris, ColorFondo4, ColorFondo5, ColorResalte;
};
// The colours of a theme; a number outside 0..3 gives those of the default theme.
PaletaTema PaletaDeTema(int tema);

// The current theme and its colours (filled by AsignaColorAPL).
extern int IndiceColor;
extern QColor ColorApl, ColorFondo, ColorTexto, ColorFondo2, ColorFondo3, ColorTexto2,
    ColorTexto3, ColorGris, ColorFondo4, ColorFondo5, ColorResalte;

// The theme of this exercise from [General] Color2024; empty counts as "1".
// A value that is not a theme number (not 0..3) counts as the default theme.
int RetornaColorAPL();
// Sets the shared colours for a theme.
void AsignaColorAPL(int tema);
// The theme's pictures and colours on the main window's own images, titles,
// lines, bullets and header band; controls it lacks are skipped.
void AsignarRestoColores(QWidget* principal);
// The colour dialog; when another theme was chosen, re-colours the main window
// and every other open window.
void CambiarColorApli(QWidget* principal);

// Where a window goes on the screen (all in twips): a window taller than 10000
// on a screen of at most 12000 goes a quarter of the free height down, the top
// offset ignored; otherwise it is centred and shifted by the offsets.
QPoint PosicionFormulario(QSize pantalla, QSize ventana, int offsetArriba, int offsetIzquierda);

// The set-up every window runs when it loads: the main window's icon, the
// position above and the theme's colours on its labels, shapes and buttons.
void FormatoFormulario(QWidget* ventana, int offsetArriba, int offsetIzquierda,
                       bool fuenteBotones, bool colorBotones);
// Only the colours of FormatoFormulario (used again when the theme changes).
void AplicarColoresFormulario(QWidget* ventana, bool fuenteBotones, bool colorBotones);

// The main window's icon, given to every other window.
QIcon IconoPrincipal();

// Pictures of the icon store that follow the theme (one per theme).
enum class ImagenTema {
    ImApli, ImNom, ImBuscar, ImBuscar2, ImInfo, ImMasDatos, ImPregunta, ImPregunta2,
    ImPorcen, BotonDebajo, BotonDebajo2,
};
// Pictures of the store that are the same in every theme.
enum class ImagenFija { VerDatosFis, ImporDatosFis, RegAEAT };

// The icon store: the pictures of all four themes, drawn once. Windows copy the
// picture of the current theme into their own images when they load.
class MenuConIconos {
public:
    static const MenuConIconos& instancia();

    QPixmap imagen(ImagenTema cual, int tema) const;
    // The current theme's picture.
    QPixmap imagen(ImagenTema cual) const { return imagen(cual, IndiceColor); }
    QPixmap imagen(ImagenFija cual) const;
    // Imagen(0) to Imagen(11).
    QPixmap Imagen(int i) const;
    // The preview of a theme shown by the colour dialog.
    QPixmap VistaTema(int tema) const;

private:
    MenuConIconos();
    QPixmap tema_[11][kTemas];
    QPixmap fijas_[3];
    QPixmap imagenes_[12];
    QPixmap vistas_[kTemas];
};

// Announces a change of theme to windows that keep theme pictures of their own.
class AvisoTema : public QObject {
    Q_OBJECT
public:
    static AvisoTema& instancia();
signals:
    void temaCambiado(int tema);
};

}  // namespace tesmira::shell
