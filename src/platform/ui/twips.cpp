/*
 * Applies the header's scalar conversions to each component of sizes, points and rectangles, and
 * places widgets with the result.
 */
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tesmira::ui {

QSize aPixeles(const QSize& t) { return {aPixeles(t.width()), aPixeles(t.height())}; }
QPoint aPixeles(const QPoint& t) { return {aPixeles(t.x()), aPixeles(t.y())}; }
// Width is rounded on its own, not derived from the right edge, so equal widths stay equal
// wherever they start: a width of 100 twips is 7 pixels at any left.
QRect aPixeles(const QRect& t) {
    return {aPixeles(t.left()), aPixeles(t.top()), aPixeles(t.width()), aPixeles(t.height())};
}
QSize aTwips(const QSize& p) { return {aTwips(p.width()), aTwips(p.height())}; }
QPoint aTwips(const QPoint& p) { return {aTwips(p.x()), aTwips(p.y())}; }
QRect aTwips(const QRect& p) {
    return {aTwips(p.left()), aTwips(p.top()), aTwips(p.width()), aTwips(p.height())};
}

void fijarGeometriaTwips(QWidget& w, int izquierda, int arriba, int ancho, int alto) {
    w.setGeometry(aPixeles(QRect(izquierda, arriba, ancho, alto)));
}

void fijarTamanoTwips(QWidget& w, int ancho, int alto) {
    w.resize(aPixeles(QSize(ancho, alto)));
}

QSize tamanoPantallaTwips(const QScreen* pantalla) {
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    // The empty result is QSize's default, -1 by -1, not 0 by 0.
    if (!pantalla)
        return {};
    return aTwips(pantalla->geometry().size());
}

}  // namespace tesmira::ui
