// The direct-estimation instalment: page 1 from the activities' quarter columns
// and the earlier quarters stored under the filer's own key. Everything is read
// first in one read transaction, then computed and written into a copy of the
// form that replaces the one handed in only when the import ends normally.
#include <algorithm>

#include "import/fraccionados.h"
#include "import/importar.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;

namespace {

// The year-to-date sums of one group of activities (outside, or inside, Ceuta and Melilla).
struct Grupo {
    bool hay = false;
    // The two agrarian amounts are the exception to the year-to-date rule: they hold quarter q
    // alone. coeficiente is not a sum either, but the highest one found in the group.
    Moneda ingreso, gastos, coeficiente, retencion, ingresoAgrario, retencionAgraria, netoAnterior;
};

struct Directas {
    bool hay = false;
    Grupo fuera, ceuta;
};

Directas leerDirectas(const QString& codigo, int q) {
    db::Database& apl = baseApl();
    QStringList cols{QStringLiteral("CodigoPostal"), QStringLiteral("CoeficienteGastos"), QStringLiteral("NetoAnterior"),
                     QStringLiteral("AgrariasIngresoTrimestre%1").arg(q),
                     QStringLiteral("AgrariasRetencionTrimestre%1").arg(q)};
    // Three columns are added for each quarter up to q, after the five fixed ones. The loop that
    // reads them counts on this order: quarter 1 is at 5, 6 and 7, quarter 2 at 8, 9 and 10.
    for (int k = 1; k <= q; ++k)
        cols << QStringLiteral("IngresoTrimestre%1").arg(k) << QStringLiteral("GastosTrimestre%1").arg(k)
             << QStringLiteral("RetencionTrimestre%1").arg(k);
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = ?")
            .arg(cols.join(QStringLiteral(", ")), apl.table(QStringLiteral("Actividades Directas"))),
        {codigo});
    Directas d;
    for (; !rs.eof(); rs.moveNext()) {
        d.hay = true;
        const db::Value cp = rs.value(0);
        Grupo& g = EsCeutaMelilla(cp.isNull() ? QString() : cp.toString()) ? d.ceuta : d.fuera;
        g.hay = true;
        const Moneda coef = rs.value(1).toMoneda();
        // The highest coefficient of the group is later applied to the group's whole net yield,
        // not activity by activity.
        if (coef > g.coeficiente) g.coeficiente = coef;
        g.netoAnterior += rs.value(2).toMoneda();
        g.ingresoAgrario += rs.value(3).toMoneda();
        g.retencionAgraria += rs.value(4).toMoneda();
        for (int k = 0; k < q; ++k) {
            g.ingreso += rs.value(5 + 3 * k).toMoneda();
            g.gastos += rs.value(6 + 3 * k).toMoneda();
            g.retencion += rs.value(7 + 3 * k).toMoneda();
        }
    }
    return d;
}

// The quarter's figures from what was read; `hipoteca` may become "No".
AcumuladorCasillas calcular130(const Directas& d, const TrimestreFraccionado& t, Moneda participacion,
                               QString& hipoteca) {
    // Amounts are cut to the partner's share before any tax is worked out, so the 2000 cap below
    // is compared with the share and not with the entity's total.
    const auto escala = [&](Moneda m) { return AplicarParticipacion(m, participacion); };
    const auto ronda = [](Moneda m) { return shell::RedondearImporte(m); };
    const Moneda cero;
    const Moneda cien = Moneda::desdeEntero(100);
    AcumuladorCasillas e(50);

    // This must come before LimiteDeVivienda, which decides from hipoteca whether a housing
    // deduction is possible at all.
    if (!d.fuera.ingreso.esCero() && !d.fuera.ingresoAgrario.esCero()) hipoteca = QStringLiteral("No");
    const std::optional<LimiteVivienda> vivienda = LimiteDeVivienda(hipoteca);

    // Starts as the sum of box 7 of the earlier quarters; the housing step further down may lower
    // it.
    e[5] = t.suma(7, Signo::Positivo);

    // Expenses of difficult justification: one yearly cap for both groups.
    Moneda tope = Moneda::desdeEntero(2000);
    const Grupo& f = d.fuera;
    e[1] = escala(f.ingreso);
    e[2] = escala(f.gastos);
    e[3] = e[1] - e[2];
    // Only a positive yield gets the extra expense and the 20 % payment; a loss leaves box 4 at
    // zero. With income 100000, expenses 40000 and coefficient 5, the extra is 3000, cut to 2000,
    // so box 2 is 42000, box 3 is 58000 and box 4 is 11600.
    if (e[3] > cero) {
        Moneda x = e[3] * f.coeficiente / cien;
        if (x > tope) {
            x = tope;
            tope = cero;
        } else {
            // What is left of the cap passes to the Ceuta and Melilla group: an extra expense of
            // 500 here leaves 1500 there.
            tope -= x;
        }
        e[2] += ronda(x);
        e[3] = e[1] - e[2];
        e[4] = ronda(e[3].por(0.2));
    }
    e[6] = escala(f.retencion);

    if (d.ceuta.hay) {
        const Grupo& c = d.ceuta;
        const Moneda i = escala(c.ingreso);
        Moneda g = escala(c.gastos);
        Moneda n = i - g;
        Moneda p;
        if (n > cero) {
            // Same steps as above with the remaining cap and a rate of 8 %. With 1500 left, income
            // 50000, expenses 10000 and coefficient 5, the 2000 is cut to 1500, the net is 38500
            // and the payment 3080.
            Moneda x = n * c.coeficiente / cien;
            if (x > tope) x = tope;
            g += ronda(x);
            n = i - g;
            p = ronda(n.por(0.08));
        }
        e[1] += i;
        e[2] += g;
        // Both groups share the same boxes. A loss in this group lowers box 3 but not the payment
        // already in box 4, because p is then zero.
        e[3] += n;
        e[4] += p;
        e[6] += escala(c.retencion);
    }

    if (vivienda && !e[3].esCero()) {
        // The earlier quarters' housing deductions are taken off the earlier payments, never below
        // zero. Box 36 then starts as 2 % of box 3, limited to the maximum.
        e[5] -= t.suma(36, Signo::Positivo);
        if (e[5] < cero) e[5] = cero;
        if (e[3] > cero) e[36] = std::min(ronda(e[3].por(0.02)), vivienda->maximo);
    }
    e[7] = e[4] - e[5] - e[6];

    e[8] = escala(f.ingresoAgrario + d.ceuta.ingresoAgrario);
    e[9] = ronda(e[8].por(0.02));
    // Agrarian withholdings count only against a positive box 9, so withholdings without agrarian
    // income do not push box 11 below zero.
    if (e[9] > cero) e[10] = escala(f.retencionAgraria + d.ceuta.retencionAgraria);
    e[11] = e[9] - e[10];
    if (vivienda && !e[8].esCero()) e[36] = std::min(ronda(e[8].por(0.02)), vivienda->maximo);

    e[12] = e[7] + e[11];
    // Only the sum of both sections is floored at zero; box 31 can still turn negative once box 35
    // is taken off.
    if (e[12] < cero) e[12] = cero;

    e[35] = MinoracionRendimiento(f.netoAnterior).importe;
    e[31] = e[12] - e[35];
    e[32] = NegativosPendientes(t, 15, 32, e[31]);

    if (vivienda) {
        // Box 1 already runs from January, while box 8 covers one quarter, so only box 8 needs the
        // earlier returns added. The sum is then stretched to a year: 24000 at the third quarter
        // becomes 8000 a quarter and 32000 a year. Above the income limit the deduction is lost.
        const Moneda suma = e[1] + t.suma(8, Signo::Positivo) + e[8];
        Moneda anual;
        switch (t.q) {
            case 1: anual = ronda(e[1] * 4) + ronda(e[8] * 4); break;
            case 2: anual = suma * 2; break;
            case 3: anual = ronda(ronda(suma / Moneda::desdeEntero(3)) * 4); break;
            default: anual = suma; break;
        }
        if (anual > vivienda->ingresos) e[36] = cero;
    }

    e[33] = e[31] - e[32];
    // The deduction may bring box 33 to zero but not below. With 100 in box 33, a deduction of 60
    // leaves 40, while one of 150 is cut to 100 and leaves 0; with -20 in box 33 the deduction is
    // dropped.
    if (e[36] < e[33] || e[36].esCero()) {
        e[33] -= e[36];
    } else if (e[33] > cero) {
        e[36] = e[33];
        e[33] = cero;
    } else {
        e[36] = cero;
    }
    e[15] = e[33] - e[14];
    return e;
}

}  // namespace

FinImportacion Importar130(ArgumentosImportacion& a, QString& pagoHipoteca) {
    const TrimestreFraccionado t = TrimestreDe(a);
    // Without a quarter nothing is read and the form stays as it was, yet the result is Completa:
    // the user has been told, and the import was not abandoned.
    if (!t.q) {
        AvisarSinDatos();
        return FinImportacion::Completa;
    }
    forms::FilaDatos contribuyente, socio;
    Directas d;
    std::optional<QString> tabla;
    // The earlier quarters are read while computing, inside the same transaction.
    AcumuladorCasillas e(50);
    QString hipoteca;
    const bool leido = LeerParaImportar(tabla, [&] {
        tabla = QStringLiteral("Contribuyentes");
        contribuyente = LeerContribuyente(a.codigo);
        socio = a.tipo == QLatin1String("S") ? LeerSocio(a.codigo, a.nif) : forms::FilaDatos();
        tabla = QStringLiteral("Actividades Directas");
        d = leerDirectas(a.codigo, t.q);
        // Leaving here ends the reading normally, so leido is true and d.hay has to be tested
        // again outside.
        if (!d.hay) return;
        tabla = QStringLiteral("Liquidaciones");
        // The calculation works on its own copy of the flag, taken afresh on each run. The
        // caller's flag changes only after the reading has succeeded.
        hipoteca = pagoHipoteca;
        e = calcular130(d, t, a.participacion, hipoteca);
    });
    if (!leido) return FinImportacion::Abandonada;
    if (!d.hay) {
        AvisarSinDatos();
        return FinImportacion::Completa;
    }
    if (d.fuera.netoAnterior.esCero())
        AvisarSinRendimientoAnterior(QStringLiteral("la actividad directa"), QStringLiteral("   "));
    pagoHipoteca = hipoteca;
    forms::ImpresoAbierto copia = a.impreso;
    if (d.ceuta.hay) copia.ActividadCeutaMelilla = 1;
    e.escribir(copia, 1, 1, 15, false);
    // These boxes lie outside the 1 to 15 range; boxes between them are left alone.
    for (int b : {31, 32, 35, 33, 36}) e.escribir(copia, 1, b, b, false);
    EscribirFirma(copia, a.modelo, contribuyente, socio, a.participacion, QDate::currentDate());
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
