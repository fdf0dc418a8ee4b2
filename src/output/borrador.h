#pragma once
// Drafts of the open return: each page's picture with its values drawn over it,
// one printed page per page of the return, on the application's printer.
#include <functional>
#include <vector>

#include <QString>

#include "forms/dibujo_hoja.h"
#include "forms/impreso.h"

class QImage;
class QPainter;

namespace tesmira::output {

// The page choice's answers.
inline constexpr int kTodasLasHojas = 6;
inline constexpr int kHojaActiva = 7;
inline constexpr int kEleccionCancelada = 2;

// True when the page's tested cell is blank: the empty continuation pages of the
// informative returns and certificates are left out.
bool OmitirHojaBorrador(const QString& modelo, const forms::ImpresoAbierto& impreso, int hoja);

// The pages a draft prints, in order, for a choice (6 or 7) and the active page.
std::vector<int> HojasBorrador(const QString& modelo, const forms::ImpresoAbierto& impreso, int eleccion,
                               int hojaActiva);

// The picture a page is drawn over: the one the panel shows for the return's
// period, the certificates' single picture for every page.
QString ImagenBorrador(const QString& modelo, const QString& periodo, int hoja,
                       const std::function<bool(const QString&)>& existe);

// One page over its picture (the forms' own drawing, shared with the direct prints).
using forms::DibujarPaginaBorrador;

// Everything a draft needs, without the window.
struct TrabajoBorrador {
    const forms::ImpresoAbierto* impreso = nullptr;
    QString modelo, periodo;
    int hojaActiva = 1;
    int eleccion = kTodasLasHojas;
    QString carpeta;  // the exercise's folder of page pictures, ending in "/"
    QString ventana;  // the error reporter's window name
};

// Prints the draft on the application's printer as one document. A missing
// picture or a printer failure goes to the error reporter; a retry repeats the
// page, any other answer ends the draft there. Answers the pages printed.
int ImprimirBorrador(const TrabajoBorrador& t);

}  // namespace tesmira::output
