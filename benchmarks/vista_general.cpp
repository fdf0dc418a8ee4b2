// The overview over 20,000 taxpayers (400 with TESMIRA_SMOKE=1) with about ten
// sub-rows each across its twelve tables: opening the window and showing its first
// page, beside a raw prepared statement of the same counts over the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include "forms/vista_general.h"
#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "soporte.h"

using namespace tesmira;

namespace {

using bench::humo;

// Fills two databases through plain SQLite, then times opening the overview window and reading its
// first cells against one joined count query on the same files. datos() does the filling once, and
// its connections are closed before a benchmark opens its own. This list drives both the filling
// and the raw query, so its order and length matter: position 6 is filled by a rule of its own,
// and the raw query returns one count column per entry.
const char* const kTablas[] = {"Socios", "Modulos Empresariales", "Modulos Agrarios", "Actividades Directas",
                               "Iva", "ClientesProveedores", "Conceptos", "Bienes Inversion",
                               "Datos 214", "IGIC", "Representantes", "Perceptores190"};
constexpr int kVisibles = 23;

// The caller closes the handle. NOMUTEX leaves out SQLite's own locking, so a handle may be used
// by one thread at a time. A negative cache_size is in KiB, so -16384 means 16 MiB.
sqlite3* abrirCrudo(const QString& ruta) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db::registerCollation(db);
    sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    return db;
}

// The message is allocated by SQLite, so it is copied into a string and freed before the throw.
void ejecutar(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string e = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(e);
    }
}

struct Datos {
    QTemporaryDir dir;
    QString gen, apl;
    int contribuyentes = 0;

    Datos() {
        contribuyentes = humo() ? 400 : 20000;
        gen = bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path());
        apl = bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path());
        {
            sqlite3* db = abrirCrudo(gen);
            ejecutar(db, "BEGIN");
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db,
                               "INSERT INTO Contribuyentes (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) "
                               "VALUES (?, ?, ?, 'LÓPEZ', 'ANA', ?)",
                               -1, &s, nullptr);
            for (int i = 0; i < contribuyentes; ++i) {
                // Visits the codes in scattered order, each exactly once, because 7919 is prime
                // and divides neither 400 nor 20,000. With 400 taxpayers, i = 1 gives 7919 % 400 =
                // 319. Another size must also share no factor with 7919, or codes would repeat.
                const int k = int((static_cast<long long>(i) * 7919) % contribuyentes);
                const QByteArray codigo = QStringLiteral("%1").arg(k, 6, 10, QChar('0')).toUtf8();
                // 37 shares no factor with either size, so the Nif values differ too: k = 319 of
                // 400 gives 11803 % 400 = 203 and 10000203Z.
                const QByteArray nif = QStringLiteral("%1Z").arg(10000000 + (k * 37) % contribuyentes).toUtf8();
                const QByteArray ap = QStringLiteral("APELLIDO %1").arg((k * 13) % 997).toUtf8();
                sqlite3_bind_text(s, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 2, nif.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 3, ap.constData(), -1, SQLITE_TRANSIENT);
                // One code in ten is left with Apl1 at 0, and the raw query filters it out: 18,000
                // of 20,000 taxpayers remain, or 360 of 400.
                sqlite3_bind_int(s, 4, k % 10 == 0 ? 0 : 1);
                if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
            ejecutar(db, "COMMIT");
            sqlite3_close(db);
        }
        sqlite3* db = abrirCrudo(apl);
        ejecutar(db, "BEGIN");
        // Runs on through all the tables without restarting, so a number is not used twice.
        int contador = 1;
        for (int t = 0; t < int(std::size(kTablas)); ++t) {
            sqlite3_stmt* s = nullptr;
            // Conceptos, at position 6, is inserted with its code alone; the other tables also get
            // Contador. The second mark and the bind further down follow the same test and must
            // change with it.
            const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (Codigo%2) VALUES (?%3)")
                                       .arg(QString::fromUtf8(kTablas[t]),
                                            t == 6 ? QString() : QStringLiteral(", Contador"),
                                            t == 6 ? QString() : QStringLiteral(", ?"))
                                       .toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            // The row counts repeat every three codes: k = 0, 1 and 2 get 13, 11 and 10 rows over
            // the twelve tables.
            for (int k = 0; k < contribuyentes; ++k) {
                // About ten rows per taxpayer over the tables; one concept row at most.
                const int filas = t == 6 ? (k % 3 == 0 ? 1 : 0) : (k + t) % 3 == 0 ? 0 : (k + t) % 3 == 1 ? 1 : 2;
                const QByteArray codigo = QStringLiteral("%1").arg(k, 6, 10, QChar('0')).toUtf8();
                for (int f = 0; f < filas; ++f) {
                    sqlite3_bind_text(s, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
                    if (t != 6) sqlite3_bind_int(s, 2, contador++);
                    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
                    sqlite3_reset(s);
                }
            }
            sqlite3_finalize(s);
        }
        ejecutar(db, "COMMIT");
        // Stores planner statistics in the file, where connections opened later find them.
        ejecutar(db, "ANALYZE");
        sqlite3_close(db);
    }
};

Datos& datos() {
    static Datos d;
    return d;
}

void BM_VistaGeneralAbrirPrimeraPagina(benchmark::State& state) {
    Datos& d = datos();
    // Lives outside the loop, so opening the databases is not timed.
    db::Workspace ws;
    db::Database& gen = ws.openDatabase(d.gen, "gen");
    db::Database& apl = ws.openDatabase(d.apl, "apl");
    mnt::ponerBasesDatosMnt({&gen, &apl, nullptr, nullptr});
    int filas = 0;
    for (auto _ : state) {
        forms::VistaGeneral v;
        v.show();
        // show() leaves work queued in the event loop; this runs it inside the timing.
        QApplication::processEvents();
        const auto* m = v.modelo();
        filas = m->rowCount();
        int largo = 0;
        // Stops at the row count when the model has fewer than 23 rows.
        for (int f = 0; f < std::min(filas, kVisibles); ++f)
            for (int c = 0; c < m->columnCount(); ++c) largo += m->data(m->index(f, c), Qt::DisplayRole).toString().size();
        benchmark::DoNotOptimize(largo);
        v.hide();
    }
    // The settings hold addresses of databases local to this function, so they are cleared before
    // ws goes out of scope.
    mnt::ponerBasesDatosMnt({});
    state.counters["filas"] = filas;
}

// The same counts of the same rows, read whole by a prepared statement.
void BM_CrudoRecuentos(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = abrirCrudo(d.gen);
    const QByteArray adjuntar = QStringLiteral("ATTACH DATABASE '%1' AS apl").arg(d.apl).toUtf8();
    ejecutar(db, adjuntar.constData());
    QString sql = QStringLiteral("SELECT c.Codigo, c.Nif, c.Apellido1 || ' ' || c.Apellido2 || ', ' || c.Nombre");
    QString uniones;
    // For t = 0 this adds the column t0.n and a join with the grouped counts of Socios. The LEFT
    // JOIN keeps taxpayers without rows in a table; their count is null.
    for (int t = 0; t < int(std::size(kTablas)); ++t) {
        sql += QStringLiteral(", t%1.n").arg(t);
        uniones += QStringLiteral(" LEFT JOIN (SELECT Codigo, COUNT(Codigo) AS n FROM apl.\"%1\" GROUP BY Codigo) t%2 "
                                  "ON t%2.Codigo = c.Codigo")
                       .arg(QString::fromUtf8(kTablas[t]))
                       .arg(t);
    }
    sql += QStringLiteral(" FROM main.Contribuyentes c") + uniones + QStringLiteral(" WHERE c.Apl1 = 1 ORDER BY c.Codigo");
    const QByteArray texto = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, texto.constData(), -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (auto _ : state) {
        long long suma = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c) suma += sqlite3_column_bytes(s, c);
            // Columns 3 to 14 are the twelve counts, so the bound 15 has to follow the length of
            // kTablas. sqlite3_column_int turns a null count into 0.
            for (int c = 3; c < 15; ++c) suma += sqlite3_column_int(s, c);
        }
        // Rewinds the statement, which is prepared once, so the next pass starts again at the
        // first row.
        sqlite3_reset(s);
        benchmark::DoNotOptimize(suma);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

BENCHMARK(BM_VistaGeneralAbrirPrimeraPagina)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrudoRecuentos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
