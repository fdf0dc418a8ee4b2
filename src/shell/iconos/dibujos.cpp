/*
 * Paints the shell's icons with QPainter, in pixel coordinates of each icon's own size. Apart from
 * the preview, drawings start on a transparent pixmap from lienzo and are painted through an
 * antialiased Pincel. Shapes are laid over one another, so the order of the calls decides what
 * covers what. Lettered circles, arrows and pages are shared helpers. Some icons take their
 * colours from the ColoresDibujo passed in, others use fixed ones.
 */
#include "shell/iconos/dibujos.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tesmira::shell::iconos {
namespace {

// The fill is needed because a new QPixmap has undefined contents.
QPixmap lienzo(int ancho, int alto) {
    QPixmap p(ancho, alto);
    p.fill(Qt::transparent);
    return p;
}

// The pixmap must outlive this object, so callers declare it first. A pixmap takes one active
// painter at a time; that is why circuloConLetra, which opens its own, is called on a pixmap that
// has no Pincel yet.
struct Pincel {
    explicit Pincel(QPixmap& p) : pintor(&p) { pintor.setRenderHint(QPainter::Antialiasing); }
    QPainter pintor;
};

void circuloConLetra(QPixmap& p, const QColor& relleno, const QColor& letra, const QString& texto) {
    Pincel pi(p);
    // The margin of one pixel keeps the outline inside the pixmap.
    const QRectF r(1, 1, p.width() - 2, p.height() - 2);
    pi.pintor.setPen(QPen(relleno.darker(130), 1));
    pi.pintor.setBrush(relleno);
    pi.pintor.drawEllipse(r);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    // Integer arithmetic: a 24 pixel icon gets a 16 pixel letter, a 20 pixel one gets 13.
    f.setPixelSize(p.height() * 2 / 3);
    pi.pintor.setFont(f);
    pi.pintor.setPen(letra);
    pi.pintor.drawText(r, Qt::AlignCenter, texto);
}

// Draws the shaft and then a filled head with its tip on hasta. u points along the shaft and n is
// u turned a quarter, so the head is 5 long and 8 wide in whatever direction. From (18,10) to
// (2,10), u is (-1,0), n is (0,-1) and the base corners are (7,6) and (7,14). The painter keeps
// the changed pen and brush, so callers set their own afterwards.
void flecha(QPainter& p, QPointF desde, QPointF hasta, const QColor& color) {
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(desde, hasta);
    const QPointF d = hasta - desde;
    // The lower bound avoids a division by zero when both points coincide.
    const double largo = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / largo, d.y() / largo);
    const QPointF n(-u.y(), u.x());
    QPolygonF punta;
    punta << hasta << hasta - u * 5 + n * 4 << hasta - u * 5 - n * 4;
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(punta);
}

// Draws a sheet with its top right corner cut off by a third of the width. Like flecha, it leaves
// its own pen and brush set in the painter.
void pagina(QPainter& p, QRectF r, const QColor& borde, const QColor& lineas) {
    p.setPen(QPen(borde, 1));
    p.setBrush(Qt::white);
    QPainterPath camino;
    const double pliegue = r.width() / 3;
    camino.moveTo(r.topLeft());
    camino.lineTo(r.right() - pliegue, r.top());
    camino.lineTo(r.right(), r.top() + pliegue);
    camino.lineTo(r.bottomRight());
    camino.lineTo(r.bottomLeft());
    camino.closeSubpath();
    p.drawPath(camino);
    p.setPen(QPen(lineas, 1));
    // Lines start below the cut and stop short of the lower edge: a 16 by 22 page at y 4 gets
    // five, from about 11.3 to 23.3.
    for (double y = r.top() + pliegue + 2; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

}  // namespace

QPixmap Aplicacion(const ColoresDibujo& c) {
    QPixmap p = lienzo(32, 32);
    Pincel pi(p);
    pi.pintor.setPen(Qt::NoPen);
    pi.pintor.setBrush(c.principal);
    pi.pintor.drawRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
    pagina(pi.pintor, QRectF(7, 4, 16, 22), c.texto, c.principal);
    // a coin over the page: the program keeps accounts
    pi.pintor.setPen(QPen(c.texto, 1));
    pi.pintor.setBrush(c.fondo);
    pi.pintor.drawEllipse(QRectF(16, 16, 13, 13));
    pi.pintor.setPen(QPen(c.texto, 1.5));
    pi.pintor.drawLine(QPointF(20, 22.5), QPointF(25, 22.5));
    return p;
}

QPixmap NombrePrograma(const ColoresDibujo& c) {
    QPixmap p = lienzo(200, 40);
    Pincel pi(p);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setItalic(true);
    f.setPixelSize(30);
    pi.pintor.setFont(f);
    // The darker copy goes first, two pixels right and down, so that it looks like a shadow under
    // the second one.
    pi.pintor.setPen(c.principal.darker(140));
    pi.pintor.drawText(QRectF(2, 2, 198, 38), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Tesmira"));
    pi.pintor.setPen(c.principal);
    pi.pintor.drawText(QRectF(0, 0, 198, 38), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Tesmira"));
    // Three pixels wide around y 38, the line covers 36.5 to 39.5 and still fits the height of 40.
    pi.pintor.setPen(QPen(c.fondo, 3));
    pi.pintor.drawLine(QPointF(0, 38), QPointF(150, 38));
    return p;
}

QPixmap Lupa(const ColoresDibujo& c, bool grande) {
    const int lado = grande ? 24 : 16;
    QPixmap p = lienzo(lado, lado);
    Pincel pi(p);
    const double r = lado * 0.32;
    const QPointF centro(lado * 0.4, lado * 0.4);
    pi.pintor.setPen(QPen(c.principal, lado / 8.0));
    pi.pintor.setBrush(c.claro);
    pi.pintor.drawEllipse(centro, r, r);
    pi.pintor.setPen(QPen(c.texto, lado / 6.0, Qt::SolidLine, Qt::RoundCap));
    // This offset lies about 1.06 radii from the centre, so the handle starts on the ring instead
    // of inside the glass.
    pi.pintor.drawLine(centro + QPointF(r * 0.75, r * 0.75), QPointF(lado - 2, lado - 2));
    return p;
}

QPixmap Informacion(const ColoresDibujo& c) {
    QPixmap p = lienzo(24, 24);
    circuloConLetra(p, c.principal, Qt::white, QStringLiteral("i"));
    return p;
}

QPixmap MasDatos(const ColoresDibujo& c) {
    QPixmap p = lienzo(20, 20);
    circuloConLetra(p, c.fondo, c.texto, QStringLiteral("+"));
    return p;
}

// The two variants differ in size: 24 by 24 for the circle, 28 by 24 for the bubble.
QPixmap Pregunta(const ColoresDibujo& c, bool bocadillo) {
    if (!bocadillo) {
        QPixmap p = lienzo(24, 24);
        circuloConLetra(p, c.principal, Qt::white, QStringLiteral("?"));
        return p;
    }
    QPixmap p = lienzo(28, 24);
    Pincel pi(p);
    QPainterPath camino;
    camino.addRoundedRect(QRectF(1, 1, 26, 17), 5, 5);
    QPolygonF cola;
    cola << QPointF(6, 17) << QPointF(6, 23) << QPointF(12, 17);
    camino.addPolygon(cola);
    pi.pintor.setPen(QPen(c.principal.darker(130), 1));
    pi.pintor.setBrush(c.fondo);
    // The tail overlaps the bubble by one pixel; simplified() merges both into one outline,
    // otherwise a line would cross the joint.
    pi.pintor.drawPath(camino.simplified());
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(14);
    pi.pintor.setFont(f);
    pi.pintor.setPen(c.texto);
    pi.pintor.drawText(QRectF(1, 1, 26, 17), Qt::AlignCenter, QStringLiteral("?"));
    return p;
}

QPixmap Porcentaje(const ColoresDibujo& c) {
    QPixmap p = lienzo(20, 20);
    Pincel pi(p);
    pi.pintor.setPen(QPen(c.principal, 1));
    pi.pintor.setBrush(c.claro);
    // The half-pixel offset puts a one-pixel pen exactly on a pixel row, which keeps straight
    // edges sharp under antialiasing.
    pi.pintor.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 4, 4);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(13);
    pi.pintor.setFont(f);
    pi.pintor.setPen(c.texto);
    pi.pintor.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("%"));
    return p;
}

QPixmap BotonAbajo(const ColoresDibujo& c, bool pulsado) {
    QPixmap p = lienzo(18, 18);
    Pincel pi(p);
    pi.pintor.setPen(QPen(c.principal, 1));
    // Pressing changes only colours; the triangle, centred on x 9 of 18, does not move.
    pi.pintor.setBrush(pulsado ? c.principal : c.fondo);
    pi.pintor.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
    QPolygonF punta;
    punta << QPointF(4, 7) << QPointF(14, 7) << QPointF(9, 13);
    pi.pintor.setPen(Qt::NoPen);
    pi.pintor.setBrush(pulsado ? QColor(Qt::white) : c.texto);
    pi.pintor.drawPolygon(punta);
    return p;
}

QPixmap VerDatos() {
    QPixmap p = lienzo(24, 24);
    Pincel pi(p);
    pagina(pi.pintor, QRectF(2, 1, 15, 20), QColor(60, 60, 60), QColor(150, 150, 150));
    // an eye over the page
    pi.pintor.setPen(QPen(QColor(30, 60, 120), 1.2));
    pi.pintor.setBrush(Qt::white);
    QPainterPath ojo;
    // Two curves between the same corners form the lids. A quadratic curve gets only half way to
    // its control point, so controls at y 10 and 24 give lids at 13.5 and 20.5, with the pupil
    // midway at 17.
    ojo.moveTo(9, 17);
    ojo.quadTo(16, 10, 23, 17);
    ojo.quadTo(16, 24, 9, 17);
    pi.pintor.drawPath(ojo);
    pi.pintor.setBrush(QColor(30, 60, 120));
    pi.pintor.drawEllipse(QPointF(16, 17), 2.2, 2.2);
    return p;
}

QPixmap ImportarDatos() {
    QPixmap p = lienzo(24, 24);
    Pincel pi(p);
    pagina(pi.pintor, QRectF(8, 2, 15, 20), QColor(60, 60, 60), QColor(150, 150, 150));
    // Drawn after the page, so the head covers it: the page begins at x 8 and the tip reaches 14.
    flecha(pi.pintor, QPointF(1, 12), QPointF(14, 12), QColor(20, 120, 40));
    return p;
}

QPixmap Registro() {
    QPixmap p = lienzo(24, 24);
    Pincel pi(p);
    pi.pintor.setPen(QPen(QColor(120, 20, 20), 1.5));
    pi.pintor.setBrush(QColor(250, 235, 235));
    pi.pintor.drawEllipse(QRectF(2, 2, 20, 20));
    // Both ellipses share the centre (12,12), so the smaller one shows as an inner ring.
    pi.pintor.drawEllipse(QRectF(6, 6, 12, 12));
    pi.pintor.setPen(QPen(QColor(120, 20, 20), 1.5, Qt::SolidLine, Qt::RoundCap));
    pi.pintor.drawLine(QPointF(9, 12), QPointF(11.5, 14.5));
    pi.pintor.drawLine(QPointF(11.5, 14.5), QPointF(15.5, 9.5));
    return p;
}

// Callers choose the drawing by number, so the cases must keep their numbers. Any value outside 0
// to 10, negative ones included, gets the default drawing.
QPixmap Simbolo(int i) {
    QPixmap p = lienzo(20, 20);
    Pincel pi(p);
    QPainter& g = pi.pintor;
    const QColor oscuro(50, 50, 50);
    const QColor azul(40, 80, 160);
    switch (i) {
    case 0:
        pagina(g, QRectF(3, 1, 14, 18), oscuro, QColor(160, 160, 160));
        break;
    case 1:
        g.setPen(QPen(QColor(150, 110, 20), 1));
        g.setBrush(QColor(240, 200, 90));
        g.drawRect(QRectF(1.5, 5.5, 17, 12));
        g.drawRect(QRectF(1.5, 3.5, 7, 2));
        break;
    case 2:
        g.setPen(QPen(oscuro, 1));
        g.setBrush(QColor(200, 200, 200));
        g.drawRect(QRectF(1.5, 7.5, 17, 8));
        // The white sheets come after the grey body to cover its outline where they overlap.
        g.setBrush(Qt::white);
        g.drawRect(QRectF(5.5, 2.5, 9, 5));
        g.drawRect(QRectF(5.5, 12.5, 9, 6));
        break;
    case 3: flecha(g, QPointF(18, 10), QPointF(2, 10), azul); break;
    case 4: flecha(g, QPointF(2, 10), QPointF(18, 10), azul); break;
    case 5: flecha(g, QPointF(10, 18), QPointF(10, 2), azul); break;
    case 6: flecha(g, QPointF(10, 2), QPointF(10, 18), azul); break;
    case 7:
        g.setPen(QPen(QColor(20, 130, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF() << QPointF(3, 10) << QPointF(8, 15) << QPointF(17, 4));
        break;
    case 8:
        g.setPen(QPen(QColor(180, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(4, 4), QPointF(16, 16));
        g.drawLine(QPointF(16, 4), QPointF(4, 16));
        break;
    case 9:
        g.setPen(QPen(oscuro, 1));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(1.5, 3.5, 17, 15));
        g.setBrush(QColor(200, 40, 40));
        g.drawRect(QRectF(1.5, 3.5, 17, 4));
        // Three rows of four marks: the last one ends at (17.5,17.5), inside the frame's edge at
        // 18.5.
        for (int f = 0; f < 3; ++f)
            for (int k = 0; k < 4; ++k)
                g.fillRect(QRectF(3.5 + k * 4, 9.5 + f * 3, 2, 2), oscuro);
        break;
    case 10:
        g.setPen(QPen(oscuro, 1));
        g.setBrush(QColor(220, 220, 220));
        g.drawRoundedRect(QRectF(3.5, 1.5, 13, 17), 2, 2);
        g.setBrush(QColor(190, 230, 190));
        g.drawRect(QRectF(5.5, 3.5, 9, 4));
        // A step of 3.2 puts the columns at 5.5, 8.7 and 11.9, under the panel above them.
        for (int f = 0; f < 3; ++f)
            for (int k = 0; k < 3; ++k)
                g.fillRect(QRectF(5.5 + k * 3.2, 9.5 + f * 3, 2, 2), oscuro);
        break;
    default:
        g.setPen(QPen(oscuro, 1));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(1.5, 4.5, 17, 11));
        g.drawPolyline(QPolygonF() << QPointF(1.5, 4.5) << QPointF(10, 11) << QPointF(18.5, 4.5));
        break;
    }
    return p;
}

// Paints a miniature window that shows all four colours of the set at once; unlike the icons it
// has an opaque white ground.
QPixmap VistaPrevia(const ColoresDibujo& c) {
    QPixmap p(120, 80);
    p.fill(Qt::white);
    Pincel pi(p);
    QPainter& g = pi.pintor;
    g.setPen(QPen(c.principal, 2));
    g.setBrush(Qt::white);
    // The pen is 2 wide, so the frame covers the outer two pixels and the bands inside start at 2.
    g.drawRect(QRectF(1, 1, 118, 78));
    g.fillRect(QRectF(2, 2, 116, 14), c.principal);
    g.fillRect(QRectF(2, 16, 116, 4), c.fondo);
    for (int col = 0; col < 3; ++col) {
        // Columns start at 8, 46 and 84; the last, 30 wide, ends at 114, within the frame.
        const double x = 8 + col * 38;
        g.fillRect(QRectF(x, 26, 30, 4), c.principal);
        // Rows are 9 apart, so the last bar ends at 65.5, clear of the footer band at 70.
        for (int f = 0; f < 4; ++f) {
            g.setPen(Qt::NoPen);
            g.setBrush(c.principal);
            g.drawEllipse(QPointF(x + 2, 37 + f * 9), 1.5, 1.5);
            // fillRect with a colour ignores pen and brush; those set above serve only the dot.
            g.fillRect(QRectF(x + 6, 36 + f * 9, 22, 2.5), c.texto);
        }
    }
    g.fillRect(QRectF(2, 70, 116, 8), c.claro);
    return p;
}

}  // namespace tesmira::shell::iconos
