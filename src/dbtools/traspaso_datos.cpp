/*
 * Carries taxpayers' data from last year's databases into this year's. MotorTraspaso does the
 * copying: its constructor settles which tables take part, TraspasarFicheros goes through them and
 * then the taxpayer's general row, and Sellar records the moment. EjecucionTraspaso::ejecutar runs
 * it over a list of codes, with a transaction for each code inside one for the group, so that a
 * failed code is undone alone. FicheroAceptadoTE and CampoAceptadoTE decide which tables travel
 * and which numeric fields keep their figure. The motor keeps SQL, recordsets and field maps
 * between codes, so one instance serves one set of databases and one mode.
 */
#include "dbtools/traspaso_datos.h"

#include <cmath>

#include "maintenance/modelo_campos.h"
#include "platform/db/cotejo.h"
#include "platform/text/formato.h"
#include "shell/reformatear.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

using db::Database;
using db::FieldType;
using db::Params;
using db::Recordset;
using db::RecordsetType;
using db::TableDef;
using db::Value;

namespace {

// Relies on the numeric types holding the values 1 to 7 of FieldType. Renumbering that enum would
// change which fields copiarTabla sets to 0.
bool esNumerico(FieldType t) { return static_cast<int>(t) >= 1 && static_cast<int>(t) <= 7; }

bool nombreEn(const QString& nombre, std::initializer_list<const char*> lista) {
    for (const char* n : lista)
        if (db::sameName(nombre, QString::fromUtf8(n))) return true;
    return false;
}

// Tables without a filter by code: copiarTabla deletes and copies them whole, so TraspasarFicheros
// skips them once a code has brought them over.
bool esFirma(const QString& t) { return nombreEn(t, {"ASESORIA", "BANCOS", "CONCEPTOSGENERALES"}); }
// Tables where the copy touches just the code's rows with Asesor = 0; the others stay as they are.
bool esDelAsesor(const QString& t) { return nombreEn(t, {"INCIDENCIAS", "CONCEPTOSCLIENTE"}); }

// Last year's value as a whole number, halves to the even one; 0 when it is
// not a number.
long long enteroPar(const Value& v) {
    double d = 0;
    switch (v.kind()) {
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Double:
    case Value::Kind::Money: d = v.toDouble(); break;
    case Value::Kind::Text: {
        const QString t = v.toString().trimmed();
        if (!texto::esNumero(t)) return 0;
        d = texto::valorNumero(t);
        break;
    }
    default: return 0;
    }
    // So 2.5 gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(d));  // the default mode rounds halves to even
}

QString textoImporte(const Value& v) { return texto::formatearImporte(v.toMoneda()); }

}  // namespace

// Builds the text that Sellar stores and CodigoTraspasado gives back: the long date, then for five
// past nine " a las 09:05".
QString DiaHora(const QDateTime& momento) {
    return texto::fechaLargaConDia(momento.date()) + QStringLiteral(" a las ") +
           momento.time().toString(QStringLiteral("hh:mm"));
}

bool FicheroAceptadoTE(const QString& tabla, ModoTraspaso modo) {
    // Last year's receipts of presented returns are not this year's.
    if (nombreEn(tabla, {"CODIGOSTRASPASADOS", "CABECERAS", "LINEAS", "LIQUIDACIONES", "MOVIMIENTOS",
                         "CLASEMOVIMIENTOS", "CARATULA184", "RENTASI184", "RENTASII184", "SOCIOS184",
                         "MODELOSPRESENTADOS"}))
        return false;
    switch (modo) {
    case ModoTraspaso::ClientesProveedores347: return db::sameName(tabla, QStringLiteral("ClientesProveedores"));
    case ModoTraspaso::BienesInversion: return db::sameName(tabla, QStringLiteral("Bienes Inversion"));
    case ModoTraspaso::Todos: break;
    }
    return true;
}

// True when a numeric field keeps last year's figure; on false copiarTabla writes 0 in its place.
// A table not named here answers false for each field, so a new numeric field starts the year at 0
// unless it is added to its table's list.
bool CampoAceptadoTE(const QString& tabla, const QString& campo) {
    const QString t = tabla.toUpper();
    if (t == QLatin1String("ACTIVIDADES DIRECTAS")) return nombreEn(campo, {"CoeficienteGastos"});
    if (t == QLatin1String("CLIENTESPROVEEDORES")) return nombreEn(campo, {"PorcentajeIva", "PorcentajeRecargo"});
    if (t == QLatin1String("SOCIOS"))
        return nombreEn(campo, {"PorcentajeParticipacion", "PorcentajeParticipacion1T", "PorcentajeParticipacion2T",
                                "PorcentajeParticipacion3T", "PorcentajeParticipacion4T"});
    if (t == QLatin1String("IVA"))
        return nombreEn(campo, {"PORCENTAJEREGIMENSIMPLIFICADO", "PorcentajeTrimestre", "IndiceTemporada",
                                "DiasTemporada"});
    if (t == QLatin1String("BIENES INVERSION"))
        return nombreEn(campo, {"ValorCompra", "PorcentajeAmortizacion", "Años", "ValorResidual", "TipoBien",
                                "TipoActividad", "Epigrafe", "CodigoPais", "BaseImponible", "IVA", "CuotaIva",
                                "SerieFacturaCompra", "NumeroFacturaCompra", "FechaVenta", "SerieFacturaVenta",
                                "NumeroFacturaVenta", "Metodo", "CausaBaja", "TipoIdentificacion"});
    if (t == QLatin1String("PERCEPTORES190"))
        return nombreEn(campo,
                        {"AñoNacimiento", "EjercicioDevengo", "HijosMenor3", "HijosMenor3ParteEntera", "HijosResto",
                         "HijosRestoParteEntera", "HijosMin33a65", "HijosMin33a65ParteEntera", "HijosMinReducida",
                         "HijosMinReducidaParteEntera", "HijosMin65", "HijosMin65ParteEntera", "AscendienteMenor75",
                         "AscendienteMenor75ParteEntera", "Ascendiente75", "Ascendiente75ParteEntera",
                         "AscendienteMin33a65", "AscendienteMin33a65ParteEntera", "AscendienteMinReducida",
                         "AscendienteMinReducidaParteEntera", "AscendienteMin65", "AscendienteMin65ParteEntera",
                         "ComputoHijo1", "ComputoHijo2", "ComputoHijo3"});
    return false;
}

// The epigraph is looked at before the type and wins over it: "8612" with type "P" gives A01, not
// A05. An empty or unknown type ends in A03.
QString ClaveActividadIva(const QString& tipoActividad, const QString& epigrafe) {
    if (epigrafe.left(3) == QLatin1String("861")) return QStringLiteral("A01");
    if (tipoActividad == QLatin1String("P")) return QStringLiteral("A05");
    if (tipoActividad == QLatin1String("A")) return QStringLiteral("B01");
    if (tipoActividad == QLatin1String("T")) return QStringLiteral("A04");
    return QStringLiteral("A03");
}

MotorTraspaso::MotorTraspaso(const BasesTraspaso& bases, ModoTraspaso modo)
    : b_(bases), modo_(modo), clases_(act::TablaClasesBien()), modeloBien_(QStringLiteral("BInversion")) {
    for (const TableDef& t : b_.aplAnt->tableDefs()) {
        // The list starts from last year's tables, leaving out linked ones and those with any
        // attribute set. A table that exists only this year is therefore never touched by the
        // copy.
        if (t.attributes != 0 || t.isLinked() || !FicheroAceptadoTE(t.name, modo_)) continue;
        Tabla tabla;
        tabla.anterior = t;
        // A table missing this year stays in the list, marked, so that TablasQueFaltan can name it
        // while TraspasarFicheros passes over it.
        tabla.existe = shell::ExisteTabla(*b_.apl, t.name);
        if (tabla.existe) tabla.destino = b_.apl->tableDef(t.name);
        tablas_.push_back(std::move(tabla));
    }
}

QStringList MotorTraspaso::Codigos(const QString& desde, const QString& hasta) const {
    QString a = desde.trimmed(), z = hasta.trimmed();
    // BETWEEN matches nothing when its first limit is the greater, so "900" to "100" is turned
    // round first. Both limits are included in the result.
    if (db::compareText(a, z) > 0) std::swap(a, z);
    Recordset rs = b_.genAnt->openRecordset(QStringLiteral("SELECT Codigo FROM %1 WHERE Apl1 = 1 AND Codigo BETWEEN ? "
                                                           "AND ? ORDER BY Codigo")
                                                .arg(b_.genAnt->table(QStringLiteral("Contribuyentes"))),
                                            {a, z}, RecordsetType::Snapshot);
    QStringList r;
    for (; !rs.eof(); rs.moveNext()) r << rs.value(0).toString();
    return r;
}

// No value means the code has no stamp. A stamped code gives a value even when its text is blank,
// so callers have to test the optional and not the string.
std::optional<QString> MotorTraspaso::CodigoTraspasado(const QString& codigo) const {
    Recordset rs = b_.apl->openRecordset(
        QStringLiteral("SELECT DiaHora FROM %1 WHERE Codigo = ?").arg(b_.apl->table(QStringLiteral("CodigosTraspasados"))),
        {codigo}, RecordsetType::Snapshot);
    if (rs.eof()) return std::nullopt;
    return rs.value(0).toString();
}

QStringList MotorTraspaso::TablasQueFaltan() const {
    QStringList r;
    for (const Tabla& t : tablas_)
        if (!t.existe) r << t.anterior.name;
    return r;
}

// Deletes and inserts run as separate statements, so the caller has to hold a transaction, as
// ejecutar does; otherwise an error midway leaves the code with some tables replaced and others
// not.
void MotorTraspaso::TraspasarFicheros(const QString& codigo) {
    for (Tabla& t : tablas_) {
        if (!t.existe) continue;
        // The flag is set by ejecutar after a code's commit, not here. If the first code fails,
        // its rollback takes these tables with it and the next code copies them again.
        if (esFirma(t.anterior.name) && firmaCopiada_) continue;
        copiarTabla(t, codigo);
        punto(QStringLiteral("tabla"));
    }
    // Done in every mode, including those that copy a single table.
    contribuyente(codigo);
    if (modo_ == ModoTraspaso::Todos)
        b_.gen->execute(QStringLiteral("DELETE FROM %1 WHERE Codigo = ?").arg(b_.gen->table(QStringLiteral("Historico"))),
                        {codigo});
}

// Brings one table's rows for the code into this year. The SQL, the open destination and the field
// map are built on first use and kept in t, so later codes pay just for their own rows. Special
// cases by table name change three things: which rows are read, whether this year's are deleted
// first, and whether Contador is carried.
void MotorTraspaso::copiarTabla(Tabla& t, const QString& codigo) {
    const QString& nombre = t.anterior.name;
    const TableDef& destino = t.destino;
    // A link to the general database: the taxpayer step below handles the row.
    if (destino.isLinked()) return;

    const bool cp = db::sameName(nombre, QStringLiteral("ClientesProveedores"));
    if (!t.preparada) {
        t.actual = b_.apl->table(nombre);
        t.leer = QStringLiteral("SELECT * FROM ") + b_.aplAnt->table(nombre);
        t.borrar = QStringLiteral("DELETE FROM ") + t.actual;
        if (esFirma(nombre)) {
            // The SQL then has no placeholder, so p must stay empty further down.
            t.porCodigo = false;
        } else if (esDelAsesor(nombre)) {
            // Rows with another Asesor survive the delete, and last year's Contador is not
            // carried, so it cannot clash with theirs.
            t.leer += QStringLiteral(" WHERE Asesor = 0 AND Codigo = ?");
            t.borrar += QStringLiteral(" WHERE Asesor = 0 AND Codigo = ?");
            t.mantenerContador = false;
        } else if (db::sameName(nombre, QStringLiteral("Bienes Inversion"))) {
            // Assets with a FechaBaja are not carried over, yet the delete takes all of the code's
            // rows, with or without one.
            t.leer += QStringLiteral(" WHERE Codigo = ? AND FechaBaja IS NULL");
            t.borrar += QStringLiteral(" WHERE Codigo = ?");
        } else if (cp && modo_ == ModoTraspaso::ClientesProveedores347) {
            // This mode adds to what is there: counterparts without purchase or sales volume are
            // left behind, nothing is deleted, and Contador is not copied because existing rows
            // keep theirs.
            t.leer += QStringLiteral(" WHERE Codigo = ? AND (VolumenCompras <> 0 OR VolumenVentas <> 0)");
            t.borra = false;
            t.mantenerContador = false;
        } else if (db::sameName(nombre, QStringLiteral("Contribuyentes"))) {
            t.leer += QStringLiteral(" WHERE Codigo = ?");
            t.borra = false;
            t.mantenerContador = false;
        } else {
            t.leer += QStringLiteral(" WHERE Codigo = ?");
            t.borrar += QStringLiteral(" WHERE Codigo = ?");
        }
        t.filtrarExistentes = cp && !t.borra;
        t.preparada = true;
    }
    const QString& tAct = t.actual;
    const bool mantenerContador = t.mantenerContador;
    Params p;
    if (t.porCodigo) p.push_back(codigo);

    Recordset anterior = b_.aplAnt->openRecordset(t.leer, p, RecordsetType::Snapshot);
    if (t.borra) b_.apl->execute(t.borrar, p);
    // The delete has already run, so a code with no rows last year ends with none this year
    // either.
    if (anterior.eof()) return;

    // Mode 1 adds only the counterparts the code does not have yet.
    QSet<QString> nifs, nombres;
    const bool filtrarExistentes = t.filtrarExistentes;
    if (filtrarExistentes) {
        Recordset ya = b_.apl->openRecordset(QStringLiteral("SELECT Nif, Nombre FROM %1 WHERE Codigo = ?").arg(tAct),
                                             {codigo}, RecordsetType::Snapshot);
        for (; !ya.eof(); ya.moveNext()) {
            const QString nif = ya.value(0).toString().trimmed();
            // A counterpart is known by its Nif or, when that is blank, by its name. The two sets
            // are not crossed: a row without Nif is compared just with the names of rows that also
            // lack one.
            if (!nif.isEmpty()) nifs.insert(db::nameKey(nif));
            else nombres.insert(db::nameKey(ya.value(1).toString().trimmed()));
        }
    }

    if (!t.nueva.isOpen()) t.nueva = b_.apl->openTable(nombre, QStringLiteral("Principal"));
    Recordset& nueva = t.nueva;
    const auto& campos = anterior.fields();
    // A changed field count forces a new map, since destinoDe and guarda are indexed by the
    // position of last year's field.
    if (!t.mapeada || t.destinoDe.size() != campos.size()) {
        // Where each field of last year's row goes (-1: left out) and whether
        // it keeps its number. Last year's fields are those of its table.
        t.destinoDe.assign(campos.size(), -1);
        t.guarda.assign(campos.size(), true);
        for (std::size_t i = 0; i < campos.size(); ++i) {
            const int d = nueva.fieldIndex(campos[i].name);
            if (d < 0) continue;
            const bool contador = db::sameName(campos[i].name, QStringLiteral("Contador"));
            // Left at -1, the field is never set in the new row.
            if (contador && !mantenerContador) continue;
            t.destinoDe[i] = d;
            // Text and dates keep their value, as does Contador; other numbers depend on the list.
            // In Socios a PorcentajeParticipacion of 25 stays 25, while a numeric field not listed
            // there becomes 0.
            if (!contador && esNumerico(nueva.fields()[d].type)) t.guarda[i] = CampoAceptadoTE(nombre, campos[i].name);
        }
        t.mapeada = true;
    }
    const std::vector<int>& destinoDe = t.destinoDe;
    const std::vector<bool>& guarda = t.guarda;
    const QString mayus = nombre.toUpper();
    for (; !anterior.eof(); anterior.moveNext()) {
        if (filtrarExistentes) {
            // The sets hold what was there before the copy and do not grow with it, so two rows of
            // last year with the same new Nif are both added.
            const QString nif = anterior.value(QStringLiteral("Nif")).toString().trimmed();
            if (!nif.isEmpty() ? nifs.contains(db::nameKey(nif))
                               : nombres.contains(db::nameKey(anterior.value(QStringLiteral("Nombre")).toString().trimmed())))
                continue;
        }
        nueva.addNew();
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (destinoDe[i] < 0) continue;
            const Value v = anterior.value(static_cast<int>(i));
            // A null is not copied, not even as 0 in a field that loses its figure; the new row
            // keeps what addNew gave it.
            if (v.isNull()) continue;
            nueva.setValue(destinoDe[i], guarda[i] ? v : Value(0));
        }
        if (mayus == QLatin1String("PERCEPTORES190")) {
            // These three are not in the list of CampoAceptadoTE, so where they are numeric the
            // loop above has just written 0. Last year's value is put back here as a whole number:
            // the text "2" gives 2, a blank gives 0.
            for (const char* c : {"SituacionFamiliar", "Discapacidad", "TipoContrato"}) {
                const QString campo = QString::fromLatin1(c);
                if (anterior.fieldIndex(campo) >= 0 && destino.fieldPosition(campo) >= 0)
                    nueva.setValue(campo, Value(enteroPar(anterior.value(campo))));
            }
        } else if (mayus == QLatin1String("MODULOS EMPRESARIALES")) {
            // Covers a null Exceso as well, which the loop above leaves unset.
            if (destino.fieldPosition(QStringLiteral("Exceso")) >= 0) nueva.setValue(QStringLiteral("Exceso"), 0);
        } else if (mayus == QLatin1String("SOCIOS")) {
            const Value iban = nueva.value(QStringLiteral("BancoIBAN"));
            // The test does not trim, so the single space stored below when no IBAN can be built
            // counts as filled, and a later transfer copies it without trying again.
            if (iban.isNull() || iban.toString().isEmpty()) {
                QString cuenta;
                for (const char* c : {"BancoEntidad", "BancoOficina", "BancoDC", "BancoCuenta"})
                    cuenta += nueva.value(QString::fromLatin1(c)).toString().trimmed();
                const QString r = shell::ValidarIBAN(QStringLiteral("ES"), cuenta);
                nueva.setValue(QStringLiteral("BancoIBAN"), r.isEmpty() ? QStringLiteral(" ") : r);
            }
        } else if (mayus == QLatin1String("IVA")) {
            // Reads the type and epigraph from the new row, so it has to come after the field
            // loop.
            nueva.setValue(QStringLiteral("ClaveActividad"),
                           ClaveActividadIva(nueva.value(QStringLiteral("TipoActividad")).toString(),
                                             nueva.value(QStringLiteral("Epigrafe")).toString()));
        } else if (mayus == QLatin1String("BIENES INVERSION")) {
            // Has to follow the field loop too, as it overwrites amounts that the loop set to 0 or
            // copied.
            amortizar(nueva, anterior);
        }
        shell::IniCamposRegistro(nueva);
        nueva.update();
    }
}

// Works out an asset's depreciation for the new year with the calculation of the asset window:
// last year's data go into the model as text, act::TotalesB computes, and the results are read
// back into the new row. The numbers are the model's field positions, shared with TotalesB, so a
// change of numbering there has to be matched here.
void MotorTraspaso::amortizar(Recordset& nueva, const Recordset& anterior) {
    auto ant = [&](const char* c) { return anterior.value(QString::fromUtf8(c)); };
    mnt::ModeloCampos& m = modeloBien_;
    // One model serves all the assets, so what the previous one left has to go first.
    m.limpiar();
    m.ponerTexto(1, ant("TipoInmovilizado").toString());
    m.ponerTexto(8, ant("FechaUtilizacion").isNull() ? QString() : texto::formatearFecha(ant("FechaUtilizacion").toDate()));
    m.ponerTexto(12, textoImporte(ant("Años")));
    m.ponerTexto(11, textoImporte(ant("PorcentajeAmortizacion")));
    m.ponerTexto(6, textoImporte(ant("ValorCompra")));
    m.ponerTexto(13, textoImporte(ant("ValorResidual")));
    m.ponerTexto(15, textoImporte(ant("AmortizacionAnual")));
    // Last year's own charge joins what was already depreciated: 300 before plus 100 for the year
    // make 400, which becomes the new AmortizacionAntes.
    const Moneda hastaAyer = ant("AmortizacionAntes").toMoneda() + ant("AmortizacionAnual").toMoneda();
    m.ponerTexto(14, texto::formatearImporte(hastaAyer));
    m.ponerTexto(37, textoImporte(ant("BaseImponible")));
    const QString periodo = ant("TipoAmortizacion").toString().trimmed();
    // Anything other than "A" or "T", a blank included, counts as monthly.
    m.ponerTexto(9, periodo == QLatin1String("A")   ? QStringLiteral("Anual")
                    : periodo == QLatin1String("T") ? QStringLiteral("Trimestral")
                                                    : QStringLiteral("Mensual"));
    m.ponerRecalculo(false);
    act::TotalesB(m, clases_);

    // With field 10 blank or not readable as a date, the end date copied from last year stays.
    if (!m.texto(10).trimmed().isEmpty())
        if (const auto fin = texto::leerFecha(m.texto(10).trimmed())) nueva.setValue(QStringLiteral("FechaFinAmortizacion"), *fin);
    // Gives a computed field as money. A blank result is turned into "0" first, so the row
    // receives a zero amount.
    auto importe = [&](int i) {
        if (m.texto(i).trimmed().isEmpty()) m.ponerTexto(i, QStringLiteral("0"));
        return Value(texto::valorMoneda(m.texto(i)));
    };
    nueva.setValue(QStringLiteral("AmortizacionAnual"), importe(15));
    // Written from the sum itself and not read back from field 14.
    nueva.setValue(QStringLiteral("AmortizacionAntes"), hastaAyer);
    nueva.setValue(QStringLiteral("AmortizacionTotal"), importe(16));
    nueva.setValue(QStringLiteral("AmortizacionFiscal"), importe(17));
    nueva.setValue(QStringLiteral("AmortizacionMinima"), importe(18));
    static const char* const kMeses[] = {"ImporteEnero",  "ImporteFebrero", "ImporteMarzo",     "ImporteAbril",
                                         "ImporteMayo",   "ImporteJunio",   "ImporteJulio",     "ImporteAgosto",
                                         "ImporteSetiembre", "ImporteOctubre", "ImporteNoviembre", "ImporteDiciembre"};
    // The months sit together in the model: i = 0 reads field 21 into ImporteEnero, and i = 11
    // reads field 32 into ImporteDiciembre.
    for (int i = 0; i < 12; ++i) nueva.setValue(QString::fromLatin1(kMeses[i]), importe(21 + i));
}

// Prepares the taxpayer's row in the general database. A row already there this year keeps its
// data apart from the three fields reset at the end; a new one is filled from last year's, or with
// the bare code when last year has none. Both recordsets are opened once and reused by later
// codes.
void MotorTraspaso::contribuyente(const QString& codigo) {
    if (!contribuyentesAnt_.isOpen())
        contribuyentesAnt_ = b_.genAnt->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
    if (!contribuyentes_.isOpen())
        contribuyentes_ = b_.gen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
    Recordset& ant = contribuyentesAnt_;
    Recordset& rs = contribuyentes_;
    ant.seek(QStringLiteral("="), {codigo});
    rs.seek(QStringLiteral("="), {codigo});
    if (!rs.noMatch()) {
        rs.edit();
    } else {
        rs.addNew();
        if (!ant.noMatch()) {
            for (int i = 0; i < ant.fieldCount(); ++i) {
                const Value v = ant.value(i);
                // Matched by name, so the two years may order their fields differently; a field
                // dropped this year is skipped.
                const int d = rs.fieldIndex(ant.fields()[i].name);
                if (!v.isNull() && d >= 0) rs.setValue(d, v);
            }
        } else {
            rs.setValue(QStringLiteral("Codigo"), codigo);
        }
    }
    // Set after the copy so that last year's declaration state does not carry over.
    rs.setValue(QStringLiteral("TributacionIRPF"), QStringLiteral("."));
    rs.setValue(QStringLiteral("EstadoDeclaracionIRPF"), QStringLiteral("1-Pendiente"));
    rs.setValue(QStringLiteral("PeriodoImpositivo"), Value());
    shell::IniCamposRegistro(rs);
    rs.update();
}

// Updates first and inserts when no row was touched, so repeating a transfer renews the stamp
// instead of adding another. Called inside the code's transaction, it makes stamp and data stand
// or fall together.
void MotorTraspaso::Sellar(const QString& codigo, const QDateTime& momento) {
    const QString t = b_.apl->table(QStringLiteral("CodigosTraspasados"));
    const QString dh = DiaHora(momento);
    if (b_.apl->execute(QStringLiteral("UPDATE %1 SET DiaHora = ? WHERE Codigo = ?").arg(t), {dh, codigo}) == 0)
        b_.apl->execute(QStringLiteral("INSERT INTO %1 (Codigo, DiaHora) VALUES (?, ?)").arg(t), {codigo, dh});
}

// Each code has its own inner transaction, and an outer one gathers up to codigosPorGrupo codes.
// The outer one is closed before each callback that may wait for the user. An error inside a code
// is recorded in fallidos and the run goes on; one outside it undoes the open group and is thrown
// again.
ResultadoTraspaso EjecucionTraspaso::ejecutar(MotorTraspaso& motor, db::Workspace& ws, const QStringList& codigos) {
    ResultadoTraspaso r;
    const QStringList faltan = motor.TablasQueFaltan();
    int enGrupo = 0;
    int hechos = 0;
    bool abierta = false;
    auto abrir = [&] {
        if (!abierta) ws.beginTrans();
        abierta = true;
    };
    auto confirmar = [&] {
        if (abierta) ws.commitTrans();
        abierta = false;
        enGrupo = 0;
    };
    try {
        for (const QString& codigo : codigos) {
            if (progreso) progreso(codigo);
            if (preguntar) {
                if (const auto dh = motor.CodigoTraspasado(codigo)) {
                    // The question can stay on screen for long, and an open group would keep other
                    // users' saves waiting. Without a preguntar callback, codes already stamped
                    // are transferred again unasked.
                    confirmar();
                    const ui::Respuesta resp = preguntar(codigo, *dh);
                    if (resp == ui::Respuesta::Cancelar) {
                        r.cancelado = true;
                        break;
                    }
                    // A code declined here appears in neither traspasados nor fallidos.
                    if (resp != ui::Respuesta::Si) continue;
                }
            }
            if (!faltan.isEmpty()) {
                confirmar();
                for (const QString& t : faltan)
                    if (avisarTablaFalta) avisarTablaFalta(t);
            }
            abrir();
            // Remembered because the rollback would also undo the tables without code filter; the
            // flag has to go back with them.
            const bool firmaAntes = motor.firmaCopiada();
            ws.beginTrans();
            try {
                motor.TraspasarFicheros(codigo);
                motor.Sellar(codigo, reloj());
                ws.commitTrans();
                motor.ponerFirmaCopiada(true);
                r.traspasados << codigo;
            } catch (...) {
                const std::exception_ptr e = std::current_exception();
                ws.rollback();
                motor.ponerFirmaCopiada(firmaAntes);
                r.fallidos << codigo;
                // The rollback undid just this code, so the earlier ones of the group are
                // committed before the error is reported.
                confirmar();
                if (informarError) informarError(codigo, e);
            }
            ++hechos;
            // A failure has closed the group and set the count to 0. With groups of 3, if A
            // succeeds and B fails, A is committed at once, and C, D and E form the next full
            // group. hechos counts failed codes too.
            if (abierta && ++enGrupo >= codigosPorGrupo) {
                confirmar();
                // Other users' saves waiting for the lock go now, not after the run.
                ws.yieldToWriters();
                if (trasGrupo) trasGrupo(hechos);
            }
        }
        // Commits the last group when it is not full.
        confirmar();
    } catch (...) {
        // Undoes just the open group; those committed earlier stay.
        if (abierta) ws.rollback();
        throw;
    }
    return r;
}

}  // namespace tesmira::dbtools
