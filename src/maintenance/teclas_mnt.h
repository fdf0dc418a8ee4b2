#pragma once
// Focus and keys of the maintenance fields: entering a field puts it in its editing
// form, frames it and shows its drop list and help line; leaving it detects a
// changed value (MarcaCambios) and puts back the display form; the keys move
// between fields, open the list and the calculator, and Esc leaves the window.
#include <Qt>

class QWidget;

#include "platform/db/basedatos.h"

namespace tesmira::mnt {

class VentanaMnt;

void EntrarCampo(VentanaMnt& v, int i);
void SalirCampo(VentanaMnt& v, int i);
// Key-down in field i (Qt key codes), the last step of the window's own key
// handling. `tecla` becomes 0 when the key was used; true when the window was
// unloaded (Esc), after which nothing more may touch it.
bool ProcesarTeclaMnt(VentanaMnt& v, int i, int& tecla, Qt::KeyboardModifiers mods, db::Recordset* rs);
// The moves every field shares: Enter/arrows from `desde` (the field that took the
// key) to the next or previous field of its window, F1 to the help manual
// (`tecla` becomes 0 when used).
void MoverSegunTecla(QWidget* desde, int& tecla, Qt::KeyboardModifiers mods);

}  // namespace tesmira::mnt
