// The direct 500-character files. Model 347: the import of one taxpayer with 12,000
// customers and suppliers, every one above the thresholds, from its query through
// the direct file to the closed "347.LAS" and "347.ADI". Model 190: the file of
// 3,000 payees from their payee query. 300 and 100 with TESMIRA_SMOKE=1.
// Beside each, a raw baseline in the same run: one prepared SQLite pass over the
// same rows, every column read, and one write of the same number of bytes.
// Each run reports a checksum of the files it wrote (the 347 companion line
// without its date), so a change that speeds them up can show it kept every byte.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "entorno_importacion.h"
#include "forms/enlaces_impreso.h"
#include "import/genera_directo.h"
#include "import/importar347.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "soporte.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;

// Must equal the code that EntornoImportacion writes into Contribuyentes, or the import would look
// for another taxpayer.
const QString kCodigo = QStringLiteral("A1");

int partes() { return humo() ? 300 : 12000; }
int perceptores() { return humo() ? 100 : 3000; }

// Only the 347 import's notice that the parties go to the file is expected.
class Avisos : public ui::ServicioDialogos {
public:
    // Set back to zero before each import, so it counts the messages of one iteration.
    int mensajes = 0;
    QString ultimo;
    // Keeps the last text and accepts at once, so the import never waits for a user.
    ui::Respuesta mensaje(const ui::Mensaje& m) override {
        ++mensajes;
        ultimo = m.texto;
        return ui::Respuesta::Aceptar;
    }
    // The remaining dialogs return no value, and the printer one returns false, so nothing opens a
    // window during a run.
    std::optional<QString> entrada(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> entradaClave(const QString&, const QString&) override { return {}; }
    std::optional<QString> ficheroAbrir(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> ficheroGuardar(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> carpeta(const QString&, const QString&) override { return {}; }
    bool impresora(QPrinter&, QWidget*) override { return false; }
    void pitido() override {}
};

// Throws when the file is absent, so a run that wrote nothing cannot end with a checksum of empty
// bytes.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no file " + ruta.toStdString());
    return f.readAll();
}

// The first 16 hex digits of the SHA-256 of the files' bytes, in order.
std::string suma(const QList<QByteArray>& ficheros) {
    // Contents are hashed as one stream, without names or boundaries, so the order of the list
    // matters: swapping two files with different contents changes the result.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QByteArray& b : ficheros) h.addData(b);
    return h.result().toHex().left(16).toStdString();
}

// Truncates first, so repeated iterations leave one file of the expected size; a short write
// throws.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + ruta.toStdString());
}

// Every column of every row of a prepared statement, as the layer reads them.
qsizetype pasada(sqlite3* db, const char* sql, const char* codigo, qsizetype& filas) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    // SQLITE_STATIC makes no copy, so `codigo` must stay valid until the finalize; the callers
    // pass literals.
    sqlite3_bind_text(s, 1, codigo, -1, SQLITE_STATIC);
    const int n = sqlite3_column_count(s);
    qsizetype leidos = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Asking for text and its length makes SQLite convert numbers too. A non-null value adds
        // its bytes plus one, so 'CL' counts 3 and NULL counts 0; the sum gives the caller
        // something to keep alive.
        for (int i = 0; i < n; ++i) leidos += sqlite3_column_bytes(s, i) + (sqlite3_column_text(s, i) ? 1 : 0);
        // Added to and never cleared here, so the caller has to start it at zero.
        ++filas;
    }
    sqlite3_finalize(s);
    return leidos;
}

// One taxpayer "A1" with its customers and suppliers: every second row a customer,
// the others suppliers, all above the 3,005.06 threshold, one in three with cash
// above 6,000, every address column filled as a real counterpart's would be.
struct Datos347 : bench::EntornoImportacion {
    // File names are appended directly to this path, so it has to end in a separator.
    QString temporal;
    Datos347()
        : EntornoImportacion(33, "Nif, Apellido1, Nombre, TelefonoContacto, PersonaContacto",
                             "'B12345678', 'Peña', '', '912345678', 'Pérez Ruiz, Marta'") {
        // The import writes its file in the private temporary folder: one of this run's own.
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        // Asked for only after TMPDIR has been set, so that the folder lies under this fixture's
        // own directory and goes away with it.
        temporal = shell::DirectorioTemporal();
        if (temporal.isEmpty()) throw std::runtime_error("no temporary folder");
        // 14 fixed columns, then for sales and for purchases a yearly total and four quarters: 14
        // + 2 * 5 = 24. The values built for each row must follow this same order.
        QStringList columnas{"Codigo", "Nif", "Nombre", "Siglas", "Domicilio", "Poblacion", "Provincia", "Numero",
                             "CodigoPostal", "Telefono", "Email", "Baja", "ImporteMetalico", "PorcentajeIVA"};
        for (const char* v : {"VolumenVentas", "VolumenCompras"}) {
            columnas << QString::fromLatin1(v);
            for (int q = 1; q <= 4; ++q) columnas << QStringLiteral("%1%2T").arg(QString::fromLatin1(v)).arg(q);
        }
        // One placeholder per column, so adding a column only calls for a matching value in `v`.
        QStringList marcas;
        for (qsizetype i = 0; i < columnas.size(); ++i) marcas << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(apl->table(QStringLiteral("ClientesProveedores")), columnas.join(u','),
                                     marcas.join(u','));
        ws.beginTrans();
        for (int k = 0; k < partes(); ++k) {
            const bool cliente = k % 2 == 0;
            // Quarters start at 1,000.00 and grow by 0.37 per row. Row 0 has a volume of 4,000.00,
            // already above the threshold, and row 11,999 has 5,439.63 * 4 = 21,758.52.
            const Moneda cuarto = Moneda::desdeCentimos(100000 + 37 * qint64(k)), volumen = cuarto * 4;
            // Padding keeps the widths constant: k = 7 gives B00000007, postal code 28007 and
            // telephone 918000007. Rows where k is a multiple of 3 carry 6,500 in cash, the others
            // zero.
            Params v{kCodigo,
                           QStringLiteral("B%1").arg(k, 8, 10, QLatin1Char('0')),
                           QStringLiteral("%1  número %2, S.L.").arg(cliente ? QLatin1String("Cliente") : QLatin1String("Proveedor")).arg(k),
                           QStringLiteral("CL"),
                           QStringLiteral("Calle de la Peña %1").arg(k % 300),
                           QStringLiteral("Alcalá de Henares"),
                           QStringLiteral("Madrid"),
                           QString::number(k % 200),
                           QStringLiteral("28%1").arg(k % 1000, 3, 10, QLatin1Char('0')),
                           QStringLiteral("918%1").arg(k, 6, 10, QLatin1Char('0')),
                           QStringLiteral("contabilidad%1@ejemplo.es").arg(k),
                           QStringLiteral("Sí"),
                           k % 3 ? Moneda() : Moneda::desdeEntero(6500),
                           Moneda::desdeEntero(21)};
            // Sales before purchases, as in `columnas`. For row 0, a customer, the sales five are
            // 4,000.00 and four times 1,000.00 and the purchases five are zero; for row 1 it is
            // the reverse.
            for (bool ventas : {true, false}) {
                const bool suyo = ventas == cliente;
                v.emplace_back(suyo ? volumen : Moneda());
                for (int q = 0; q < 4; ++q) v.emplace_back(suyo ? cuarto : Moneda());
            }
            apl->execute(sql, v);
        }
        ws.commitTrans();
    }
};

// Shared by the three 347 benchmarks, so its rows are inserted once and its workspace stays open
// between them.
Datos347& datos347() {
    static Datos347 d;
    return d;
}

void BM_Importar347Directo(benchmark::State& state) {
    Datos347& d = datos347();
    Avisos avisos;
    // The service holds a pointer to a local object, which is why it is taken out again after the
    // loop, before `avisos` goes out of scope.
    ui::instalarDialogos(&avisos);
    const QString las = d.temporal + QStringLiteral("347.LAS"), adi = d.temporal + QStringLiteral("347.ADI");
    for (auto _ : state) {
        // Form and arguments are made anew each time, so no import starts from what the previous
        // one left in them. The copy of the form is part of the measured time.
        forms::ImpresoAbierto im = d.vacio;
        QString c = kCodigo, p = "0A", m = "347", tipo = "E", nif = kCodigo;
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        avisos.mensajes = 0;
        import::Importar347(a);
        // Exactly one message with this beginning shows that the import took the direct-file
        // route; any other count or text marks the run as failed.
        if (avisos.mensajes != 1 || !avisos.ultimo.startsWith(QStringLiteral("ATENCION. La relación")))
            state.SkipWithError(("unexpected message: " + avisos.ultimo.toStdString()).c_str());
    }
    ui::instalarDialogos(nullptr);
    // Read after the loop, so it covers the files of the last iteration and costs no measured
    // time.
    const QByteArray lineas = leer(las);
    QByteArray companera = leer(adi);
    // Eight bytes from offset 17 are overwritten by eight dashes; the length stays the same and
    // the checksum no longer depends on the day.
    companera.replace(17, 8, "--------");  // the date of the run
    // Each record ends in CRLF, so counting those pairs counts the records.
    state.counters["registros"] = static_cast<double>(lineas.count("\r\n"));
    state.SetLabel("sha256 " + suma({lineas, companera}));
}
BENCHMARK(BM_Importar347Directo)->Unit(benchmark::kMillisecond);

// The import's two queries, every column read, and its two files' bytes written once.
void BM_Importar347Directo_Sqlite(benchmark::State& state) {
    Datos347& d = datos347();
    // The fixture's own connection, where both databases are reachable as `gen` and `apl`; it
    // belongs to the workspace and is not closed here.
    sqlite3* db = d.ws.handle();
    for (auto _ : state) {
        qsizetype filas = 0, contribuyentes = 0;
        qsizetype leidos = pasada(db, "SELECT * FROM gen.Contribuyentes WHERE Codigo = ?", "A1", contribuyentes);
        // ifnull keeps rows whose Baja is NULL, which a bare comparison with 'No' would drop.
        leidos += pasada(db,
                         "SELECT * FROM apl.ClientesProveedores WHERE Codigo = ? AND ifnull(Baja,'') <> 'No' "
                         "ORDER BY Contador",
                         "A1", filas);
        benchmark::DoNotOptimize(leidos);
        // One leading record plus one per party, each 500 characters and CRLF: for 12,000 parties
        // 12,001 * 502 = 6,024,502 bytes. The name differs from the import's file, so that one is
        // not overwritten.
        escribir(d.temporal + QStringLiteral("bruto.LAS"), QByteArray((filas + 1) * 502, ' '));
        escribir(d.temporal + QStringLiteral("bruto.ADI"), QByteArray(102, ' '));
    }
}
BENCHMARK(BM_Importar347Directo_Sqlite)->Unit(benchmark::kMillisecond);

// The direct file alone, from the lists the import gathers (its share of the import).
void BM_Genera347Directo(benchmark::State& state) {
    Datos347& d = datos347();
    std::vector<forms::FilaDatos> filas;
    {
        // The inner block ends the recordset before timing starts; only the gathered rows remain.
        Recordset rs = d.ws.openRecordset(
            "SELECT * FROM apl.ClientesProveedores WHERE Codigo = ? ORDER BY Contador", {kCodigo});
        for (; !rs.eof(); rs.moveNext()) filas.push_back(forms::FilaDatos::desde(rs));
    }
    const import::Relacion347 relacion = import::Relacion347De(filas);
    const import::Declarante500 declarante{QStringLiteral("B12345678"), QStringLiteral("Peña"), QString(), QString(),
                                           QStringLiteral("912345678"), QStringLiteral("Pérez Ruiz, Marta")};
    // A fixed date, so the companion file can be hashed whole, without masking as in the import
    // benchmark.
    const QDate hoy(2025, 2, 3);
    for (auto _ : state) {
        // A fresh copy per iteration, so each run starts from the same list; copying it is timed
        // as well.
        auto declarados = relacion.declarados;
        const auto r = import::Genera347Directo(declarante, {}, declarados, relacion.inmuebles, d.dir.path(), hoy);
        if (!r.correcto()) state.SkipWithError(r.mensaje.toStdString().c_str());
    }
    state.SetLabel("sha256 " + suma({leer(d.dir.path() + QStringLiteral("/347.LAS")),
                                     leer(d.dir.path() + QStringLiteral("/347.ADI"))}));
}
BENCHMARK(BM_Genera347Directo)->Unit(benchmark::kMillisecond);

// Databases of its own, apart from the 347 fixture's, with the payees under code "A01". The
// workspace is local to the constructor, so the files are closed again before a benchmark opens
// them.
struct Datos190 {
    QTemporaryDir dir;
    Datos190() {
        bench::copiarPlantilla("GEN24.MDB", dir.path());
        bench::copiarPlantilla("QOR24.MDB", dir.path());
        Workspace ws;
        ws.openDatabase(ruta("GEN24.MDB"), "gen");
        Database& apl = ws.openDatabase(ruta("QOR24.MDB"), "apl");
        ws.beginTrans();
        // Payees differ in number and amount: k = 7 gives 00000007T with 20,000.07 paid and
        // 3,000.00 withheld.
        for (int k = 0; k < perceptores(); ++k)
            apl.execute("INSERT INTO apl.Perceptores190 (Codigo, Nif, Nombre, CodigoPostal, ClavePercepcion, SubClave, "
                        "Percepcion, Retencion, CeutaMelilla) VALUES (?, ?, 'Perceptor ñ', '28001', 'A', '01', ?, ?, 'No')",
                        {QStringLiteral("A01"), QStringLiteral("%1T").arg(k, 8, 10, QLatin1Char('0')),
                         Moneda::desdeCentimos(2000000 + k), Moneda::desdeCentimos(300000)});
        ws.commitTrans();
    }
    QString ruta(const char* f) const { return dir.path() + "/" + f; }
};

Datos190& datos190() {
    static Datos190 d;
    return d;
}

void BM_Genera190Directo(benchmark::State& state) {
    Datos190& d = datos190();
    Workspace ws;
    ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
    Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
    const import::Declarante500 declarante{QStringLiteral("B12345678"), QStringLiteral("Peña"), QString(), QString(),
                                           QStringLiteral("912345678"), QStringLiteral("Pérez Ruiz, Marta")};
    for (auto _ : state) {
        // Opened inside the loop, because the generator reads it through and because the query
        // belongs to the measured work.
        Recordset q = apl.openRecordset("SELECT * FROM " + apl.table("Perceptores190") +
                                            " WHERE Codigo = ? ORDER BY Contador",
                                        {QStringLiteral("A01")}, RecordsetType::Snapshot);
        const auto r = import::Genera190Directo(q, declarante, d.dir.path());
        if (!r.correcto()) state.SkipWithError(r.mensaje.toStdString().c_str());
    }
    state.SetLabel("sha256 " + suma({leer(d.ruta("190.LAS"))}));
}
BENCHMARK(BM_Genera190Directo)->Unit(benchmark::kMillisecond);

void BM_Genera190Directo_Sqlite(benchmark::State& state) {
    Datos190& d = datos190();
    sqlite3* db = nullptr;
    // Here the year database is the main one of the connection, so the table is named without the
    // `apl` prefix.
    sqlite3_open_v2(QFile::encodeName(d.ruta("QOR24.MDB")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    registerCollation(db);
    for (auto _ : state) {
        qsizetype filas = 0;
        benchmark::DoNotOptimize(
            pasada(db, "SELECT * FROM Perceptores190 WHERE Codigo = ? ORDER BY Contador", "A01", filas));
        // One record more than the payees; 3,000 of them give 3,001 * 502 = 1,506,502 bytes.
        escribir(d.ruta("bruto.LAS"), QByteArray((filas + 1) * 502, ' '));
    }
    sqlite3_close(db);
}
BENCHMARK(BM_Genera190Directo_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
