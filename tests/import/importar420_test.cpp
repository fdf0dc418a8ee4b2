// The IGIC return's import on the shipped 420 form.
#include <map>

#include <gtest/gtest.h>

#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

using Casillas = std::map<int, double>;

// The static local is filled on the first call, so later calls skip reading and laying out the 420
// text again. leerModelo comes before disponer, which works on the model just read. Returning by
// value gives each caller its own ModeloFuente object.
forms::fuente::ModeloFuente fuente420() {
    static const forms::fuente::ModeloFuente m = [] {
        auto r = forms::fuente::leerModelo(QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/420.txt"));
        forms::fuente::disponer(r);
        return r;
    }();
    return m;
}

class Importar420 : public ImportacionPrueba {
protected:
    // Uses EXPECT_EQ because the ASSERT macros return without a value and so cannot be used in a
    // function that returns the form. After a failed import the form is still returned and
    // compared.
    forms::ImpresoAbierto importado(const QString& periodo) {
        forms::ImpresoAbierto im = formaDe(fuente420(), periodo);
        EXPECT_EQ(importar(im, periodo, "A01", "420"), forms::FinImportacion::Completa);
        return im;
    }
    // Every number of page 1 is the expected one (0 elsewhere), each expected box is on the form.
    static void comprobar(const forms::ImpresoAbierto& im, Casillas esperadas) {
        // The year is expected in each case, so the tables below leave box 33 out. The map is
        // taken by value, which keeps this addition away from the caller's copy.
        esperadas.emplace(33, 2024);
        // Slots are read from 0 up to the first empty one, so cells behind a gap would not be
        // compared. hoja counts pages from 1, while MapaInverso counts them from 0.
        for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(1).Campos[s].vacio(); ++s) {
            const int b = im.MapaInverso[0][s];
            const auto it = esperadas.find(b);
            EXPECT_DOUBLE_EQ(im.hoja(1).Campos[s].ValorNume, it == esperadas.end() ? 0.0 : it->second) << "casilla " << b;
            // No override marks.
            EXPECT_EQ(im.hoja(1).Campos[s].ValorAlfa, "") << "casilla " << b;
        }
        // The loop above only meets boxes the form has, so an expected box that is absent would
        // pass unnoticed without this check. It also gives meaning to expected zeros such as {21,
        // 0}.
        for (const auto& [b, v] : esperadas) EXPECT_TRUE(im.celda(1, b)) << "casilla " << b;
    }
};

TEST_F(Importar420, LineasPorTipoDeIgic) {
    struct Caso {
        const char* nombre;
        std::vector<AsientoPrueba> asientos;
        Casillas esperadas;
    };
    // A line reads base, rate, quota, and a final "No" marks it as not deductible. For expenses
    // the quotas add up in box 12: 7 + 1.5 + 1.4 = 9.9, without the 0.7 marked "No", the 14 of
    // regime "A" or the 2.1 without a type. In the last case April 1 is the first day outside the
    // quarter.
    const std::vector<Caso> casos = {
        {"7 %", {{.lineas = {{1000, 7, 70}}}}, {{3, 1000}, {8, 70}, {23, 7}}},
        {"cada tipo en su fila",
         {{.lineas = {{100, 0, 0}, {200, 3, 6}, {300, 9.5, 28.5}, {400, 15, 60}, {500, 20, 100}}}},
         {{1, 100}, {21, 0}, {2, 200}, {7, 6}, {22, 3}, {4, 300}, {9, 28.5}, {24, 9.5}, {5, 400}, {10, 60}, {25, 15},
          {49, 500}, {51, 100}, {50, 20}}},
        // The 3 % and 7 % rates only show with a quota above 0; 9.5 % shows anyway.
        {"abonos", {{.lineas = {{-100, 3, -3}, {-100, 7, -7}, {-100, 9.5, -9.5}}}},
         {{2, -100}, {7, -3}, {3, -100}, {8, -7}, {4, -100}, {9, -9.5}, {24, 9.5}}},
        {"un tipo que el impreso no tiene y una venta no deducible",
         {{.lineas = {{100, 5, 5}, {100, 7, 7, 0, 0, "No"}}}}, {}},
        {"gastos deducibles; ni el agrario ni un asiento sin tipo",
         {{.tipoIG = "G", .lineas = {{100, 7, 7}, {50, 3, 1.5}, {10, 7, 0.7, 0, 0, "No"}}},
          {.tipoIG = "G", .regimen = "A", .lineas = {{200, 7, 14}}},
          {.tipoIG = "G", .regimen = "S", .lineas = {{20, 7, 1.4}}},
          {.tipoIG = "", .lineas = {{30, 7, 2.1}}}},
         {{12, 9.9}}},
        {"regimenes que no se leen, otro contribuyente y otro trimestre",
         {{.regimen = "R", .lineas = {{100, 7, 7}}},
          {.regimen = "E", .lineas = {{100, 7, 7}}},
          {.lineas = {{100, 7, 7}}, .codigo = "B02"},
          {.fecha = QDate(2024, 4, 1), .lineas = {{100, 7, 7}}},
          {.lineas = {{1, 7, 0.07}}}},
         {{3, 1}, {8, 0.07}, {23, 7}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The entries of one case would otherwise add to the sums of the next.
        datos.ws().execute("DELETE FROM apl.Movimientos");
        for (const auto& a : c.asientos) asiento(a);
        comprobar(importado("1"), c.esperadas);
    }
}

// What the previous quarter left: only a negative result is carried in, never into
// the first quarter, and a quarter without entries writes nothing at all.
TEST_F(Importar420, CompensacionDelTrimestreAnterior) {
    struct Caso {
        const char* periodo;
        double resultado;
        bool conAsientos;
        double compensacion;
    };
    // With period "1" the -300 is stored under both quarters 1 and 4, so neither may reach box 19.
    const Caso casos[] = {{"2", -300, true, 300}, {"2", 250, true, 0}, {"1", -300, true, 0}, {"2", -300, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.periodo) + " " + std::to_string(c.resultado));
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        datos.ws().execute("DELETE FROM apl.Movimientos");
        liquidacion(datos.apl(), "EA01", "420E", "1", 1, 20, c.resultado);
        liquidacion(datos.apl(), "EA01", "420E", "4", 1, 20, c.resultado);  // another quarter
        liquidacion(datos.apl(), "SA01", "420E", "1", 1, 20, -999);          // a partner's
        liquidacion(datos.apl(), "EA01", "303E", "1", 1, 20, -999);          // another model
        // The entry is dated February 3 or May 3, to fall inside the quarter being imported.
        if (c.conAsientos) asiento({.fecha = QDate(2024, c.periodo == std::string("1") ? 2 : 5, 3), .lineas = {{100, 7, 7}}});
        // The form is built here instead of through importado because box 37 has to be filled
        // between building and importing.
        forms::ImpresoAbierto im = formaDe(fuente420(), c.periodo);
        // What the adviser typed stays when nothing is imported.
        im.celda(1, 37)->ValorNume = 5;
        ASSERT_EQ(importar(im, c.periodo, "A01", "420"), forms::FinImportacion::Completa);
        if (!c.conAsientos) {
            // comprobar does not fit this case: it would demand 2024 in box 33, and here even the
            // year stays unwritten.
            for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(1).Campos[s].vacio(); ++s)
                EXPECT_DOUBLE_EQ(im.hoja(1).Campos[s].ValorNume, im.MapaInverso[0][s] == 37 ? 5 : 0)
                    << "casilla " << im.MapaInverso[0][s];
            continue;
        }
        // Box 37 is not listed, so comprobar expects the 5 typed above to be back at 0 once there
        // are entries to import.
        Casillas esperadas{{3, 100}, {8, 7}, {23, 7}};
        if (c.compensacion != 0) esperadas.emplace(19, c.compensacion);
        comprobar(im, esperadas);
    }
}

}  // namespace
}  // namespace tesmira::pruebas
