// The model 190 import of 102 payees (every column filled) into the form, then the
// work certificates' payee table built from that return as stored (34 pages of
// three lines and the summary page), beside one raw prepared SQLite pass over the
// same Perceptores190 and Liquidaciones rows and columns into arrays.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include <QTemporaryDir>

#include "forms/enlaces_impreso.h"
#include "import/importar.h"
#include "import/marco.h"
#include "import/perceptores190.h"
#include "platform/db/basedatos.h"
#include "soporte.h"

namespace {

using namespace tesmira;

// At three payees a page, 102 fill 34 pages, and the summary makes 35. Changing this number means
// changing kHojas too, and the page 34 that the benchmark reads.
constexpr int kPerceptores = 102;
constexpr int kHojas = 35;

struct Entorno {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    forms::ImpresoAbierto vacio;
    QStringList columnas;

    // The steps depend on each other: the payees and the blank form must be ready before
    // importar() runs, and its result is then stored for the benchmarks to read. The import
    // happens inside the open transaction and sees the uncommitted payees through the same
    // connection.
    Entorno() {
        gen = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(bench::copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        ws.beginTrans();
        gen->execute(QStringLiteral("INSERT INTO ") + gen->table(QStringLiteral("Contribuyentes")) +
                     QStringLiteral(" (Codigo, Nif, Apellido1, Nombre, Telefono) VALUES ('A1', '12345678Z', 'GARCIA', "
                                    "'ANA', '975000000')"));
        // The order here must match the parameters built below: 15 fixed columns, 14 amounts and 8
        // family counts, 37 in all. Codigo has to stay first because the raw pass skips column 0.
        columnas = {"Codigo", "Nif", "Nombre", "CodigoPostal", "ClavePercepcion", "SubClave", "NifConyuge",
                    "CeutaMelilla", "MovilidadGeografica", "ViviendaHabitual", "EjercicioDevengo", "AñoNacimiento",
                    "SituacionFamiliar", "Discapacidad", "TipoContrato"};
        const QStringList importes = {"Percepcion", "Retencion", "Valoracion", "IngresoCuentaEfectuado",
                                      "IngresoCuentaRepercutido", "Reducciones", "Gastos", "PensionCompensatoria",
                                      "Anualidades", "PercepcionIncapacidad", "RetencionIncapacidad",
                                      "IngresoCuentaIncapacidad", "ValoracionIncapacidadEspecie",
                                      "RepercutidoIncapacidadEspecie"};
        const QStringList familia = {"HijosMenor3", "HijosMenor3ParteEntera", "HijosResto", "HijosRestoParteEntera",
                                     "AscendienteMenor75", "Ascendiente75", "ComputoHijo1", "ComputoHijo2"};
        columnas << importes << familia;
        QStringList marcas;
        for (int i = 0; i < columnas.size(); ++i) marcas << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(apl->table(QStringLiteral("Perceptores190")), columnas.join(','), marcas.join(','));
        for (int i = 0; i < kPerceptores; ++i) {
            // For i = 7 this gives NIF 00000007A, key C (7 % 5 = 2), accrual year 2023 and birth
            // year 1977. Only multiples of 7 get an accrual year other than 0.
            db::Params p{QStringLiteral("A1"), QStringLiteral("%1A").arg(i, 8, 10, QLatin1Char('0')),
                         QStringLiteral("PERCEPTOR %1").arg(i), QStringLiteral("42001"),
                         QString(QLatin1Char("ABCDL"[i % 5])), QStringLiteral("01"), QStringLiteral("11111111H"),
                         QStringLiteral("No"), QStringLiteral("Sí"), QStringLiteral("Sí"),
                         qint64(i % 7 == 0 ? 2023 : 0), qint64(1970 + i % 30), qint64(i % 3), qint64(0), qint64(1)};
            // No two amounts are equal, because k stays below the step of 37 between payees. For i
            // = 2 and k = 1 the value is 100,075 cents, or 1,000.75.
            for (int k = 0; k < importes.size(); ++k) p.emplace_back(Moneda::desdeCentimos(100000 + 37 * i + k));
            for (int k = 0; k < familia.size(); ++k) p.emplace_back(qint64(k % 2));
            apl->execute(sql, p);
        }
        import::ponerBasesImportacion({gen, apl, dir.path() + QStringLiteral("/QOR23.MDB")});
        // Pages 1 to 35 with every box up to 199.
        vacio.reiniciar();
        // Each box number maps to itself in both directions. Pages count from 0 in these arrays,
        // but from 1 in hoja(), as used in the storing loop below.
        for (int h = 0; h < kHojas; ++h)
            for (int b = 0; b < forms::kSlotsVisitados; ++b) {
                vacio.Hojas[h].Campos[b].TipoCampo = QStringLiteral("N");
                vacio.MapaCampos[h][b] = static_cast<std::int16_t>(b);
                vacio.MapaInverso[h][b] = static_cast<std::int16_t>(b);
            }
        vacio.recortar(kHojas, 1, 1);
        // That return, imported and stored as the panel saves it.
        forms::ImpresoAbierto im = importar();
        const QString guardar = QStringLiteral("INSERT INTO %1 (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, "
                                               "ValorNume, ValorAlfa) VALUES ('EA1', '190E', 'A', ?, ?, 'N', ?, ?)")
                                    .arg(apl->table(QStringLiteral("Liquidaciones")));
        for (int h = 1; h <= kHojas; ++h)
            for (int b = 0; b < forms::kSlotsVisitados; ++b) {
                const forms::CampoImpreso& c = im.hoja(h).Campos[b];
                // Only boxes holding a number or a text become rows, so an empty box is simply
                // absent from the stored return.
                if (c.ValorNume != 0 || !c.ValorAlfa.isEmpty())
                    apl->execute(guardar, {qint64(h), qint64(b), c.ValorNume, c.ValorAlfa});
            }
        ws.commitTrans();
    }
    // Clears the registered databases while gen and apl still exist, since members are destroyed
    // after this body. The workspace then goes before the directory, being declared after it, so
    // the databases are released before their files are removed.
    ~Entorno() { import::ponerBasesImportacion({}); }

    // Works on a copy, so vacio stays blank for the next call. A failure throws instead of marking
    // a benchmark, because the constructor calls this too and has no benchmark state.
    forms::ImpresoAbierto importar() {
        forms::ImpresoAbierto im = vacio;
        QString c = "A1", p = "A", m = "190", tipo = "E", nif = "A1";
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        if (import::ImportarMod184_008_180_190(a) != forms::FinImportacion::Completa) throw std::runtime_error("190");
        return im;
    }
};

Entorno& entorno() {
    static Entorno e;
    return e;
}

void BM_Importar190YCargarPerceptores(benchmark::State& state) {
    Entorno& e = entorno();
    double total = 0;
    for (auto _ : state) {
        // The two timed halves are independent: the form imported here is not what gets loaded
        // below. The payee table is built from the rows that the constructor stored under EA1 and
        // 190E.
        forms::ImpresoAbierto im = e.importar();
        db::Recordset rs = e.apl->workspace().openRecordset(
            QStringLiteral("SELECT Hoja, IndexCampo, ValorNume, ValorAlfa FROM %1 WHERE Codigo = ? AND Modelo = ? "
                           "ORDER BY Hoja, IndexCampo")
                .arg(e.apl->table(QStringLiteral("Liquidaciones"))),
            {QStringLiteral("EA1"), QStringLiteral("190E")});
        import::TablaPerceptores t;
        QString texto;
        import::CargarPerceptoresTrabajo(rs, t, texto);
        // Takes one value from the import and one from the loaded table, so that neither result
        // goes unused.
        total = im.numero(34, 98) + t[0].Casilla10.aDouble();
        benchmark::DoNotOptimize(total);
    }
    state.counters["total"] = total;
}

// The same rows and columns through raw prepared statements, into arrays.
void BM_PasadaSqliteEnBruto(benchmark::State& state) {
    Entorno& e = entorno();
    sqlite3* db = e.ws.handle();
    // The filter on name and amounts excludes nobody here, as every payee has a name and amounts
    // of at least 1,000.00.
    const QByteArray perceptores =
        QStringLiteral("SELECT %1 FROM apl.Perceptores190 WHERE Codigo = ? AND trim(Nombre) <> '' AND "
                       "(Percepcion <> 0 OR Valoracion <> 0 OR PercepcionIncapacidad <> 0) ORDER BY Contador")
            .arg(e.columnas.join(','))
            .toUtf8();
    const QByteArray liquidacion = QByteArrayLiteral(
        "SELECT Hoja, IndexCampo, ValorNume, ValorAlfa FROM apl.Liquidaciones WHERE Codigo = 'EA1' AND "
        "Modelo = '190E' ORDER BY Hoja, IndexCampo");
    // Declared outside the loop because clear() keeps the capacity: after the first pass the
    // vectors no longer need to grow, and the timing is mostly reading.
    std::vector<double> numeros;
    std::vector<QString> textos;
    for (auto _ : state) {
        numeros.clear();
        textos.clear();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, perceptores.constData(), -1, &s, nullptr);
        sqlite3_bind_text(s, 1, "A1", -1, SQLITE_STATIC);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const int n = sqlite3_column_count(s);
            for (int i = 1; i < n; ++i) {
                // The choice follows the type stored in each value, not the declared column type.
                // A NULL goes to the numbers as 0.
                if (sqlite3_column_type(s, i) == SQLITE_TEXT)
                    textos.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))));
                else
                    numeros.push_back(sqlite3_column_double(s, i));
            }
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, liquidacion.constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Folds page and box into one number: page 34, box 98 becomes 34098. Box numbers stay
            // below 1000, so two boxes cannot collide.
            numeros.push_back(sqlite3_column_double(s, 0) * 1000 + sqlite3_column_double(s, 1));
            numeros.push_back(sqlite3_column_double(s, 2));
            textos.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))));
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(numeros);
    }
    // The vector still holds the last pass, so this is the count for one pass and not a running
    // total.
    state.counters["valores"] = static_cast<double>(numeros.size());
}

BENCHMARK(BM_Importar190YCargarPerceptores)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasadaSqliteEnBruto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tesmira::bench::ejecutar(argc, argv); }
