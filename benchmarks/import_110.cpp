// The fourth-quarter 110 import of one taxpayer with 100,000 entries in the year
// (25,000 expense entries of the withholding classes in the quarter, 2,000
// distinct payees), beside one raw prepared SQLite pass over the same rows and
// columns counting the same NIFs. TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <unordered_set>

#include "forms/enlaces_impreso.h"
#include "import/importar.h"
#include "import/marco.h"
#include "entorno_importacion.h"
#include "platform/db/basedatos.h"
#include "soporte.h"

namespace {

using namespace tesmira;

// In a full run the 2,000 payees recur about 50 times each. The smoke run lowers the payees to 200
// as well, which leaves 10 entries for each.
int movimientos() { return bench::humo() ? 2000 : 100000; }

// Page 1.
struct Entorno : bench::EntornoImportacion {
    Entorno() : EntornoImportacion(1) {
        // One transaction encloses all the inserts. Without it SQLite would commit each row
        // separately and the setup would take far longer.
        ws.beginTrans();
        const QString sql =
            QStringLiteral("INSERT INTO %1 (Codigo, TipoIG, RegimenIva, ClaseMov, Fecha, ClaveCriterioCaja, "
                           "BaseImponible1, BaseImponible2, Retencion, NifClienteProveedor) VALUES (?,?,?,?,?,?,?,?,?,?)")
                .arg(apl->table(QStringLiteral("Movimientos")));
        // Picked by i % 4, so half the entries are F, a quarter E and a quarter +.
        static const char* const clases[] = {"F", "E", "+", "F"};
        const int n = movimientos();
        for (int i = 0; i < n; ++i) {
            // Spreads the entries evenly over the 366 days of 2024. With 100,000 entries, number
            // 50,000 gets offset 183, which is 2 July, and the last one gets 365, which is 31
            // December.
            const QDate f = QDate(2024, 1, 1).addDays(static_cast<int>(static_cast<qint64>(i) * 366 / n));
            const Moneda base = Moneda::desdeCentimos(10000 + 37 * (i % 5000));
            // Every seventh entry has no withholding, which exercises the r != 0 test of the raw
            // pass. Payee numbers are padded to eight digits, so 5 becomes 00000005X. As 4 divides
            // the number of payees, a payee keeps the same class in all its entries.
            db::Params p{QStringLiteral("A1"), QStringLiteral("G"), QStringLiteral("G"),
                         QString::fromLatin1(clases[i % 4]), f, QString(), base, Moneda::desdeCentimos(i % 300),
                         i % 7 ? base.por(0.15) : Moneda(),
                         QStringLiteral("%1X").arg(i % (bench::humo() ? 200 : 2000), 8, 10, QLatin1Char('0'))};
            apl->execute(sql, p);
        }
        ws.commitTrans();
    }
};

Entorno& entorno() {
    static Entorno e;
    return e;
}

void BM_Importar110CuartoTrimestre(benchmark::State& state) {
    Entorno& e = entorno();
    double perceptores = 0;
    for (auto _ : state) {
        // The import fills the form it is given, so each pass starts from a fresh copy of the
        // blank one. That copy is part of the measured time.
        forms::ImpresoAbierto im = e.vacio;
        QString c = "A1", p = "4", m = "110", tipo = "E", nif = "A1";
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        if (import::Importar110(a) != forms::FinImportacion::Completa) state.SkipWithError("import failed");
        perceptores = im.numero(1, 7) + im.numero(1, 1);
        benchmark::DoNotOptimize(perceptores);
    }
    state.counters["perceptores"] = perceptores;
}

// The same rows and columns through one raw prepared statement, the NIFs counted.
void BM_PasadaSqliteEnBruto(benchmark::State& state) {
    Entorno& e = entorno();
    sqlite3* db = e.ws.handle();
    // The month is cut from the date text: 2024-11-05 gives 11. Entries marked Z count by their
    // collection date instead. ifnull is needed because comparing NULL with 'Z' yields NULL, which
    // would drop unmarked entries.
    const QByteArray sql = QByteArrayLiteral(
        "SELECT ClaseMov, BaseImponible1, BaseImponible2, BaseImponible3, BaseImponible4, BaseImponible5, Retencion, "
        "NifClienteProveedor FROM apl.Movimientos WHERE Codigo = ? AND TipoIG = 'G' AND "
        "RegimenIva IN ('G','S','A','R','E') AND ClaseMov IN ('F','E','+') AND "
        "((CAST(substr(Fecha,6,2) AS INTEGER) IN (10,11,12) AND ifnull(ClaveCriterioCaja,'')<>'Z') OR "
        "(ClaveCriterioCaja='Z' AND CAST(substr(FechaCobroCriterioCaja,6,2) AS INTEGER) IN (10,11,12)))");
    double perceptores = 0;
    for (auto _ : state) {
        std::unordered_set<std::string> profesionales, trabajo;
        double base = 0, retencion = 0;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        sqlite3_bind_text(s, 1, "A1", -1, SQLITE_STATIC);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const char clase = static_cast<char>(sqlite3_column_text(s, 0)[0]);
            double b = 0;
            for (int n = 1; n <= 5; ++n) b += sqlite3_column_double(s, n);
            const double r = sqlite3_column_double(s, 6);
            const auto* nif = reinterpret_cast<const char*>(sqlite3_column_text(s, 7));
            // Class E payees count even with no withholding, the others only when there is some.
            // The sets copy the text, whose pointer is valid only until the next step.
            if (clase == 'E') {
                trabajo.insert(nif ? nif : "");
            } else if (r != 0) {
                profesionales.insert(nif ? nif : "");
            }
            base += b;
            retencion += r;
        }
        sqlite3_finalize(s);
        perceptores = static_cast<double>(profesionales.size() + trabajo.size());
        // Nothing reads these sums later, so without this the compiler could drop the additions.
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(retencion);
    }
    state.counters["perceptores"] = perceptores;
}

BENCHMARK(BM_Importar110CuartoTrimestre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasadaSqliteEnBruto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
