#include "entries/calcula_iva.h"

#include <algorithm>
#include <array>

#include "entries/campos_mov.h"
#include "platform/text/formato.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::entries {

namespace {

const Moneda kCien = Moneda::desdeEntero(100);
const Moneda kCentimo = Moneda::desdeCentimos(1);
// A surcharge rate above 8,9 % is no surcharge.
const Moneda kTopeRecargo = *Moneda::desdeTexto("0.089");
// No valid rate needs this many upward cent steps; it only stops a corrupt field.
constexpr int kTopePasos = 10000;
constexpr long kErrDivisionCero = 11;

Moneda valor(const mnt::ModeloCampos& m, int i) { return texto::valorMoneda(m.texto(i)); }
Moneda tasa(const mnt::ModeloCampos& m, int i) { return valor(m, i) / kCien; }
QString dosDecimales(Moneda v) { return texto::formatear(v, QStringLiteral("0.00")); }
bool vacio(const mnt::ModeloCampos& m, int i) { return m.texto(i).trimmed().isEmpty(); }
void ceroSiVacio(mnt::ModeloCampos& m, std::initializer_list<int> campos) {
    for (int i : campos)
        if (vacio(m, i)) m.ponerTexto(i, QStringLiteral("0"));
}

// The line whose base, rate, surcharge rate or flag is the field, for lines 2..5
// (and the base of line 1); 0 when the field is none of those.
int lineaDeCampo(int indice) {
    for (int n = 1; n <= 5; ++n) {
        const int f = BaseLinea(n);
        if (indice == f + 1) return n;
        if (n >= 2 && (indice == f || indice == f + 3 || indice == f + 5)) return n;
    }
    return 0;
}

int calcular(mnt::ModeloCampos& m, int indice, EstadoIva& estado) {
    // Exempt lines: no rate and no quota; line 1 takes the whole total as its base.
    for (int n = 1; n <= 5; ++n) {
        const int f = BaseLinea(n);
        if (m.texto(f + 5) != QLatin1String("Ex")) continue;
        m.ponerTexto(f, QStringLiteral("0"));
        m.ponerTexto(f + 2, QStringLiteral("0"));
        if (n == 1) m.ponerTexto(f + 1, m.texto(cmp::Total));
    }
    if (vacio(m, cmp::Total)) m.ponerTexto(cmp::Total, QStringLiteral("0"));
    if (indice == cmp::Total && !valor(m, cmp::Total).esCero()) estado.TotalFacturaTecleado = true;

    int linea = 0;
    Moneda base, p, r, objetivo;
    if (indice == cmp::Total || indice == cmp::Retencion || indice == 28 || indice == 31 || indice == 33) {
        ceroSiVacio(m, {20, 21, 28, 29, 31, 36, 39, 44, 47, 60, 63, 68, 71});
        linea = 1;
        p = tasa(m, 28);
        r = tasa(m, 31);
        // The total is net of the retention, so the retention is added back first: total 106 and
        // retention 15 give 121, and at 21 % the base is 121 / 1.21 = 100.
        if (valor(m, 36).esCero() && valor(m, 39).esCero()) {
            objetivo = valor(m, cmp::Total) + valor(m, cmp::Retencion);
            Moneda divisor = p + r + Moneda::desdeEntero(1);
            if (r > kTopeRecargo) {
                // The ignored surcharge has to leave both the divisor and r, or base and quotas
                // would not add up to the target.
                divisor = p + Moneda::desdeEntero(1);
                r = Moneda();
            }
            // Rates at or below -100 % leave no base to work back to.
            if (divisor <= Moneda()) throw shell::ErrorApl(kErrDivisionCero, QStringLiteral("División por cero"));
            base = shell::RedondearImporte(objetivo / divisor);
        } else {
            base = valor(m, 29);
        }
    } else if ((linea = lineaDeCampo(indice)) > 0) {
        const int f = BaseLinea(linea);
        ceroSiVacio(m, {f, f + 1, f + 3});
        base = valor(m, f + 1);
        p = tasa(m, f);
        r = tasa(m, f + 3);
        if (r > kTopeRecargo) r = Moneda();
    } else {
        return 0;
    }

    Moneda cuota, recargo;
    int pasada = 1;
    for (;; ++pasada) {
        cuota = shell::RedondearImporte(base * p);
        recargo = shell::RedondearImporte(base * r);
        // objetivo stays zero when the base was not worked back from the total; such a line ends
        // on its first pass with its base unchanged.
        if (objetivo <= Moneda()) break;
        const Moneda suma = base + cuota + recargo;
        // Cent rounding can leave no exact base. For 100.00 at 21 %, 82.64 gives 99.99 and 82.65
        // gives 100.01, so the base swings until pass 20, where the downward step is no longer
        // allowed and 82.65 stays.
        if (suma < objetivo && pasada < kTopePasos) base += kCentimo;
        else if (suma > objetivo && pasada <= 19) base -= kCentimo;
        else break;
    }
    const int f = BaseLinea(linea);
    m.ponerTexto(f + 1, dosDecimales(base));
    m.ponerTexto(f + 2, dosDecimales(cuota));
    m.ponerTexto(f + 4, dosDecimales(recargo));

    if (!estado.TotalFacturaTecleado) {
        ceroSiVacio(m, {29, 30, 32, 37, 38, 40, 45, 46, 48, 61, 62, 64, 69, 70, 72, 21});
        Moneda total;
        for (int n = 1; n <= 5; ++n) {
            const int g = BaseLinea(n);
            total += valor(m, g + 1) + valor(m, g + 2) + valor(m, g + 4);
        }
        // The reverse of the target sum above: lines adding up to 121 with a retention of 15 show
        // 106.
        m.ponerTexto(cmp::Total, dosDecimales(total - valor(m, cmp::Retencion)));
    }
    return pasada;
}

}  // namespace

int CalculaIva(mnt::ModeloCampos& m, int indice, EstadoIva& estado) {
    if (!estado.CodigoAceptado) return 0;
    int pasadas = 0;
    shell::Reintentando(m.ventana(), QStringLiteral("CalculaIva"), std::nullopt,
                        [&] { pasadas = calcular(m, indice, estado); });
    return pasadas;
}

}  // namespace tesmira::entries
