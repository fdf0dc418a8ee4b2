/*
 * Runs the queries that feed the listings and keeps the current result of each command. A query
 * method picks its database, builds the SQL with its values bound as parameters and passes both to
 * abrir, which opens a snapshot and stores it in the slot numbered by the Comando. Slot and caller
 * share ownership of the source. deQor gives the single instance and registers its closing with
 * the shell.
 */
#include "listings/entorno_qor.h"

#include <QHash>

#include "platform/db/cotejo.h"
#include "platform/db/error_bd.h"
#include "shell/bases_datos.h"

namespace tesmira::listados {

namespace {

// Turns a pointer that may be null into a reference; a null one becomes a kCannotOpen error, so
// the query methods can build table names from the result without a check of their own.
db::Database& base(db::Database* bd) {
    if (!bd) throw db::DbError(db::err::kCannotOpen, QStringLiteral("La base de datos no está abierta."));
    return *bd;
}

}  // namespace

EntornoQor::EntornoQor() = default;

std::shared_ptr<report::RecordsetSource> EntornoQor::abrir(Comando c, db::Database* bd, const QString& sql,
                                                           const db::Params& valores) {
    // The slot is emptied before the new query runs: if openRecordset throws, the command is left
    // closed and abierto gives nullptr instead of the earlier rows.
    cerrar(c);
    db::Database& d = base(bd);
    auto fuente = std::make_shared<report::RecordsetSource>(
        d.openRecordset(sql, valores, db::RecordsetType::Snapshot));
    rs_[static_cast<int>(c)] = fuente;
    return fuente;
}

namespace {

// The select list of `columnas`, "*" for none; a column named in `calculadas`
// is its expression.
QString listaSeleccion(const QStringList& columnas, const QHash<QString, QString>& calculadas = {}) {
    if (columnas.isEmpty()) return QStringLiteral("*");
    QStringList lista;
    for (const QString& c : columnas) {
        // Keys of `calculadas` must be lower case, since the lookup folds the requested name:
        // "vNom" finds the key "vnom" and yields its expression, with the spelling asked for as
        // the alias.
        const auto it = calculadas.constFind(c.toLower());
        lista << (it != calculadas.cend() ? *it + QStringLiteral(" AS ") + db::Database::quote(c) : db::Database::quote(c));
    }
    return lista.join(QLatin1Char(','));
}

}  // namespace

std::shared_ptr<report::RecordsetSource> EntornoQor::LibroRegistro(const QString& pId, const QStringList& columnas) {
    db::Database& d = base(shell::DbTemp);
    return abrir(Comando::LibroRegistro, &d,
                 QStringLiteral("SELECT ") + listaSeleccion(columnas) +
                     QStringLiteral(" FROM ") + d.table(QStringLiteral("LibroRegistro")) +
                     QStringLiteral(" WHERE Id = ? ORDER BY Contador"),
                 {pId});
}

std::shared_ptr<report::RecordsetSource> EntornoQor::ListadosAux(const QString& pCodigo) {
    db::Database& d = base(shell::DbGen);
    return abrir(Comando::ListadosAux, &d,
                 QStringLiteral("SELECT Codigo FROM ") + d.table(QStringLiteral("Contribuyentes")) +
                     QStringLiteral(" WHERE Codigo = ?"),
                 {pCodigo});
}

std::shared_ptr<report::RecordsetSource> EntornoQor::Contribuyentes(const QString& pCod) {
    db::Database& d = base(shell::DbGen);
    return abrir(Comando::Contribuyentes, &d,
                 QStringLiteral("SELECT *, CASE IvaTrimestre4 WHEN 'C' THEN 'A Compensar' WHEN 'D' THEN "
                                "'Devolución' ELSE '' END AS vIvaTrimestre4 FROM ") +
                     d.table(QStringLiteral("Contribuyentes")) + QStringLiteral(" WHERE Codigo = ?"),
                 {pCod});
}

std::shared_ptr<report::RecordsetSource> EntornoQor::Contribuyentes(const QString& desde, const QString& hasta,
                                                                    const QStringList& columnas) {
    db::Database& d = base(shell::DbGen);
    // BETWEEN wants its bounds in order; the range is taken in either.
    const bool descendente = db::compareText(desde, hasta) > 0;
    // In SQL a NULL joined with || makes the whole text NULL, so each part is replaced by ''
    // first; a taxpayer without a second surname keeps the rest of the name.
    const QString vNom = QStringLiteral("ifnull(Apellido1, '') || ' ' || ifnull(Apellido2, '') || ' ' || ifnull(Nombre, '')");
    const QString lista = columnas.isEmpty() ? QStringLiteral("*, ") + vNom + QStringLiteral(" AS vNom")
                                             : listaSeleccion(columnas, {{QStringLiteral("vnom"), vNom}});
    return abrir(Comando::Contribuyentes, &d,
                 QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ") +
                     d.table(QStringLiteral("Contribuyentes")) +
                     QStringLiteral(" WHERE Codigo BETWEEN ? AND ? AND Apl1 = 1 ORDER BY Apellido1") +
                     (descendente ? QStringLiteral(" DESC") : QString()),
                 {descendente ? hasta : desde, descendente ? desde : hasta});
}

std::shared_ptr<report::RecordsetSource> EntornoQor::BienesInversion(const QString& pCodigo) {
    db::Database& d = base(shell::DbApl);
    // The padding gives the entry numbers numeric order as text: '9' becomes '0000009' and '12'
    // becomes '0000012', where plain text would put '12' first. ifnull keeps vAcumulada a number
    // when one of its two amounts is missing.
    return abrir(Comando::BienesInversion, &d,
                 QStringLiteral("SELECT *, ifnull(AmortizacionAnual, 0) + ifnull(AmortizacionAntes, 0) AS vAcumulada "
                                "FROM ") +
                     d.table(QStringLiteral("Bienes Inversion")) +
                     QStringLiteral(" WHERE Codigo = ? ORDER BY substr('0000000' || NumeroAnotacion, -7)"),
                 {pCodigo});
}

std::shared_ptr<report::RecordsetSource> EntornoQor::ClientesPro(const QString& pCodigo, const QString& condicion,
                                                                 const db::Params& valores) {
    db::Database& d = base(shell::DbApl);
    // The code goes first because its ? stands first in the statement; the values of `condicion`
    // follow in their own order. The parentheses put around the condition keep an OR inside it
    // from escaping the Codigo filter.
    db::Params p{pCodigo};
    p.insert(p.end(), valores.begin(), valores.end());
    QString sql = QStringLiteral("SELECT * FROM ") + d.table(QStringLiteral("ClientesProveedores")) +
                  QStringLiteral(" WHERE Codigo = ?");
    if (!condicion.isEmpty()) sql += QStringLiteral(" AND (") + condicion + QLatin1Char(')');
    return abrir(Comando::ClientesPro, &d, sql + QStringLiteral(" ORDER BY Nif"), p);
}

report::RecordsetSource* EntornoQor::abierto(Comando c) const {
    const auto& f = rs_[static_cast<int>(c)];
    return f && f->isOpen() ? f.get() : nullptr;
}

void EntornoQor::cerrar(Comando c) {
    auto& f = rs_[static_cast<int>(c)];
    // close() comes before the reset because a report may share the source: dropping the slot's
    // pointer alone would leave the recordset open. An empty slot is passed over, so closing twice
    // does no harm.
    if (f) f->close();
    f.reset();
}

void EntornoQor::cerrar() {
    // The loop takes each slot number as a Comando, so rs_ needs one slot per enumerator; a new
    // command means a larger array too.
    for (int i = 0; i < static_cast<int>(rs_.size()); ++i) cerrar(static_cast<Comando>(i));
}

EntornoQor& deQor() {
    // Built on first use and not deleted, so the registered callback can hold its pointer for the
    // rest of the run.
    static EntornoQor* entorno = [] {
        auto* e = new EntornoQor;
        shell::ponerLiberarEntornoListados([e] { e->cerrar(); });
        return e;
    }();
    return *entorno;
}

}  // namespace tesmira::listados
