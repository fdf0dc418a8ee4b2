// Table-type recordsets against raw prepared SQLite statements on the same
// year database: a scan in index order, random Seeks, and AddNew+Update in one
// transaction. 200,000 Movimientos rows (2,000 with TESMIRA_SMOKE=1).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "soporte.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;


// Shared fixture: one filled copy of the year database and a list of keys to look up in it. The
// temporary folder is a member, so the file lives as long as this object, and each benchmark opens
// its own connection to `ruta`.
struct Datos {
    QTemporaryDir dir;
    QString ruta;
    int filas = 0;
    int codigos = 0;
    std::vector<std::pair<QString, int>> claves;  // random existing keys

    // The steps depend on each other: abrir() reads `ruta`, so the copy comes first, and the keys
    // are drawn last from the ranges the rows were written with.
    Datos() {
        filas = humo() ? 2000 : 200000;
        codigos = humo() ? 20 : 200;
        ruta = bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path());
        sqlite3* db = abrir();
        // One transaction around all the inserts; without it SQLite would commit each row on its
        // own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Movimientos (Codigo, Contador, TipoActividad, NumeroActividad, TipoIG, Fecha, "
                           "Concepto, NifClienteProveedor, ImporteFactura, BaseImponible1, PorcentajeIva1, CuotaIva1, "
                           "IvaDeducible1, ClaseMov) VALUES (?, ?, 'D', 1, 'G', ?, ?, ?, ?, ?, 21, ?, 'Sí', '+')",
                           -1, &s, nullptr);
        // Divides evenly in both sizes, 200000 / 200 = 1000 and 2000 / 20 = 100, so each code
        // holds the numbers 1 to `porCodigo` without gaps.
        const int porCodigo = filas / codigos;
        for (int i = 0; i < filas; ++i) {
            // Codes rotate fastest: with 200 codes, row 0 is C0000/1, row 199 is C0199/1 and row
            // 200 is C0000/2. Rows are therefore stored in a different order from the one the
            // scans read them in.
            const int c = i % codigos, n = i / codigos + 1;
            QByteArray codigo = QStringLiteral("C%1").arg(c, 4, 10, QChar('0')).toUtf8();
            // 2024 has 366 days, so the remainder keeps each date inside the year: n = 1 gives 2
            // January and n = 366 wraps to 1 January.
            QByteArray fecha = QDate(2024, 1, 1).addDays(n % 366).toString("yyyy-MM-dd").toUtf8();
            QByteArray concepto = QStringLiteral("Concepto %1").arg(n % 20).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text. Bindings survive sqlite3_reset, while
            // these byte arrays end with the loop body.
            sqlite3_bind_text(s, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 2, n);
            sqlite3_bind_text(s, 3, fecha.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 4, concepto.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 5, "12345678Z", -1, SQLITE_STATIC);
            // Runs from 0.00 to 99.72 and repeats after 9973 rows; i = 10000 gives 27 / 100 =
            // 0.27.
            const double base = (i % 9973) / 100.0;
            sqlite3_bind_double(s, 6, base * 1.21);
            sqlite3_bind_double(s, 7, base);
            sqlite3_bind_double(s, 8, base * 0.21);
            // Also catches a failed prepare: the statement is then null, and stepping a null
            // statement returns an error code, not SQLITE_DONE.
            if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // The fixed seed gives the same keys on each run of the same build, so timings can be
        // compared. A key may be drawn more than once.
        std::mt19937 g(42);
        // Both bounds are inclusive and match the rows written above, so each drawn pair exists
        // and a failed lookup means a real error.
        std::uniform_int_distribution<int> dc(0, codigos - 1), dn(1, porCodigo);
        for (int i = 0; i < (humo() ? 200 : 10000); ++i)
            claves.emplace_back(QStringLiteral("C%1").arg(dc(g), 4, 10, QChar('0')), dn(g));
    }

    // A raw connection opened as the layer opens its own.
    sqlite3* abrir() const {
        // The caller owns the connection and has to close it. NOMUTEX leaves out SQLite's own
        // locking, so one connection must not be used by two threads at once.
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite keeps collations per connection, not in the file, so each new connection
        // registers it before preparing statements.
        registerCollation(db);
        sqlite3_busy_timeout(db, 2000);
        // A negative cache_size counts KiB, here 16 MiB, and applies to this connection alone.
        sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
        return db;
    }
    int inserciones() const { return humo() ? 200 : 10000; }
};

// Built on the first call and reused afterwards. The benchmarks call it before their timed loop,
// so filling the table is not measured.
Datos& datos() {
    static Datos d;
    return d;
}

// Copies the text, so the result outlives the next step. A NULL column gives a null pointer with
// zero bytes and becomes an empty string.
QString texto(sqlite3_stmt* s, int col) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)), sqlite3_column_bytes(s, col));
}

void BM_Scan_Recordset(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    Database& apl = ws.openDatabase(d.ruta, "apl");
    std::int64_t filas = 0;
    for (auto _ : state) {
        // Opened inside the timed loop, because the scan below leaves the recordset at its end;
        // opening is thus part of the measured time.
        Recordset rs = apl.openTable("Movimientos", "Principal");
        // Positions are looked up once per opening, so the row loop reads by number and not by
        // name.
        const int codigo = rs.fieldIndex("Codigo"), contador = rs.fieldIndex("Contador"),
                  importe = rs.fieldIndex("ImporteFactura");
        Moneda total;
        qint64 suma = 0;
        int largo = 0;
        for (; !rs.eof(); rs.moveNext()) {
            largo += rs.value(codigo).toString().size();
            suma += rs.value(contador).toInt();
            total += rs.value(importe).toMoneda();
            ++filas;
        }
        // Without these the compiler could drop the sums, and with them some of the work being
        // measured.
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(suma + largo);
    }
    state.SetItemsProcessed(filas);
}

void BM_Scan_Raw(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = d.abrir();
    sqlite3_stmt* s = nullptr;
    // Prepared once, outside the timing; the reset after each pass rewinds it to the first row.
    sqlite3_prepare_v2(db, "SELECT * FROM Movimientos ORDER BY Codigo, Contador", -1, &s, nullptr);
    // Tied to the SELECT * above: if the template's columns move, these numbers and those in
    // BM_Seek_Raw must move with them.
    const int codigo = 1, contador = 0, importe = 13;  // column order of the table
    std::int64_t filas = 0;
    for (auto _ : state) {
        Moneda total;
        qint64 suma = 0;
        int largo = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            largo += texto(s, codigo).size();
            suma += sqlite3_column_int64(s, contador);
            total += monedaDesdeReal(sqlite3_column_double(s, importe));
            ++filas;
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(suma + largo);
    }
    state.SetItemsProcessed(filas);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void BM_Seek_Recordset(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    Database& apl = ws.openDatabase(d.ruta, "apl");
    // Stays open for all iterations, so only the seeks and the two field reads are timed.
    Recordset rs = apl.openTable("Movimientos", "Principal");
    const int importe = rs.fieldIndex("ImporteFactura"), concepto = rs.fieldIndex("Concepto");
    std::int64_t n = 0;
    for (auto _ : state) {
        Moneda total;
        int largo = 0;
        for (const auto& [codigo, contador] : d.claves) {
            // The values follow the order of the index parts, code first and then number.
            rs.seek("=", {codigo, contador});
            if (rs.noMatch()) throw std::runtime_error("missing key");
            total += rs.value(importe).toMoneda();
            largo += rs.value(concepto).toString().size();
        }
        n += d.claves.size();
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(largo);
    }
    state.SetItemsProcessed(n);
}

void BM_Seek_Raw(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = d.abrir();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Movimientos WHERE Codigo = ? AND Contador = ?", -1, &s, nullptr);
    const int importe = 13, concepto = 10;
    std::int64_t n = 0;
    for (auto _ : state) {
        Moneda total;
        int largo = 0;
        for (const auto& [codigo, contador] : d.claves) {
            QByteArray c = codigo.toUtf8();
            // The length is given explicitly, which spares SQLite the search for the terminator.
            sqlite3_bind_text(s, 1, c.constData(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 2, contador);
            if (sqlite3_step(s) != SQLITE_ROW) throw std::runtime_error("missing key");
            total += monedaDesdeReal(sqlite3_column_double(s, importe));
            largo += texto(s, concepto).size();
            // Must follow the column reads, which need the current row, and precede the next bind,
            // which SQLite refuses on a statement still in progress.
            sqlite3_reset(s);
        }
        n += d.claves.size();
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(largo);
    }
    state.SetItemsProcessed(n);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Eight fields of a new movement; the transaction is rolled back so that every
// repetition starts from the same table.
void BM_Insert_Recordset(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    Database& apl = ws.openDatabase(d.ruta, "apl");
    std::int64_t n = 0;
    for (auto _ : state) {
        // Started before the table is opened, so that all additions belong to the transaction
        // undone at the end of the iteration.
        ws.beginTrans();
        Recordset rs = apl.openTable("Movimientos", "Principal");
        const int codigo = rs.fieldIndex("Codigo"), tipo = rs.fieldIndex("TipoActividad"),
                  actividad = rs.fieldIndex("NumeroActividad"), fecha = rs.fieldIndex("Fecha"),
                  concepto = rs.fieldIndex("Concepto"), importe = rs.fieldIndex("ImporteFactura"),
                  base = rs.fieldIndex("BaseImponible1"), deducible = rs.fieldIndex("IvaDeducible1");
        // Contador is not set here, while the raw version takes its numbers from the counters
        // table itself.
        for (int i = 0; i < d.inserciones(); ++i) {
            rs.addNew();
            // The prefix N keeps the new codes apart from the fixture's C codes; they spread over
            // 50 codes, N0 to N49.
            rs.setValue(codigo, QStringLiteral("N%1").arg(i % 50));
            rs.setValue(tipo, QStringLiteral("D"));
            rs.setValue(actividad, 1);
            // Days 1 to 28 of March, so the date is valid for any i; i = 28 starts again at day 1.
            rs.setValue(fecha, QDate(2024, 3, 1 + i % 28));
            rs.setValue(concepto, QStringLiteral("Nuevo"));
            rs.setValue(importe, Moneda::desdeCentimos(12100 + i));
            rs.setValue(base, Moneda::desdeCentimos(10000 + i));
            rs.setValue(deducible, QStringLiteral("Sí"));
            rs.update();
        }
        // Closed before the rollback, so no open recordset stands on rows that are about to
        // vanish.
        rs.close();
        ws.rollback();
        n += d.inserciones();
    }
    state.SetItemsProcessed(n);
}

void BM_Insert_Raw(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = d.abrir();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Movimientos (Codigo, Contador, TipoActividad, NumeroActividad, Fecha, Concepto, "
                       "ImporteFactura, BaseImponible1, IvaDeducible1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    sqlite3_stmt* semilla = nullptr;
    sqlite3_prepare_v2(db, "SELECT next FROM _tesmira_counters WHERE tbl = 'Movimientos'", -1, &semilla, nullptr);
    std::int64_t n = 0;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at once, so the counter read next cannot be changed by
        // another connection before the inserts.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(semilla);
        std::int64_t contador = sqlite3_column_int64(semilla, 0);
        sqlite3_reset(semilla);
        for (int i = 0; i < d.inserciones(); ++i) {
            QByteArray codigo = QStringLiteral("N%1").arg(i % 50).toUtf8();
            QByteArray fecha = QDate(2024, 3, 1 + i % 28).toString("yyyy-MM-dd").toUtf8();
            QByteArray concepto = QStringLiteral("Nuevo").toUtf8();
            QByteArray deducible = QStringLiteral("Sí").toUtf8();
            sqlite3_bind_text(s, 1, codigo.constData(), static_cast<int>(codigo.size()), SQLITE_TRANSIENT);
            // Numbers run on across codes from the value read. The counters row is not written
            // back; with the rows rolled back, the next iteration starts from the same number.
            sqlite3_bind_int64(s, 2, contador++);
            sqlite3_bind_text(s, 3, "D", 1, SQLITE_STATIC);
            sqlite3_bind_int(s, 4, 1);
            sqlite3_bind_text(s, 5, fecha.constData(), static_cast<int>(fecha.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 6, concepto.constData(), static_cast<int>(concepto.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 7, Moneda::desdeCentimos(12100 + i).aDouble());
            sqlite3_bind_double(s, 8, Moneda::desdeCentimos(10000 + i).aDouble());
            sqlite3_bind_text(s, 9, deducible.constData(), static_cast<int>(deducible.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(s);
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        n += d.inserciones();
    }
    state.SetItemsProcessed(n);
    // Statements are finalized before the close, since sqlite3_close refuses a connection that
    // still has some.
    sqlite3_finalize(semilla);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

}  // namespace

// Each iteration covers a whole scan or batch, hence milliseconds; the items processed give the
// rate per row.
BENCHMARK(BM_Scan_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seek_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seek_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
