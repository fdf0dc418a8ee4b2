// The year roll-over of every code in mode 0: last year's files with 1,000
// taxpayers (20 with TESMIRA_SMOKE=1), each with its taxpayer row, 1 concept
// row, 2 direct activities, 1 module activity, 2 VAT regimes, 40 counterparts,
// 5 investment goods (one written off), 2 partners, 10 payees and 1
// representative, plus 300 movements and 400 stored-return rows that stay
// behind. Beside it, a raw copy of the same rows with prepared SQLite
// statements (delete, select, insert per table and code, a savepoint per code,
// a commit every 100 codes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <stdexcept>

#include <QDir>
#include <QTemporaryDir>

#include "soporte.h"
#include "dbtools/traspaso_datos.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;

// Builds last year's pair of databases once, then times two ways of carrying their rows into new
// current-year files: the program's transfer engine and plain SQLite statements. Both benchmarks
// share the static from datos() and call actuales() with the timer paused, so they start from the
// same source rows and fresh template targets. Once filled, the GEN23 and QOR23 files are only
// read, while GEN24 and QOR24 are replaced in each iteration.
int contribuyentes() { return humo() ? 20 : 1000; }

// Names and placeholders grow in the same loop that pushes the values, so the nth mark binds the
// nth column: Codigo and Apl1 give two quoted names and (?, ?). The list needs at least one pair,
// as SQLite rejects empty parentheses.
void fila(Database& bd, const QString& tabla, const std::vector<std::pair<QString, Value>>& columnas) {
    QString nombres, marcas;
    Params p;
    for (const auto& [c, v] : columnas) {
        nombres += (nombres.isEmpty() ? "" : ", ") + Database::quote(c);
        marcas += marcas.isEmpty() ? "?" : ", ?";
        p.push_back(v);
    }
    bd.execute("INSERT INTO " + bd.table(tabla) + " (" + nombres + ") VALUES (" + marcas + ")", p);
}

// Last year's files in `carpeta`.
void ejercicioAnterior(const QString& carpeta) {
    // The templates are copied under their 24 names and then renamed, which leaves those names
    // free for actuales(). QFile::rename does not overwrite, so the folder must not hold the 23
    // files yet.
    bench::copiarPlantilla("GEN24.MDB", carpeta);
    bench::copiarPlantilla("QOR24.MDB", carpeta);
    QFile::rename(carpeta + "/GEN24.MDB", carpeta + "/GEN23.MDB");
    QFile::rename(carpeta + "/QOR24.MDB", carpeta + "/QOR23.MDB");
    Workspace ws;
    Database& gen = ws.openDatabase(carpeta + "/GEN23.MDB", "gen");
    Database& apl = ws.openDatabase(carpeta + "/QOR23.MDB", "apl");
    // A taxpayer takes 65 inserts, one in gen and 64 in apl, so a full run makes 65,700 with the
    // rows that stay behind. Outside a transaction SQLite would commit them one by one.
    ws.beginTrans();
    for (int i = 0; i < contribuyentes(); ++i) {
        // Padding to five digits keeps text order equal to numeric order: 7 becomes C00007 and 999
        // becomes C00999.
        const QString c = QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
        fila(gen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", "Apellido " + c}, {"Apl1", 1}});
        fila(apl, "Conceptos", {{"Codigo", c}, {"DescripcionIngreso1", "Ventas"}});
        for (int k = 0; k < 2; ++k)
            fila(apl, "Actividades Directas", {{"Codigo", c}, {"Epigrafe", "6531"}, {"CoeficienteGastos", 5}});
        fila(apl, "Modulos Empresariales", {{"Codigo", c}, {"Epigrafe", "6711"}, {"Unidad1", 3}});
        for (const char* t : {"P", "A"}) fila(apl, "Iva", {{"Codigo", c}, {"TipoActividad", t}, {"Epigrafe", "6711"}});
        for (int k = 0; k < 40; ++k)
            fila(apl, "ClientesProveedores", {{"Codigo", c}, {"Nif", QStringLiteral("B%1").arg(k, 8, 10, QLatin1Char('0'))},
                                              {"Nombre", "Cliente"}, {"VolumenVentas", 5000}, {"PorcentajeIVA", 21}});
        // Only k = 4 gets a FechaBaja; the other four pass an empty Value, so all five inserts
        // name the same columns.
        for (int k = 0; k < 5; ++k)
            fila(apl, "Bienes Inversion",
                 {{"Codigo", c}, {"Descripcion", "Bien"}, {"FechaUtilizacion", QDate(2022, 3, 1)},
                  {"TipoAmortizacion", "M"}, {"PorcentajeAmortizacion", 10}, {"ValorCompra", 12000},
                  {"BaseImponible", 12000}, {"AmortizacionAntes", 900}, {"AmortizacionAnual", 1200},
                  {"FechaBaja", k == 4 ? Value(QDate(2023, 6, 1)) : Value()}});
        for (int k = 0; k < 2; ++k)
            fila(apl, "Socios", {{"Codigo", c}, {"Nif", QString::number(k)}, {"BancoEntidad", "2100"},
                                 {"BancoOficina", "0418"}, {"BancoDC", "45"}, {"BancoCuenta", "0200051332"}});
        for (int k = 0; k < 10; ++k) fila(apl, "Perceptores190", {{"Codigo", c}, {"Nif", QString::number(k)}, {"Discapacidad", 1}});
        fila(apl, "Representantes", {{"Codigo", c}, {"Nif", "R1"}});
    }
    for (int k = 0; k < 300; ++k) fila(apl, "Movimientos", {{"Codigo", "C00000"}, {"TipoActividad", "D"}});
    for (int k = 0; k < 400; ++k)
        fila(apl, "Liquidaciones", {{"Codigo", "EC00000"}, {"Modelo", "303"}, {"Tipo", "E"}, {"Hoja", 1}, {"IndexCampo", k}});
    ws.commitTrans();
}

// Owns the temporary folder, which is removed with its files when the object is destroyed. The
// member dir exists before the constructor body fills it.
struct Datos {
    QTemporaryDir dir;
    Datos() { ejercicioAnterior(dir.path()); }
    QString ruta(const char* f) const { return dir.path() + "/" + f; }
    // Fresh current-year files.
    void actuales() const {
        // Files from an earlier pass go first, so no copied row survives into the next one. On the
        // first call there is nothing to remove and the false result is ignored.
        QFile::remove(ruta("GEN24.MDB"));
        QFile::remove(ruta("QOR24.MDB"));
        bench::copiarPlantilla("GEN24.MDB", dir.path());
        bench::copiarPlantilla("QOR24.MDB", dir.path());
    }
};

// Filled on the first call, before a timing loop starts, and reused by the second benchmark.
Datos& datos() {
    static Datos d;
    return d;
}

void BM_TraspasarFicheros(benchmark::State& state) {
    Datos& d = datos();
    for (auto _ : state) {
        state.PauseTiming();
        d.actuales();
        // Declared inside the loop so that it is gone before the next actuales() replaces the
        // files.
        Workspace ws;
        Database& gen = ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
        Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
        // Last year is opened read-only, so the roll-over cannot alter the rows that
        // BM_CopiaDirecta copies afterwards.
        Database& genAnt = ws.openDatabase(d.ruta("GEN23.MDB"), "genant", {.readOnly = true});
        Database& aplAnt = ws.openDatabase(d.ruta("QOR23.MDB"), "aplant", {.readOnly = true});
        state.ResumeTiming();
        dbtools::MotorTraspaso motor({&ws, &gen, &apl, &genAnt, &aplAnt}, dbtools::ModoTraspaso::Todos);
        dbtools::EjecucionTraspaso ejecucion;
        // Listing the codes is part of the measured work. As text, the bounds enclose C00000 to
        // C00999.
        const auto r = ejecucion.ejecutar(motor, ws, motor.Codigos("", "ZZZZZZZZZ"));
        if (!r.fallidos.isEmpty()) state.SkipWithError("a code failed");
    }
}
BENCHMARK(BM_TraspasarFicheros)->Unit(benchmark::kMillisecond)->Iterations(1);

// Serves exec, prepare and step alike, so it accepts the success codes of all three. The message
// is read at once because the next call on the connection can replace it.
void ok(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows copied with plain statements, Contador kept.
void BM_CopiaDirecta(benchmark::State& state) {
    Datos& d = datos();
    const char* tablas[] = {"Conceptos", "Actividades Directas", "Modulos Empresariales", "Iva", "ClientesProveedores",
                            "Bienes Inversion", "Socios", "Perceptores190", "Representantes"};
    for (auto _ : state) {
        state.PauseTiming();
        d.actuales();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(d.ruta("QOR24.MDB")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite refuses statements that need a collation the connection does not know, so it is
        // registered before the first SQL.
        registerCollation(db);
        for (const char* a : {"GEN23.MDB", "QOR23.MDB", "GEN24.MDB"}) {
            // The first five characters become the schema name: GEN23.MDB is attached as GEN23.
            // QOR24 is the file opened directly and is therefore main.
            const QByteArray sql = "ATTACH DATABASE '" + QFile::encodeName(d.ruta(a)) + "' AS \"" + QByteArray(a).left(5) + "\"";
            ok(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db);
        }
        state.ResumeTiming();
        // Holds plain pointers: copying the struct into the vector does not duplicate the
        // statements, and the loop near the end finalizes them.
        struct Sentencias { sqlite3_stmt *borrar, *leer, *insertar; int columnas; };
        std::vector<Sentencias> st;
        for (const char* t : tablas) {
            Sentencias s{};
            const QByteArray q = QByteArray("\"") + t + "\"";
            sqlite3_prepare_v2(db, ("DELETE FROM main." + q + " WHERE Codigo = ?").constData(), -1, &s.borrar, nullptr);
            // SELECT * feeds an INSERT without column names, so the tables of both years need the
            // same columns in the same order. They have them here because both files come from one
            // template.
            sqlite3_prepare_v2(db, ("SELECT * FROM QOR23." + q + " WHERE Codigo = ?").constData(), -1, &s.leer, nullptr);
            s.columnas = sqlite3_column_count(s.leer);
            QByteArray marcas = "?";
            for (int i = 1; i < s.columnas; ++i) marcas += ",?";
            ok(sqlite3_prepare_v2(db, ("INSERT INTO main." + q + " VALUES (" + marcas + ")").constData(), -1, &s.insertar,
                                  nullptr),
               db);
            st.push_back(s);
        }
        sqlite3_stmt* codigos = nullptr;
        // This cursor stays open through the COMMITs below, which SQLite allows while a read is
        // pending.
        sqlite3_prepare_v2(db, "SELECT Codigo FROM GEN23.Contribuyentes WHERE Apl1 = 1 ORDER BY Codigo", -1, &codigos, nullptr);
        int n = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(codigos) == SQLITE_ROW) {
            const QByteArray c(reinterpret_cast<const char*>(sqlite3_column_text(codigos, 0)));
            sqlite3_exec(db, "SAVEPOINT c", nullptr, nullptr, nullptr);
            for (Sentencias& s : st) {
                sqlite3_bind_text(s.borrar, 1, c.constData(), -1, SQLITE_TRANSIENT);
                ok(sqlite3_step(s.borrar), db);
                // A stepped statement must be reset before it takes the binding for the next code.
                sqlite3_reset(s.borrar);
                sqlite3_bind_text(s.leer, 1, c.constData(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(s.leer) == SQLITE_ROW) {
                    // Columns count from 0 and parameters from 1. Binding the value object keeps
                    // its stored type, null included.
                    for (int i = 0; i < s.columnas; ++i) sqlite3_bind_value(s.insertar, i + 1, sqlite3_column_value(s.leer, i));
                    ok(sqlite3_step(s.insertar), db);
                    sqlite3_reset(s.insertar);
                }
                sqlite3_reset(s.leer);
            }
            sqlite3_exec(db, "RELEASE c", nullptr, nullptr, nullptr);
            // With 1,000 codes this commits at 100, 200 and so on up to 1,000, and the last COMMIT
            // closes an empty transaction. With 20 codes the last COMMIT does all the work.
            if (++n % 100 == 0) {
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(codigos);
        // sqlite3_close refuses with SQLITE_BUSY while statements remain, so they are finalized
        // first.
        for (Sentencias& s : st) {
            sqlite3_finalize(s.borrar);
            sqlite3_finalize(s.leer);
            sqlite3_finalize(s.insertar);
        }
        sqlite3_close(db);
    }
}
BENCHMARK(BM_CopiaDirecta)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
