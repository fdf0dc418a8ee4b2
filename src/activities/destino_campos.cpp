/*
 * Carries each write of a dialog to whatever opened it: a window, a field model or a set of boxes.
 */
#include "activities/destino_campos.h"

#include <QLineEdit>

#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

const mnt::ModeloCampos& DestinoVentana::campos() const { return v_.modelo(); }

void DestinoVentana::escribir(int i, const QString& texto) { v_.ponerTexto(i, texto); }

bool DestinoVentana::recalculo() const { return v_.recalculo(); }

void DestinoVentana::ponerRecalculo(bool v) { v_.ponerRecalculo(v); }

void DestinoVentana::marcarCambios() { v_.ponerMarcaCambios(true); }

void DestinoModelo::escribir(int i, const QString& texto) {
    if (!m_.tieneCampo(i)) return;
    const QString antes = m_.texto(i);
    m_.ponerTexto(i, texto);
    // Compared after the write, so a text the model already held runs no handler.
    if (m_.texto(i) != antes && m_.recalculo() && alCambiar_) alCambiar_(i);
}

void DestinoCajas::escribir(int i, const QString& texto) {
    // An index without a box is skipped.
    if (QLineEdit* e = caja_ ? caja_(i) : nullptr) e->setText(texto);
}

}  // namespace tesmira::act
