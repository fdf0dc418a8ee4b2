// The movement window on an activity with 100,000 movements: opening its set and
// showing the last movement ("Ultimo"), and the first page of the "Buscar" browse,
// each beside SQLite reading the same rows itself. TESMIRA_SMOKE=1 keeps the data
// small.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "entries/buscar_mov.h"
#include "entries/movimientos.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "shell/bases_datos.h"
#include "soporte.h"

namespace {

using namespace tesmira;

// Sets the limit of the generating statement and is also the count that three of the benchmarks
// check their results against.
int filas() { return bench::humo() ? 200 : 100000; }

// Holds the databases and the open taxpayer table that the windows work on. The address of
// contribuyentes is handed out in the constructor, so the object has to stay where it was built.
struct Datos {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Recordset contribuyentes;

    Datos() {
        gen = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        gen->execute(QStringLiteral("INSERT INTO ") + gen->table(QStringLiteral("Contribuyentes")) +
                     QStringLiteral(" (Codigo, Nif, Apellido1, Apl1) VALUES ('A01', '12345678Z', 'PRUEBA', 1)"));
        // Activity number 1 of A01 is the one the movements below refer to, and its description,
        // regime and code are the same values that the window benchmark passes to ElegirActividad.
        apl->execute(QStringLiteral("INSERT INTO ") + apl->table(QStringLiteral("Actividades Directas")) +
                     QStringLiteral(" (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA) VALUES ('A01', 1, '6519', 'TIENDA', 'G')"));
        // One statement: a day of the year, income or expense and a class for each row.
        apl->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ") + apl->table(QStringLiteral("Movimientos")) +
                         QStringLiteral(" (Contador, Codigo, TipoActividad, NumeroActividad, Fecha, TipoIG, NumConcepto, Concepto, "
                                        "Comentario, ClaseMov, ImporteFactura, Retencion, BaseImponible1, CuotaIva1, "
                                        "PorcentajeIva1, NifClienteProveedor, ContadorClienteProveedor, NumAdqIntracomunitaria) "
                                        "SELECT i, 'A01', 'D', 1, date('2024-01-01', '+' || (i % 366) || ' days'), "
                                        "CASE WHEN i % 3 = 0 THEN 'G' ELSE 'I' END, 1, 'VENTAS', 'Movimiento ' || i, "
                                        "CASE WHEN i % 5 = 0 THEN 'I' ELSE '+' END, 121, 0, 100, 21, 21, 'B12345678', 0, 0 FROM n"),
                     {static_cast<long long>(filas())});
        // Opened after the insert above, so A01 is already in the table.
        contribuyentes = gen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
        // The maintenance layer and the shell globals below both need these pointers before a
        // window or a browse query is used.
        mnt::ponerBasesDatosMnt({gen, apl, &contribuyentes, nullptr});
        shell::DbGen = gen;
        shell::DbApl = apl;
    }
};

Datos& datos() {
    // Created on first use and kept until the process ends without being destroyed, so the
    // pointers registered by the constructor stay valid throughout.
    static Datos* d = new Datos;
    return *d;
}

// Acts as the user pressing Enter in a field. sendEvent delivers the key synchronously, and
// processEvents then runs whatever the handler posted, so the caller's next step sees the finished
// effect.
void intro(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QCoreApplication::processEvents();
}

// Code confirmed and activity chosen, then Enter on the blank start date opens the
// set and "Ultimo" shows its last movement.
void BM_VentanaAbrirYUltimo(benchmark::State& state) {
    // Called for its side effects: it loads the data and registers the databases before the timing
    // starts.
    datos();
    for (auto _ : state) {
        entries::Movimientos v;
        v.show();
        QCoreApplication::processEvents();  // the first activation
        // The order follows a user's: type the code, focus the field, confirm with Enter, and then
        // choose the activity.
        v.ponerTexto(entries::cmp::Codigo, QStringLiteral("A01"));
        v.focoCampo(entries::cmp::Codigo);
        intro(v.Cmp(entries::cmp::Codigo));
        v.ElegirActividad({1, QStringLiteral("TIENDA"), QStringLiteral("G"), QStringLiteral("6519")});
        // A disabled widget takes neither focus nor key presses, so the date field is enabled
        // first; otherwise the Enter below would have no effect.
        v.Cmp(entries::cmp::FechaE)->setEnabled(true);
        v.focoCampo(entries::cmp::FechaE);
        intro(v.Cmp(entries::cmp::FechaE));
        // Index 4 is "Ultimo".
        v.LbMov_Click(4);
        // Tests just the start of the comment text, because the number of the last movement
        // depends on the amount of data. An unopened set or a blank record fails the run instead
        // of giving a misleading time.
        if (!v.conjuntoAbierto() || !v.texto(27).startsWith(QStringLiteral("Movimiento ")))
            state.SkipWithError("the set did not open on its last movement");
        benchmark::DoNotOptimize(v.texto(20));
        // Unloading is inside the loop, so it is timed together with opening.
        v.Descargar();
    }
}
BENCHMARK(BM_VentanaAbrirYUltimo)->Unit(benchmark::kMillisecond);

// SQLite alone: the rows of the set in its order, the last one read whole.
void BM_ConsultaConjunto(benchmark::State& state) {
    Datos& d = datos();
    // Sorting by date and then Contador makes the last row well defined. With 100,000 rows it is
    // movement 99917, the highest i whose i % 366 is 365 (366 * 272 + 365); with the small data it
    // is movement 200.
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + d.apl->table(QStringLiteral("Movimientos")) +
                            QStringLiteral(" WHERE Codigo = 'A01' AND TipoActividad = 'D' AND NumeroActividad = 1 ORDER BY Fecha, Contador"))
                               .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.ws.handle(), sql.constData(), -1, &st, nullptr);
        std::int64_t n = 0;
        QStringList ultima;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            // Which row is last is not known until stepping ends, so each row is converted in full
            // and replaces the one before. The time therefore includes the text of all the columns
            // of the whole set.
            ultima.clear();
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                ultima << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(ultima);
        // Confirms that the filter matched the full load, so that the time is not that of a
        // partial or failed query.
        if (n != filas()) state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_ConsultaConjunto)->Unit(benchmark::kMillisecond);

// The "Buscar" browse's model: the row keys newest first and its first page shown.
void BM_BuscarPrimeraPagina(benchmark::State& state) {
    Datos& d = datos();
    for (auto _ : state) {
        // A new model for each iteration, so no keys or rows carry over from the one before.
        mnt::ModeloBrw m;
        // The start date is the earliest one in the data, so it excludes no movement and the row
        // count can be checked against filas().
        m.ponerConsulta(entries::ConsultaMovimientos(*d.apl, QStringLiteral("A01"), QStringLiteral("D"), 1,
                                                     QDate(2024, 1, 1), true));
        // Seven columns, the number the reading loop below runs through and the baseline query
        // selects.
        for (const char* c : {"Fecha", "vTipoIG", "Concepto", "Comentario", "vClaseMov", "ImporteFactura", "Retencion"})
            m.agregarColumna({QString::fromLatin1(c), QString::fromLatin1(c), 1000, Qt::AlignLeft, {}});
        QString t;
        // Asks for the cells one by one, as a view would when painting its first page; t merely
        // keeps the last text in use.
        for (int f = 0; f < mnt::kMaxFilasBrw; ++f)
            for (int c = 0; c < 7; ++c) t = m.texto(f, c);
        benchmark::DoNotOptimize(t);
        if (m.filas() != filas()) state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_BuscarPrimeraPagina)->Unit(benchmark::kMillisecond);

// SQLite alone: the same rows with the same join and texts, newest first, every
// row stepped and the first page read.
void BM_ConsultaBuscar(benchmark::State& state) {
    Datos& d = datos();
    // The LEFT JOIN keeps movements whose class has no match; their description is NULL and reads
    // as an empty string. Dates are stored as year-month-day text, so comparing them as text also
    // compares them in time. The two descending keys put the newest movement first, 99917 with the
    // full data.
    const QByteArray sql =
        (QStringLiteral("SELECT m.Fecha, CASE WHEN m.TipoIG = 'I' THEN 'Ingreso' WHEN m.TipoIG = 'G' THEN 'Gasto' ELSE '' END, "
                        "m.Concepto, m.Comentario, k.DescripcionMov, m.ImporteFactura, m.Retencion FROM ") +
         d.apl->table(QStringLiteral("Movimientos")) + QStringLiteral(" AS m LEFT JOIN ") +
         d.apl->table(QStringLiteral("ClaseMovimientos")) +
         QStringLiteral(" AS k ON m.ClaseMov = k.ClaseMov WHERE m.Codigo = 'A01' AND m.TipoActividad = 'D' AND "
                        "m.NumeroActividad = 1 AND m.Fecha >= '2024-01-01' ORDER BY m.Fecha DESC, m.Contador DESC"))
            .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.ws.handle(), sql.constData(), -1, &st, nullptr);
        std::int64_t n = 0;
        QString t;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The counter advances for each row, but texts are read just while its earlier value
            // is below the page size. The remaining rows are stepped without conversion, which
            // leaves n as the full count for the check below.
            if (n++ < mnt::kMaxFilasBrw)
                for (int c = 0; c < 7; ++c) t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(t);
        // Also catches a join that repeats movements, since a class listed twice would push the
        // count above filas().
        if (n != filas()) state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_ConsultaBuscar)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
