/*
 * Replays the stored values into the form in the order added, stored page 0 giving way to the
 * caller's.
 */
#include "import/escrituras.h"

#include "import/marco.h"

namespace tesmira::import {

void Escrituras::aplicar(forms::ImpresoAbierto& f, int hoja) const {
    for (const Valor& x : v_) {
        const int h = x.hoja ? x.hoja : hoja;
        if (x.esTexto) EscribirTexto(f, h, x.casilla, x.t);
        else EscribirNumero(f, h, x.casilla, x.n);
    }
}

}  // namespace tesmira::import
