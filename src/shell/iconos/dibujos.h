#pragma once
// The program's own pictures, drawn with QPainter in a theme's colours.
#include <QColor>
#include <QPixmap>

namespace tesmira::shell::iconos {

struct ColoresDibujo {
    QColor principal;  // the theme's main colour
    QColor fondo;      // its background
    QColor texto;      // its text colour
    QColor claro;      // its light background
};

QPixmap Aplicacion(const ColoresDibujo& c);       // 32 x 32
QPixmap NombrePrograma(const ColoresDibujo& c);   // 200 x 40
QPixmap Lupa(const ColoresDibujo& c, bool grande);
QPixmap Informacion(const ColoresDibujo& c);
QPixmap MasDatos(const ColoresDibujo& c);
QPixmap Pregunta(const ColoresDibujo& c, bool bocadillo);
QPixmap Porcentaje(const ColoresDibujo& c);
QPixmap BotonAbajo(const ColoresDibujo& c, bool pulsado);
QPixmap VerDatos();
QPixmap ImportarDatos();
QPixmap Registro();
// Twelve general symbols (0 page, 1 folder, 2 printer, 3-6 arrows left, right,
// up, down, 7 tick, 8 cross, 9 calendar, 10 calculator, 11 envelope).
QPixmap Simbolo(int i);
// A small picture of a window in the theme's colours (120 x 80).
QPixmap VistaPrevia(const ColoresDibujo& c);

}  // namespace tesmira::shell::iconos
