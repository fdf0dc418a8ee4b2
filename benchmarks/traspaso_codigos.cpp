// Export and import of one taxpayer code through its transfer file: the
// taxpayer with 20,000 movements and 2,000 counterparts (1,000 and 100 with
// TESMIRA_SMOKE=1). Beside each, a raw baseline: the same rows read or
// written with prepared SQLite statements and the same lines written or read
// with no conversion rules (column texts joined by "|", no substitution).
// BM_ImportarFicheroGrande imports one large file (TESMIRA_MB_TRASPASO
// megabytes of movements, 1024 for a file of the largest size accepted; 256
// unless told, 4 in the smoke run) and reports the peak memory the import
// added: it stays with one line, whatever the size of the file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>

#include <QBuffer>

#include "paginas.h"
#include "soporte.h"
#include "dbtools/fichero_traspaso.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/text/codec.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;

// Times moving one code out of and into a pair of databases, by the program's own routines and by
// bare SQLite. Datos builds the databases from templates once, exports the code and keeps the
// resulting file in memory; datos() hands that one object to every benchmark. The program's routes
// open the two databases in a Workspace, while the direct ones attach them to a single connection.
// The imports write to these shared databases, so what one leaves behind is what the next one
// finds. For that reason the large import finishes by loading the original file again.
const QString kCodigo = QStringLiteral("A01");

// The temporary folder is declared first because the constructor needs its path for everything
// else. The Workspace is local to the constructor, so the benchmarks open the databases for
// themselves.
struct Datos {
    QTemporaryDir dir;
    QByteArray fichero;  // the transfer file of the code
    Datos() {
        bench::copiarPlantilla("GEN24.MDB", dir.path());
        bench::copiarPlantilla("QOR24.MDB", dir.path());
        Workspace ws;
        Database& gen = ws.openDatabase(ruta("GEN24.MDB"), "gen");
        Database& apl = ws.openDatabase(ruta("QOR24.MDB"), "apl");
        // One transaction covers all the inserts; without it each row would be committed by itself
        // and the setup would take far longer.
        ws.beginTrans();
        gen.execute("INSERT INTO gen.Contribuyentes (Codigo, Apellido1, Apl1) VALUES (?, 'Pérez', 1)", {kCodigo});
        const int cps = humo() ? 100 : 2000, movs = humo() ? 1000 : 20000;
        for (int k = 0; k < cps; ++k)
            apl.execute("INSERT INTO apl.ClientesProveedores (Codigo, Nif, Nombre, VolumenVentas, PorcentajeIVA) "
                        "VALUES (?, ?, 'Cliente ñ', 5000.25, 21)",
                        {kCodigo, QStringLiteral("B%1").arg(k, 8, 10, QLatin1Char('0'))});
        // Movements go round the counterparts: with 2,000 of them, k = 0 and k = 2000 both point
        // to number 1, which makes ten movements for each. The + 1 relies on the counterparts
        // being numbered from 1.
        for (int k = 0; k < movs; ++k)
            apl.execute("INSERT INTO apl.Movimientos (Codigo, TipoActividad, NumeroActividad, Fecha, Concepto, "
                        "ImporteFactura, ContadorClienteProveedor) VALUES (?, 'D', 1, ?, 'Venta del mes', ?, ?)",
                        {kCodigo, QDate(2024, 1, 1).addDays(k % 365), Moneda::desdeCentimos(12345 + k), k % cps + 1});
        ws.commitTrans();
        QFile f(ruta("A01.QOR"));
        f.open(QIODevice::WriteOnly);
        dbtools::EscribirFicheroTraspaso(gen, apl, kCodigo, f);
        f.close();
        // Opened again for reading, so the bytes kept are those that reached the disk.
        f.open(QIODevice::ReadOnly);
        fichero = f.readAll();
    }
    QString ruta(const char* f) const { return dir.path() + "/" + f; }
};

// Built on the first call and shared from then on. The benchmarks call it before their loops, so
// the setup is never timed.
Datos& datos() {
    static Datos d;
    return d;
}

void BM_Exportar(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    Database& gen = ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
    Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
    for (auto _ : state) {
        QFile f(d.ruta("salida.QOR"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        dbtools::EscribirFicheroTraspaso(gen, apl, kCodigo, f);
    }
    // Read back after the loop, untimed: the checksum of the last export shows whether a faster
    // export still writes the same bytes.
    QFile f(d.ruta("salida.QOR"));
    f.open(QIODevice::ReadOnly);
    state.counters["suma_fichero"] = bench::sumaBytes(f.readAll());
}
BENCHMARK(BM_Exportar)->Unit(benchmark::kMillisecond);

// Accepts ROW and DONE as well as OK, so it can wrap sqlite3_step as well as prepare and exec.
void ok(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The taxpayer database is "main" here and the other is attached as "apl", the names kTablas uses.
// SQLite keeps collations per connection, so the program's has to be registered on this one too.
// The caller closes the handle.
sqlite3* abrirDirecto(Datos& d) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(d.ruta("GEN24.MDB")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    registerCollation(db);
    const QByteArray sql = "ATTACH DATABASE '" + QFile::encodeName(d.ruta("QOR24.MDB")) + "' AS apl";
    ok(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db);
    return db;
}

// The position in this list matters: BM_ImportarDirecto turns it into the letter that marks a
// line's table, and its loops count on 14 entries. Movimientos is at position 8.
const char* const kTablas[] = {"main.Contribuyentes", "apl.\"Actividades Directas\"", "apl.\"Bienes Inversion\"",
                               "apl.ClientesProveedores", "apl.Conceptos", "apl.Iva", "apl.\"Modulos Agrarios\"",
                               "apl.\"Modulos Empresariales\"", "apl.Movimientos", "apl.Socios", "apl.\"Datos 214\"",
                               "apl.IGIC", "apl.Representantes", "apl.Perceptores190"};

void BM_ExportarDirecto(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = abrirDirecto(d);
    for (auto _ : state) {
        QFile f(d.ruta("directo.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const char* t : kTablas) {
            sqlite3_stmt* s = nullptr;
            ok(sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM ") + t + " WHERE Codigo = ?").constData(), -1, &s, nullptr),
               db);
            sqlite3_bind_text(s, 1, "A01", -1, SQLITE_STATIC);
            const int n = sqlite3_column_count(s);
            QByteArray linea;
            while (sqlite3_step(s) == SQLITE_ROW) {
                linea = "08-";
                for (int i = 0; i < n; ++i) {
                    if (i) linea += '|';
                    // For a NULL column the pointer is null and appends nothing, which leaves the
                    // field empty between its bars.
                    linea += reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                }
                linea += "\r\n";
                f.write(linea);
            }
            sqlite3_finalize(s);
        }
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ExportarDirecto)->Unit(benchmark::kMillisecond);

void BM_Importar(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    Database& gen = ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
    Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
    for (auto _ : state) {
        // A new buffer per pass starts again at the first byte. It reads the array in memory, so
        // no disk read of the transfer file is timed.
        QBuffer b(&d.fichero);
        b.open(QIODevice::ReadOnly);
        dbtools::TraspasoAscMdbCodigo(b, kCodigo, gen, apl);
    }
}
BENCHMARK(BM_Importar)->Unit(benchmark::kMillisecond);


// The raw file of the same rows read back: split at CR LF and "|", each value
// bound as text into a prepared insert, after one delete per table.
void BM_ImportarDirecto(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = abrirDirecto(d);
    // The raw lines of the rows, made once.
    std::vector<std::pair<int, QByteArray>> lineas;
    // The rows have to be read before the timed loop, since each pass begins by deleting them.
    for (int t = 0; t < 14; ++t) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM ") + kTablas[t] + " WHERE Codigo = 'A01'").constData(), -1, &s,
                           nullptr);
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArray l;
            for (int i = 0; i < n; ++i) {
                if (i) l += '|';
                l += reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            }
            lineas.emplace_back(t, l + "\r\n");
        }
        sqlite3_finalize(s);
    }
    QByteArray todo;
    // A leading letter tells the table of the line: 'A' for the first, 'I' for Movimientos at
    // position 8.
    for (const auto& [t, l] : lineas) todo += char('A' + t) + l;
    for (auto _ : state) {
        // Deleting and inserting share one transaction, and each pass puts back as many rows as it
        // removed, so all passes do the same work.
        ok(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        std::vector<sqlite3_stmt*> ins(14, nullptr);
        for (int t = 0; t < 14; ++t) {
            ok(sqlite3_exec(db, (QByteArray("DELETE FROM ") + kTablas[t] + " WHERE Codigo = 'A01'").constData(), nullptr,
                            nullptr, nullptr),
               db);
        }
        // Walks the text without splitting it whole: fin is the next CR LF, and the search resumes
        // two bytes after it. Each line was written with its CR LF, so nothing is left over when
        // indexOf answers -1.
        for (qsizetype desde = 0, fin; (fin = todo.indexOf("\r\n", desde)) >= 0; desde = fin + 2) {
            const QByteArrayView l(todo.constData() + desde, fin - desde);
            if (l.isEmpty()) continue;
            const int t = l[0] - 'A';
            const QList<QByteArray> v = l.sliced(1).toByteArray().split('|');
            // The insert is prepared at the first line of its table, when the number of fields is
            // known: three fields give "?,?,?".
            if (!ins[t]) {
                QByteArray marcas = "?";
                for (int i = 1; i < v.size(); ++i) marcas += ",?";
                ok(sqlite3_prepare_v2(db, (QByteArray("INSERT INTO ") + kTablas[t] + " VALUES (" + marcas + ")").constData(),
                                      -1, &ins[t], nullptr),
                   db);
            }
            // SQLite must copy the bytes: the reset below keeps the bindings, and v is gone by the
            // next line.
            for (int i = 0; i < v.size(); ++i) sqlite3_bind_text(ins[t], i + 1, v[i].constData(), v[i].size(), SQLITE_TRANSIENT);
            ok(sqlite3_step(ins[t]), db);
            // A stepped statement refuses new binds until it is reset.
            sqlite3_reset(ins[t]);
        }
        // Tables that had no lines still hold nullptr here, which sqlite3_finalize ignores.
        for (sqlite3_stmt* s : ins) sqlite3_finalize(s);
        ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ImportarDirecto)->Unit(benchmark::kMillisecond);

// Resident memory in KiB: the peak since the last reset, or now.
long memoriaKiB(const char* clave) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // From "VmRSS:   12345 kB" the key is cut off, the blanks are trimmed and the first word gives
    // 12345. A missing key gives -1.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(clave)) return l.mid(qstrlen(clave)).trimmed().split(' ').value(0).toLong();
    return -1;
}
// On Linux, writing 5 to clear_refs lowers VmHWM to the present resident size, so the next reading
// covers only what came after.
void reiniciarPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The code's file with its movements repeated, each with a counter of its own,
// until it holds `megas` megabytes; written to disk line by line.
qint64 ficheroGrande(const Datos& d, const QString& ruta, qint64 megas) {
    const QList<QByteArray> lineas = d.fichero.split('\n');
    // Undoes what the row writer below does, in reverse order: trims the CR that splitting at LF
    // leaves, decodes Windows-1252 and deciphers. The callers then drop the three characters of
    // the prefix with mid(3).
    auto claro = [](const QByteArray& l) { return dbtools::DesencriptarASC(texto::desdeWindows1252(l.trimmed())); };
    // Six heading lines come first, then 15 descriptors, one per table; the ninth, at 6 + 8, is
    // that of Movimientos. Its items name the columns in the order of the values of an "08-" row.
    const QStringList items = claro(lineas[6 + 8]).mid(3).split('|');
    QStringList valores;
    // Takes the first movement after the descriptors as the pattern for all the rows.
    for (int i = 6 + 15; i < lineas.size() && valores.isEmpty(); ++i)
        if (claro(lineas[i]).startsWith(QLatin1String("08-"))) valores = claro(lineas[i]).mid(3).split('|');
    const int contador = items.indexOf(QStringLiteral("N\u00B7Contador"));
    if (contador < 0) throw std::runtime_error("no Contador in the descriptor of Movimientos");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Headings and descriptors are copied as they stand; each still ends in its CR, so adding LF
    // restores the line end.
    for (int i = 0; i < 6 + 15; ++i) f.write(lineas[i] + "\n");
    qint64 filas = 0;
    QStringList v = valores;
    // megas << 20 is the size in bytes, 4,194,304 for 4. The test comes before each row, so the
    // rows pass the target by less than one line.
    while (f.size() < megas << 20) {
        v[contador] = QString::number(++filas);
        f.write(texto::aWindows1252(dbtools::EncriptarASC(QStringLiteral("08-") + v.join(QLatin1Char('|')))) + "\r\n");
    }
    // The closing line carries one row count per table, 15 in all. Only the ninth, for
    // Movimientos, is not zero, as no other rows were written.
    f.write("Fin=0;0;0;0;0;0;0;0;" + QByteArray::number(filas) + ";0;0;0;0;0;0\r\n");
    return f.size();
}

void BM_ImportarFicheroGrande(benchmark::State& state) {
    Datos& d = datos();
    // The smoke run ignores the variable. Otherwise a value that is not a number reads as 0 and is
    // raised to 1.
    const qint64 megas = humo() ? 4 : qMax(1, qEnvironmentVariableIsSet("TESMIRA_MB_TRASPASO")
                                                  ? qEnvironmentVariableIntValue("TESMIRA_MB_TRASPASO")
                                                  : 256);
    const QString ruta = d.ruta("grande.QOR");
    const qint64 bytes = ficheroGrande(d, ruta, megas);
    Workspace ws;
    Database& gen = ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
    Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
    long pico = 0, antes = 0;
    for (auto _ : state) {
        // The peak is reset before the present size is noted, so pico - antes is what the import
        // added on top of the memory already held.
        reiniciarPico();
        antes = memoriaKiB("VmRSS:");
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        dbtools::TraspasoAscMdbCodigo(f, kCodigo, gen, apl);
        pico = qMax(pico, memoriaKiB("VmHWM:"));
    }
    // Run alone (--benchmark_filter=Grande) for the process's own peak: freed
    // memory of earlier benchmarks is reused without showing.
    state.counters["fichero_MB"] = double(bytes) / (1 << 20);
    state.counters["pico_proceso_MB"] = double(pico) / 1024;
    state.counters["pico_anadido_MB"] = double(pico - antes) / 1024;
    QFile::remove(ruta);
    // The other benchmarks find the code as it was.
    QBuffer b(&d.fichero);
    b.open(QIODevice::ReadOnly);
    dbtools::TraspasoAscMdbCodigo(b, kCodigo, gen, apl);
}
// A fixed single iteration keeps the library from calling the function again to estimate a count,
// which would write the large file anew each time.
BENCHMARK(BM_ImportarFicheroGrande)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
