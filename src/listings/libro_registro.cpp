/*
 * Builds the scratch table LibroRegistro and fills it with the rows of one listing run. A listing
 * calls SeleccionarMovimientos for its source rows and, when there are some, LlenarLibroRegistro,
 * which recreates the table, takes a run Id and passes the listing's rows to an
 * EscritorLibroRegistro. The writer keeps one transaction open from its constructor to terminar,
 * so a run that fails halfway leaves no rows. The shared steps go through shell::Reintentando,
 * where a result other than kHecho ends the run.
 */
#include "listings/libro_registro.h"

#include "listings/marco_listado.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/reformatear.h"

namespace tesmira::listados {

db::TableDef DefinicionLibroRegistro() {
    using db::FieldDef;
    using db::FieldType;
    // The order of these fields must match ColumnaLibro, because the writer finds names with
    // def.fields[c]: Id is 0, Contador 1, Importe1 to Importe15 are 19 to 33 and TotalBI is 41. A
    // field added here needs its enumerator in the same place.
    db::TableDef t;
    t.name = QString::fromLatin1(kLibroRegistro);
    auto texto = [&](const char* n, int tam) { t.fields.push_back(FieldDef::text(QString::fromLatin1(n), tam)); };
    auto de = [&](const char* n, FieldType tipo) { t.fields.emplace_back(QString::fromLatin1(n), tipo); };
    texto("Id", 20);
    t.fields.push_back(FieldDef::counter(QStringLiteral("Contador")));
    de("Fecha", FieldType::DateTime);
    de("FechaFactura", FieldType::DateTime);
    texto("Numero", 15);
    texto("SerieFactura", 3);
    texto("NumeroFactura", 9);
    texto("NifClienteProveedor", 9);
    texto("NombreClienteProveedor", 40);
    de("ImporteFactura", FieldType::Currency);
    de("BaseImponible", FieldType::Currency);
    de("PorcentajeIva", FieldType::Currency);
    de("CuotaIva", FieldType::Currency);
    texto("IvaDeducible", 2);
    de("PorcentajeEquiva", FieldType::Currency);
    de("CuotaEquivalencia", FieldType::Currency);
    texto("Concepto", 40);
    // The movement's comment holds up to 50 characters.
    texto("Comentario", 50);
    de("Retencion", FieldType::Currency);
    for (int i = 1; i <= 15; ++i)
        t.fields.emplace_back(QStringLiteral("Importe") + QString::number(i), FieldType::Currency);
    texto("FechaCobroCriterioCaja", 10);
    texto("ClaveCriterioCaja", 1);
    de("ImporteCriterioCaja", FieldType::Currency);
    texto("MedioCriterioCaja", 50);
    texto("CuentaCriterioCaja", 50);
    texto("CodigoPais", 2);
    de("NumConcepto", FieldType::Byte);
    de("TotalBI", FieldType::Currency);
    return t;
}

bool CrearLibroRegistro(db::Database& temp) {
    const QString tabla = QString::fromLatin1(kLibroRegistro);
    const QString rutina = QStringLiteral("CrearLibroRegistro%()");
    auto paso = [&](const std::function<void()>& f) {
        return shell::Reintentando(kRutinasImpreso, rutina, tabla, f) == shell::kHecho;
    };
    // Common way out after a failed step: a refresh is tried, and an error in it is swallowed
    // because the failure of the step itself already decides the result.
    auto fallo = [&] {
        try {
            temp.refresh();
        } catch (...) {
        }
        return false;
    };
    if (shell::ExisteTabla(temp, tabla)) shell::BorrarTabla(temp, tabla);
    // A table that could not be dropped is used as it is; every reader selects
    // its own run's rows.
    if (shell::ExisteTabla(temp, tabla)) return true;
    if (!paso([&] { temp.createTable(DefinicionLibroRegistro()); })) return fallo();
    if (!paso([&] {
            temp.createIndex(tabla, db::IndexDef(QStringLiteral("Principal"), {QStringLiteral("Id"), QStringLiteral("Contador")},
                                                 true));
            temp.refresh();
        }))
        return fallo();
    if (!paso([&] { shell::PermitirLongitudCero(temp, tabla); })) return fallo();
    return true;
}

bool CrearLibroRegistro() {
    if (!shell::DbTemp) return false;
    return CrearLibroRegistro(*shell::DbTemp);
}

QString IdEjecucion(const QTime& hora) {
    return QString::number(hora.msecsSinceStartOfDay() / 1000.0, 'f', 2);
}

EscritorLibroRegistro::EscritorLibroRegistro(db::Database& temp) : temp_(temp) {
    const QString tabla = QString::fromLatin1(kLibroRegistro);
    // One statement for every row, naming the columns the table has: a table
    // kept from an older run may lack some or hold them elsewhere.
    const db::TableDef def = DefinicionLibroRegistro();
    const db::TableDef real = temp.tableDef(tabla);
    QStringList nombres, marcas;
    // Contador is kept apart from the other columns. When the table has it, it takes the first
    // place in the statement and slot 0 of p_, the loop below skips it, and columnas_[k] goes to
    // slot k + 1; without it, columnas_[k] goes to slot k.
    const int posContador = real.fieldPosition(def.fields[kContador].name);
    conContador_ = posContador >= 0;
    if (conContador_) {
        nombres << db::Database::quote(def.fields[kContador].name);
        marcas << QStringLiteral("?");
    }
    for (int c = 0; c < kColumnasLibro; ++c)
        if (c != kContador && real.fieldPosition(def.fields[c].name) >= 0) {
            columnas_.push_back(c);
            nombres << db::Database::quote(def.fields[c].name);
            marcas << QStringLiteral("?");
        }
    sql_ = QStringLiteral("INSERT INTO ") + temp.table(tabla) + QStringLiteral(" (") + nombres.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    db::Workspace& ws = temp.workspace();
    ws.beginTrans();
    abierta_ = true;
    try {
        // The rows numbered here, after the highest number the table holds: the
        // layer's numbering would rewrite every row just inserted.
        if (conContador_) {
            db::Recordset max = temp.openRecordset(QStringLiteral("SELECT MAX(Contador) AS M FROM ") + temp.table(tabla),
                                                   {}, db::RecordsetType::Snapshot);
            // The counter is raised before each insert, so with 120 as the highest number the
            // first new row gets 121.
            contador_ = max.eof() ? 0 : max.value(0).toInt();
            // A table kept from an older run may hold the column as a plain number.
            numeracionPropia_ = real.fields[static_cast<std::size_t>(posContador)].isCounter();
            if (numeracionPropia_) temp.beginOwnNumbering(tabla);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the transaction is
        // undone here before the error goes on.
        abierta_ = false;
        try {
            ws.rollback();
        } catch (...) {
        }
        throw;
    }
    p_.resize(columnas_.size() + (conContador_ ? 1 : 0));
}

EscritorLibroRegistro::~EscritorLibroRegistro() {
    if (!abierta_) return;
    try {
        // An exception leaving a destructor would end the program, so an error in the rollback is
        // dropped.
        temp_.workspace().rollback();
    } catch (...) {
    }
}

void EscritorLibroRegistro::operator()(const FilaLibro& f) {
    const std::size_t desde = conContador_ ? 1 : 0;
    if (conContador_) p_[0] = db::Value(static_cast<long long>(++contador_));
    // Each slot of p_ is overwritten on each call, so nothing of the row before remains in the
    // reused parameters.
    for (std::size_t k = 0; k < columnas_.size(); ++k) p_[k + desde] = f[columnas_[k]];
    temp_.execute(sql_, p_);
}

void EscritorLibroRegistro::terminar() {
    // The numbering is handed back inside the transaction, and abierta_ falls after the commit. If
    // either call throws, abierta_ is still true and the destructor rolls back.
    if (numeracionPropia_) temp_.endOwnNumbering(QString::fromLatin1(kLibroRegistro));
    temp_.workspace().commitTrans();
    abierta_ = false;
}

void EscribirLibroRegistro(db::Database& temp, const std::vector<FilaLibro>& filas) {
    EscritorLibroRegistro escribir(temp);
    for (const FilaLibro& f : filas) escribir(f);
    escribir.terminar();
}

Seleccion SeleccionarMovimientos(const QString& rutina, const std::function<db::Recordset(db::Database&)>& consulta,
                                 db::Recordset& movimientos) {
    db::Database* apl = mnt::basesDatosMnt().apl;
    if (shell::Reintentando(kRutinasImpreso, rutina, QStringLiteral("Movimientos"), [&] {
            // Thrown inside the retried step, so that a closed database is handled the same way as
            // a query that fails.
            if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
            movimientos = consulta(*apl);
        }) != shell::kHecho)
        return Seleccion::Fin;
    if (!movimientos.eof()) return Seleccion::Filas;
    movimientos.close();
    ui::cursorNormal();
    ui::informar(QStringLiteral("No existen registros entre los límites seleccionados."));
    return Seleccion::Vacia;
}

std::optional<QString> LlenarLibroRegistro(
    const QString& rutina, db::Recordset& movimientos,
    const std::function<std::vector<FilaLibro>(db::Recordset&, const QString& id)>& filas) {
    using PorFilas = std::function<void(db::Recordset&, const QString&, const SalidaFilas&)>;
    // The explicit PorFilas type selects the row-by-row overload. The listing builds its whole
    // vector first, and the rows are then handed on one at a time.
    return LlenarLibroRegistro(rutina, movimientos, PorFilas([&](db::Recordset& m, const QString& id, const SalidaFilas& salida) {
                                   for (const FilaLibro& f : filas(m, id)) salida(f);
                               }));
}

std::optional<QString> LlenarLibroRegistro(
    const QString& rutina, db::Recordset& movimientos,
    const std::function<void(db::Recordset&, const QString& id, const SalidaFilas& salida)>& filas) {
    if (!CrearLibroRegistro()) return std::nullopt;
    const QString id = IdEjecucion();
    if (shell::Reintentando(kRutinasImpreso, rutina, QStringLiteral("LibroRegistro"), [&] {
            // Rewind and writer belong inside the retried step: a failed attempt has its rows
            // rolled back when `escribir` is destroyed, and the next starts from the first
            // movement with a new transaction and counter. DbTemp is not null here, since
            // CrearLibroRegistro returns false without it.
            movimientos.moveFirst();
            EscritorLibroRegistro escribir(*shell::DbTemp);
            filas(movimientos, id, [&](const FilaLibro& f) { escribir(f); });
            escribir.terminar();
        }) != shell::kHecho)
        return std::nullopt;
    // Reached after a successful write; on the nullopt paths the movements are not closed here and
    // stay with the caller.
    movimientos.close();
    return id;
}

bool DatosContribuyente(const QString& codigo, const QString& rutina, QString& nif, QString& nombre) {
    try {
        // When the taxpayer is not found, nif and nombre keep what the caller put in them and the
        // result is still true, so they should be passed in blank.
        if (mnt::SituarContribuyente(codigo)) {
            const db::Recordset& rs = *mnt::basesDatosMnt().rsContribuyentes;
            nif = rs[QStringLiteral("Nif")].toString();
            nombre = mnt::NombreCompleto(rs);
        }
        return true;
    } catch (...) {
        shell::TratarError(kRutinasImpreso, rutina, shell::errorDe(std::current_exception()),
                           QStringLiteral("Contribuyentes"));
        return false;
    }
}

}  // namespace tesmira::listados
