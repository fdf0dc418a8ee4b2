// The totals engine of the movements: AcumulaMov for one taxpayer with one direct
// activity, 100,000 movements over the year (2,000 with TESMIRA_SMOKE=1), 2,000
// counterparts (200), 200 payees (20) and one simplified VAT activity; beside one
// raw prepared SELECT over the same rows, summed into the same accumulators, and
// the same writes in one transaction through bare prepared statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "soporte.h"
#include "entries/acumula_mov.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/ui/dialogos.h"

using namespace tesmira;

namespace {

using bench::humo;

// The flags hold no SQLITE_OPEN_CREATE, so the file must already exist. SQLite keeps collations
// per connection, so each raw handle registers its own before it prepares statements.
// SQLITE_OPEN_NOMUTEX leaves the handle without locking, so two threads must not use it at once.
// The caller closes it.
sqlite3* abrir(const QString& ruta) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db::registerCollation(db);
    return db;
}

void ejecutar(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) throw std::runtime_error(error);
}

// The caller owns the statement and must finalize it. SQLite keeps its own copy of the SQL, so the
// temporary UTF-8 buffer may die when the call returns.
sqlite3_stmt* preparar(sqlite3* db, const QString& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return s;
}

// Runs a statement that yields no rows: a SQLITE_ROW would throw just as an error does. The reset
// makes the statement ready to run again but keeps its bindings, so a parameter that is not bound
// again repeats its last value.
void paso(sqlite3* db, sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(s);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because the toUtf8 buffer
// is destroyed at the end of this line, before the statement is stepped.
void texto(sqlite3_stmt* s, int i, const QString& t) {
    sqlite3_bind_text(s, i, t.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

// The database copy both benchmarks work on. It lives in a temporary directory that is removed
// with this object, and what one benchmark writes to it stays there for the other.
struct Datos {
    QTemporaryDir dir;
    QString apl;
    int movimientos, contrapartes, perceptores;

    Datos() {
        movimientos = humo() ? 2000 : 100000;
        contrapartes = humo() ? 200 : 2000;
        perceptores = humo() ? 20 : 200;
        apl = bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path());
        sqlite3* a = abrir(apl);
        // One transaction for the whole load: without it each insert would be committed by itself,
        // at a far higher cost.
        ejecutar(a, "BEGIN");
        ejecutar(a, "INSERT INTO \"Actividades Directas\" (Codigo, Contador, TipoActividad, CoeficienteGastos, "
                    "CodigoPostal) VALUES ('A1', 1, 'G', 5, '28001')");
        ejecutar(a, "INSERT INTO Iva (Codigo, Contador, TipoActividad, Regimen, Epigrafe, Descripcion) "
                    "VALUES ('A1', 1, 'D', 'S', '6521', 'Comercio')");
        sqlite3_stmt* c = preparar(a, "INSERT INTO ClientesProveedores (Codigo, Contador, Nif, Nombre, Domicilio) "
                                      "VALUES ('A1', ?, ?, ?, 'Calle Mayor')");
        // Counterpart i gets Contador i and the NIF B followed by 10000000 + i, so number 8 is
        // B10000008. The movements below and the payee update in BM_Crudo build the NIF with the
        // same formula, so the three must change together.
        for (int i = 1; i <= contrapartes; ++i) {
            sqlite3_bind_int(c, 1, i);
            texto(c, 2, QStringLiteral("B%1").arg(10000000 + i));
            texto(c, 3, QStringLiteral("CONTRAPARTE %1").arg(i));
            paso(a, c);
        }
        sqlite3_finalize(c);
        // Twelve parameters, bound by position below. Only the first of the five rate groups
        // carries amounts; groups 2 to 5 are marked 'No', and their bases and quotas are left to
        // the defaults of the table.
        sqlite3_stmt* m = preparar(
            a, "INSERT INTO Movimientos (Codigo, Contador, TipoActividad, NumeroActividad, TipoIG, RegimenIva, Fecha, "
               "NifClienteProveedor, ContadorClienteProveedor, ImporteFactura, Retencion, BaseImponible1, "
               "CuotaIva1, CuotaEquivalencia1, IvaDeducible1, IRPF1, C3471, Metalico, ClaseMov, NumAdqIntracomunitaria, "
               "IRPF2, IRPF3, IRPF4, IRPF5, IvaDeducible2, IvaDeducible3, IvaDeducible4, IvaDeducible5) "
               "VALUES ('A1', ?, 'D', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'Sí', 'Sí', 'Sí', ?, ?, 0, "
               "'No', 'No', 'No', 'No', 'No', 'No', 'No', 'No')");
        for (int i = 0; i < movimientos; ++i) {
            // The number of counterparts is even, so k and i + 1 share parity: odd counterparts
            // get only income and even ones only expenses. In the full run each has 100,000 /
            // 2,000 = 50 movements.
            const int k = i % contrapartes + 1;
            const bool ingreso = i % 2 == 0;
            // The first counterparts are professionals paid by the taxpayer.
            const bool profesional = !ingreso && k <= perceptores;
            // i % 10 == 1 picks odd i, that is expenses. i = 1 gives k = 2, a professional, and so
            // is left out; in the full run i = 201 gives k = 202 and is simplified.
            const bool simplificado = !ingreso && !profesional && i % 10 == 1;
            // Bases run from 10.00 to 109.72 in steps of one cent.
            const double base = 10 + (i % 9973) / 100.0;
            const double retencion = profesional ? base * 0.15 : 0.0;
            sqlite3_bind_int(m, 1, i + 1);
            texto(m, 2, ingreso ? QStringLiteral("I") : QStringLiteral("G"));
            texto(m, 3, simplificado ? QStringLiteral("S") : QStringLiteral("G"));
            // 2024 is a leap year, so the 366 offsets cover it from 1 January to 31 December and
            // each quarter gets movements.
            texto(m, 4, QDate(2024, 1, 1).addDays(i % 366).toString(Qt::ISODate));
            texto(m, 5, QStringLiteral("B%1").arg(10000000 + k));
            // The number of counterparts is a multiple of 50, so the zeros fall on the same ones
            // each time: 8, 58, 108 and so on. These have no movement with a counter and are
            // reached by their NIF alone.
            sqlite3_bind_int(m, 6, i % 50 == 7 ? 0 : k);  // some found by the NIF
            // The invoice amount is net of the retention. For a professional with a base of 10 it
            // is 12.10 - 1.50 = 10.60, and BM_Crudo adds the 1.50 back to get the gross 12.10.
            sqlite3_bind_double(m, 7, base * 1.21 - retencion);
            sqlite3_bind_double(m, 8, retencion);
            sqlite3_bind_double(m, 9, base);
            sqlite3_bind_double(m, 10, base * 0.21);
            texto(m, 11, i % 7 == 0 ? QStringLiteral("Sí") : QStringLiteral("No"));
            texto(m, 12, profesional ? QStringLiteral("F") : QStringLiteral("+"));
            paso(a, m);
        }
        sqlite3_finalize(m);
        ejecutar(a, "COMMIT");
        sqlite3_close(a);
    }
};

// Built on the first call and shared afterwards. Both benchmarks call it before their timed loop,
// so the load is not measured.
Datos& datos() {
    static Datos d;
    return d;
}

// No dialog is expected: any would be a fault of the set-up.
class SinDialogos : public ui::ServicioDialogos {
public:
    ui::Respuesta mensaje(const ui::Mensaje&) override { throw std::runtime_error("unexpected dialog"); }
    // Unlike mensaje, the members from here on do not throw: they answer with no value, false or
    // nothing.
    std::optional<QString> entrada(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> entradaClave(const QString&, const QString&) override { return {}; }
    std::optional<QString> ficheroAbrir(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> ficheroGuardar(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> carpeta(const QString&, const QString&) override { return {}; }
    bool impresora(QPrinter&, QWidget*) override { return false; }
    void pitido() override {}
};

void BM_AcumulaMov(benchmark::State& state) {
    Datos& d = datos();
    SinDialogos sin;
    ui::instalarDialogos(&sin);
    db::Workspace ws;
    db::Database& apl = ws.openDatabase(d.apl, QStringLiteral("apl"));
    entries::ContextoAcumula ctx;
    ctx.apl = &apl;
    // These keys must match the rows that Datos inserts: taxpayer A1, activity type D, number 1.
    ctx.Codigo = QStringLiteral("A1");
    ctx.LetraActividad = QStringLiteral("D");
    ctx.ContadorActividad = 1;
    ctx.DesActividad = QStringLiteral("Comercio");
    ctx.ElegirActividadIva = [](const QString&) { return QString(); };
    for (auto _ : state) {
        if (!entries::AcumulaMov(ctx)) state.SkipWithError("AcumulaMov failed");
    }
    // The installed pointer refers to a local object, so it has to be withdrawn before this
    // function returns.
    ui::instalarDialogos(nullptr);
    state.counters["movimientos"] = d.movimientos;
}

// ---- The baseline: the same sums and writes on bare SQLite.

Moneda leerImporte(sqlite3_stmt* s, int i) {
    // NULL counts as a zero amount. Values become Moneda as they are read, so the sums are made in
    // that type and not in double.
    return sqlite3_column_type(s, i) == SQLITE_NULL ? Moneda() : Moneda::desdeDouble(sqlite3_column_double(s, i));
}
// Compares the exact UTF-8 bytes, so case and accents matter. NULL equals nothing, which makes
// !es(..., "No") true for a NULL column.
bool es(sqlite3_stmt* s, int i, const char* v) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t && std::strcmp(t, v) == 0;
}

// Totals of one counterpart. In the arrays, index 0 holds the year and 1 to 4 the quarters. The
// loop in BM_Crudo adds nothing to arrIngresos, arrGastos, alquiler or arrRetencion; they are
// written as zeros.
struct Suma {
    std::array<Moneda, 5> ventas{}, compras{}, arrIngresos{}, arrGastos{};
    Moneda metalico, alquiler, arrRetencion, percepcion, retPerceptor;
    bool perceptor = false;
};

void BM_Crudo(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* a = abrir(d.apl);
    const char* si = "Sí";
    QString sql = QStringLiteral(
        "SELECT TipoActividad, NumeroActividad, ClaseMov, TipoIG, RegimenIva, CAST(substr(Fecha, 6, 2) AS INTEGER), "
        "ImporteFactura, Retencion, "
        "NifClienteProveedor, ContadorClienteProveedor, C3471, Metalico");
    // The reads below go by column number. Twelve fixed columns take 0 to 11; then, with n counted
    // from 0, the base is at 12 + 5n, the VAT quota at 13 + 5n, the equivalence quota at 14 + 5n,
    // IvaDeducible at 15 + 5n and IRPF at 16 + 5n. A column added or moved shifts all that follow.
    for (int n = 1; n <= 5; ++n)
        sql += QStringLiteral(", BaseImponible%1, CuotaIva%1, CuotaEquivalencia%1, IvaDeducible%1, IRPF%1").arg(n);
    sql += QStringLiteral(" FROM Movimientos WHERE Codigo = ? ORDER BY Fecha COLLATE BINARY, Contador");
    QString reset, cols;
    // Each name gives five columns, the year and 1T to 4T, so cols holds 20 placeholders. The
    // order of the names must match the order in which the arrays are bound further down. The
    // trailing comma lets the last columns be appended.
    for (const char* c : {"VolumenCompras", "VolumenVentas", "ArrendadoIngresos", "ArrendadoGastos"}) {
        reset += QStringLiteral("%1 = 0, %1").arg(c) + QStringLiteral("1T = 0, %1").arg(c) +
                 QStringLiteral("2T = 0, %1").arg(c) + QStringLiteral("3T = 0, %1").arg(c) + QStringLiteral("4T = 0, ");
        cols += QStringLiteral("%1 = ?, %1").arg(c) + QStringLiteral("1T = ?, %1").arg(c) +
                QStringLiteral("2T = ?, %1").arg(c) + QStringLiteral("3T = ?, %1").arg(c) + QStringLiteral("4T = ?, ");
    }
    for (auto _ : state) {
        std::unordered_map<qint64, Suma> sumas;
        std::unordered_map<QString, qint64> porNif;
        // Indexed by quarter 1 to 4, with row 0 left empty; inside a quarter, 0 is income, 1
        // expenses and 2 retention.
        std::array<std::array<Moneda, 3>, 5> trimestres{};
        Moneda iva, iva1, iva2;
        // Prepared inside the timed loop, so each iteration also pays for compiling its
        // statements.
        sqlite3_stmt* s = preparar(a, sql);
        texto(s, 1, QStringLiteral("A1"));
        sqlite3_stmt* nif = preparar(a, "SELECT Contador FROM ClientesProveedores WHERE Codigo = 'A1' AND Nif = ?");
        while (sqlite3_step(s) == SQLITE_ROW) {
            const int mes = sqlite3_column_int(s, 5);
            // Integer division gives the quarter: month 3 is 5 / 3 = 1, month 4 is 6 / 3 = 2,
            // month 9 is 11 / 3 = 3. Months 10 to 12, and any value outside 1 to 12, fall in
            // quarter 4.
            const int q = mes >= 1 && mes <= 9 ? (mes + 2) / 3 : 4;
            const Moneda bruto = leerImporte(s, 6) + leerImporte(s, 7);
            const bool ingreso = es(s, 3, "I");
            Moneda bases;
            for (int n = 0; n < 5; ++n) bases += leerImporte(s, 12 + n * 5);
            // Counterpart.
            qint64 k = sqlite3_column_int64(s, 9);
            // A zero counter means the counterpart must be found by its NIF. The answer is kept in
            // porNif, misses included as 0, so each distinct NIF is queried once per iteration.
            if (k == 0) {
                const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 8))).toUpper();
                auto it = porNif.find(n);
                if (it == porNif.end()) {
                    texto(nif, 1, n);
                    // The column is read before the reset below, as the row is gone after it.
                    it = porNif.emplace(n, sqlite3_step(nif) == SQLITE_ROW ? sqlite3_column_int64(nif, 0) : 0).first;
                    sqlite3_reset(nif);
                }
                k = it->second;
            }
            // Movements whose NIF matched nobody gather under key 0, which the write loop skips.
            Suma& c = sumas[k];
            if (ingreso) {
                if (!es(s, 11, "No")) c.metalico += bruto;
                c.ventas[0] += bruto;
                c.ventas[q] += bruto;
            } else {
                c.compras[0] += bruto;
                c.compras[q] += bruto;
                if (es(s, 2, "F")) {
                    c.perceptor = true;
                    c.percepcion += bases;
                    c.retPerceptor += leerImporte(s, 7);
                }
            }
            // Activity.
            if (es(s, 16, si)) {
                if (ingreso) {
                    trimestres[q][0] += leerImporte(s, 12);
                    trimestres[q][2] += leerImporte(s, 7);
                } else {
                    trimestres[q][1] += leerImporte(s, 12);
                }
            }
            // Simplified input VAT.
            if (!ingreso && es(s, 4, "S"))
                for (int n = 0; n < 5; ++n)
                    if (es(s, 15 + n * 5, si)) {
                        const Moneda cu = leerImporte(s, 13 + n * 5) + leerImporte(s, 14 + n * 5);
                        // iva is the sum of the two parts: months 1 to 8 go to iva1, the rest to
                        // iva2.
                        iva += cu;
                        (mes >= 1 && mes <= 8 ? iva1 : iva2) += cu;
                    }
        }
        sqlite3_finalize(s);
        sqlite3_finalize(nif);

        ejecutar(a, "BEGIN");
        // Zeroes every counterpart of the taxpayer first: the loop below writes only those with
        // movements, and the others would keep totals from an earlier run.
        ejecutar(a, (QStringLiteral("UPDATE ClientesProveedores SET ") + reset +
                     QStringLiteral("ImporteMetalico = 0 WHERE Codigo = 'A1'"))
                        .toUtf8()
                        .constData());
        sqlite3_stmt* w = preparar(a, QStringLiteral("UPDATE ClientesProveedores SET ") + cols +
                                          QStringLiteral("ArrendadoAlquiler = ?, ArrendadoRetencion = ?, "
                                                         "ImporteMetalico = ? WHERE Codigo = 'A1' AND Contador = ?"));
        // min(Contador) limits the update to one row when a NIF is repeated. With no match the
        // subquery is NULL and no row changes, which still ends in SQLITE_DONE, so paso does not
        // throw.
        sqlite3_stmt* p = preparar(a, "UPDATE Perceptores190 SET Percepcion = ?, Retencion = ? "
                                      "WHERE Contador = (SELECT min(Contador) FROM Perceptores190 "
                                      "WHERE Codigo = 'A1' AND Nif = ?)");
        for (const auto& [k, c] : sumas) {
            if (k == 0) continue;
            // The four arrays take parameters 1 to 20, the three single amounts 21 to 23, and the
            // counter in the WHERE clause is 24.
            int i = 1;
            for (const auto* arr : {&c.compras, &c.ventas, &c.arrIngresos, &c.arrGastos})
                for (const Moneda& v : *arr) sqlite3_bind_double(w, i++, v.aDouble());
            sqlite3_bind_double(w, i++, c.alquiler.aDouble());
            sqlite3_bind_double(w, i++, c.arrRetencion.aDouble());
            sqlite3_bind_double(w, i++, c.metalico.aDouble());
            sqlite3_bind_int64(w, i, k);
            paso(a, w);
            if (c.perceptor) {
                sqlite3_bind_double(p, 1, c.percepcion.aDouble());
                sqlite3_bind_double(p, 2, c.retPerceptor.aDouble());
                texto(p, 3, QStringLiteral("B%1").arg(10000000 + k));
                paso(a, p);
            }
        }
        sqlite3_finalize(w);
        sqlite3_finalize(p);
        // Only the first quarter is written, from trimestres[1].
        sqlite3_stmt* act = preparar(a, "UPDATE \"Actividades Directas\" SET IngresoTrimestre1 = ?, GastosTrimestre1 = ?, "
                                        "RetencionTrimestre1 = ? WHERE Codigo = 'A1' AND Contador = 1");
        for (int i = 0; i < 3; ++i) sqlite3_bind_double(act, i + 1, trimestres[1][i].aDouble());
        paso(a, act);
        sqlite3_finalize(act);
        sqlite3_stmt* v = preparar(a, "UPDATE Iva SET CuotaSoportada = ?, CuotaSoportada1Agr = ?, CuotaSoportada2Agr = ? "
                                      "WHERE Codigo = 'A1' AND Contador = 1");
        sqlite3_bind_double(v, 1, iva.aDouble());
        sqlite3_bind_double(v, 2, iva1.aDouble());
        sqlite3_bind_double(v, 3, iva2.aDouble());
        paso(a, v);
        sqlite3_finalize(v);
        ejecutar(a, "COMMIT");
        benchmark::DoNotOptimize(sumas);
    }
    // sqlite3_close refuses while a statement is still open, so each one above is finalized first.
    sqlite3_close(a);
}

}  // namespace

// Benchmarks run in the order of registration by default, so BM_Crudo works on the file after
// AcumulaMov has written to it.
BENCHMARK(BM_AcumulaMov)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crudo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
