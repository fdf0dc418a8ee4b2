/*
 * Works out what an instalment takes from the quarters before it: TrimestreDe fixes the quarter
 * and the storage key, and suma and valor use them to read earlier returns for
 * NegativosPendientes. The remaining functions pick a value by threshold, flag or postal code, or
 * show a notice, without reading the database.
 */
#include "import/fraccionados.h"

#include "platform/ui/dialogos.h"

namespace tesmira::import {

QStringList TrimestreFraccionado::anteriores() const {
    QStringList r;
    for (int k = 1; k < q; ++k) r << QString::number(k);
    return r;
}

Moneda TrimestreFraccionado::suma(int casilla, Signo signo) const {
    if (q <= 1) return Moneda();
    return SumaLiquidaciones(baseApl(), clave, modelo, anteriores(), 1, {casilla}, signo, Modelo::TresPrimeros)
        .value_or(Moneda());
}

std::optional<Moneda> TrimestreFraccionado::valor(const QString& tipo, int casilla) const {
    return SumaLiquidaciones(baseApl(), clave, modelo, {tipo}, 1, {casilla}, Signo::Cualquiera, Modelo::TresPrimeros);
}

TrimestreFraccionado TrimestreDe(const forms::ArgumentosImportacion& a) {
    TrimestreFraccionado t;
    t.modelo = a.modelo;
    t.clave = a.tipo + a.nif;
    const PeriodoImportacion p = PeriodoDeImportacion(a.periodo, false);
    // Anything but a quarter leaves q at 0, which suma and NegativosPendientes treat like the
    // first quarter.
    if (p.valido() && p.trimestre >= 1 && p.trimestre <= 4) t.q = p.trimestre;
    return t;
}

Moneda NegativosPendientes(const TrimestreFraccionado& t, int casillaResultado, int casillaCompensada, Moneda neto) {
    if (t.q <= 1) return Moneda();
    if (t.q == 4 && !t.valor(QStringLiteral("3"), casillaResultado)) return Moneda();
    // Negative results come back with their sign, hence the minus: -300 with 50 already offset
    // gives 300 - 50 = 250, then cut to 200 when neto is 200.
    Moneda r = -t.suma(casillaResultado, Signo::Negativo) - t.suma(casillaCompensada, Signo::Cualquiera);
    if (r.esNegativa()) r = Moneda();
    if (r > neto && neto > Moneda()) r = neto;
    if (neto.esNegativa()) r = Moneda();
    return r;
}

Minoracion MinoracionRendimiento(Moneda n) {
    // Tested from both ends inwards, so the last return covers what is left: 9,000.00 gives 100,
    // 9,000.01 gives 75, 10,000.01 gives 50 and 12,000.01 nothing.
    if (n >= Moneda::desdeCentimos(1200001)) return {Moneda(), 0};
    if (n < Moneda::desdeCentimos(900001)) return {Moneda::desdeEntero(100), 1};
    if (n > Moneda::desdeEntero(11000)) return {Moneda::desdeEntero(25), 4};
    if (n > Moneda::desdeEntero(10000)) return {Moneda::desdeEntero(50), 3};
    return {Moneda::desdeEntero(75), 2};
}

void AvisarSinRendimientoAnterior(const QString& pantalla, const QString& blancos) {
    ui::informar(QStringLiteral("No ha informado el rdto. neto de la actividad del ejercicio anterior en la pantalla "
                                "de datos de %1.\r\rEl programa aplicara la minoración del art. 110.3 c) del "
                                "reglamento.%2")
                     .arg(pantalla, blancos),
                 QStringLiteral("Importación"));
}

std::optional<LimiteVivienda> LimiteDeVivienda(const QString& f) {
    if (f == QStringLiteral("Sí")) return LimiteVivienda{Moneda::desdeCentimos(66014), Moneda::desdeCentimos(3300720)};
    if (f == QLatin1String("GE")) return LimiteVivienda{Moneda::desdeEntero(440), Moneda::desdeEntero(22000)};
    return std::nullopt;
}

bool EsCeutaMelilla(const QString& codigoPostal) {
    // The zeros guarantee two characters: a lone "5" becomes "50" and does not match.
    const QString cp = (codigoPostal + QStringLiteral("00000")).left(2);
    return cp == QLatin1String("51") || cp == QLatin1String("52");
}

}  // namespace tesmira::import
