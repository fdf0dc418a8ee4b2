// The annual VAT summary's import of one taxpayer with 100,000 entries in the year
// (five tax lines, every class and rate, one in ten kept by cash accounting, most of
// those collected), twelve stored monthly returns and five activities, beside one
// raw prepared SQLite pass over the same entries and columns summing into arrays.
// TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>

#include <QTemporaryDir>

#include "forms/enlaces_impreso.h"
#include "import/importar390.h"
#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "entorno_iva.h"
#include "soporte.h"

namespace {

using namespace tesmira;

int movimientos() { return bench::humo() ? 2000 : 100000; }

// The names are grouped by field and then by line. After ClaseMov in a SELECT, the bases are
// columns 1 to 5, the VAT rates 6 to 10, the quotas 11 to 15, the surcharge rates 16 to 20, the
// surcharge quotas 21 to 25 and the deductible marks 26 to 30. The raw pass reads by these
// positions, so both must change together.
QStringList columnasLineas() {
    QStringList cols;
    for (const char* c : {"BaseImponible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia",
                          "IvaDeducible"})
        for (int n = 1; n <= 5; ++n) cols << QString::fromLatin1(c) + QString::number(n);
    return cols;
}

struct Entorno : bench::EntornoIva {
    Entorno() : EntornoIva(7, "Nif, Apellido1, IVAMensual, IvaTrimestre4", "'12345678Z', 'GARCIA', 'Sí', 'C'") {
        static const double tipos[] = {21, 10, 4, 5, 0, 2, 7.5};
        static const double recargos[] = {0, 5.2, 1.4, 0.5, 1.75, 0.26, 1};
        static const char* const clases[] = {"+", "A", "F", "S", "P", "G", "D", "C", "B", "I",
                                             "H", "X", "K", "L", "M", "E"};
        const int n = movimientos();
        for (int i = 0; i < n; ++i) {
            // The offsets run from 0 to 364 days, and in the leap year 2024 the last one is 30
            // December, so the entry dates stay inside the year.
            const QDate f = QDate(2024, 1, 1).addDays(static_cast<int>(static_cast<qint64>(i) * 365 / n));
            const bool caja = i % 10 == 0;
            std::array<Linea, 5> lineas;
            // Bases go from 100.00 to 1,949.63 and are negative in one entry out of 17. The steps
            // of 1 and 3 modulo 7 give the five lines of an entry five different rates and five
            // different surcharges. The last flag is false only on the fifth line of odd entries.
            for (int l = 0; l < 5; ++l)
                lineas[static_cast<size_t>(l)] = {
                    Moneda::desdeCentimos(10000 + 37 * ((i + l) % 5000)) * (i % 17 == 0 ? -1 : 1),
                    tipos[(i + l) % 7], recargos[(i + 3 * l) % 7], !(l == 4 && i % 2)};
            // Cash entries are those with i a multiple of 10. When i is also a multiple of 30 the
            // collection date stays null; the others are collected 20 days after the entry.
            asiento(i % 3 != 0, i % 20 == 0, clases[i % 16], f, caja,
                    caja && i % 30 ? db::Value(f.addDays(20)) : db::Value(nullptr), lineas);
        }
        const QString liq = QStringLiteral("INSERT INTO ") + apl->table(QStringLiteral("Liquidaciones")) +
                            QStringLiteral(" (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa) "
                                           "VALUES ('EA1', '303E', ?, ?, ?, 'N', ?, '')");
        // This makes 12 x 3 x 170 = 6,120 rows. The value is 100 plus the box number, except box
        // 34, which is negative: 100 + 34 - 400 = -266.
        for (int mes = 1; mes <= 12; ++mes)
            for (int hoja : {1, 3, 4})
                for (int casilla = 1; casilla <= 170; ++casilla)
                    apl->execute(liq, {QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')), qint64(hoja),
                                       qint64(casilla), 100.0 + casilla - (casilla == 34 ? 400 : 0)});
        const QString iva = QStringLiteral("INSERT INTO ") + apl->table(QStringLiteral("Iva")) +
                            QStringLiteral(" (Codigo, Regimen, TipoActividad, Epigrafe, Descripcion, CuotaDevengada, "
                                           "UnidadRegularizada1, Precio1) VALUES ('A1', ?, ?, ?, 'ACTIVIDAD', 1000, 2, 500)");
        for (const auto& [r, t, e] : {std::tuple{"G", "E", "6531"}, {"S", "E", "722 1"}, {"S", "A", "0911"},
                                      {"S", "E", "6919"}, {"L", "E", "861.2"}})
            apl->execute(iva, {QString::fromLatin1(r), QString::fromLatin1(t), QString::fromLatin1(e)});
        terminar();
    }
};

Entorno& entorno() {
    // Built on the first call and shared by both benchmarks, which call it before their loops, so
    // filling the database is not timed.
    static Entorno e;
    return e;
}

void BM_Importar390(benchmark::State& state) {
    Entorno& e = entorno();
    double total = 0;
    for (auto _ : state) {
        // Each run fills its own copy of the blank form, so no run starts from the results of the
        // one before.
        forms::ImpresoAbierto im = e.vacio;
        QString c = "A1", p = "0A", m = "390", tipo = "E", nif = "A1";
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        if (import::Importar390(a) != forms::FinImportacion::Completa) state.SkipWithError("import failed");
        total = im.numero(2, 5);
        benchmark::DoNotOptimize(total);
    }
    state.counters["base21"] = total;
}

// The same entries and columns through raw prepared statements, summed by rate.
void BM_PasadaSqliteEnBruto(benchmark::State& state) {
    Entorno& e = entorno();
    sqlite3* db = e.ws.handle();
    QStringList cols{"ClaseMov"};
    cols << columnasLineas();
    std::array<QByteArray, 2> sql;
    // The first statement reads the 'I' rows and the second the 'G' rows. A row with cash key 'Z'
    // counts only once it has a collection date.
    for (int k = 0; k < 2; ++k)
        sql[static_cast<size_t>(k)] =
            QStringLiteral("SELECT %1 FROM apl.Movimientos WHERE Codigo = ? AND RegimenIva = 'G' AND TipoIG = '%2' AND "
                           "(ifnull(trim(ClaveCriterioCaja),'') <> 'Z' OR ifnull(trim(FechaCobroCriterioCaja),'') <> '')")
                .arg(cols.join(','), k ? QStringLiteral("G") : QStringLiteral("I"))
                .toUtf8();
    std::array<double, 400> suma{};
    for (auto _ : state) {
        suma.fill(0);
        for (int k = 0; k < 2; ++k) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql[static_cast<size_t>(k)].constData(), -1, &s, nullptr);
            sqlite3_bind_text(s, 1, "A1", -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const int clase = sqlite3_column_bytes(s, 0) ? sqlite3_column_text(s, 0)[0] % 16 : 0;
                // The slot is 200 for 'G' rows, plus 10 per class, plus the last digit of the
                // doubled rate. A 'G' row of class 'A' (65 % 16 = 1) at 21 per cent adds its base
                // to 200 + 10 + 2 = 212 and its quota to 213. Surcharges use 170 to 194, and the
                // highest slot is 360, inside the array of 400.
                for (int n = 0; n < 5; ++n) {
                    const int tipo = static_cast<int>(sqlite3_column_double(s, 6 + n) * 2) % 50;
                    const int recargo = static_cast<int>(sqlite3_column_double(s, 16 + n) * 4) % 25;
                    const int fila = 200 * k + 10 * clase + tipo % 10;
                    suma[static_cast<size_t>(fila)] += sqlite3_column_double(s, 1 + n);
                    suma[static_cast<size_t>(fila + 1)] += sqlite3_column_double(s, 11 + n);
                    suma[static_cast<size_t>(170 + recargo)] += sqlite3_column_double(s, 21 + n);
                    benchmark::DoNotOptimize(sqlite3_column_text(s, 26 + n));
                }
            }
            sqlite3_finalize(s);
        }
        benchmark::DoNotOptimize(suma);
    }
    state.counters["suma"] = suma[0];
}

BENCHMARK(BM_Importar390)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasadaSqliteEnBruto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
