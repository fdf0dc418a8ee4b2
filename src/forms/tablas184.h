#pragma once
// The four tables of model 184 in the year database, and their creation when a
// database lacks one.
#include <QString>

#include "platform/db/basedatos.h"

namespace tesmira::forms {

// "Caratula184", "RentasI184", "RentasII184", "Socios184", in the order the panel
// checks them.
inline const char* const kTablas184[] = {"Caratula184", "RentasI184", "RentasII184", "Socios184"};

// The column list of a table's creation statement ("Codigo TEXT(9),Contador
// COUNTER,..."); "" for another name. {a..b} stands for the numbers a to b.
QString ColumnasTabla184(const QString& tabla);
// Creates the table with its primary index "Principal" (Codigo, or Codigo and
// Contador) and zero-length texts allowed. Failures go to the error reporter
// with `modulo`; false when the table was not created.
bool CrearTabla(db::Database& bd, const QString& tabla, const QString& modulo = QStringLiteral(" Modelo 184"));

}  // namespace tesmira::forms
