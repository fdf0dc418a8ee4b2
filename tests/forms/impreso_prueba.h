/*
 * Turns a table of cells into an open return: impresoDe fills the fields and both box/slot maps,
 * and celda then reaches a field by page and box.
 */
#pragma once
// Builds small open returns in memory for the engine's tests: cells given as
// (page, slot, box, type, formula) in slot order.
#include <initializer_list>
#include <vector>

#include <QString>

#include "forms/impreso.h"

namespace tesmira::pruebas {

struct CeldaPrueba {
    int hoja;
    int slot;
    int casilla;
    const char* tipo;
    const char* formula = "";
};

inline forms::ImpresoAbierto impresoDe(int hojas, const std::vector<CeldaPrueba>& celdas) {
    forms::ImpresoAbierto im;
    im.reiniciar();
    int f = 0;
    for (const CeldaPrueba& c : celdas) {
        // Pages count from 1 in the table and from 0 in the arrays; slots already start at 0.
        forms::CampoImpreso& campo = im.Hojas[c.hoja - 1].Campos[c.slot];
        campo.TipoCampo = QString::fromUtf8(c.tipo);
        campo.NumCar = 40;
        campo.Accesible = true;
        // Cells start 100 apart and are 90 wide, so neighbours don't overlap: slot 2 spans 200 to
        // 290.
        campo.PCurrX = static_cast<std::int16_t>(100 * c.slot);
        campo.PCurrY = 300;
        campo.PAncho = 90;
        campo.PAlto = 240;
        // Only cells with a formula take a number, in the order given.
        if (*c.formula) {
            campo.IndiceCalculo = static_cast<std::int16_t>(f);
            im.ListaCalculos[f++] = QString::fromUtf8(c.formula);
        }
        im.MapaCampos[c.hoja - 1][c.casilla] = static_cast<std::int16_t>(c.slot);
        im.MapaInverso[c.hoja - 1][c.slot] = static_cast<std::int16_t>(c.casilla);
    }
    im.recortar(hojas, f + 1, 1);
    return im;
}
inline forms::ImpresoAbierto impresoDe(int hojas, std::initializer_list<CeldaPrueba> celdas) {
    return impresoDe(hojas, std::vector<CeldaPrueba>(celdas));
}

// The box must exist on that page, since the lookup's pointer is dereferenced at once.
inline forms::CampoImpreso& celda(forms::ImpresoAbierto& im, int hoja, int casilla) {
    return *im.celda(hoja, casilla);
}

}  // namespace tesmira::pruebas
