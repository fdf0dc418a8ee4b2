// The draft of a model 190 with 35 filled pages (3 with TESMIRA_SMOKE=1), each of
// 120 cells, printed to a PDF through the application's printer, against a raw
// QPainter pass that draws the same pictures and cell texts, at the same points,
// into a QPdfWriter of the same resolution.
#include <benchmark/benchmark.h>

#include <map>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "forms/calculos.h"
#include "forms/dibujo_hoja.h"
#include "forms/reglas_panel.h"
#include "output/borrador.h"
#include "platform/ui/impresora.h"
#include "shell/errores.h"
#include "soporte.h"

using namespace tesmira;

namespace {

using bench::humo;

// Four columns by 30 rows on each page.
constexpr int kCeldas = 120;

// How many pages are printed, not how many the form has: that stays at 35 in both modes.
int hojas() { return humo() ? 3 : 35; }

// Pages 1..n filled; the last one is page 35, over its own picture.
struct Borrador190 {
    forms::ImpresoAbierto impreso;
    QTemporaryDir dir;
    QString pdf;

    Borrador190() {
        // An error that the program would present ends the process with its text, so a failed
        // print cannot pass for a timing.
        shell::ponerObservadorPresentarError(
            [](shell::PresentarError& v) { qFatal("%s", qPrintable(v.Mensaje())); });
        impreso.reiniciar();
        const int n = 35;
        for (int h = 1; h <= n; ++h) {
            forms::HojaImpreso& hoja = impreso.Hojas[h - 1];
            for (int s = 0; s < kCeldas; ++s) {
                forms::CampoImpreso& c = hoja.Campos[s];
                const bool texto = s % 3 == 0;
                c.TipoCampo = texto ? QStringLiteral("A") : QStringLiteral("N");
                c.NumCar = 20;
                // Positions are in twips. The last cell, s = 119, lies in column 3, row 29: x =
                // 400 + 7800 = 8200 and y = 600 + 29000 = 29600. The cast needs values up to
                // 32767, which a row index of 33 would exceed.
                c.PCurrX = static_cast<std::int16_t>(400 + 2600 * (s % 4));
                c.PCurrY = static_cast<std::int16_t>(600 + 1000 * (s / 4));
                c.PAncho = 2000;
                c.PAlto = 240;
                if (texto) c.ValorAlfa = QStringLiteral("PERCEPTOR %1-%2").arg(h).arg(s);
                else c.ValorNume = 1000.0 * h + s + 0.25;
            }
            impreso.MapaCampos[h - 1][6] = 0;
        }
        impreso.recortar(n, 1, 1);
        // Only the first pages and page 35 are filled; the others are skipped.
        for (int h = hojas(); h < n; ++h) impreso.Hojas[h - 1].Campos[0].ValorAlfa.clear();
        pdf = dir.path() + QStringLiteral("/borrador.pdf");
    }
    // The pages expected in print, hojas() in number: 1, 2 and 35 in the short run, 1 to 35 in the
    // full one. It must agree with the pages the constructor leaves filled.
    std::vector<int> paginas() const {
        std::vector<int> r;
        for (int h = 1; h < hojas(); ++h) r.push_back(h);
        r.push_back(35);
        return r;
    }
};

Borrador190& datos() {
    static Borrador190 d;
    return d;
}

void BM_Borrador190_Sistema(benchmark::State& state) {
    Borrador190& d = datos();
    // Sends the application's printer to the same PDF path that the raw pass writes, before the
    // timing starts.
    ui::imprimirEnPdf(d.pdf);
    output::TrabajoBorrador t;
    t.impreso = &d.impreso;
    t.modelo = QStringLiteral("190");
    t.periodo = QStringLiteral("A");
    t.eleccion = output::kTodasLasHojas;
    t.carpeta = bench::carpetaPrograma();
    t.ventana = QStringLiteral("Imprimir");
    for (auto _ : state) {
        const int n = output::ImprimirBorrador(t);
        // A skipped or extra page would make the two timings incomparable, so the count returned
        // is checked on each pass.
        if (n != static_cast<int>(d.paginas().size())) state.SkipWithError("pages missing");
        benchmark::DoNotOptimize(n);
    }
}

void BM_Borrador190_Crudo(benchmark::State& state) {
    Borrador190& d = datos();
    const QString carpeta = bench::carpetaPrograma();
    const QFont fuente = forms::FuenteHoja(forms::TamañoFuente(QStringLiteral("190")));
    for (auto _ : state) {
        QPdfWriter w(d.pdf);
        // Resolution, paper and margins come from the application's current printer, so that both
        // passes lay out the same sheet. The margins are passed with their units, as the numbers
        // mean nothing without them.
        w.setResolution(ui::impresoraActual().resolution());
        w.setPageSize(ui::impresoraActual().pageLayout().pageSize());
        w.setPageMargins(ui::impresoraActual().pageLayout().margins(), ui::impresoraActual().pageLayout().units());
        QPainter p(&w);
        // Lives for one iteration, so decoding stays in the measured time. Pages 1 to 34 share
        // picture 1 and page 35 has its own: two files are read per pass, 190EA01.JPG and
        // 190EA35.JPG.
        std::map<int, QImage> imagenes;
        bool primera = true;
        for (int h : d.paginas()) {
            const int numero = h < 35 ? 1 : h;
            auto it = imagenes.find(numero);
            if (it == imagenes.end())
                it = imagenes.emplace(numero, QImage(carpeta + QStringLiteral("190EA%1.JPG").arg(numero, 2, 10, QLatin1Char('0')))).first;
            // The writer already starts on a first page; a call before it would leave a blank
            // sheet.
            if (!primera) w.newPage();
            primera = false;
            // Takes the picture as 96 pixels per inch: at 1200 dpi, 960 pixels become 12000 device
            // units.
            const double ancho = it->second.width() * w.logicalDpiX() / 96.0;
            const double alto = it->second.height() * w.logicalDpiY() / 96.0;
            // The smaller ratio fits the whole picture on the page and keeps its proportions. The
            // scale also applies to the texts, so they stay in place over the picture.
            const double k = std::min(w.width() / ancho, w.height() / alto);
            p.save();
            p.scale(k, k);
            p.drawImage(QRectF(0, 0, ancho, alto), it->second);
            p.setFont(fuente);
            p.setPen(Qt::blue);
            // A twip is 1/1440 of an inch; at 720 dpi the factor is 0.5 and x = 400 lands at 200.
            const double porTwip = w.logicalDpiY() / 1440.0;
            const QFontMetricsF fm(fuente, &w);
            const forms::HojaImpreso& hoja = d.impreso.hoja(h);
            for (int s = 0; s < kCeldas; ++s) {
                const forms::CampoImpreso& c = hoja.Campos[s];
                const QString t = forms::FormatearCampo(c);
                if (t.isEmpty()) continue;
                double x = c.PCurrX * porTwip;
                // Numbers are aligned to the right edge of the cell. For cell 1 that edge is 3000
                // + 2000 = 5000 twips, less the width of the text.
                if (c.TipoCampo == QLatin1String("N")) x = (c.PCurrX + c.PAncho) * porTwip - fm.horizontalAdvance(t);
                // drawText takes the baseline, so the ascent is added to make PCurrY the top of
                // the text.
                p.drawText(QPointF(x, c.PCurrY * porTwip + fm.ascent()), t);
            }
            // Undoes the scale, which would otherwise multiply with that of the next page.
            p.restore();
        }
        // Ends the document inside the iteration, so its writing is measured too.
        p.end();
    }
}

}  // namespace

BENCHMARK(BM_Borrador190_Sistema)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Borrador190_Crudo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
