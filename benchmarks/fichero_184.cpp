// The model 184 file of one entity with 50 rows in each income table and 2,000
// partners of two rows each (about 8,600 records), from the four tables to the
// written "184.LAS"; 5 rows and 50 partners with TESMIRA_SMOKE=1. Beside it, a raw
// baseline: prepared SELECTs of the same rows in the same orders, the same
// records built by a plain formatting loop and written once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>

#include "soporte.h"
#include "forms/tablas184.h"
#include "output/telematica184.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

using bench::humo;

// The raw baseline binds the same code as a literal in preparar(), so both must change together.
const QString kCodigo = QStringLiteral("A01");

// Fixture with a single declaring entity. The row counts are set by their initializers before the
// constructor body uses them, and the workspace closes at its end, so each benchmark opens the
// files itself.
struct Datos {
    QTemporaryDir dir;
    int filas = humo() ? 5 : 50;
    int socios = humo() ? 50 : 2000;
    Datos() {
        bench::copiarPlantilla("GEN24.MDB", dir.path());
        bench::copiarPlantilla("QOR24.MDB", dir.path());
        Workspace ws;
        ws.openDatabase(ruta("GEN24.MDB"), "gen");
        Database& apl = ws.openDatabase(ruta("QOR24.MDB"), "apl");
        // Creates just the tables the template lacks, before the transaction starts; a table that
        // cannot be created stops the program.
        for (const char* t : forms::kTablas184)
            if (!apl.hasTable(QString::fromLatin1(t)) && !forms::CrearTabla(apl, QString::fromLatin1(t)))
                throw std::runtime_error("no 184 tables");
        ws.beginTrans();
        apl.execute("INSERT INTO apl.Caratula184 (Codigo, Nif, Nombre, Telefono, PersonaContacto) "
                    "VALUES (?, 'E12345674', 'Comunidad Peña', '915551234', 'Ana')",
                    {kCodigo});
        // Each pass adds one row to both income tables. By the raw loops below, the first yields 5
        // records and the second 7, so 50 rows make 600.
        for (int k = 0; k < filas; ++k) {
            apl.execute("INSERT INTO apl.RentasI184 (Codigo, A_026, A_027, B_036, B_037, B_038, C_044, C_229, D1_060, "
                        "D1_063, D1_064, E1_087, E1_088, E1_090) VALUES (?, ?, 10, 'B12345674', 'Cesionario', 20, 30, 200, "
                        "'1', 1000, 50, 'V11111111', 'Fondo', 5)",
                        {kCodigo, Moneda::desdeCentimos(10000 + k)});
            apl.execute("INSERT INTO apl.RentasII184 (Codigo, F_105, G_113, H_131, K_146, I_135, J_141, L_151, L_152, "
                        "L_153) VALUES (?, ?, 2, 3, 4, 5, 6, 'A', 'FR', 7)",
                        {kCodigo, Moneda::desdeCentimos(100 + k)});
        }
        // Zero-filled numbers make text order equal numeric order. A partner's two rows differ in
        // D_210 and carry K_199 values of 4 and 7, which the file reports as one sum. With four
        // records per partner, 2,000 partners give 8,000, and with the header and the 600 income
        // records the total is 8,601.
        for (int k = 0; k < socios; ++k) {
            const QString nif = QStringLiteral("%1T").arg(k, 8, 10, QLatin1Char('0'));
            apl.execute("INSERT INTO apl.Socios184 (Codigo, Id_170, Id_172, Id_174, Id_179, D_210, A01_180, E_187, K_199) "
                        "VALUES (?, ?, 'Socio  número uno', '28', 0.5, 1, ?, 3, 4)",
                        {kCodigo, nif, Moneda::desdeCentimos(5000 + k)});
            apl.execute("INSERT INTO apl.Socios184 (Codigo, Id_170, Id_172, Id_174, Id_179, D_210, A02_181, K_199) "
                        "VALUES (?, ?, 'Socio  número uno', '28', 0.5, 2, 6, 7)",
                        {kCodigo, nif});
        }
        ws.commitTrans();
    }
    QString ruta(const char* f) const { return dir.path() + "/" + f; }
};

Datos& datos() {
    static Datos d;
    return d;
}

void BM_Fichero184(benchmark::State& state) {
    Datos& d = datos();
    Workspace ws;
    ws.openDatabase(d.ruta("GEN24.MDB"), "gen");
    Database& apl = ws.openDatabase(d.ruta("QOR24.MDB"), "apl");
    for (auto _ : state) {
        // The header values are state kept outside this function, so they are reset to 251 empty
        // strings before each generation and nothing carries over from the previous one.
        output::ValoresCabecera184() = QStringList(251);
        if (!output::GenerarRegistros184(apl, kCodigo, d.dir.path() + "/")) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_Fichero184)->Unit(benchmark::kMillisecond);

// ---- Raw baseline ------------------------------------------------------------------------------

sqlite3_stmt* preparar(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_text(s, 1, "A01", -1, SQLITE_STATIC);
    return s;
}

// An amount of two decimals zero-filled to `ancho` digits, plus a sign position.
void importe(QString& r, double v, int ancho, bool signo) {
    // Rounding absorbs the error of binary fractions. With 100.01, a width of 14 and a sign, c is
    // 10001 and the result is a blank and 0000000010001; a negative amount starts with N. Without
    // a sign position the absolute value is written. Padding never cuts, so the amount has to fit
    // the width.
    const qint64 c = qRound64(v * 100);
    if (signo) r += c < 0 ? u'N' : u' ';
    r += QString::number(c < 0 ? -c : c).rightJustified(signo ? ancho - 1 : ancho, u'0');
}

void BM_Fichero184_Sqlite(benchmark::State& state) {
    Datos& d = datos();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(d.ruta("QOR24.MDB")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    registerCollation(db);
    for (auto _ : state) {
        // All records gather here and are written once at the end, so the timing holds a single
        // write.
        QString todo;
        // Pads with blanks or cuts to exactly 500 characters before adding CRLF, so builders need
        // not fill the tail of a record.
        const auto cerrar = [&](QString& r) {
            r.resize(500, u' ');
            todo += r;
            todo += QLatin1String("\r\n");
        };
        // Completed while the header row is read, to 8 + 9 + 9 + 9 + 40 = 75 characters. The later
        // blocks build on it, so the header query has to run first.
        QString prefijo = QStringLiteral("21842024");
        {
            sqlite3_stmt* s = preparar(db, "SELECT Nif, Nombre, Telefono, PersonaContacto FROM Caratula184 WHERE Codigo = ?");
            while (sqlite3_step(s) == SQLITE_ROW) {
                const QString nif = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                // The last argument also cuts names longer than 40, which keeps the following
                // fields in place.
                const QString nombre =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))).leftJustified(40, u' ', true);
                QString r = QStringLiteral("11842024") + nif + nombre + u'T' +
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))) +
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))).leftJustified(40) +
                            QStringLiteral("1840000000000");
                cerrar(r);
                prefijo += nif + nif + QString(9, u' ') + nombre;
            }
            sqlite3_finalize(s);
        }
        // 71 characters. With the 75 of the prefix, one letter and a three-character key they make
        // 150, so an amount at position 151 follows directly.
        const QString marco = QString(2, u' ') + QStringLiteral("000000") + QString(29, u' ') + QString(34, u'0');
        // `desde` counts from 1. The resize either cuts the frame or extends it with zeros: 125
        // keeps 124 characters, 151 changes nothing and 208 adds 57 zeros. Keys must be three
        // characters long, hence the blanks in "B  ".
        const auto entidad = [&](const char* clave, double v, int desde, int ancho, bool signo) {
            QString r = prefijo + u'E' + QLatin1String(clave) + marco;
            r.resize(desde - 1, u'0');
            importe(r, v, ancho, signo);
            cerrar(r);
        };
        {
            sqlite3_stmt* s = preparar(db, "SELECT * FROM RentasI184 WHERE Codigo = ? ORDER BY Contador");
            while (sqlite3_step(s) == SQLITE_ROW) {
                // Columns 0 and 1 are passed over; the others are matched by name, so their order
                // affects only the order of the records.
                for (int i = 2; i < sqlite3_column_count(s); ++i) {
                    const char* n = sqlite3_column_name(s, i);
                    const double v = sqlite3_column_double(s, i);
                    // SQLite reads NULL, and text that does not start with a number, as 0, so such
                    // columns end here. Other nonzero columns, such as A_027 with 10, match no
                    // name below and give no record.
                    if (v == 0) continue;
                    if (!qstrcmp(n, "A_026")) entidad("A01", v, 151, 14, true);
                    else if (!qstrcmp(n, "B_038")) entidad("B  ", v, 151, 14, true);
                    else if (!qstrcmp(n, "C_044")) entidad("C01", v, 151, 14, true);
                    else if (!qstrcmp(n, "D1_063")) entidad("D01", v, 151, 14, true);
                    else if (!qstrcmp(n, "E1_090")) entidad("E  ", v, 125, 13, false);
                }
            }
            sqlite3_finalize(s);
        }
        {
            sqlite3_stmt* s = preparar(db, "SELECT * FROM RentasII184 WHERE Codigo = ? ORDER BY Contador");
            while (sqlite3_step(s) == SQLITE_ROW) {
                // Same scheme as the first table; the positions and widths differ by key, and only
                // H has a sign position.
                for (int i = 2; i < sqlite3_column_count(s); ++i) {
                    const char* n = sqlite3_column_name(s, i);
                    const double v = sqlite3_column_double(s, i);
                    if (v == 0) continue;
                    if (!qstrcmp(n, "F_105")) entidad("F01", v, 208, 13, false);
                    else if (!qstrcmp(n, "G_113")) entidad("G01", v, 208, 13, false);
                    else if (!qstrcmp(n, "H_131")) entidad("H  ", v, 151, 14, true);
                    else if (!qstrcmp(n, "K_146")) entidad("K01", v, 233, 12, false);
                    else if (!qstrcmp(n, "I_135")) entidad("I01", v, 221, 12, false);
                    else if (!qstrcmp(n, "J_141")) entidad("J01", v, 221, 12, false);
                    else if (!qstrcmp(n, "L_153")) entidad("LA ", v, 165, 12, false);
                }
            }
            sqlite3_finalize(s);
        }
        {
            // One row of sums per partner, in the same Id_170 order as the detail query below, so
            // the two statements can be walked side by side without a lookup.
            sqlite3_stmt* k = preparar(db, "SELECT Id_170, SUM(K_199), SUM(K_200), SUM(K_201), SUM(K_202), SUM(K_203) "
                                           "FROM Socios184 WHERE Codigo = ? GROUP BY Id_170 ORDER BY Id_170");
            sqlite3_stmt* s = preparar(db, "SELECT * FROM Socios184 WHERE Codigo = ? ORDER BY Id_170, D_210, Contador");
            // True while `k` stands on a partner whose sums have not been written yet.
            bool quedan = sqlite3_step(k) == SQLITE_ROW;
            const int cols = sqlite3_column_count(s);
            while (sqlite3_step(s) == SQLITE_ROW) {
                // The partner's number and name are read by position, 2 and 4, and so depend on
                // the table's column order.
                const QString nif = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
                // The first 17 characters of the prefix are its constant and the entity's number.
                // simplified() turns the double space of the name into one. The closing text is a
                // constant, so changing the partners' fixed values in the fixture does not reach
                // it.
                QString base = prefijo.left(17) + nif.rightJustified(9) + QString(9, u' ') +
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)))
                                   .simplified()
                                   .leftJustified(40, u' ', true) +
                               QStringLiteral("S28  0 0000050000");
                const auto socio = [&](const char* clave, double v) {
                    QString r = base + QLatin1String(clave);
                    importe(r, v, 13, true);
                    r += QString(11, u'0') + QString(40, u' ');
                    cerrar(r);
                };
                for (int i = 3; i < cols; ++i) {
                    const char* n = sqlite3_column_name(s, i);
                    if (sqlite3_column_type(s, i) == SQLITE_NULL) continue;
                    const double v = sqlite3_column_double(s, i);
                    if (v == 0) continue;
                    if (!qstrcmp(n, "A01_180")) socio("A01", v);
                    else if (!qstrcmp(n, "A02_181")) socio("A02", v);
                    else if (!qstrcmp(n, "E_187")) socio("E00", v);
                }
                // The sums are written after the partner's first detail row, then `k` moves on, so
                // the second row no longer matches. For 00000000T this gives A01 with 50.00, E00
                // with 3 and K01 with 4 + 7 = 11, then A02 with 6 from the second row.
                if (quedan && nif == QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(k, 0)))) {
                    // Columns 1 to 5 are the sums; a sum over nothing but NULLs is NULL, reads as
                    // 0 and writes no record.
                    for (int i = 1; i <= 5; ++i)
                        if (const double v = sqlite3_column_double(k, i); v != 0) socio("K01", v);
                    quedan = sqlite3_step(k) == SQLITE_ROW;
                }
            }
            // Both cursors are finalized in each iteration, since they are prepared again in the
            // next one.
            sqlite3_finalize(s);
            sqlite3_finalize(k);
        }
        // A name apart from "184.LAS", so the baseline leaves the measured file alone.
        QFile f(d.ruta("crudo.LAS"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Latin-1 gives one byte per character, so an ñ does not stretch a record: each takes 502
        // bytes with its CRLF.
        f.write(todo.toLatin1());
    }
    sqlite3_close(db);
}
BENCHMARK(BM_Fichero184_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::ejecutar(argc, argv); }
