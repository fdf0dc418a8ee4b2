// The search of a text in every table: BuscarValor over a general database of
// 1,000 taxpayers and a year database of 200,000 Movimientos (2,000 with
// TESMIRA_SMOKE=1) and 2,000 counterparts, for a NIF held by 1 % of the
// movements; beside prepared SELECT * statements over the same tables that
// build the same line texts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "soporte.h"
#include "dbtools/buscar.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;

// Must be in upper case: BM_SelectCrudo converts each line to upper case before looking for it and
// would not find a lower-case letter.
const QString kBuscado = QStringLiteral("99999999R");

// Opens an existing file only. The collation and the 16 MiB cache belong to the connection, so
// they are set again on each open.
sqlite3* abrir(const QString& ruta) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    registerCollation(db);
    sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    return db;
}

// Inserts filas rows with one prepared statement in one transaction. poner receives the row number
// from 0 and binds its values. The reset keeps old bindings, so poner must set every parameter, or
// a row would repeat the value of the one before.
void llenar(sqlite3* db, const char* sql, int filas, const std::function<void(sqlite3_stmt*, int)>& poner) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < filas; ++i) {
        poner(s, i);
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// SQLite has to copy the text here, because the UTF-8 buffer is gone once the line ends and the
// step comes later.
void texto(sqlite3_stmt* s, int i, const QString& t) {
    sqlite3_bind_text(s, i, t.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

struct Datos {
    QTemporaryDir dir;
    QString gen, apl;
    int movimientos = 0;

    Datos() {
        movimientos = humo() ? 2000 : 200000;
        // Also fixes the number of counterparts, two for each taxpayer.
        const int contribuyentes = humo() ? 20 : 1000;
        gen = bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path());
        apl = bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path());
        sqlite3* g = abrir(gen);
        llenar(g, "INSERT INTO Contribuyentes (Codigo, Nif, Apellido1, Apellido2, Nombre) VALUES (?, ?, ?, ?, ?)",
               contribuyentes, [](sqlite3_stmt* s, int i) {
                   texto(s, 1, QStringLiteral("C%1").arg(i, 4, 10, QChar('0')));
                   texto(s, 2, QStringLiteral("%1Z").arg(10000000 + i));
                   texto(s, 3, QStringLiteral("GARCÍA %1").arg(i % 97));
                   texto(s, 4, QStringLiteral("LÓPEZ"));
                   texto(s, 5, QStringLiteral("ANA"));
               });
        sqlite3_close(g);
        sqlite3* a = abrir(apl);
        llenar(a, "INSERT INTO ClientesProveedores (Codigo, Contador, Nif, Nombre) VALUES (?, ?, ?, ?)", 2 * contribuyentes,
               [](sqlite3_stmt* s, int i) {
                   // Consecutive rows share a taxpayer: i = 5 gives code C0002 and counter 2. The
                   // codes are built as in Contribuyentes, so each counterpart belongs to an
                   // inserted taxpayer.
                   texto(s, 1, QStringLiteral("C%1").arg(i / 2, 4, 10, QChar('0')));
                   sqlite3_bind_int(s, 2, i % 2 + 1);
                   texto(s, 3, QStringLiteral("%1B").arg(20000000 + i));
                   texto(s, 4, QStringLiteral("PROVEEDOR %1").arg(i));
               });
        llenar(a,
               "INSERT INTO Movimientos (Codigo, Contador, TipoActividad, NumeroActividad, TipoIG, Fecha, Concepto, "
               "NifClienteProveedor, ImporteFactura, BaseImponible1, PorcentajeIva1, CuotaIva1, IvaDeducible1, ClaseMov) "
               "VALUES (?, ?, 'D', 1, 'G', ?, ?, ?, ?, ?, 21, ?, 'Sí', '+')",
               movimientos, [contribuyentes](sqlite3_stmt* s, int i) {
                   // The remainder picks the taxpayer and the quotient the counter, so no pair of
                   // code and counter repeats. In the full run i = 2503 gives C0503 and counter 3,
                   // and each taxpayer ends with 200 movements.
                   texto(s, 1, QStringLiteral("C%1").arg(i % contribuyentes, 4, 10, QChar('0')));
                   sqlite3_bind_int(s, 2, i / contribuyentes + 1);
                   texto(s, 3, QDate(2024, 1, 1).addDays(i % 366).toString("yyyy-MM-dd"));
                   texto(s, 4, QStringLiteral("Concepto %1").arg(i % 20));
                   // 2,000 hits in the full run and 20 in the short one. The number of taxpayers
                   // in the full run is a multiple of 100, so the hits fall on ten of them: C0000,
                   // C0100 and so on up to C0900.
                   texto(s, 5, i % 100 == 0 ? kBuscado : QStringLiteral("12345678Z"));
                   const double base = (i % 9973) / 100.0;
                   sqlite3_bind_double(s, 6, base * 1.21);
                   sqlite3_bind_double(s, 7, base);
                   sqlite3_bind_double(s, 8, base * 0.21);
               });
        sqlite3_close(a);
    }
};

// The databases are filled on the first call, which both benchmarks make before their timed loops.
Datos& datos() {
    static Datos d;
    return d;
}

// Keeps the results in memory, so the search is timed without a list widget. ultima answers an
// empty text when there are no lines, and recortar cuts from the end.
class Lineas : public dbtools::ListaResultados {
public:
    void añadir(const QString& linea) override { texto << linea; }
    int lineas() const override { return int(texto.size()); }
    QString ultima() const override { return texto.isEmpty() ? QString() : texto.last(); }
    void recortar(int n) override { texto.resize(n); }
    QStringList texto;
};

void BM_BuscarValor(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    Database& gen = ws.openDatabase(d.gen, "gen");
    Database& apl = ws.openDatabase(d.apl, "apl");
    qsizetype aciertos = 0;
    for (auto _ : state) {
        // A new list for each iteration; otherwise the hits would pile up and the line count would
        // grow with the number of passes. Both databases write to the same list, the general one
        // first.
        Lineas l;
        dbtools::BuscarValor(gen, kBuscado, l);
        dbtools::BuscarValor(apl, kBuscado, l);
        aciertos = l.texto.size();
        benchmark::DoNotOptimize(aciertos);
    }
    state.counters["lineas"] = double(aciertos);
}

// The same tables through bare prepared statements, the values turned into
// the same texts from the column types of the catalogue.
void BM_SelectCrudo(benchmark::State& state) {
    Datos& d = datos();
    struct Tabla {
        QString nombre;
        std::vector<FieldType> tipos;
    };
    // For each file, its tables in catalogue order with the types of their fields. It is gathered
    // before the timing, and the workspace closes at the end of the block, before the raw
    // connections are opened.
    std::vector<std::pair<QString, std::vector<Tabla>>> bases;
    {
        Workspace ws;
        for (const QString& ruta : {d.gen, d.apl}) {
            Database& bd = ws.openDatabase(ruta, ruta == d.gen ? "gen" : "apl");
            std::vector<Tabla> tablas;
            for (const TableDef& t : bd.tableDefs()) {
                // Leaves out tables with attributes, linked ones and those that FicheroAceptado
                // refuses.
                if (t.attributes != 0 || t.isLinked() || !dbtools::FicheroAceptado(t.name)) continue;
                Tabla x{t.name, {}};
                // Kept in field order, because the loop below looks the type up by the column
                // number of SELECT *.
                for (const FieldDef& f : t.fields) x.tipos.push_back(f.type);
                tablas.push_back(std::move(x));
            }
            bases.emplace_back(ruta, std::move(tablas));
        }
    }
    qsizetype aciertos = 0;
    for (auto _ : state) {
        QStringList lineas;
        for (const auto& [ruta, tablas] : bases) {
            // Opened and closed within the iteration, so this side pays for the connection on each
            // pass, while BM_BuscarValor opens its databases once, before the loop.
            sqlite3* db = abrir(ruta);
            for (const Tabla& t : tablas) {
                sqlite3_stmt* s = nullptr;
                // The name is quoted because table names may hold spaces, as "Actividades
                // Directas" does. The bytes stay in a variable so that the pointer is valid during
                // the prepare.
                const QByteArray sql = ("SELECT * FROM " + Database::quote(t.nombre)).toUtf8();
                sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
                QString fila;
                const int n = sqlite3_column_count(s);
                bool alguna = false;
                while (sqlite3_step(s) == SQLITE_ROW) {
                    fila.clear();
                    for (int c = 0; c < n; ++c) {
                        const FieldType tipo = t.tipos[std::size_t(c)];
                        // SQLite stores a type with each value, so the switch follows the value
                        // and not the column. The catalogue type matters only for Currency among
                        // the reals and DateTime among the texts, which need their own format.
                        switch (sqlite3_column_type(s, c)) {
                        case SQLITE_NULL: break;
                        case SQLITE_INTEGER: fila += QString::number(sqlite3_column_int64(s, c)); break;
                        case SQLITE_FLOAT:
                            fila += dbtools::TextoDeValor(tipo == FieldType::Currency
                                                              ? Value(monedaDesdeReal(sqlite3_column_double(s, c)))
                                                              : Value(sqlite3_column_double(s, c)));
                            break;
                        default: {
                            const QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                                sqlite3_column_bytes(s, c));
                            // Dates are stored as ISO text; they are parsed and written again
                            // through TextoDeValor, so the line shows them in that format.
                            fila += tipo == FieldType::DateTime ? dbtools::TextoDeValor(leerFechaIso(v)) : v;
                        }
                        }
                        // Closes each column, empty or not: 5, NULL and ANA give 5||ANA|. It also
                        // keeps the search from matching across the end of one value and the start
                        // of the next.
                        fila += u'|';
                    }
                    if (fila.toUpper().contains(kBuscado)) {
                        lineas << dbtools::LineaResultado(t.nombre, fila);
                        alguna = true;
                    }
                }
                sqlite3_finalize(s);
                // Puts a dash after a table that had hits, but only from the second line on: if
                // the first table gives a single hit, no dash follows it.
                if (alguna && lineas.size() > 1 && lineas.last() != QLatin1String("-")) lineas << QStringLiteral("-");
            }
            sqlite3_close(db);
        }
        // Counts the dashes as well as the hits, for one iteration and not the sum of them.
        aciertos = lineas.size();
        benchmark::DoNotOptimize(aciertos);
    }
    state.counters["lineas"] = double(aciertos);
}

}  // namespace

// Process CPU time includes the work of other threads, which the clock of the main thread alone
// would miss. Real time decides how many iterations are run. Both benchmarks use the same
// settings, so their figures can be compared.
BENCHMARK(BM_BuscarValor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SelectCrudo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
