// The page engine on a large return: 35 pages of 200 cells (7,000 cells; 3 pages
// with TESMIRA_SMOKE=1). A return holds at most 1,601 formulas, so 1,575 cells
// carry one, most of them "F=" sums; the others are typed amounts.
// - A keystroke recalculation from page 1 against a raw loop that applies the
//   same pre-parsed terms, with the same rounding to cents, to a flat array of
//   doubles.
// - Drawing page 1 (200 cells) on an A4 page picture against a raw QPainter
//   loop writing the same strings at the same points, and a keystroke on page 1
//   as the panel makes it: store, recalculate with redrawing, redraw the page.
// - Storing the return (OpAceptar) against raw prepared inserts of the same rows
//   in one transaction, and loading it (CargarImpreso) against raw prepared
//   selects of the same definition and stored rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>

#include <QImage>
#include <QPainter>

#include "forms/calculos.h"
#include "forms/dibujo_hoja.h"
#include "forms/liquidaciones.h"
#include "forms/recalculo.h"
#include "platform/db/cotejo.h"
#include "shell/errores.h"
#include "shell/utilidades.h"
#include "soporte.h"

using namespace tesmira;
using namespace tesmira::forms;

namespace {

using bench::humo;

// Prepares one large synthetic return and times the page engine on it, pairing most engine
// benchmarks with a hand-written equivalent. formula defines the cells, and Grande writes those
// definitions to a copied database, loads the return, fills in amounts, recalculates and stores
// it. The benchmarks share that Grande, built on first use: the recalculation pair works on
// copies, the storing and loading pairs on its database files, and the drawing ones on its pages.
// BM_Tecla_Motor changes the shared return, so it is registered last.
constexpr int kCeldasHoja = 200;
constexpr int kEntradas = 20;   // typed amounts at the top of every page
constexpr int kFormulas = 45;   // formula cells after them: 35 x 45 = 1,575 of the 1,601 a return may hold

int hojas() { return humo() ? 3 : 35; }

// Formula of slot s of page p (1-based); "" for a typed amount.
QString formula(int p, int s) {
    // Slots count from 0: 0 to 19 are typed, 20 to 64 carry formulas, and 65 to 199 have neither
    // and also return an empty text.
    if (s < kEntradas || s >= kEntradas + kFormulas) return QString();
    auto ref = [](int hoja, int casilla) {
        return QStringLiteral("%1%2").arg(hoja, 2, 10, QLatin1Char('0')).arg(casilla, 3, 10, QLatin1Char('0'));
    };
    // Within the formula slots this holds for slot 49 alone, and the next test for slot 48, which
    // leaves 43 sums a page. Slot 49 reads 48 and 47, and 48 reads 47, so a single pass in
    // ascending order finds its operands already calculated.
    if (s % 50 == 49) return QStringLiteral("E=008,") + ref(p, s - 1) + QLatin1Char(',') + ref(p, s - 2);
    if (s % 50 == 48) return QStringLiteral("D=%") + ref(p, s - 1) + QStringLiteral("N0,21");
    // Sums of typed amounts of the page and of the page before.
    QString f = QStringLiteral("F=+") + ref(p, s % kEntradas) + QLatin1Char('+') + ref(p, (s + 7) % kEntradas) +
                QLatin1Char('-') + ref(p, (s + 3) % kEntradas);
    // Joins the page to the typed amounts of the one before, so a change on page 1 reaches page 2
    // as well. Slot 25 of page 2 gives F=+02005+02012-02008+01005, each reference being two digits
    // of page and three of slot.
    if (p > 1) f += QLatin1Char('+') + ref(p - 1, s % kEntradas);
    return f;
}

// Declared ahead because Abiertos is built from a Grande, while the constructor of Grande itself
// opens an Abiertos.
struct Grande;

// The year and reference databases of the return with the panel's tables open.
struct Abiertos {
    // Declared before f so that it is destroyed after it; the tables in f come from databases
    // opened through this workspace.
    tesmira::db::Workspace ws;
    FicherosImpreso f;
    explicit Abiertos(const Grande& g);
};

struct Grande {
    // First member, so the temporary folder is the last to go.
    QTemporaryDir dir;
    QString rutaApl, rutaLegal;
    ImpresoAbierto impreso;
    ContextoImpreso ctx;

    Grande() {
        // A failure must stop the run, not wait on the error window.
        shell::ponerObservadorPresentarError(
            [](shell::PresentarError& v) { qFatal("%s", qPrintable(v.Mensaje())); });
        rutaApl = bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path());
        rutaLegal = bench::copiarPlantilla(QStringLiteral("LEGAL24.MDB"), dir.path());
        ctx.Modelo = QStringLiteral("997");
        ctx.EtiquetaModelo = QStringLiteral("T997");
        ctx.Periodo = QStringLiteral("1");
        ctx.TipoDeclarante = QStringLiteral("E");
        ctx.Clave = QStringLiteral("A01");
        // Definitions written raw: the benchmark measures reading them.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(rutaLegal).constData(), &db);
        // SQLite keeps collations per connection, so this one needs its own registration before
        // any statement that depends on it.
        tesmira::db::registerCollation(db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Posiciones (Modelo, Tipo, Hoja, TabCampo, IndexCampo, NumCar, TipoCampo, "
                           "Accesible, PCurrX, PCurrY, PAncho, PAlto, Calculo, Ayuda) "
                           "VALUES ('997E', '1', ?, ?, ?, 15, 'N', -1, 600, ?, 1500, 240, ?, '')",
                           -1, &s, nullptr);
        for (int p = 1; p <= hojas(); ++p)
            for (int c = 0; c < kCeldasHoja; ++c) {
                // An empty formula is bound as an empty string, not as NULL, because constData
                // never returns a null pointer.
                const QByteArray f = formula(p, c).toUtf8();
                sqlite3_bind_int(s, 1, p);
                sqlite3_bind_int(s, 2, c);
                sqlite3_bind_int(s, 3, c);
                // The last slot gives 300 + 19,900 = 20,200, which still fits the 16-bit
                // coordinates of CampoImpreso.
                sqlite3_bind_int(s, 4, 300 + 100 * c);
                sqlite3_bind_text(s, 5, f.constData(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
                // A statement that has been stepped must be reset before its parameters can be
                // bound again.
                sqlite3_reset(s);
            }
        // Finalized before closing: sqlite3_close refuses to close a connection that still has
        // live statements.
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);

        // The return in memory, as a load would leave it, with typed amounts.
        Abiertos a(*this);
        FicherosImpreso& f = a.f;
        if (!CargarImpreso(impreso, ctx, f))
            throw std::runtime_error("the return did not load");
        // Page 1 starts at 11.25, and slot 5 of page 2 holds 61.5 + 2 = 63.5. The amounts go in
        // before the recalculation so that the formula cells are stored with their results.
        for (int p = 1; p <= hojas(); ++p)
            for (int c = 0; c < kEntradas; ++c) impreso.celda(p, c)->ValorNume = 10.25 * (c + 1) + p;
        bool redibujar = false;
        RecalcularModelo(impreso, ctx, 1, 0, redibujar, nullptr, 0, 0);
        int cambios = 1;
        if (!OpAceptar(impreso, ctx, f, cambios)) throw std::runtime_error("the return was not stored");
    }

    // Opens a raw connection that the caller must close. Without the create flag a missing file is
    // not made, and without the mutex the connection must stay on one thread. The negative cache
    // size is in KiB, so it allows 16 MiB; a locked database is retried for up to 2 seconds.
    sqlite3* abrir(const QString& ruta) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        tesmira::db::registerCollation(db);
        sqlite3_busy_timeout(db, 2000);
        sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
        return db;
    }
    int celdas() const { return hojas() * kCeldasHoja; }
};

// Uses nothing of g but the two paths, which is why the constructor of Grande can call it on
// itself once they are set. It takes the object as an argument because calling grande() at that
// point would re-enter the initialization of its static.
Abiertos::Abiertos(const Grande& g) {
    tesmira::db::Database& apl = ws.openDatabase(g.rutaApl, QStringLiteral("apl"));
    tesmira::db::Database& legal = ws.openDatabase(g.rutaLegal, QStringLiteral("legal"), {.readOnly = true});
    if (!AbrirFicheros(apl, legal, f)) throw std::runtime_error("tables not open");
}

Grande& grande() {
    static Grande g;
    return g;
}

void BM_Recalcular_Motor(benchmark::State& state) {
    Grande& g = grande();
    // A copy, so that the increments below do not alter the return the other benchmarks use.
    ImpresoAbierto im = g.impreso;
    for (auto _ : state) {
        // Changes in each turn, so no recalculation starts from the same amount as the one before.
        im.celda(1, 0)->ValorNume += 1;  // the keystroke
        bool redibujar = false;
        RecalcularModelo(im, g.ctx, 1, 0, redibujar, nullptr, 0, 0);
        benchmark::DoNotOptimize(im.Hojas.back().Campos[kCeldasHoja - 1].ValorNume);
    }
    // Counts all the cells of the return, with or without a formula, so both recalculation rates
    // are in the same unit.
    state.SetItemsProcessed(state.iterations() * g.celdas());
}

// The same arithmetic over a flat array: terms parsed beforehand into flat indexes.
void BM_Recalcular_Crudo(benchmark::State& state) {
    Grande& g = grande();
    struct Termino {
        char op;
        int indice;
    };
    // A cell with clase 0 keeps its value: typed amounts and slots without a formula are passed
    // over by the timed loop.
    struct Celda {
        char clase = 0;  // 'F' sum, '%' percentage, 'M' larger of two
        std::vector<Termino> t;
    };
    std::vector<double> v(g.celdas());
    std::vector<Celda> celdas(g.celdas());
    for (int p = 1; p <= hojas(); ++p)
        for (int c = 0; c < kCeldasHoja; ++c) {
            // Pages are laid one after another, so slot 5 of page 2 is index 205. The terms parsed
            // below are turned into the same indexes.
            const int i = (p - 1) * kCeldasHoja + c;
            v[i] = g.impreso.celda(p, c)->ValorNume;
            const QString f = formula(p, c);
            Celda& k = celdas[i];
            if (f.isEmpty()) continue;
            if (f.startsWith(QLatin1String("F="))) {
                k.clase = 'F';
                // Each term takes six characters from position 2: a sign, two digits of page and
                // three of slot. For +02005 that is (2 - 1) x 200 + 5 = 205.
                for (qsizetype j = 2; j + 6 <= f.size(); j += 6)
                    k.t.push_back({static_cast<char>(f.at(j).toLatin1()),
                                   (f.mid(j + 1, 2).toInt() - 1) * kCeldasHoja + f.mid(j + 3, 3).toInt()});
            } else if (f.startsWith(QLatin1String("D=%"))) {
                k.clase = '%';
                k.t.push_back({'+', (f.mid(3, 2).toInt() - 1) * kCeldasHoja + f.mid(5, 3).toInt()});
            } else {
                k.clase = 'M';
                // The two references start at characters 6 and 12, after E=008, and after the
                // comma that separates them.
                k.t.push_back({'+', (f.mid(6, 2).toInt() - 1) * kCeldasHoja + f.mid(8, 3).toInt()});
                k.t.push_back({'+', (f.mid(12, 2).toInt() - 1) * kCeldasHoja + f.mid(14, 3).toInt()});
            }
        }
    // The same rate that formula writes as N0,21, converted once outside the timed loop.
    const Moneda factor = Moneda::desdeDouble(0.21);
    for (auto _ : state) {
        v[0] += 1;
        // Ascending order is required: slot 48 uses the 47 just calculated, and 49 uses both. With
        // the initial amounts of page 1, slot 47 is 82 + 153.75 - 112.75 + 1 = 124, 48 is 26.04
        // and 49 is 124.
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            const Celda& k = celdas[i];
            if (k.clase == 'F') {
                double r = 0;
                for (const Termino& t : k.t) r = t.op == '+' ? r + v[t.indice] : r - v[t.indice];
                // Rounded once, after all the terms have been added, not term by term.
                v[i] = shell::RedondearImporte(Moneda::desdeDouble(r)).aDouble();
            } else if (k.clase == '%') {
                Moneda b = Moneda::desdeDouble(v[k.t[0].indice]) * factor;
                // A negative base gives zero: with -50 in slot 47, slot 48 becomes 0, and so does
                // 49 as the larger of the two.
                if (b.esNegativa()) b = Moneda();
                v[i] = shell::RedondearImporte(b).aDouble();
            } else if (k.clase == 'M') {
                v[i] = std::max(v[k.t[0].indice], v[k.t[1].indice]);
            }
        }
        benchmark::DoNotOptimize(v.back());
    }
    state.SetItemsProcessed(state.iterations() * g.celdas());
}

void BM_OpAceptar_Motor(benchmark::State& state) {
    Grande& g = grande();
    // Opened outside the loop, so the cost of opening databases and tables is not measured.
    Abiertos a(g);
    FicherosImpreso& f = a.f;
    for (auto _ : state) {
        // Declared anew in each turn, so every store starts from 1 whatever the previous call left
        // in it.
        int cambios = 1;
        if (!OpAceptar(g.impreso, g.ctx, f, cambios)) throw std::runtime_error("not stored");
    }
    state.SetItemsProcessed(state.iterations() * g.celdas());
}

void BM_OpAceptar_Crudo(benchmark::State& state) {
    Grande& g = grande();
    sqlite3* db = g.abrir(g.rutaApl);
    sqlite3_stmt* borrar = nullptr;
    sqlite3_stmt* s = nullptr;
    // Both statements are prepared once and reused; the timed loop pays for binding and stepping,
    // not for parsing SQL.
    sqlite3_prepare_v2(db, "DELETE FROM Liquidaciones WHERE Codigo = ? AND Modelo = ? AND Tipo = ?", -1, &borrar,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Liquidaciones (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, "
                       "ValorAlfa) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    for (auto _ : state) {
        // The delete and the inserts share one transaction. Deleting first keeps the rows of one
        // turn from piling up on those of the last, and the return is left stored for the loading
        // benchmarks.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(borrar, 1, "EA01", -1, SQLITE_STATIC);
        sqlite3_bind_text(borrar, 2, "997E", -1, SQLITE_STATIC);
        sqlite3_bind_text(borrar, 3, "1", -1, SQLITE_STATIC);
        sqlite3_step(borrar);
        sqlite3_reset(borrar);
        for (int p = 1; p <= g.impreso.numHojas(); ++p)
            for (int c = 0; c < kCeldasHoja; ++c) {
                const CampoImpreso& k = g.impreso.Hojas[p - 1].Campos[c];
                const QByteArray tipo = k.TipoCampo.toUtf8(), alfa = k.ValorAlfa.toUtf8();
                sqlite3_bind_text(s, 1, "EA01", -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 2, "997E", -1, SQLITE_STATIC);
                sqlite3_bind_text(s, 3, "1", -1, SQLITE_STATIC);
                sqlite3_bind_int(s, 4, p);
                // Translates the slot into the IndexCampo it is stored under, the opposite way to
                // MapaCampos. In this return both numbers coincide, since the definitions give
                // slot c the index c.
                sqlite3_bind_int(s, 5, g.impreso.MapaInverso[p - 1][c]);
                sqlite3_bind_text(s, 6, tipo.constData(), static_cast<int>(tipo.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(s, 7, k.ValorNume);
                sqlite3_bind_text(s, 8, alfa.constData(), static_cast<int>(alfa.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
                sqlite3_reset(s);
            }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * g.celdas());
    sqlite3_finalize(borrar);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void BM_CargarImpreso_Motor(benchmark::State& state) {
    Grande& g = grande();
    Abiertos a(g);
    FicherosImpreso& f = a.f;
    // Kept across turns, so each load after the first refills an object that already holds a
    // return, as the raw version does.
    ImpresoAbierto im;
    for (auto _ : state) {
        if (!CargarImpreso(im, g.ctx, f)) throw std::runtime_error("not loaded");
        benchmark::DoNotOptimize(im.Hojas.back().Campos[kCeldasHoja - 1].ValorNume);
    }
    state.SetItemsProcessed(state.iterations() * g.celdas());
}

QString texto(sqlite3_stmt* s, int col) {
    // Copies the text, because SQLite's pointer stops being valid at the next step. A NULL column
    // has no pointer and zero bytes, and gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)), sqlite3_column_bytes(s, col));
}

void BM_CargarImpreso_Crudo(benchmark::State& state) {
    Grande& g = grande();
    sqlite3* db = g.abrir(g.rutaApl);
    const QByteArray legal = QFile::encodeName(g.rutaLegal);
    // Attached under the name legal, so one connection and one transaction cover both the
    // definitions and the stored values.
    sqlite3_exec(db, ("ATTACH DATABASE '" + legal + "' AS legal").constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* pos = nullptr;
    sqlite3_stmt* liq = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Hoja, TabCampo, IndexCampo, NumCar, TipoCampo, Accesible, PCurrX, PCurrY, PAncho, "
                       "PAlto, Calculo, Ayuda FROM legal.Posiciones WHERE Modelo = '997E' AND Tipo = '1' "
                       "ORDER BY Modelo, Tipo, Hoja, TabCampo",
                       -1, &pos, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT Hoja, IndexCampo, ValorNume, ValorAlfa FROM Liquidaciones WHERE Codigo = 'EA01' "
                       "AND Modelo = '997E' AND Tipo = '1' ORDER BY Codigo, Modelo, Tipo, Hoja, IndexCampo",
                       -1, &liq, nullptr);
    ImpresoAbierto im;
    for (auto _ : state) {
        // Empties what the previous turn loaded; its cost is part of the measured time.
        im.reiniciar();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(pos) == SQLITE_ROW) {
            const int h = sqlite3_column_int(pos, 0), c = sqlite3_column_int(pos, 1);
            CampoImpreso& k = im.Hojas[h - 1].Campos[c];
            k.TipoCampo = texto(pos, 4);
            k.NumCar = static_cast<std::int16_t>(sqlite3_column_int(pos, 3));
            k.Accesible = sqlite3_column_int(pos, 5) != 0;
            k.PCurrX = static_cast<std::int16_t>(sqlite3_column_int(pos, 6));
            k.PCurrY = static_cast<std::int16_t>(sqlite3_column_int(pos, 7));
            k.PAncho = static_cast<std::int16_t>(sqlite3_column_int(pos, 8));
            k.PAlto = static_cast<std::int16_t>(sqlite3_column_int(pos, 9));
            // Each row overwrites entry 0, here and in the help list: reading and converting the
            // text is paid for, but just the last one is kept.
            im.ListaCalculos[0] = texto(pos, 10);
            im.ListaAyudas[0] = texto(pos, 11);
            // Filled from the definitions and used by the second query to find the slot of a
            // stored value, so the definitions have to be read first.
            im.MapaCampos[h - 1][sqlite3_column_int(pos, 2)] = static_cast<std::int16_t>(c);
        }
        // Ends the read before the commit and leaves the statement ready for the next turn.
        sqlite3_reset(pos);
        while (sqlite3_step(liq) == SQLITE_ROW) {
            const int h = sqlite3_column_int(liq, 0), c = sqlite3_column_int(liq, 1);
            CampoImpreso& k = im.Hojas[h - 1].Campos[im.MapaCampos[h - 1][c]];
            k.ValorNume = sqlite3_column_double(liq, 2);
            k.ValorAlfa = texto(liq, 3);
        }
        sqlite3_reset(liq);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(im.Hojas[0].Campos[0].ValorNume);
    }
    state.SetItemsProcessed(state.iterations() * g.celdas());
    sqlite3_finalize(pos);
    sqlite3_finalize(liq);
    sqlite3_close(db);
}

}  // namespace


// A page picture as the panel holds it.
QImage lienzo() {
    // A4 at 96 dots per inch: 3,780 dots per metre make 210 mm about 794 pixels and 297 mm about
    // 1,123. At that density a pixel is 15 twips, the divisor used in the raw drawing. The fill is
    // needed because a new QImage is not initialized.
    QImage img(794, 1123, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

void BM_DibujarHoja_Motor(benchmark::State& state) {
    Grande& g = grande();
    QImage img = lienzo();
    // Declared after the image so that it is destroyed first; a painter must not outlive the
    // device it paints on.
    QPainter p(&img);
    p.setFont(FuenteHoja(8));
    PintorHoja pintor(p, false);
    for (auto _ : state) DibujarHoja(pintor, g.impreso.hoja(1), 0, 0);
    // One page is drawn in each turn, so the items are its 200 cells and not those of the whole
    // return.
    state.SetItemsProcessed(state.iterations() * kCeldasHoja);
}

// The same white boxes and strings at the same points, formatted beforehand.
void BM_DibujarHoja_Crudo(benchmark::State& state) {
    Grande& g = grande();
    QImage img = lienzo();
    QPainter p(&img);
    p.setFont(FuenteHoja(8));
    struct Texto {
        QRectF caja;
        QPointF punto;
        QString texto;
    };
    std::vector<Texto> textos;
    // Measured against the image, so that text widths match the resolution at which they are
    // drawn.
    const QFontMetricsF fm(p.font(), p.device());
    for (int s = 0; s < kCeldasHoja; ++s) {
        const CampoImpreso& c = g.impreso.hoja(1).Campos[s];
        const QString t = FormatearCampo(c);
        // Slot 0, at 600, 300 and sized 1500 by 240, gives a box at 40, 19 of 101 by 17 pixels.
        // Its text is right-aligned: it starts at 140 less its own width, with the baseline one
        // ascent below 20.
        textos.push_back({QRectF(c.PCurrX / 15.0, (c.PCurrY - 15) / 15.0, (c.PAncho + 15) / 15.0, (c.PAlto + 15) / 15.0),
                          QPointF((c.PCurrX + c.PAncho) / 15.0 - fm.horizontalAdvance(t), c.PCurrY / 15.0 + fm.ascent()),
                          t});
    }
    const QColor azul(0, 0, 255);
    for (auto _ : state) {
        for (const Texto& t : textos) {
            // Filled even when there is no text, since each turn paints over the previous one.
            p.fillRect(t.caja, Qt::white);
            if (t.texto.isEmpty()) continue;
            p.setPen(azul);
            p.drawText(t.punto, t.texto);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCeldasHoja);
}

void BM_Tecla_Motor(benchmark::State& state) {
    Grande& g = grande();
    QImage img = lienzo();
    QPainter p(&img);
    p.setFont(FuenteHoja(8));
    PintorHoja pintor(p, false);
    int n = 0;
    for (auto _ : state) {
        // Cycles from 100 to 149, so consecutive keystrokes differ. It writes to the shared return
        // itself, not to a copy, and the last amount stays there.
        GrabarValorCampo(&pintor, *g.impreso.celda(1, 0), QString::number(100 + (n++ % 50)), 0, 0);
        // Set to true again before each call, because the variable is handed to the recalculation
        // together with the painter.
        bool redibujar = true;
        RecalcularModelo(g.impreso, g.ctx, 1, 0, redibujar, &pintor, 0, 0);
        DibujarHoja(pintor, g.impreso.hoja(1), 0, 0);
    }
}

// In the order registered, storing comes before loading and the keystroke comes last. Each
// function calls grande() before its loop, so building the return is not timed, whichever runs
// first.
BENCHMARK(BM_Recalcular_Motor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recalcular_Crudo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpAceptar_Motor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpAceptar_Crudo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargarImpreso_Motor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargarImpreso_Crudo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DibujarHoja_Motor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DibujarHoja_Crudo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tecla_Motor)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
