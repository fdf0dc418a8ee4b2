// The VAT return's import. Everything it needs is read first, in one read
// transaction of the year database; the boxes are then computed and written into
// a copy of the form, which replaces the one handed in only when the import ends
// normally. An error given up leaves the form exactly as it came.
#include <array>

#include <QFileInfo>

#include "import/asientos_iva.h"
#include "import/importar.h"
#include "import/marco.h"
#include "import/simplificado303.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;
using forms::ImpresoAbierto;

namespace {

using Linea = LineaIva;
using Asiento = AsientoIva;

}  // namespace

// Reads the period's entries of regimes G, A and S. The taxpayer's code is the first value in p
// because its placeholder comes first in the condition; the period filter's text goes last, so any
// values it adds to p must follow in the same order.
std::vector<Asiento> leerAsientos(const QString& codigo, const PeriodoImportacion& periodo) {
    db::Params p{codigo};
    const QString filtro = FiltroPeriodo(periodo, p);
    return LeerAsientosIva(baseApl(), QStringLiteral("Codigo = ? AND RegimenIva IN ('G','A','S') AND %1").arg(filtro), p);
}

namespace {

// Compensation carried in from the previous year: its 390, else its fourth-quarter
// 303. A missing or unreadable file carries nothing.
Moneda compensacionAnterior(const QString& clave) {
    const QString ruta = rutaEjercicioAnterior();
    const QString alias = QStringLiteral("anterior303");
    db::Workspace& ws = baseApl().workspace();
    Moneda r;
    // Any exception on the way, from opening the file to adding up the boxes, ends as zero rather
    // than as a failed import.
    try {
        if (!QFileInfo(ruta).isFile()) return r;
        ws.releaseCursors();
        db::Database& ant = ws.openDatabase(ruta, alias, {.readOnly = true});
        // Page 7 boxes 16 and 40 are the ones the 390 import fills with the last period's negative
        // result and its pending amount. A 390 that adds up to zero counts as absent, and the
        // fourth-quarter 303 is then tried; the two sources are never added together.
        r = SumaLiquidaciones(ant, clave, QStringLiteral("390E"), {}, 7, {16, 40}, Signo::Positivo).value_or(Moneda());
        if (r.esCero())
            r = SumaLiquidaciones(ant, clave, QStringLiteral("303E"), {QStringLiteral("4")}, 4, {15}, Signo::Positivo)
                    .value_or(Moneda()) +
                SumaLiquidaciones(ant, clave, QStringLiteral("303E"), {QStringLiteral("4")}, 7, {33}, Signo::Positivo)
                    .value_or(Moneda());
    } catch (...) {
        r = Moneda();
    }
    // Runs whether the reading succeeded or failed. hasDatabase covers a failed opening, and the
    // separate try keeps a failure to close from losing the amount already found in r.
    try {
        if (ws.hasDatabase(alias)) {
            ws.releaseCursors();
            ws.closeDatabase(alias);
        }
    } catch (...) {
    }
    return r;
}

}  // namespace

// ---- The line walk ------------------------------------------------------------

namespace {

// The rates of the year's later layouts: from 09/3T the 2 % line and the 1 % and
// 0.26 % surcharges; from 10/4T the 7.5 % line and the 0.5 % surcharge's own line.
struct Tramos {
    // Both flags come from the last month of the period, 9 or later and 10 or later, so desde10
    // implies desde09.
    bool desde09 = false;
    bool desde10 = false;
};

// Places one output line with a base of zero or more: first by its VAT rate, then, independently,
// by its surcharge rate. Rates are given in ten-thousandths of a percent, so tanto(210000) is 21
// %. A base of 1000 at 21 % with a 5.2 % surcharge adds 1000 to box 1, 210 to box 3, 1000 to box
// 10 and 52 to box 12, and sets boxes 2 and 11 to the rates.
void lineaDevengada(AcumuladorCasillas& e, const Linea& l, const Tramos& t) {
    const Moneda& b = l.base;
    const Moneda& c = l.cuota;
    const auto linea = [&](int base, int tipo, int cuota) {
        e[base] += b;
        e[cuota] += c;
        // The rate is assigned, not added: after several lines the box holds the rate of the last
        // one.
        e[tipo] = l.tipo;
    };
    // 5 % and 7.5 % share boxes 84 to 86. Before desde10 a 7.5 % line matches nothing here and
    // falls to boxes 33 and 34, as does a 2 % line before desde09.
    if (l.tipo == tanto(210000)) linea(1, 2, 3);
    else if (l.tipo == tanto(100000)) linea(4, 5, 6);
    else if (l.tipo == tanto(40000)) linea(7, 8, 9);
    else if (l.tipo == tanto(50000)) linea(84, 85, 86);
    else if (t.desde10 && l.tipo == tanto(75000)) linea(84, 85, 86);
    else if (t.desde09 && l.tipo == tanto(20000)) linea(165, 166, 167);
    else if (l.tipo.esCero()) {
        linea(81, 82, 83);
        if (l.tipoRecargo > tanto(890)) e[16] += b;
    } else {
        // Rates without a line of their own join the negative bases that sumarAsiento puts in the
        // same two boxes.
        e[33] += b;
        e[34] += c;
    }
    const Moneda& r = l.tipoRecargo;
    // No surcharge, or a rate of 8.99 % or more, leaves the surcharge boxes alone.
    if (r.esCero() || r >= tanto(89900)) return;
    const auto recargo = [&](int base, int tipo, int cuota) {
        e[base] += b;
        e[cuota] += l.recargo;
        e[tipo] = r;
    };
    if (r == tanto(52000)) recargo(10, 11, 12);
    else if (r == tanto(14000)) recargo(13, 14, 15);
    else if (r == tanto(17500)) recargo(87, 88, 89);
    else if ((t.desde09 && r == tanto(2600)) || (t.desde10 && r == tanto(5000))) recargo(168, 169, 170);
    else if (r == tanto(5000) || r == tanto(6200) || (t.desde09 && r == tanto(10000))) {
        e[16] += b;
        e[18] += l.recargo;
        // Several rates share this line, so box 17 keeps the highest: 0.5 % followed by 0.62 %
        // leaves 0.62 %, in either order.
        if (r > e[17]) e[17] = r;
    } else {
        e[35] += b;
        e[36] += l.recargo;
    }
}

}  // namespace

namespace {

// The five classes treated as current interior operations. The 390 import has its own copy of the
// same letters; a change here must be matched there for the two returns to agree.
bool claseOrdinaria(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('A') || c == QLatin1Char('F') || c == QLatin1Char('S') ||
           c == QLatin1Char('P');
}

struct Simplificadas {
    // Quotas of the simplified regime, deductible lines alone: s1 from income of class B, s2 from
    // income of class I, s3 from the other side's classes C, G and I.
    Moneda s1, s2, s3;
};

void lineaDeducible(AcumuladorCasillas& e, const Asiento& a, const Linea& l) {
    // Regime A reports a quota without a base, so class and sign are not looked at.
    if (a.regimen == QLatin1Char('A')) {
        e[39] += l.cuota;
        return;
    }
    const QChar c = a.clase;
    if (l.base.esNegativa()) {
        // Income entries of classes L and X also arrive here through sumarAsiento's last branch.
        // Their bases are already in boxes 64 and 66, so a negative one must not count as a
        // correction too; a positive one matches no class below.
        if (c != QLatin1Char('L') && c != QLatin1Char('X')) {
            e[40] += l.base;
            e[41] += l.cuota;
        }
        return;
    }
    const auto par = [&](int base, int cuota) {
        e[base] += l.base;
        e[cuota] += l.cuota;
    };
    // A purchase of 100 with a quota of 21 and class F adds to boxes 43 and 22; the same purchase
    // at -100 has already gone to boxes 40 and 41. A class not listed adds nothing.
    if (claseOrdinaria(c)) par(43, 22);
    else if (c == QLatin1Char('I')) par(57, 23);
    else if (c == QLatin1Char('D')) par(58, 24);
    else if (c == QLatin1Char('G')) par(59, 25);
    else if (c == QLatin1Char('B')) par(60, 26);
    else if (c == QLatin1Char('C')) par(61, 38);
}

// The bases reported apart, whatever the line's deductibility.
void basesEspeciales(AcumuladorCasillas& e, const Asiento& a, const Linea& l) {
    // Boxes 64, 66, 65 and 32 are a staging place: Importar303 copies them to page 4, boxes 1, 24,
    // 3 and 2.
    if (a.tipoIG != QLatin1Char('I')) return;
    const QChar c = a.clase;
    if (c == QLatin1Char('L')) e[64] += l.base;
    else if (c == QLatin1Char('X')) e[66] += l.base;
    else if (c == QLatin1Char('K')) e[65] += l.base;
    else if (c == QLatin1Char('H')) e[32] += l.base;
}

// Sends each line of an entry down one of three routes: regime S to the totals in s, income to the
// output boxes, and the rest to lineaDeducible. The special bases are taken before any of these
// tests, so they count for regime S and for lines not marked deductible as well.
void sumarAsiento(AcumuladorCasillas& e, Simplificadas& s, const Asiento& a, const Tramos& t) {
    const bool ingreso = a.tipoIG == QLatin1Char('I');
    const QChar c = a.clase;
    const bool apartada = c == QLatin1Char('X') || c == QLatin1Char('L');
    for (const Linea& l : a.lineas) {
        basesEspeciales(e, a, l);
        if (a.regimen == QLatin1Char('S')) {
            if (ingreso && !apartada && l.deducible) {
                if (c == QLatin1Char('B')) s.s1 += l.cuota;
                else if (c == QLatin1Char('I')) s.s2 += l.cuota;
            }
            if (!ingreso && l.deducible && (c == QLatin1Char('C') || c == QLatin1Char('G') || c == QLatin1Char('I')))
                s.s3 += l.cuota;
            // Simplified-regime lines stop here; apart from the special bases they never reach the
            // page 1 boxes.
            continue;
        }
        if (ingreso && !apartada) {
            if (!l.deducible) continue;
            if (c == QLatin1Char('B')) {
                e[19] += l.base;
                e[20] += l.cuota;
            } else if (c == QLatin1Char('I')) {
                e[29] += l.base;
                e[30] += l.cuota;
            } else if (c == QLatin1Char('H') || c == QLatin1Char('K')) {
            } else if (l.base.esNegativa()) {
                // Negative bases are gathered as corrections whatever their rate, with their
                // surcharge apart, so the rate boxes of lineaDevengada receive no negative
                // amounts.
                e[33] += l.base;
                e[34] += l.cuota;
                if (l.tipoRecargo > Moneda()) {
                    e[35] += l.base;
                    e[36] += l.recargo;
                }
            } else {
                lineaDevengada(e, l, t);
            }
        } else if (l.deducible) {
            lineaDeducible(e, a, l);
        }
    }
}

// Effective rate of a summed quota: 210 over 1000 gives 0.21, times 100 is 21. The base must not
// be zero; the callers test it first.
Moneda porcentaje(Moneda cuota, Moneda base) {
    return shell::RedondearImporte(cuota / base * Moneda::desdeEntero(100));
}

// The boxes of page 1 the year's later layouts add for the new rates.
constexpr int kPrimeraCasillaNueva = 165;
// Also the size of the accumulator in Importar303, so a higher box number needs this raised.
constexpr int kUltimaCasillaNueva = 170;

}  // namespace

FinImportacion Importar303(ArgumentosImportacion& a) {
    forms::FilaDatos contribuyente;
    PeriodoImportacion periodo;
    std::vector<Asiento> asientos;
    Moneda compensacion;
    bool mensual = false;
    const QString clave = a.tipo + a.codigo;

    Fuentes303Simplificado simplificado;
    std::optional<QString> tabla;
    QString modulo = kModuloImportar;
    db::Workspace& ws = baseApl().workspace();
    // Written so that it can run again from the start: modulo, tabla and compensacion are set anew
    // on entry, while tabla follows the reading so that an error report names the right table.
    const int leido = shell::Reintentando(modulo, kRutinaImportar, tabla, [&] {
        // The level before this transaction is noted so that the catch undoes what was opened here
        // and leaves any outer transaction alone.
        const int nivel = ws.transactionLevel();
        modulo = kModuloImportar;
        tabla = QStringLiteral("Contribuyentes");
        ws.beginTrans();
        try {
            contribuyente = LeerContribuyente(a.codigo);
            mensual = contribuyente.texto(QStringLiteral("IVAMensual")) == QStringLiteral("Sí");
            periodo = PeriodoDeImportacion(a.periodo, mensual);
            compensacion = Moneda();
            // The first period has no earlier return in this year; its amount comes from
            // compensacionAnterior after the transaction.
            if (!periodo.primero() && periodo.valido()) {
                tabla = QStringLiteral("Liquidaciones");
                const QStringList anterior{periodo.anterior};
                const Moneda resultado =
                    SumaLiquidaciones(baseApl(), clave, QStringLiteral("303E"), anterior, 4, {34}, Signo::Negativo)
                        .value_or(Moneda());
                const Moneda pendiente =
                    SumaLiquidaciones(baseApl(), clave, QStringLiteral("303E"), anterior, 4, {15}, Signo::Positivo)
                        .value_or(Moneda());
                // A negative result in box 34 becomes a positive credit, and the amount still
                // pending in box 15 is added: -500 and 200 give 700.
                compensacion = -resultado + pendiente;
            }
            tabla = QStringLiteral("Movimientos");
            asientos = periodo.valido() ? leerAsientos(a.codigo, periodo) : std::vector<Asiento>();
            if (!mensual && periodo.valido())
                LeerSimplificado303(a.codigo, clave, periodo.trimestreDelAnio(), simplificado, tabla, modulo);
            ws.commitTrans();
        } catch (...) {
            // Closed before the error is reported; the report names what was read.
            while (ws.transactionLevel() > nivel) ws.rollback();
            throw;
        }
    });
    if (leido != shell::kHecho) return FinImportacion::Abandonada;
    // Runs once the transaction above is over, as it opens and closes a second database in the
    // same workspace.
    if (periodo.primero()) compensacion = compensacionAnterior(clave);

    AcumuladorCasillas e(kUltimaCasillaNueva);
    Simplificadas s;
    // Box 31 is borrowed to carry the compensation to page 4, as box 32 is for class H.
    e[31] = compensacion;
    const int mes = periodo.ultimoMes();
    const Tramos tramos{mes >= 9, mes >= 10};
    for (const Asiento& x : asientos) sumarAsiento(e, s, x, tramos);

    // The 10 % and 21 % rates are recalculated from the summed base and quota, replacing the
    // nominal rate the lines left there.
    if (!e[4].esCero()) e[5] = porcentaje(e[6], e[4]);
    if (!e[1].esCero()) e[2] = porcentaje(e[3], e[1]);
    if (!e[10].esCero() && e[11].esCero()) e[11] = porcentaje(e[12], e[10]);

    ImpresoAbierto copia = a.impreso;
    e.escribir(copia, 1, 1, 89, true);
    e.escribir(copia, 1, kPrimeraCasillaNueva, kUltimaCasillaNueva, true);
    EscribirFirma(copia, a.modelo, contribuyente, {}, a.participacion, QDate());
    // Must follow the writing of boxes 1 to 89, which puts the borrowed boxes 31 and 32 on page 1;
    // this blanks them before their amounts go to page 4.
    EscribirTexto(copia, 1, 31, QString());
    EscribirTexto(copia, 1, 32, QString());

    // The 390 import reads these same page 4 boxes back from the stored returns, so their numbers
    // are shared with sumarLiquidaciones.
    EscribirNumero(copia, 4, 12, e[31].aDouble());
    EscribirNumero(copia, 4, 2, e[32].aDouble());
    EscribirNumero(copia, 4, 1, e[64].aDouble());
    EscribirNumero(copia, 4, 24, e[66].aDouble());
    EscribirNumero(copia, 4, 3, e[65].aDouble());

    // A monthly filer's mark is the form's own (box 94 copies it from the taxpayer); box 65
    // holds the export bases, so the import only ends here.
    if (mensual) {
        a.impreso = std::move(copia);
        return FinImportacion::Completa;
    }
    if (periodo.valido())
        EscribirSimplificado303(copia, simplificado, periodo.trimestreDelAnio(),
                                contribuyente.texto(QStringLiteral("Discapacidad")).toDouble(), s.s1, s.s2, s.s3);
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
