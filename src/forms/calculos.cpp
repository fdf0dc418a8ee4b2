/*
 * Evaluates the formulas, marks, percentages and year defaults of form cells, stores values by
 * cell type, looks amounts up in a bracket scale and gives display text and colour. The evaluators
 * read cells through ImpresoAbierto and return a result without storing it; storing goes through
 * AsignarValorCampo, whose numeric branch ends in guardarNumero. Formula evaluation and scale
 * loading report failures to the shell's error handler and can repeat, while the mark, percentage
 * and bracket functions throw to their caller. EscalaGraCargar has to fill a scale before
 * BuscarTramoEscala reads it.
 */
#include "forms/calculos.h"

#include <cmath>

#include "platform/db/basedatos.h"
#include "platform/text/formato.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

namespace {

constexpr long kErrSubindice = 9;
constexpr long kErrTipos = 13;

double centimos(double x) { return shell::RedondearImporte(Moneda::desdeDouble(x)).aDouble(); }

// Type letters are case-sensitive: "N" and "n" are separate types with different display patterns.
bool esTipoNumerico(const QString& t) {
    return t == QLatin1String("N") || t == QLatin1String("D") || t == QLatin1String("P") ||
           t == QLatin1String("X") || t == QLatin1String("n");
}

bool esTipoTexto(const QString& t) { return t == QLatin1String("A") || t == QLatin1String("F"); }

// One test letter of a mark chain on the referenced cell.
bool cumplePrueba(const ImpresoAbierto& impreso, const ReferenciaCasilla& r, QChar letra) {
    switch (letra.unicode()) {
    case 'X': return !impreso.texto(r.hoja, r.casilla).trimmed().isEmpty();
    case 'B': return impreso.texto(r.hoja, r.casilla).trimmed().isEmpty();
    case 'P': return impreso.numero(r.hoja, r.casilla) > 0;
    case 'N': return impreso.numero(r.hoja, r.casilla) < 0;
    case '0': return impreso.numero(r.hoja, r.casilla) == 0;
    case 'D': return impreso.numero(r.hoja, r.casilla) != 0;
    // An unknown letter counts as a failed test, so CalcularMarcaX answers with a blank.
    default: return false;
    }
}

// Stores a number into a numeric cell by its type, then drops a typed-over
// mark that no longer has a value.
void guardarNumero(CampoImpreso& campo, double v) {
    // "X" cells keep the full double; the other types pass through Moneda and hold only what it
    // can represent.
    if (campo.TipoCampo == QLatin1String("X"))
        campo.ValorNume = v;
    else
        campo.ValorNume = Moneda::desdeDouble(v).aDouble();
    if (campo.tieneCalculo() && campo.ValorAlfa == QLatin1String("F") && campo.ValorNume == 0) {
        campo.ValorAlfa.clear();
    }
}

}  // namespace

double CalcularFormular(const ImpresoAbierto& impreso, const QString& cuerpo, const QString& tipoCampo) {
    // The prefix is put back because compilarCalculo takes the whole formula. Parsing stays
    // outside the retry loop, so a retry evaluates the same parsed terms against the cells.
    return CalcularFormular(impreso, compilarCalculo(QStringLiteral("F=") + cuerpo), tipoCampo);
}

namespace {

double evaluarTerminos(const ImpresoAbierto& impreso, const CalculoCompilado& calculo, const QString& tipoCampo) {
    // Malformed terms are only flagged by the parser and raised here, inside the caller's try, so
    // that they reach the error handler.
    if (!calculo.terminosValidos)
        throw shell::ErrorApl(kErrTipos, QStringLiteral("No coinciden los tipos: fórmula \"%1\"").arg(calculo.cuerpo));
    // Terms apply strictly left to right, without precedence, to a total that starts at 0: +100,
    // +50 and %10 give (100 + 50) * 10 / 100 = 15. A leading * or % therefore leaves 0.
    double r = 0;
    for (const TerminoFormula& t : calculo.terminos) {
        const double v = impreso.numero(t.hoja, t.casilla);
        switch (t.operador) {
        case '+': r += v; break;
        case '-': r -= v; break;
        case '*': r *= v; break;
        case '%': r = r * v / 100; break;
        default: break;
        }
    }
    // The floor at zero applies to "D" cells too, since it comes before the type decides about
    // rounding.
    if (calculo.sinNegativos && r < 0) r = 0;
    if (tipoCampo == QLatin1String("D")) return r;
    return centimos(r);
}

}  // namespace

double CalcularFormular(const ImpresoAbierto& impreso, const CalculoCompilado& calculo, const QString& tipoCampo) {
    for (;;) {
        try {
            return evaluarTerminos(impreso, calculo, tipoCampo);
        } catch (...) {
            const int r = shell::TratarError(QStringLiteral("Calcular formula"), QStringLiteral("Calcular Formular()"),
                                             shell::errorDe(std::current_exception()), std::nullopt);
            if (r != shell::kErrorReintentar) return 0;
        }
    }
}

QString CalcularMarcaX(const ImpresoAbierto& impreso, const QString& cuerpo) {
    QString resto = cuerpo;
    for (;;) {
        if (resto.size() < 7)
            throw shell::ErrorApl(kErrTipos, QStringLiteral("No coinciden los tipos: marca \"%1\"").arg(cuerpo));
        const QChar marca = resto.at(0);
        const ReferenciaCasilla r = ReferenciaCasilla::leer(resto.mid(1, 5));
        if (!cumplePrueba(impreso, r, resto.at(6))) return QStringLiteral(" ");
        // The mark is put back in front so that the next turn finds the same seven-character
        // layout of mark, reference and test letter: "X01026P|01029N" becomes "X01029N". Any other
        // character after the test ends the chain.
        if (resto.size() > 7 && resto.at(7) == QLatin1Char('|'))
            resto = marca + resto.mid(8);
        else
            return QString(marca);
    }
}

Moneda CalcularPorcentajeDefecto(const ImpresoAbierto& impreso, const QString& cuerpo) {
    const ReferenciaCasilla r = ReferenciaCasilla::leer(cuerpo.mid(1, 5));
    const Moneda a = Moneda::desdeDouble(impreso.numero(r.hoja, r.casilla));
    const QString factorTexto = cuerpo.mid(7);
    Moneda factor;
    const qsizetype c = factorTexto.indexOf(QLatin1Char('C'));
    // A factor with a "C" names a cell that holds a percentage, hence the division by 100, while a
    // literal factor is used as it stands. With 1000 in the base cell, a factor cell of 19 gives
    // 1000 * 0.19 = 190.
    if (c >= 0) {
        const ReferenciaCasilla rf = ReferenciaCasilla::leer(factorTexto.mid(c + 1, 5));
        factor = Moneda::desdeDouble(impreso.numero(rf.hoja, rf.casilla) / 100);
    } else {
        const auto f = Moneda::desdeTexto(factorTexto);
        if (!f)
            throw shell::ErrorApl(kErrTipos,
                                  QStringLiteral("No coinciden los tipos: factor \"%1\"").arg(factorTexto));
        factor = *f;
    }
    Moneda b = a * factor;
    // The "N" flag turns a negative product into zero: -1000 at 0.19 gives 0 instead of -190.
    if (cuerpo.size() > 6 && cuerpo.at(6) == QLatin1Char('N') && b.esNegativa()) b = Moneda();
    return shell::RedondearImporte(b);
}

QString ObtenerAñoDefecto(QChar caracter, const QDate& hoy) {
    const QChar c = caracter.toUpper();
    if (c == QLatin1Char('S')) return QString::number(hoy.year());
    if (c == QLatin1Char('0')) return QString::number(kEjercicio);
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
        // The digit is the number of blanks between figures: "1" turns 2024 into "2 0 2 4".
        const QString huecos(c.unicode() - '0', QLatin1Char(' '));
        const QString anio = QString::number(kEjercicio);
        QString r;
        for (qsizetype i = 0; i < anio.size(); ++i) {
            if (i > 0) r += huecos;
            r += anio.at(i);
        }
        return r;
    }
    return QString();
}

QString ObtenerOrigenDato(const ImpresoAbierto& impreso, const CampoImpreso& campo) {
    const CalculoCompilado* k = impreso.calculo(campo);
    if (!k || k->clase != 'C') return QString();
    return k->cuerpo;
}

void PropagarValorDato(ImpresoAbierto& impreso, const QString& cuerpo, const QString& valor) {
    if (cuerpo.contains(QLatin1Char('+'))) return;
    for (int p = 1; p <= impreso.numHojas(); ++p) {
        HojaImpreso& h = impreso.hoja(p);
        // The walk ends at the first empty slot, so the cells of a page must be packed from slot
        // 0; one placed after a gap would not be reached.
        for (int s = 0; s < kSlotsVisitados && !h.Campos[s].vacio(); ++s) {
            CampoImpreso& c = h.Campos[s];
            const CalculoCompilado* k = impreso.calculo(c);
            if (!k || k->clase != 'C' || k->cuerpo != cuerpo) continue;
            // Conversion is done cell by cell, so the same text can be kept as text in one and
            // parsed as a number in another.
            AsignarValorCampo(c, valor);
        }
    }
}

void AsignarValorCampo(CampoImpreso& campo, const QString& valor) {
    if (esTipoTexto(campo.TipoCampo)) {
        campo.ValorAlfa = campo.TipoCampo == QLatin1String("F") ? NormalizarFecha(valor) : valor;
        return;
    }
    if (!esTipoNumerico(campo.TipoCampo)) return;
    const QString t = valor.trimmed();
    if (t.isEmpty()) {
        guardarNumero(campo, 0);
        return;
    }
    // A text that is no number is a type mismatch: the cell keeps its value.
    if (!texto::esNumero(t)) return;
    guardarNumero(campo, texto::valorNumero(t));
}

void AsignarValorCampo(CampoImpreso& campo, double valor) {
    if (esTipoTexto(campo.TipoCampo)) {
        // Text cells get up to 15 significant digits with a decimal comma, 1234.5 as "1234,5". The
        // text overload then stores it, so an "F" cell also tries to read it as a date.
        AsignarValorCampo(campo, QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
        return;
    }
    if (!esTipoNumerico(campo.TipoCampo)) return;
    guardarNumero(campo, valor);
}

void EscalaGraCargar(db::Database& legal, std::vector<TramoEscala>& escala, const QString& modeloE) {
    db::Recordset rs;
    bool abierto = false;
    auto leer = [](const db::Value& v) {
        // The leading zero turns a null or an empty text into "0", while "150" becomes "0150" with
        // the same value.
        const QString t = QStringLiteral("0") + (v.isNull() ? QString() : v.toString());
        const auto m = Moneda::desdeTexto(t);
        if (!m) throw shell::ErrorApl(kErrTipos, QStringLiteral("No coinciden los tipos"));
        return *m;
    };
    const int r = shell::Reintentando(
        QStringLiteral("Rutinas Impreso"), QStringLiteral("EscalaGraCargar()"), QStringLiteral("Escalas"), [&] {
            // A repeated run does not query again: it goes on from the row that failed, because
            // moveNext runs only after a row has been stored. Rows already copied are neither lost
            // nor doubled.
            if (!abierto) {
                rs = legal.openRecordset(QStringLiteral("SELECT * FROM ") + legal.table(QStringLiteral("Escalas")) +
                                             QStringLiteral(" WHERE Modelo = ? ORDER BY Indice"),
                                         {modeloE}, db::RecordsetType::Snapshot);
                abierto = true;
                escala.clear();
            }
            while (!rs.eof()) {
                TramoEscala t;
                t.Base = leer(rs[QStringLiteral("Base")]);
                t.Cuota = leer(rs[QStringLiteral("Cuota")]);
                t.Porcentaje = leer(rs[QStringLiteral("Porcentaje")]);
                escala.push_back(t);
                rs.moveNext();
            }
        });
    (void)r;  // a reading given up keeps the rows copied so far
    // The spare row after the last bracket; a model without rows gets two zero rows.
    escala.push_back(TramoEscala{});
    // BuscarTramoEscala demands at least two rows; with this one, a model without brackets yields
    // zeros instead of error 9.
    if (escala.size() == 1) escala.push_back(TramoEscala{});
    if (rs.isOpen()) rs.close();
}

void BuscarTramoEscala(const std::vector<TramoEscala>& escala, Moneda importe, Moneda& base, Moneda& cuota,
                       Moneda& porcentaje) {
    if (escala.size() < 2)
        throw shell::ErrorApl(kErrSubindice, QStringLiteral("Subíndice fuera del intervalo: escala no cargada"));
    if (importe.esNegativa()) return;
    // The spare last row stays out of the search. An amount at or above the last real base leaves
    // fila at this count and so takes the last real bracket.
    const std::size_t reales = escala.size() - 1;
    std::size_t fila = reales;  // where the walk stopped
    for (std::size_t i = 0; i < reales; ++i) {
        // Relies on ascending bases. With bases 0, 12000 and 20000, an amount of 15000 stops at
        // index 2 and takes row 1; exactly 12000 takes row 1 as well, since the comparison is
        // strict.
        if (escala[i].Base > importe) {
            fila = i;
            break;
        }
    }
    if (fila == 0) {
        // Below the first bracket: there is none to return.
        base = cuota = porcentaje = Moneda();
        return;
    }
    const TramoEscala& t = escala[fila - 1];
    base = t.Base;
    cuota = t.Cuota;
    porcentaje = t.Porcentaje;
}

QString NormalizarFecha(const QString& textoIn) {
    const QString t = textoIn.trimmed();
    static const char* const kPatrones[] = {"dd-mm-yyyy", "dd/mm/yyyy", "ddmmyyyy", "yyyy-mm-dd"};
    for (const char* p : kPatrones) {
        if (auto f = texto::leerFecha(t, QLatin1String(p))) return texto::formatearFecha(*f);
    }
    return textoIn;
}

QString FormatearCampo(const CampoImpreso& campo) {
    const QString& t = campo.TipoCampo;
    QString r;
    if (t == QLatin1String("N") || t == QLatin1String("P")) {
        // Nothing for an amount that shows as zero.
        if (std::fabs(campo.ValorNume) >= 0.005)
            r = texto::formatear(campo.ValorNume, QStringLiteral("#,##0.00"));
    } else if (t == QLatin1String("D")) {
        // Unlike "N" and "P", a "D" cell shows its zero.
        r = texto::formatear(campo.ValorNume, QStringLiteral("0.00"));
    } else if (t == QLatin1String("X")) {
        r = texto::formatear(campo.ValorNume, QStringLiteral("0.00000"));
    } else if (t == QLatin1String("n")) {
        if (std::fabs(campo.ValorNume) >= 0.5) r = texto::formatear(campo.ValorNume, QStringLiteral("0"));
    } else if (t == QLatin1String("F")) {
        r = NormalizarFecha(campo.ValorAlfa);
    } else if (t == QLatin1String("A")) {
        r = campo.ValorAlfa;
    }
    return r.trimmed();
}

unsigned AsignarColorCampo(const CampoImpreso& campo) {
    if ((campo.TipoCampo == QLatin1String("N") || campo.TipoCampo == QLatin1String("P")) && campo.ValorNume < 0)
        return kColorRojo;
    return kColorAzul;
}

}  // namespace tesmira::forms
