#pragma once
// The rows of the entry generators. Daily income spreads one total over the
// working days of a date range: weekday shares, rest days, a small alternating
// random variation, then fitting to the total and splitting each day into base,
// VAT quota and surcharge quota. Periodic entries repeat one amount on a day of
// the ticked months.
#include <functional>
#include <optional>
#include <vector>
#include <QDate>
#include <QString>

#include "entries/calendario_fiestas.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::entries {

// Uniform numbers in [0, 1).
using FuenteAzar = std::function<double()>;
// A generator seeded from the clock, as the window uses it.
FuenteAzar AzarDelReloj();
// The same sequence for the same seed (tests).
FuenteAzar AzarConSemilla(unsigned semilla);

// The variation factor of x: ⌊301·x⌋ / 10000, so 0 … 0,0300 by 0,0001.
Moneda FactorVariacion(double x);

struct FilaGenerada {
    QDate fecha;
    Moneda porcentaje;  // the weekday's share
    Moneda importe;
    Moneda base;
    Moneda cuotaIva;
    Moneda cuotaRecargo;
    Moneda retencion;   // periodic entries only
    // Depreciation entries: each row names its good and supplier.
    std::optional<QString> comentario;
    std::optional<QString> nif;
};

// Fits base and quotas to `importe` for the rates given: base := importe / d,
// then cent steps (at most 19 either way) until base + quotas meet the amount;
// when they still differ the amount moves one cent towards the sum and the
// steps run again. `importe` may change by that cent.
void RepartirImporte(FilaGenerada& fila, Moneda divisor, Moneda tipoIva, Moneda tipoRecargo);

// 1 + VAT rate / 100 + surcharge rate / 100, at four decimals.
Moneda DivisorTipos(Moneda tipoIva, Moneda tipoRecargo);

struct ParametrosDiarios {
    QDate inicio;
    QDate fin;
    Moneda total;
    Moneda tipoIva;
    Moneda tipoRecargo;
    QString fiestas;
    Porcentajes porcentajes{};
};

// The rows in date order; none when every day is marked or the end lies before
// the start.
std::vector<FilaGenerada> GenerarDiarios(const ParametrosDiarios& p, const FuenteAzar& azar);

// One entry a ticked month on the given day (capped at the month's length):
// amount and withholding as typed, base := (amount + withholding) / d with one
// correction pass. Day 0 gives nothing.
struct ParametrosPeriodicos {
    int dia = 0;
    std::array<bool, 12> meses{};
    Moneda importe;
    Moneda retencion;
    Moneda tipoIva;
    Moneda tipoRecargo;
};
std::vector<FilaGenerada> GenerarPeriodicos(const ParametrosPeriodicos& p);

// One expense a good and month with a depreciation amount (neither 0 nor
// empty; negatives kept), dated the month's last day, goods in Contador order.
// nullopt when the taxpayer has no goods at all.
std::optional<std::vector<FilaGenerada>> GenerarAmortizacion(db::Database& apl, const QString& codigo);

inline constexpr const char* kMsgFinAnterior = "La fecha final no puede ser anterior a la fecha inicial.";

}  // namespace tesmira::entries
