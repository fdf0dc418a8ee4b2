#pragma once
// The common look of the maintenance windows: the tab captions, the operation and
// navigation icons, the code labels, the year label that opens the calculator,
// and the help line of the focused field read from the year's help-line file.
#include <QString>

namespace tesmira::mnt {

class VentanaMnt;

// Caption of tab i (0..12); "" for another index.
QString TituloCarpeta(int i);
// "EJERCICIO  2024".
QString TextoEjercicio();

void FormatoMantenimiento(VentanaMnt& v);
void FormatoAyuda(VentanaMnt& v);
// The help line of a field: 7 blanks and the text of key `clave` in the window's
// section of the help file, each "|" a line break, with the information icon shown;
// "" with the icon hidden when there is none.
QString InformacionFormulario(VentanaMnt& v, const QString& clave);
// The same text for a window name, without touching any window.
QString TextoAyuda(const QString& ventana, const QString& clave);
// The calculator as a pocket calculator: nothing handed over or read back.
void MostrarCalculadora();

}  // namespace tesmira::mnt
