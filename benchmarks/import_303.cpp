// The fourth-quarter VAT import of one taxpayer with 100,000 entries in the year
// (25,000 in the quarter, five tax lines, one in ten kept by cash accounting and
// collected, one in twenty of the simplified regime), beside one raw prepared
// SQLite pass over the same rows and columns (the quarter's and the year's sales)
// summing into an array. TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>

#include <QTemporaryDir>

#include "forms/enlaces_impreso.h"
#include "import/importar.h"
#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "entorno_iva.h"
#include "soporte.h"

namespace {

using namespace tesmira;

int movimientos() { return bench::humo() ? 2000 : 100000; }

struct Entorno : bench::EntornoIva {
    Entorno() : EntornoIva(5, "Nif, Apellido1, IVAMensual", "'12345678Z', 'GARCIA', 'No'") {
        // The rate 21 appears twice, so the first and last lines of an entry have to be added
        // together under the same rate.
        static const double tipos[] = {21, 10, 4, 0, 21};
        static const char* const clases[] = {"+", "+", "B", "I", "+", "H", "K", "L", "X", "+"};
        const int n = movimientos();
        for (int i = 0; i < n; ++i) {
            // The factor is 365 although 2024 has 366 days, so the last entry falls on 30
            // December.
            const QDate f = QDate(2024, 1, 1).addDays(static_cast<int>(static_cast<qint64>(i) * 365 / n));
            // These entries are collected 20 days after their date, which can move them across a
            // quarter: one of 20 September is collected on 10 October and counts in the fourth,
            // one of 15 December on 4 January and does not. They all have class +, the first in
            // the list.
            const bool caja = i % 10 == 0;
            std::array<Linea, 5> lineas;
            for (int l = 0; l < 5; ++l)
                lineas[static_cast<size_t>(l)] = {
                    Moneda::desdeCentimos(10000 + 37 * ((i + l) % 5000)) * (i % 17 == 0 ? -1 : 1), tipos[l],
                    l == 1 ? 1.4 : 0, !(l == 4 && i % 2)};
            asiento(i % 3 != 0, i % 20 == 0, clases[i % 10], f, caja, caja ? db::Value(f.addDays(20)) : db::Value(nullptr),
                    lineas);
        }
        terminar();
    }
};

Entorno& entorno() {
    static Entorno e;
    return e;
}

void BM_Importar303CuartoTrimestre(benchmark::State& state) {
    Entorno& e = entorno();
    double total = 0;
    for (auto _ : state) {
        // A new copy for every pass keeps one import's boxes from carrying over into the next.
        forms::ImpresoAbierto im = e.vacio;
        QString c = "A1", p = "4", m = "303", tipo = "E", nif = "A1";
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        if (import::Importar303(a) != forms::FinImportacion::Completa) state.SkipWithError("import failed");
        total = im.numero(1, 1);
        benchmark::DoNotOptimize(total);
    }
    state.counters["base21"] = total;
}

// The same rows and columns through raw prepared statements, summed by rate.
void BM_PasadaSqliteEnBruto(benchmark::State& state) {
    Entorno& e = entorno();
    sqlite3* db = e.ws.handle();
    // The reading loop relies on this layout: three keys, then groups of five, so bases start at
    // column 3, rates at 8 and tax amounts at 13.
    QStringList cols{"RegimenIva", "TipoIG", "ClaseMov"};
    for (const char* c : {"BaseImponible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia",
                          "IvaDeducible"})
        for (int n = 1; n <= 5; ++n) cols << QString::fromLatin1(c) + QString::number(n);
    const QByteArray trimestre =
        QStringLiteral("SELECT %1 FROM apl.Movimientos WHERE Codigo = ? AND RegimenIva IN ('G','A','S') AND "
                       "((CAST(substr(Fecha,6,2) AS INTEGER) IN (10,11,12) AND ifnull(ClaveCriterioCaja,'')<>'Z') OR "
                       "(ClaveCriterioCaja='Z' AND CAST(substr(FechaCobroCriterioCaja,6,2) AS INTEGER) IN (10,11,12)))")
            .arg(cols.join(','))
            .toUtf8();
    QStringList anio{"ClaseMov"};
    // Here base and deductible flag alternate after the class, so the base of line n, counted from
    // 0, is column 1 + 2n.
    for (int n = 1; n <= 5; ++n) anio << QStringLiteral("BaseImponible%1").arg(n) << QStringLiteral("IvaDeducible%1").arg(n);
    const QByteArray ventas =
        QStringLiteral("SELECT %1 FROM apl.Movimientos WHERE Codigo = ? AND RegimenIva = 'G' AND TipoIG = 'I' AND "
                       "(ifnull(trim(ClaveCriterioCaja),'') <> 'Z' OR FechaCobroCriterioCaja IS NOT NULL)")
            .arg(anio.join(','))
            .toUtf8();
    // Bases are kept by rate from 0, tax amounts by rate from 50 and the year's bases by line from
    // 100. A 21 line adds to slots 21 and 71. With rates no higher than 21 the ranges do not
    // overlap.
    std::array<double, 200> suma{};
    for (auto _ : state) {
        suma.fill(0);
        // The quarter is read first and then the year. Both queries take the taxpayer code as
        // their only parameter, so one binding serves either.
        for (const bool anual : {false, true}) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, (anual ? ventas : trimestre).constData(), -1, &s, nullptr);
            sqlite3_bind_text(s, 1, "A1", -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                for (int n = 0; n < 5; ++n) {
                    if (anual) {
                        suma[100 + n] += sqlite3_column_double(s, 1 + 2 * n);
                        continue;
                    }
                    const int tipo = static_cast<int>(sqlite3_column_double(s, 8 + n));
                    suma[tipo % 100] += sqlite3_column_double(s, 3 + n);
                    suma[50 + tipo % 50] += sqlite3_column_double(s, 13 + n);
                }
            }
            sqlite3_finalize(s);
        }
        benchmark::DoNotOptimize(suma);
    }
    // Slot 21 gathers both 21 lines of every entry in the quarter, whatever its class, with
    // negative bases subtracting.
    state.counters["base21"] = suma[21];
}

BENCHMARK(BM_Importar303CuartoTrimestre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasadaSqliteEnBruto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
