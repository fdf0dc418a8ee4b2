#pragma once
// Deleting a taxpayer with everything that hangs on its code, in one transaction
// of the workspace (it spans the general and the year database): its rows of the
// year tables keyed by the code, its stored returns (the Liquidaciones rows under
// "E" + code), its rows of ModelosPresentados, Avisos and Historico, and its own
// Contribuyentes row.
//
// The codes are bound as parameters and compared whole, so deleting "E123" never
// touches the returns of taxpayer "123".
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

namespace tesmira::mnt {

// The year tables whose rows are the taxpayer's by `Codigo`, in the order they
// are emptied.
QStringList TablasBorrarContribuyente();

// Deletes the code's rows from every table but Contribuyentes. Runs inside the
// caller's transaction; DbError on failure.
void BorrarFilasContribuyente(db::Database& gen, db::Database& apl, const QString& codigo);

// BorrarFilasContribuyente and the deletion of the current row of `rsContribuyentes`
// (standing on the taxpayer), all in one transaction; on failure everything is
// rolled back and the DbError rethrown. The current row must hold `codigo`
// (case and outer blanks aside); otherwise nothing is deleted (3021).
void BorrarContribuyente(db::Database& gen, db::Database& apl, db::Recordset& rsContribuyentes,
                         const QString& codigo);

}  // namespace tesmira::mnt
