// The movement utilities on big data, each beside SQLite doing the same work
// itself: the manager opening on a taxpayer with 100,000 movements (first grid
// page and activity list), deleting all 100,000 selected, and renumbering 20,000
// issued invoices. TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "entries/gestionar_mov.h"
#include "entries/limites_renum.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "shell/bases_datos.h"
#include "soporte.h"

namespace {

using namespace tesmira;

// Loads taxpayers with movements into one workspace, then times the movement window and the
// renumbering against hand-written SQL on the same connection. A01 is opened and read, B01 is
// refilled before each timed deletion and C01 is renumbered, so the pairs work on separate rows.
// datos() builds the shared state on first use and also sets the globals, which must happen before
// a window is created. The two benchmarks on C01 depend on their order: the first moves the rows
// to the single activity that the second selects.
int filas() { return bench::humo() ? 300 : 100000; }
int facturas() { return bench::humo() ? 100 : 20000; }
// Size of the page read by BM_GestionarMovAbrir. The LIMIT 50 in BM_ConsultaAbrir has to stay
// equal to it for the two to compare.
constexpr int kPagina = 50;

// gen and apl point at databases opened through ws. The address of contribuyentes is handed to the
// mnt settings, so the object must stay where it is while windows are in use.
struct Datos {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Recordset contribuyentes;

    Datos() {
        gen = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        for (const char* c : {"A01", "B01", "C01"})
            gen->execute(QStringLiteral("INSERT INTO ") + gen->table(QStringLiteral("Contribuyentes")) +
                             QStringLiteral(" (Codigo, Nif, Apellido1, Apl1) VALUES (?, '12345678Z', 'PRUEBA', 1)"),
                         {QString::fromLatin1(c)});
        for (int k = 1; k <= 4; ++k)
            apl->execute(QStringLiteral("INSERT INTO ") + apl->table(QStringLiteral("Actividades Directas")) +
                             QStringLiteral(" (Codigo, Contador, Descripcion) VALUES ('A01', ?, 'TIENDA')"),
                         {k});
        // The Contador blocks must not overlap. In a smoke run A01 holds 1 to 300 and C01 holds
        // 601 to 700, which leaves 301 to 600 for the B01 rows of the delete benchmarks.
        llenar(QStringLiteral("A01"), 0, filas());
        llenar(QStringLiteral("C01"), 2 * filas(), facturas());
        contribuyentes = gen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
        // The windows are built without database arguments, so these settings have to be in place
        // before the first one.
        mnt::ponerBasesDatosMnt({gen, apl, &contribuyentes, nullptr});
        shell::DbGen = gen;
        shell::DbApl = apl;
        shell::RsContribuyentes = gen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
    }
    // n movements of the code, Contador from desde + 1: five activities (the
    // fifth without its row), income and expense on every day of the year.
    void llenar(const QString& codigo, int desde, int n) {
        // The recursive query counts i from 1 to n; its first row comes out whatever n is, so n
        // must be at least 1. For i = 7, Contador is desde + 7, the activity is 1 + 2 = 3, the
        // date is 2024-01-08 and the invoice is X7. At i = 366 the remainder is 0 and the date
        // returns to 1 January. The values are bound in the order of the marks: n, desde, codigo.
        apl->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ") + apl->table(QStringLiteral("Movimientos")) +
                         QStringLiteral(" (Contador, Codigo, TipoActividad, NumeroActividad, Fecha, TipoIG, Concepto, "
                                        "NifClienteProveedor, ImporteFactura, NumeroFactura, IvaDeducible1) "
                                        "SELECT ? + i, ?, 'D', 1 + i % 5, date('2024-01-01', '+' || (i % 366) || ' days'), "
                                        "'I', 'VENTAS', 'B12345678', 121, 'X' || i, 'Sí' FROM n"),
                     {static_cast<long long>(n), static_cast<long long>(desde), codigo});
    }
};

// The object is never deleted, so the pointers kept in the globals stay valid until the process
// ends.
Datos& datos() {
    static Datos* d = new Datos;
    return *d;
}

// Confirming the code: the grid's row keys, its first page and the activity list.
void BM_GestionarMovAbrir(benchmark::State& state) {
    // Called for its effect: the data and the globals must exist before the window does, and
    // building them stays outside the timing.
    datos();
    for (auto _ : state) {
        entries::GestionarMov v;
        v.Cmp[0]->setText(QStringLiteral("A01"));
        v.confirmarCodigo();
        QStringList pagina;
        for (int f = 0; f < kPagina; ++f) pagina << v.modelo()->texto(f, 3);
        benchmark::DoNotOptimize(pagina);
        // Five activities are expected: the four with a row of their own and the fifth, known from
        // the movements alone.
        if (v.modelo()->filas() != filas() || v.LsAct->count() != 5) state.SkipWithError("rows or activities missing");
    }
}
BENCHMARK(BM_GestionarMovAbrir)->Unit(benchmark::kMillisecond);

// SQLite alone: the ordered keys, the first page's rows and the distinct activities.
void BM_ConsultaAbrir(benchmark::State& state) {
    Datos& d = datos();
    const QString t = d.apl->table(QStringLiteral("Movimientos"));
    // Contador at the end makes the order total, since rows can share an activity and a date. The
    // page query repeats this order, so its rows belong to the first 50 of these keys.
    const QByteArray claves = (QStringLiteral("SELECT Contador FROM ") + t +
                               QStringLiteral(" WHERE Codigo = 'A01' ORDER BY NumeroActividad, TipoActividad, Fecha, Contador"))
                                  .toUtf8();
    const QByteArray pagina = (QStringLiteral("SELECT NumeroActividad, TipoActividad, TipoIG, Fecha, NifClienteProveedor, "
                                              "Concepto, ImporteFactura FROM ") + t +
                               QStringLiteral(" WHERE Codigo = 'A01' ORDER BY NumeroActividad, TipoActividad, Fecha, "
                                              "Contador LIMIT 50"))
                                  .toUtf8();
    const QByteArray actividades = (QStringLiteral("SELECT DISTINCT TipoActividad, NumeroActividad FROM ") + t +
                                    QStringLiteral(" WHERE Codigo = 'A01'"))
                                       .toUtf8();
    for (auto _ : state) {
        // Adds up the rows of the three queries: a smoke run gives 300 + 50 + 5 = 355. The check
        // after the loop is therefore a lower bound.
        std::int64_t n = 0;
        for (const QByteArray* sql : {&claves, &pagina, &actividades}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(d.ws.handle(), sql->constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++n;
                // Asking for the text makes SQLite decode the first column of the row.
                benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            }
            sqlite3_finalize(st);
        }
        if (n < filas()) state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_ConsultaAbrir)->Unit(benchmark::kMillisecond);

// Every row of B01 selected and deleted in one transaction (the rows are put back
// outside the timing).
void BM_GestionarMovBorrarTodos(benchmark::State& state) {
    Datos& d = datos();
    for (auto _ : state) {
        state.PauseTiming();
        // Writes Contador filas() + 1 to 2 * filas(), the numbers freed by the previous pass, so a
        // pass has to leave B01 empty.
        d.llenar(QStringLiteral("B01"), filas(), filas());
        // On the heap so that its destruction can run with the timer paused; a local would be
        // destroyed after the timer resumes.
        auto* v = new entries::GestionarMov;
        v->Cmp[0]->setText(QStringLiteral("B01"));
        v->confirmarCodigo();
        v->cDgSelecTodos(QString());
        state.ResumeTiming();
        if (!v->cDgBorrarMarcados()) state.SkipWithError("the delete failed");
        state.PauseTiming();
        delete v;
        state.ResumeTiming();
    }
}
// The passes are fixed at three, since each needs a full refill that the timer does not see.
BENCHMARK(BM_GestionarMovBorrarTodos)->Unit(benchmark::kMillisecond)->Iterations(3);

// SQLite alone: the same keys deleted one by one in one transaction.
void BM_BorrarCrudo(benchmark::State& state) {
    Datos& d = datos();
    const QByteArray sql = (QStringLiteral("DELETE FROM ") + d.apl->table(QStringLiteral("Movimientos")) +
                            QStringLiteral(" WHERE Codigo = 'B01' AND Contador = ?"))
                               .toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        d.llenar(QStringLiteral("B01"), filas(), filas());
        state.ResumeTiming();
        // Without this transaction the deletes would be committed one at a time.
        sqlite3_exec(d.ws.handle(), "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.ws.handle(), sql.constData(), -1, &st, nullptr);
        for (int k = 1; k <= filas(); ++k) {
            // Follows the block written by llenar: 301 to 600 in a smoke run.
            sqlite3_bind_int64(st, 1, filas() + k);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(d.ws.handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_BorrarCrudo)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 issued invoices of one activity renumbered.
void BM_Renumerar(benchmark::State& state) {
    Datos& d = datos();
    // The dates cover the whole of 2024, the year over which llenar spreads the movements, so no
    // invoice falls outside them.
    entries::LimitesRenumeracion l{QStringLiteral("C01"), QStringLiteral("D"), 1, QStringLiteral("I"),
                                   QDate(2024, 1, 1), QDate(2024, 12, 31), QString(), 1};
    // One activity's share: every fifth row.
    d.apl->execute(QStringLiteral("UPDATE ") + d.apl->table(QStringLiteral("Movimientos")) +
                   QStringLiteral(" SET NumeroActividad = 1 WHERE Codigo = 'C01'"));
    for (auto _ : state) {
        const int n = entries::RenumerarFacturas(*d.apl, l);
        // All rows of C01 are in activity 1 by now, so the expected count is facturas() and not a
        // fifth of it.
        if (n != facturas()) state.SkipWithError("invoices missing");
        // Changes the limits between passes, so the next call does not repeat the last one.
        ++l.primero;
    }
}
BENCHMARK(BM_Renumerar)->Unit(benchmark::kMillisecond);

// SQLite alone: the rows in date order and one UPDATE each, in one transaction.
void BM_RenumerarCrudo(benchmark::State& state) {
    // Needs BM_Renumerar to have run earlier in the same process, as the registration order
    // provides, because its UPDATE puts the rows of C01 in activity 1. Without it the filter would
    // find 20 of the 100 smoke rows and the final check would report an error.
    Datos& d = datos();
    const QString t = d.apl->table(QStringLiteral("Movimientos"));
    const QByteArray sel = (QStringLiteral("SELECT Contador FROM ") + t +
                            QStringLiteral(" WHERE Codigo = 'C01' AND TipoActividad = 'D' AND NumeroActividad = 1 AND "
                                           "TipoIG = 'I' ORDER BY Fecha, Contador"))
                               .toUtf8();
    const QByteArray upd = (QStringLiteral("UPDATE ") + t + QStringLiteral(" SET NumeroFactura = ? WHERE Codigo = 'C01' AND Contador = ?")).toUtf8();
    for (auto _ : state) {
        // The keys are gathered and the cursor is closed before the first UPDATE, so the writes
        // cannot disturb the read.
        std::vector<std::int64_t> claves;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.ws.handle(), sel.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) claves.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_exec(d.ws.handle(), "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(d.ws.handle(), upd.constData(), -1, &st, nullptr);
        // The numbers run on in date order and are stored as text: the first row gets 7, the next
        // 8.
        std::int64_t n = 7;
        for (std::int64_t k : claves) {
            const QByteArray texto = QByteArray::number(n++);
            sqlite3_bind_text(st, 1, texto.constData(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, k);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(d.ws.handle(), "COMMIT", nullptr, nullptr, nullptr);
        if (static_cast<int>(claves.size()) != facturas()) state.SkipWithError("invoices missing");
    }
}
BENCHMARK(BM_RenumerarCrudo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
