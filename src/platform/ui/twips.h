#pragma once
// Window layouts are designed in twips; Qt works in logical pixels. At the
// designed 96 dpi a pixel is 15 twips, so every size and position goes through
// these conversions (halves rounded away from zero).
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace tesmira::ui {

inline constexpr int kTwipsPorPixel = 15;

constexpr int aPixeles(int twips) {
    return twips >= 0 ? (twips + kTwipsPorPixel / 2) / kTwipsPorPixel
                      : -((-twips + kTwipsPorPixel / 2) / kTwipsPorPixel);
}
constexpr int aTwips(int pixeles) { return pixeles * kTwipsPorPixel; }

QSize aPixeles(const QSize& twips);
QPoint aPixeles(const QPoint& twips);
// Left, top, width and height converted one by one, as the designer gives them.
QRect aPixeles(const QRect& twips);
QSize aTwips(const QSize& pixeles);
QPoint aTwips(const QPoint& pixeles);
QRect aTwips(const QRect& pixeles);

// Places a widget (a child within its parent, a window on the screen) from
// left, top, width and height in twips.
void fijarGeometriaTwips(QWidget& w, int izquierda, int arriba, int ancho, int alto);
// Size only (a window's client area, a control).
void fijarTamanoTwips(QWidget& w, int ancho, int alto);

// Whole size of a screen in twips (the primary one when none is given);
// an empty size when there is no screen.
QSize tamanoPantallaTwips(const QScreen* pantalla = nullptr);

}  // namespace tesmira::ui
