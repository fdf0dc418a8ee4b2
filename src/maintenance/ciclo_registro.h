#pragma once
// The record life cycle of a maintenance window: show, save, delete, add, move,
// search, the operation and navigation labels with their shortcuts, the first
// activation and the exit question. Module title for the error reporter:
// "Rutinas de Mantenimiento".
//
// Saving writes only a changed row (MarcaCambios set): moving on from an unchanged
// row writes nothing, so another user's newer change is never overwritten. A save
// is one transaction; MarcaCambios is cleared only once it has committed, and a
// field that does not convert stops it before anything is written.
#include <optional>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"

namespace tesmira::mnt {

class VentanaMnt;

inline constexpr const char* kModuloMnt = "Rutinas de Mantenimiento";

// Values between the database layer and the field model (QVariant: invalid = Null,
// amounts Moneda, whole numbers qlonglong).
QVariant VariantDeValor(const db::Value& v);
db::Value ValorDeVariant(const QVariant& v);

// Every row of `tabla` for one taxpayer code, column → value (bound code).
std::vector<QVariantMap> FilasDeTabla(db::Database& bd, const QString& tabla, const QString& codigo);

// Null fill of the row in edit mode (IniCamposRegistro): numbers 0, texts and
// memos one blank, dates stay null.
void RellenarNulos(db::Recordset& rs);

// A column's value of the current row; nullopt when the recordset lacks it.
std::optional<db::Value> ValorColumna(const db::Recordset& rs, const QString& columna);

// The field values into the row being added or edited; a field bound to a
// column the table lacks is skipped.
void EscribirCampos(db::Recordset& rs, const QList<EscrituraCampo>& escrituras);

// Shows the current row in the fields (errors ignored). The row shown is clean.
void RegPresentar(VentanaMnt& v, db::Recordset* rs);
// Saves the current row when it changed; true when saved or nothing to save.
bool RegGrabar(VentanaMnt& v, db::Recordset* rs);
// Asks and deletes the current row (an activity with its movements); false when no
// row is left or after an error: the caller closes the window.
bool RegEliminar(VentanaMnt& v, db::Recordset* rs);
// Adds a row with the window's defaults for the taxpayer; true when added.
bool RegNuevoD(VentanaMnt& v, const QString& codigo, db::Recordset* rs);

// The columns a new row of the window gets after the null fill.
struct ValorDefecto {
    const char* columna;
    db::Value valor;
};
QList<ValorDefecto> ValoresNuevoRegistro(const QString& ventana);

// Kind 0 first, 1 previous, 2 search, 3 next, 4 last.
void RegSituar(int clase, db::Recordset* rs, const QString& ventana);
// Lets the user pick a row in the browse window and moves to it.
void RegBuscar(db::Recordset* rs, const QString& ventana);
// Click on navigation label i: saves, moves and shows.
void RegNavegar(VentanaMnt& v, int i, db::Recordset* rs);
// Click on operation label i.
void RegOperacion(VentanaMnt& v, int i, const QString& codigo, db::Recordset* rs);
// Keyboard shortcuts of the window (Qt key codes); true when the key acted.
bool MntOperacion(VentanaMnt& v, int tecla, Qt::KeyboardModifiers mods);
// First activation of a tab window; false when the window must close.
bool MntActivar(VentanaMnt& v, db::Recordset* rs);
// The question before leaving; true when the window must stay open.
bool SalirDelDialogo(VentanaMnt& v, db::Recordset* rs);

void IniCampos(VentanaMnt& v, bool habilitado);
void LimpiarCampos(VentanaMnt& v);
// The brief "Actualizando ..." notice beside the save icon.
void MensajeActualizando(VentanaMnt& v);

// Movement letter of an activity window ("D", "A", "E"); "" for any other window.
QString LetraActividad(const QString& ventana);

}  // namespace tesmira::mnt
