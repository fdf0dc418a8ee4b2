// The informative returns' files from the return loaded in memory to the written
// ".LAS": model 190 with 102 payees and model 347 with 120 declared parties and 8
// properties (all their slots). Beside each, a raw baseline: the same fields, at the
// positions the layout gives, taken straight from the loaded cells by a plain loop
// and written once; its bytes are checked against the writer's before timing.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>

#include "soporte.h"
#include "forms/liquidaciones.h"
#include "output/telematica_informativas.h"
#include "platform/db/basedatos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

// Builds two synthetic returns in temporary copies of the databases, loads them and times how long
// their records take to reach the disk. valores lists the cells, Datos stores them as rows of
// Liquidaciones, and cargar reads one model back into memory. escritor then times
// GrabarInformativa, while crudoDe times crudo, which composes the same records from the layout
// table. The four benchmarks share one Datos, built on first use, and each loads its model before
// its timed loop starts.
struct Valor {
    int hoja, casilla;
    double nume;
    QString alfa;
};

// 190: 34 pages of 3 payees; 347: 30 pages of 4 parties and 2 of 4 properties.
std::vector<Valor> valores(const QString& modelo) {
    std::vector<Valor> v;
    const auto nif = [](int n) { return QStringLiteral("%1T").arg(n, 8, 10, QLatin1Char('0')); };
    // Runs on across pages, so no two parties of a model share a NIF: 0 gives 00000000T, and the
    // properties of 347 continue at 120.
    int n = 0;
    if (modelo == QLatin1String("190")) {
        for (int p = 1; p <= 34; ++p)
            for (int k = 0; k < 3; ++k, ++n) {
                // First cell of slot k: 4, 48 and 92 for the three payees of a page. The offsets
                // below count from it.
                const int b = 4 + 44 * k;
                v.push_back({p, b, 0, nif(n)});
                v.push_back({p, b + 2, 0, QStringLiteral("PERCEPTOR NUMERO %1").arg(n)});
                v.push_back({p, b + 3, 28, {}});
                v.push_back({p, b + 4, 0, QStringLiteral("A")});
                v.push_back({p, b + 6, 1000.5 + n, {}});
                v.push_back({p, b + 7, 150.25, {}});
            }
    } else {
        for (int p = 1; p <= 30; ++p)
            for (int k = 0; k < 4; ++k, ++n) {
                const int b = 2 + 25 * k;
                v.push_back({p, b, 0, nif(n)});
                v.push_back({p, b + 4, 0, QStringLiteral("DECLARADO NUMERO %1").arg(n)});
                v.push_back({p, b + 5, 28, {}});
                v.push_back({p, b + 7, 0, QStringLiteral("B")});
                v.push_back({p, b + 14, 4000.0 + n, {}});
                // These four amounts add up to the one in b + 14: for n = 2 each is 1000.5, and
                // together they make 4002.
                for (int t = 17; t <= 20; ++t) v.push_back({p, b + t, 1000 + n / 4.0, {}});
            }
        for (int p = 31; p <= 32; ++p)
            for (int k = 0; k < 4; ++k, ++n) {
                const int b = 4 + 23 * k;
                v.push_back({p, b, 0, nif(n)});
                v.push_back({p, b + 2, 0, QStringLiteral("ARRENDATARIO %1").arg(n)});
                v.push_back({p, b + 3, 6000, {}});
                v.push_back({p, b + 4, 0, QStringLiteral("9872023VH5797S0001WX")});
            }
    }
    return v;
}

struct Datos {
    // Declared before ws and therefore destroyed after it, so the workspace is gone before the
    // folder with its files is deleted.
    QTemporaryDir dir;
    Workspace ws;
    Database* gen = nullptr;
    Database* apl = nullptr;
    forms::FicherosImpreso f;
    forms::ContextoImpreso ctx;

    Datos() {
        // Drops the last folder of a path that ends in a slash: /a/b/c/ has an empty last field,
        // so fields 0 to -3 give /a/b, and the slash is put back.
        shell::PathAplicacion = bench::carpetaPrograma().section(QLatin1Char('/'), 0, -3) + QLatin1Char('/');
        // Rejects the error window at once, so that a failure does not leave the run waiting for a
        // person.
        shell::ponerObservadorPresentarError([](shell::PresentarError& v) { v.reject(); });
        bench::copiarPlantilla("GEN24.MDB", dir.path());
        bench::copiarPlantilla("QOR24.MDB", dir.path());
        gen = &ws.openDatabase(dir.path() + "/GEN24.MDB", "gen");
        apl = &ws.openDatabase(dir.path() + "/QOR24.MDB", "apl");
        Database& legal = ws.openDatabase(bench::carpetaPrograma() + "_LEGAL24.MDB", "legal", {.readOnly = true});
        if (!forms::AbrirFicheros(*apl, legal, f)) throw std::runtime_error("no form tables");
        Recordset c = gen->openTable("Contribuyentes", "Principal");
        c.addNew();
        c.setValue("Codigo", "A01");
        c.setValue("Nif", "12345678Z");
        c.setValue("Apellido1", "GARCIA");
        c.setValue("Nombre", "ANA");
        c.update();
        // Goes back to the row just added, because the taxpayer's data are taken from the record
        // the cursor stands on.
        c.seek("=", {QStringLiteral("A01")});
        ctx.Contribuyente = forms::FilaDatos::desde(c);
        // One transaction covers the 612 rows of model 190 and the 1,112 of model 347, rather than
        // one for each insert.
        ws.beginTrans();
        for (const QString& modelo : {QStringLiteral("190"), QStringLiteral("347")})
            for (const Valor& x : valores(modelo))
                apl->execute("INSERT INTO " + apl->table("Liquidaciones") +
                                 " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                                 " VALUES ('EA01', ?, 'A', ?, ?, 'N', ?, ?)",
                             {modelo + "E", x.hoja, x.casilla, x.nume, x.alfa});
        ws.commitTrans();
    }

    // The key set here has to match the rows inserted by the constructor: E and A01 form Codigo
    // EA01, the model followed by E is Modelo, and Periodo A is Tipo. ctx is shared, so it keeps
    // the values of the last model loaded; Contribuyente stays as the constructor left it.
    forms::ImpresoAbierto cargar(const QString& modelo) {
        forms::ImpresoAbierto im;
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = "T" + modelo;
        ctx.Periodo = "A";
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E,1,A01      ";
        if (!forms::CargarImpreso(im, ctx, f)) throw std::runtime_error("not loaded");
        return im;
    }
};

Datos& datos() {
    static Datos d;
    return d;
}

// A file that cannot be opened reads as empty, which fails the comparison in crudoDe and gives a
// count of zero records in escritor.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Raw baseline ------------------------------------------------------------------------------

// An amount of two implied decimals zero-filled to `ancho`, with a sign position.
QString importe(double v, int ancho, bool signo) {
    // Rounded to whole cents before the digits are taken: -150.25 becomes -15025, and with a width
    // of 8 and a sign the result is N0015025. A longer number is not cut here; the caller fits it
    // to the field.
    const qint64 c = qRound64(v * 100);
    QString r = QString::number(c < 0 ? -c : c).rightJustified(signo ? ancho - 1 : ancho, u'0');
    return signo ? QString(QChar(c < 0 ? u'N' : u' ')) + r : r;
}

// The records from the cells, field by field at the layout's positions.
QByteArray crudo(const forms::ImpresoAbierto& im, const output::ModeloInformativo& m, const output::TablaDiseno& t) {
    QByteArray todo;
    const QString cabecera = m.modelo + QStringLiteral("2024");
    const auto pagina = [&](int p, QString& buffer) {
        // A row whose Marca is 0 ends the page's fields, even if the table has more rows.
        for (int i = 0; i < t.filas() && t(i, p).Marca != 0; ++i) {
            const output::CampoDiseno& d = t(i, p);
            // A field may take its value from another page; an empty HojaOrigen means the page
            // being written.
            const int origen = d.HojaOrigen.isEmpty() ? p : d.HojaOrigen.toInt();
            const forms::CampoImpreso* c = im.celda(origen, d.Casilla);
            if (!c) continue;
            QString v;
            if (d.CodigoOrigen == QLatin1String("A033")) v = QString(c->ValorAlfa).remove(u' ').remove(u'.');
            else if (d.ClaseValor == QLatin1String("A")) {
                v = c->ValorAlfa.trimmed().toUpper();
                // Removes one space from the first double space and touches no other: three spaces
                // in a row become two.
                if (const qsizetype dos = v.indexOf(QLatin1String("  ")); dos >= 0) v.remove(dos, 1);
            }
            else if (d.CodigoOrigen == QLatin1String("C001")) v = QString::number(qRound64(c->ValorNume)).rightJustified(d.Longitud, u'0');
            else v = importe(c->ValorNume, d.Longitud, d.ClaseValor == QLatin1String("Y"));
            if (v.isEmpty()) continue;
            // Inicio counts from 1. The text is padded or cut to exactly Longitud, so the
            // replacement keeps the buffer's length and later fields stay in position.
            buffer.replace(d.Inicio - 1, d.Longitud, v.leftJustified(d.Longitud, u' ', true));
        }
    };
    QString r1(500, u' ');
    pagina(m.paginaDeclarante, r1);
    // Written after the cells, so these eight characters prevail over whatever the layout placed
    // there: record type, three of model and four of year.
    r1.replace(0, 8, QStringLiteral("1") + cabecera);
    r1[57] = u'T';
    todo += r1.toLatin1() + "\r\n";
    for (int p = 1; p <= m.paginas; ++p) {
        const int n = m.ranuras(p);
        if (n == 0) continue;
        // The records of a page lie end to end in one buffer, as the layout numbers them: the
        // third slot starts at position 1001.
        QString buffer(n * 500, u' ');
        pagina(p, buffer);
        for (int k = 0; k < n; ++k) {
            QString r = buffer.mid(k * 500, 500);
            // A slot whose test field is blank yields no record. The test comes before the header
            // is written, so it sees what the cells supplied.
            if (r.mid(m.pruebaInicio - 1, m.pruebaLongitud).trimmed().isEmpty()) continue;
            r.replace(0, 8, QStringLiteral("2") + cabecera);
            // Follows the page split made in valores: properties start at page 31.
            if (m.modelo == QLatin1String("347")) r[75] = p >= 31 ? u'I' : u'D';
            todo += r.toLatin1() + "\r\n";
        }
    }
    return todo;
}

void escritor(benchmark::State& state, const QString& modelo) {
    Datos& d = datos();
    const forms::ImpresoAbierto im = d.cargar(modelo);
    output::EntornoColocacion e;
    // e holds the address of im, so im has to outlive the timed loop.
    e.impreso = &im;
    e.contribuyente = d.ctx.Contribuyente;
    const QString carpeta = d.dir.path() + "/";
    bool declarante = false;
    for (auto _ : state)
        if (!output::GrabarInformativa(modelo, e, 4, carpeta, declarante)) state.SkipWithError("not written");
    // Counts line ends after timing. With every slot written, 190 gives 103 records: the declarant
    // and 102 payees.
    state.counters["records"] = double(leer(carpeta + modelo + ".LAS").count("\r\n"));
}

void crudoDe(benchmark::State& state, const QString& modelo) {
    Datos& d = datos();
    const forms::ImpresoAbierto im = d.cargar(modelo);
    const output::ModeloInformativo& m = *output::ModeloInformativoDe(modelo);
    const output::CargaDiseno carga = output::CargarDisenoPdf(modelo, QString(), output::PaginasInformativa(m),
                                                              output::kUltimaFilaDisenoInformativas);
    const QString ruta = d.dir.path() + "/crudo" + modelo + ".LAS";
    output::EntornoColocacion e;
    e.impreso = &im;
    e.contribuyente = d.ctx.Contribuyente;
    bool declarante = false;
    // The order counts: the layout must be loaded before crudo uses it, and the writer must have
    // produced its file before leer reads it. Because the file is written here, this benchmark can
    // run without escritor having run first.
    if (!carga.cargado() || !output::GrabarInformativa(modelo, e, 4, d.dir.path() + "/", declarante) ||
        crudo(im, m, carga.tabla) != leer(d.dir.path() + "/" + modelo + ".LAS")) {
        state.SkipWithError("the baseline does not write the writer's bytes");
        return;
    }
    for (auto _ : state) {
        // Closed at the end of each turn, so opening, composing, writing and closing all fall
        // within the measured time.
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(crudo(im, m, carga.tabla)) < 0)
            state.SkipWithError("not written");
    }
}

void BM_Fichero190(benchmark::State& s) { escritor(s, QStringLiteral("190")); }
void BM_Fichero190_Crudo(benchmark::State& s) { crudoDe(s, QStringLiteral("190")); }
void BM_Fichero347(benchmark::State& s) { escritor(s, QStringLiteral("347")); }
void BM_Fichero347_Crudo(benchmark::State& s) { crudoDe(s, QStringLiteral("347")); }
BENCHMARK(BM_Fichero190)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fichero190_Crudo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fichero347)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fichero347_Crudo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
