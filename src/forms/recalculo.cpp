/*
 * Recalculates the cells of an open return. RecalcularModelo walks pages and slots in order and
 * sends each calculation, by its class letter, to a default, a taxpayer data field, a formula or a
 * numbered function. Results go straight into the cells, so a calculation reads the new values of
 * cells visited before it and the earlier values of those still to come. The numbered functions
 * take their boxes from an argument list, and some also write to other boxes. Errors travel as
 * exceptions up to RecalcularModelo, where the user can retry the cell or end the pass.
 */
#include "forms/recalculo.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "forms/calculos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

namespace {

constexpr long kErrSubindice = 9;

// Uses the same RedondearImporte that function 4 applies to its Moneda, so the numbered functions
// round by one rule.
double centimos(double x) { return shell::RedondearImporte(Moneda::desdeDouble(x)).aDouble(); }

// The comma-separated arguments after the code; error 9 when one is missing.
class Argumentos {
public:
    // Blank pieces are dropped and do not hold a position: in "a,,b" the second argument is "b".
    explicit Argumentos(const QString& lista) {
        for (const QString& p : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) piezas_.push_back(p.trimmed());
    }
    int cuantos() const { return static_cast<int>(piezas_.size()); }
    // Returns a reference into piezas_, valid while this object lives. The message counts
    // arguments from 1, the code from 0.
    const QString& texto(int i) const {
        if (i < 0 || i >= cuantos())
            throw shell::ErrorApl(kErrSubindice, QStringLiteral("Subíndice fuera del intervalo: argumento %1").arg(i + 1));
        return piezas_[i];
    }
    ReferenciaCasilla ref(int i) const { return ReferenciaCasilla::argumento(texto(i)); }

private:
    std::vector<QString> piezas_;
};

struct Llamada {
    QString codigo;
    Argumentos args;
    QString trasBarra;  // the text after the first "|", "" without one
    bool conBarra = false;
};

// Only the part before the bar is split at commas, so the text after it keeps its own. "5,a,b|c,d"
// gives code "5", arguments "a" and "b", and trasBarra "c,d". conBarra tells a missing bar from
// one with nothing after it.
Llamada partir(const QString& cuerpo) {
    const qsizetype barra = cuerpo.indexOf(QLatin1Char('|'));
    const QString antes = barra >= 0 ? cuerpo.left(barra) : cuerpo;
    const qsizetype coma = antes.indexOf(QLatin1Char(','));
    Llamada l{coma >= 0 ? antes.left(coma).trimmed() : antes.trimmed(),
              Argumentos(coma >= 0 ? antes.mid(coma + 1) : QString()), QString(), barra >= 0};
    if (barra >= 0) l.trasBarra = cuerpo.mid(barra + 1);
    return l;
}

double num(const ImpresoAbierto& im, const ReferenciaCasilla& r) { return im.numero(r.hoja, r.casilla); }

// A reference without a cell is ignored. Only ValorNume changes, so an "F" mark in ValorAlfa
// stays.
void ponerNumero(ImpresoAbierto& im, const ReferenciaCasilla& r, double v) {
    if (CampoImpreso* c = im.celda(r.hoja, r.casilla)) c->ValorNume = v;
}

// A fourth argument that adds only when its page is 1 or more.
double sumandoOpcional(const ImpresoAbierto& im, const Argumentos& a, int i) {
    // The argument itself must be present, since ref throws without it; page 0 is the way to say
    // there is nothing to add.
    const ReferenciaCasilla r = a.ref(i);
    return r.hoja >= 1 ? num(im, r) : 0.0;
}

bool ultimoPeriodo(const ImpresoAbierto& im, const Argumentos& a) {
    const ReferenciaCasilla ra = a.ref(0), rb = a.ref(1);
    // The period is spread over two boxes, "4" and "T" or "1" and "2"; an extra blank in either
    // makes the test false.
    const QString p = im.texto(ra.hoja, ra.casilla) + im.texto(rb.hoja, rb.casilla);
    return p == QLatin1String("4T") || p == QLatin1String("12");
}

QString periodoParaT(const ContextoImpreso& ctx) {
    const QString& p = ctx.Periodo;
    // For the 349, "A" becomes "0A" and "2" becomes "2T"; a two-character period passes unchanged.
    if (ctx.EtiquetaModelo == QLatin1String("T349") && p.size() == 1)
        return p == QLatin1String("A") ? QStringLiteral("0A") : p + QLatin1Char('T');
    return p;
}

// A "D=" default in the pass.
void aplicarDefecto(ImpresoAbierto& im, const ContextoImpreso& ctx, CampoImpreso& c, const QString& cuerpo) {
    // The first character picks the rule. T and X, and 1 and 2 for the T110, overwrite the cell on
    // each pass; % respects a typed-over cell; the others fill only a cell that shows nothing.
    const QChar k = cuerpo.isEmpty() ? QChar() : cuerpo.at(0);
    if (k == QLatin1Char('T')) {
        AsignarValorCampo(c, periodoParaT(ctx));
        return;
    }
    if (k == QLatin1Char('X')) {
        AsignarValorCampo(c, CalcularMarcaX(im, cuerpo));
        return;
    }
    if (k == QLatin1Char('%')) {
        // The "F" mark keeps the cell's present number, so this percentage is not replaced by its
        // default.
        if (im.ActividadCeutaMelilla == 1 && cuerpo == QLatin1String("%01003N0,2")) {
            c.ValorAlfa = QStringLiteral("F");
            return;
        }
        const Moneda v = CalcularPorcentajeDefecto(im, cuerpo);
        // A typed-over cell keeps its number, stored again: a 0 loses the mark
        // and takes the default like any cell the user did not type.
        if (c.ValorAlfa == QLatin1String("F")) AsignarValorCampo(c, c.ValorNume);
        if (c.ValorAlfa != QLatin1String("F")) AsignarValorCampo(c, v.aDouble());
        return;
    }
    const QString mostrado = FormatearCampo(c);
    const bool t110 = ctx.EtiquetaModelo == QLatin1String("T110");
    const QString& p = ctx.Periodo;
    // Two cells share the period: "03" gives "0" here and "3" in the "2" case below, while "2"
    // gives "2" and "T".
    if (k == QLatin1Char('1') && t110) {
        AsignarValorCampo(c, p.size() == 1 ? p : p.left(1));
        return;
    }
    if (k == QLatin1Char('2') && t110) {
        AsignarValorCampo(c, p.size() == 1 ? QStringLiteral("T") : p.right(1));
        return;
    }
    if (!mostrado.isEmpty()) {
        // A cell that shows something keeps it, stored again.
        AsignarValorCampo(c, mostrado);
        return;
    }
    // M, D, Z and E take their value from today's date; another body is itself the default text.
    const QDate hoy = ctx.hoy();
    if (k == QLatin1Char('M'))
        AsignarValorCampo(c, shell::MesEnLetra(hoy.month()));
    else if (k == QLatin1Char('D'))
        AsignarValorCampo(c, QString::number(hoy.day()));
    else if (k == QLatin1Char('Z'))
        AsignarValorCampo(c, QString::number(hoy.month()));
    else if (k == QLatin1Char('E'))
        AsignarValorCampo(c, ObtenerAñoDefecto(cuerpo.isEmpty() ? QChar() : cuerpo.back(), hoy));
    else
        AsignarValorCampo(c, cuerpo);
}

void redibujarCampo(DibujoCampos& d, const CampoImpreso& c, int x, int y) {
    // Wiping first keeps the old value from showing under the new one. The white box reaches 15
    // units beyond the cell at the top and on the right.
    d.cajaBlanca(x + c.PCurrX, y + c.PCurrY - 15, x + c.PCurrX + c.PAncho + 15, y + c.PCurrY + c.PAlto);
    d.color(AsignarColorCampo(c));
    d.imprimirCampo(c, x, y);
}

bool empiezaPor(const QString& cuerpo, const char* codigo) { return cuerpo.startsWith(QLatin1String(codigo)); }

// One cell of the pass.
void recalcularCampo(ImpresoAbierto& im, const ContextoImpreso& ctx, CampoImpreso& c, const CalculoCompilado& k,
                     bool esInicio) {
    switch (k.clase) {
    case 'D': aplicarDefecto(im, ctx, c, k.cuerpo); break;
    case 'C':
        // Without a condition, the data field only fills a cell that shows nothing. With one after
        // "|", it is worked out on each pass, because the boxes it tests may have changed.
        if (k.cuerpo.contains(QLatin1Char('|')) || FormatearCampo(c).isEmpty())
            AsignarValorCampo(c, CalcularCampoDato(im, ctx, c.NumCar, k.cuerpo));
        break;
    case 'F': c.ValorNume = CalcularFormular(im, k, c.TipoCampo); break;
    case 'E':
        // For these two functions the cell where the pass starts is left alone, so its present
        // value feeds the rest of the pass instead of being replaced.
        if (esInicio && (empiezaPor(k.cuerpo, "003") || empiezaPor(k.cuerpo, "052"))) break;
        // Functions 0, 99 and 999 produce text and the others a number, so each result goes to its
        // own member of the cell.
        if (k.funcion == 0 || k.funcion == 99 || k.funcion == 999)
            c.ValorAlfa = CalcularFuncionAlfa(im, ctx, k.cuerpo);
        else
            c.ValorNume = CalcularFuncionNumerica(im, ctx, k.cuerpo);
        break;
    default: break;
    }
}

}  // namespace

// Pages count from 1 and slots from 0. The first page starts at slotInicio and later ones at slot
// 0; an empty slot ends a page. Only the first page visited can be redrawn, and `redibujar` is
// false on return.
void RecalcularModelo(ImpresoAbierto& impreso, const ContextoImpreso& ctx, int hojaInicio, int slotInicio,
                      bool& redibujar, DibujoCampos* destino, int x, int y) {
    for (int p = std::max(hojaInicio, 1); p <= impreso.numHojas(); ++p) {
        HojaImpreso& h = impreso.Hojas[p - 1];
        int s = p == hojaInicio ? std::max(slotInicio, 0) : 0;
        for (; s < kSlotsVisitados && !h.Campos[s].vacio(); ++s) {
            CampoImpreso& c = h.Campos[s];
            if (!c.tieneCalculo()) continue;
            // Repeats the same cell for as long as the user chooses to retry. Another answer ends
            // the pass, and the cells already calculated keep their new values.
            for (;;) {
                try {
                    // Fetched inside the try, so an error in obtaining the calculation is handled
                    // like one in running it.
                    const CalculoCompilado* k = impreso.calculo(c);
                    recalcularCampo(impreso, ctx, c, *k, p == hojaInicio && s == slotInicio);
                    break;
                } catch (...) {
                    const int r = shell::TratarError(QStringLiteral("Recalcular modelo"), QString(),
                                                     shell::errorDe(std::current_exception()), QString());
                    if (r != shell::kErrorReintentar) {
                        redibujar = false;
                        if (destino) destino->color(kColorAzul);
                        return;
                    }
                }
            }
            if (redibujar && destino) redibujarCampo(*destino, c, x, y);
        }
        redibujar = false;
    }
    redibujar = false;
    // redibujarCampo changes the colour for each cell, so both ways out set it back to blue.
    if (destino) destino->color(kColorAzul);
}

QString CalcularCampoDato(const ImpresoAbierto& impreso, const ContextoImpreso& ctx, int numCar,
                          const QString& cuerpoIn) {
    QString cuerpo = cuerpoIn;
    if (cuerpo == QLatin1String("098")) {
        // "098" is the full name, "Apellido1 Apellido2, Nombre". When Nombre is blank, Apellido1
        // is used alone, with its first comma turned into a blank.
        const FilaDatos& f = ctx.Contribuyente;
        const QString nombre = f.texto(QStringLiteral("Nombre"));
        if (nombre.trimmed().isEmpty()) {
            QString a = f.texto(QStringLiteral("Apellido1"));
            const qsizetype coma = a.indexOf(QLatin1Char(','));
            if (coma >= 0) a[coma] = QLatin1Char(' ');
            return a;
        }
        return f.texto(QStringLiteral("Apellido1")) + QLatin1Char(' ') + f.texto(QStringLiteral("Apellido2")) +
               QStringLiteral(", ") + nombre;
    }
    const QString& et = ctx.EtiquetaModelo;
    if (et.size() > 3) {
        // Skips the leading letter, so "T303" gives "303". For these models the four codes below
        // are answered here and never looked up as columns.
        const QString m = et.mid(1, 3);
        if (m == QLatin1String("303") || m == QLatin1String("340") || m == QLatin1String("115")) {
            const bool trimestral = ctx.ivaTrimestral();
            const QString periodo = ctx.Seleccion.section(QLatin1Char(','), 1, 1);
            if (cuerpo == QLatin1String("65")) return ctx.ivaMensual() ? QStringLiteral("X") : QString();
            if (cuerpo == QLatin1String("66")) return trimestral ? QStringLiteral("X") : QString();
            // Codes 45 and 46 are the two characters of the period: quarter "2" gives "2" and "T",
            // month "11" gives "1" and "1", and month "5" gives "0" and "5".
            if (cuerpo == QLatin1String("45")) {
                if (trimestral) return periodo;
                return periodo.size() < 2 ? QStringLiteral("0") : periodo.left(1);
            }
            if (cuerpo == QLatin1String("46")) {
                if (trimestral) return QStringLiteral("T");
                return periodo.size() == 1 ? periodo : periodo.mid(1, 1);
            }
        }
    }
    const qsizetype barra = cuerpo.indexOf(QLatin1Char('|'));
    if (barra >= 0) {
        // The text after the bar is a condition, passed as a mark whose sign is "*"; getting
        // something other than "*" back means it does not hold and the cell stays empty.
        if (CalcularMarcaX(impreso, QStringLiteral("*") + cuerpo.mid(barra + 1)) != QLatin1String("*"))
            return QString();
        cuerpo = cuerpo.left(barra);
    }
    const FilaDatos& fila = ctx.declarante();
    QString valor;
    if (cuerpo.contains(QLatin1Char('+'))) {
        // Pieces are column names, except that one starting with "@" is literal text: "A+@, +B"
        // gives column A, a comma with a blank, and column B.
        for (const QString& pieza : cuerpo.split(QLatin1Char('+'))) {
            if (pieza.startsWith(QLatin1Char('@')))
                valor += pieza.mid(1);
            else
                valor += fila.texto(pieza);
        }
    } else {
        valor = fila.texto(cuerpo);
    }
    // Cut before trimming, so leading blanks count towards the length. The max matters because
    // left returns the whole text for a negative length.
    return valor.left(std::max(numCar, 0)).trimmed();
}

QString TextoCuentaDeclarante(const ContextoImpreso& ctx) {
    const FilaDatos& f = ctx.declarante();
    // The blanks between the five parts are there even when the parts are empty, so a missing
    // account is four blanks and not ""; trim before testing for one.
    return QStringList{f.texto(QStringLiteral("BancoIBAN")), f.texto(QStringLiteral("BancoEntidad")),
                       f.texto(QStringLiteral("BancoOficina")), f.texto(QStringLiteral("BancoDC")),
                       f.texto(QStringLiteral("BancoCuenta"))}
        .join(QLatin1Char(' '));
}

QString CalcularFuncionAlfa(const ImpresoAbierto& impreso, const ContextoImpreso& ctx, const QString& cuerpo) {
    const qsizetype coma = cuerpo.indexOf(QLatin1Char(','));
    const QString codigo = (coma >= 0 ? cuerpo.left(coma) : cuerpo).trimmed();
    const Argumentos a(coma >= 0 ? cuerpo.mid(coma + 1) : QString());
    if (codigo == QLatin1String("000")) {
        const ReferenciaCasilla r = a.ref(0);
        return impreso.texto(r.hoja, r.casilla);
    }
    if (codigo == QLatin1String("099")) {
        const ReferenciaCasilla r = a.ref(0);
        // An amount of 0 or less has no payment text. The account is tested next, so domiciliapago
        // counts only when there is one.
        if (impreso.numero(r.hoja, r.casilla) <= 0) return QString();
        if (TextoCuentaDeclarante(ctx).trimmed().isEmpty()) return QStringLiteral("Efectivo");
        return ctx.Contribuyente.texto(QStringLiteral("domiciliapago")) == QStringLiteral("Sí")
                   ? QStringLiteral("Domicilia pago")
                   : QStringLiteral("Adeudo en cuenta");
    }
    if (codigo == QLatin1String("999")) {
        // The first argument is the condition text and not a box; as arguments are split at
        // commas, it cannot contain one.
        const QString condicion = a.texto(0);
        const ReferenciaCasilla r = a.ref(1);
        if (CalcularMarcaX(impreso, QStringLiteral("*") + condicion) != QLatin1String("*")) return QString();
        const QString propio = impreso.texto(r.hoja, r.casilla);
        // A text already in the box wins over the account on file, so recalculating does not
        // replace it.
        if (!propio.trimmed().isEmpty()) return propio;
        return TextoCuentaDeclarante(ctx);
    }
    return QString();
}

double CalcularFuncionNumerica(ImpresoAbierto& im, const ContextoImpreso& ctx, const QString& cuerpo) {
    const Llamada l = partir(cuerpo);
    const Argumentos& a = l.args;
    bool ok = false;
    const int codigo = l.codigo.toInt(&ok);
    // toInt ignores leading zeros, so "003" selects case 3; a code that is not a number gives 0.
    if (!ok) return 0;
    const QString trimestre4 = ctx.Contribuyente.texto(QStringLiteral("IvaTrimestre4"));
    const QString& periodo = ctx.Periodo;
    switch (codigo) {
    case 1: {
        const double v = num(im, a.ref(0));
        if (v >= 0) return 0;
        // Cases 1 and 2 share out a negative result, returned as positive. For a quarterly
        // taxpayer, -120 in quarter 2 gives 120 here; in quarter 4 it gives 120 here with "C", or
        // 120 in case 2 with "D". Monthly taxpayers follow the letter in each period.
        const bool compensa = trimestre4 == QLatin1String("C") && (ctx.ivaMensual() || periodo == QLatin1String("4"));
        const bool trimestralNoUltimo = ctx.ivaTrimestral() && periodo != QLatin1String("4");
        return compensa || trimestralNoUltimo ? std::fabs(v) : 0.0;
    }
    case 2: {
        const double v = num(im, a.ref(0));
        if (v < 0 && trimestre4 == QLatin1String("D") && (ctx.ivaMensual() || periodo == QLatin1String("4")))
            return std::fabs(v);
        return 0;
    }
    case 3: {
        // The first box is open for typing only while the boxes after it are 0. Once one of them
        // is not, it is locked and the result is the formula's or, without a formula, the value it
        // already had. With none, its number is reset to 0.
        const ReferenciaCasilla ra = a.ref(0);
        CampoImpreso* celdaA = im.celda(ra.hoja, ra.casilla);
        if (celdaA) celdaA->Accesible = true;
        QString formula;
        if (l.conBarra) {
            formula = l.trasBarra.trimmed();
            if (formula.startsWith(QLatin1String("F="))) formula = formula.mid(2);
        }
        bool algunoNoCero = false;
        double r = 0;
        for (int i = 1; i < a.cuantos(); ++i) {
            if (num(im, a.ref(i)) == 0) continue;
            algunoNoCero = true;
            if (celdaA) celdaA->Accesible = false;
            if (!formula.isEmpty()) r = CalcularFormular(im, formula, QStringLiteral("N"));
        }
        if (!algunoNoCero) {
            if (celdaA) celdaA->ValorNume = 0;
            return 0;
        }
        if (formula.isEmpty()) return celdaA ? celdaA->ValorNume : 0.0;
        return r;
    }
    case 4: {
        // Reading the fifth argument first makes a short list throw before a box is written.
        if (a.cuantos() < 5) a.texto(4);
        const Moneda importe = Moneda::desdeDouble(num(im, a.ref(0)));
        Moneda base, cuota, tipo;
        BuscarTramoEscala(im.EscalaImpreso, importe, base, cuota, tipo);
        const Moneda resto = importe - base;
        // If the bracket for 15000 has base 12000, quota 2000 and rate 24, the four boxes get
        // 2000, 3000, 24 and 720, and the function returns 12000.
        ponerNumero(im, a.ref(1), cuota.aDouble());
        ponerNumero(im, a.ref(2), resto.aDouble());
        ponerNumero(im, a.ref(3), tipo.aDouble());
        ponerNumero(im, a.ref(4), shell::RedondearImporte(resto * tipo / Moneda::desdeEntero(100)).aDouble());
        return base.aDouble();
    }
    case 5: {
        // Counts boxes whose text is not blank. The boxes listed after a bar receive the same
        // count.
        int n = 0;
        for (int i = 0; i < a.cuantos(); ++i) {
            const ReferenciaCasilla r = a.ref(i);
            if (!im.texto(r.hoja, r.casilla).trimmed().isEmpty()) ++n;
        }
        if (l.conBarra) {
            const Argumentos destinos(l.trasBarra);
            for (int j = 0; j < destinos.cuantos(); ++j) ponerNumero(im, destinos.ref(j), n);
        }
        return n;
    }
    case 6:
    case 12: {
        double c = num(im, a.ref(2));
        // An empty factor counts as 1: 500 less 200 gives 300, and with a factor of 0.5 gives 150.
        if (c == 0) c = 1;
        return centimos((num(im, a.ref(0)) - num(im, a.ref(1))) * c);
    }
    case 7: {
        // Rounded before the factor and again after it. 1000 less 200 at 21 percent gives 168, a
        // factor of 0.5 makes it 84, and the optional box is added last. A factor of 0 is skipped.
        double x = centimos((num(im, a.ref(0)) - num(im, a.ref(4))) * num(im, a.ref(1)) / 100);
        const double c = num(im, a.ref(2));
        if (c != 0) x = centimos(x * c);
        return x + sumandoOpcional(im, a, 3);
    }
    case 8: return std::max(num(im, a.ref(0)), num(im, a.ref(1)));
    case 9: {
        const QString selector = a.texto(1);
        // The second argument is used for its box number, its last three characters, and not for
        // its value. Box 16 gets the amount with "C" and box 17 with "D", so one of the two at
        // most is filled. -500, 0, 100 and 0 in the other arguments give 400.
        const int casilla = selector.right(3).toInt();
        if ((casilla == 16 && trimestre4 == QLatin1String("C")) || (casilla == 17 && trimestre4 == QLatin1String("D")))
            return Moneda::desdeDouble(-num(im, a.ref(0)) + num(im, a.ref(2)) - num(im, a.ref(3)) - num(im, a.ref(4)))
                .aDouble();
        return 0;
    }
    // Only the 18 percent is rounded, and the result stops at 0: 1000 less 50 gives 130, less 200
    // gives 0.
    case 10: return std::max(0.0, centimos(num(im, a.ref(0)) * 0.18) - num(im, a.ref(1)));
    case 11: {
        double x = num(im, a.ref(0)) - num(im, a.ref(1));
        // The third box reduces a positive difference down to 0 at most: 200 less 50 gives 150,
        // less 250 gives 0. A negative difference is returned untouched.
        if (x > 0) {
            const double c = num(im, a.ref(2));
            x = c >= x ? 0 : x - c;
        }
        return x;
    }
    case 13: {
        // Same steps as case 7 without the box subtracted first, so the optional box is again
        // added after the rounding.
        double x = centimos(num(im, a.ref(0)) * num(im, a.ref(1)) / 100);
        const double c = num(im, a.ref(2));
        if (c != 0) x = centimos(x * c);
        return x + sumandoOpcional(im, a, 3);
    }
    case 50: {
        // Cases 50 and 51 complement each other: this one gives 0 in the last period of the year
        // and 51 gives 0 in the others. Here 1000 less 400, times 0.5, at 20 percent gives 60.
        if (ultimoPeriodo(im, a)) return 0;
        double x = num(im, a.ref(2)) - num(im, a.ref(3));
        const double e = num(im, a.ref(4));
        if (e > 0) x *= e;
        const double u = num(im, a.ref(5)) / 100;
        return u == 0 ? 0.0 : centimos(x * u);
    }
    case 51: {
        if (!ultimoPeriodo(im, a)) return 0;
        const double x = num(im, a.ref(2)) - (num(im, a.ref(3)) + num(im, a.ref(4)));
        const double f = num(im, a.ref(5));
        // A factor of 0 means none here, whereas an empty percentage in case 50 makes the result
        // 0.
        return f == 0 ? centimos(x) : centimos(x * f);
    }
    case 52: {
        const ReferenciaCasilla r = a.ref(0);
        // With this box blank, the referenced box is cleared along with the result.
        if (im.texto(5, 57).trimmed().isEmpty()) {
            ponerNumero(im, r, 0);
            return 0;
        }
        // Before the last period, or when no accumulated amount is held, the box keeps its present
        // value.
        if ((periodo != QLatin1String("4") && periodo != QLatin1String("12")) ||
            im.ImporteAcumulado303 == Moneda::desdeEntero(kSinAcumulado303))
            return num(im, r);
        // One 3 among these boxes is enough. An accumulated 9000 with 1000, 500 and 0 in the
        // arguments gives 10500; without a 3 the box goes back to 0.
        if (im.numero(5, 58) == 3 || im.numero(5, 61) == 3 || im.numero(5, 64) == 3)
            return (im.ImporteAcumulado303 + Moneda::desdeDouble(num(im, a.ref(1))) +
                    Moneda::desdeDouble(num(im, a.ref(2))) + Moneda::desdeDouble(num(im, a.ref(3))))
                .aDouble();
        ponerNumero(im, r, 0);
        return 0;
    }
    default: return 0;
    }
}

}  // namespace tesmira::forms
