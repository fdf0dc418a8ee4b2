#include "platform/text/moneda.h"

#include <gtest/gtest.h>

using tesmira::Moneda;

TEST(Moneda, DesdeDoubleRedondeaAlejandoseDeCero) {
    struct Caso { double d; int decimales; std::int64_t esperado; };
    const Caso casos[] = {
        {2.345, 2, 23500}, {2.344, 2, 23400}, {-2.345, 2, -23500},
        {0.125, 2, 1300}, {-0.125, 2, -1300}, {1.005, 2, 10100},
        {0.00005, 4, 1}, {-0.00005, 4, -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Moneda::desdeDouble(c.d).redondeada(c.decimales).diezmilesimas(), c.esperado) << c.d;
}

TEST(Moneda, ProductoYCocienteRedondeados) {
    auto m = [](const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); };
    EXPECT_EQ((m("0.0001") * m("0.5")).diezmilesimas(), 1);    // 0.00005 -> 0.0001
    EXPECT_EQ((m("-0.0001") * m("0.5")).diezmilesimas(), -1);
    EXPECT_EQ((m("10") / m("3")).diezmilesimas(), 33333);
    EXPECT_EQ((m("-2") / m("3")).diezmilesimas(), -6667);
    EXPECT_THROW(m("1") / Moneda(), std::domain_error);
    EXPECT_EQ(m("100").por(0.21).diezmilesimas(), 210000);
}

TEST(Moneda, TextoDecimal) {
    EXPECT_EQ(Moneda::desdeTexto("-1234,5")->aTextoDecimal(), "-1234.5");
    EXPECT_EQ(Moneda::desdeTexto("0.00004")->diezmilesimas(), 0);
    EXPECT_EQ(Moneda::desdeTexto("0.00005")->diezmilesimas(), 1);
    EXPECT_FALSE(Moneda::desdeTexto("1.234,50").has_value());
    EXPECT_FALSE(Moneda::desdeTexto("").has_value());
    EXPECT_FALSE(Moneda::desdeTexto("abc").has_value());
}
