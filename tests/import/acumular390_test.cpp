// The year's VAT lines summed by class and rate into the 390's working tables.
#include <map>

#include <gtest/gtest.h>

#include "import/importar390.h"

namespace tesmira::pruebas {
namespace {

using import::AcumuladorCasillas;
using import::AsientoIva;
using import::LineaIva;
using Filas = std::map<int, double>;

// Expected and actual amounts go through the same conversion to Moneda, so EXPECT_EQ can compare
// them exactly and a figure such as 317.1 needs no tolerance.
Moneda m(double v) { return Moneda::desdeDouble(v); }

// Builds an entry whose only filled line is in slot 0; the other slots keep their defaults. The
// surcharge pair defaults to 0 and the deductible flag to true, so a case spells out only what it
// varies.
AsientoIva asiento(char clase, double base, double tipo, double cuota, bool deducible = true, double tipoRecargo = 0,
                   double recargo = 0) {
    AsientoIva a;
    a.clase = QLatin1Char(clase);
    // The braces fill LineaIva by position: base, rate, quota, surcharge rate, surcharge,
    // deductible. The parameters above put the flag before the surcharge pair, so the two orders
    // must not be mixed up.
    a.lineas[0] = LineaIva{m(base), m(tipo), m(cuota), m(tipoRecargo), m(recargo), deducible};
    return a;
}

// Walks the whole table and not just the expected rows: a row absent from esperadas must be 0. An
// amount added to the wrong row therefore fails twice, where it landed and where it was due. An
// expected row above maximo() would go unchecked.
void comprobar(const AcumuladorCasillas& t, const Filas& esperadas, const char* tabla) {
    for (int k = 0; k <= t.maximo(); ++k) {
        const auto it = esperadas.find(k);
        EXPECT_EQ(t[k], m(it == esperadas.end() ? 0.0 : it->second)) << tabla << " fila " << k;
    }
}

TEST(AcumularIvaDevengado390, LineasPorClaseTipoYSigno) {
    struct Caso {
        const char* nombre;
        AsientoIva a;
        Filas esperadas;
    };
    // Each amount has a base row and a quota row; at 0 % only the base shows. A listed class whose
    // base is not above 0 goes to rows 23 and 24 whatever its rate: -100 at 10 % and 0 at 21 %
    // both land there. The surcharge has rows of its own, filled even when the line is not
    // deductible or its class is not listed, while a surcharge rate without a row, such as 0.62 %,
    // adds nothing.
    const Caso casos[] = {
        {"resto al 21 %", asiento('+', 1000, 21, 210), {{5, 1000}, {6, 210}}},
        {"alquiler al 12 %, otro tipo", asiento('A', 100, 12, 12), {{5, 100}, {6, 12}}},
        {"importación de inversión al 0 %", asiento('G', 100, 0, 0), {{50, 100}}},
        {"profesional al 4 %", asiento('F', 100, 4, 4), {{1, 100}, {2, 4}}},
        {"suplido al 5 %", asiento('S', 100, 5, 5), {{52, 100}, {53, 5}}},
        {"provisión al 10 %", asiento('P', 100, 10, 10), {{3, 100}, {4, 10}}},
        {"resto al 2 %", asiento('+', 100, 2, 2), {{25, 100}, {26, 2}}},
        {"resto al 7,5 %", asiento('+', 100, 7.5, 7.5), {{27, 100}, {28, 7.5}}},
        {"clase D al 0 %", asiento('D', 100, 0, 0), {{73, 100}}},
        {"clase C al 2 %", asiento('C', 100, 2, 2), {{99, 100}, {100, 2}}},
        {"clase D al 4 %", asiento('D', 100, 4, 4), {{15, 100}, {16, 4}}},
        {"clase C al 7,5 %", asiento('C', 100, 7.5, 7.5), {{101, 100}, {102, 7.5}}},
        {"clase D al 21 %", asiento('D', 100, 21, 21), {{19, 100}, {20, 21}}},
        {"clase B al 0 %", asiento('B', 100, 0, 0), {{77, 100}}},
        {"clase B al 2 %", asiento('B', 100, 2, 2), {{103, 100}, {104, 2}}},
        {"clase B al 4 %", asiento('B', 100, 4, 4), {{88, 100}, {89, 4}}},
        {"clase B al 5 %", asiento('B', 100, 5, 5), {{79, 100}, {80, 5}}},
        {"clase B al 7,5 %", asiento('B', 100, 7.5, 7.5), {{105, 100}, {106, 7.5}}},
        {"clase B al 10 %", asiento('B', 100, 10, 10), {{90, 100}, {91, 10}}},
        {"clase B al 21 %", asiento('B', 100, 21, 21), {{94, 100}, {95, 21}}},
        {"inversión del sujeto pasivo al 21 %", asiento('I', 100, 21, 21), {{21, 100}, {22, 21}}},
        {"inversión del sujeto pasivo al 4 %", asiento('I', 100, 4, 4), {{21, 100}, {22, 4}}},
        {"abono de clase listada", asiento('+', -100, 10, -10), {{23, -100}, {24, -10}}},
        {"base cero de clase B", asiento('B', 0, 21, 5), {{23, 0}, {24, 5}}},
        {"clase no listada, abono", asiento('M', -100, 21, -21), {}},
        {"exportación", asiento('K', 100, 0, 0), {}},
        {"no deducible", asiento('+', 100, 21, 21, false), {}},
        {"recargo 0,5 % no deducible", asiento('+', 200, 21, 42, false, 0.5, 1), {{29, 200}, {30, 1}}},
        {"recargo 1,4 %", asiento('+', 100, 10, 10, true, 1.4, 1.4), {{3, 100}, {4, 10}, {42, 100}, {43, 1.4}}},
        {"recargo 5,2 %", asiento('+', 100, 21, 21, true, 5.2, 5.2), {{5, 100}, {6, 21}, {44, 100}, {45, 5.2}}},
        {"recargo 1,75 %", asiento('+', 100, 21, 21, true, 1.75, 1.75), {{5, 100}, {6, 21}, {35, 100}, {36, 1.75}}},
        {"recargo 0,26 %", asiento('+', 100, 2, 2, true, 0.26, 0.26), {{25, 100}, {26, 2}, {111, 100}, {112, 0.26}}},
        {"recargo 1 %", asiento('+', 100, 5, 5, true, 1, 1), {{52, 100}, {53, 5}, {113, 100}, {114, 1}}},
        {"recargo de clase no listada", asiento('M', 100, 21, 21, true, 5.2, 5.2), {{44, 100}, {45, 5.2}}},
        {"recargo de otro tipo", asiento('+', 100, 21, 21, true, 0.62, 0.62), {{5, 100}, {6, 21}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new table for each case, since the function adds to what it is given and amounts would
        // otherwise carry over to the next case.
        AcumuladorCasillas t(116);
        t[83] = m(50);  // from the stored returns: emptied with the first entry
        import::AcumularIvaDevengado390({c.a}, t);
        // No case expects row 83, so its 50 must be gone even after an entry that adds nothing
        // itself, such as the export.
        comprobar(t, c.esperadas, "hoja 2");
    }
}

TEST(AcumularIvaDevengado390, LineasDeUnAsientoSeSumanYSinAsientosNadaCambia) {
    AsientoIva a = asiento('+', 1000, 21, 210);
    // Slots 1 and 3 stay empty on purpose: a sum that stopped at the first empty line would miss
    // the 500 and the -200.
    a.lineas[2] = LineaIva{m(500), m(21), m(105), {}, {}, true};
    a.lineas[4] = LineaIva{m(-200), m(21), m(-42), {}, {}, true};
    AcumuladorCasillas t(116);
    import::AcumularIvaDevengado390({a, asiento('+', 10, 21, 2.1)}, t);
    // Row 5 is 1000 + 500 + 10 = 1510 and row 6 is 210 + 105 + 2.1 = 317.1. The sign is judged
    // line by line, so the -200 goes to row 23 and is not netted against the positive lines of its
    // own entry.
    comprobar(t, {{5, 1510}, {6, 317.1}, {23, -200}, {24, -42}}, "hoja 2");

    AcumuladorCasillas guardada(116);
    guardada[5] = m(70);
    guardada[83] = m(50);
    import::AcumularIvaDevengado390({}, guardada);
    // With no entries the stored 50 in row 83 survives, unlike in the test above: it is the first
    // entry that clears it, not the call.
    comprobar(guardada, {{5, 70}, {83, 50}}, "hoja 2");
}

TEST(AcumularIvaDeducible390, LineasPorClaseTipoYSigno) {
    struct Caso {
        const char* nombre;
        AsientoIva a;
        Filas hoja3, hoja4;
    };
    // Positive lines go to sheet 3 and negative ones to sheet 4, where base and quota take rows 84
    // and 56. The two rows of a pair need not be adjacent: class P at 2 % uses 1 and 8. Lines at 0
    // %, investment at 2 % and the unlisted classes add nothing to either sheet.
    const Caso casos[] = {
        {"resto al 4 %", asiento('+', 100, 4, 4), {{2, 100}, {3, 4}}, {}},
        {"alquiler al 5 %", asiento('A', 100, 5, 5), {{75, 100}, {76, 5}}, {}},
        {"profesional al 10 %", asiento('F', 100, 10, 10), {{32, 100}, {33, 10}}, {}},
        {"suplido al 21 %", asiento('S', 100, 21, 21), {{34, 100}, {35, 21}}, {}},
        {"provisión al 2 %", asiento('P', 100, 2, 2), {{1, 100}, {8, 2}}, {}},
        {"resto al 7,5 %", asiento('+', 100, 7.5, 7.5), {{9, 100}, {10, 7.5}}, {}},
        {"inversión al 4 %", asiento('I', 100, 4, 4), {{14, 100}, {15, 4}}, {}},
        {"inversión al 5 %", asiento('I', 100, 5, 5), {{79, 100}, {80, 5}}, {}},
        {"inversión al 10 %", asiento('I', 100, 10, 10), {{40, 100}, {41, 10}}, {}},
        {"inversión al 21 %", asiento('I', 100, 21, 21), {{48, 100}, {49, 21}}, {}},
        {"importación al 4 %", asiento('D', 100, 4, 4), {{26, 100}, {27, 4}}, {}},
        {"importación al 5 %", asiento('D', 100, 5, 5), {{83, 100}, {84, 5}}, {}},
        {"importación al 10 %", asiento('D', 100, 10, 10), {{54, 100}, {55, 10}}, {}},
        {"importación al 21 %", asiento('D', 100, 21, 21), {{56, 100}, {57, 21}}, {}},
        {"importación de inversión al 4 %", asiento('G', 100, 4, 4), {{62, 100}, {63, 4}}, {}},
        {"importación de inversión al 5 %", asiento('G', 100, 5, 5), {{85, 100}, {86, 5}}, {}},
        {"importación de inversión al 10 %", asiento('G', 100, 10, 10), {{4, 100}, {5, 10}}, {}},
        {"importación de inversión al 21 %", asiento('G', 100, 21, 21), {{6, 100}, {7, 21}}, {}},
        {"intracomunitaria al 4 %", asiento('B', 100, 4, 4), {{12, 100}, {13, 4}}, {}},
        {"intracomunitaria al 5 %", asiento('B', 100, 5, 5), {{87, 100}, {88, 5}}, {}},
        {"intracomunitaria al 10 %", asiento('B', 100, 10, 10), {{16, 100}, {17, 10}}, {}},
        {"intracomunitaria al 21 %", asiento('B', 100, 21, 21), {{18, 100}, {19, 21}}, {}},
        {"intracomunitaria de inversión al 4 %", asiento('C', 100, 4, 4), {{24, 100}, {25, 4}}, {}},
        {"intracomunitaria de inversión al 5 %", asiento('C', 100, 5, 5), {{89, 100}, {90, 5}}, {}},
        {"intracomunitaria de inversión al 10 %", asiento('C', 100, 10, 10), {{28, 100}, {29, 10}}, {}},
        {"intracomunitaria de inversión al 21 %", asiento('C', 100, 21, 21), {{30, 100}, {31, 21}}, {}},
        {"al 0 %", asiento('+', 100, 0, 0), {}, {}},
        {"inversión al 2 %, sin línea", asiento('I', 100, 2, 2), {}, {}},
        {"amortización", asiento('M', 100, 21, 21), {}, {}},
        {"empleados", asiento('E', 100, 21, 21), {}, {}},
        {"no deducible", asiento('+', 100, 21, 21, false), {}, {}},
        {"rectificación", asiento('+', -100, 21, -21), {}, {{84, -100}, {56, -21}}},
        {"rectificación de otra clase", asiento('M', -100, 21, -21), {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AcumuladorCasillas h3(99), h4(84);
        // Rows the movements fill lose what the stored returns gave; the others keep it.
        for (int k : {1, 2, 10, 19, 31, 35, 49, 57, 63, 90}) h3[k] = m(1000);
        h3[11] = m(7);
        h3[50] = m(8);
        // Row 56 is one the corrections fill, so its 9 must go: the correction case expects -21
        // there, not -12. Rows 55 and 71 below are not filled and must keep their 3 and 4.
        h4[56] = m(9);
        h4[55] = m(3);
        h4[71] = m(4);
        import::AcumularIvaDeducible390({c.a}, h3, h4);
        // Copies of the expected rows, to which the surviving stored amounts are added. Indexing a
        // missing row creates it at 0 first, so this works for cases with an empty list. The 1000s
        // seeded above are left out, which makes every case check that they were cleared.
        Filas e3 = c.hoja3, e4 = c.hoja4;
        e3[11] += 7;
        e3[50] += 8;
        e4[55] += 3;
        e4[71] += 4;
        comprobar(h3, e3, "hoja 3");
        comprobar(h4, e4, "hoja 4");
    }
}

// Rows 34 and 84 are ones that entries add to in the previous test, yet an empty list must leave
// both their stored amounts alone.
TEST(AcumularIvaDeducible390, SinAsientosNadaCambia) {
    AcumuladorCasillas h3(99), h4(84);
    h3[34] = m(100);
    h4[84] = m(-5);
    import::AcumularIvaDeducible390({}, h3, h4);
    comprobar(h3, {{34, 100}}, "hoja 3");
    comprobar(h4, {{84, -5}}, "hoja 4");
}

}  // namespace
}  // namespace tesmira::pruebas
