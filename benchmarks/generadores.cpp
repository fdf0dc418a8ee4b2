// Storing a batch of generated depreciation entries (500 goods × 12 months =
// 6,000 rows), by the depreciation window's "G&rabar" and by the batch store
// beneath it, beside SQLite inserting the very same rows itself in one
// transaction. TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "entries/conceptos_mov.h"
#include "entries/genera_diarios.h"
#include "entries/grabar_generados.h"
#include "entries/mov_amortizacion.h"
#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "shell/bases_datos.h"
#include "soporte.h"

namespace {

using namespace tesmira;

// Benchmarks never hard-code the row count that follows from this: they take it from the generated
// rows, so changing these figures needs no other edit.
int bienes() { return bench::humo() ? 20 : 500; }

// One instance is shared by the three benchmarks. All of them write to the same Movimientos table
// and check its total row count, so each must leave it empty for the next one.
struct Datos {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Recordset contribuyentes;
    std::vector<entries::FilaGenerada> filas;
    entries::CabeceraGenerados cabecera;
    entries::ConceptosMov conceptos;

    // The order matters: the settings directories are redirected first, the taxpayer goes in
    // before its table is opened, the shared database pointers are set next, and the goods must
    // exist before the rows are generated from them.
    Datos() {
        // The window keeps its last code in the settings: private ones, not the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("share"))));
        // Work is done on copies of the template databases inside the temporary directory, so
        // nothing inserted or deleted here reaches the templates.
        gen = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        gen->execute(QStringLiteral("INSERT INTO ") + gen->table(QStringLiteral("Contribuyentes")) +
                     QStringLiteral(" (Codigo, Nif, Apellido1, Apl1) VALUES ('A01', '12345678Z', 'PRUEBA', 1)"));
        contribuyentes = gen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
        mnt::ponerBasesDatosMnt({gen, apl, &contribuyentes, nullptr});
        shell::DbGen = gen;
        shell::DbApl = apl;
        apl->execute(QStringLiteral("INSERT INTO ") + apl->table(QStringLiteral("ClientesProveedores")) +
                     QStringLiteral(" (Codigo, Contador, Nif, Nombre) VALUES ('A01', 1, 'B12345678', 'PROVEEDOR')"));
        // Every good depreciates every month; half of them bought from a known supplier.
        apl->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ") + apl->table(QStringLiteral("Bienes Inversion")) +
                         QStringLiteral(" (Codigo, Contador, Descripcion, NifProveedor, ImporteEnero, ImporteFebrero, "
                                        "ImporteMarzo, ImporteAbril, ImporteMayo, ImporteJunio, ImporteJulio, "
                                        "ImporteAgosto, ImporteSetiembre, ImporteOctubre, ImporteNoviembre, "
                                        "ImporteDiciembre) SELECT 'A01', i, 'BIEN ' || i, "
                                        "CASE i % 2 WHEN 0 THEN 'B12345678' ELSE 'X0000000T' END, "
                                        "10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.5, 10.75 FROM n"),
                     {static_cast<long long>(bienes())});
        // Generated once, outside any timed loop. GrabarGenerados is given these same rows each
        // time, and their number is what the first two benchmarks expect to find stored.
        filas = *entries::GenerarAmortizacion(*apl, QStringLiteral("A01"));
        conceptos = entries::LlegirConceptos(*apl, QStringLiteral("A01"));
        // Code, concept number and concept text match what the window benchmark types into its
        // fields, so both ways of saving start from the same values.
        cabecera.codigo = QStringLiteral("A01");
        cabecera.tipoActividad = QStringLiteral("D");
        cabecera.numeroActividad = 1;
        cabecera.tipoIG = QStringLiteral("G");
        cabecera.numConcepto = 3;
        cabecera.concepto = QStringLiteral("AMORTIZACION");
        cabecera.claseMov = QStringLiteral("M");
        cabecera.regimenIva = QStringLiteral("G");
    }
    // Deletes without a filter, because cuenta() also counts the whole table. A row left over from
    // an earlier pass would make the next comparison fail.
    void vaciar() { apl->execute(QStringLiteral("DELETE FROM ") + apl->table(QStringLiteral("Movimientos"))); }
    std::int64_t cuenta() {
        return apl->openRecordset(QStringLiteral("SELECT count(*) FROM ") + apl->table(QStringLiteral("Movimientos")))
            .value(0)
            .toInt();
    }
};

// Built on the first call, which each benchmark makes before its loop, so the setup is not timed.
// The object is never deleted, so the pointers given to the mnt and shell globals stay valid until
// the process ends.
Datos& datos() {
    static Datos* d = new Datos;
    return *d;
}

void BM_GrabarGenerados(benchmark::State& state) {
    Datos& d = datos();
    const auto n = static_cast<std::int64_t>(d.filas.size());
    for (auto _ : state) {
        entries::GrabarGenerados(*d.apl, d.cabecera, d.filas, d.conceptos);
        // Counting and emptying happen with the timer stopped. SkipWithError marks the run as
        // failed but does not leave the loop body, so the table is still emptied afterwards.
        state.PauseTiming();
        if (d.cuenta() != n) state.SkipWithError("rows missing");
        d.vaciar();
        state.ResumeTiming();
    }
    state.counters["filas"] = static_cast<double>(n);
}
BENCHMARK(BM_GrabarGenerados)->Unit(benchmark::kMillisecond);

// The window's own save: "&Generar" (untimed) then "G&rabar" of the same rows.
void BM_OpGrabarAmortizacion(benchmark::State& state) {
    Datos& d = datos();
    entries::MovAmortizacion v;
    v.Cargar();
    // The fields are set after Cargar(), so these values replace whatever it may have put in them.
    v.ponerTexto(entries::gen::Codigo, QStringLiteral("A01"));
    v.ponerTexto(entries::gen::NumConcepto, QStringLiteral("3"));
    v.ponerTexto(entries::gen::Concepto, QStringLiteral("AMORTIZACION"));
    const auto n = static_cast<std::int64_t>(d.filas.size());
    for (auto _ : state) {
        // The rows are generated anew before every save, and only OpGrabar() runs with the clock
        // on. The timer is started again at the end of the body because the next pass begins by
        // pausing it.
        state.PauseTiming();
        v.OpGenerar();
        if (static_cast<std::int64_t>(v.filas().size()) != n) state.SkipWithError("rows not generated");
        state.ResumeTiming();
        if (!v.OpGrabar()) state.SkipWithError("not stored");
        state.PauseTiming();
        if (d.cuenta() != n) state.SkipWithError("rows missing");
        d.vaciar();
        state.ResumeTiming();
    }
    state.counters["filas"] = static_cast<double>(n);
}
BENCHMARK(BM_OpGrabarAmortizacion)->Unit(benchmark::kMillisecond);

// SQLite alone: the rows the batch stored, every column, put back with one
// prepared statement inside one transaction.
void BM_InsercionDirecta(benchmark::State& state) {
    Datos& d = datos();
    // The batch store fills the table first, so the copy below holds the final column values
    // rather than the generator's input rows.
    entries::GrabarGenerados(*d.apl, d.cabecera, d.filas, d.conceptos);
    // This is the workspace's own connection, so the raw statements and d.cuenta() see the same
    // data.
    sqlite3* h = d.ws.handle();
    const QString tabla = d.apl->table(QStringLiteral("Movimientos"));
    // Owns duplicates of the column values, since those SQLite returns last only until the next
    // step. A null pointer marks a column to be bound as NULL. Everything is freed after the loop.
    std::vector<std::vector<sqlite3_value*>> copia;
    int columnas = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, (QStringLiteral("SELECT * FROM ") + tabla).toUtf8().constData(), -1, &st, nullptr);
        columnas = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<sqlite3_value*> fila;
            // Contador stays for the table's own numbering, as in the batch.
            for (int c = 0; c < columnas; ++c)
                fila.push_back(QByteArray(sqlite3_column_name(st, c)) == "Contador"
                                   ? nullptr
                                   : sqlite3_value_dup(sqlite3_column_value(st, c)));
            copia.push_back(std::move(fila));
        }
        sqlite3_finalize(st);
    }
    d.vaciar();
    // The statement names no columns, so it needs one placeholder per column in table order, which
    // is the order SELECT * returned. Three columns would give VALUES (?, ?, ?).
    QString sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" VALUES (");
    for (int c = 0; c < columnas; ++c) sql += c ? QStringLiteral(", ?") : QStringLiteral("?");
    sql += QLatin1Char(')');
    const QByteArray insertar = sql.toUtf8();
    const auto n = static_cast<std::int64_t>(copia.size());
    for (auto _ : state) {
        // Preparing the statement and the commit are both inside the timed part, along with the
        // inserts.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, insertar.constData(), -1, &st, nullptr);
        for (const auto& fila : copia) {
            for (int c = 0; c < columnas; ++c) {
                if (fila[std::size_t(c)])
                    sqlite3_bind_value(st, c + 1, fila[std::size_t(c)]);
                else
                    sqlite3_bind_null(st, c + 1);
            }
            sqlite3_step(st);
            // A statement that has been stepped must be reset before new values can be bound for
            // the next row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (d.cuenta() != n) state.SkipWithError("rows missing");
        d.vaciar();
        state.ResumeTiming();
    }
    // Freeing a null pointer does nothing, so the Contador entries need no special case.
    for (auto& fila : copia)
        for (sqlite3_value* v : fila) sqlite3_value_free(v);
    state.counters["filas"] = static_cast<double>(n);
}
BENCHMARK(BM_InsercionDirecta)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
