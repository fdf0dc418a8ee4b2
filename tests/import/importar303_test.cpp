/*
 * Checks the import of form 303: how ledger entries spread over its boxes by class, rate, sign and
 * regime, and how the amount left to compensate is found in earlier settlements. importado() opens
 * a blank form, runs the import and returns the form, and comprobar() holds its first four pages
 * against a map keyed by page and box. A derived fixture adds a database for the previous year,
 * and the last test holds a lock to see that an abandoned import leaves the form untouched.
 */
#include <map>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QFile>

#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

using Casillas = std::map<std::pair<int, int>, double>;

class Importar303 : public ImportacionPrueba {
protected:
    // Uses EXPECT because ASSERT needs a function returning void; a failed import is reported and
    // its form still comes back to the test.
    forms::ImpresoAbierto importado(const QString& periodo, const QString& codigo = "A01") {
        forms::ImpresoAbierto im = formaDe(fuente303(), periodo);
        EXPECT_EQ(importar(im, periodo, codigo), forms::FinImportacion::Completa);
        return im;
    }
    // Every number on pages 1 to 4 is one of the expected ones, and they all are there.
    static void comprobar(const forms::ImpresoAbierto& im, const Casillas& esperadas) {
        // Goes through the boxes the layout has; one not in the map must be zero, so stray amounts
        // fail too. The page count is bounded by the form's own.
        for (int p = 1; p <= std::min(4, im.numHojas()); ++p)
            for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(p).Campos[s].vacio(); ++s) {
                const int b = im.MapaInverso[p - 1][s];
                const double v = im.hoja(p).Campos[s].ValorNume;
                const auto it = esperadas.find({p, b});
                EXPECT_DOUBLE_EQ(v, it == esperadas.end() ? 0.0 : it->second) << "hoja " << p << " casilla " << b;
            }
        // The loop above sees only boxes in the layout. This one catches an expected amount whose
        // box is missing there, which would otherwise go unchecked.
        for (const auto& [pc, v] : esperadas)
            EXPECT_TRUE(im.celda(pc.first, pc.second) || libreEnLaHoja1(pc.first, pc.second))
                << "hoja " << pc.first << " casilla " << pc.second;
    }
    // Page-1 boxes where the import writes amounts and marks the design has no
    // field for: a layout may leave them out, and then nothing is written there.
    static bool libreEnLaHoja1(int hoja, int casilla) {
        return hoja == 1 && (casilla == 31 || casilla == 32 || casilla == 64 || casilla == 65 || casilla == 66);
    }
    // The override mark on every box of pages 1 to 3 that holds a number; page 1's
    // boxes 31 and 32 never keep one.
    static void comprobarMarcas(const forms::ImpresoAbierto& im) {
        for (int p = 1; p <= 3; ++p)
            for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(p).Campos[s].vacio(); ++s) {
                const auto& c = im.hoja(p).Campos[s];
                const int b = im.MapaInverso[p - 1][s];
                // Box 44 holds the year as text, so it can't follow the rule of an F for a number
                // and an empty text for zero.
                if (p == 1 && (b == 31 || b == 32 || b == 44)) continue;
                EXPECT_EQ(c.ValorAlfa, c.ValorNume != 0 ? "F" : "") << "hoja " << p << " casilla " << b;
            }
        EXPECT_EQ(im.texto(1, 31), "");
        EXPECT_EQ(im.texto(1, 32), "");
    }
};

TEST_F(Importar303, LineasPorClaseTipoYSigno) {
    struct Caso {
        const char* nombre;
        const char* periodo;
        std::vector<AsientoPrueba> asientos;
        Casillas esperadas;
    };
    const QDate nov(2024, 11, 4);
    // A line is base, rate, quota, surcharge rate and surcharge, and boxes are keyed by page and
    // number. Quotas are added up, never recomputed: 30 + 20.01 gives 50.01 on a base of 500.
    // Negative sales leave the rate boxes for 33 and 34, while agrarian expenses are netted in
    // place, 6 - 1.2 = 4.8. Surcharges of 0.62 and 0.5 share boxes 16 to 18 and show the higher
    // rate. Rates of 2 and 7.5 are lumped into 33 and 34 in the first quarter, but have boxes of
    // their own in the fourth.
    const std::vector<Caso> casos = {
        {"21 %", "1", {{.lineas = {{1000, 21, 210}}}}, {{{1, 1}, 1000}, {{1, 2}, 21}, {{1, 3}, 210}}},
        {"21 % con cuota redondeada", "1", {{.lineas = {{1000, 21, 209.99}}}},
         {{{1, 1}, 1000}, {{1, 2}, 21}, {{1, 3}, 209.99}}},
        {"10 % y 4 % en varias lineas", "1", {{.lineas = {{300, 10, 30}, {200, 10, 20.01}, {50, 4, 2}}}},
         {{{1, 4}, 500}, {{1, 5}, 10}, {{1, 6}, 50.01}, {{1, 7}, 50}, {{1, 8}, 4}, {{1, 9}, 2}}},
        {"abono al 10 %", "1", {{.lineas = {{-100, 10, -10}}}}, {{{1, 33}, -100}, {{1, 34}, -10}}},
        {"abono con recargo", "1", {{.lineas = {{-100, 21, -21, 5.2, -5.2}}}},
         {{{1, 33}, -100}, {{1, 34}, -21}, {{1, 35}, -100}, {{1, 36}, -5.2}}},
        {"recargos 0,62 y 0,5", "1", {{.lineas = {{100, 21, 21, 0.62, 0.62}, {200, 21, 42, 0.5, 1}}}},
         {{{1, 1}, 300}, {{1, 2}, 21}, {{1, 3}, 63}, {{1, 16}, 300}, {{1, 17}, 0.62}, {{1, 18}, 1.62}}},
        {"recargos 5,2, 1,4 y 1,75", "1",
         {{.lineas = {{100, 21, 21, 5.2, 5.2}, {100, 10, 10, 1.4, 1.4}, {100, 4, 4, 1.75, 1.75}}}},
         {{{1, 1}, 100}, {{1, 2}, 21}, {{1, 3}, 21}, {{1, 4}, 100}, {{1, 5}, 10}, {{1, 6}, 10}, {{1, 7}, 100},
          {{1, 8}, 4}, {{1, 9}, 4}, {{1, 10}, 100}, {{1, 11}, 5.2}, {{1, 12}, 5.2}, {{1, 13}, 100}, {{1, 14}, 1.4},
          {{1, 15}, 1.4}, {{1, 87}, 100}, {{1, 88}, 1.75}, {{1, 89}, 1.75}}},
        {"0 % y 5 %", "1", {{.lineas = {{100, 0, 0}, {40, 5, 2}}}},
         {{{1, 81}, 100}, {{1, 84}, 40}, {{1, 85}, 5}, {{1, 86}, 2}}},
        {"otro tipo antes del tercer trimestre", "1", {{.lineas = {{100, 2, 2}, {100, 7.5, 7.5}}}},
         {{{1, 33}, 200}, {{1, 34}, 9.5}}},
        {"adquisiciones intracomunitarias e inversion del sujeto pasivo", "1",
         {{.clase = "B", .lineas = {{1000, 21, 210}}}, {.clase = "I", .lineas = {{500, 21, 105}}}},
         {{{1, 19}, 1000}, {{1, 20}, 210}, {{1, 29}, 500}, {{1, 30}, 105}}},
        {"venta no deducible de clase K", "1", {{.clase = "K", .lineas = {{500, 21, 105, 0, 0, "No"}}}},
         {{{4, 3}, 500}, {{1, 65}, 500}}},
        {"venta no deducible ordinaria", "1", {{.lineas = {{500, 21, 105, 0, 0, "No"}}}}, {}},
        {"clase H", "1", {{.clase = "H", .lineas = {{250, 21, 52.5}}}}, {{{4, 2}, 250}, {{1, 32}, 250}}},
        {"clases L y X", "1",
         {{.clase = "L", .lineas = {{300, 0, 0, 0, 0, "No"}}}, {.clase = "X", .lineas = {{400, 21, 84}}}},
         {{{4, 1}, 300}, {{1, 64}, 300}, {{4, 24}, 400}, {{1, 66}, 400}}},
        {"gastos deducibles por clase", "1",
         {{.tipoIG = "G", .clase = "+", .lineas = {{100, 21, 21}, {10, 10, 1}}},
          {.tipoIG = "G", .clase = "I", .lineas = {{200, 21, 42}}},
          {.tipoIG = "G", .clase = "D", .lineas = {{300, 21, 63}}},
          {.tipoIG = "G", .clase = "G", .lineas = {{400, 21, 84}}},
          {.tipoIG = "G", .clase = "B", .lineas = {{500, 21, 105}}},
          {.tipoIG = "G", .clase = "C", .lineas = {{600, 21, 126}}},
          {.tipoIG = "G", .clase = "K", .lineas = {{700, 21, 147}}},
          {.tipoIG = "G", .clase = "P", .lineas = {{50, 21, 10.5, 0, 0, "No"}}}},
         {{{1, 43}, 110}, {{1, 22}, 22}, {{1, 57}, 200}, {{1, 23}, 42}, {{1, 58}, 300}, {{1, 24}, 63},
          {{1, 59}, 400}, {{1, 25}, 84}, {{1, 60}, 500}, {{1, 26}, 105}, {{1, 61}, 600}, {{1, 38}, 126}}},
        {"gasto agrario y rectificacion de gastos", "1",
         {{.tipoIG = "G", .regimen = "A", .lineas = {{50, 12, 6}, {-10, 12, -1.2}}},
          {.tipoIG = "G", .lineas = {{-30, 21, -6.3}}},
          {.tipoIG = "I", .clase = "X", .lineas = {{-20, 21, -4.2}}}},
         {{{1, 39}, 4.8}, {{1, 40}, -30}, {{1, 41}, -6.3}, {{4, 24}, -20}, {{1, 66}, -20}}},
        {"regimenes que no se leen y otro contribuyente", "1",
         {{.regimen = "R", .lineas = {{100, 21, 21}}},
          {.regimen = "E", .lineas = {{100, 21, 21}}},
          {.lineas = {{100, 21, 21}}, .codigo = "B02"},
          {.fecha = QDate(2024, 4, 1), .lineas = {{100, 21, 21}}}},
         {}},
        {"regimen simplificado", "1",
         {{.regimen = "S", .clase = "B", .lineas = {{100, 21, 21}}},
          {.regimen = "S", .clase = "I", .lineas = {{200, 21, 42}}},
          {.regimen = "S", .clase = "+", .lineas = {{900, 21, 189}}},
          {.regimen = "S", .clase = "K", .lineas = {{50, 21, 10.5, 0, 0, "No"}}},
          {.tipoIG = "G", .regimen = "S", .clase = "C", .lineas = {{300, 21, 63}}},
          {.tipoIG = "G", .regimen = "S", .clase = "+", .lineas = {{300, 21, 63}}}},
         {{{3, 82}, 21}, {{3, 84}, 42}, {{3, 86}, 63}, {{4, 3}, 50}, {{1, 65}, 50}}},
        {"tipos del cuarto trimestre", "4",
         {{.fecha = nov,
           .lineas = {{100, 2, 2}, {100, 7.5, 7.5}, {100, 21, 21, 1, 1}, {100, 10, 10, 0.26, 0.26},
                      {100, 10, 10, 0.5, 0.5}}}},
         {{{1, 165}, 100}, {{1, 166}, 2}, {{1, 167}, 2}, {{1, 84}, 100}, {{1, 85}, 7.5}, {{1, 86}, 7.5},
          {{1, 1}, 100}, {{1, 2}, 21}, {{1, 3}, 21}, {{1, 16}, 100}, {{1, 17}, 1}, {{1, 18}, 1},
          {{1, 4}, 200}, {{1, 5}, 10}, {{1, 6}, 20}, {{1, 168}, 200}, {{1, 169}, 0.5}, {{1, 170}, 0.76}}},
        {"2 % y 0,26 % del tercer trimestre", "3",
         {{.fecha = QDate(2024, 9, 30), .lineas = {{100, 2, 2, 0.26, 0.26}, {100, 21, 21, 0.5, 0.5}}}},
         {{{1, 165}, 100}, {{1, 166}, 2}, {{1, 167}, 2}, {{1, 168}, 100}, {{1, 169}, 0.26}, {{1, 170}, 0.26},
          {{1, 1}, 100}, {{1, 2}, 21}, {{1, 3}, 21}, {{1, 16}, 100}, {{1, 17}, 0.5}, {{1, 18}, 0.5}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Removes the entries alone; the taxpayers are needed by the next case.
        datos.ws().execute("DELETE FROM apl.Movimientos");
        for (const auto& a : c.asientos) asiento(a);
        const forms::ImpresoAbierto im = importado(c.periodo);
        comprobar(im, c.esperadas);
        comprobarMarcas(im);
        EXPECT_EQ(im.texto(1, 44), "2024");
    }
}

// An entry kept by cash accounting counts when it is collected.
TEST_F(Importar303, CriterioDeCajaCuentaAlCobro) {
    // Dated in March and collected in April, so it is absent from the first quarter and whole in
    // the second. The entry below has no collection date and shows up in neither.
    asiento({.fecha = QDate(2024, 3, 15), .lineas = {{1000, 21, 210}}, .claveCaja = "Z", .cobro = QDate(2024, 4, 5)});
    asiento({.fecha = QDate(2024, 3, 16), .lineas = {{100, 10, 10}}, .claveCaja = "Z"});  // not collected yet
    comprobar(importado("1"), {});
    comprobar(importado("2"), {{{1, 1}, 1000}, {{1, 2}, 21}, {{1, 3}, 210}});
}

TEST_F(Importar303, DeclaranteMensualTerminaEnLaPrimeraHoja) {
    // 2024 is a leap year, so the 29th is the last day of period 02, and the entry of 1 March must
    // stay out. The simplified entry falls within the month, and for a quarter would fill box 82
    // of page 3, but a monthly filer gets nothing there.
    asiento({.fecha = QDate(2024, 2, 29), .lineas = {{1000, 21, 210}}, .codigo = "B02"});
    asiento({.fecha = QDate(2024, 3, 1), .lineas = {{500, 21, 105}}, .codigo = "B02"});
    asiento({.regimen = "S", .clase = "B", .fecha = QDate(2024, 2, 2), .lineas = {{100, 21, 21}}, .codigo = "B02"});
    const forms::ImpresoAbierto im = importado("02", "B02");
    comprobar(im, {{{1, 1}, 1000}, {{1, 2}, 21}, {{1, 3}, 210}});
    // The filer's mark is the form's own box; the export bases' box takes no "X".
    EXPECT_NE(im.texto(1, 65), "X");
    EXPECT_EQ(im.texto(3, 82), "");
}

// What the previous period left to compensate.
TEST_F(Importar303, CompensacionDelPeriodoAnterior) {
    struct Caso {
        double resultado, pendiente;
        double compensacion;
    };
    // A negative result changes sign and is added to what was still pending: 300 + 40 = 340. A
    // positive one adds nothing, so 120 with 15 pending leaves 15.
    for (const Caso& c : {Caso{-300, 0, 300}, Caso{-300, 40, 340}, Caso{250, 0, 0}, Caso{120, 15, 15}}) {
        SCOPED_TRACE(c.resultado);
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        liquidacion(datos.apl(), "EA01", "303E", "1", 4, 34, c.resultado);
        liquidacion(datos.apl(), "EA01", "303E", "1", 4, 15, c.pendiente);
        liquidacion(datos.apl(), "EA01", "303E", "3", 4, 34, -999);  // another quarter
        liquidacion(datos.apl(), "SA01", "303E", "1", 4, 34, -999);  // a partner's
        const forms::ImpresoAbierto im = importado("2");
        EXPECT_DOUBLE_EQ(im.numero(4, 12), c.compensacion);
        // Box 31 may be missing from the layout. Where it exists it repeats the amount, without
        // the F that other numbers carry.
        if (im.celda(1, 31)) {
            EXPECT_DOUBLE_EQ(im.numero(1, 31), c.compensacion);
            EXPECT_EQ(im.texto(1, 31), "");
        }
    }
}

// For imports of the first quarter, whose previous period lies in another year's database. The
// file exists only once a test calls anterior() or writes it, so a test can also run without one.
class CompensacionEjercicioAnterior : public Importar303 {
protected:
    QString ruta() { return datos.carpeta() + "QOR23.MDB"; }
    void anterior(const std::vector<std::tuple<const char*, const char*, const char*, int, int, double>>& filas) {
        ASSERT_TRUE(QFile::copy(DatosPrueba::plantilla("_QOR24.MDB"), ruta()));
        // QFile::copy carries over the permissions of the template, and a read-only copy could not
        // take the rows below.
        QFile::setPermissions(ruta(), QFile::ReadOwner | QFile::WriteOwner);
        // A workspace of its own, gone when the helper returns, so the import does not find the
        // file attached to the test's connection.
        db::Workspace ws;
        db::Database& ant = ws.openDatabase(ruta(), "ant");
        for (const auto& [codigo, modelo, tipo, hoja, casilla, valor] : filas)
            liquidacion(ant, codigo, modelo, tipo, hoja, casilla, valor);
    }
};

TEST_F(CompensacionEjercicioAnterior, DelResumenAnual) {
    // Boxes 16 and 40 of page 7 make 120 + 30 = 150. The other rows differ in box, page, filer or
    // form, and the fourth quarter's 80 is not added once the annual summary gives an amount.
    anterior({{"EA01", "390E", "A", 7, 16, 120},
              {"EA01", "390E", "A", 7, 40, 30},
              {"EA01", "390E", "A", 7, 41, 1000},
              {"EA01", "390E", "A", 6, 16, 1000},
              {"SA01", "390E", "A", 7, 16, 1000},
              {"EA01", "303E", "4", 4, 15, 80}});
    EXPECT_DOUBLE_EQ(importado("1").numero(4, 12), 150);
}

TEST_F(CompensacionEjercicioAnterior, DelCuartoTrimestreSinResumen) {
    // A negative amount in the annual summary does not count, so the fourth quarter's 303 is used:
    // 80 + 5 = 85. The third quarter and box 34 are decoys of 1000.
    anterior({{"EA01", "390E", "A", 7, 16, -5},
              {"EA01", "303E", "4", 4, 15, 80},
              {"EA01", "303E", "4", 7, 33, 5},
              {"EA01", "303E", "3", 4, 15, 1000},
              {"EA01", "303E", "4", 4, 34, 1000}});
    EXPECT_DOUBLE_EQ(importado("1").numero(4, 12), 85);
}

TEST_F(CompensacionEjercicioAnterior, SinFicheroOIlegibleNadaYSinAviso) {
    liquidacion(datos.apl(), "EA01", "303E", "4", 4, 15, 70);  // this year's, not the previous one's
    EXPECT_DOUBLE_EQ(importado("1").numero(4, 12), 0);
    // Written only after the first import, which had to run with no file at all; then the same
    // import meets one that is not a database.
    QFile f(ruta());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es una base de datos");
    f.close();
    EXPECT_DOUBLE_EQ(importado("1").numero(4, 12), 0);
    EXPECT_TRUE(guion.mostrados().empty());
}

// A lock met while reading, given up: the form stays as it was handed.
TEST_F(Importar303, ErrorAbandonadoNoEscribeNada) {
    asiento({.fecha = QDate(2024, 5, 1), .lineas = {{1000, 21, 210}}});
    liquidacion(datos.apl(), "EA01", "303E", "1", 4, 34, -300);
    forms::ImpresoAbierto im = formaDe(fuente303(), "2");
    // Marks in two boxes the import would overwrite, with 1000 and 300 as the end of the test
    // shows; a partial write would replace them.
    im.celda(1, 1)->ValorNume = 5;
    im.celda(4, 12)->ValorNume = 7;
    const forms::ImpresoAbierto antes = im;

    {
        // The lock lasts until the closing brace, so the later import finds the database free.
        const BloqueoExterno bloqueo(datos.rutaApl());
        // A short wait makes the lock surface at once as a message, which the script answers with
        // Cancelar.
        datos.ws().setBusyTimeout(20);
        guion.esperarMensaje("bloqueado(a) en estos momentos.", Respuesta::Cancelar);
        EXPECT_EQ(importar(im, "2"), forms::FinImportacion::Abandonada);
    }

    // Compares each slot of each page, including those past the first empty one, where the other
    // checks stop.
    for (int p = 1; p <= im.numHojas(); ++p)
        for (int s = 0; s < forms::kSlotsHoja; ++s) {
            EXPECT_EQ(im.hoja(p).Campos[s].ValorNume, antes.hoja(p).Campos[s].ValorNume) << p << " " << s;
            EXPECT_EQ(im.hoja(p).Campos[s].ValorAlfa, antes.hoja(p).Campos[s].ValorAlfa) << p << " " << s;
        }
    // Giving up must also leave no transaction open, or the connection could not be used normally
    // afterwards.
    EXPECT_EQ(datos.ws().transactionLevel(), 0);
    // Once free, the same import runs.
    datos.ws().setBusyTimeout(2000);
    forms::ImpresoAbierto otra = formaDe(fuente303(), "2");
    EXPECT_EQ(importar(otra, "2"), forms::FinImportacion::Completa);
    EXPECT_DOUBLE_EQ(otra.numero(1, 1), 1000);
    EXPECT_DOUBLE_EQ(otra.numero(4, 12), 300);
}

}  // namespace
}  // namespace tesmira::pruebas
