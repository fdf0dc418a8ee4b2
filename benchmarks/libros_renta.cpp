// The expense journal and the purchases book of one quarter on screen, each
// from the accepted limits to the laid-out document (query, scratch rows
// written in one transaction and read back, layout), beside a raw prepared
// SELECT of the same rows (counterparts by a raw join) plus the layout of the
// same report from rows held in memory; and the journal workbook beside a bare
// libxlsxwriter loop writing the same cells. A year of 148,000 expense
// movements of one activity (37,000 a quarter, one in five with two VAT lines,
// one in twenty without NIF, 2,000 suppliers). TESMIRA_SMOKE=1 keeps it small.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "listings/diario_xls.h"
#include "listings/entorno_qor.h"
#include "listings/libro_registro.h"
#include "listings/libros_renta.h"
#include "platform/db/basedatos.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "shell/bases_datos.h"
#include "paginas.h"
#include "soporte.h"

namespace {

using namespace tesmira;

int movimientos() { return bench::humo() ? 2000 : 148000; }

struct Entorno {
    // The directory comes first among the members and so is destroyed last, after the workspaces
    // that have files open in it.
    QTemporaryDir dir;
    db::Workspace ws;
    db::Workspace wsTemp;
    db::Database* apl = nullptr;
    db::Database* temp = nullptr;

    Entorno() {
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        temp = &bench::abrirBorrador(wsTemp, dir.path());
        // Both globals point into this fixture while it lives. The destructor closes the report's
        // data source first and only then clears them, all before the workspaces are destroyed.
        shell::DbTemp = temp;
        shell::DbApl = apl;
        ws.beginTrans();
        const QString cp = apl->table(QStringLiteral("ClientesProveedores"));
        for (int i = 0; i < 2000; ++i)
            apl->execute(QStringLiteral("INSERT INTO ") + cp + QStringLiteral(" (Codigo, Nif, Nombre, CodigoPais) VALUES ('A1', ?, ?, 'ES')"),
                         {nif(i), QStringLiteral("Proveedor número %1, S.L.").arg(i)});
        // The eleven placeholders are the two dates, invoice number, register number, NIF, total,
        // concept number, first base and quota, and second base and quota. The two rates and the
        // text columns are fixed, so the raw journal can supply 21, 10 and 'Sí' as constants.
        const QString sql = QStringLiteral(
                                "INSERT INTO %1 (Codigo, TipoActividad, NumeroActividad, TipoIG, Fecha, FechaFactura, "
                                "SerieFactura, NumeroFactura, NumeroRegistro, NifClienteProveedor, ImporteFactura, "
                                "Retencion, NumConcepto, Concepto, Comentario, RegimenIva, BaseImponible1, PorcentajeIva1, "
                                "CuotaIva1, IvaDeducible1, IRPF1, BaseImponible2, PorcentajeIva2, CuotaIva2, IvaDeducible2, "
                                "IRPF2, IRPF3) VALUES ('A1', 'D', 3, 'G', ?, ?, 'A', ?, ?, ?, ?, 0, ?, 'COMPRAS', "
                                "'Factura de compra', 'G', ?, 21, ?, 'Sí', 'Sí', ?, 10, ?, 'Sí', 'Sí', 'No')")
                                .arg(apl->table(QStringLiteral("Movimientos")));
        const int n = movimientos();
        for (int i = 0; i < n; ++i) {
            // The 364 days hold four blocks of 91, and the second one, from offset 91 to 181, is
            // exactly 1 April to 30 June. With 148,000 movements that is i = 37,000 to 73,999; a
            // small run of 2,000 leaves 500 in the quarter.
            const QDate f = QDate(2024, 1, 1).addDays(static_cast<int>(static_cast<qint64>(i) * 364 / n));
            const Moneda base = Moneda::desdeCentimos(10000 + 37 * (i % 5000));
            // One movement in five gets a second base of 50.00. The rest store zero, which the raw
            // loops read as having no second line.
            const Moneda base2 = i % 5 == 0 ? Moneda::desdeCentimos(5000) : Moneda();
            const Moneda total = base + base.por(0.21) + base2 + base2.por(0.10);
            // The concept cycles from 1 to 13: i = 12 gives 13 and i = 13 gives 1 again. The
            // purchases book has one amount column for each, and the raw purchases benchmarks use
            // the number as an offset, so a wider range here would need more columns there.
            apl->execute(sql, {f, f, QString::number(i + 1), i + 1, i % 20 == 0 ? QStringLiteral(" ") : nif(i % 2000),
                               total, 1 + i % 13, base, base.por(0.21), base2, base2.por(0.10)});
        }
        ws.commitTrans();
    }
    ~Entorno() {
        listados::deQor().cerrar();
        shell::DbTemp = nullptr;
        shell::DbApl = nullptr;
    }
    static QString nif(int i) { return QStringLiteral("B%1").arg(10000000 + i); }

    // These limits must agree with the constants of the INSERT, and with the activity and dates
    // that the raw baselines carry in sqlCrudo and preparar.
    static listados::LimitesMovimientos segundoTrimestre() {
        listados::LimitesMovimientos l;
        l.codigo = QStringLiteral("A1");
        l.tipoActividad = QStringLiteral("D");
        l.numeroActividad = 3;
        l.desde = QDate(2024, 4, 1);
        l.hasta = QDate(2024, 6, 30);
        l.actividad = QStringLiteral("TIENDA");
        l.epigrafe = QStringLiteral("6519");
        return l;
    }
};

Entorno& entorno() {
    // Created by the first caller and kept until the program ends; the benchmarks ask for it
    // before their loops, so loading the year is not measured.
    static Entorno e;
    return e;
}

// The value that the movements carry in TipoIG; it tells the shared listing functions to take the
// expense side.
const QString kGastos = QStringLiteral("G");

void BM_DiarioGastosTrimestre(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    std::size_t paginas = 0;
    for (auto _ : st) {
        db::Recordset q = listados::ConsultaDiario(*e.apl, l, kGastos);
        const QString id = listados::IdEjecucion();
        if (!listados::CrearLibroRegistro(*e.temp)) st.SkipWithError("CrearLibroRegistro");
        // As the listing does: each row written as it is made.
        listados::EscritorLibroRegistro escribir(*e.temp);
        // Rows go from the query to the writer one at a time through the callback, so the
        // benchmark does not gather the whole quarter in a list.
        listados::FilasDiario(q, kGastos, id, [&](const listados::FilaLibro& f) { escribir(f); });
        // The writer has to finish before the report below reads the same rows back by id.
        escribir.terminar();
        q.close();
        auto r = listados::CrearRptDiario(kGastos);
        listados::TextosRptDiario(*r, kGastos, QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        // boundColumns() is taken from the report just created, so the source is asked for the
        // columns that the journal binds.
        r->setDataSource(listados::deQor().LibroRegistro(id, r->boundColumns()));
        const report::Document doc = report::layOut(*r, bench::opcionesFijas());
        paginas = doc.pages.size();
        st.PauseTiming();
        st.counters["suma_paginas"] = bench::sumaPaginas(doc);
        st.ResumeTiming();
        // The source stays open until the layout has used it. Closing it happens with the clock
        // running again, so it is part of the measured run.
        listados::deQor().cerrar(listados::Comando::LibroRegistro);
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_DiarioGastosTrimestre)->Unit(benchmark::kMillisecond);

void BM_ComprasTrimestre(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    listados::NombresConceptos nombres;
    // Concepts are numbered from 1, so the names sit at positions 1 to 13.
    for (int k = 1; k <= 13; ++k) nombres[size_t(k)] = QStringLiteral("CONCEPTO %1").arg(k);
    std::size_t paginas = 0;
    for (auto _ : st) {
        // A report run, as the listing opens it: the rows handed to the writer
        // in the book's order.
        db::Recordset q = listados::ConsultaVentasCompras(*e.apl, l, kGastos, listados::ParteLibroRenta::Primera, true);
        const QString id = listados::IdEjecucion();
        if (!listados::CrearLibroRegistro(*e.temp)) st.SkipWithError("CrearLibroRegistro");
        listados::EscritorLibroRegistro escribir(*e.temp);
        // The rows leave through the callback, while the column titles come back as the result.
        // The titles are therefore known only when the last row has passed, which is why the
        // report is built after the writing.
        const auto titulos = listados::FilasVentasCompras(q, kGastos, false, id, nombres,
                                                          [&](const listados::FilaLibro& f) { escribir(f); });
        escribir.terminar();
        q.close();
        auto r = listados::CrearRptLibroVentasCom();
        // The columns are prepared before boundColumns() is read further down, so that the request
        // for data is made from the finished set of columns.
        listados::PrepararColumnasRenta(*r, nombres, 0);
        listados::TitulosColumnasRenta(*r, titulos);
        listados::TextosRptLibroVentasCom(*r, kGastos, QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        r->setDataSource(listados::deQor().LibroRegistro(id, r->boundColumns()));
        const report::Document doc = report::layOut(*r, bench::opcionesFijas());
        paginas = doc.pages.size();
        st.PauseTiming();
        st.counters["suma_paginas"] = bench::sumaPaginas(doc);
        st.ResumeTiming();
        listados::deQor().cerrar(listados::Comando::LibroRegistro);
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_ComprasTrimestre)->Unit(benchmark::kMillisecond);

listados::NombresConceptos nombresConceptos() {
    listados::NombresConceptos nombres;
    for (int k = 1; k <= 13; ++k) nombres[size_t(k)] = QStringLiteral("CONCEPTO %1").arg(k);
    return nombres;
}

// The purchases book's bound columns.
QStringList columnasCompras() {
    // Four invoice columns followed by 13 amounts, 17 in all, which puts the amount of concept k
    // at position 3 + k. The memory baseline and the raw table both depend on this layout.
    QStringList columnas = {"FechaFactura", "Numero", "NifClienteProveedor", "NombreClienteProveedor"};
    for (int k = 1; k <= 13; ++k) columnas << QStringLiteral("Importe%1").arg(k);
    return columnas;
}

// The baselines: the same movements through a bare prepared statement with the
// counterpart joined, the report's rows into memory, the same report laid out.
QByteArray sqlCrudo(Entorno& e, const char* orden) {
    // orden picks the book: "FF" keeps concepts below 14 and sorts by invoice date, while any
    // other value, such as "D", sorts by entry date without that filter. Both sort by register
    // number within a date. The LIMIT 1 subquery allows one counterpart at most per movement, so
    // the join adds no rows. The loops read columns 0 to 15 by position.
    return QStringLiteral(
               "SELECT m.Fecha, m.FechaFactura, m.SerieFactura, m.NumeroFactura, m.NumeroRegistro, "
               "m.NifClienteProveedor, m.ImporteFactura, m.Retencion, m.BaseImponible1, m.CuotaIva1, m.BaseImponible2, "
               "m.CuotaIva2, c.Nombre, m.Concepto, m.Comentario, m.NumConcepto FROM %1 AS m LEFT JOIN %2 AS c ON "
               "c.rowid = (SELECT c2.rowid FROM %2 AS c2 WHERE c2.Codigo = m.Codigo AND c2.Nif = "
               "m.NifClienteProveedor LIMIT 1) WHERE m.Codigo = 'A1' AND m.TipoActividad = 'D' AND "
               "m.NumeroActividad = 3 AND m.Fecha BETWEEN ? AND ? AND m.TipoIG = 'G' %3 ORDER BY %4")
        .arg(e.apl->table(QStringLiteral("Movimientos")), e.apl->table(QStringLiteral("ClientesProveedores")),
             QString::fromLatin1(orden[0] == 'F' && orden[1] == 'F' ? "AND m.NumConcepto < 14" : ""),
             QString::fromLatin1(orden[0] == 'F' && orden[1] == 'F' ? "m.FechaFactura, m.NumeroRegistro"
                                                                     : "m.Fecha, m.NumeroRegistro"))
        .toUtf8();
}

QString texto(sqlite3_stmt* s, int i) {
    // A NULL column arrives as a null pointer of length zero and gives a null string, so a
    // movement without a counterpart gets an empty name.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}
QVariant moneda(sqlite3_stmt* s, int i) { return QVariant::fromValue(db::monedaDesdeReal(sqlite3_column_double(s, i))); }

// The dates are parameters 1 and 2, since the taxpayer's code is written into the SQL. The
// statement passes to the caller, who must finalize it in each run.
sqlite3_stmt* preparar(Entorno& e, const QByteArray& sql) {
    e.ws.releaseCursors();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(e.ws.handle(), sql.constData(), -1, &s, nullptr);
    sqlite3_bind_text(s, 1, "2024-04-01", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, "2024-06-30", -1, SQLITE_STATIC);
    return s;
}

// The journal laid out from the baselines' rows; its number of pages.
std::size_t disponerDiario(const listados::LimitesMovimientos& l, std::shared_ptr<report::DataSource> datos) {
    auto r = listados::CrearRptDiario(kGastos);
    listados::TextosRptDiario(*r, kGastos, QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
    // The pointer is taken by value and moved on, so a caller that passes its own variable keeps a
    // share of the rows, and one that passes a temporary hands them over.
    r->setDataSource(std::move(datos));
    return report::layOut(*r).pages.size();
}

void BM_DiarioSelectYDisposicion(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    const QByteArray sql = sqlCrudo(e, "D");
    const QStringList columnas = {"Fecha", "Concepto", "Comentario", "NifClienteProveedor", "NombreClienteProveedor",
                                  "SerieFactura", "NumeroFactura", "FechaFactura", "Numero", "ImporteFactura",
                                  "Retencion", "BaseImponible", "PorcentajeIva", "CuotaIva", "IvaDeducible",
                                  "PorcentajeEquiva", "CuotaEquivalencia"};
    std::size_t paginas = 0;
    for (auto _ : st) {
        sqlite3_stmt* s = preparar(e, sql);
        auto datos = std::make_shared<report::RowList>(columnas);
        const QVariant cero = QVariant::fromValue(Moneda());
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The 17 values stand in the order of columnas. Entry date and invoice date are
            // separate columns here, and the first ten characters of each are enough for the ISO
            // date.
            datos->add({QDate::fromString(texto(s, 0).left(10), Qt::ISODate), texto(s, 13), texto(s, 14), texto(s, 5),
                        texto(s, 12), texto(s, 2), texto(s, 3), QDate::fromString(texto(s, 1).left(10), Qt::ISODate),
                        texto(s, 4), moneda(s, 6), moneda(s, 7), moneda(s, 8),
                        QVariant::fromValue(Moneda::desdeEntero(21)), moneda(s, 9), QStringLiteral("Sí"), cero, cero});
            // The second VAT line leaves the first 11 columns null and fills the last six, which
            // again makes 17. A movement with bases of 100.00 and 50.00 thus gives two journal
            // rows, the second with just the VAT figures.
            if (sqlite3_column_double(s, 10) != 0)
                datos->add({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), QVariant(), QVariant(), QVariant(), moneda(s, 10),
                            QVariant::fromValue(Moneda::desdeEntero(10)), moneda(s, 11), QStringLiteral("Sí"), cero, cero});
        }
        sqlite3_finalize(s);
        paginas = disponerDiario(l, datos);
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_DiarioSelectYDisposicion)->Unit(benchmark::kMillisecond);

void BM_ComprasSelectYDisposicion(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    const QByteArray sql = sqlCrudo(e, "FF");
    const listados::NombresConceptos nombres = nombresConceptos();
    const QStringList columnas = columnasCompras();
    std::size_t paginas = 0;
    for (auto _ : st) {
        sqlite3_stmt* s = preparar(e, sql);
        auto datos = std::make_shared<report::RowList>(columnas);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QVariantList fila = {QDate::fromString(texto(s, 1).left(10), Qt::ISODate), texto(s, 4), texto(s, 5),
                                 texto(s, 12)};
            for (int k = 1; k <= 13; ++k) fila << QVariant();
            // Concept 1 lands at position 4, Importe1, and concept 13 at position 16, the last
            // one. A concept of 0 would overwrite the name at position 3 and one above 13 would
            // fall outside the list; the query keeps out the latter and the fixture starts at 1.
            const int c = sqlite3_column_int(s, 15);
            // Both bases go into a single amount, so a movement takes one row here even with two
            // VAT lines: 100.00 and 50.00 are shown as 150.00.
            fila[3 + c] = QVariant::fromValue(db::monedaDesdeReal(sqlite3_column_double(s, 8) + sqlite3_column_double(s, 10)));
            datos->add(fila);
        }
        sqlite3_finalize(s);
        auto r = listados::CrearRptLibroVentasCom();
        listados::PrepararColumnasRenta(*r, nombres, 0);
        listados::TextosRptLibroVentasCom(*r, kGastos, QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        r->setDataSource(datos);
        paginas = report::layOut(*r).pages.size();
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_ComprasSelectYDisposicion)->Unit(benchmark::kMillisecond);

// The raw query prepared and the scratch table made anew for its rows.
sqlite3_stmt* empezarCanal(Entorno& e, bench::TablaCruda& tabla, const QByteArray& sql, benchmark::State& st) {
    // The table is remade in every run, and empezar() comes after that. Callers ask for the insert
    // statement once this returns, and finalize the SELECT it gives them.
    e.wsTemp.releaseCursors();
    sqlite3_stmt* s = preparar(e, sql);
    if (!listados::CrearLibroRegistro(*e.temp)) st.SkipWithError("CrearLibroRegistro");
    e.wsTemp.releaseCursors();
    tabla.empezar();
    return s;
}

// The raw pipelines of the same steps: the bare SELECT's rows bound into one
// prepared INSERT of a table of the scratch database in one transaction, read
// back by one prepared SELECT, the same report laid out.
void BM_DiarioCanalCrudo(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    const QByteArray sql = sqlCrudo(e, "D");
    using T = bench::TablaCruda;
    // The two lists run in parallel, with a type for each of the 17 names in the same order.
    bench::TablaCruda tabla(e.wsTemp.handle(), "LibroRegistro",
                            {"Fecha", "Concepto", "Comentario", "NifClienteProveedor", "NombreClienteProveedor",
                             "SerieFactura", "NumeroFactura", "FechaFactura", "Numero", "ImporteFactura", "Retencion",
                             "BaseImponible", "PorcentajeIva", "CuotaIva", "IvaDeducible", "PorcentajeEquiva",
                             "CuotaEquivalencia"},
                            {T::Fecha, T::Texto, T::Texto, T::Texto, T::Texto, T::Texto, T::Texto, T::Fecha, T::Texto,
                             T::Importe, T::Importe, T::Importe, T::Importe, T::Importe, T::Texto, T::Importe,
                             T::Importe});
    std::size_t paginas = 0;
    for (auto _ : st) {
        sqlite3_stmt* s = empezarCanal(e, tabla, sql, st);
        sqlite3_stmt* ins = tabla.insercion();
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Each entry is the SELECT column for one of the 11 entry fields, bound to parameters
            // 3 to 13. It follows the order of the names above: Concepto is the second name and
            // takes column 13.
            const int orden[] = {0, 13, 14, 5, 12, 2, 3, 1, 4, 6, 7};
            for (int k = 0; k < 11; ++k) bench::pasarColumna(ins, k + 3, s, orden[k]);
            // The VAT fields begin at parameter 14, after the 11 entry fields. Base and quota come
            // from columns 8 and 9 for the first line and 10 and 11 for the second, each with its
            // rate given as a number.
            bench::lineaIva(tabla, s, 14, 8, 21, 9);
            if (sqlite3_column_double(s, 10) != 0) bench::lineaIva(tabla, s, 14, 10, 10, 11);
        }
        sqlite3_finalize(s);
        // The writing must be ended before leer() supplies the rows to the layout.
        tabla.terminar();
        paginas = disponerDiario(l, tabla.leer());
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_DiarioCanalCrudo)->Unit(benchmark::kMillisecond);

void BM_ComprasCanalCrudo(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    const QByteArray sql = sqlCrudo(e, "FF");
    const listados::NombresConceptos nombres = nombresConceptos();
    using T = bench::TablaCruda;
    std::vector<T::Tipo> tipos = {T::Fecha, T::Texto, T::Texto, T::Texto};
    // resize keeps the four types already there and adds 13 amounts, matching the 17 names of
    // columnasCompras().
    tipos.resize(17, T::Importe);
    bench::TablaCruda tabla(e.wsTemp.handle(), "LibroRegistro", columnasCompras(), tipos);
    std::size_t paginas = 0;
    for (auto _ : st) {
        sqlite3_stmt* s = empezarCanal(e, tabla, sql, st);
        sqlite3_stmt* ins = tabla.insercion();
        while (sqlite3_step(s) == SQLITE_ROW) {
            bench::pasarColumna(ins, 3, s, 1);
            bench::pasarColumna(ins, 4, s, 4);
            bench::pasarColumna(ins, 5, s, 5);
            bench::pasarColumna(ins, 6, s, 12);
            // The amounts start at parameter 7, so concept c goes to 6 + c: concept 1 to parameter
            // 7 and concept 13 to 19. As in the memory baseline, the two bases are added together.
            bench::ponerReal(ins, 6 + sqlite3_column_int(s, 15), sqlite3_column_double(s, 8) + sqlite3_column_double(s, 10));
            tabla.fila();
        }
        sqlite3_finalize(s);
        tabla.terminar();
        auto r = listados::CrearRptLibroVentasCom();
        listados::PrepararColumnasRenta(*r, nombres, 0);
        listados::TextosRptLibroVentasCom(*r, kGastos, QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        r->setDataSource(tabla.leer());
        paginas = report::layOut(*r).pages.size();
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_ComprasCanalCrudo)->Unit(benchmark::kMillisecond);

// The journal workbook of the quarter from its scratch rows to the closed file.
struct Diario {
    std::size_t filas = 0;
    // Fills the table with this run's rows alone. The run id is not kept because the raw loop
    // reads the whole table, so CrearLibroRegistro has to come before the rows are written.
    Diario() {
        Entorno& e = entorno();
        db::Recordset q = listados::ConsultaDiario(*e.apl, Entorno::segundoTrimestre(), kGastos);
        const auto f = listados::FilasDiario(q, kGastos, listados::IdEjecucion());
        q.close();
        listados::CrearLibroRegistro(*e.temp);
        listados::EscribirLibroRegistro(*e.temp, f);
        filas = f.size();
    }
};

Diario& diario() {
    // Built on first use by the workbook benchmarks. They are registered after the ones that
    // remake the scratch table, so these rows are still there when the workbooks are written.
    static Diario d;
    return d;
}

void BM_LibroDiario(benchmark::State& st) {
    Entorno& e = entorno();
    Diario& d = diario();
    // The side is passed through a global here, not as an argument, so it must be set before the
    // cells are written.
    listados::LadoListado = kGastos;
    const listados::ResultadoLimites limites = Entorno::segundoTrimestre().resultado();
    for (auto _ : st) {
        listados::ExportacionExcel excel;
        // Each run writes a new workbook to the same path, and closing it inside the loop counts
        // the writing of the file.
        excel.LibroExcel = std::make_unique<office::LibroXlsx>(e.dir.path() + QStringLiteral("/diario.xlsx"), e.dir.path());
        listados::ListadoDiarioIG_XLS_Celdas(excel, limites);
        if (!excel.LibroExcel->cerrar()) st.SkipWithError("cerrar");
    }
    st.counters["filas"] = static_cast<double>(d.filas);
}
BENCHMARK(BM_LibroDiario)->Unit(benchmark::kMillisecond);

void BM_LibroDiarioBucleCrudo(benchmark::State& st) {
    Entorno& e = entorno();
    Diario& d = diario();
    const QByteArray ruta = (e.dir.path() + QStringLiteral("/crudo.xlsx")).toLocal8Bit();
    for (auto _ : st) {
        lxw_workbook* wb = workbook_new(ruta.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Diario de Gastos");
        // An empty number format leaves the cell with the library's default one. The formats are
        // owned by the workbook, so they are made again in each run.
        auto fmt = [&](const char* numero, uint8_t alineacion) {
            lxw_format* f = workbook_add_format(wb);
            format_set_font_name(f, "Arial");
            format_set_font_size(f, 9);
            if (numero[0]) format_set_num_format(f, numero);
            format_set_align(f, alineacion);
            return f;
        };
        lxw_format* base = fmt("", LXW_ALIGN_RIGHT);
        lxw_format* dia = fmt("dd-mm", LXW_ALIGN_CENTER);
        lxw_format* izq = fmt("", LXW_ALIGN_LEFT);
        lxw_format* cen = fmt("", LXW_ALIGN_CENTER);
        lxw_format* txt = fmt("@", LXW_ALIGN_LEFT);
        lxw_format* fecha = fmt("dd-mm-yyyy", LXW_ALIGN_CENTER);
        // The '#' in the third section leaves zero amounts looking empty.
        lxw_format* importe = fmt("#,##0.00;-#,##0.00;#", LXW_ALIGN_RIGHT);
        lxw_format* tipo = fmt("0.00", LXW_ALIGN_CENTER);
        db::Recordset rs = e.temp->openRecordset(QStringLiteral("SELECT * FROM LibroRegistro ORDER BY Contador"), {},
                                                 db::RecordsetType::Snapshot);
        auto at = [&](const char* n) { return rs.fieldIndex(QString::fromLatin1(n)); };
        const int cF = at("Fecha"), cC = at("Concepto"), cCo = at("Comentario"), cN = at("NifClienteProveedor"),
                  cNo = at("NombreClienteProveedor"), cS = at("SerieFactura"), cNf = at("NumeroFactura"),
                  cFf = at("FechaFactura"), cNu = at("Numero"), cI = at("ImporteFactura"), cR = at("Retencion"),
                  cB = at("BaseImponible"), cP = at("PorcentajeIva"), cCu = at("CuotaIva"), cD = at("IvaDeducible"),
                  cPe = at("PorcentajeEquiva"), cCe = at("CuotaEquivalencia");
        // Counting from zero, the entries begin on the ninth row of the sheet.
        lxw_row_t r = 8;
        for (; !rs.eof(); rs.moveNext(), ++r) {
            // A null field, as in the rows of a second VAT line, is written as a blank cell so
            // that the cell still gets its format. The comma with void() discards the library's
            // error code and lets both ways out of the lambda return nothing.
            auto str = [&](lxw_col_t c, int i, lxw_format* f) {
                if (rs.value(i).isNull()) return worksheet_write_blank(ws, r, c, f), void();
                worksheet_write_string(ws, r, c, rs.value(i).toString().toUtf8().constData(), f);
            };
            auto num = [&](lxw_col_t c, int i, lxw_format* f) {
                if (rs.value(i).isNull()) return worksheet_write_blank(ws, r, c, f), void();
                worksheet_write_number(ws, r, c, rs.value(i).toMoneda().aDouble(), f);
            };
            auto dt = [&](lxw_col_t c, int i, lxw_format* f) {
                if (rs.value(i).isNull()) return worksheet_write_blank(ws, r, c, f), void();
                const QDate q = rs.value(i).toDate();
                lxw_datetime x{q.year(), q.month(), q.day(), 0, 0, 0};
                worksheet_write_datetime(ws, r, c, &x, f);
            };
            dt(0, cF, dia);
            str(1, cC, izq);
            // Columns 2, 4, 5, 8 and 9 carry no data but are written as blanks with the base
            // format, so that the cells exist in the sheet as formatted ones.
            worksheet_write_blank(ws, r, 2, base);
            str(3, cCo, izq);
            for (lxw_col_t c : {4, 5}) worksheet_write_blank(ws, r, c, base);
            str(6, cN, cen);
            str(7, cNo, izq);
            for (lxw_col_t c : {8, 9}) worksheet_write_blank(ws, r, c, base);
            // The series is padded or cut to three characters and followed by a space and the
            // number: 'A' and '1' give 'A', three spaces and '1'. Trimming removes the padding in
            // front when the series is blank. With a null series the whole cell is left blank.
            if (rs.value(cS).isNull()) worksheet_write_blank(ws, r, 10, txt);
            else
                worksheet_write_string(ws, r, 10,
                                       (rs.value(cS).toString().leftJustified(3, QLatin1Char(' '), true) + QLatin1Char(' ') +
                                        rs.value(cNf).toString()).trimmed().toUtf8().constData(), txt);
            dt(11, cFf, fecha);
            str(12, cNu, base);
            num(13, cI, importe);
            num(14, cR, importe);
            num(15, cB, importe);
            num(16, cP, tipo);
            num(17, cCu, importe);
            str(18, cD, cen);
            num(19, cPe, tipo);
            num(20, cCe, importe);
        }
        rs.close();
        // Closing writes the file and releases the workbook with its formats, so it has to be the
        // last use of wb in the run.
        if (workbook_close(wb) != LXW_NO_ERROR) st.SkipWithError("workbook_close");
    }
    st.counters["filas"] = static_cast<double>(d.filas);
}
BENCHMARK(BM_LibroDiarioBucleCrudo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
