/*
 * Removes a taxpayer's rows table by table and then its Contribuyentes row, as one transaction.
 * BorrarContribuyente checks that the recordset stands on the expected taxpayer, opens the
 * transaction and leaves the dependent tables to BorrarFilasContribuyente, which sends one DELETE
 * per table through borrarPorCodigo.
 */
#include "maintenance/borrar_contribuyente.h"

namespace tesmira::mnt {

namespace {

// Liquidaciones is keyed by kind letter and code; it is deleted apart.
const char* const kTablasAnio[] = {
    "Actividades Directas", "Bienes Inversion", "ClientesProveedores", "Conceptos", "Iva",
    "Modulos Agrarios", "Modulos Empresariales", "Movimientos", "Socios", "CodigosTraspasados",
    "Datos 214", "IGIC", "Representantes", "Perceptores190", "ModelosPresentados",
};
const char* const kTablasGenerales[] = {"Avisos", "Historico"};

void borrarPorCodigo(db::Database& bd, const QString& tabla, const QString& columna, const QString& valor) {
    bd.execute(QStringLiteral("DELETE FROM ") + bd.table(tabla) + QStringLiteral(" WHERE ") +
                   db::Database::quote(columna) + QStringLiteral(" = ?"),
               {valor});
}

}  // namespace

QStringList TablasBorrarContribuyente() {
    QStringList t;
    for (const char* n : kTablasAnio) t << QString::fromLatin1(n);
    return t;
}

void BorrarFilasContribuyente(db::Database& gen, db::Database& apl, const QString& codigo) {
    for (const QString& tabla : TablasBorrarContribuyente())
        borrarPorCodigo(apl, tabla, QStringLiteral("Codigo"), codigo);
    // The letter goes in front of the code to form the whole key: for taxpayer "123" the rows
    // deleted are those under "E123".
    borrarPorCodigo(apl, QStringLiteral("Liquidaciones"), QStringLiteral("Codigo"), QStringLiteral("E") + codigo);
    for (const char* tabla : kTablasGenerales)
        borrarPorCodigo(gen, QString::fromLatin1(tabla), QStringLiteral("Codigo"), codigo);
}

void BorrarContribuyente(db::Database& gen, db::Database& apl, db::Recordset& rs, const QString& codigo) {
    // The rows go by the code of the row being deleted: a code field edited to
    // another taxpayer's code must not take that taxpayer's rows with it.
    const QString delRegistro = rs.value(QStringLiteral("Codigo")).toString();
    // Blanks and case are set aside only for this check; the deletions use the code exactly as the
    // row stores it.
    if (delRegistro.trimmed().compare(codigo.trimmed(), Qt::CaseInsensitive) != 0)
        throw db::DbError(db::err::kNoCurrentRecord, db::descripcionError(db::err::kNoCurrentRecord),
                          QStringLiteral("Contribuyentes"));
    db::Workspace& ws = gen.workspace();
    // Only the workspace of gen is asked for, so apl must belong to the same one for its deletions
    // to be undone with the rest.
    ws.beginTrans();
    try {
        BorrarFilasContribuyente(gen, apl, delRegistro);
        rs.deleteRecord();
        ws.commitTrans();
    } catch (...) {
        // A failure of the rollback itself is swallowed, so that the throw below still passes on
        // the error that caused it.
        try {
            ws.rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace tesmira::mnt
