/*
 * Answers the look-up questions of the maintenance windows by index seeks on shared recordsets or
 * a bound query, and writes back two kinds of result: a picked municipality into the fields and an
 * answer to a return into its table. Functions that come in two forms keep the work in the one
 * that receives its database, recordset or fields; the short form finds these first, mostly
 * through bases(). Seeks move the recordset they are given, so its earlier position is lost.
 */
#include "maintenance/consultas.h"

#include <functional>
#include <optional>

#include "maintenance/ciclo_registro.h"
#include "maintenance/modelo_campos.h"
#include "maintenance/ventana_mnt.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"

namespace tesmira::mnt {

namespace {

// Returned by reference, because ponerBasesDatosMnt assigns straight into this one static set. The
// pointers are borrowed: nothing here closes or deletes what they point to.
BasesDatosMnt& puestas() {
    static BasesDatosMnt b;
    return b;
}

BasesDatosMnt bases() {
    const BasesDatosMnt& p = puestas();
    // One non-null pointer is enough to select the whole installed set; its null members are not
    // filled in from the shell. A set with only apl therefore leaves rsSocios null, and the short
    // ExisteSocio then throws.
    if (p.gen || p.apl || p.rsContribuyentes || p.rsSocios) return p;
    // Evaluated at each call, so a shell recordset opened or closed later is noticed. A closed one
    // is handed on as nullptr, which compartido turns into an error.
    return {shell::DbGen, shell::DbApl, shell::RsContribuyentes.isOpen() ? &shell::RsContribuyentes : nullptr,
            shell::RsSocios.isOpen() ? &shell::RsSocios : nullptr};
}

// Turns a null pointer into the database layer's "object closed" error before it is dereferenced,
// with the recordset's name as detail.
db::Recordset& compartido(db::Recordset* rs, const char* nombre) {
    if (!rs) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QString::fromLatin1(nombre));
    return *rs;
}

db::Database& ejercicio() {
    db::Database* apl = bases().apl;
    if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
    return *apl;
}

}  // namespace

void ponerBasesDatosMnt(const BasesDatosMnt& b) { puestas() = b; }
BasesDatosMnt basesDatosMnt() { return bases(); }

bool SituarContribuyente(db::Recordset& rs, const QString& codigo) {
    // The index has to be chosen before the seek, and it stays selected on the shared recordset
    // afterwards.
    rs.setIndex(QStringLiteral("Principal"));
    rs.seek(QStringLiteral("="), {codigo});
    return !rs.noMatch();
}

bool SituarContribuyente(const QString& codigo) {
    return SituarContribuyente(compartido(bases().rsContribuyentes, "RsContribuyentes"), codigo);
}

bool ExisteNif(const QString& codigo, const QString& nif, db::Recordset& rs) {
    rs.setIndex(QStringLiteral("CódigoNif"));
    rs.seek(QStringLiteral("="), {codigo, nif});
    return !rs.noMatch();
}

bool ExisteSocio(db::Recordset& rs, const QString& codigo) {
    rs.setIndex(QStringLiteral("Principal"));
    // Seeks the first key not below the code, so a code without partners can land on the next
    // taxpayer's row. With rows for 0004 and 0007, asking for 0005 stops on 0007, and only the
    // comparison below makes the answer false.
    rs.seek(QStringLiteral(">="), {codigo});
    // Must come before the column is read: after a failed seek there is no row to compare.
    if (rs.noMatch() || rs.eof()) return false;
    // Keys compare without regard to case, as the index does.
    return rs.value(QStringLiteral("Codigo")).toString().compare(codigo, Qt::CaseInsensitive) == 0;
}

bool ExisteSocio(const QString& codigo) { return ExisteSocio(compartido(bases().rsSocios, "RsSocios"), codigo); }

bool ExisteRepresentante(db::Database& apl, const QString& codigo, const QString& nif) {
    if (nif.trimmed().isEmpty()) return false;
    const QString sql = QStringLiteral("SELECT Nif FROM ") + apl.table(QStringLiteral("Representantes")) +
                        QStringLiteral(" WHERE Codigo = ? AND Nif = ?");
    // Set only by a query that completes, so false is also the answer when Reintentando returns
    // without having succeeded.
    bool hay = false;
    shell::Reintentando(QString::fromLatin1(kModuloMnt), QStringLiteral("ExisteRepresentante%()"), sql, [&] {
        db::Recordset rs = apl.openRecordset(sql, {codigo, nif}, db::RecordsetType::Snapshot);
        hay = !rs.eof();
    });
    return hay;
}

bool ExisteRepresentante(const QString& codigo, const QString& nif) {
    // Tested here as well so that a blank NIF gives false even with no yearly database open;
    // ejercicio() would throw first.
    if (nif.trimmed().isEmpty()) return false;
    return ExisteRepresentante(ejercicio(), codigo, nif);
}

// Only the ends are trimmed: an empty second surname leaves two blanks between the first surname
// and the name.
QString NombreCompleto(const db::Recordset& rs) {
    return (rs.value(QStringLiteral("Apellido1")).toString() + QLatin1Char(' ') +
            rs.value(QStringLiteral("Apellido2")).toString() + QLatin1Char(' ') +
            rs.value(QStringLiteral("Nombre")).toString())
        .trimmed();
}

bool BuscarEpigrafe(const QString& moneda, const QString& registro, const QString& tipo, const QString& epigrafe,
                    db::Recordset& rs) {
    // Unlike the other seeks, this one sets no index: the caller must already have selected one
    // whose keys follow this order of four values.
    rs.seek(QStringLiteral("="), {moneda, registro, tipo, epigrafe});
    return !rs.noMatch();
}

QString MonedaLegal() { return QStringLiteral("E"); }

int TipoEpigrafeActividad(const QString& texto) {
    // Two letters decide, in either case: "Empresarial" gives "EM" and so 1. A leading blank or a
    // shorter text falls through to 0.
    const QString p = texto.left(2).toUpper();
    if (p == QLatin1String("EM")) return 1;
    if (p == QLatin1String("PR")) return 2;
    if (p == QLatin1String("AG")) return 3;
    if (p == QLatin1String("AR")) return 4;
    if (p == QLatin1String("NO")) return 5;
    return 0;
}

namespace {

struct DestinoMunicipio {
    const char* llamada;
    int codigo;  // field index, -1 = none
    int poblacion;
    int provincia;
};

// Keyed by the caller code, compared exactly. ENT sends the three parts to fields 26, 13 and 14,
// while ENT_IGIC takes only the code, into field 39.
const DestinoMunicipio kDestinosMunicipio[] = {
    {"ENT", 26, 13, 14},  {"ENT_IGIC", 39, -1, -1}, {"SOC", 26, 13, 14},  {"REP", 15, 13, 14},
    {"CLI", 37, 35, 36},  {"CLI2", -1, 9, 10},      {"IGIC", -1, 5, 6},   {"PER", -1, 9, 10},
    {"EMP", -1, 4, 5},    {"AGR", -1, 4, 5},        {"DIR", -1, 5, 6},    {"IVA", -1, 5, 6},
};

// Shared by both public forms, which differ in how `ajustar` fits a text to its field. An empty
// answer leaves fields and change mark alone.
void asignarMunicipio(const QString& llamada, ModeloCampos& campos,
                      const std::function<QString(int, const QString&)>& ajustar) {
    const QString respuesta = shell::RespuestaDialogo();
    if (respuesta.isEmpty()) return;
    const QStringList partes = respuesta.split(QLatin1Char(';'));
    // Emptied before the caller code is looked up, so an answer is used up even when no row of the
    // table matches.
    shell::limpiarRespuestaDialogo();
    for (const DestinoMunicipio& d : kDestinosMunicipio) {
        if (llamada != QLatin1String(d.llamada)) continue;
        // Same order as the parts of the answer, since k indexes both.
        const int destinos[3] = {d.codigo, d.poblacion, d.provincia};
        for (int k = 0; k < 3; ++k) {
            if (destinos[k] < 0 || !campos.tieneCampo(destinos[k])) continue;
            // A long town or province name is cut to what the field holds.
            const QString valor = ajustar(destinos[k], partes.value(k));
            // Compares the text after fitting: picking again a name that was already cut to the
            // field's width does not mark the window changed.
            if (campos.texto(destinos[k]) != valor) {
                campos.ponerTexto(destinos[k], valor);
                campos.ponerMarcaCambios(true);
            }
        }
        return;
    }
}

}  // namespace

void AsignarMunicipio(const QString& llamada, ModeloCampos& campos) {
    asignarMunicipio(llamada, campos, [&campos](int i, const QString& t) { return campos.ajustado(i, t); });
}

void AsignarMunicipio(const QString& llamada, VentanaMnt& ventana) {
    asignarMunicipio(llamada, ventana.modelo(), [&ventana](int i, const QString& t) { return ventana.ajustarAlCampo(i, t); });
    ventana.refrescarCampos();
}

void CargarTablasCodigo(QStringList& tablas) {
    static const char* const kTablas[] = {
        "Contribuyentes", "Actividades Directas", "Bienes Inversion", "ClientesProveedores", "Conceptos",
        "Iva",            "Modulos Agrarios",     "Modulos Empresariales", "Movimientos",  "Socios",
        "Liquidaciones",  "Datos 214",            "IGIC",             "Representantes",      "Perceptores190",
    };
    // Cleared first, so a list that is passed in again still ends with 16 slots.
    tablas.clear();
    for (const char* t : kTablas) tablas << QString::fromLatin1(t);
    tablas << QString();  // slot 15
}

void GuardarModeloPresentado(db::Database& apl, const QString& codigo, const QString& modelo,
                             const QString& periodo, const QString& respuesta) {
    const QString modulo = QString::fromLatin1(kModuloMnt);
    const QString rutina = QStringLiteral("GuardarModeloPresentado()");
    const QString tabla = QStringLiteral("ModelosPresentados");
    db::Recordset rs;
    // Opening and writing are retried separately; once the table is open, a retry of the write
    // does not open it again.
    if (shell::Reintentando(modulo, rutina, tabla, [&] { rs = apl.openTable(tabla, QStringLiteral("Principal")); }) !=
        shell::kHecho)
        return;
    const int r = shell::Reintentando(modulo, rutina, tabla, [&] {
        // A failed earlier attempt may have left its new row pending; it is dropped so that addNew
        // starts afresh on each retry.
        if (rs.editMode() != db::EditMode::None) rs.cancelUpdate();
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), codigo);
        rs.setValue(QStringLiteral("Modelo"), modelo);
        rs.setValue(QStringLiteral("Tipo"), periodo);
        rs.setValue(QStringLiteral("Respuesta"), respuesta);
        rs.update();
    });
    // After the last failure the half-filled row is discarded before the recordset is closed.
    if (r != shell::kHecho && rs.isOpen() && rs.editMode() != db::EditMode::None) rs.cancelUpdate();
    rs.close();
}

void GuardarModeloPresentado(const QString& codigo, const QString& modelo, const QString& periodo,
                             const QString& respuesta) {
    db::Database* apl = bases().apl;
    // Without a yearly database nothing is recorded and no error is raised, unlike the short
    // look-ups, which throw.
    if (!apl) return;
    GuardarModeloPresentado(*apl, codigo, modelo, periodo, respuesta);
}

bool ModeloAnual(const QString& modelo) {
    static const QStringList kAnuales = {QStringLiteral("180"), QStringLiteral("190"), QStringLiteral("390"),
                                         QStringLiteral("347"), QStringLiteral("425"), QStringLiteral("184")};
    return kAnuales.contains(modelo);
}

}  // namespace tesmira::mnt
