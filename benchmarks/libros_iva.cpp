// The issued-invoices book of one quarter: from the accepted limits to the
// laid-out document the preview shows (query, scratch rows written in one
// transaction and read back, layout), beside a raw prepared SELECT of the same
// movements plus the layout of the same report from rows held in memory.
// A year of 148,000 movements of one activity (37,000 a quarter, one in five
// with two VAT lines, one in twenty without NIF, 2,000 counterparts).
// TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "listings/entorno_qor.h"
#include "listings/libro_registro.h"
#include "listings/libro_registro_xls.h"
#include "listings/libros_iva.h"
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
    // Declared before the workspaces so that it is destroyed after them: the directory holding the
    // database files is removed once both workspaces are gone.
    QTemporaryDir dir;
    db::Workspace ws;
    db::Workspace wsTemp;
    db::Database* apl = nullptr;
    db::Database* temp = nullptr;

    Entorno() {
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        temp = &bench::abrirBorrador(wsTemp, dir.path());
        // The global points into this fixture from here on, so the destructor has to reset it
        // before the workspace goes away.
        shell::DbTemp = temp;
        // One transaction covers the counterparts and the movements. Without it SQLite would
        // commit each insert on its own, and filling the database would take far longer.
        ws.beginTrans();
        const QString cp = apl->table(QStringLiteral("ClientesProveedores"));
        for (int i = 0; i < 2000; ++i)
            apl->execute(QStringLiteral("INSERT INTO ") + cp + QStringLiteral(" (Codigo, Nif, Nombre, CodigoPais) VALUES ('A1', ?, ?, 'ES')"),
                         {nif(i), QStringLiteral("Cliente número %1, S.L.").arg(i)});
        const QString mov = apl->table(QStringLiteral("Movimientos"));
        // The eleven placeholders are, in order, the two dates, invoice number, register number,
        // NIF, total, first base and quota, second base and quota, and the second line's
        // deductible mark. The rates 21 and 10 are fixed here, and the baselines below repeat them
        // as constants instead of reading them.
        const QString sql = QStringLiteral(
                                "INSERT INTO %1 (Codigo, TipoActividad, NumeroActividad, TipoIG, Fecha, FechaFactura, "
                                "SerieFactura, NumeroFactura, NumeroRegistro, NifClienteProveedor, ImporteFactura, "
                                "Retencion, NumConcepto, Concepto, BaseImponible1, PorcentajeIva1, CuotaIva1, "
                                "PorcentajeEquiva1, CuotaEquivalencia1, IvaDeducible1, BaseImponible2, PorcentajeIva2, "
                                "CuotaIva2, PorcentajeEquiva2, CuotaEquivalencia2, IvaDeducible2, IvaDeducible3, "
                                "IvaDeducible4, IvaDeducible5) VALUES ('A1', 'D', 3, 'I', ?, ?, 'A', ?, ?, ?, ?, 0, 1, "
                                "'VENTAS', ?, 21, ?, 0, 0, 'Sí', ?, 10, ?, 0, 0, ?, ' ', ' ', ' ')")
                                .arg(mov);
        const int n = movimientos();
        for (int i = 0; i < n; ++i) {
            // With 148,000 movements over 364 days, 1 April (offset 91) starts at i = 37,000 and 1
            // July (offset 182) at i = 74,000, so the second quarter holds exactly 37,000
            // movements. Changing the divisor or the count changes the size of the quarter
            // measured.
            const QDate f = QDate(2024, 1, 1).addDays(static_cast<int>(static_cast<qint64>(i) * 364 / n));
            const Moneda base = Moneda::desdeCentimos(10000 + 37 * (i % 5000));
            // A movement without a second line still stores a zero base and a zero quota for it,
            // and the baselines test that base to decide whether to make a second row. For i = 0
            // the total is 100.00 + 21.00 + 50.00 + 5.00 = 176.00.
            const bool dos = i % 5 == 0;
            const Moneda base2 = dos ? Moneda::desdeCentimos(5000) : Moneda();
            const Moneda total = base + base.por(0.21) + base2 + base2.por(0.10);
            // Movements without NIF have i as a multiple of 20, so they are also among those with
            // two lines. For the same reason the counterparts whose own number is a multiple of 20
            // are stored but not used by any movement.
            apl->execute(sql, {f, f, QString::number(i + 1), i + 1, i % 20 == 0 ? QStringLiteral(" ") : nif(i % 2000),
                               total, base, base.por(0.21), base2, base2.por(0.10),
                               dos ? QStringLiteral("Sí") : QStringLiteral(" ")});
        }
        ws.commitTrans();
    }
    ~Entorno() {
        // The destructor body runs before the members are destroyed, so the report's data source
        // is closed while the scratch database is still open.
        listados::deQor().cerrar();
        shell::DbTemp = nullptr;
    }
    static QString nif(int i) { return QStringLiteral("B%1").arg(10000000 + i); }

    // The code, activity type and number repeat the constants of the INSERT above; with other
    // values the query would find no movements. The raw baselines write the same activity and
    // dates into their SQL and bindings, so a change of quarter must be made there as well.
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
    // The first benchmark to run builds the fixture before its timed loop, and the later ones
    // reuse it.
    static Entorno e;
    return e;
}

void BM_LibroIvaTrimestre(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    std::size_t paginas = 0, filas = 0;
    double tConsulta = 0, tEscribir = 0, tDisposicion = 0;
    QElapsedTimer reloj;
    for (auto _ : st) {
        // Starting the clock again here drops the time spent on the page checksum at the end of
        // the previous run, so it is not charged to the query.
        reloj.start();
        db::Recordset q = listados::ConsultaLibroIva(*e.apl, l, QStringLiteral("I"));
        const QString id = listados::IdEjecucion();
        // restart() returns the whole milliseconds since the last start and begins the next step
        // at once, so the three steps follow each other without gaps. A step shorter than a
        // millisecond adds zero.
        tConsulta += reloj.restart();
        if (!listados::CrearLibroRegistro(*e.temp)) st.SkipWithError("CrearLibroRegistro");
        // As the listing does: each row written as it is made.
        filas = 0;
        listados::EscritorLibroRegistro escribir(*e.temp);
        // The callback hands each row to the writer as it is produced and counts it. The count is
        // reset in every run, so the counter reports the rows of one run and not their sum.
        listados::FilasLibroIva(q, QStringLiteral("I"), false, id, [&](const listados::FilaLibro& f) {
            escribir(f);
            ++filas;
        });
        // The writing has to end before the report reads the rows back by their run id.
        escribir.terminar();
        q.close();
        tEscribir += reloj.restart();
        auto r = listados::CrearRptLibroRegistro();
        listados::TextosRptLibroRegistro(*r, QStringLiteral("I"), QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        // The source is asked for the columns the report binds, so the report must exist first. It
        // is closed only after layOut has read it.
        r->setDataSource(listados::deQor().LibroRegistro(id, r->boundColumns()));
        const report::Document doc = report::layOut(*r, bench::opcionesFijas());
        listados::deQor().cerrar(listados::Comando::LibroRegistro);
        tDisposicion += reloj.restart();
        paginas = doc.pages.size();
        // The checksum of the pages is taken with the benchmark's clock stopped, so it does not
        // weigh on the reported time.
        st.PauseTiming();
        st.counters["suma_paginas"] = bench::sumaPaginas(doc);
        st.ResumeTiming();
    }
    // Milliseconds per run of each step: the query, the rows made and written to
    // the scratch table, read back and layout.
    const double n = static_cast<double>(st.iterations());
    st.counters["consulta_ms"] = tConsulta / n;
    st.counters["escribir_ms"] = tEscribir / n;
    st.counters["leer_disponer_ms"] = tDisposicion / n;
    st.counters["filas"] = static_cast<double>(filas);
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_LibroIvaTrimestre)->Unit(benchmark::kMillisecond);

// The quarter's issued movements with the counterpart's name, by bare SQL;
// the series and number joined last.
QByteArray sqlEmitidas(Entorno& e) {
    // The subquery with LIMIT 1 picks at most one counterpart, so a repeated NIF cannot multiply a
    // movement, and the LEFT JOIN keeps movements that have none. Padding the number to nine
    // digits makes text sort as numbers: '2' becomes '000000002' and comes before '000000010'. The
    // callers read the result by position, 0 to 11, so new columns belong at the end.
    return QStringLiteral(
        "SELECT m.FechaFactura, m.SerieFactura, m.NumeroFactura, m.NifClienteProveedor, "
        "m.ImporteFactura, m.Retencion, m.BaseImponible1, m.CuotaIva1, m.BaseImponible2, "
        "m.CuotaIva2, c.Nombre, m.SerieFactura || ' ' || m.NumeroFactura FROM %1 AS m LEFT JOIN "
        "%2 AS c ON c.rowid = (SELECT c2.rowid FROM %2 AS c2 WHERE c2.Codigo = m.Codigo AND "
        "c2.Nif = m.NifClienteProveedor LIMIT 1) WHERE m.Codigo = ? AND m.TipoActividad = 'D' "
        "AND m.NumeroActividad = 3 AND m.Fecha BETWEEN ? AND ? AND m.TipoIG = 'I' ORDER BY "
        "m.FechaFactura, substr('000000000' || m.NumeroFactura, -9)")
        .arg(e.apl->table(QStringLiteral("Movimientos")),
             e.apl->table(QStringLiteral("ClientesProveedores")))
        .toUtf8();
}

// The caller owns the statement and must finalize it. SQLITE_STATIC tells SQLite not to copy the
// bound text, which holds here because string literals live as long as the program.
sqlite3_stmt* prepararEmitidas(Entorno& e, const QByteArray& sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(e.ws.handle(), sql.constData(), -1, &s, nullptr);
    sqlite3_bind_text(s, 1, "A1", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, "2024-04-01", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, "2024-06-30", -1, SQLITE_STATIC);
    return s;
}

// The baseline: the same movements through a bare prepared statement, one row
// per VAT line into memory, and the same report laid out from those rows.
void BM_SelectYDisposicion(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    std::size_t paginas = 0;
    const QStringList columnas = {"FechaFactura", "Numero", "NifClienteProveedor", "NombreClienteProveedor",
                                  "SerieFactura", "NumeroFactura", "ImporteFactura", "Retencion", "BaseImponible",
                                  "PorcentajeIva", "CuotaIva", "IvaDeducible", "PorcentajeEquiva", "CuotaEquivalencia"};
    const QByteArray sql = sqlEmitidas(e);
    // The length is passed explicitly, and a NULL column gives a null pointer with length zero,
    // which becomes a null string.
    auto texto = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    auto moneda = [](sqlite3_stmt* s, int i) { return QVariant::fromValue(db::monedaDesdeReal(sqlite3_column_double(s, i))); };
    for (auto _ : st) {
        e.ws.releaseCursors();
        sqlite3_stmt* s = prepararEmitidas(e, sql);
        auto datos = std::make_shared<report::RowList>(columnas);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QDate ff = QDate::fromString(texto(s, 0).left(10), Qt::ISODate);
            const QString numero = texto(s, 1) + QLatin1Char(' ') + texto(s, 2);
            // The values follow the order of columnas, since RowList is given names and values
            // separately. The rate, the deductible mark and the zero surcharges are constants that
            // match what the fixture stores.
            datos->add({ff, numero, texto(s, 3), texto(s, 10), texto(s, 1), texto(s, 2), moneda(s, 4), moneda(s, 5),
                        moneda(s, 6), QVariant::fromValue(Moneda::desdeEntero(21)), moneda(s, 7), QStringLiteral("Sí"),
                        QVariant::fromValue(Moneda()), QVariant::fromValue(Moneda())});
            // The second VAT line becomes a row of its own with the eight invoice columns left
            // null. The invoice of 176.00 gives one row with base 100.00 and quota 21.00, and
            // another with just 50.00 at 10 per cent and its quota of 5.00.
            if (sqlite3_column_double(s, 8) != 0)
                datos->add({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), moneda(s, 8), QVariant::fromValue(Moneda::desdeEntero(10)), moneda(s, 9),
                            QStringLiteral("Sí"), QVariant::fromValue(Moneda()), QVariant::fromValue(Moneda())});
        }
        // The rows are already in memory, so the statement can go before the layout starts.
        sqlite3_finalize(s);
        auto r = listados::CrearRptLibroRegistro();
        listados::TextosRptLibroRegistro(*r, QStringLiteral("I"), QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        r->setDataSource(datos);
        paginas = report::layOut(*r).pages.size();
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_SelectYDisposicion)->Unit(benchmark::kMillisecond);

// The raw pipeline of the same steps: the bare SELECT's rows, one or two per
// movement, bound into one prepared INSERT of a table of the scratch database
// in one transaction, read back by one prepared SELECT, the same report laid out.
void BM_CanalCrudo(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    using T = bench::TablaCruda;
    // Names and types are parallel lists of 14 entries; a column added to one needs its type at
    // the same place in the other.
    bench::TablaCruda tabla(e.wsTemp.handle(), "LibroRegistro",
                            {"FechaFactura", "Numero", "NifClienteProveedor", "NombreClienteProveedor", "SerieFactura",
                             "NumeroFactura", "ImporteFactura", "Retencion", "BaseImponible", "PorcentajeIva",
                             "CuotaIva", "IvaDeducible", "PorcentajeEquiva", "CuotaEquivalencia"},
                            {T::Fecha, T::Texto, T::Texto, T::Texto, T::Texto, T::Texto, T::Importe, T::Importe,
                             T::Importe, T::Importe, T::Importe, T::Texto, T::Importe, T::Importe});
    const QByteArray sql = sqlEmitidas(e);
    std::size_t paginas = 0;
    for (auto _ : st) {
        e.ws.releaseCursors();
        e.wsTemp.releaseCursors();
        sqlite3_stmt* s = prepararEmitidas(e, sql);
        // The table is made anew in every run, before empezar() and before the insert statement is
        // asked for.
        if (!listados::CrearLibroRegistro(*e.temp)) st.SkipWithError("CrearLibroRegistro");
        e.wsTemp.releaseCursors();
        tabla.empezar();
        sqlite3_stmt* ins = tabla.insercion();
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Entry k is the SELECT column that feeds insert parameter k + 3, in the order of the
            // names given to tabla. The eight invoice fields therefore fill parameters 3 to 10,
            // and Numero comes from column 11, where SQL has already joined series and number.
            const int orden[] = {0, 11, 3, 10, 1, 2, 4, 5};
            for (int k = 0; k < 8; ++k) bench::pasarColumna(ins, k + 3, s, orden[k]);
            // The VAT fields start at parameter 11, right after the invoice fields. The first line
            // takes its base from column 6 and its quota from column 7 at 21 per cent; the second
            // takes columns 8 and 9 at 10 per cent.
            bench::lineaIva(tabla, s, 11, 6, 21, 7);
            if (sqlite3_column_double(s, 8) != 0) bench::lineaIva(tabla, s, 11, 8, 10, 9);
        }
        sqlite3_finalize(s);
        tabla.terminar();
        auto r = listados::CrearRptLibroRegistro();
        listados::TextosRptLibroRegistro(*r, QStringLiteral("I"), QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        r->setDataSource(tabla.leer());
        paginas = report::layOut(*r).pages.size();
    }
    st.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_CanalCrudo)->Unit(benchmark::kMillisecond);


// The layout alone, of rows held in memory.
void BM_DisposicionLibro(benchmark::State& st) {
    Entorno& e = entorno();
    const auto l = Entorno::segundoTrimestre();
    // The query and the rows are made once, before the loop, so the timing covers just building
    // the report and laying it out.
    db::Recordset q = listados::ConsultaLibroIva(*e.apl, l, QStringLiteral("I"));
    const std::vector<listados::FilaLibro> f = listados::FilasLibroIva(q, QStringLiteral("I"), false, QStringLiteral("1"));
    q.close();
    const db::TableDef def = listados::DefinicionLibroRegistro();
    // The names come from the table definition and the values from each row in its own order, so
    // the two orders have to agree for a value to reach its column.
    QStringList columnas;
    for (const auto& c : def.fields) columnas << c.name;
    auto datos = std::make_shared<report::RowList>(columnas);
    for (const auto& fila : f) {
        QVariantList v;
        for (const db::Value& x : fila) v << db::aVariant(x);
        datos->add(v);
    }
    for (auto _ : st) {
        auto r = listados::CrearRptLibroRegistro();
        listados::TextosRptLibroRegistro(*r, QStringLiteral("I"), QStringLiteral("12345678Z"), QStringLiteral("GARCIA"), l);
        // The same row list serves all the runs, so a layout must be able to read it again from
        // the start.
        r->setDataSource(datos);
        benchmark::DoNotOptimize(report::layOut(*r).pages.size());
    }
}
BENCHMARK(BM_DisposicionLibro)->Unit(benchmark::kMillisecond);

}  // namespace

// The issued-invoices workbook of the quarter from the scratch rows of a
// workbook run to the closed file (A to AG), beside a bare libxlsxwriter loop
// writing the same cells with the same formats.
struct LibroExcel {
    // The run id stored with the rows; the raw loop selects by it.
    QString id;
    std::size_t filas = 0;
    // Prepares the scratch rows that both workbook benchmarks read. Other benchmarks make the
    // table anew, so this must be built after them, which the order of registration gives: the
    // workbook benchmarks come last and the object is created on first use.
    LibroExcel() {
        Entorno& e = entorno();
        shell::DbApl = e.apl;
        db::Recordset q = listados::ConsultaLibroIva(*e.apl, Entorno::segundoTrimestre(), QStringLiteral("I"));
        id = listados::IdEjecucion();
        const auto f = listados::FilasLibroIva(q, QStringLiteral("I"), true, id);
        q.close();
        listados::CrearLibroRegistro(*e.temp);
        listados::EscribirLibroRegistro(*e.temp, f);
        filas = f.size();
    }
};

LibroExcel& libroExcel() {
    static LibroExcel l;
    return l;
}

void BM_LibroExcelEmitidas(benchmark::State& st) {
    Entorno& e = entorno();
    // This call is what puts the rows into the scratch table, so it must stay ahead of the loop
    // even though the variable is otherwise used just for the counter.
    LibroExcel& l = libroExcel();
    const listados::ResultadoLimites limites({QStringLiteral("A1"), QStringLiteral("D"), QStringLiteral("3")});
    for (auto _ : st) {
        listados::ExportacionExcel excel;
        excel.LibroExcel = std::make_unique<office::LibroXlsx>(e.dir.path() + QStringLiteral("/libro.xlsx"), e.dir.path());
        listados::ListadoLibroRegistroIG_XLS_CeldasE(excel, limites, QStringLiteral("EXPEDIDAS_INGRESOS"));
        // Closing inside the loop makes the writing of the file part of the measured time.
        if (!excel.LibroExcel->cerrar()) st.SkipWithError("cerrar");
    }
    st.counters["filas"] = static_cast<double>(l.filas);
}
BENCHMARK(BM_LibroExcelEmitidas)->Unit(benchmark::kMillisecond);

void BM_LibroExcelBucleCrudo(benchmark::State& st) {
    Entorno& e = entorno();
    LibroExcel& l = libroExcel();
    const QByteArray ruta = (e.dir.path() + QStringLiteral("/crudo.xlsx")).toLocal8Bit();
    for (auto _ : st) {
        lxw_workbook* wb = workbook_new(ruta.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "EXPEDIDAS_INGRESOS");
        // Formats belong to their workbook, and workbook_close frees them with it, so they are
        // created again for each file.
        auto fmt = [&](const char* numero, uint8_t alineacion) {
            lxw_format* f = workbook_add_format(wb);
            format_set_font_name(f, "Arial");
            format_set_font_size(f, 8);
            format_set_num_format(f, numero);
            format_set_align(f, alineacion);
            return f;
        };
        lxw_format* texto = fmt("@", LXW_ALIGN_CENTER);
        lxw_format* cero = fmt("0", LXW_ALIGN_CENTER);
        // The sections separated by semicolons apply to positive, negative and zero values. Here
        // zero shows as 0.00, while the '#' in the third section of vacio leaves a zero cell
        // looking empty.
        lxw_format* importe = fmt("#,##0.00;-#,##0.00;0.00", LXW_ALIGN_RIGHT);
        lxw_format* fecha = fmt("dd/mm/yyyy", LXW_ALIGN_CENTER);
        lxw_format* tipo = fmt("0.00", LXW_ALIGN_RIGHT);
        lxw_format* vacio = fmt("0.00;-0.00;#", LXW_ALIGN_RIGHT);
        lxw_format* fila = fmt("General", LXW_ALIGN_NONE);
        db::Recordset rs = e.temp->openRecordset(QStringLiteral("SELECT * FROM LibroRegistro WHERE Id = ? ORDER BY Contador"),
                                                 {l.id}, db::RecordsetType::Snapshot);
        // The column positions are looked up by name once, so the loop over the rows reads by
        // index.
        const int cFecha = rs.fieldIndex(QStringLiteral("FechaFactura")), cSerie = rs.fieldIndex(QStringLiteral("SerieFactura")),
                  cNum = rs.fieldIndex(QStringLiteral("NumeroFactura")), cNif = rs.fieldIndex(QStringLiteral("NifClienteProveedor")),
                  cNom = rs.fieldIndex(QStringLiteral("NombreClienteProveedor")), cPais = rs.fieldIndex(QStringLiteral("CodigoPais")),
                  cImp = rs.fieldIndex(QStringLiteral("ImporteFactura")), cBase = rs.fieldIndex(QStringLiteral("BaseImponible")),
                  cPor = rs.fieldIndex(QStringLiteral("PorcentajeIva")), cCuota = rs.fieldIndex(QStringLiteral("CuotaIva")),
                  cPeq = rs.fieldIndex(QStringLiteral("PorcentajeEquiva")), cCeq = rs.fieldIndex(QStringLiteral("CuotaEquivalencia"));
        // Rows count from zero, so the data start on the third row of the sheet.
        lxw_row_t r = 2;
        for (; !rs.eof(); rs.moveNext(), ++r) {
            // The row format covers the cells this loop does not write, such as columns 9, 12 and
            // 13.
            worksheet_set_row(ws, r, LXW_DEF_ROW_HEIGHT, fila);
            const QDate d = rs.value(cFecha).toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            auto str = [&](lxw_col_t c, const QString& v, lxw_format* f) { worksheet_write_string(ws, r, c, v.toUtf8().constData(), f); };
            auto num = [&](lxw_col_t c, double v, lxw_format* f) { worksheet_write_number(ws, r, c, v, f); };
            str(0, QString::number(d.year()), texto);
            str(1, QStringLiteral("2T"), texto);
            str(2, QStringLiteral("A"), cero);
            num(3, 1, cero);
            num(4, 6519, cero);
            str(5, QStringLiteral("F1"), texto);
            str(6, QStringLiteral("I01"), texto);
            num(7, rs.value(cBase).toMoneda().aDouble(), importe);
            worksheet_write_datetime(ws, r, 8, &dt, fecha);
            str(10, rs.value(cSerie).toString(), texto);
            str(11, rs.value(cNum).toString(), texto);
            str(14, rs.value(cPais).toString(), texto);
            str(15, rs.value(cNif).toString(), texto);
            str(16, rs.value(cNom).toString(), texto);
            str(17, QStringLiteral("01"), texto);
            num(20, rs.value(cImp).toMoneda().aDouble(), importe);
            num(21, rs.value(cBase).toMoneda().aDouble(), importe);
            num(22, rs.value(cPor).toMoneda().aDouble(), tipo);
            num(23, rs.value(cCuota).toMoneda().aDouble(), importe);
            num(24, rs.value(cPeq).toMoneda().aDouble(), vacio);
            num(25, rs.value(cCeq).toMoneda().aDouble(), importe);
            num(30, 0, vacio);
            num(31, 0, importe);
        }
        rs.close();
        // Closing builds the file on disk and frees the workbook, so neither the sheet nor the
        // formats may be used afterwards.
        if (workbook_close(wb) != LXW_NO_ERROR) st.SkipWithError("workbook_close");
    }
    st.counters["filas"] = static_cast<double>(l.filas);
}
BENCHMARK(BM_LibroExcelBucleCrudo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
