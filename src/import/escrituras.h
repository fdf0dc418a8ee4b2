#pragma once
// Values an import has worked out, by (page, box), kept until everything is read
// and then written into the form in one go: a step given up writes nothing.
#include <vector>

#include <QString>

#include "forms/impreso.h"

namespace tesmira::import {

class Escrituras {
public:
    // Page 0: the page is given when the values are written (a certificate's page).
    void texto(int hoja, int casilla, const QString& t) { v_.push_back({hoja, casilla, true, t, 0}); }
    void numero(int hoja, int casilla, double n) { v_.push_back({hoja, casilla, false, {}, n}); }
    // Through the form's addresses: a box the form lacks is not written.
    void aplicar(forms::ImpresoAbierto& f, int hoja = 0) const;
    bool vacia() const { return v_.empty(); }

private:
    struct Valor {
        int hoja, casilla;
        bool esTexto;
        QString t;
        double n;
    };
    std::vector<Valor> v_;
};

}  // namespace tesmira::import
