/*
 * Common ground for the imports: it chooses the databases, turns a period into months and a query
 * condition, reads rows and sums, and writes values into the form's cells. The readers reach their
 * tables through baseGen and baseApl, so databases set with ponerBasesImportacion replace the
 * shell's for all of them. LeerParaImportar wraps a read in a transaction that can be retried. The
 * two basic writers return false for a page or box the form does not have, and the functions built
 * on them simply pass over it.
 */
#include "import/marco.h"

#include "entries/calendario_fiestas.h"
#include "forms/liquidaciones.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"
#include "platform/ui/dialogos.h"

namespace tesmira::import {

namespace {
// One shared set for the whole program; a member left unset means the shell's own database or
// path.
BasesImportacion& bases() {
    static BasesImportacion b;
    return b;
}

// Gives "?,?,?" for 3. The caller must bind exactly that many values, in the same place of the
// list.
QString marcas(size_t n) {
    QString r;
    for (size_t i = 0; i < n; ++i) r += i ? QStringLiteral(",?") : QStringLiteral("?");
    return r;
}

}  // namespace

void ponerBasesImportacion(const BasesImportacion& b) { bases() = b; }
db::Database& baseGen() { return bases().gen ? *bases().gen : *shell::DbGen; }
db::Database& baseApl() { return bases().apl ? *bases().apl : *shell::DbApl; }
QString rutaEjercicioAnterior() {
    return bases().rutaAnterior ? *bases().rutaAnterior : shell::PathDatos + QStringLiteral("QOR23.MDB");
}

void AvisarSinDatos() {
    ui::informar(QStringLiteral("No existen datos para realizar la importación"), kTituloImportacion);
}

// Reads a period as a quarter or a month. "2" is quarter 2, with months 4 to 6 and "1" as the one
// before. "02" is also quarter 2 unless dosCifrasSonMeses, when it is February; "05" to "12" are
// months either way. Other input, such as "5" or "13", returns an empty result with no months.
PeriodoImportacion PeriodoDeImportacion(const QString& periodo, bool dosCifrasSonMeses) {
    PeriodoImportacion r;
    bool ok = false;
    const int n = periodo.toInt(&ok);
    // toInt would accept "+3", so signs are refused separately.
    if (!ok || periodo.size() > 2 || periodo.startsWith(QLatin1Char('+')) || periodo.startsWith(QLatin1Char('-')))
        return r;
    const bool trimestre = (periodo.size() == 1 && n >= 1 && n <= 4) ||
                           (periodo.size() == 2 && !dosCifrasSonMeses && n >= 1 && n <= 4);
    if (trimestre) {
        r.trimestre = n;
        r.meses = {3 * n - 2, 3 * n - 1, 3 * n};
        // The first period has no earlier one in the year and gets "*" instead of a number.
        r.anterior = n == 1 ? QStringLiteral("*") : QString::number(n - 1);
    } else if (periodo.size() == 2 && n >= 1 && n <= 12) {
        r.mes = n;
        r.meses = {n};
        r.anterior = n == 1 ? QStringLiteral("*") : forms::PeriodoAnterior(periodo);
    }
    return r;
}

// Builds the month condition and adds its values to p. A row with key 'Z' goes by its collection
// date, the others by Fecha. Only the month is compared, so the year has to be settled elsewhere.
QString FiltroPeriodo(const PeriodoImportacion& periodo, db::Params& p) {
    const QString lista = marcas(periodo.meses.size());
    // The list stands twice in the condition, so the months are bound twice. The caller must put
    // the condition in its query at the place that matches the values already in p.
    for (int m : periodo.meses) p.emplace_back(static_cast<qint64>(m));
    for (int m : periodo.meses) p.emplace_back(static_cast<qint64>(m));
    // Dates are ISO text: the month is at characters 6 and 7.
    return QStringLiteral(
               "((CAST(substr(Fecha,6,2) AS INTEGER) IN (%1) AND ifnull(ClaveCriterioCaja,'')<>'Z') OR "
               "(ClaveCriterioCaja='Z' AND CAST(substr(FechaCobroCriterioCaja,6,2) AS INTEGER) IN (%1)))")
        .arg(lista);
}

// Adds up ValorNume over the chosen boxes. No matching row gives nullopt, which keeps "no data"
// apart from a sum of zero.
std::optional<Moneda> SumaLiquidaciones(db::Database& base, const QString& clave, const QString& modeloE,
                                        const QStringList& tipos, int hoja, std::initializer_list<int> casillas,
                                        Signo signo, Modelo comparar) {
    // The values are bound in the order of the question marks in the query: key, model, types,
    // page, boxes.
    db::Params p{clave, modeloE};
    for (const QString& t : tipos) p.emplace_back(t);
    p.emplace_back(static_cast<qint64>(hoja));
    for (int c : casillas) p.emplace_back(static_cast<qint64>(c));
    // The sign is tested on each row before adding: rows of 100 and -30 give 100 for Positivo, not
    // 70.
    const QString condicion = signo == Signo::Positivo   ? QStringLiteral("ValorNume > 0")
                              : signo == Signo::Negativo ? QStringLiteral("ValorNume < 0")
                              : signo == Signo::NoPositivo ? QStringLiteral("ValorNume <= 0")
                                                           : QStringLiteral("ValorNume IS NOT NULL");
    const QString porTipo =
        tipos.isEmpty() ? QString() : QStringLiteral(" AND Tipo IN (%1)").arg(marcas(static_cast<size_t>(tipos.size())));
    db::Recordset rs = base.workspace().openRecordset(
        QStringLiteral("SELECT SUM(ValorNume) FROM %1 WHERE Codigo = ? AND %5 = ?%2 AND Hoja = ? "
                       "AND IndexCampo IN (%3) AND %4")
            .arg(base.table(QStringLiteral("Liquidaciones")), porTipo, marcas(casillas.size()), condicion,
                 comparar == Modelo::Entero ? QStringLiteral("Modelo") : QStringLiteral("substr(Modelo,1,3)")),
        p);
    // SUM without matching rows still returns one row, holding a null.
    if (rs.eof() || rs.value(0).isNull()) return std::nullopt;
    return Moneda::desdeDouble(rs.value(0).toDouble());
}

// Multiplies first and rounds last: 200 at 25 percent is 5000 / 100 = 50.
Moneda AplicarParticipacion(Moneda importe, Moneda participacion) {
    return shell::RedondearImporte(importe * participacion / Moneda::desdeEntero(100));
}

// Pages count from 1. Only the numeric value changes; a text in the same cell stays.
bool EscribirNumero(forms::ImpresoAbierto& f, int hoja, int casilla, double valor) {
    if (hoja < 1 || hoja > f.numHojas()) return false;
    forms::CampoImpreso* c = f.celda(hoja, casilla);
    if (!c) return false;
    c->ValorNume = valor;
    return true;
}

// A cell with NumCar 5 keeps the first five characters; with 0 there is no limit.
bool EscribirTexto(forms::ImpresoAbierto& f, int hoja, int casilla, const QString& texto) {
    if (hoja < 1 || hoja > f.numHojas()) return false;
    forms::CampoImpreso* c = f.celda(hoja, casilla);
    if (!c) return false;
    // Cut to the cell, as typing would be.
    c->ValorAlfa = c->NumCar > 0 ? texto.left(c->NumCar) : texto;
    return true;
}

// Writes the place, date and bank account of the models in the table, on page 1. Models 303 and
// 420 get only a year and return early; a model found nowhere here writes nothing.
void EscribirFirma(forms::ImpresoAbierto& f, const QString& modelo, const forms::FilaDatos& contribuyente,
                   const forms::FilaDatos& socio, Moneda participacion, const QDate& hoy) {
    struct Firma {
        const char* modelo;
        int lugar, dia, mes, anio, cuenta;
    };
    static const Firma kFirmas[] = {
        {"110", 37, 38, 39, 40, 26}, {"115", 0, 29, 30, 31, 7}, {"130", 26, 27, 28, 29, 23}, {"131", 21, 22, 23, 24, 16}};
    if (modelo == QLatin1String("303")) {
        EscribirTexto(f, 1, 44, QStringLiteral("2024"));
        return;
    }
    if (modelo == QLatin1String("420")) {
        EscribirNumero(f, 1, 33, 2024);
        return;
    }
    for (const Firma& x : kFirmas) {
        if (modelo != QLatin1String(x.modelo)) continue;
        // A 0 in the table means the model has no box for the place, as with 115.
        if (x.lugar) EscribirTexto(f, 1, x.lugar, contribuyente.texto(QStringLiteral("Poblacion")));
        EscribirNumero(f, 1, x.dia, hoy.day());
        EscribirTexto(f, 1, x.mes, entries::NombreMes(hoy.month()));
        EscribirNumero(f, 1, x.anio, hoy.year());
        // The taxpayer's account is used only when the share is exactly 100; with any other share
        // it is the partner's.
        const forms::FilaDatos& banco = participacion == Moneda::desdeEntero(100) ? contribuyente : socio;
        QStringList partes;
        for (const char* c : {"BancoIBAN", "BancoEntidad", "BancoOficina", "BancoDC", "BancoCuenta"})
            partes << banco.texto(QString::fromLatin1(c));
        EscribirTexto(f, 1, x.cuenta, partes.join(QStringLiteral("  ")));
        if (modelo == QLatin1String("131")) {
            // The mark needs more than 32: 33 gets it, 32 does not.
            if (contribuyente.texto(QStringLiteral("Discapacidad")).toDouble() > 32)
                EscribirTexto(f, 1, 50, QStringLiteral("X"));
            EscribirNumero(f, 1, 51, participacion.aDouble());
        }
        return;
    }
}

namespace {
// LeerContribuyente brings only these columns, so code that needs another one from that row must
// add it here.
const char* const kColumnasContribuyente =
    "IVAMensual, Poblacion, Discapacidad, BancoIBAN, BancoEntidad, BancoOficina, BancoDC, BancoCuenta, "
    "IvaTrimestre4, TelefonoContacto, Telefono";

// Returns the first matching row, or an empty one when there is none. The columns and the
// condition are pasted into the query and must be fixed text; values go through p.
forms::FilaDatos leerFila(db::Database& base, const QString& tabla, const QString& donde, const db::Params& p,
                          const char* columnas) {
    db::Recordset rs = base.workspace().openRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(QString::fromLatin1(columnas), base.table(tabla), donde), p);
    forms::FilaDatos f;
    if (rs.eof()) return f;
    for (int i = 0; i < rs.fieldCount(); ++i) f.poner(rs.fields()[static_cast<size_t>(i)].name, rs.value(i));
    return f;
}
}  // namespace

forms::FilaDatos LeerContribuyente(const QString& codigo) {
    return leerFila(baseGen(), QStringLiteral("Contribuyentes"), QStringLiteral("Codigo = ?"), {codigo},
                    kColumnasContribuyente);
}

// Reads the same bank columns that LeerContribuyente brings, so EscribirFirma can take either row.
forms::FilaDatos LeerSocio(const QString& codigo, const QString& nif) {
    return leerFila(baseApl(), QStringLiteral("Socios"), QStringLiteral("Codigo = ? AND Nif = ?"), {codigo, nif},
                    "BancoIBAN, BancoEntidad, BancoOficina, BancoDC, BancoCuenta");
}

// Runs leer in a transaction and returns true only when it finished. It may call leer more than
// once, so leer must reset its results at the start.
bool LeerParaImportar(std::optional<QString>& tabla, const std::function<void()>& leer) {
    db::Workspace& ws = baseApl().workspace();
    return shell::Reintentando(kModuloImportar, kRutinaImportar, tabla, [&] {
               // The level before the transaction tells the error path how far to roll back: it
               // also undoes levels leer left open, but not the caller's.
               const int nivel = ws.transactionLevel();
               ws.beginTrans();
               try {
                   leer();
                   ws.commitTrans();
               } catch (...) {
                   // Closed before the error is reported; the report names what was read.
                   while (ws.transactionLevel() > nivel) ws.rollback();
                   throw;
               }
           }) == shell::kHecho;
}

// A text that does not read as an amount counts as zero, with no error.
Moneda ImporteDe(const forms::FilaDatos& fila, const QString& columna) {
    return Moneda::desdeTexto(fila.texto(columna)).value_or(Moneda());
}
Moneda ImporteDe(const forms::FilaDatos& fila, const char* columna) {
    return ImporteDe(fila, QString::fromLatin1(columna));
}
QString TextoDe(const forms::FilaDatos& fila, const char* columna) { return fila.texto(QString::fromLatin1(columna)); }

// Representatives with a blank or null Clase are left out. The rows are gathered here because the
// recordset ends with this function.
std::vector<forms::FilaDatos> LeerRepresentantes(const QString& codigo) {
    db::Database& apl = baseApl();
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND trim(ifnull(Clase,'')) <> '' ORDER BY Contador")
            .arg(apl.table(QStringLiteral("Representantes"))),
        {codigo});
    std::vector<forms::FilaDatos> r;
    for (; !rs.eof(); rs.moveNext()) r.push_back(forms::FilaDatos::desde(rs));
    return r;
}

QString NombreRepresentante(const forms::FilaDatos& r) {
    const QString nombre = r.texto(QStringLiteral("Nombre"));
    // The name brings its own space, so an empty one leaves no blank in front of the surnames.
    return (nombre.isEmpty() ? QString() : nombre + QLatin1Char(' ')) + r.texto(QStringLiteral("Apellido1")) +
           QLatin1Char(' ') + r.texto(QStringLiteral("Apellido2"));
}

// Writes to page 1. Address, town and province are cut to 17 or 20 characters here and again to
// the cell if that is shorter.
void EscribirRepresentanteFisico(forms::ImpresoAbierto& f, const forms::FilaDatos& r, const CasillasRepresentante& c) {
    EscribirTexto(f, 1, c.nif, TextoDe(r, "Nif"));
    EscribirTexto(f, 1, c.nombre, NombreRepresentante(r));
    EscribirTexto(f, 1, c.siglas, TextoDe(r, "Siglas"));
    EscribirTexto(f, 1, c.domicilio, TextoDe(r, "Domicilio").left(17));
    EscribirTexto(f, 1, c.numero, TextoDe(r, "Numero"));
    EscribirTexto(f, 1, c.escalera, TextoDe(r, "Escalera"));
    EscribirTexto(f, 1, c.piso, TextoDe(r, "Piso"));
    EscribirTexto(f, 1, c.puerta, TextoDe(r, "Puerta"));
    EscribirTexto(f, 1, c.telefono, TextoDe(r, "Telefono"));
    EscribirTexto(f, 1, c.poblacion, TextoDe(r, "Poblacion").left(20));
    EscribirTexto(f, 1, c.provincia, TextoDe(r, "Provincia").left(20));
    EscribirTexto(f, 1, c.codigoPostal, TextoDe(r, "CodigoPostal"));
}

// Writes the boxes from desde to hasta, both included, stopping at the last one accumulated. Zeros
// are written too, so they replace an old amount, but only other values get the "F" mark.
void AcumuladorCasillas::escribir(forms::ImpresoAbierto& f, int hoja, int desde, int hasta, bool marcar) const {
    for (int k = desde; k <= hasta && k <= maximo(); ++k) {
        const double v = (*this)[k].aDouble();
        if (!EscribirNumero(f, hoja, k, v)) continue;
        if (marcar && v != 0) EscribirTexto(f, hoja, k, QStringLiteral("F"));
    }
}

// Gives the whole row, unlike LeerContribuyente. The result may be empty, so the caller has to
// look at eof.
db::Recordset AbrirContribuyente(const QString& codigo) {
    db::Database& gen = baseGen();
    return gen.workspace().openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE Codigo = ?").arg(gen.table(QStringLiteral("Contribuyentes"))), {codigo});
}

// The query must have %1 for the table and a single question mark for the code.
db::Recordset ConsultaCodigo(const QString& sql, const QString& tabla, const QString& codigo) {
    db::Database& apl = baseApl();
    return apl.workspace().openRecordset(sql.arg(apl.table(tabla)), {codigo});
}

}  // namespace tesmira::import
