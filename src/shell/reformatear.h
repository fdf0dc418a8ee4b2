#pragma once
// Schema upgrades of the general and year databases, run after every opening,
// and the table-structure helpers the rest of the program uses.
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

namespace tesmira::shell {

// General database: Contribuyentes brought up to date. True when it ran to the end.
bool ReformatearBD();
// Year database: the marker-driven column additions.
void ReformatearDbApl();

// The null fill before a record is written: null numbers become 0, null texts
// and memos one blank, dates (and anything else) stay null. The record must be
// in AddNew or Edit; it is not written here.
void IniCamposRegistro(db::Recordset& rs);
// The null fill on every row of a table, in one transaction. False when it gave
// up after an error (nothing changed then).
bool IniCamposFichero(db::Database& bd, const QString& tabla);

// Appends a column: TEXT of the given size and MEMO allowing zero-length values,
// any other type plain. A column that already exists is no error.
void AñadirUnCampo(db::Database& bd, const QString& tabla, const QString& campo, int tipo, int tamano);
// Drops each named column that the table has. False after an error not retried.
bool CampoEliminar(db::Database& bd, const QString& tabla, const QStringList& campos);

bool ExisteCampo(const db::TableDef& tabla, const QString& campo);
bool ExisteTabla(const db::Database& bd, const QString& tabla);
int PosicionTabla(const db::Database& bd, const QString& tabla);
int PosicionCampo(const db::TableDef& tabla, const QString& campo);
int PosicionIndice(const db::TableDef& tabla, const QString& indice);
// "YESNO" ... "MEMO", "COUNTER" for a LONG with attributes 17; "" otherwise.
QString TipoCampoSQL(int tipo, int atributos);
// Zero-length values allowed in every TEXT and MEMO column of the table.
void PermitirLongitudCero(db::Database& bd, const QString& tabla);
void BorrarTabla(db::Database& bd, const QString& tabla);
// A linked table `local` standing for `origen` (the local name when empty) of
// the database file at `ruta`.
void AtacharFichero(const QString& local, const QString& origen, const QString& ruta, db::Database& bd);
// True when `tabla` is linked to the file at `ruta`. A link to another file is
// deleted (so the caller can attach it again); a local or missing table gives false.
bool FicheroAtachado(const QString& tabla, const QString& ruta, db::Database& bd);
// For copying rows of a year-database table under a new key: the head
// `INSERT INTO <table> (<columns>) ` and `SELECT <columns>`, the columns quoted in
// the table's order, the counter Contador left out. Callers replace a quoted
// column of the SELECT list by a bound parameter, never by literal data.
void PrepararInsertSelect(const QString& tabla, QString& insertar, QString& seleccionar);
// True when one of Apl1..Apl5 other than the own (1..5) holds 1.
bool CodigoEnOtrasApl(const db::Recordset& contribuyente, int propia);

}  // namespace tesmira::shell
