// The list of taxpayers with the default limits over a general database of
// 20,000 taxpayers: from the accepted limits to the laid-out document (query
// through the data environment, layout), beside a raw prepared SELECT of the
// same rows in the same order into memory plus the layout of the same report.
// TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "listings/entorno_qor.h"
#include "listings/limites_cod.h"
#include "listings/listados_generales.h"
#include "platform/db/basedatos.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "shell/bases_datos.h"
#include "paginas.h"
#include "soporte.h"

namespace {

using namespace tesmira;

// One database serves both benchmarks. Members are destroyed in reverse order, so ws goes before
// dir and the files are closed before their temporary folder is removed. gen points at a database
// opened through ws and must not outlive it.
struct Entorno {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;

    Entorno() {
        gen = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        shell::DbGen = gen;
        const int n = bench::humo() ? 500 : 20000;
        // One transaction spans the whole load, so SQLite does not commit separately for each of
        // the 20,000 inserts.
        ws.beginTrans();
        const QString sql = QStringLiteral(
                                "INSERT INTO %1 (Codigo, Nif, Apellido1, Apellido2, Nombre, Domicilio, Numero, "
                                "CodigoPostal, Poblacion, Telefono, Apl1, Apl2, Apl3, Apl4, Apl5) "
                                "VALUES (?, ?, ?, 'GARCIA', 'ANA', 'CALLE MAYOR', '12', '28001', 'MADRID', "
                                "'910000000', 1, 0, 0, 0, 0)")
                                .arg(gen->table(QStringLiteral("Contribuyentes")));
        for (int i = 0; i < n; ++i) {
            // 7919 shares no factor with 20000 or 500, so k takes each value from 0 to n - 1 once,
            // in scattered order: with n = 20000, i = 1, 2, 3 give 7919, 15838, 3757. Codes stay
            // unique and are not inserted in sorted order.
            const int k = static_cast<int>((static_cast<long long>(i) * 7919) % n);
            // The multiplier 31 is also coprime with n, so the surnames are distinct and sorting
            // by them has no ties among these rows. For k = 7919 the row gets code 007919, Nif
            // 10007919Z and surname APELLIDO 05489.
            gen->execute(sql, {QStringLiteral("%1").arg(k, 6, 10, QChar('0')), QStringLiteral("%1Z").arg(10000000 + k),
                               QStringLiteral("APELLIDO %1").arg((k * 31) % n, 5, 10, QChar('0'))});
        }
        ws.commitTrans();
    }
    ~Entorno() {
        // The destructor body runs before the members are destroyed, so the data environment is
        // closed while the workspace still exists.
        listados::deQor().cerrar();
        shell::DbGen = nullptr;
    }
};

// Built on the first call and reused afterwards. Both benchmarks call it ahead of their loops,
// which keeps the filling out of the measured time even when the library runs a function several
// times.
Entorno& entorno() {
    static Entorno e;
    return e;
}

void BM_ListadoContribuyentes(benchmark::State& st) {
    entorno();
    const QString respuesta = listados::RespuestaLimitesCod(QString(), QStringLiteral("ZZZZZZZZZ"));
    std::size_t paginas = 0;
    for (auto _ : st) {
        auto r = listados::CrearRptContribuyentes();
        // The answer is a single string: the lower limit is taken from its first nine characters
        // and the upper one from its last nine, with the padding trimmed off.
        r->setDataSource(listados::deQor().Contribuyentes(respuesta.left(9).trimmed(), respuesta.right(9).trimmed(),
                                                          r->boundColumns()));
        const report::Document doc = report::layOut(*r, bench::opcionesFijas());
        paginas = doc.pages.size();
        // Adding up the pages is a check on the result, not part of the listing's work, so the
        // clock stops for it.
        st.PauseTiming();
        st.counters["suma_paginas"] = bench::sumaPaginas(doc);
        st.ResumeTiming();
        // Closing the command counts towards the time and leaves it closed before the next
        // iteration asks for it again.
        listados::deQor().cerrar(listados::Comando::Contribuyentes);
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_ListadoContribuyentes)->Unit(benchmark::kMillisecond);

// The baseline: the bound columns of the same rows through a bare statement.
void BM_SelectYDisposicion(benchmark::State& st) {
    Entorno& e = entorno();
    // Names are matched to the SELECT by position: vNom, the third, is the joined full name. The
    // reading loop's fixed 8 must change together with this list and the query.
    const QStringList columnas = {"Codigo", "Nif", "vNom", "Domicilio", "Numero", "CodigoPostal", "Poblacion", "Telefono"};
    const QByteArray sql = QStringLiteral(
                               "SELECT Codigo, Nif, Apellido1 || ' ' || Apellido2 || ' ' || Nombre, Domicilio, Numero, "
                               "CodigoPostal, Poblacion, Telefono FROM %1 WHERE Codigo BETWEEN '' AND 'ZZZZZZZZZ' "
                               "AND Apl1 = 1 ORDER BY Apellido1")
                               .arg(e.gen->table(QStringLiteral("Contribuyentes")))
                               .toUtf8();
    std::size_t paginas = 0;
    for (auto _ : st) {
        e.ws.releaseCursors();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(e.ws.handle(), sql.constData(), -1, &s, nullptr);
        auto datos = std::make_shared<report::RowList>(columnas);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QVariantList v;
            // The text is copied into a QString at once, because SQLite's buffer is valid only
            // until the next step or finalize.
            for (int i = 0; i < 8; ++i)
                v << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
            datos->add(v);
        }
        sqlite3_finalize(s);
        auto r = listados::CrearRptContribuyentes();
        r->setDataSource(datos);
        paginas = report::layOut(*r).pages.size();
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_SelectYDisposicion)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
