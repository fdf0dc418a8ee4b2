/*
 * Turns page cells, held in twips, into text on a QPainter or into the lines of a character page.
 * DibujarHoja walks the filled slots and passes each to pintarCelda, which on a picture clears a
 * box and picks a colour before PintorHoja writes the text. GrabarValorCampo takes the same path
 * for one cell after storing its value. The painter's font has to be set before cells are drawn,
 * because PintorHoja measures and writes with whatever font it finds there.
 */
#include "forms/dibujo_hoja.h"

#include <algorithm>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include "forms/calculos.h"
#include "shell/errores.h"

namespace tesmira::forms {

namespace {
constexpr double kTwipsPulgada = 1440.0;
}

QFont FuenteHoja(int puntos) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(puntos);
    return f;
}

QColor ColorBGR(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// At 600 dots to the inch 1440 twips become 600 device units; on a picture 1500 twips become 100
// pixels.
PintorHoja::PintorHoja(QPainter& p, bool impresora)
    : p_(p), impresora_(impresora), color_(ColorBGR(kColorAzul)) {
    // A picture is drawn at 15 twips a pixel whatever its nominal resolution;
    // the printer at its own.
    escala_ = impresora ? p.device()->logicalDpiY() / kTwipsPulgada : 1.0 / 15.0;
}

void PintorHoja::cajaBlanca(int x1, int y1, int x2, int y2) {
    if (impresora_) return;
    p_.fillRect(QRectF(aDispositivo(x1), aDispositivo(y1), aDispositivo(x2 - x1), aDispositivo(y2 - y1)),
                Qt::white);
}

void PintorHoja::color(unsigned colorBGR) {
    // The printer writes every value in the first colour.
    color_ = ColorBGR(impresora_ ? kColorAzul : colorBGR);
}

void PintorHoja::imprimirCampo(const CampoImpreso& campo, int x, int y) {
    const QString texto = FormatearCampo(campo);
    if (texto.isEmpty()) return;
    // Metrics are taken for the painter's own device, since one point size has different widths on
    // a printer and on a picture.
    const QFontMetricsF fm(p_.font(), p_.device());
    double inicio;
    // Numeric text ends at PCurrX + PAncho, so its start is that edge less the measured width, and
    // a value wider than the cell runs out to the left.
    if (EsTipoNumerico(campo.TipoCampo))
        inicio = aDispositivo(x + campo.PCurrX + campo.PAncho) - fm.horizontalAdvance(texto);
    else
        inicio = aDispositivo(x + campo.PCurrX);
    const double arriba = aDispositivo(y + campo.PCurrY);
    if (impresora_) {
        // Measured where it lands on the device, whatever scale the page is drawn at.
        const QPointF d = p_.combinedTransform().map(QPointF(inicio, arriba));
        if (d.x() < 0 || d.y() > p_.device()->height()) return;
    }
    p_.setPen(color_);
    // The position is the text's top, as the cell rectangles are measured.
    p_.drawText(QPointF(inicio, arriba + fm.ascent()), texto);
}

void DibujarPaginaBorrador(QPainter& p, const QImage& imagen, const HojaImpreso& hoja, int puntos) {
    const QPaintDevice* d = p.device();
    // The picture's pixels are the screen's, 96 to the inch.
    const double ancho = imagen.width() * d->logicalDpiX() / 96.0;
    const double alto = imagen.height() * d->logicalDpiY() / 96.0;
    // An empty picture stops here, before its size becomes a divisor.
    if (ancho <= 0 || alto <= 0) return;
    // The smaller ratio keeps the whole picture on the page. An 800 x 1000 picture at 600 dots to
    // the inch measures 5000 x 6250; on a 4800 x 6600 device the ratios are 0.96 and 1.056, so k
    // is 0.96.
    const double k = std::min(d->width() / ancho, d->height() / alto);
    p.save();
    p.scale(k, k);
    p.drawImage(QRectF(0, 0, ancho, alto), imagen);
    p.setFont(FuenteHoja(puntos));
    // Printer mode leaves out the white boxes, which would cover the picture just drawn.
    PintorHoja pintor(p, true);
    DibujarHoja(pintor, hoja, 0, 0, 0);
    p.restore();
}

bool EsTipoNumerico(const QString& tipo) {
    return tipo == QLatin1String("P") || tipo == QLatin1String("N") || tipo == QLatin1String("D") ||
           tipo == QLatin1String("X") || tipo == QLatin1String("n");
}

int NumeroCeldas(const HojaImpreso& hoja) {
    // A gap ends the count, even if later slots are filled. The bound is tested first, so the slot
    // at kSlotsVisitados is not read.
    int n = 0;
    while (n < kSlotsVisitados && !hoja.Campos[n].vacio()) ++n;
    return n;
}

void ImprimirCampo(PintorHoja& destino, const CampoImpreso& campo, int x, int y, int) {
    destino.imprimirCampo(campo, x, y);
}

namespace {
void pintarCelda(PintorHoja& d, const CampoImpreso& c, int x, int y) {
    if (!d.esImpresora()) {
        // The box goes one pixel (15 twips) beyond the cell at the top and right, and must come
        // before the text or it would hide it.
        d.cajaBlanca(x + c.PCurrX, y + c.PCurrY - 15, x + c.PCurrX + c.PAncho + 15, y + c.PCurrY + c.PAlto);
        d.color(AsignarColorCampo(c));
    }
    d.imprimirCampo(c, x, y);
}
}  // namespace

void DibujarHoja(PintorHoja& destino, const HojaImpreso& hoja, int x, int y, int) {
    destino.color(kColorAzul);
    const int n = NumeroCeldas(hoja);
    for (int s = 0; s < n; ++s) pintarCelda(destino, hoja.Campos[s], x, y);
    // pintarCelda leaves the last cell's colour set, so it is put back for the next caller.
    destino.color(kColorAzul);
}

// The value is stored even when there is no painter to redraw it.
void GrabarValorCampo(PintorHoja* destino, CampoImpreso& campo, const QString& valor, int x, int y) {
    AsignarValorCampo(campo, valor);
    if (!destino) return;
    pintarCelda(*destino, campo, x, y);
    destino->color(kColorAzul);
}

void IPresentarvalor1(const CampoImpreso& campo, QStringList& lineas, int anchoCaracter) {
    try {
        if (anchoCaracter == 0) throw shell::ErrorApl(11, QStringLiteral("División por cero"));
        const QString texto = FormatearCampo(campo);
        // Screen rows of 255 twips become printer lines of 240.
        const int y = campo.PCurrY;
        const int twips = (y % 255 == 0) ? y / 255 * 240 : int(y / 255.0 + 0.5) * 240;
        const int linea = twips / 240;
        const int columna = campo.PCurrX / 150 + 1;
        if (linea < 1 || linea > lineas.size())
            throw shell::ErrorApl(9, QStringLiteral("Subíndice fuera del intervalo"));
        const int n = campo.NumCar;
        QString t;
        // With NumCar 4, the number 12345 keeps its last characters, "2345", while the text
        // "ABCDE" keeps its first, "ABCD".
        if (EsTipoNumerico(campo.TipoCampo))
            t = texto.size() > n ? texto.right(n) : texto.rightJustified(n);
        else
            t = texto.leftJustified(n, QLatin1Char(' '), true);
        QString& l = lineas[linea - 1];
        const int desde = columna - 1;
        // Characters replace what is already there and the line never grows; whatever falls past
        // its end is dropped.
        for (int k = 0; k < t.size() && desde + k < l.size(); ++k)
            if (desde + k >= 0) l[desde + k] = t.at(k);
    } catch (...) {
        shell::TratarError(QStringLiteral("Rutinas Impreso"), QStringLiteral("IPresentarvalor1()"),
                           shell::errorDe(std::current_exception()));
    }
}

}  // namespace tesmira::forms
