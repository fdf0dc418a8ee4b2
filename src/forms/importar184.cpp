/*
 * Fills the 184 tables of one code either from the previous exercise's database or from the
 * current partners and activities. Importar184 works in two stages: leerAnterior or leerActual
 * gathers rows in a Filas held in memory, then one transaction deletes the old rows and writes the
 * new ones through anadir. A failed or refused read therefore leaves the stored return untouched.
 * Each stage runs inside Reintentando and may be repeated, so it has to start from a clean state
 * every time.
 */
#include "forms/importar184.h"

#include <vector>

#include <QFileInfo>
#include <QRegularExpression>

#include "forms/reglas184.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/reformatear.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

namespace {

const QString kModulo = QStringLiteral("Importar");
const QString kRutina = QStringLiteral("Importar 184");
// The previous database is opened under this name, and the queries on it and its closing must use
// the same one.
const QString kAlias = QStringLiteral("ant184");

// A column and its value of a new row.
using Fila = std::vector<std::pair<QString, db::Value>>;

// What the reading stage hands to the writing stage. The two optionals are filled only from
// current data; left empty, they keep the cover's figures as they are.
struct Filas {
    std::vector<Fila> rentasI;
    std::vector<Fila> socios;
    std::optional<qint64> numSocios;
    std::optional<Moneda> importeNeto;
};

QString texto(const db::Value& v) { return v.isNull() ? QString() : v.toString(); }
// A null amount counts as zero, so sums need no test for missing values.
Moneda moneda(const db::Value& v) { return v.isNull() ? Moneda() : v.toMoneda(); }

// An amount of 1000 at 25 per cent gives 250. Each share is rounded on its own, so the partners'
// shares may not add up exactly to the amount.
Moneda parte(Moneda importe, Moneda porcentaje) {
    return shell::RedondearImporte(Moneda::desdeDouble(importe.aDouble() * porcentaje.aDouble() / 100.0));
}

// The previous exercise: its properties (a non-blank C_058) and partners.
void leerAnterior(db::Workspace& ws, const QString& codigo, Filas& f, db::Recordset& inmuebles) {
    // The caller has already tested eof, so the recordset stands on its first row and the loop
    // must not move before reading.
    for (; !inmuebles.eof(); inmuebles.moveNext())
        f.rentasI.push_back({{QStringLiteral("C_046"), texto(inmuebles["C_046"])},
                             {QStringLiteral("C_049"), texto(inmuebles["C_049"])},
                             {QStringLiteral("C_058"), texto(inmuebles["C_058"])},
                             {QStringLiteral("C_059"), texto(inmuebles["C_059"])},
                             {QStringLiteral("C_229"), inmuebles["C_229"]}});
    db::Recordset s = ws.openRecordset(
        QStringLiteral("SELECT * FROM %1.\"Socios184\" WHERE Codigo = ? ORDER BY Contador").arg(kAlias), {codigo});
    static const char* const copiadas[] = {"Id_170", "Id_172", "Id_173", "Id_174", "Id_176", "Id_177", "Id_178",
                                           "Id_179", "C_206",  "C_207",  "C_145",  "C_208",  "C_209"};
    for (; !s.eof(); s.moveNext()) {
        Fila fila;
        for (const char* c : copiadas) fila.push_back({QString::fromLatin1(c), s[QString::fromLatin1(c)]});
        // The days are not taken from the old row: C_240 gets the constant for the exercise.
        fila.emplace_back(QStringLiteral("C_240"), kDiasEjercicio184);
        f.socios.push_back(std::move(fila));
    }
}

// The current exercise; false after a message that stops the import.
bool leerActual(db::Database& apl, const QString& codigo, Filas& f, ResultadoImportar184& resultado) {
    // Opened first so that a code without partners stops before anything is computed, but walked
    // last, because each partner's share needs the activity totals.
    db::Recordset socios = apl.openRecordset(
        QStringLiteral("SELECT Nif, CodigoPostal, "
                       "trim(ifnull(Siglas,'') || ' ' || ifnull(Domicilio,'') || ' ' || ifnull(Numero,'') || ' ' || "
                       "ifnull(Poblacion,'')) AS Direccion, "
                       "trim(ifnull(Apellido1,'') || ' ' || ifnull(Apellido2,'') || ' ' || ifnull(Nombre,'')) AS Nom, "
                       "PorcentajeParticipacion4T FROM ") +
            apl.table(QStringLiteral("Socios")) + QStringLiteral(" WHERE Codigo = ? ORDER BY Contador"),
        {codigo}, db::RecordsetType::Snapshot);
    if (socios.eof()) {
        ui::informar(QStringLiteral("No existen Socios para realizar la importación al modelo 184"),
                     QStringLiteral("Importación"));
        resultado = ResultadoImportar184::SinSocios;
        return false;
    }
    Moneda total, netoModulos, ingresoModulos, netoDirecta, netoSimplificada;
    // A bad value is reported through resultado and an empty return, not by throwing, so
    // Reintentando ends normally and Importar184 stops when it checks resultado. An empty epígrafe
    // is not an error: it comes back as 0.
    auto epigrafe = [&](const db::Value& v, const QString& actividad) -> std::optional<qint64> {
        const auto e = EpigrafeNumerico184(texto(v));
        if (!e) {
            ui::informar(QStringLiteral("El epígrafe '") + texto(v).trimmed() + QStringLiteral("' de la actividad ") +
                             actividad + QStringLiteral(" no es un número entero; no se ha importado nada."),
                         QStringLiteral("Importación"), ui::Icono::Exclamacion);
            resultado = ResultadoImportar184::Error;
        }
        return e;
    };
    db::Recordset mod = apl.openRecordset(QStringLiteral("SELECT * FROM ") +
                                              apl.table(QStringLiteral("Modulos Empresariales")) +
                                              QStringLiteral(" WHERE Codigo = ? ORDER BY Contador"),
                                          {codigo}, db::RecordsetType::Snapshot);
    for (; !mod.eof(); mod.moveNext()) {
        const auto e = epigrafe(mod["Epigrafe"], QStringLiteral("en módulos ") + texto(mod["Contador"]));
        if (!e) return false;
        const Moneda neto = moneda(mod["NetoModulos"]);
        f.rentasI.push_back({{QStringLiteral("D1_060"), QStringLiteral("3")},
                             {QStringLiteral("D1_061"), QStringLiteral("1")},
                             {QStringLiteral("D1_062"), *e},
                             {QStringLiteral("D1_068"), neto}});
        // This total becomes ImporteNeto. A row of módulos adds its net amount, whereas a row of
        // directa further down adds its income before expenses.
        total = total + neto;
        netoModulos = netoModulos + neto;
        // Income is rebuilt from seven pairs of price and units, each product rounded before it is
        // added. It is used only for the partners' D_241.
        for (int i = 1; i <= 7; ++i)
            ingresoModulos = ingresoModulos + shell::RedondearImporte(Moneda::desdeDouble(
                                                  moneda(mod[QStringLiteral("Precio%1").arg(i)]).aDouble() *
                                                  moneda(mod[QStringLiteral("UnidadRegularizada%1").arg(i)]).aDouble()));
    }
    db::Recordset dir = apl.openRecordset(QStringLiteral("SELECT * FROM ") +
                                              apl.table(QStringLiteral("Actividades Directas")) +
                                              QStringLiteral(" WHERE Codigo = ? ORDER BY Contador"),
                                          {codigo}, db::RecordsetType::Snapshot);
    for (; !dir.eof(); dir.moveNext()) {
        const auto e = epigrafe(dir["Epigrafe"], QStringLiteral("en directa ") + texto(dir["Contador"]));
        if (!e) return false;
        Moneda ingresos, gastos;
        for (int q = 1; q <= 4; ++q) {
            ingresos = ingresos + moneda(dir[QStringLiteral("IngresoTrimestre%1").arg(q)]);
            gastos = gastos + moneda(dir[QStringLiteral("GastosTrimestre%1").arg(q)]);
        }
        const Moneda neto = ingresos - gastos;
        const bool simplificada = texto(dir["Regimen"]).trimmed() == QLatin1String("S");
        // netoDirecta takes both regimes and netoSimplificada only "S". With 3000 in the normal
        // regime and 5000 in the simplified one they hold 8000 and 5000; the second is the base of
        // the reduction.
        netoDirecta = netoDirecta + neto;
        if (simplificada) netoSimplificada = netoSimplificada + neto;
        f.rentasI.push_back(
            {{QStringLiteral("D1_060"), simplificada ? QStringLiteral("2") : QStringLiteral("1")},
             {QStringLiteral("D1_061"),
              texto(dir["TipoActividad"]).trimmed() == QLatin1String("E") ? QStringLiteral("1") : QStringLiteral("4")},
             {QStringLiteral("D1_062"), *e},
             {QStringLiteral("D1_063"), ingresos},
             {QStringLiteral("D1_064"), gastos},
             {QStringLiteral("D1_067"), Moneda()},
             {QStringLiteral("D1_068"), neto}});
        total = total + ingresos;
    }
    f.importeNeto = total;
    qint64 n = 0;
    for (; !socios.eof(); socios.moveNext()) {
        ++n;
        const QString nif = texto(socios["Nif"]).trimmed();
        const Moneda p = moneda(socios["PorcentajeParticipacion4T"]);
        Moneda d185, k201, d241;
        // The partner's own payments are filed under "S" followed by the trimmed NIF, not under
        // the code being imported.
        db::Recordset liq = apl.openRecordset(
            QStringLiteral("SELECT Modelo, Tipo, IndexCampo, ValorNume FROM ") +
                apl.table(QStringLiteral("Liquidaciones")) +
                QStringLiteral(" WHERE Codigo = ? AND Modelo IN ('130E', '131E') AND ValorNume <> 0"),
            {QStringLiteral("S") + nif}, db::RecordsetType::Snapshot);
        // The shares of módulos are given only to a partner with at least one non-zero 130E or
        // 131E value, whichever box it is in. Without one, K_201 and D_241 stay zero and D_185
        // holds just the share of directa.
        if (!liq.eof()) {
            double suma = 0;
            for (; !liq.eof(); liq.moveNext()) {
                const QString modelo = texto(liq["Modelo"]).trimmed().toUpper();
                const double v = liq["ValorNume"].toDouble();
                const qint64 casilla = liq["IndexCampo"].toInt();
                // Box 6 of 130E counts only with Tipo "4", box 7 of 131E with any Tipo. Negative
                // values are skipped, not subtracted: 300 and -50 give 300.
                const bool cuenta = (modelo == QLatin1String("130E") && texto(liq["Tipo"]).trimmed() == QLatin1String("4") &&
                                     casilla == 6) ||
                                    (modelo == QLatin1String("131E") && casilla == 7);
                if (cuenta && v > 0) suma += v;
            }
            k201 = Moneda::desdeDouble(suma);
            d185 = parte(netoModulos, p);
            d241 = parte(ingresoModulos, p);
        }
        d185 = d185 + parte(netoDirecta, p);
        // The limit inside Reduccion184 applies to each partner's share, not to the total: half of
        // 80000 is 40000, whose 7 per cent is 2800, cut to 2000.
        const Moneda d210 = Reduccion184(parte(netoSimplificada, p));
        const QString postal = texto(socios["CodigoPostal"]).trimmed();
        Fila fila = {{QStringLiteral("Id_170"), texto(socios["Nif"])},
                     {QStringLiteral("Id_172"), texto(socios["Nom"]).left(40)},
                     {QStringLiteral("Id_173"), texto(socios["Direccion"]).left(40).trimmed()},
                     {QStringLiteral("Id_176"), QStringLiteral("1")},
                     {QStringLiteral("Id_177"), QStringLiteral("X")},
                     {QStringLiteral("Id_178"), kDiasEjercicio184},
                     {QStringLiteral("Id_179"), p},
                     {QStringLiteral("D_185"), d185},
                     {QStringLiteral("D_210"), d210},
                     {QStringLiteral("K_201"), k201},
                     {QStringLiteral("D_241"), d241}};
        // The first two characters are kept, so "28013" gives "28". A postcode of two characters
        // or fewer leaves Id_174 out of the row.
        if (postal.size() > 2) fila.push_back({QStringLiteral("Id_174"), postal.left(2)});
        f.socios.push_back(std::move(fila));
    }
    f.numSocios = n;
    return true;
}

// Adds one record per row under the given code. The row's own values are set after
// IniCamposRegistro, so they replace whatever it puts in those columns.
void anadir(db::Database& apl, const QString& tabla, const QString& codigo, const std::vector<Fila>& filas) {
    if (filas.empty()) return;
    db::Recordset rs = apl.openTable(tabla);
    for (const Fila& fila : filas) {
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), codigo);
        shell::IniCamposRegistro(rs);
        for (const auto& [col, v] : fila) rs.setValue(col, v);
        rs.update();
    }
}

}  // namespace

// Accepts three spellings: "5013" stays 5013, "501 3" drops the last digit and gives 501, "501.3"
// joins both parts into 5013. At most nine digits are taken, so the conversion cannot overflow.
// Blank gives 0 and anything else gives no value.
std::optional<qint64> EpigrafeNumerico184(const QString& epigrafe) {
    const QString e = epigrafe.trimmed();
    if (e.isEmpty()) return 0;
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,9}$"));
    static const QRegularExpression grupo(QStringLiteral("^(\\d{1,8}) \\d$"));
    static const QRegularExpression punto(QStringLiteral("^(\\d{1,8})\\.(\\d)$"));
    if (digitos.match(e).hasMatch()) return e.toLongLong();
    if (const auto m = grupo.match(e); m.hasMatch()) return m.captured(1).toLongLong();
    if (const auto m = punto.match(e); m.hasMatch()) return (m.captured(1) + m.captured(2)).toLongLong();
    return std::nullopt;
}

// Takes 7 per cent, held between 0 and 2000: 10000 gives 700, 40000 gives 2000 and a loss gives 0.
Moneda Reduccion184(Moneda parteSimplificada) {
    Moneda d = shell::RedondearImporte(parteSimplificada.por(0.07));
    if (d > Moneda::desdeEntero(2000)) d = Moneda::desdeEntero(2000);
    if (d < Moneda()) d = Moneda();
    return d;
}

ResultadoImportar184 Importar184(db::Database& apl, const PeticionImportar184& pet) {
    db::Workspace& ws = apl.workspace();
    Filas f;
    ResultadoImportar184 resultado = ResultadoImportar184::Actual;
    // Kept outside the retried block, so a second attempt finds the database still open and does
    // not open it again under the same name.
    bool abierta = false;
    // A failure to close is swallowed, since the rows needed are already in memory.
    const auto cerrarAnterior = [&] {
        if (!abierta) return;
        try {
            ws.closeDatabase(kAlias);
        } catch (...) {
        }
        abierta = false;
    };
    // Read everything first: nothing is deleted before the sources are known.
    const int leido = shell::Reintentando(kModulo, kRutina, pet.rutaAnterior, [&] {
        // A repeated attempt must forget the rows of the one that failed, or they would be written
        // twice.
        f = Filas();
        resultado = ResultadoImportar184::Actual;
        bool anterior = false;
        if (!pet.rutaAnterior.isEmpty() && QFileInfo(pet.rutaAnterior).isFile()) {
            if (!abierta) {
                ws.openDatabase(pet.rutaAnterior, kAlias, {.readOnly = true});
                abierta = true;
            }
            db::Recordset inm = ws.openRecordset(
                QStringLiteral("SELECT * FROM %1.\"RentasI184\" WHERE Codigo = ? AND trim(ifnull(C_058,'')) <> '' "
                               "ORDER BY Contador")
                    .arg(kAlias),
                {pet.codigo});
            // The question is asked only when the previous exercise has properties to offer. A
            // refusal, or no function to ask with, leads to the current data.
            if (!inm.eof() && pet.preguntarAnterior && pet.preguntarAnterior()) {
                anterior = true;
                leerAnterior(ws, pet.codigo, f, inm);
                resultado = ResultadoImportar184::Anterior;
            }
        }
        // The returned flag is not needed here, because leerActual has already left the reason for
        // stopping in resultado.
        if (!anterior) leerActual(apl, pet.codigo, f, resultado);
    });
    // The recordsets on the previous database ended with the block above, and it is closed before
    // the writing transaction begins.
    cerrarAnterior();
    if (leido != shell::kHecho) return ResultadoImportar184::Error;
    // Both answers leave before the deletions, so the rows already stored survive.
    if (resultado == ResultadoImportar184::SinSocios || resultado == ResultadoImportar184::Error) return resultado;

    const int escrito = shell::Reintentando(kModulo, kRutina, QStringLiteral("RentasI184"), [&] {
        // Each attempt opens its own transaction; the rollback below has undone the previous one,
        // so a retry starts again from the old rows.
        ws.beginTrans();
        try {
            // RentasII184 is emptied too, although neither source supplies new rows for it.
            for (const char* t : {"RentasI184", "RentasII184", "Socios184"})
                apl.execute(QStringLiteral("DELETE FROM ") + apl.table(QString::fromLatin1(t)) +
                                QStringLiteral(" WHERE Codigo = ?"),
                            {pet.codigo});
            if (f.numSocios)
                apl.execute(QStringLiteral("UPDATE ") + apl.table(QStringLiteral("Caratula184")) +
                                QStringLiteral(" SET NumTotalReg = ? WHERE Codigo = ?"),
                            {*f.numSocios, pet.codigo});
            anadir(apl, QStringLiteral("RentasI184"), pet.codigo, f.rentasI);
            if (f.importeNeto)
                apl.execute(QStringLiteral("UPDATE ") + apl.table(QStringLiteral("Caratula184")) +
                                QStringLiteral(" SET ImporteNeto = ? WHERE Codigo = ?"),
                            {*f.importeNeto, pet.codigo});
            anadir(apl, QStringLiteral("Socios184"), pet.codigo, f.socios);
            ws.commitTrans();
        } catch (...) {
            // Undone before the error reaches Reintentando, which may run the block again.
            ws.rollback();
            throw;
        }
    });
    return escrito == shell::kHecho ? resultado : ResultadoImportar184::Error;
}

}  // namespace tesmira::forms
