/*
 * Brings the tables of DbGen and DbApl up to the structure the program expects, and offers helpers
 * that read and change table structure. Each upgrade tests for a marker column first, so running
 * it again on an up-to-date database changes nothing. Steps that add columns go through
 * pasoMejora, which puts the adding, the check, the null fill and any rewrite into one transaction
 * of the database's workspace. Several helpers report their errors instead of throwing them, so
 * the steps judge success by return values and by looking the columns up again.
 */
#include "shell/reformatear.h"

#include <QFileInfo>

#include "shell/bases_datos.h"
#include "shell/errores.h"

namespace tesmira::shell {

namespace {

const QString kRutinasGenerales = QStringLiteral("Rutinas Generales");
const QString kContribuyentes = QStringLiteral("Contribuyentes");

// RsContribuyentes is a global recordset, so ReformatearBD closes it before touching the table's
// structure and calls this afterwards, which opens it on the table as it then stands.
void abrirRsContribuyentes() {
    RsContribuyentes =
        DbGen->openTable(kContribuyentes, QStringLiteral("Principal"), db::LockEdits::Optimistic);
}

void cerrarRsContribuyentes() {
    if (RsContribuyentes.isOpen()) RsContribuyentes.close();
}

// One upgrade step: its columns, their null fill and any rewrite commit together,
// so a marker column never exists without the work it marks. A helper that gave
// up (after reporting) undoes the step; the next start tries it again.
void pasoMejora(db::Database& bd, const std::function<bool()>& trabajo) {
    db::Workspace& ws = bd.workspace();
    ws.beginTrans();
    bool hecho = false;
    try {
        hecho = trabajo();
    } catch (...) {
        ws.rollback();
        bd.refresh();
        throw;
    }
    if (hecho) {
        ws.commitTrans();
    } else {
        ws.rollback();
    }
    // Needed after a rollback as well: the step refreshed the definitions while its columns
    // existed, so without this they could still be listed although they were undone.
    bd.refresh();
}

const db::FieldDef* campo(const db::TableDef& t, const QString& nombre) { return t.field(nombre); }

}  // namespace

// ---------------------------------------------------------------------------
// Start-up upgrades

bool ReformatearBD() {
    db::Database& bd = *DbGen;
    auto definicion = [&] { return bd.tableDef(kContribuyentes); };
    // LongitudCuenta is the test for this removal and also the last name in the list.
    // CampoEliminar stops at the first column it cannot drop, so after a failure LongitudCuenta is
    // still there and the next start goes on with the columns that remain. Placed earlier in the
    // list, it could go while later columns stayed behind for good.
    if (ExisteCampo(definicion(), QStringLiteral("LongitudCuenta"))) {
        cerrarRsContribuyentes();
        CampoEliminar(bd, kContribuyentes,
                      {QStringLiteral("DatosFiscalesErroneos"), QStringLiteral("SMSMensajes"),
                       QStringLiteral("DomicilioExtranjero"), QStringLiteral("OtrosDatosExtranjero"),
                       QStringLiteral("PoblacionExtranjero"), QStringLiteral("CodigoPostalExtranjero"),
                       QStringLiteral("ProvinciaExtranjero"), QStringLiteral("PaisExtranjero"),
                       QStringLiteral("TelefonoExtranjero"), QStringLiteral("MovilExtranjero"),
                       QStringLiteral("FaxExtranjero"), QStringLiteral("LongitudCuenta")});
        bd.refresh();
        abrirRsContribuyentes();
    }
    if (!ExisteCampo(definicion(), QStringLiteral("FechaValidezNIF"))) {
        cerrarRsContribuyentes();
        pasoMejora(bd, [&] {
            AñadirUnCampo(bd, kContribuyentes, QStringLiteral("FechaValidezNIF"), int(db::FieldType::Text), 10);
            bd.refresh();
            // AñadirUnCampo returns nothing, so the column is looked up again after the refresh.
            // The null fill runs only once it is there, and either failure undoes the step.
            return ExisteCampo(definicion(), QStringLiteral("FechaValidezNIF")) && IniCamposFichero(bd, kContribuyentes);
        });
        abrirRsContribuyentes();
    }
    if (!ExisteCampo(definicion(), QStringLiteral("TieneCertificado"))) {
        cerrarRsContribuyentes();
        pasoMejora(bd, [&] {
            AñadirUnCampo(bd, kContribuyentes, QStringLiteral("TieneCertificado"), int(db::FieldType::Text), 2);
            bd.refresh();
            if (!ExisteCampo(definicion(), QStringLiteral("TieneCertificado")) || !IniCamposFichero(bd, kContribuyentes))
                return false;
            // The null fill has just put one blank in the new column; this replaces it with "No"
            // in the whole table. The missing WHERE fits only because the statement runs in the
            // step that creates the column, before an answer could have been stored there.
            bd.execute(QStringLiteral("UPDATE ") + bd.table(kContribuyentes) + QStringLiteral(" SET TieneCertificado = ?"),
                       {QStringLiteral("No")});
            return true;
        });
        abrirRsContribuyentes();
    }
    return true;
}

void ReformatearDbApl() {
    db::Database& bd = *DbApl;
    struct Columna {
        const char* nombre;
        db::FieldType tipo;
        int tamano;
    };
    // Adds the columns when the marker is missing, null-fills the table and runs
    // the step's own rewrite.
    auto paso = [&](const QString& tabla, const QString& marca, const std::vector<Columna>& columnas,
                    const std::function<void()>& despues = {}) {
        if (!bd.hasTable(tabla) || ExisteCampo(bd.tableDef(tabla), marca)) return;
        pasoMejora(bd, [&] {
            for (const Columna& c : columnas)
                AñadirUnCampo(bd, tabla, QString::fromUtf8(c.nombre), int(c.tipo), c.tamano);
            bd.refresh();
            const db::TableDef t = bd.tableDef(tabla);
            // One missing column is enough to undo the step, so the marker is not committed
            // without its companions.
            for (const Columna& c : columnas)
                if (!campo(t, QString::fromUtf8(c.nombre))) return false;
            if (!IniCamposFichero(bd, tabla)) return false;
            if (despues) despues();
            return true;
        });
    };
    constexpr auto M = db::FieldType::Currency;
    constexpr auto T = db::FieldType::Text;
    const QString modulos = QStringLiteral("Modulos Empresariales");
    paso(modulos, QStringLiteral("ForzarPorcentaje"), {{"ForzarPorcentaje", M, 0}});
    paso(modulos, QStringLiteral("NetoActividad"), {{"NetoActividad", M, 0}, {"PorcentajeAplicado", M, 0}});
    const QString directas = QStringLiteral("Actividades Directas");
    // Bandera1 marks that the rewrite has run: coefficients of 7 become 5 once, and a 7 entered
    // after that is left alone at later starts.
    paso(directas, QStringLiteral("Bandera1"), {{"Bandera1", T, 2}}, [&] {
        bd.execute(QStringLiteral("UPDATE ") + bd.table(directas) +
                       QStringLiteral(" SET CoeficienteGastos = ? WHERE CoeficienteGastos = ?"),
                   {Moneda::desdeEntero(5), Moneda::desdeEntero(7)});
    });
    const std::vector<Columna> quinto = {{"PorcentajeIva5", M, 0},    {"BaseImponible5", M, 0},
                                         {"CuotaIva5", M, 0},         {"PorcentajeEquiva5", M, 0},
                                         {"CuotaEquivalencia5", M, 0}, {"IvaDeducible5", T, 2},
                                         {"IRPF5", T, 2},              {"C3475", T, 2}};
    std::vector<Columna> cuartoYQuinto = {{"PorcentajeIva4", M, 0},    {"BaseImponible4", M, 0},
                                          {"CuotaIva4", M, 0},         {"PorcentajeEquiva4", M, 0},
                                          {"CuotaEquivalencia4", M, 0}, {"IvaDeducible4", T, 2},
                                          {"IRPF4", T, 2},              {"C3474", T, 2}};
    cuartoYQuinto.insert(cuartoYQuinto.end(), quinto.begin(), quinto.end());
    const QString movimientos = QStringLiteral("Movimientos");
    // A table without the fourth group gets the fourth and fifth together, and the next step then
    // finds PorcentajeIva5 and does nothing. A table that has only the fourth group skips this
    // step and gets the fifth from the next. Fifth columns that already exist do no harm here,
    // since AñadirUnCampo accepts them.
    paso(movimientos, QStringLiteral("PorcentajeIva4"), cuartoYQuinto);
    paso(movimientos, QStringLiteral("PorcentajeIva5"), quinto);
}

// ---------------------------------------------------------------------------
// Helpers

void IniCamposRegistro(db::Recordset& rs) {
    const auto& campos = rs.fields();
    for (int i = 0; i < int(campos.size()); ++i) {
        if (!rs.value(i).isNull()) continue;
        switch (campos[i].type) {
        case db::FieldType::YesNo:
        case db::FieldType::Byte:
        case db::FieldType::Short:
        case db::FieldType::Long:
        case db::FieldType::Currency:
        case db::FieldType::Single:
        case db::FieldType::Double:
            // A counter gets its value from the database, so a null one is left alone.
            if (!campos[i].isCounter()) rs.setValue(i, 0);
            break;
        case db::FieldType::Text:
        case db::FieldType::Memo:
            rs.setValue(i, QStringLiteral(" "));
            break;
        default:
            break;
        }
    }
}

bool IniCamposFichero(db::Database& bd, const QString& tabla) {
    db::Workspace& ws = bd.workspace();
    // The recordset and the flag live outside the retried work, so a second attempt goes on with
    // the same open table and transaction instead of starting over.
    db::Recordset rs;
    bool enTransaccion = false;
    const int r = Reintentando(kRutinasGenerales, QStringLiteral("IniCamposFichero%()"), tabla, [&] {
        if (!rs.isOpen()) rs = bd.openTable(tabla);
        if (!enTransaccion) {
            // Called from pasoMejora, this opens a transaction inside the step's own, so the
            // commit below can still be undone by the step's rollback.
            ws.beginTrans();
            enTransaccion = true;
        }
        // A retry picks up at the row that failed.
        while (!rs.eof()) {
            if (rs.editMode() == db::EditMode::None) rs.edit();
            IniCamposRegistro(rs);
            rs.update();
            rs.moveNext();
        }
        ws.commitTrans();
        enTransaccion = false;
    });
    // A row left in edit is cancelled first, then the rows already written are rolled back. An
    // empty table passes the loop without a turn and counts as done.
    if (r != kHecho) {
        if (rs.isOpen() && rs.editMode() != db::EditMode::None) rs.cancelUpdate();
        if (enTransaccion) ws.rollback();
    }
    rs.close();
    return r == kHecho;
}

void AñadirUnCampo(db::Database& bd, const QString& tabla, const QString& nombre, int tipo, int tamano) {
    const auto t = static_cast<db::FieldType>(tipo);
    db::FieldDef c = t == db::FieldType::Text ? db::FieldDef::text(nombre, tamano) : db::FieldDef(nombre, t);
    if (c.isText()) c.allowZeroLength = true;
    Reintentando(kRutinasGenerales, QStringLiteral("AñadirUnCampo()"), nombre, [&] {
        // The catch sits inside the retried work, so a column that already exists ends as success
        // and is neither retried nor reported; other database errors go on to Reintentando.
        try {
            bd.addField(tabla, c);
        } catch (const db::DbError& e) {
            if (e.number() != db::err::kFieldExists) throw;
        }
    });
}

bool CampoEliminar(db::Database& bd, const QString& tabla, const QStringList& campos) {
    for (const QString& nombre : campos) {
        if (nombre.trimmed().isEmpty()) continue;
        if (!ExisteCampo(bd.tableDef(tabla), nombre)) continue;
        const int r = Reintentando(kRutinasGenerales, QStringLiteral("CampoEliminar()"),
                                   nombre + QStringLiteral("  de  ") + tabla, [&] { bd.dropField(tabla, nombre); });
        // Columns dropped before the failure stay dropped; the names after it are not tried.
        if (r != kHecho) {
            bd.refresh();
            return false;
        }
    }
    bd.refresh();
    return true;
}

bool ExisteCampo(const db::TableDef& tabla, const QString& campo) { return tabla.field(campo) != nullptr; }

bool ExisteTabla(const db::Database& bd, const QString& tabla) {
    try {
        for (const db::TableDef& t : bd.tableDefs()) {
            if (t.attributes & db::kSystemObject) continue;
            if (t.name.toUpper() == tabla.toUpper()) return true;
        }
    } catch (...) {
    }
    return false;
}

// The position counts system tables too, which ExisteTabla passes over, so it is an index into the
// full tableDefs list. -1 stands for both not found and an error.
int PosicionTabla(const db::Database& bd, const QString& tabla) {
    try {
        const auto defs = bd.tableDefs();
        for (int i = 0; i < int(defs.size()); ++i)
            if (defs[i].name.toUpper() == tabla.toUpper()) return i;
    } catch (...) {
    }
    return -1;
}

int PosicionCampo(const db::TableDef& tabla, const QString& campo) { return tabla.fieldPosition(campo); }

int PosicionIndice(const db::TableDef& tabla, const QString& indice) { return tabla.indexPosition(indice); }

QString TipoCampoSQL(int tipo, int atributos) { return db::ddlTypeName(tipo, atributos); }

void PermitirLongitudCero(db::Database& bd, const QString& tabla) {
    for (const db::FieldDef& c : bd.tableDef(tabla).fields)
        if (c.isText()) bd.setAllowZeroLength(tabla, c.name, true);
    bd.refresh();
}

void BorrarTabla(db::Database& bd, const QString& tabla) {
    Reintentando(kRutinasGenerales, QStringLiteral("BorrarTabla()"), std::nullopt, [&] {
        bd.deleteTable(tabla);
        bd.refresh();
    });
}

void AtacharFichero(const QString& local, const QString& origen, const QString& ruta, db::Database& bd) {
    try {
        bd.createLink(local, origen.isEmpty() ? local : origen, ruta);
        bd.refresh();
    } catch (...) {
        TratarError(kRutinasGenerales, QStringLiteral("AtacharFichero()"), errorDe(std::current_exception()));
    }
}

bool FicheroAtachado(const QString& tabla, const QString& ruta, db::Database& bd) {
    try {
        if (!bd.hasTable(tabla)) return false;
        const db::TableDef t = bd.tableDef(tabla);
        if (!t.isLinked()) return false;
        // On Linux names that differ in case are different files: compare the
        // file the link reaches with the one asked for.
        const QString prefijo = QStringLiteral(";DATABASE=");
        QString enlazado = t.connect;
        const int pos = enlazado.indexOf(prefijo, 0, Qt::CaseInsensitive);
        if (pos >= 0) {
            enlazado = enlazado.mid(pos + prefijo.size());
            const QFileInfo a(enlazado), b(ruta);
            // canonicalFilePath resolves symbolic links but is empty for a file that does not
            // exist, so two missing files would compare equal. Absolute paths are compared unless
            // both files exist.
            const bool mismo = a.exists() && b.exists() ? a.canonicalFilePath() == b.canonicalFilePath()
                                                        : QFileInfo(enlazado).absoluteFilePath() == b.absoluteFilePath();
            if (mismo) return true;
        }
        if (!t.connect.trimmed().isEmpty()) {
            bd.deleteTable(tabla);
            bd.refresh();
        }
        return false;
    } catch (const db::DbError& e) {
        if (e.number() != db::err::kItemNotFound)
            TratarError(kRutinasGenerales, QStringLiteral("FicheroAtachado%()"), {e.number(), e.description()});
        return false;
    } catch (...) {
        TratarError(kRutinasGenerales, QStringLiteral("FicheroAtachado%()"), errorDe(std::current_exception()));
        return false;
    }
}

void PrepararInsertSelect(const QString& tabla, QString& insertar, QString& seleccionar) {
    QStringList columnas;
    // Both heads are built from one list, so their columns match by position: a table with
    // Contador, Codigo and Importe gives Codigo and Importe in each. The list comes from the
    // table's current definition, so columns added by ReformatearDbApl are copied too.
    for (const db::FieldDef& c : DbApl->tableDef(tabla).fields)
        if (c.name.compare(QStringLiteral("Contador"), Qt::CaseInsensitive) != 0) columnas << db::Database::quote(c.name);
    const QString lista = columnas.join(QStringLiteral(", "));
    insertar = QStringLiteral("INSERT INTO ") + DbApl->table(tabla) + QStringLiteral(" (") + lista + QStringLiteral(") ");
    seleccionar = QStringLiteral("SELECT ") + lista;
}

bool CodigoEnOtrasApl(const db::Recordset& contribuyente, int propia) {
    for (int i = 1; i <= 5; ++i) {
        // With propia 2, a record whose only 1 is in Apl2 gives false. A propia outside 1 to 5
        // skips none.
        if (i == propia) continue;
        const db::Value v = contribuyente.value(QStringLiteral("Apl%1").arg(i));
        if (!v.isNull() && v.toInt() == 1) return true;
    }
    return false;
}

}  // namespace tesmira::shell
