/*
 * Checks the yearly depreciation that TotalesB works out on a field model, and the class table it
 * consults. A helper fills one standard good and lays each case's fields over it; TotalesB then
 * writes its results back into the same model, where they are read as formatted text. The main
 * table runs with the default year, which behaves as 2024, a leap year, and one test passes 2023
 * instead. The remaining tests cover an amount too large for Moneda and the match between the
 * classes offered in the list and the rows of the table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "activities/bienes_inversion.h"
#include "maintenance/listas.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/modelo_campos.h"

namespace tesmira::act {
namespace {

using Campos = std::vector<std::pair<int, const char*>>;

// A good of 12.000 at 10% first used on 1 July 2023, monthly, nothing earlier;
// each case puts its own fields on top.
mnt::ModeloCampos bien(const Campos& cambios) {
    // Fields not set here or by the case stay empty, and TotalesB sees them that way.
    mnt::ModeloCampos c(QStringLiteral("BInversion"));
    const Campos base = {{8, "01-07-2023"}, {9, "Mensual"}, {11, "10"}, {37, "12000"}};
    // The order matters: the base goes in first, so a case that repeats an index replaces the base
    // text. {11, ""} thus removes the percentage instead of leaving the 10.
    for (const Campos* lista : {&base, &cambios})
        for (const auto& [i, t] : *lista) c.ponerTexto(i, QString::fromUtf8(t));
    return c;
}

// One row of the table: what goes in, and what must be in the model after TotalesB.
struct Caso {
    const char* nombre;
    Campos entradas;
    // The first months, from January ("" = an empty field); the rest unchecked.
    std::vector<const char*> meses;
    // Results outside the months, by field index; a field not listed here is not checked.
    Campos esperado;
};

// 1.200 × days / 365, each month rounded: 31 days give 101,92, 30 give 98,63 and the 29 of
// February 95,34. December is not 101,92 but what is left of the year, 1.200,00 − 1.101,38 =
// 98,62, so the 366 days of 2024 do not push the total over 1.200.
const std::vector<const char*> kAnioEntero = {"101,92", "95,34",  "101,92", "98,63",  "101,92", "98,63",
                                             "101,92", "101,92", "98,63",  "101,92", "98,63",  "98,62"};
const std::vector<const char*> kCeros(12, "0,00");

// Field 15 is the year's depreciation and 16 what remains after it and after the earlier amount in
// 14.
TEST(TotalesB, Casos) {
    // Field 12 is 100 / percentage, 10 years at 10%, and the end date in 10 counts years of 365
    // days: 3.650 days from 01-07-2023 reach 28-06-2033. The residual value in 13 comes off before
    // the percentage: (12.000 − 1.200) × 10% = 1.080. For a class, 17 is its percentage of that
    // same base and 18 the base over the class's maximum years, as in 90.000 / 40 = 2.250. In "fin
    // en enero" only 12.000 − 11.950 = 50 is left, and January takes it whole.
    const Caso casos[] = {
        {"año entero mensual",
         {},
         kAnioEntero,
         {{12, "10,00"}, {10, "28-06-2033"}, {15, "1.200,00"}, {16, "10.800,00"}, {13, "0"}}},
        {"primer uso 16-10-2024",
         {{8, "16-10-2024"}},
         {"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "52,60", "98,63", "101,92"},
         {{15, "253,15"}, {16, "11.746,85"}}},
        {"primer uso 16-10-2024 trimestral",
         {{8, "16-10-2024"}, {9, "Trimestral"}},
         {"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "253,15"},
         {{15, "253,15"}}},
        {"trimestral",
         {{9, "Trimestral"}},
         {"0,00", "0,00", "299,18", "0,00", "0,00", "299,18", "0,00", "0,00", "302,47", "0,00", "0,00", "299,17"},
         {{15, "1.200,00"}}},
        {"anual",
         {{9, "Anual"}},
         {"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "1.200,00"},
         {{15, "1.200,00"}}},
        {"baja 15-05-2024 tras años anteriores",
         {{14, "600"}, {19, "15-05-2024"}},
         // 136 days: 1.200 × 136 / 365 = 447,1233; May takes what is left.
         {"101,92", "95,34", "101,92", "98,63", "49,31", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"},
         {{10, "28-06-2033"}, {15, "447,12"}, {16, "10.952,88"}}},
        {"baja trimestral en el segundo trimestre",
         {{9, "Trimestral"}, {19, "15-05-2024"}},
         {"0,00", "0,00", "299,18", "0,00", "0,00", "147,94", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"},
         {{15, "447,12"}}},
        {"primer uso y baja en 2024",
         {{8, "01-03-2024"}, {19, "15-05-2024"}},
         // 76 days from the first use: 249,8630.
         {"0,00", "0,00", "101,92", "98,63", "49,31", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"},
         {{15, "249,86"}}},
        {"baja anterior a su primer uso",
         {{8, "01-03-2024"}, {19, "15-02-2024"}},
         kCeros,
         {{15, "0,00"}, {16, "12.000,00"}}},
        {"fin en enero",
         {{8, "15-01-2014"}, {14, "11950"}},
         {"50,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"},
         {{10, "13-01-2024"}, {15, "50,00"}, {16, "0,00"}}},
        {"totalmente amortizado", {{8, "01-01-2010"}, {14, "12000"}}, kCeros, {{15, "0,00"}, {16, "0,00"}}},
        {"baja en 2022", {{8, "01-07-2020"}, {14, "2400"}, {19, "15-05-2022"}}, kCeros,
         {{10, "29-06-2030"}, {15, "0,00"}, {16, "9.600,00"}}},
        {"baja en 2026 no cuenta", {{19, "10-03-2026"}}, kAnioEntero, {{15, "1.200,00"}, {16, "10.800,00"}}},
        {"sin porcentaje", {{8, "01-03-2024"}, {11, ""}, {10, "01-01-2030"}}, kCeros,
         {{12, "0,00"}, {10, ""}, {15, "0,00"}, {16, "12.000,00"}}},
        {"valor residual", {{13, "1200"}}, {"91,73"},
         {{15, "1.080,00"}, {16, "9.720,00"}}},
        {"base ilegible cuenta 0", {{37, "abc"}}, kCeros, {{15, "0,00"}, {16, "0,00"}}},
        {"clase directa", {{1, "12%-Maquinaria"}}, kAnioEntero, {{17, "1.440,00"}, {18, "666,67"}}},
        {"clase de una cifra",
         {{1, " 5%-Edificios y otras construcciones"}, {37, "100000"}, {13, "10000"}},
         {},
         {{17, "4.500,00"}, {18, "2.250,00"}}},
        {"cabecera de clase", {{1, "ESTIMACION OBJETIVA"}, {17, "7,00"}, {18, "8,00"}}, kAnioEntero,
         {{17, "7,00"}, {18, "8,00"}}},
        {"clase sin fila en la tabla", {{1, "50%-Otra"}, {18, "8,00"}}, {}, {{17, "6.000,00"}, {18, "8,00"}}},
        {"primer uso en 2025",
         {{8, "01-02-2025"}, {21, "5,00"}, {15, "60,00"}, {16, "1,00"}},
         {"", "", "", "", "", "", "", "", "", "", "", ""},
         {{15, ""}, {16, "1,00"}, {10, ""}}},
        {"fecha de primer uso no válida",
         {{8, "31-02-2024"}, {11, "20"}, {21, "5,00"}, {10, "01-01-2030"}},
         {"5,00"},
         {{12, "5,00"}, {10, "01-01-2030"}, {15, ""}}},
    };
    const QList<ClaseBien> clases = TablaClasesBien();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A new model for each case, so no result of one reaches the next.
        mnt::ModeloCampos c = bien(caso.entradas);
        ASSERT_TRUE(TotalesB(c, clases));
        // Month m is field 21 + m, from 21 for January to 32 for December. A case may list fewer
        // than twelve, or none.
        for (std::size_t m = 0; m < caso.meses.size(); ++m)
            EXPECT_EQ(c.texto(21 + int(m)), QString::fromUtf8(caso.meses[m])) << "mes " << m + 1;
        for (const auto& [i, t] : caso.esperado) EXPECT_EQ(c.texto(i), QString::fromUtf8(t)) << "campo " << i;
        // The year's depreciation is what the months hold.
        if (!c.texto(15).isEmpty() && !c.texto(21).isEmpty()) {
            // The sum is made from the rounded texts, so a cent lost between the months and the
            // total shows here. Cases whose total or January is empty have nothing to add up.
            Moneda suma;
            for (int i = 21; i <= 32; ++i) suma += c.numero(i);
            EXPECT_EQ(suma, c.numero(15));
        }
    }
}

// Six rounded months add up to 604,94, while 1.200 × 184 / 365 rounded once would be 604,93: here
// the total follows the months.
TEST(TotalesB, EjercicioDadoMueveElAnioDeCalculo) {
    // The same good seen from 2023, its first year: from 1 July to December.
    mnt::ModeloCampos c = bien({});
    ASSERT_TRUE(TotalesB(c, TablaClasesBien(), 2023));
    EXPECT_EQ(c.texto(21), "0,00");
    EXPECT_EQ(c.texto(27), "101,92");
    EXPECT_EQ(c.texto(15), "604,94");
}

// Each amount fits in a Moneda, but the base less a negative residual value would be
// 1.800.000.000.000.000, which does not. The second call uses the same model, so the exception
// must not leave the calculation blocked.
TEST(TotalesB, UnDesbordamientoLiberaElCalculo) {
    mnt::ModeloCampos c = bien({{37, "900.000.000.000.000"}, {13, "-900.000.000.000.000"}});
    EXPECT_THROW(TotalesB(c, TablaClasesBien()), DesbordamientoMoneda);
    c.ponerTexto(37, QStringLiteral("12000"));
    c.ponerTexto(13, QStringLiteral("0"));
    EXPECT_TRUE(TotalesB(c, TablaClasesBien()));
    EXPECT_EQ(c.texto(15), "1.200,00");
}

TEST(TablaClasesBien, FilasYListaDeClases) {
    const QList<ClaseBien> t = TablaClasesBien();
    ASSERT_EQ(t.size(), 19);
    EXPECT_EQ(t.first().descripcion, "5%-Edificios y otras construcciones");
    EXPECT_EQ(t.first().anosMaximos, "40");
    // The years are texts, and the leading zero is part of the value.
    EXPECT_EQ(t.at(1).anosMaximos, "05");
    EXPECT_EQ(t.at(17).descripcion, "2%-Olivar");
    EXPECT_EQ(t.at(17).anosMaximos, "100");
    // The last row has no description and 0 years, which is why 19 rows serve 18 classes.
    EXPECT_EQ(t.last().descripcion, "");
    EXPECT_EQ(t.last().anosMaximos, "0");
    // Every class the list offers finds its row, so its minimum is computed.
    int clasesDeLista = 0;
    for (const mnt::ParLista& par : mnt::ParesDeLista(QStringLiteral("CLASEBIEN"))) {
        // The second character tells classes from headings: " 5%-..." and "12%-..." have a digit
        // there, "ESTIMACION OBJETIVA" a letter. The size is tested first because at(1) needs two
        // characters.
        if (par.texto.size() < 2 || !par.texto.at(1).isDigit()) continue;
        ++clasesDeLista;
        SCOPED_TRACE(par.texto.toStdString());
        // The UTF-8 bytes are a temporary that lasts until the end of this statement; bien has
        // copied them into the model by then.
        mnt::ModeloCampos c = bien({{1, par.texto.toUtf8().constData()}});
        ASSERT_TRUE(TotalesB(c, t));
        EXPECT_FALSE(c.texto(18).isEmpty());
        const int tanto = par.texto.left(par.texto.indexOf('%')).trimmed().toInt();
        // 12.000 × tanto / 100 is 120 × tanto: a 12% class gives 1.440.
        EXPECT_EQ(c.numero(17), Moneda::desdeEntero(120 * tanto));
    }
    // Without this count the loop would also pass on a list with no classes in it.
    EXPECT_EQ(clasesDeLista, 18);
}

}  // namespace
}  // namespace tesmira::act
