#pragma once
// Drawing the cells of a page: one painter serves the panel's page picture, its
// auxiliary picture and the printer. Positions are twips on the page picture;
// on a picture a pixel is 15 twips, on the printer the device's resolution
// decides.
#include <QColor>
#include <QFont>
#include <QStringList>

#include "forms/recalculo.h"

class QImage;
class QPainter;

namespace tesmira::forms {

// The font of the page and of the edit boxes: Arial at the model's size.
QFont FuenteHoja(int puntos);

class PintorHoja : public DibujoCampos {
public:
    // `impresora`: no white boxes and no red, and text outside the page is left out.
    PintorHoja(QPainter& p, bool impresora);

    bool esImpresora() const { return impresora_; }
    QPainter& painter() { return p_; }

    void cajaBlanca(int x1, int y1, int x2, int y2) override;
    void color(unsigned colorBGR) override;
    void imprimirCampo(const CampoImpreso& campo, int x, int y) override;

private:
    double aDispositivo(int twips) const { return twips * escala_; }

    QPainter& p_;
    bool impresora_;
    double escala_;  // device units per twip
    QColor color_;
};

// A colour given as 0x00BBGGRR.
QColor ColorBGR(unsigned bgr);

// Every cell of a page in slot order. Mode 0 is the only mode.
void DibujarHoja(PintorHoja& destino, const HojaImpreso& hoja, int x, int y, int modo = 0);
// One cell's text at its place.
void ImprimirCampo(PintorHoja& destino, const CampoImpreso& campo, int x, int y, int modo = 0);
// Stores a value into the cell and redraws it (on a picture: white box first).
void GrabarValorCampo(PintorHoja* destino, CampoImpreso& campo, const QString& valor, int x, int y);

// One page: the picture scaled to the painter's device, keeping its proportions,
// and the page's cells in printer mode over it at the same scale, so that they
// land where the screen shows them. `puntos`: the panel's font size.
void DibujarPaginaBorrador(QPainter& p, const QImage& imagen, const HojaImpreso& hoja, int puntos);

// True for the types the numeric edit box takes ("P", "N", "D", "X", "n").
bool EsTipoNumerico(const QString& tipo);
// The slots a walk visits: 0 up to the first empty type, never beyond 199.
int NumeroCeldas(const HojaImpreso& hoja);

// One cell into the lines of a plain-text page (line n is lineas[n - 1]).
// A line outside the page or a zero character width is reported
// ("Rutinas Impreso", "IPresentarvalor1()") and the cell is left out.
void IPresentarvalor1(const CampoImpreso& campo, QStringList& lineas, int anchoCaracter);

}  // namespace tesmira::forms
