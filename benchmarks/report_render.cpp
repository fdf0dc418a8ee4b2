// A 2,000-row book listing with two group levels laid out and written to PDF by
// the report engine, beside a plain QPainter loop that draws the same strings at
// the same places into a PDF. TESMIRA_SMOKE=1 keeps the data small.
#include <benchmark/benchmark.h>

#include "soporte.h"
#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/text/moneda.h"

namespace {

using namespace tesmira;
using namespace tesmira::report;

// Times a listing in three cuts: layout plus PDF, layout alone, and bare painting of the strings
// of a finished layout. Each benchmark first has montar fill a Report with the rows that datos
// makes in memory, and this stays outside the timed loop. The painting benchmark also runs layOut
// before its loop and keeps only fonts, positions and strings, so neither row handling nor
// formatting enters its time. It draws text alone, without the lines of the page. The row count
// chosen here is what every benchmark below uses.
int filas() { return tesmira::bench::humo() ? 100 : 2000; }

// Rows come out sorted by Actividad and, within it, by Trimestre, the order in which montar adds
// its groups. With n = 2000, row 625 gets activity 625*4/2000+1 = 2 and quarter (625*16/2000)%4+1
// = 2. The date is spread over the whole year on its own, so it does not follow the quarter.
std::shared_ptr<RowList> datos(int n) {
    auto d = std::make_shared<RowList>(
        QStringList{"Actividad", "Trimestre", "FechaFactura", "Numero", "Nif", "Nombre", "Base", "Cuota", "Total"});
    for (int i = 0; i < n; ++i) {
        const Moneda base = Moneda::desdeCentimos(10000 + 37 * i);
        // The quota is brought to cents before it is added, so each total is the exact sum of the
        // two amounts printed beside it: 100.00 gives 21.00 and 121.00 in the first row.
        const Moneda cuota = base.por(0.21).aCentimos();
        d->add({QStringLiteral("Actividad %1").arg(i * 4 / n + 1), (i * 16 / n) % 4 + 1,
                QDate(2024, 1, 1).addDays(i * 365 / n), QStringLiteral("A %1").arg(i + 1),
                QStringLiteral("%1Z").arg(10000000 + i), QStringLiteral("Cliente número %1, S.L.").arg(i % 97),
                QVariant::fromValue(base), QVariant::fromValue(cuota), QVariant::fromValue(base + cuota)});
    }
    return d;
}

void montar(Report& r, int n) {
    r.setCaption("Facturas Emitidas");
    r.setOrientation(Orientation::Landscape);
    r.setDataSource(datos(n));
    Section& cab = r.pageHeader();
    cab.setHeight(900);
    cab.addLabel("LbTitulo", "Facturas Emitidas", {0, 0, 6000, 360}).setFontSize(14).setBold(true);
    cab.addLabel("LbEjer", "Ejercicio 2024", {12000, 0, 3000, 300});
    const char* titulos[] = {"Fecha", "Número", "N.I.F.", "Nombre", "Base Imponible", "Cuota IVA", "Total Factura"};
    // Left edges in twips, in step with titulos. The detail fields and the sums index the same
    // array, so a column moves as a whole when its entry changes.
    const int x[] = {0, 1300, 2700, 4100, 9000, 11000, 13000};
    for (int i = 0; i < 7; ++i)
        cab.addLabel(QStringLiteral("Tit%1").arg(i), titulos[i], {x[i], 600, 1900, 250}).setBold(true);
    cab.addLine("Linea1", {0, 880, 15000, 0});

    Group& g1 = r.addGroup("Actividad", "CabAct", "PieAct");
    g1.header().setHeight(350);
    g1.header().addField("TxtAct", "Actividad", {0, 50, 5000, 300}).setBold(true);
    g1.footer().setHeight(350);
    g1.footer().addLabel("LbAct", "Total actividad", {4100, 50, 3000, 300});
    Group& g2 = r.addGroup("Trimestre", "CabTri", "PieTri");
    g2.header().setHeight(300);
    g2.header().addField("TxtTri", "Trimestre", {200, 0, 1000, 300});
    g2.footer().setHeight(300);
    g2.footer().addLabel("LbTri", "Total trimestre", {4100, 0, 3000, 300});
    for (Section* s : {&g1.footer(), &g2.footer()})
        for (const char* campo : {"Base", "Cuota", "Total"}) {
            // Picks the column under which the sum goes: Base is 4, Cuota is 5 and whatever
            // remains, here Total, is 6.
            const int i = QString(campo) == "Base" ? 4 : QString(campo) == "Cuota" ? 5 : 6;
            s->addSum(QStringLiteral("Suma%1").arg(campo), campo, {x[i], 0, 1900, 300}, "#,##0.00")
                .setAlignment(Alignment::Right);
        }

    Section& det = r.detail();
    det.setHeight(250);
    det.addField("Texto2", "FechaFactura", {x[0], 0, 1250, 250}, "dd/MM/yyyy");
    det.addField("TxtNumero", "Numero", {x[1], 0, 1350, 250});
    det.addField("Texto5", "Nif", {x[2], 0, 1350, 250});
    det.addField("TxtApe1", "Nombre", {x[3], 0, 4800, 250});
    det.addField("Base", "Base", {x[4], 0, 1900, 250}, "#,##0.00").setAlignment(Alignment::Right);
    det.addField("Cuota", "Cuota", {x[5], 0, 1900, 250}, "#,##0.00").setAlignment(Alignment::Right);
    det.addField("Total", "Total", {x[6], 0, 1900, 250}, "#,##0.00").setAlignment(Alignment::Right);

    Section& pie = r.pageFooter();
    pie.setHeight(300);
    pie.addLabel("LbFecha", "%D", {0, 0, 2000, 300});
    pie.addLabel("LbPagina", "Página %p de %P", {12000, 0, 3000, 300});
    r.reportFooter().setHeight(350);
    r.reportFooter().addLabel("LbTotales", "Totales . . . . . . . .", {4100, 50, 3000, 300});
    r.reportFooter().addSum("Función1", "Total", {x[6], 50, 1900, 300}, "#,##0.00").setAlignment(Alignment::Right);
}

void BM_InformeAPdf(benchmark::State& state) {
    QTemporaryDir dir;
    Report r;
    montar(r, filas());
    std::size_t paginas = 0;
    for (auto _ : state) {
        const Document doc = layOut(r);
        writePdf(doc, dir.filePath("informe.pdf"));
        paginas = doc.pages.size();
    }
    state.counters["paginas"] = static_cast<double>(paginas);
    state.counters["filas"] = filas();
}
BENCHMARK(BM_InformeAPdf)->Unit(benchmark::kMillisecond);

// The layout alone (reading the rows, groups, sums, formats, pages).
void BM_InformeDisposicion(benchmark::State& state) {
    Report r;
    montar(r, filas());
    // DoNotOptimize keeps the compiler from dropping a layout whose document nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(layOut(r));
}
BENCHMARK(BM_InformeDisposicion)->Unit(benchmark::kMillisecond);

// The same strings, fonts and places, drawn by a bare loop.
void BM_QPainterAPdf(benchmark::State& state) {
    QTemporaryDir dir;
    Report r;
    montar(r, filas());
    const Document doc = layOut(r);
    struct Texto { QFont font; QPointF pos; QString s; };
    std::vector<std::vector<Texto>> paginas;
    for (const Page& p : doc.pages) {
        std::vector<Texto> v;
        // drawText takes the baseline, while the item holds the top of its box. A point is 20
        // twips, so size * 16 goes down four fifths of the font height: 160 twips for 10 points.
        for (const TextItem* t : p.texts())
            v.push_back({toQFont(t->font), QPointF(t->rect.x(), t->rect.y() + t->font.size * 16), t->text});
        paginas.push_back(std::move(v));
    }
    for (auto _ : state) {
        QPdfWriter pdf(dir.filePath("bucle.pdf"));
        // One painter unit becomes one twip, so the positions of the layout serve unscaled; the
        // empty margins below put the origin at the corner of the sheet.
        pdf.setResolution(kTwipsPorPulgada);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter painter(&pdf);
        for (std::size_t p = 0; p < paginas.size(); ++p) {
            // The writer already starts on a first page, so a new one is asked for only from the
            // second on.
            if (p > 0)
                pdf.newPage();
            for (const Texto& t : paginas[p]) {
                painter.setFont(t.font);
                painter.drawText(t.pos, t.s);
            }
        }
        painter.end();
    }
    state.counters["paginas"] = static_cast<double>(paginas.size());
}
BENCHMARK(BM_QPainterAPdf)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts and text painting need a live QApplication, which ejecutar creates before it runs the
// benchmarks.
int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
