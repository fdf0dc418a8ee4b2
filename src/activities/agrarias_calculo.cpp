/*
 * Turns the number of a changed field into a quarter and writes that quarter's payment, reduction
 * and quota back into the model. RecalcularAgrarias picks the quarters and CalAgrarias computes
 * one; the fields written are not among those that start a computation.
 */
#include "activities/agrarias_calculo.h"

#include <algorithm>

#include "platform/text/formato.h"
#include "shell/utilidades.h"

namespace tesmira::act {

namespace {

constexpr int kJovenes = 6;
constexpr int kIngresos1 = 7;
constexpr int kTipo2_1 = 11;
constexpr int kReduccionJoven1 = 19;
constexpr int kRetencion1 = 23;
constexpr int kCuota1 = 27;

void importe(mnt::ModeloCampos& c, int i, Moneda v) { c.ponerTexto(i, texto::formatearImporte(v)); }

}  // namespace

void CalAgrarias(mnt::ModeloCampos& c, int indice) {
    // A withholding is mapped onto the income of its own quarter: 24 becomes 8, so q is 1.
    if (indice >= kRetencion1 && indice <= kRetencion1 + 3) indice -= kRetencion1 - kIngresos1;
    const int q = indice - kIngresos1;
    if (q < 0 || q > 3) return;
    // An income of 1.000,00 gives 20,00; with a reduction of 5,00 and a withholding of 3,00 the
    // quota is 12,00. A larger withholding leaves the quota at zero, not negative.
    const Moneda pago = shell::RedondearImporte(c.numero(kIngresos1 + q) * Moneda::desdeDiezmilesimas(200));
    importe(c, kTipo2_1 + q, pago);
    // Young farmers: exactly "Sí", as the list writes it.
    const Moneda reduccion = c.texto(kJovenes) == QStringLiteral("Sí")
                                 ? shell::RedondearImporte(pago * Moneda::desdeDiezmilesimas(2500))
                                 : Moneda();
    importe(c, kReduccionJoven1 + q, reduccion);
    importe(c, kCuota1 + q, std::max(pago - reduccion - c.numero(kRetencion1 + q), Moneda()));
}

bool RecalcularAgrarias(mnt::ModeloCampos& c, int i) {
    if (i == kJovenes) {
        for (int k = kIngresos1; k <= kIngresos1 + 3; ++k) CalAgrarias(c, k);
        return true;
    }
    if ((i >= kIngresos1 && i <= kIngresos1 + 3) || (i >= kRetencion1 && i <= kRetencion1 + 3)) {
        CalAgrarias(c, i);
        return true;
    }
    return false;
}

}  // namespace tesmira::act
