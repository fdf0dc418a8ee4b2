// The ES_CI collation and name comparison.
#include <gtest/gtest.h>

#include "platform/db/cotejo.h"

using namespace tesmira::db;

namespace {

// Reduces a comparison to -1, 0 or 1, so the table depends on the sign of the result and not on
// its size.
int signo(int x) { return (x > 0) - (x < 0); }

TEST(Cotejo, CaseIsIgnoredAccentsCountAndEnyeFollowsN) {
    struct Caso {
        const char* a;
        const char* b;
        int esperado;
    };
    // Letters decide first and accents only break ties: "áb" comes before "ac" because b precedes
    // c, yet "ab" comes before "áb". Ñ is a letter of its own between n and o, which is why "nz"
    // precedes "ña".
    const Caso casos[] = {
        {"abc", "ABC", 0},        {"ñandú", "ÑANDÚ", 0},  {"çà", "ÇÀ", 0},         {"Muñoz", "MUÑOZ", 0},
        {"a", "á", -1},           {"n", "ñ", -1},         {"ñ", "o", -1},          {"nz", "ña", -1},
        {"Munoz", "Muñoz", -1},   {"ab", "áb", -1},       {"áb", "ac", -1},        {"ac", "áb", 1},
        {"e", "é", -1},           {"é", "è", -1},         {"c", "ç", -1},          {"ç", "d", -1},
        {"", "a", -1},            {"a", "ab", -1},        {"A1", "a2", -1},        {"Z", "a", 1},
        {"peña", "peñas", -1},    {"1", "A", -1},         {"año", "AÑO", 0},       {"Ángel", "angel", 1},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(signo(compareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.esperado) << c.a << " / " << c.b;
        // The swapped pair must give the opposite sign, since an ordering that disagreed with
        // itself would be useless for sorting.
        EXPECT_EQ(signo(compareText(QString::fromUtf8(c.b), QString::fromUtf8(c.a))), -c.esperado) << c.b << " / " << c.a;
    }
}

TEST(Cotejo, NamesCompareByTheSameRule) {
    EXPECT_TRUE(sameName("Años", "AÑOS"));
    EXPECT_TRUE(sameName("CódigoNif", "CÓDIGONIF"));
    EXPECT_TRUE(sameName("IvaMensual", "IVAMENSUAL"));
    // Unlike case, an accent or a tilde makes a different name, for sameName and nameKey alike.
    EXPECT_FALSE(sameName("Años", "Anos"));
    EXPECT_FALSE(sameName("AnoInicioActividad", "AñoInicioActividad"));
    EXPECT_EQ(nameKey("IndicePequeñaDimension"), nameKey("INDICEPEQUEÑADIMENSION"));
    EXPECT_NE(nameKey("Codigo"), nameKey("Código"));
}

}  // namespace
