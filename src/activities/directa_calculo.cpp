/*
 * Computes the quarterly figures directly on the field texts, with no state of its own between
 * calls. RecalcularDirecta maps the changed field to CalActEmp, run for four quarters, or to
 * CalActAgr, run for one. Each reads its inputs from the model and writes its results back, so a
 * later quarter sees the allowances the earlier ones have just stored.
 */
#include "activities/directa_calculo.h"

#include <algorithm>

#include "platform/text/formato.h"
#include "shell/utilidades.h"

namespace tesmira::act {

namespace {

// Fields of the direct-estimation window.
constexpr int kCodigoPostal = 4;
// Each constant ending in 1 is the first quarter's field; quarter q is at that number plus q − 1.
constexpr int kCoeficienteGastos = 8;
constexpr int kIngreso1 = 9;
constexpr int kGastos1 = 13;
constexpr int kCoefGastos1 = 17;
constexpr int kDiferencia1 = 21;
constexpr int kImporte1 = 25;
constexpr int kRetencion1 = 29;
constexpr int kCuota1 = 33;
constexpr int kAgrIngreso1 = 37;
constexpr int kAgrImporte1 = 41;
constexpr int kAgrRetencion1 = 45;
constexpr int kAgrCuota1 = 49;

const Moneda kTopeGastos = Moneda::desdeEntero(2000);

void importe(mnt::ModeloCampos& c, int i, Moneda v) { c.ponerTexto(i, texto::formatearImporte(v)); }

// Ceuta and Melilla pay half the general rate.
Moneda tipoPago(const QString& codigoPostal) {
    const QString cp = codigoPostal.trimmed();
    const bool reducido = cp.size() > 1 && (cp.startsWith(QLatin1String("51")) || cp.startsWith(QLatin1String("52")));
    // The rate is given in ten-thousandths: 1000 is 0.10 and 2000 is 0.20.
    return Moneda::desdeDiezmilesimas(reducido ? 1000 : 2000);
}

}  // namespace

// With 5 %, income 10000, expenses 4000, withholding 300 and no other allowances: net 6000,
// allowance 300, difference 5700, instalment 1140 and quota 840.
void CalActEmp(mnt::ModeloCampos& c, int indice) {
    const int q = indice - 8;
    if (q < 1 || q > 4) return;
    Moneda k = c.numero(kCoeficienteGastos);
    const Moneda ingresos = c.numero(kIngreso1 + q - 1);
    const Moneda gastos = c.numero(kGastos1 + q - 1);
    const Moneda retencion = c.numero(kRetencion1 + q - 1);

    const Moneda neto = shell::RedondearImporte(ingresos - gastos);
    // A loss earns no allowance: the difference stays negative and the instalment becomes 0.
    if (neto.esNegativa()) k = Moneda();
    Moneda j = shell::RedondearImporte(neto * k / Moneda::desdeEntero(100));
    j = std::min(j, kTopeGastos);
    Moneda otros;
    for (int r = 1; r <= 4; ++r)
        if (r != q) otros += c.numero(kCoefGastos1 + r - 1);
    // Stale or typed allowances of the other quarters above the ceiling must not
    // turn this one negative (it would raise the instalment).
    if (otros + j > kTopeGastos) j = std::max(Moneda(), kTopeGastos - otros);
    importe(c, kCoefGastos1 + q - 1, j);
    importe(c, kDiferencia1 + q - 1, neto - j);

    Moneda pago = (neto - j) * tipoPago(c.texto(kCodigoPostal));
    pago = shell::RedondearImporte(std::max(pago, Moneda()));
    importe(c, kImporte1 + q - 1, pago);
    const Moneda cuota = shell::RedondearImporte(std::max(pago - retencion, Moneda()));
    importe(c, kCuota1 + q - 1, cuota);
}

void CalActAgr(mnt::ModeloCampos& c, int indice) {
    // A withholding field is moved back to the income field of its quarter: 46 − 8 = 38, quarter
    // 2.
    if (indice >= kAgrRetencion1 && indice <= kAgrRetencion1 + 3) indice -= kAgrRetencion1 - kAgrIngreso1;
    const int q = indice - kAgrIngreso1 + 1;
    if (q < 1 || q > 4) return;
    // Kept to four decimals: only the shown text rounds to cents.
    const Moneda pago = c.numero(kAgrIngreso1 + q - 1) * Moneda::desdeDiezmilesimas(200);
    importe(c, kAgrImporte1 + q - 1, pago);
    const Moneda cuota = std::max(pago - c.numero(kAgrRetencion1 + q - 1), Moneda());
    importe(c, kAgrCuota1 + q - 1, cuota);
}

bool RecalcularDirecta(mnt::ModeloCampos& c, int i) {
    // Income and expenses adjoin, so 9 to 16 is a single range. The result fields, 17 to 28 and 33
    // to 36, match no branch, so a change in them computes nothing.
    if (i == kCoeficienteGastos || (i >= kIngreso1 && i <= kGastos1 + 3) || (i >= kRetencion1 && i <= kRetencion1 + 3)) {
        for (int indice = kIngreso1; indice <= kIngreso1 + 3; ++indice) CalActEmp(c, indice);
        return true;
    }
    if ((i >= kAgrIngreso1 && i <= kAgrIngreso1 + 3) || (i >= kAgrRetencion1 && i <= kAgrRetencion1 + 3)) {
        CalActAgr(c, i);
        return true;
    }
    return false;
}

}  // namespace tesmira::act
