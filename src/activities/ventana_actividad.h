#pragma once
// Pieces shared by the activity tab windows of the taxpayer: captions placed in
// twips, the window sized to fit 1280 × 800 with its operations and help line at
// its foot, rows of quarterly fields in columns, the amounts to pay painted apart,
// and a computation over the field model whose results reach the boxes with the
// recalculation switch off (so no change event computes again).
#include <functional>
#include <initializer_list>

#include <QString>
#include <Qt>

#include "platform/db/basedatos.h"

class QLabel;
class QWidget;

namespace tesmira::mnt {
class VentanaMnt;
}

namespace tesmira::act {

// The window's client area in twips: 1280 × 800 with its frame.
inline constexpr int kAnchoActividad = 17400;
inline constexpr int kAltoActividad = 11250;

QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y, int ancho,
                 int alto = 270, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);

// Sizes the window and puts the operation and navigation labels and the help line
// at its foot (the base lays them out under its default columns of fields).
void AjustarPieActividad(mnt::VentanaMnt& v, int ancho = kAnchoActividad, int alto = kAltoActividad);

// A caption at x and `campos` consecutive fields from `primero`, one per column.
void FilaColumnas(mnt::VentanaMnt& v, const QString& titulo, int primero, int campos, int x, int y, int xCampos,
                  int anchoCampo, int paso);

// The theme's second background colour on the fields.
void PintarFondo2(mnt::VentanaMnt& v, std::initializer_list<int> campos);

// The theme's search picture on the picker icon.
void IconoBuscar(mnt::VentanaMnt& v);

// The town picker over field `campo`; the caller code ("EMP", "DIR", "AGR")
// says where AsignarMunicipio copies the town and province.
void PickerMunicipio(mnt::VentanaMnt& v, int campo, const QString& llamada);

// The heading picker: the activity kind as its public text and the caller's
// window name as its Tag (it writes the heading into the caller's fields).
void PickerEpigrafe(mnt::VentanaMnt& v, int tipoActividad);

// The legal module table of the reference database, table-type and read-only on
// index "Principal", as the window's second recordset; false (after the error
// reporter) when it could not be opened.
bool AbrirLegalModulos(mnt::VentanaMnt& v, db::Recordset& legal);
// The same for another legal table; `nombre` is how the error reporter names it.
bool AbrirTablaLegal(mnt::VentanaMnt& v, const QString& tabla, const QString& nombre, db::Recordset& legal);

// The trimmed heading of the row the window's recordset stands on; "" without one.
QString EpigrafeDeFila(mnt::VentanaMnt& v, const QString& columna = QStringLiteral("Epigrafe"));

// Enter in a heading field: the text is trimmed in place; an empty one gives
// "Se ha de informar un epígrafe." and gets the accepted heading back; another
// goes to `comprobar`. False when the key must stop there (the focus stays).
bool EnterEnEpigrafe(mnt::VentanaMnt& v, int campo, const QString& aceptado,
                     const std::function<bool(const QString&)>& comprobar);

// Runs a computation over the window's field model (EjecutarCalculo reports its
// failure) and brings the boxes in line with the switch off.
void CalcularEnVentana(mnt::VentanaMnt& v, const QString& rutina, const std::function<void()>& calculo);
// The same for a change handler's computation that answers whether the field
// computes anything; the boxes are brought in line only when it did (or failed).
void RecalcularEnVentana(mnt::VentanaMnt& v, const QString& rutina, const std::function<bool()>& calculo);

}  // namespace tesmira::act
