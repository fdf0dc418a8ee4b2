#pragma once
// The field dictionary: which text boxes of each maintenance window are fields,
// and the column, type code, list and help id each one is bound with.
#include <QList>
#include <QString>
#include <QStringList>

#include "maintenance/campos.h"

namespace tesmira::mnt {

// One row of a window's binding table; `lista` is a list name of the catalogue
// (bound as `cabecera` + the list) or nullptr for a field without a list.
struct FilaDiccionario {
    int ayuda;
    int indice;
    const char* columna;
    const char* tipo;
    const char* lista;
    const char* cabecera;
};

// The windows the dictionary serves, in its order.
QStringList VentanasDiccionario();

// Bindings of a window by its exact Name, in index order; none for another name.
// Each coded field gets its own copy of its list at this moment.
QList<DefinicionCampo> DefineCamposMnt(const QString& ventana);

}  // namespace tesmira::mnt
