#pragma once
// What the income-tax instalments (130 and 131) share: the quarter, the earlier
// quarters stored in Liquidaciones under the filer's own key, the negative
// results still to offset, the previous year's yield reduction and the housing
// deduction's limits.
#include <optional>

#include <QString>
#include <QStringList>

#include "forms/enlaces_impreso.h"
#include "import/marco.h"

namespace tesmira::import {

struct TrimestreFraccionado {
    int q = 0;             // 1..4; 0 when the period is no quarter
    QString modelo;        // "130" or "131"
    QString clave;         // kind + NIF: the partner's own returns for a partner
    QStringList anteriores() const;  // the earlier quarters as stored ("1", "2" ...)
    // Sum of a page-1 box over the earlier quarters (0 in quarter 1, or when none is stored).
    Moneda suma(int casilla, Signo signo) const;
    // The box of one quarter; nullopt when the quarter holds no such box.
    std::optional<Moneda> valor(const QString& tipo, int casilla) const;
};
TrimestreFraccionado TrimestreDe(const forms::ArgumentosImportacion& a);

// Negative results of the earlier quarters still to be offset against `neto`:
// what their result box left below 0, less what their offset box already took;
// never above `neto`, 0 when `neto` is negative, and 0 in the fourth quarter when
// the third is not stored.
Moneda NegativosPendientes(const TrimestreFraccionado& t, int casillaResultado, int casillaCompensada, Moneda neto);

// The previous year's net yield as the reduction's percentage and its band (1..4,
// 0 above the last).
struct Minoracion {
    Moneda importe;
    int tramo = 0;
};
Minoracion MinoracionRendimiento(Moneda netoAnterior);
// Said when the previous year's yield is 0 (the reduction then is the highest);
// `pantalla` names where the adviser enters it.
void AvisarSinRendimientoAnterior(const QString& pantalla, const QString& blancos);

// The housing deduction's yearly cap and income limit for the mortgage flag; nullopt
// when the flag gives none.
struct LimiteVivienda {
    Moneda maximo, ingresos;
};
std::optional<LimiteVivienda> LimiteDeVivienda(const QString& pagoHipoteca);

// The Ceuta and Melilla postal codes.
bool EsCeutaMelilla(const QString& codigoPostal);

}  // namespace tesmira::import
