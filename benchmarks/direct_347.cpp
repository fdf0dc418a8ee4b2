// The direct 500-character files: model 347 for one taxpayer with 12,000 declared
// parties (from the lists the 347 import gathers) and model 190 for 3,000 payees
// (from their payee query); 300 and 100 with TESMIRA_SMOKE=1. Beside each, a raw
// baseline: the same number of bytes written in one go (347), and one prepared
// SQLite pass over the same payee rows plus that write (190).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>

#include "soporte.h"
#include "import/genera_directo.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;

const QString kCodigo = QStringLiteral("A01");

import::Declarante500 declarante() {
    return {QStringLiteral("B12345678"), QStringLiteral("Peña"),      QString(),
            QString(),                   QStringLiteral("912345678"), QStringLiteral("Pérez Ruiz, Marta")};
}

std::vector<import::Declarado347> declarados() {
    std::vector<import::Declarado347> v(humo() ? 300 : 12000);
    for (size_t k = 0; k < v.size(); ++k) {
        auto& d = v[k];
        d.nombre = QStringLiteral("Cliente  número %1, S.L.").arg(k);
        d.nif = QStringLiteral("B%1").arg(k, 8, 10, QLatin1Char('0'));
        d.provincia = QStringLiteral("28");
        d.clave = QStringLiteral("B");
        d.importe = Moneda::desdeCentimos(500000 + qint64(k));
        for (auto& t : d.trimestre) t = Moneda::desdeCentimos(125000);
        d.metalico = k % 3 ? Moneda() : Moneda::desdeEntero(6500);
    }
    return v;
}

struct Datos {
    QTemporaryDir dir;
    int perceptores = humo() ? 100 : 3000;
    Datos() {
        bench::copiarPlantilla("GEN24.MDB", dir.path());
        bench::copiarPlantilla("QOR24.MDB", dir.path());
        Workspace ws;
        ws.openDatabase(ruta("GEN24.MDB"), "gen");
        Database& apl = ws.openDatabase(ruta("QOR24.MDB"), "apl");
        ws.beginTrans();
        for (int k = 0; k < perceptores; ++k)
            apl.execute("INSERT INTO apl.Perceptores190 (Codigo, Nif, Nombre, CodigoPostal, ClavePercepcion, SubClave, "
                        "Percepcion, Retencion, CeutaMelilla) VALUES (?, ?, 'Perceptor ñ', '28001', 'A', '01', ?, ?, 'No')",
                        {kCodigo, QStringLiteral("%1T").arg(k, 8, 10, QLatin1Char('0')),
                         Moneda::desdeCentimos(2000000 + k), Moneda::desdeCentimos(300000)});
        ws.commitTrans();
    }
    QString ruta(const char* f) const { return dir.path() + "/" + f; }
};

Datos& datos() {
    static Datos d;
    return d;
}

void BM_Genera347Directo(benchmark::State& state) {
    Datos& d = datos();
    const auto lista = declarados();
    for (auto _ : state) {
        auto copia = lista;
        const auto r = import::Genera347Directo(declarante(), {}, copia, {}, d.dir.path());
        if (!r.correcto()) state.SkipWithError(r.mensaje.toStdString().c_str());
    }
}
BENCHMARK(BM_Genera347Directo)->Unit(benchmark::kMillisecond);

void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

void BM_Genera347Directo_Bytes(benchmark::State& state) {
    Datos& d = datos();
    const auto lista = declarados();
    const qsizetype n = qsizetype(lista.size()) + 1;
    for (auto _ : state) {
        auto copia = lista;  // the same list copy as above
        benchmark::DoNotOptimize(copia.data());
        escribir(d.ruta("directo.LAS"), QByteArray(n * 502, ' '));
        escribir(d.ruta("directo.ADI"), QByteArray(102, ' '));
    }
}
BENCHMARK(BM_Genera347Directo_Bytes)->Unit(benchmark::kMillisecond);

void BM_Genera190Directo(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
    Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
    for (auto _ : state) {
        Recordset q = apl.openRecordset("SELECT * FROM " + apl.table("Perceptores190") +
                                            " WHERE Codigo = ? ORDER BY Contador",
                                        {kCodigo}, RecordsetType::Snapshot);
        const auto r = import::Genera190Directo(q, declarante(), d.dir.path());
        if (!r.correcto()) state.SkipWithError(r.mensaje.toStdString().c_str());
    }
}
BENCHMARK(BM_Genera190Directo)->Unit(benchmark::kMillisecond);

void BM_Genera190Directo_Sqlite(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(d.ruta("QOR24.MDB")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    registerCollation(db);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT * FROM Perceptores190 WHERE Codigo = ? ORDER BY Contador", -1, &s,
                               nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_bind_text(s, 1, "A01", -1, SQLITE_STATIC);
        const int n = sqlite3_column_count(s);
        qsizetype filas = 0, leidos = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) leidos += sqlite3_column_bytes(s, i) + (sqlite3_column_text(s, i) ? 1 : 0);
            ++filas;
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(leidos);
        escribir(d.ruta("directo.LAS"), QByteArray((filas + 1) * 502, ' '));
    }
    sqlite3_close(db);
}
BENCHMARK(BM_Genera190Directo_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
