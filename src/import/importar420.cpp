// The Canary IGIC return's import: the quarter's entries by rate, the deductible
// quotas and the compensation the previous quarter left. Read first in one read
// transaction, then written into a copy of the form that replaces the one handed
// in only when the import ends normally.
#include "import/asientos_iva.h"
#include "import/importar.h"
#include "import/marco.h"
#include "shell/errores.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;
using forms::ImpresoAbierto;

namespace {

// The boxes of one rate: base, quota and rate.
// The 3 % and 7 % rates show only once their quota is above 0.
struct LineaTipo {
    Moneda tipo;
    int base, cuota, casillaTipo;
    bool conCuota;
};
const LineaTipo kTipos[] = {{tanto(0), 1, 6, 21, false},      {tanto(30000), 2, 7, 22, true},
                            {tanto(70000), 3, 8, 23, true},   {tanto(95000), 4, 9, 24, false},
                            {tanto(150000), 5, 10, 25, false}, {tanto(200000), 49, 51, 50, false}};

constexpr int kUltimaCasilla = 55;

}  // namespace

FinImportacion Importar420(ArgumentosImportacion& a) {
    forms::FilaDatos contribuyente;
    PeriodoImportacion periodo;
    std::vector<AsientoIva> asientos;
    Moneda compensacion;
    const QString clave = a.tipo + a.codigo;

    std::optional<QString> tabla;
    const bool leido = LeerParaImportar(tabla, [&] {
        tabla = QStringLiteral("Contribuyentes");
        contribuyente = LeerContribuyente(a.codigo);
        periodo = PeriodoDeImportacion(a.periodo, false);
        compensacion = Moneda();
        if (!periodo.primero() && periodo.valido()) {
            tabla = QStringLiteral("Liquidaciones");
            compensacion = -SumaLiquidaciones(baseApl(), clave, QStringLiteral("420E"), {periodo.anterior}, 1, {20},
                                              Signo::Negativo)
                                .value_or(Moneda());
        }
        tabla = QStringLiteral("Movimientos");
        asientos = periodo.valido() ? leerAsientos(a.codigo, periodo) : std::vector<AsientoIva>();
    });
    if (!leido) return FinImportacion::Abandonada;
    // A quarter without entries leaves the form as it is, carried compensation included.
    if (asientos.empty()) return FinImportacion::Completa;

    AcumuladorCasillas e(kUltimaCasilla);
    e[19] = compensacion;
    for (const AsientoIva& x : asientos) {
        const bool ingreso = x.tipoIG == QLatin1Char('I');
        for (const LineaIva& l : x.lineas) {
            if (!l.deducible) continue;
            if (!ingreso) {
                // The form has no box for the agrarian regime's deductible quotas.
                if (x.tipoIG == QLatin1Char('G') && x.regimen != QLatin1Char('A')) e[12] += l.cuota;
                continue;
            }
            for (const LineaTipo& t : kTipos) {
                if (l.tipo != t.tipo) continue;
                e[t.base] += l.base;
                e[t.cuota] += l.cuota;
                if (!t.conCuota || e[t.cuota] > Moneda()) e[t.casillaTipo] = t.tipo;
            }
        }
    }

    ImpresoAbierto copia = a.impreso;
    e.escribir(copia, 1, 1, kUltimaCasilla, false);
    EscribirFirma(copia, a.modelo, contribuyente, {}, a.participacion, QDate());
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
