// The taxpayer browse over 20,000 taxpayers (500 with TESMIRA_SMOKE=1): opening
// the window on its first page and re-sorting it by a column without an index,
// beside a raw prepared statement that reads the same rows in the same order.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "soporte.h"
#include "maintenance/brw_llamada.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

using namespace tesmira;
using namespace tesmira::mnt;

namespace {

using bench::humo;


const char* const kApellidos[] = {"GARCÍA", "MARTÍNEZ", "LÓPEZ", "SÁNCHEZ", "PÉREZ", "GÓMEZ", "MARTÍN", "JIMÉNEZ",
                                  "RUIZ", "HERNÁNDEZ", "DÍAZ", "MORENO", "MUÑOZ", "ÁLVAREZ", "ROMERO", "ALONSO",
                                  "GUTIÉRREZ", "NAVARRO", "TORRES", "DOMÍNGUEZ", "VÁZQUEZ", "RAMOS", "GIL", "NÚÑEZ"};
// The rows taken as the first page of the grid.
constexpr int kVisibles = 23;

struct Datos {
    QTemporaryDir dir;
    QString ruta;
    int filas = 0;

    Datos() {
        filas = humo() ? 500 : 20000;
        ruta = bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path());
        sqlite3* db = abrir();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Contribuyentes (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1, Apl2, Apl3, "
                           "Apl4, Apl5) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, 0)",
                           -1, &s, nullptr);
        const int n = static_cast<int>(std::size(kApellidos));
        for (int i = 0; i < filas; ++i) {
            // Codes and names out of step with the insertion order.
            const int k = static_cast<int>((static_cast<long long>(i) * 7919) % filas);
            // Padded to six digits, as in 007919, so that text order is also numeric order.
            const QByteArray codigo = QStringLiteral("%1").arg(k, 6, 10, QChar('0')).toUtf8();
            const QByteArray nif = QStringLiteral("%1Z").arg(10000000 + k).toUtf8();
            // 31 and 17 share no factor with the 24 surnames, so each surname is used. k = 5 gives
            // 155 % 24 = 11, MORENO 5, and 85 % 24 = 13, ÁLVAREZ. There are at most 24 x 97 =
            // 2,328 different first surnames, so the full run has many ties when sorting.
            const QByteArray ap1 = (QString::fromUtf8(kApellidos[(k * 31) % n]) + QStringLiteral(" %1").arg(k % 97)).toUtf8();
            const QByteArray ap2 = QString::fromUtf8(kApellidos[(k * 17) % n]).toUtf8();
            sqlite3_bind_text(s, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, nif.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, ap1.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 4, ap2.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 5, "ANA", -1, SQLITE_STATIC);
            // In the full run this leaves 18,000 rows for the Apl1 = 1 filter of the raw queries.
            sqlite3_bind_int(s, 6, k % 10 == 0 ? 0 : 1);  // one in ten belongs to another application
            if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // A raw connection opened as the layer opens its own.
    sqlite3* abrir() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        db::registerCollation(db);
        // A negative cache_size is in KiB, here 16 MiB. The setting lasts only as long as the
        // connection.
        sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
        return db;
    }
};

// Both kinds of benchmark reach the data here, before their timed loops, so the load on the first
// call is not measured.
Datos& datos() {
    static Datos d;
    return d;
}

// What the grid paints first: every column of the visible rows.
int leerPagina(const BrwMnt& brw) {
    int largo = 0;
    const int hasta = std::min(brw.filas(), kVisibles);
    for (int f = 0; f < hasta; ++f)
        for (int c = 0; c < brw.modelo()->columnCount(); ++c) largo += brw.modelo()->texto(f, c).size();
    return largo;
}

// Builds the EntradaDatos browse from its definition: the query first, then the columns, and
// dimensionar once both are in place. Only the general database is passed; the other two bases are
// null. The definition pointer is used directly, so the name must exist.
std::unique_ptr<BrwMnt> abrirBrw(db::Database& gen) {
    const DefinicionBrw& d = *DefinicionDeBrw(QStringLiteral("EntradaDatos"));
    auto brw = std::make_unique<BrwMnt>();
    brw->setTag(d.kind);
    brw->ponerConsulta(ConsultaDeBrw(d, BasesBrw{&gen, nullptr, nullptr}, {}));
    brw->setWindowTitle(d.titulo);
    for (const ColumnaBrw& c : d.columnas) brw->agregarColumna(c);
    brw->dimensionar();
    return brw;
}

void BM_BrwAbrirPrimeraPagina(benchmark::State& state) {
    Datos& d = datos();
    db::Workspace ws;
    db::Database& gen = ws.openDatabase(d.ruta, "gen");
    int filas = 0;
    for (auto _ : state) {
        // The window is destroyed at the end of each iteration, so closing it is timed as well;
        // opening the database is not.
        auto brw = abrirBrw(gen);
        filas = brw->filas();
        benchmark::DoNotOptimize(leerPagina(*brw));
    }
    state.counters["filas"] = filas;
}

void BM_BrwReordenar(benchmark::State& state) {
    Datos& d = datos();
    db::Workspace ws;
    db::Database& gen = ws.openDatabase(d.ruta, "gen");
    // Declared after ws, so it is destroyed before the database that it reads.
    auto brw = abrirBrw(gen);
    int columna = 2;
    for (auto _ : state) {
        // Surnames, then second surnames: a new column keeps the direction.
        brw->OrdenarColumna(columna);
        // Alternates between columns 2 and 3, so that each pass sorts by a different column from
        // the one before.
        columna = columna == 2 ? 3 : 2;
        benchmark::DoNotOptimize(leerPagina(*brw));
    }
}

// The same rows, in the same order, read whole by a prepared statement.
void crudo(benchmark::State& state, const char* sql) {
    Datos& d = datos();
    sqlite3* db = d.abrir();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    for (auto _ : state) {
        int largo = 0;
        // The sum is in UTF-8 bytes, while leerPagina counts QString characters: the two totals
        // are not meant to be equal.
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 5; ++c) largo += sqlite3_column_bytes(s, c);
        // Rewinds the statement so that the next iteration runs the query again from its first
        // row.
        sqlite3_reset(s);
        benchmark::DoNotOptimize(largo);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void BM_CrudoListaPorCodigo(benchmark::State& state) {
    crudo(state, "SELECT Codigo, Nif, Apellido1, Apellido2, Nombre FROM Contribuyentes WHERE Apl1 = 1 "
                 "ORDER BY Codigo");
}

void BM_CrudoListaPorApellido(benchmark::State& state) {
    // rowid breaks the ties between equal surnames, which makes the order fixed.
    crudo(state, "SELECT Codigo, Nif, Apellido1, Apellido2, Nombre FROM Contribuyentes WHERE Apl1 = 1 "
                 "ORDER BY Apellido1, rowid");
}

BENCHMARK(BM_BrwAbrirPrimeraPagina)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrudoListaPorCodigo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrwReordenar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrudoListaPorApellido)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
