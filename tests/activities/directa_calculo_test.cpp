/*
 * Checks the quarterly payments computed on a field model, for business activities (CalActEmp),
 * for farming ones (CalActAgr), and through RecalcularDirecta, which decides from the edited field
 * what to compute. Quarters sit in blocks of four consecutive fields, so one income index fixes
 * the whole set of fields a quarter reads and writes. The business quarters also share a yearly
 * limit of 2.000 on the deduction, which makes their results depend on what the other quarters
 * already hold and on the order of the calls.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "activities/directa_calculo.h"
#include "maintenance/modelo_campos.h"
#include "campos_prueba.h"
#include "maintenance/mnt_prueba.h"



namespace tesmira::act {
namespace {

using Campos = std::vector<std::pair<int, const char*>>;

// Unlike a model with defaults, this one holds just the fields given; the rest are empty and count
// as 0.
mnt::ModeloCampos directa(const Campos& entradas) {
    mnt::ModeloCampos c(QStringLiteral("Directa"));
    for (const auto& [i, t] : entradas) c.ponerTexto(i, QString::fromUtf8(t));
    return c;
}

struct Caso {
    const char* nombre;
    Campos entradas;
    Campos esperado;
};

// One business quarter (the first) on its own.
TEST(CalActEmp, UnTrimestre) {
    // Income less expenses, less field 8 as a percentage of that, then 20% of the result and less
    // the withholding: 20.000 − 1.000 = 19.000, × 20% = 3.800, − 500 = 3.300. Postal codes
    // starting with 51 or 52 pay 10%, so 7.600 gives 760. Each step is rounded before the next:
    // 1.234,57 × 7,5% = 92,59, leaving 1.141,98, and 20% of that is 228,40. The deduction and both
    // payments stop at 0, while the difference in 21 may be negative.
    const Caso casos[] = {
        {"30000/10000/5%",
         {{4, "28001"}, {8, "5"}, {9, "30000"}, {13, "10000"}},
         {{17, "1.000,00"}, {21, "19.000,00"}, {25, "3.800,00"}, {33, "3.800,00"}}},
        {"con 500 retenidos",
         {{4, "28001"}, {8, "5"}, {9, "30000"}, {13, "10000"}, {29, "500"}},
         {{17, "1.000,00"}, {21, "19.000,00"}, {25, "3.800,00"}, {33, "3.300,00"}}},
        {"gastos mayores que ingresos",
         {{8, "5"}, {9, "1000"}, {13, "3000"}},
         {{17, "0,00"}, {21, "-2.000,00"}, {25, "0,00"}, {33, "0,00"}}},
        {"Ceuta y Melilla 51001",
         {{4, "51001"}, {8, "5"}, {9, "10000"}, {13, "2000"}},
         {{17, "400,00"}, {21, "7.600,00"}, {25, "760,00"}}},
        {"52 también al 10%", {{4, "52"}, {8, "5"}, {9, "10000"}, {13, "2000"}}, {{25, "760,00"}}},
        {"código postal de una cifra", {{4, "5"}, {8, "5"}, {9, "10000"}, {13, "2000"}}, {{25, "1.520,00"}}},
        {"retención mayor que el pago",
         {{8, "5"}, {9, "10000"}, {13, "2000"}, {29, "2000"}},
         {{25, "1.520,00"}, {33, "0,00"}}},
        {"tope de 2000 en el trimestre",
         {{8, "5"}, {9, "100000"}},
         {{17, "2.000,00"}, {21, "98.000,00"}, {25, "19.600,00"}}},
        {"redondeo del porcentaje",
         {{8, "7,5"}, {9, "1234,57"}},
         {{17, "92,59"}, {21, "1.141,98"}, {25, "228,40"}}},
        {"campos vacíos cuentan 0", {}, {{17, "0,00"}, {21, "0,00"}, {25, "0,00"}, {33, "0,00"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        mnt::ModeloCampos c = directa(caso.entradas);
        // The argument is the quarter's income field: 9 is the first quarter and 12 the fourth.
        // Its results lie 8, 12, 16 and 24 fields further on.
        CalActEmp(c, 9);
        for (const auto& [i, t] : caso.esperado) EXPECT_EQ(c.texto(i), QString::fromUtf8(t)) << "campo " << i;
        // Only quarter 1 was computed.
        for (int i : {18, 22, 26, 34}) EXPECT_EQ(c.texto(i), QString()) << "campo " << i;
    }
}

// 8 and 13 are the neighbours of the valid range 9 to 12. The percentage and two incomes are
// filled in, so a quarter computed by mistake would change the model.
TEST(CalActEmp, IndiceFueraDeLosTrimestresNoHaceNada) {
    mnt::ModeloCampos c = directa({{8, "5"}, {9, "30000"}, {12, "30000"}});
    const auto antes = pruebas::textosDe(c);
    CalActEmp(c, 8);
    CalActEmp(c, 13);
    EXPECT_EQ(pruebas::textosDe(c), antes);
}

// Each quarter has a difference of 20.000 and would deduct 1.000 by itself, 4.000 in the year
// against a limit of 2.000.
Campos cuatroTrimestresIguales() {
    return {{8, "5"},      {9, "30000"},  {10, "30000"}, {11, "30000"}, {12, "30000"},
            {13, "10000"}, {14, "10000"}, {15, "10000"}, {16, "10000"}};
}

// The first two quarters use up the limit, so the last two deduct nothing and pay 20% of the whole
// 20.000.
TEST(CalActEmp, ElTopeAnualSeRepartePorOrden) {
    mnt::ModeloCampos c = directa(cuatroTrimestresIguales());
    // Field 8, the percentage, belongs to no single quarter and computes the four.
    ASSERT_TRUE(RecalcularDirecta(c, 8));
    const char* deduccion[] = {"1.000,00", "1.000,00", "0,00", "0,00"};
    const char* diferencia[] = {"19.000,00", "19.000,00", "20.000,00", "20.000,00"};
    const char* pago[] = {"3.800,00", "3.800,00", "4.000,00", "4.000,00"};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(c.texto(17 + q), deduccion[q]) << "trimestre " << q + 1;
        EXPECT_EQ(c.texto(21 + q), diferencia[q]) << "trimestre " << q + 1;
        EXPECT_EQ(c.texto(25 + q), pago[q]) << "trimestre " << q + 1;
        EXPECT_EQ(c.texto(33 + q), pago[q]) << "trimestre " << q + 1;
    }
    // A second run starts from what the first one left and changes nothing.
    const auto primera = pruebas::textosDe(c);
    // Started from another field, the withholding of the second quarter. Each quarter leaves its
    // own old deduction out of the sum it takes from the limit, so the first again has 2.000 −
    // 1.000 available.
    ASSERT_TRUE(RecalcularDirecta(c, 30));
    EXPECT_EQ(pruebas::textosDe(c), primera);
}

// The stored deductions already add up to 3.000. The first quarter sees all of it in the others
// and must get 0, not −1.000.
TEST(CalActEmp, DeduccionesAntiguasNoDejanUnaDeduccionNegativa) {
    Campos entradas = cuatroTrimestresIguales();
    entradas.insert(entradas.end(), {{17, "0,00"}, {18, "1.500,00"}, {19, "1.500,00"}, {20, "0,00"}});
    mnt::ModeloCampos c = directa(entradas);
    // Ascending order, each call seeing the deductions the earlier ones wrote: the second quarter
    // has 2.000 − 1.500 = 500, the third min(1.000, 2.000 − 500) = 1.000 and the fourth 2.000 −
    // 1.500 = 500.
    for (int indice = 9; indice <= 12; ++indice) CalActEmp(c, indice);
    const char* deduccion[] = {"0,00", "500,00", "1.000,00", "500,00"};
    Moneda total;
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(c.texto(17 + q), deduccion[q]) << "trimestre " << q + 1;
        EXPECT_FALSE(c.numero(17 + q).esNegativa()) << "trimestre " << q + 1;
        total += c.numero(17 + q);
    }
    EXPECT_LE(total, Moneda::desdeEntero(2000));
    // The first quarter pays on its whole difference.
    EXPECT_EQ(c.texto(21), "20.000,00");
    EXPECT_EQ(c.texto(25), "4.000,00");
}

// 2% of the income less the withholding, never below 0: 50.000 gives 1.000, less 300 is 700, and
// less 1.500 is 0.
TEST(CalActAgr, PagoDelDosPorCiento) {
    const Caso casos[] = {
        {"50000 con 1500 retenidos", {{37, "50000"}, {45, "1500"}}, {{41, "1.000,00"}, {49, "0,00"}}},
        {"50000 con 300 retenidos", {{37, "50000"}, {45, "300"}}, {{41, "1.000,00"}, {49, "700,00"}}},
        {"sin ingresos", {}, {{41, "0,00"}, {49, "0,00"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Started by the income and by the withholding of the quarter alike.
        for (int campo : {37, 45}) {
            // A new model for each starting field, so the second run cannot pass on results left
            // by the first.
            mnt::ModeloCampos c = directa(caso.entradas);
            ASSERT_TRUE(RecalcularDirecta(c, campo));
            for (const auto& [i, t] : caso.esperado) EXPECT_EQ(c.texto(i), QString::fromUtf8(t)) << "campo " << i;
        }
    }
    // The fourth quarter writes its own fields only.
    mnt::ModeloCampos c = directa({{40, "10000"}, {48, "50"}, {37, "50000"}});
    // Here the argument is the withholding field, 48 for the fourth quarter; the income in 40 and
    // the results in 44 and 52 follow from it.
    CalActAgr(c, 48);
    EXPECT_EQ(c.texto(44), "200,00");
    EXPECT_EQ(c.texto(52), "150,00");
    EXPECT_EQ(c.texto(41), QString());
}

TEST(RecalcularDirecta, SoloLosCamposQueIntervienen) {
    // Result fields and the postal code in 4 start no calculation, although the postal code does
    // change the rate the next time one runs.
    for (int campo : {0, 1, 4, 17, 21, 25, 33, 41, 49, 53, 56}) {
        mnt::ModeloCampos c = directa(cuatroTrimestresIguales());
        const auto antes = pruebas::textosDe(c);
        EXPECT_FALSE(RecalcularDirecta(c, campo)) << "campo " << campo;
        EXPECT_EQ(pruebas::textosDe(c), antes) << "campo " << campo;
    }
    // Both ends of the ranges that do start one: percentage, income, expenses and withholding.
    for (int campo : {8, 9, 12, 13, 16, 29, 32}) {
        mnt::ModeloCampos c = directa(cuatroTrimestresIguales());
        EXPECT_TRUE(RecalcularDirecta(c, campo)) << "campo " << campo;
        // The fourth deduction is 0,00 only if the earlier quarters were computed too, whichever
        // field started it. The farming fields stay empty.
        EXPECT_EQ(c.texto(20), "0,00") << "campo " << campo;
        EXPECT_EQ(c.texto(41), QString()) << "campo " << campo;
    }
}

}  // namespace
}  // namespace tesmira::act
