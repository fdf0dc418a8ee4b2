// A direct-estimation window opened on a taxpayer with 500 activities and moved
// through all of them with "Siguiente", beside loops that make the same reads of
// the same rows without the window: through the database layer and through
// SQLite itself. TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include "soporte.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "maintenance/campos.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "maintenance/diccionario.h"
#include "maintenance/ventana_mnt.h"
#include "platform/db/basedatos.h"

namespace {

using namespace tesmira;

// Both the loader and the benchmarks take the row count from here, so the number of moves and the
// expected last row always agree with the data.
int filas() { return bench::humo() ? 20 : 500; }


// A data folder made from the templates, with one taxpayer's activities.
struct Datos {
    // The folder is declared ahead of the workspace so that, on destruction, the databases close
    // before their files are deleted.
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* apl = nullptr;
    const QString tabla = QStringLiteral("Actividades Directas");

    Datos() {
        db::Database& gen = ws.openDatabase(bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        ws.beginTrans();
        db::Recordset rs = apl->openTable(tabla);
        for (int i = 0; i < filas(); ++i) {
            rs.addNew();
            rs.setValue(QStringLiteral("Codigo"), QStringLiteral("A01"));
            rs.setValue(QStringLiteral("TipoActividad"), i % 2 ? QStringLiteral("E") : QStringLiteral("P"));
            rs.setValue(QStringLiteral("Regimen"), QStringLiteral("S"));
            rs.setValue(QStringLiteral("RegimenIVA"), QStringLiteral("G"));
            // Codes cycle through 6500 to 6589; row 95, for instance, gets 6505.
            rs.setValue(QStringLiteral("Epigrafe"), QString::number(6500 + i % 90));
            // The row number goes into the description so that the window benchmark can tell which
            // row it ended on.
            rs.setValue(QStringLiteral("Descripcion"), QStringLiteral("Actividad número %1").arg(i));
            rs.setValue(QStringLiteral("Domicilio"), QStringLiteral("Calle Mayor %1").arg(i));
            rs.setValue(QStringLiteral("CoeficienteGastos"), Moneda::desdeEntero(5));
            rs.setValue(QStringLiteral("FechaAlta"), QDate(2020, 1, 1).addDays(i));
            for (int q = 1; q <= 4; ++q) {
                // Amounts are whole cents that vary with row and quarter: row 499, quarter 4 has
                // an income of 1234567 + 101 * 499 * 4 = 1436163 cents, or 14361.63.
                rs.setValue(QStringLiteral("IngresoTrimestre%1").arg(q), Moneda::desdeCentimos(1234567 + 101 * i * q));
                rs.setValue(QStringLiteral("GastosTrimestre%1").arg(q), Moneda::desdeCentimos(234567 + 37 * i * q));
                rs.setValue(QStringLiteral("RetencionTrimestre%1").arg(q), Moneda::desdeCentimos(12345 + i));
            }
            // Must come after the explicit values and before update(), while the new record is
            // still being edited.
            mnt::RellenarNulos(rs);
            rs.update();
        }
        rs.close();
        ws.commitTrans();
        // The window is constructed with just a name, so it finds its databases through this
        // shared registration, which has to be in place before one is opened. The last two entries
        // are left null.
        mnt::ponerBasesDatosMnt({&gen, apl, nullptr, nullptr});
    }
    ~Datos() { mnt::ponerBasesDatosMnt({}); }

    // Has one placeholder for the taxpayer code, which both comparison loops bind to A01. It needs
    // apl to be set already, since the table name comes from that database.
    QString sql() const { return QStringLiteral("SELECT * FROM ") + apl->table(tabla) + QStringLiteral(" WHERE Codigo = ?"); }
};

Datos& datos() {
    // Allocated once and never deleted, so the destructor does not run at exit. Each benchmark
    // calls this before its loop, which keeps the loading out of the timings.
    static Datos* d = new Datos;
    return *d;
}

// The window opened, then "Siguiente" down to the last row.
void BM_VentanaSiguiente(benchmark::State& state) {
    Datos& d = datos();
    const int n = filas();
    for (auto _ : state) {
        mnt::VentanaMnt v(QStringLiteral("Directa"));
        v.ponerCodigoContribuyente(QStringLiteral("A01"));
        v.Cargar();
        v.Form_Activate();
        // The window opens on the first row, so n rows take n - 1 moves: 499 for 500 activities.
        // Index 3 is "Siguiente".
        for (int i = 1; i < n; ++i) v.LbMov_Click(3);
        benchmark::DoNotOptimize(v.texto(2));
        // Guards against a fast but meaningless result: if a move were lost, the description would
        // not be "Actividad número 499" and the run is reported as an error.
        if (v.texto(2) != QStringLiteral("Actividad número %1").arg(n - 1)) state.SkipWithError("did not reach the last row");
    }
    // The invariant rate multiplies n - 1 by the iterations and divides by the time; kInvert turns
    // that into seconds per move. An iteration of 0.998 s with 499 moves gives 2 ms. The cost of
    // opening the window is spread over the moves.
    state.counters["mov"] = benchmark::Counter(n - 1, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    (void)d;
}
BENCHMARK(BM_VentanaSiguiente)->Unit(benchmark::kMillisecond);

// The same reads through the database layer: every bound column of every row,
// made into the field's text as the window shows it.
void BM_LecturaCapa(benchmark::State& state) {
    Datos& d = datos();
    // The field definitions are fetched once, outside the timing; the recordset is reopened in
    // each iteration.
    const QList<mnt::DefinicionCampo> campos = mnt::DefineCamposMnt(QStringLiteral("Directa"));
    const int n = filas();
    for (auto _ : state) {
        db::Recordset rs = d.apl->openRecordset(d.sql(), {QStringLiteral("A01")}, db::RecordsetType::Dynaset);
        QString ultimo;
        for (; !rs.eof(); rs.moveNext())
            for (const mnt::DefinicionCampo& c : campos) {
                // A negative index means that the field has no column in this recordset, so it is
                // passed over. The lookup by name is repeated for each row and is part of the
                // measured cost.
                const int k = rs.fieldIndex(c.columna);
                if (k < 0) continue;
                // A conversion that yields no value becomes an empty string. Just the last text is
                // kept, and DoNotOptimize below stops the compiler from dropping the work.
                ultimo = mnt::FicheroToCampo(c, mnt::VariantDeValor(rs.value(k)), QStringLiteral("Directa")).value_or(QString());
            }
        benchmark::DoNotOptimize(ultimo);
    }
    // Divides by n - 1 although n rows are read, so that the figure compares directly with the
    // window's time per move.
    state.counters["mov"] = benchmark::Counter(n - 1, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_LecturaCapa)->Unit(benchmark::kMillisecond);

// SQLite alone: the same rows and columns as text, from one prepared statement.
void BM_LecturaSqlite(benchmark::State& state) {
    Datos& d = datos();
    const int n = filas();
    const QByteArray sql = d.sql().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.ws.handle(), sql.constData(), -1, &st, nullptr);
        // Parameters count from 1. SQLITE_STATIC tells SQLite not to copy the text, which is valid
        // because a literal outlives the statement.
        sqlite3_bind_text(st, 1, "A01", -1, SQLITE_STATIC);
        std::size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // A NULL column gives a null pointer and adds nothing. The total counts UTF-16
                // units, not bytes: the ú in "número" adds one, though it takes two bytes in
                // UTF-8.
                const unsigned char* t = sqlite3_column_text(st, c);
                if (t) bytes += QString::fromUtf8(reinterpret_cast<const char*>(t)).size();
            }
        // Preparing and finalizing happen inside the loop, so both are part of the time, as
        // opening the recordset is in the layer's benchmark.
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["mov"] = benchmark::Counter(n - 1, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_LecturaSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
