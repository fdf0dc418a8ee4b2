/*
 * Recomputes a taxpayer's totals from the movements: quarter sums of the current activity, input
 * VAT of the simplified regime, and the volumes of counterparts and payees. AcumulaMov asks its
 * questions first and then runs ejecutarPasos in one transaction. There the mirror movements are
 * added and the old volumes zeroed before a single read pass, in which leer fills a MovAcum that
 * is handed to the different sums; the results are written after the pass. The activity and VAT
 * writes run in nested transactions that can fail alone, while any other failure undoes the whole
 * run. ContextoAcumula carries the input and the quarter sums between the steps.
 */
#include "entries/acumula_mov.h"

#include <exception>
#include <optional>
#include <unordered_map>

#include "entries/grabar_mov.h"
#include "maintenance/seleccion.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::entries {

namespace {

const QString kSi = QStringLiteral("Sí");
const QString kNo = QStringLiteral("No");
const QString kPrincipal = QStringLiteral("Principal");
const QString kRutina = QStringLiteral("Rutina de Acumulación Movimientos");

Moneda cent(Moneda m) { return shell::RedondearImporte(m); }
// Null becomes an empty string, so the comparisons with class, type and regime letters simply fail
// for it.
QString texto(const db::Value& v) { return v.isNull() ? QString() : v.toString(); }

// A movement as the totals read it; the "Sí"/"No" flags come as bits.
struct MovAcum {
    QString tipoActividad, tipoIG, regimen, clase, nif;
    qint64 numeroActividad = 0, contadorCli = 0;
    int mes = 0;  // 0 without a date
    Moneda importe, retencion;
    Moneda base[5], cuota[5], equivalencia[5];
    unsigned irpf = 0, deducible = 0;  // bit n-1: line n is "Sí"
    bool c347No = false, metalicoNo = false, exento1 = false;

    // n counts from 0 here while the columns count from 1: irpf = 5 has bits 0 and 2 set, so
    // columns 1 and 3 were "Sí".
    bool irpfLinea(int n) const { return irpf & (1u << n); }
    bool deducibleLinea(int n) const { return deducible & (1u << n); }
    Moneda bruto() const { return importe + retencion; }
    Moneda sumaBases() const { return base[0] + base[1] + base[2] + base[3] + base[4]; }
    // A movement without a date has month 0 and falls in quarter 4, as TrimestreMes decides.
    int trimestre() const { return TrimestreMes(mes); }
};

// The columns the engine reads, in the order of the reading query.
enum Col {
    // The values are column positions, so this list and the SELECT of sqlMovimientos have to
    // change together. cLineas is not a column of its own but the position, 15, where the groups
    // of the five lines begin.
    cTipoActividad, cNumeroActividad, cClase, cTipoIG, cRegimen, cMes, cImporte, cRetencion, cNif, cContadorCli,
    cC347No, cMetalicoNo, cIrpf, cDeducible, cExento1, cLineas
};
constexpr int kPorLinea = 3;  // base, quota, surcharge

// A flag column compared as stored ("sí" is not "Sí"); Null is not the value.
QString es(const QString& columna, const char* valor) {
    // The value is pasted into the SQL text without escaping, so it has to be a literal from the
    // code and never data.
    return QStringLiteral("coalesce(%1 = '%2' COLLATE BINARY, 0)").arg(columna, QString::fromUtf8(valor));
}
// Packs five flag columns into one integer, which saves reading and comparing five texts per
// movement. With "Sí" in columns 1 and 3 the terms are 1 << 0 and 1 << 2, which gives 5.
QString mascara(const char* columna, const char* valor) {
    QStringList partes;
    for (int n = 1; n <= 5; ++n)
        partes << QStringLiteral("(%1 << %2)").arg(es(QString::fromLatin1(columna) + QString::number(n), valor)).arg(n - 1);
    return partes.join(QStringLiteral(" | "));
}

// The month is cut from the ISO date by position: "2024-05-17" gives "05" and then 5. The order by
// date matters to the counterparts, which keep the NIF of the last movement read.
QString sqlMovimientos(const db::Database& apl) {
    QString s = QStringLiteral(
        "SELECT TipoActividad, NumeroActividad, ClaseMov, TipoIG, RegimenIva, CAST(substr(Fecha, 6, 2) AS INTEGER), "
        "ImporteFactura, Retencion, NifClienteProveedor, ContadorClienteProveedor, ");
    s += es(QStringLiteral("C3471"), "No") + QStringLiteral(", ") + es(QStringLiteral("Metalico"), "No") +
         QStringLiteral(", ") + mascara("IRPF", "Sí") + QStringLiteral(", ") + mascara("IvaDeducible", "Sí") +
         QStringLiteral(", ") + es(QStringLiteral("IvaDeducible1"), "Ex");
    for (int n = 1; n <= 5; ++n) s += QStringLiteral(", BaseImponible%1, CuotaIva%1, CuotaEquivalencia%1").arg(n);
    return s + QStringLiteral(" FROM ") + apl.table(QStringLiteral("Movimientos")) +
           // ISO dates sort as bytes; the text collation would only slow the sort.
           QStringLiteral(" WHERE Codigo = ? ORDER BY Fecha COLLATE BINARY, Contador");
}

// The caller reuses the same MovAcum for all rows, so every field has to be assigned here or it
// would keep the value of the previous movement.
void leer(const db::Recordset& rs, MovAcum& m) {
    m.tipoActividad = texto(rs.value(cTipoActividad));
    m.numeroActividad = rs.value(cNumeroActividad).toInt();
    m.clase = texto(rs.value(cClase));
    m.tipoIG = texto(rs.value(cTipoIG));
    m.regimen = texto(rs.value(cRegimen));
    m.mes = static_cast<int>(rs.value(cMes).toInt());
    m.importe = rs.value(cImporte).toMoneda();
    m.retencion = rs.value(cRetencion).toMoneda();
    m.nif = texto(rs.value(cNif));
    m.contadorCli = rs.value(cContadorCli).toInt();
    m.c347No = rs.value(cC347No).toInt() != 0;
    m.metalicoNo = rs.value(cMetalicoNo).toInt() != 0;
    m.irpf = static_cast<unsigned>(rs.value(cIrpf).toInt());
    m.deducible = static_cast<unsigned>(rs.value(cDeducible).toInt());
    m.exento1 = rs.value(cExento1).toInt() != 0;
    for (int n = 0; n < 5; ++n) {
        // The third line (n = 2) starts at 15 + 2 * 3 = 21: base in 21, quota in 22 and surcharge
        // in 23.
        const int b = cLineas + n * kPorLinea;
        m.base[n] = rs.value(b).toMoneda();
        m.cuota[n] = rs.value(b + 1).toMoneda();
        m.equivalencia[n] = rs.value(b + 2).toMoneda();
    }
}

// ---- Activity quarter sums

void sumarActividad(const MovAcum& m, AcumTrimestresMov& acum) {
    // Without any IRPF line the movement stays out of the activity. This is also what keeps the
    // mirror movements of IntraComunitarias out, since they are created with the five flags at
    // "No".
    if (m.irpf == 0) return;
    // Positions 1 to 4 are the quarters; position 0 is used for the income of the whole year.
    AcumTrimestre& t = acum[m.trimestre()];
    if (m.tipoIG == QLatin1String("I")) {
        // In these two regimes the whole gross amount counts as soon as one line is flagged. In
        // the others just the flagged bases do: with bases of 100 and 50 and only the first
        // flagged, the income is 100.
        if (m.regimen == QLatin1String("R") || m.regimen == QLatin1String("A")) {
            t.ingresos += m.bruto();
            acum[0].ingresosAnio += m.bruto();
            t.retencion += m.retencion;
        } else {
            for (int n = 0; n < 5; ++n)
                if (m.irpfLinea(n)) {
                    t.ingresos += m.base[n];
                    acum[0].ingresosAnio += m.base[n];
                }
            // The retention belongs to the movement and not to a line, so the flag of the first
            // line decides whether it counts.
            if (m.irpfLinea(0)) t.retencion += m.retencion;
        }
        return;
    }
    // Expenses in these regimes take the gross amount, except when the first line is marked "Ex";
    // those fall back to the flagged bases like the rest.
    if ((m.regimen == QLatin1String("E") || m.regimen == QLatin1String("R") || m.regimen == QLatin1String("A")) &&
        !m.exento1) {
        t.gastos += m.bruto();
    } else {
        for (int n = 0; n < 5; ++n)
            if (m.irpfLinea(n)) t.gastos += m.base[n];
    }
}

// Writes the quarters of the activity row; nothing when the row or the table kind is missing.
void escribirActividad(const ContextoAcumula& ctx) {
    const AcumTrimestresMov& a = ctx.AcumTrimestres;
    const db::Params clave{ctx.Codigo, static_cast<long long>(ctx.ContadorActividad)};
    auto col = [](const char* nombre, int q) { return QString::fromLatin1(nombre) + QString::number(q); };
    // The letter picks the table: "D" for Actividades Directas, "A" for Modulos Agrarios. Other
    // letters write nothing.
    if (ctx.LetraActividad == QLatin1String("D")) {
        db::Recordset rs = ctx.apl->openTable(QStringLiteral("Actividades Directas"), kPrincipal);
        rs.seek(QStringLiteral("="), clave);
        if (rs.noMatch()) return;
        rs.edit();
        const bool agraria = texto(rs.value(QStringLiteral("TipoActividad"))) == QLatin1String("A");
        const Moneda coeficiente = rs.value(QStringLiteral("CoeficienteGastos")).toMoneda();
        // The padding gives two characters even for an empty postal code, which becomes "00" and
        // takes the 0.2 rate; prefixes 51 and 52 take 0.1.
        const QString cp = (texto(rs.value(QStringLiteral("CodigoPostal"))) + QStringLiteral("00000")).left(2);
        const double tipo = (cp == QLatin1String("51") || cp == QLatin1String("52")) ? 0.1 : 0.2;
        const Moneda tope = Moneda::desdeEntero(2000);
        // Deduction granted so far in the year. It is carried from quarter to quarter, so the loop
        // has to run in order.
        Moneda deducidoAnio;
        for (int q = 1; q <= 4; ++q) {
            const AcumTrimestre& t = a[q];
            // A row uses one of two sets of columns according to its TipoActividad. The set not in
            // use is zeroed, so a row whose type has changed keeps no old figures.
            if (agraria) {
                for (const char* c : {"IngresoTrimestre", "GastosTrimestre", "RetencionTrimestre", "ImpCoefGasTrim",
                                      "DifereEmpreTrim", "ImporteTrimestre", "CuotaTrimestre"})
                    rs.setValue(col(c, q), Moneda());
                // An income of 10000 gives 200; with a retention of 50 the quota is 150. It goes
                // negative when the retention is larger.
                const Moneda importe = cent(t.ingresos.por(0.02));
                rs.setValue(col("AgrariasIngresoTrimestre", q), t.ingresos);
                rs.setValue(col("AgrariasImporteTrimestre", q), importe);
                rs.setValue(col("AgrariasRetencionTrimestre", q), t.retencion);
                rs.setValue(col("AgrariasCuotaTrimestre", q), importe - t.retencion);
                continue;
            }
            for (const char* c : {"AgrariasIngresoTrimestre", "AgrariasImporteTrimestre", "AgrariasRetencionTrimestre",
                                  "AgrariasCuotaTrimestre"})
                rs.setValue(col(c, q), Moneda());
            Moneda deduccion;
            Moneda d = t.ingresos - t.gastos;
            // A quarter with a loss gets no deduction and gives nothing back to the yearly limit.
            if (d > Moneda()) {
                d = cent(d * coeficiente / Moneda::desdeEntero(100));
                if (d > tope) d = tope;
                deducidoAnio += d;
                // The 2000 limit holds for the year as well as for the quarter. With a coefficient
                // of 5, a first quarter of 30000 deducts 1500. A second of 20000 would add 1000
                // and reach 2500, so 500 is taken off and 500 is granted. From then on each
                // quarter gets 0.
                if (deducidoAnio > tope) {
                    d -= deducidoAnio - tope;
                    deducidoAnio = tope;
                }
                deduccion = cent(d);
            }
            // The difference is stored as it is, negative or not; the floor of 0 applies to the
            // amount derived from it.
            const Moneda diferencia = t.ingresos - (t.gastos + deduccion);
            Moneda importe = diferencia.por(tipo);
            if (importe < Moneda()) importe = Moneda();
            importe = cent(importe);
            rs.setValue(col("IngresoTrimestre", q), t.ingresos);
            rs.setValue(col("GastosTrimestre", q), t.gastos);
            rs.setValue(col("RetencionTrimestre", q), t.retencion);
            rs.setValue(col("ImpCoefGasTrim", q), deduccion);
            rs.setValue(col("DifereEmpreTrim", q), diferencia);
            rs.setValue(col("ImporteTrimestre", q), importe);
            // Kept negative here; only the activity window's own computation raises it to 0.
            rs.setValue(col("CuotaTrimestre", q), importe - t.retencion);
        }
        rs.update();
        return;
    }
    if (ctx.LetraActividad == QLatin1String("A")) {
        db::Recordset rs = ctx.apl->openTable(QStringLiteral("Modulos Agrarios"), kPrincipal);
        rs.seek(QStringLiteral("="), clave);
        if (rs.noMatch()) return;
        rs.edit();
        const bool jovenes = texto(rs.value(QStringLiteral("IndiceJovenes"))) == kSi;
        for (int q = 1; q <= 4; ++q) {
            // Each part is rounded before the subtraction, so the stored columns add up exactly.
            // An income of 10000 gives 200, less 14, less 50 when IndiceJovenes is "Sí", less a
            // retention of 20: the quota is 116.
            const AcumTrimestre& t = a[q];
            const Moneda tipo2 = cent(t.ingresos.por(0.02));
            const Moneda reduccion = cent(tipo2.por(0.07));
            const Moneda joven = jovenes ? cent(tipo2.por(0.25)) : Moneda();
            rs.setValue(col("IngresosTrimestre", q), t.ingresos);
            rs.setValue(col("RetencionTrimestre", q), t.retencion);
            rs.setValue(col("Tipo2Trimestre", q), tipo2);
            rs.setValue(col("Reduccion", q), reduccion);
            rs.setValue(col("ReduccionJoven", q), joven);
            rs.setValue(col("CuotaTrimestre", q), tipo2 - reduccion - joven - t.retencion);
        }
        rs.update();
    }
    // Business-module activities take their yields from their units.
}

// ---- Simplified-regime input VAT

struct Iva311 {
    // Equals the sum of the two periods, because sumarIva311 adds each amount to both.
    Moneda total;
    Moneda periodo[2];  // January–August; September–December and no date
};

bool esGastoSimplificado(const MovAcum& m) {
    static const QString kClases = QStringLiteral("SPA+F");
    // The length test comes first because contains() is a substring search: an empty class or "PA"
    // would otherwise pass as one of the listed letters.
    return m.clase.size() == 1 && kClases.contains(m.clase) && m.tipoIG == QLatin1String("G") &&
           m.regimen == QLatin1String("S");
}

// A flagged line adds its quota and its surcharge: 21.00 and 5.20 in August put 26.20 in the total
// and in period 0, and the same line in September goes to period 1. A month of 0 counts in period
// 1.
void sumarIva311(const MovAcum& m, Iva311& iva) {
    const int p = (m.mes >= 1 && m.mes <= 8) ? 0 : 1;
    for (int n = 0; n < 5; ++n)
        if (m.deducibleLinea(n)) {
            const Moneda c = m.cuota[n] + m.equivalencia[n];
            iva.total += c;
            iva.periodo[p] += c;
        }
}

// Picks the row of the Iva table, writes the input VAT to it and, for one kind of row, the quarter
// figures too. It reads ctx.AcumTrimestres, so ejecutarPasos has to store the sums there
// beforehand.
void escribirIva311(const ContextoAcumula& ctx, const Iva311& iva) {
    qint64 contador = 0;
    if (!ctx.ActividadIva.trimmed().isEmpty()) {
        bool ok = false;
        contador = ctx.ActividadIva.trimmed().toLongLong(&ok);
        // A choice that is not a number names no row, and nothing is written; the first row is not
        // taken in its place.
        if (!ok) return;
    } else {
        // Without a choice the row with the lowest Contador is used. That covers a taxpayer with a
        // single row, who is never asked.
        db::Recordset r = ctx.apl->openRecordset(
            QStringLiteral("SELECT Contador FROM ") + ctx.apl->table(QStringLiteral("Iva")) +
                QStringLiteral(" WHERE Codigo = ? ORDER BY Contador LIMIT 1"),
            {ctx.Codigo}, db::RecordsetType::Snapshot);
        if (r.eof()) return;
        contador = r.value(0).toInt();
    }
    db::Recordset rs = ctx.apl->openTable(QStringLiteral("Iva"), kPrincipal);
    rs.seek(QStringLiteral("="), {ctx.Codigo, static_cast<long long>(contador)});
    if (rs.noMatch()) return;
    rs.edit();
    rs.setValue(QStringLiteral("CuotaSoportada"), iva.total);
    rs.setValue(QStringLiteral("CuotaSoportada1Agr"), iva.periodo[0]);
    rs.setValue(QStringLiteral("CuotaSoportada2Agr"), iva.periodo[1]);
    // Only a row with type "A" and regime "S" holds quarter figures computed from income; for the
    // others the three input VAT totals are the whole update.
    if (texto(rs.value(QStringLiteral("TipoActividad"))) == QLatin1String("A") &&
        texto(rs.value(QStringLiteral("Regimen"))) == QLatin1String("S")) {
        const db::Value vi = rs.value(QStringLiteral("IndiceAgricola"));
        // A Null index counts as 0, which makes the quotas derived from it 0.
        const double indice = vi.isNull() ? 0.0 : vi.toDouble();
        const Moneda porcentaje = rs.value(QStringLiteral("PorcentajeTrimestre")).toMoneda();
        const AcumTrimestresMov& a = ctx.AcumTrimestres;
        for (int q = 1; q <= 4; ++q) {
            // Kept unrounded so that each stored figure is rounded once. An income of 1000 with an
            // index of 0.1 gives 100, and a percentage of 25 turns that into a quota of 25.
            const Moneda devengada = a[q].ingresos.por(indice);
            rs.setValue(QStringLiteral("IngresosTrimestre%1").arg(q), a[q].ingresos);
            // The accrued quota is written for the first three quarters only, while the income and
            // CuotaTrimestre are written for all four.
            if (q <= 3) rs.setValue(QStringLiteral("CuotaDevengada%1").arg(q), cent(devengada));
            rs.setValue(QStringLiteral("CuotaTrimestre%1").arg(q), cent(porcentaje * devengada / Moneda::desdeEntero(100)));
        }
        rs.setValue(QStringLiteral("VolumenIngresos1Agr"), a[0].ingresosAnio);
        rs.setValue(QStringLiteral("VolumenIngresos2Agr"), Moneda());
    }
    rs.update();
}

// ---- Counterparts and payees

// Year total at 0, quarters at 1..4.
using Periodos = std::array<Moneda, 5>;

// Running totals of one counterpart, found by its Contador in clave. The fields from
// ClavePercepcion on are filled only by expenses of class "E" or "F" whose counterpart was found.
struct Contraparte {
    QString Nif;
    qint64 clave = 0;
    Periodos ArrendadoIngresos{}, VolumenVentas{}, ArrendadoGastos{}, VolumenCompras{};
    Moneda ImporteMetalico, ArrendadoAlquiler, ArrendadoRetencion;
    QString ClavePercepcion, SubClave;
    Moneda Percepcion, RetencionPerceptor;
    QString Nombre, Siglas, Domicilio, Numero, CodigoPostal, Poblacion, Provincia;
};

struct DatosCliente {
    QString Nombre, Siglas, Domicilio, Numero, CodigoPostal, Poblacion, Provincia;
};

class TablaContrapartes {
public:
    // Both references are kept, so the context and the recordset have to outlive the table. The
    // lookups move the cursor of clientes.
    TablaContrapartes(const ContextoAcumula& ctx, db::Recordset& clientes) : ctx_(ctx), clientes_(clientes) {}

    void sumar(const MovAcum& m) {
        // A movement without a NIF belongs to no counterpart and is left out of all these totals.
        if (m.nif.trimmed().isEmpty()) return;
        // "No" in C3471 takes a movement out, except for class "A", which is always gathered.
        if (m.c347No && m.clase != QLatin1String("A")) return;
        // The stored Contador wins over the NIF, which is looked up only when there is none. If
        // that also fails, the key is 0 and the amounts gather in a slot that escribir() skips.
        const qint64 clave = m.contadorCli != 0 ? m.contadorCli : claveDeNif(m.nif);
        Contraparte& c = hueco(clave);
        // Overwritten by each movement, so the NIF of the latest one by date is what reaches the
        // payee row.
        c.Nif = m.nif;
        const int q = m.trimestre();
        // Adds to the year and to the quarter together, which keeps position 0 equal to the sum of
        // the other four.
        auto anadir = [&](Periodos& p, Moneda v) {
            p[0] += v;
            p[q] += v;
        };
        if (m.tipoIG == QLatin1String("I")) {
            // Counted for any income not marked "No", class "A" included, and apart from the
            // volume it is added to next.
            if (!m.metalicoNo) c.ImporteMetalico += m.bruto();
            anadir(m.clase == QLatin1String("A") ? c.ArrendadoIngresos : c.VolumenVentas, m.bruto());
            return;
        }
        // Class "A" expenses end here: they count neither as purchases nor as payments to a payee.
        // The rent is the sum of the bases, while the volume takes the gross amount.
        if (m.clase == QLatin1String("A")) {
            c.ArrendadoAlquiler += m.sumaBases();
            anadir(c.ArrendadoGastos, m.bruto());
            c.ArrendadoRetencion += m.retencion;
            return;
        }
        anadir(c.VolumenCompras, m.bruto());
        const bool empleado = m.clase == QLatin1String("E");
        // The purchase volume has already been added; only classes "E" and "F" go on to the payee
        // totals.
        if (!empleado && m.clase != QLatin1String("F")) return;
        if (clave == 0) return;
        const std::optional<DatosCliente>& d = datosDeClave(clave);
        // Without the counterpart's data the purchase volume stands, but no payee amounts are
        // gathered.
        if (!d) return;
        // The key depends on the class of the movement. A counterpart with both classes has a
        // single payee total, and the keys of its last movement stay.
        c.ClavePercepcion = empleado ? QStringLiteral("A") : QStringLiteral("G");
        c.SubClave = empleado ? QStringLiteral(" ") : QStringLiteral("01");
        c.Nombre = d->Nombre;
        c.Siglas = d->Siglas;
        c.Domicilio = d->Domicilio;
        c.Numero = d->Numero;
        c.CodigoPostal = d->CodigoPostal;
        c.Poblacion = d->Poblacion;
        c.Provincia = d->Provincia;
        c.Percepcion += m.sumaBases();
        c.RetencionPerceptor += m.retencion;
    }

    void escribir() {
        const QString sql = sqlEscritura();
        // Opened at the first payee that needs it, so a taxpayer without payees never opens that
        // table.
        db::Recordset perceptores;
        db::Params v;
        for (Contraparte& c : huecos_) {
            if (c.clave == 0) continue;  // counterpart not found: gathered, never written
            // The NIF is put in upper case before it is used to seek or create the payee row.
            c.Nif = c.Nif.toUpper();
            // One bound statement per counterpart; a row deleted meanwhile changes nothing.
            v.clear();
            // The order of the bindings is that of sqlEscritura: four groups of five amounts, then
            // three single amounts, then the two key values. A change on one side has to be made
            // on the other.
            for (const Periodos* p : {&c.VolumenCompras, &c.VolumenVentas, &c.ArrendadoIngresos, &c.ArrendadoGastos})
                for (const Moneda& m : *p) v.emplace_back(m);
            v.emplace_back(c.ArrendadoAlquiler);
            v.emplace_back(c.ArrendadoRetencion);
            v.emplace_back(c.ImporteMetalico);
            v.emplace_back(ctx_.Codigo);
            v.emplace_back(static_cast<long long>(c.clave));
            ctx_.apl->execute(sql, v);
            // No payee row is touched when nothing was paid and the retention is not positive. A
            // negative payment is still written.
            if (c.Percepcion.esCero() && c.RetencionPerceptor <= Moneda()) continue;
            if (!perceptores.isOpen())
                perceptores = ctx_.apl->openTable(QStringLiteral("Perceptores190"), QStringLiteral("CódigoNif"));
            escribirPerceptor(perceptores, c);
        }
    }

    std::size_t cuantas() const { return huecos_.size(); }

private:
    Contraparte& hueco(qint64 clave) {
        // The map stores positions and not pointers, because the vector moves its elements as it
        // grows. For the same reason the returned reference holds only until the next call.
        auto [it, nuevo] = indice_.try_emplace(clave, huecos_.size());
        if (nuevo) {
            huecos_.emplace_back();
            huecos_.back().clave = clave;
        }
        return huecos_[it->second];
    }

    // Contador of the taxpayer's counterpart with that NIF; 0 when there is none.
    qint64 claveDeNif(const QString& nifMov) {
        QString nif = nifMov;
        const auto it = porNif_.find(nif.toUpper());
        if (it != porNif_.end()) return it->second;
        // A NIF together with wConta at 0 searches by NIF; datosDeClave does the opposite, an
        // empty NIF with the Contador. On success the cursor of clientes_ is on the row found, so
        // the value is read at once.
        qint64 wConta = 0;
        qint64 clave = 0;
        if (ExisteNifMov(ctx_.Codigo, nif, clientes_, wConta, QStringLiteral("N"), QString()))
            clave = clientes_.value(QStringLiteral("Contador")).toInt();
        porNif_.emplace(nif, clave);
        return clave;
    }

    const std::optional<DatosCliente>& datosDeClave(qint64 clave) {
        // A failed search is stored as an empty optional, so it is not repeated for each movement.
        // The returned reference stays valid when more entries are added, since unordered_map does
        // not move its elements.
        auto it = porClave_.find(clave);
        if (it != porClave_.end()) return it->second;
        std::optional<DatosCliente> d;
        QString nif;
        qint64 wConta = clave;
        if (ExisteNifMov(ctx_.Codigo, nif, clientes_, wConta, QStringLiteral("N"), QString())) {
            auto v = [&](const char* c) { return texto(clientes_.value(QString::fromLatin1(c))); };
            d = DatosCliente{v("Nombre").left(40),
                             v("Siglas"),
                             v("Domicilio").left(40).trimmed(),
                             v("Numero"),
                             v("CodigoPostal"),
                             v("Poblacion").left(40).trimmed(),
                             v("Provincia").left(40).trimmed()};
        }
        return porClave_.emplace(clave, std::move(d)).first->second;
    }

    // The 23 columns in the order escribir() binds them.
    QString sqlEscritura() const {
        QString s;
        for (const char* c : {"VolumenCompras", "VolumenVentas", "ArrendadoIngresos", "ArrendadoGastos"}) {
            const QString n = QString::fromLatin1(c);
            s += n + QStringLiteral(" = ?, ");
            // For VolumenCompras this gives "VolumenCompras = ?" for the year and then
            // "VolumenCompras1T = ?" up to "4T", the same order as the positions 0 to 4 of
            // Periodos.
            for (int q = 1; q <= 4; ++q) s += n + QString::number(q) + QStringLiteral("T = ?, ");
        }
        return QStringLiteral("UPDATE ") + ctx_.apl->table(QStringLiteral("ClientesProveedores")) +
               QStringLiteral(" SET ") + s +
               QStringLiteral("ArrendadoAlquiler = ?, ArrendadoRetencion = ?, ImporteMetalico = ? "
                              "WHERE Codigo = ? AND Contador = ?");
    }

    void escribirPerceptor(db::Recordset& rs, const Contraparte& c) {
        rs.seek(QStringLiteral("="), {ctx_.Codigo, c.Nif});
        // An existing payee gets new amounts and nothing else, so the name, address and keys
        // already in the row are kept.
        if (!rs.noMatch()) {
            rs.edit();
            rs.setValue(QStringLiteral("Percepcion"), c.Percepcion);
            rs.setValue(QStringLiteral("Retencion"), c.RetencionPerceptor);
            rs.update();
            return;
        }
        rs.addNew();
        // Every field except Contador is given an empty text or a 0 first, so the ones not named
        // below do not stay Null. The real values have to come after this loop.
        for (const db::FieldInfo& f : rs.fields()) {
            if (f.name == QLatin1String("Contador")) continue;
            if (f.isText())
                rs.setValue(f.name, QString());
            else
                rs.setValue(f.name, 0);
        }
        rs.setValue(QStringLiteral("Codigo"), ctx_.Codigo);
        rs.setValue(QStringLiteral("Nif"), c.Nif);
        rs.setValue(QStringLiteral("Nombre"), c.Nombre.trimmed());
        rs.setValue(QStringLiteral("Siglas"), c.Siglas);
        rs.setValue(QStringLiteral("Domicilio"), c.Domicilio);
        rs.setValue(QStringLiteral("Numero"), c.Numero);
        rs.setValue(QStringLiteral("CodigoPostal"), c.CodigoPostal);
        rs.setValue(QStringLiteral("Poblacion"), c.Poblacion);
        rs.setValue(QStringLiteral("Provincia"), c.Provincia);
        rs.setValue(QStringLiteral("ClavePercepcion"), c.ClavePercepcion);
        rs.setValue(QStringLiteral("SubClave"), c.SubClave);
        rs.setValue(QStringLiteral("Percepcion"), c.Percepcion);
        rs.setValue(QStringLiteral("Retencion"), c.RetencionPerceptor);
        for (const char* s : {"ViviendaHabitual", "MovilidadGeografica", "ProlongacionLaboral", "CeutaMelilla"})
            rs.setValue(QString::fromLatin1(s), kNo);
        rs.update();
    }

    const ContextoAcumula& ctx_;
    db::Recordset& clientes_;
    std::vector<Contraparte> huecos_;
    std::unordered_map<qint64, std::size_t> indice_;
    std::unordered_map<QString, qint64> porNif_;
    std::unordered_map<qint64, std::optional<DatosCliente>> porClave_;
};

// Step 3: the 21 volume columns of every counterpart of the taxpayer at 0.
void ponerACeroVolumenes(const ContextoAcumula& ctx) {
    // escribir() updates only counterparts that have movements, so without this step one whose
    // movements had all been deleted would keep its old volumes.
    QString s;
    for (const char* c : {"VolumenCompras", "VolumenVentas", "ArrendadoIngresos", "ArrendadoGastos"}) {
        const QString n = QString::fromLatin1(c);
        s += n + QStringLiteral(" = 0, ");
        for (int q = 1; q <= 4; ++q) s += n + QString::number(q) + QStringLiteral("T = 0, ");
    }
    s += QStringLiteral("ImporteMetalico = 0");
    ctx.apl->execute(QStringLiteral("UPDATE ") + ctx.apl->table(QStringLiteral("ClientesProveedores")) +
                         QStringLiteral(" SET ") + s + QStringLiteral(" WHERE Codigo = ?"),
                     {ctx.Codigo});
}

bool hayActividad(const ContextoAcumula& ctx) {
    // All three parts are needed: without them the activity and VAT steps are skipped, while the
    // counterparts are still recomputed.
    return !ctx.DesActividad.trimmed().isEmpty() && ctx.ContadorActividad != 0 && !ctx.LetraActividad.isEmpty();
}

// A routine of its own inside the driver's transaction: its failure undoes only
// its writes, is reported under its own name and the driver goes on.
void enSubtransaccion(const ContextoAcumula& ctx, const QString& rutina, std::exception_ptr fallo,
                      const std::function<void()>& paso) {
    db::Workspace& ws = ctx.apl->workspace();
    try {
        // A failure caught during the read pass is raised here, before the inner transaction
        // begins, so it is reported like a failure in the write and nothing of this routine is
        // written.
        if (fallo) std::rethrow_exception(fallo);
        ws.beginTrans();
        try {
            paso();
            ws.commitTrans();
        } catch (...) {
            // Undoes the inner level only; the outer catch then reports the error without passing
            // it on.
            ws.rollback();
            throw;
        }
    } catch (...) {
        shell::TratarError(ctx.ventana, rutina, shell::errorDe(std::current_exception()));
    }
}

// Steps 1 and 3 to 8; throws on failure (the caller undoes the transaction).
void ejecutarPasos(ContextoAcumula& ctx, bool espejos) {
    // The mirror movements have to exist before the read pass, or their amounts would be missing
    // from the counterparts until the next run.
    if (espejos) IntraComunitarias(ctx);
    ponerACeroVolumenes(ctx);

    const bool actividad = hayActividad(ctx);
    db::Recordset clientes = ctx.apl->openTable(QStringLiteral("ClientesProveedores"), kPrincipal);
    TablaContrapartes tabla(ctx, clientes);
    AcumTrimestresMov acum{};
    Iva311 iva;
    // A failure while summing the activity or the input VAT belongs to that routine.
    std::exception_ptr falloAct, fallo311;

    db::Recordset rs = ctx.apl->openRecordset(sqlMovimientos(*ctx.apl), {ctx.Codigo}, db::RecordsetType::Snapshot);
    MovAcum m;
    for (; !rs.eof(); rs.moveNext()) {
        leer(rs, m);
        // Classes "P" and "S" stay out of the counterparts and of the activity sums, but they can
        // still add input VAT, since esGastoSimplificado accepts them.
        const bool ps = m.clase == QLatin1String("P") || m.clase == QLatin1String("S");
        if (!ps) tabla.sumar(m);
        // The counterparts above are summed over all the taxpayer's activities; from here on only
        // the current one counts.
        if (!actividad || m.tipoActividad != ctx.LetraActividad || m.numeroActividad != ctx.ContadorActividad)
            continue;
        // After its first failure this sum is abandoned, but the loop goes on, because the
        // counterparts and the input VAT do not depend on it.
        if (!ps && !falloAct) {
            try {
                sumarActividad(m, acum);
            } catch (...) {
                falloAct = std::current_exception();
            }
        }
        if (!fallo311 && esGastoSimplificado(m)) {
            try {
                sumarIva311(m, iva);
            } catch (...) {
                fallo311 = std::current_exception();
            }
        }
    }
    rs.close();

    if (actividad) {
        ctx.TagDesActividad = QString::number(ctx.ContadorActividad);
        // Stored before either write, since escribirActividad and escribirIva311 both take the
        // quarters from the context.
        ctx.AcumTrimestres = acum;
        enSubtransaccion(ctx, QStringLiteral("AcumulaAct()"), falloAct, [&] { escribirActividad(ctx); });
    }
    // Runs outside any inner transaction: an error here leaves the function and makes AcumulaMov
    // undo everything, the activity figures included.
    tabla.escribir();
    if (actividad)
        enSubtransaccion(ctx, QStringLiteral("Acumula311()"), fallo311, [&] { escribirIva311(ctx, iva); });
}

}  // namespace

// The default chooser opens a selection; a caller can put another function in its place before
// calling AcumulaMov.
ContextoAcumula::ContextoAcumula() : ElegirActividadIva(mnt::SeleccionarActividadIva) {}

int TrimestreMes(int mes) {
    if (mes >= 1 && mes <= 3) return 1;
    if (mes >= 4 && mes <= 6) return 2;
    if (mes >= 7 && mes <= 9) return 3;
    // Anything outside 1 to 9 ends here: October to December, and also the 0 of a movement without
    // a date.
    return 4;
}

// An acquisition is pending while its NumAdqIntracomunitaria is 0. IntraComunitarias changes that
// value as it goes, so a later call does not return the same movement.
std::vector<qint64> AdquisicionesPendientes(const ContextoAcumula& ctx) {
    std::vector<qint64> r;
    db::Recordset rs = ctx.apl->openRecordset(
        QStringLiteral("SELECT Contador FROM ") + ctx.apl->table(QStringLiteral("Movimientos")) +
            QStringLiteral(" WHERE Codigo = ? AND TipoActividad = ? AND NumeroActividad = ? AND TipoIG = 'G'"
                           " AND ClaseMov IN ('B', 'C') AND NumAdqIntracomunitaria = 0 ORDER BY Fecha, Contador"),
        {ctx.Codigo.trimmed(), ctx.LetraActividad, static_cast<long long>(ctx.ContadorActividad)},
        db::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) r.push_back(rs.value(0).toInt());
    return r;
}

bool PreguntaIntraComunitarias(const ContextoAcumula& ctx) {
    // The flag is tested first, which saves the query when there are no such acquisitions. With
    // none pending the operator is not asked.
    if (!ctx.HayAdqIntracomunitaria || AdquisicionesPendientes(ctx).empty()) return false;
    ui::Mensaje p;
    p.titulo = QStringLiteral("Operaciones Intracomunitarias");
    p.texto = QStringLiteral(
        "Ha informado adquisiciones intracomunitarios (gastos).\n\n"
        "¿Desea generar los movimientos de contraprestación automáticamente (ingresos)?. ");
    p.icono = ui::Icono::Pregunta;
    p.botones = ui::Botones::SiNo;
    p.porDefecto = ui::Respuesta::Si;
    return ui::dialogos().mensaje(p) == ui::Respuesta::Si;
}

// Adds an income movement for each pending expense and marks the expense as done. It opens no
// transaction of its own; within this process the caller's transaction keeps the copy and the mark
// together.
int IntraComunitarias(const ContextoAcumula& ctx) {
    const std::vector<qint64> pendientes = AdquisicionesPendientes(ctx);
    if (pendientes.empty()) return 0;
    db::Recordset origen = ctx.apl->openTable(QStringLiteral("Movimientos"), kPrincipal);
    // A second recordset on the same table, so the row being added does not disturb the position
    // of the one it is copied from.
    db::Recordset nuevo = ctx.apl->openTable(QStringLiteral("Movimientos"));
    const std::vector<db::FieldInfo>& campos = origen.fields();
    const QString codigo = ctx.Codigo.trimmed();
    for (qint64 contador : pendientes) {
        origen.seek(QStringLiteral("="), {codigo, static_cast<long long>(contador)});
        if (origen.noMatch()) continue;
        nuevo.addNew();
        for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
            const QString& n = campos[i].name;
            // The copy must not take the identifier of the original.
            if (n == QLatin1String("Contador")) continue;
            nuevo.setValue(n, origen.value(i));
        }
        // The values that differ are set after the copy, which would otherwise overwrite them. For
        // expense 57 the new row holds 57 here, is of type "I" and has its IRPF flags at "No"; the
        // expense itself is then marked with 1.
        nuevo.setValue(QStringLiteral("NumAdqIntracomunitaria"), static_cast<long long>(contador));
        nuevo.setValue(QStringLiteral("TipoIG"), QStringLiteral("I"));
        for (int n = 1; n <= 5; ++n) nuevo.setValue(QStringLiteral("IRPF%1").arg(n), kNo);
        nuevo.update();
        origen.edit();
        origen.setValue(QStringLiteral("NumAdqIntracomunitaria"), 1);
        origen.update();
    }
    return static_cast<int>(pendientes.size());
}

// Works in two phases, questions and then writing, and returns true only if both were completed.
bool AcumulaMov(ContextoAcumula& ctx) {
    ui::CursorEspera espera;
    ctx.Codigo = ctx.Codigo.trimmed();
    bool espejos = false;
    // The questions come before any write, so that the transaction runs unattended.
    const int preguntas = shell::Reintentando(ctx.ventana, kRutina, std::nullopt, [&] {
        espejos = PreguntaIntraComunitarias(ctx);
        // Clears the choice of an earlier run. With fewer than two Iva rows it stays empty, and
        // escribirIva311 takes the first row.
        ctx.ActividadIva.clear();
        db::Recordset iva = ctx.apl->openRecordset(
            QStringLiteral("SELECT Epigrafe, Descripcion, Contador FROM ") + ctx.apl->table(QStringLiteral("Iva")) +
                QStringLiteral(" WHERE Codigo = ? ORDER BY Contador"),
            {ctx.Codigo}, db::RecordsetType::Snapshot);
        QStringList lista;
        int filas = 0;
        for (; !iva.eof(); iva.moveNext(), ++filas)
            lista << texto(iva.value(0)) << texto(iva.value(1)) << texto(iva.value(2));
        iva.close();
        if (filas >= 2) {
            ctx.TagCm340 = lista.join(QLatin1Char('|'));
            // The wait cursor of this function is active, so it is put back to normal before the
            // operator has to choose.
            ui::cursorNormal();
            ctx.ActividadIva = ctx.ElegirActividadIva(ctx.TagCm340);
        }
    });
    if (preguntas != shell::kHecho) return false;

    db::Workspace& ws = ctx.apl->workspace();
    const int r = shell::Reintentando(ctx.ventana, kRutina, std::nullopt, [&] {
        // A rollback restores the database but not the context, so the two fields that
        // ejecutarPasos changes are saved here and put back on failure. A repeated attempt then
        // starts from the same state.
        const AcumTrimestresMov antes = ctx.AcumTrimestres;
        const QString tagAntes = ctx.TagDesActividad;
        ws.beginTrans();
        try {
            ejecutarPasos(ctx, espejos);
            ws.commitTrans();
        } catch (...) {
            ws.rollback();
            ctx.AcumTrimestres = antes;
            ctx.TagDesActividad = tagAntes;
            // Passed on after the cleanup, so that Reintentando can deal with the error once
            // nothing is left pending.
            throw;
        }
    });
    return r == shell::kHecho;
}

}  // namespace tesmira::entries
