// The module-estimation instalment: page 1 from the business and agrarian module
// activities of the quarter, the withholdings booked in the entries and the
// earlier quarters stored under the filer's own key. Read first in one read
// transaction, then computed and written into a copy of the form.
#include <algorithm>
#include <array>
#include <vector>

#include "import/fraccionados.h"
#include "import/importar.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;

namespace {

// dias decides which figures calcular131 uses: above zero, netoActividad with the stored
// porcentaje; otherwise rdtoNeto, with the percentage worked out from the quota.
struct Modulo {
    qint64 dias = 0, contador = 0;
    Moneda netoActividad, porcentaje, rdtoNeto, cuota, netoAnterior;
    QString epigrafe;
};

struct Agrarias {
    bool hay = false;  // a row of another heading than "9999"
    bool jovenes = false, ceuta = false;
    Moneda ingresos, retencion, netoAnterior;
    // Rows of heading "9999" are kept apart because they go to box 2 at a flat 2 %, while the
    // others go to box 4 at a rate that depends on the flags.
    Moneda ingresos9999, retencion9999, netoAnterior9999;
};

struct Datos131 {
    std::vector<Modulo> modulos;
    Agrarias agrarias;
    Moneda retencionAsientos;
};

QString cadena(const db::Value& v) { return v.isNull() ? QString() : v.toString(); }

void leerModulos(const QString& codigo, int q, Datos131& d) {
    db::Database& apl = baseApl();
    // The order by Epigrafe matters: it decides which activities get a block of boxes of their own
    // in calcular131 and which share the last one.
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT DiasTrimestre%1, Contador, NetoActividad, PorcentajeAplicado, Epigrafe, "
                       "NetoTrimestre%1, CuotaTrimestre%1, NetoAnterior FROM %2 WHERE Codigo = ? ORDER BY Epigrafe")
            .arg(q)
            .arg(apl.table(QStringLiteral("Modulos Empresariales"))),
        {codigo});
    for (; !rs.eof(); rs.moveNext()) {
        Modulo m;
        m.dias = rs.value(0).toInt();
        m.contador = rs.value(1).toInt();
        m.netoActividad = rs.value(2).toMoneda();
        m.porcentaje = rs.value(3).toMoneda();
        m.epigrafe = cadena(rs.value(4));
        m.rdtoNeto = rs.value(5).toMoneda();
        m.cuota = rs.value(6).toMoneda();
        m.netoAnterior = rs.value(7).toMoneda();
        d.modulos.push_back(m);
    }
}

void leerAgrarias(const QString& codigo, int q, Datos131& d) {
    db::Database& apl = baseApl();
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT Epigrafe, IndiceJovenes, CodigoPostal, IngresosTrimestre%1, RetencionTrimestre%1, "
                       "NetoAnterior FROM %2 WHERE Codigo = ?")
            .arg(q)
            .arg(apl.table(QStringLiteral("Modulos Agrarios"))),
        {codigo});
    Agrarias& a = d.agrarias;
    for (; !rs.eof(); rs.moveNext()) {
        // These rows leave hay and both flags untouched, so they neither lower the rate of the
        // other rows nor count as agrarian activity in Importar131.
        if (cadena(rs.value(0)) == QLatin1String("9999")) {
            a.ingresos9999 += rs.value(3).toMoneda();
            a.retencion9999 += rs.value(4).toMoneda();
            a.netoAnterior9999 += rs.value(5).toMoneda();
            continue;
        }
        a.hay = true;
        // A single row with the mark is enough: each flag covers the whole agrarian income, not
        // just that row.
        if (cadena(rs.value(1)) == QStringLiteral("Sí")) a.jovenes = true;
        if (EsCeutaMelilla(cadena(rs.value(2)))) a.ceuta = true;
        a.ingresos += rs.value(3).toMoneda();
        a.retencion += rs.value(4).toMoneda();
        a.netoAnterior += rs.value(5).toMoneda();
    }
}

// Withholdings on the module activities' own income entries of the quarter.
Moneda leerRetenciones(const QString& codigo, int q) {
    db::Database& apl = baseApl();
    db::Params p{codigo};
    // The quarter is passed as text with the monthly option off, so the entries summed cover the
    // same quarter as the module columns. As the filter adds to p after codigo, its condition must
    // stay last in the SQL.
    const QString filtro = FiltroPeriodo(PeriodoDeImportacion(QString::number(q), false), p);
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT SUM(Retencion) FROM %1 WHERE Codigo = ? AND TipoIG = 'I' AND ClaseMov = '+' AND "
                       "TipoActividad = 'E' AND %2")
            .arg(apl.table(QStringLiteral("Movimientos")), filtro),
        p);
    return rs.eof() ? Moneda() : rs.value(0).toMoneda();
}

// Headings the form's four characters cannot hold whole.
QString encabezado(const QString& epigrafe) {
    // "69191" becomes "6919" and "453 1" becomes "453 " with its blank; other headings pass
    // unchanged, whatever their length.
    if (epigrafe == QLatin1String("69191") || epigrafe == QLatin1String("65941") || epigrafe == QLatin1String("453 1"))
        return epigrafe.left(4);
    return epigrafe;
}

// First box of each of the four activity blocks. From a start v the boxes are v heading, v+1 net
// yield, v+2 percentage and v+3 quota, so the first block is 27 to 30.
constexpr std::array<int, 4> kBloques{27, 31, 35, 39};
constexpr int kRendimientoTotal = 43;  // never written: the total net yield

struct Resultado131 {
    AcumuladorCasillas e{65};
    std::array<QString, 4> encabezados;
    // Starts at zero, and zero means that escribir131 leaves the box unwritten.
    std::array<qint64, 4> contadores{};
    Minoracion minoracion;
    Moneda previas;  // housing deduction of the earlier quarters
    Moneda netoAnterior;
};

Resultado131 calcular131(const Datos131& d, const TrimestreFraccionado& t, Moneda participacion, QString& hipoteca) {
    const auto ronda = [](Moneda m) { return shell::RedondearImporte(m); };
    const auto escala = [&](Moneda m) { return AplicarParticipacion(m, participacion); };
    const Moneda cero;
    const Moneda cien = Moneda::desdeEntero(100);
    Resultado131 r;
    AcumuladorCasillas& e = r.e;
    Moneda n;  // previous year's yield
    qint64 dias = 0;

    for (size_t k = 0; k < d.modulos.size(); ++k) {
        const Modulo& m = d.modulos[k];
        // The first three activities have a block each; the fourth and later ones share the block
        // at 39. There yields and quotas add up, while the heading is that of the last activity.
        const size_t b = std::min<size_t>(k, 3);
        const int v = kBloques[b];
        if (k < 4) r.contadores[k] = m.contador;
        r.encabezados[b] = encabezado(m.epigrafe);
        Moneda neto;
        if (m.dias > 0) {
            neto = m.netoActividad;
            e[v + 1] += neto;
            e[v + 3] += m.cuota;
            e[v + 2] = m.porcentaje;
            dias = m.dias;
        } else {
            neto = m.rdtoNeto;
            e[v + 1] += neto;
            e[v + 3] += m.cuota;
            // Worked out from the block's running sums, so in the shared block it is the average
            // rate: a quota of 50 on a yield of 2500 gives 2. The zero test avoids dividing by an
            // empty box.
            if (neto > cero && !e[v + 1].esCero()) e[v + 2] = ronda(e[v + 3] / e[v + 1] * cien);
        }
        e[kRendimientoTotal] += neto;
        // Box 1 adds the stored quotas directly, and is later scaled on its own instead of being
        // summed again from the blocks.
        e[1] += m.cuota;
        n += m.netoAnterior;
    }

    const Agrarias& a = d.agrarias;
    e[4] += a.ingresos;
    e[7] += a.retencion;
    n += a.netoAnterior;
    double tipo = 0.02;
    int casillaTipo = 52;
    // The case with both flags has to be tested first, or one of the single cases would take it.
    // Income of 10000 pays 200 with no flag, 150 for young farmers, 80 in Ceuta or Melilla and 60
    // with both.
    if (a.jovenes && a.ceuta) tipo = 0.006, casillaTipo = 55;
    else if (a.ceuta) tipo = 0.008, casillaTipo = 54;
    else if (a.jovenes) tipo = 0.015, casillaTipo = 53;
    // The income is repeated in the box that belongs to the rate used, 52 to 55, so only one of
    // the four is filled.
    e[casillaTipo] = e[4];
    e[5] = ronda(e[4].por(tipo));

    // Without positive income the withholdings and previous yield of these rows are left out as
    // well.
    if (a.ingresos9999 > cero) {
        e[2] += a.ingresos9999;
        e[7] += a.retencion9999;
        n += a.netoAnterior9999;
    }
    e[3] = ronda(e[2].por(0.02));
    e[7] += d.retencionAsientos;

    r.netoAnterior = n;
    // Taken from the whole previous yield, before the partner's share is applied. Box 49 also lies
    // outside both scaling loops, so the reduction is not split.
    r.minoracion = MinoracionRendimiento(n);
    e[49] = r.minoracion.importe;

    // A partner's part of each amount; the quotas follow from the scaled yields.
    if (participacion != cien) {
        const double d = t.q == 3 ? 90 : 91;
        for (int k = 1; k <= kRendimientoTotal; ++k) {
            if (e[k].esCero()) continue;
            // Percentages are not amounts and must not be scaled; the quotas (30, 34, 38 and 42)
            // are worked out again below. Box 9 is filled later from amounts already scaled.
            if (k == 9 || ((k >= 29 && k <= 42) && (k - 27) % 4 >= 2)) continue;
            if (k >= 28 && k <= 40 && (k - 28) % 4 == 0) {
                const Moneda tanto = (e[k + 1] / cien).redondeada(4);
                // Uses the yield before its own scaling at the end of the loop body, because the
                // share is already in this product; the other order would apply it twice. A yield
                // of 10000 at 4 % with a 50 % share and 91 of 91 days gives 200.
                if (dias > 0)
                    e[k + 2] = ronda(e[k].por(participacion.aDouble() * static_cast<double>(dias) / d / 100 *
                                              tanto.aDouble()));
                else
                    e[k + 2] = ronda(e[k] * tanto * participacion / cien);
            }
            e[k] = escala(e[k]);
        }
        // Boxes 52 to 55 repeat box 4, so they need the same scaling to stay equal to it.
        for (int k = 52; k <= 55; ++k)
            if (!e[k].esCero()) e[k] = escala(e[k]);
    }

    // Summed after the scaling, so that box 6 agrees with the partner's boxes 1, 3 and 5.
    e[6] = e[1] + e[3] + e[5];
    e[8] = e[6] - e[7] - e[49];

    // Business and agrarian income together rule out the deduction, so the flag must be set before
    // the limit is looked up.
    if (!e[1].esCero() && !e[4].esCero()) hipoteca = QStringLiteral("No");
    const std::optional<LimiteVivienda> vivienda = LimiteDeVivienda(hipoteca);
    const Moneda y = e[kRendimientoTotal];
    if (vivienda) {
        // With business activities only, a yield of 20000 and 10000 in box 2 give 100 + 200 = 300.
        // With agrarian income only, it is 2 % of box 4.
        if (!e[1].esCero() && e[4].esCero()) e[44] = ronda(y.por(0.005)) + ronda(e[2].por(0.02));
        else if (e[1].esCero() && !e[4].esCero()) e[44] = ronda(e[4].por(0.02));
        Moneda limite = vivienda->maximo;
        if (t.q >= 2) {
            r.previas = t.suma(44, Signo::Positivo);
            // The maximum is shared by the whole year: if it were 600 and the earlier quarters had
            // taken 450, this one could take 150. The floor at zero keeps box 44 from turning
            // negative.
            limite -= r.previas;
            if (limite < cero) limite = cero;
        }
        if (e[44] > limite) e[44] = limite;
    }

    e[9] = NegativosPendientes(t, 12, 9, e[8]);

    if (vivienda) {
        // Boxes 2 and 4 cover one quarter each, so the earlier returns are added and the sum
        // stretched to a year. The module yield y is added once, without stretching. At the third
        // quarter a sum of 9000 becomes 12000 plus y.
        const Moneda suma = e[2] + t.suma(2, Signo::Positivo) + t.suma(4, Signo::Positivo) + e[4];
        Moneda anual;
        switch (t.q) {
            case 1: anual = ronda(e[2] * 4) + y + ronda(e[4] * 4); break;
            case 2: anual = suma * 2 + y; break;
            case 3: anual = ronda(ronda(suma / Moneda::desdeEntero(3)) * 4) + y; break;
            default: anual = suma + y; break;
        }
        if (anual > vivienda->ingresos) e[44] = cero;
    }

    e[10] = e[8] - e[9];
    // The deduction can bring box 10 down to zero but not below: 80 in box 10 and 100 in box 44
    // end as 0 and 80. Box 44 is corrected too, because it is written to the form and later
    // quarters add it up.
    if (e[10] <= cero) e[44] = cero;
    if (e[44] > e[10] && e[10] > cero) e[44] = e[10];
    e[10] -= e[44];
    e[12] = e[10];
    // Box 13 takes only an amount to pay; a negative result stays in box 12, the box
    // NegativosPendientes is told to look at in the earlier returns.
    if (e[12] > cero) e[13] = e[12];
    return r;
}

void escribir131(forms::ImpresoAbierto& f, const Resultado131& r) {
    const AcumuladorCasillas& e = r.e;
    for (int k = 1; k <= 42; ++k) {
        // The four skipped numbers are the heading boxes, which take text further down. Zero
        // amounts are not written, so those boxes keep what the copy had.
        if (e[k].esCero() || k == 27 || k == 31 || k == 35 || k == 39) continue;
        // Box 9 and the four percentages go out as they are; every other box in this range is
        // rounded.
        const bool tal = k == 9 || k == 29 || k == 33 || k == 37 || k == 41;
        EscribirNumero(f, 1, k, (tal ? e[k] : shell::RedondearImporte(e[k])).aDouble());
    }
    for (size_t b = 0; b < kBloques.size(); ++b) EscribirTexto(f, 1, kBloques[b], r.encabezados[b]);
    // The counters go to boxes 57 to 60, one for each of the first four activities.
    for (size_t k = 0; k < r.contadores.size(); ++k)
        if (r.contadores[k]) EscribirNumero(f, 1, 57 + static_cast<int>(k), static_cast<double>(r.contadores[k]));
    for (int k = 52; k <= 55; ++k)
        if (!e[k].esCero()) EscribirNumero(f, 1, k, shell::RedondearImporte(e[k]).aDouble());
    if (r.minoracion.tramo) EscribirNumero(f, 1, 56, r.minoracion.tramo);
    // Boxes 49, 44 and 61 are written even at zero, unlike those above, so a figure from an
    // earlier import is replaced.
    EscribirNumero(f, 1, 49, e[49].aDouble());
    EscribirNumero(f, 1, 44, e[44].aDouble());
    EscribirNumero(f, 1, 61, r.previas.aDouble());
}

}  // namespace

FinImportacion Importar131(ArgumentosImportacion& a, QString& pagoHipoteca) {
    const TrimestreFraccionado t = TrimestreDe(a);
    if (!t.q) {
        AvisarSinDatos();
        return FinImportacion::Completa;
    }
    forms::FilaDatos contribuyente, socio;
    Datos131 d;
    Resultado131 r;
    QString hipoteca;
    std::optional<QString> tabla;
    const bool leido = LeerParaImportar(tabla, [&] {
        // The readers append modules and add to the sums, so each run must start empty; otherwise
        // a repeated reading would count every activity twice.
        d = Datos131();
        tabla = QStringLiteral("Contribuyentes");
        contribuyente = LeerContribuyente(a.codigo);
        socio = a.tipo == QLatin1String("S") ? LeerSocio(a.codigo, a.nif) : forms::FilaDatos();
        tabla = QStringLiteral("Modulos Empresariales");
        leerModulos(a.codigo, t.q, d);
        tabla = QStringLiteral("Modulos Agrarios");
        leerAgrarias(a.codigo, t.q, d);
        // Without activities the entries and earlier returns are not read. The same test after the
        // reading tells this case apart from a normal end.
        if (d.modulos.empty() && !d.agrarias.hay) return;
        tabla = QStringLiteral("Movimientos");
        d.retencionAsientos = leerRetenciones(a.codigo, t.q);
        tabla = QStringLiteral("Liquidaciones");
        hipoteca = pagoHipoteca;
        r = calcular131(d, t, a.participacion, hipoteca);
    });
    if (!leido) return FinImportacion::Abandonada;
    if (d.modulos.empty() && !d.agrarias.hay) {
        AvisarSinDatos();
        return FinImportacion::Completa;
    }
    if (r.netoAnterior.esCero())
        AvisarSinRendimientoAnterior(QStringLiteral("las actividades en modulos"), QStringLiteral("  "));
    // Handed back only now, so an abandoned import or one without activities leaves the caller's
    // flag as it was.
    pagoHipoteca = hipoteca;
    forms::ImpresoAbierto copia = a.impreso;
    // Only agrarian rows other than "9999" can set this flag; the business modules are read
    // without a postal code.
    if (d.agrarias.ceuta) copia.ActividadCeutaMelilla = 1;
    escribir131(copia, r);
    EscribirFirma(copia, a.modelo, contribuyente, socio, a.participacion, QDate::currentDate());
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
