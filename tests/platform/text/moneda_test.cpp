/*
 * Checks a decimal amount held as a 64-bit count of ten-thousandths, so 1 is 10000 units. Amounts
 * are built from doubles, text, integers or raw units, put through arithmetic and rounding, and
 * mostly compared as raw units, which keeps formatting out of the result. Arithmetic and
 * conversions that leave the range must throw DesbordamientoMoneda, while text that is malformed
 * or too large must give an empty optional.
 */
#include "platform/text/moneda.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

using tesmira::Moneda;

TEST(Moneda, DesdeDoubleRedondeaAlejandoseDeCero) {
    // esperado is in ten-thousandths whatever decimales says: 2.345 to two decimals is 2.35,
    // written 23500.
    struct Caso { double d; int decimales; std::int64_t esperado; };
    const Caso casos[] = {
        {2.345, 2, 23500}, {2.344, 2, 23400}, {-2.345, 2, -23500},
        {0.125, 2, 1300}, {-0.125, 2, -1300}, {1.005, 2, 10100},
        {0.00005, 4, 1}, {-0.00005, 4, -1},
        // Four decimals or fewer, the binary value just off the decimal: that decimal.
        {0.1 + 0.2, 4, 3000}, {2.0001, 4, 20001}, {-7.1234, 4, -71234}, {123456789.1234, 4, 1234567891234},
        // More decimals: rounded as the text shows them.
        {1.00005, 4, 10001}, {-1.00005, 4, -10001}, {1.000049, 4, 10000}, {1.0000000001, 4, 10000},
        {999999999.00005, 4, 9999999990001},
    };
    // The double is first brought to four decimals and then rounded to c.decimales. 1.005 is
    // stored slightly below its decimal, yet 10100 is expected, so the first step has to recover
    // 1.0050 before the second one sees the half.
    for (const auto& c : casos)
        EXPECT_EQ(Moneda::desdeDouble(c.d).redondeada(c.decimales).diezmilesimas(), c.esperado) << c.d;
}

TEST(Moneda, ProductoYCocienteRedondeados) {
    // Dereferences the optional without a check, so each literal passed to m must be one that
    // parses.
    auto m = [](const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); };
    EXPECT_EQ((m("0.0001") * m("0.5")).diezmilesimas(), 1);    // 0.00005 -> 0.0001
    EXPECT_EQ((m("-0.0001") * m("0.5")).diezmilesimas(), -1);
    EXPECT_EQ((m("10") / m("3")).diezmilesimas(), 33333);
    // -0.66666... rounds away from zero to -0.6667; truncating would give -6666.
    EXPECT_EQ((m("-2") / m("3")).diezmilesimas(), -6667);
    // A default-constructed Moneda acts as a zero divisor.
    EXPECT_THROW(m("1") / Moneda(), std::domain_error);
    EXPECT_EQ(m("100").por(0.21).diezmilesimas(), 210000);
}

TEST(Moneda, TextoDecimal) {
    // The decimal comma is accepted on input, but the output uses a point and drops trailing
    // zeros.
    EXPECT_EQ(Moneda::desdeTexto("-1234,5")->aTextoDecimal(), "-1234.5");
    // Text is rounded at the fifth decimal, not cut: 0.00004 falls to 0 and 0.00005 rises to one
    // unit.
    EXPECT_EQ(Moneda::desdeTexto("0.00004")->diezmilesimas(), 0);
    EXPECT_EQ(Moneda::desdeTexto("0.00005")->diezmilesimas(), 1);
    // A point and a comma together are refused, so text with thousands separators does not parse.
    EXPECT_FALSE(Moneda::desdeTexto("1.234,50").has_value());
    EXPECT_FALSE(Moneda::desdeTexto("").has_value());
    EXPECT_FALSE(Moneda::desdeTexto("abc").has_value());
}

TEST(Moneda, FueraDeRangoSeNotificaYNuncaDaLaVuelta) {
    using tesmira::DesbordamientoMoneda;
    const Moneda max = Moneda::maximo();
    const Moneda uno = Moneda::desdeEntero(1);
    EXPECT_THROW(max + uno, DesbordamientoMoneda);
    EXPECT_THROW(Moneda::minimo() - uno, DesbordamientoMoneda);
    // INT64_MIN has no positive counterpart in 64 bits, so negating it must be caught before it is
    // computed.
    EXPECT_THROW(-Moneda::desdeDiezmilesimas(INT64_MIN), DesbordamientoMoneda);
    Moneda acumulado = max;
    EXPECT_THROW(acumulado += uno, DesbordamientoMoneda);
    EXPECT_EQ(acumulado, max);  // the failed sum leaves the operand as it was
    // Subtracting -1 is adding 1. This relies on acumulado still being at the maximum after the
    // failed sum above.
    EXPECT_THROW(acumulado -= -uno, DesbordamientoMoneda);
    // 10^8 x 10^8 = 10^16 units: a plain int64 product of ten-thousandths wraps.
    const Moneda cien_millones = Moneda::desdeEntero(100000000);
    EXPECT_THROW(cien_millones * cien_millones, DesbordamientoMoneda);
    // 10^12 units times 10^8 is 10^20, past the limit of about 9.22 x 10^18.
    EXPECT_THROW(cien_millones * std::int64_t{100000000}, DesbordamientoMoneda);
    EXPECT_THROW(max / Moneda::desdeTexto("0.5").value(), DesbordamientoMoneda);
    EXPECT_THROW(cien_millones.por(1e8), DesbordamientoMoneda);
    EXPECT_THROW(uno.por(std::numeric_limits<double>::infinity()), DesbordamientoMoneda);
    EXPECT_THROW(Moneda::desdeDouble(1e16), DesbordamientoMoneda);
    // NaN compares false with everything, so a range check made of plain "greater than" tests
    // would let it through.
    EXPECT_THROW(Moneda::desdeDouble(std::nan("")), DesbordamientoMoneda);
    EXPECT_THROW(Moneda::desdeEntero(INT64_MAX / 1000), DesbordamientoMoneda);
    // Right at the edge nothing is raised.
    EXPECT_EQ((max - uno + uno), max);
    // The result is 5807 units below INT64_MAX, so it must pass through the conversion unchanged.
    EXPECT_EQ(Moneda::desdeDouble(922337203685477.0).diezmilesimas(), 9223372036854770000);
    // Each factor is 3 x 10^11 units, and their raw product, 9 x 10^22, does not fit in 64 bits
    // although the scaled result, 9 x 10^18, does. The intermediate has to be wider than the type.
    EXPECT_EQ((Moneda::desdeEntero(30000000) * Moneda::desdeEntero(30000000)).diezmilesimas(),
              9000000000000000000);
}

TEST(Moneda, TextoHastaElLimiteDelTipo) {
    // nullopt marks text that must be refused.
    struct Caso { const char* texto; std::optional<std::int64_t> diezmilesimas; };
    const Caso casos[] = {
        {"100000000000000", 1000000000000000000},           // 15 digits, as a rounded maximum prints
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5807", -INT64_MAX},
        {"922337203685477.5808", std::nullopt},
        {"1000000000000000", std::nullopt},
        {"99999999999999999999999999999", std::nullopt},     // would overflow a 128-bit accumulator
        {"0000000000000000000000000001", 10000},
        {"1e30", std::nullopt},
        {"0", 0},
    };
    for (const auto& c : casos) {
        auto m = Moneda::desdeTexto(QString::fromLatin1(c.texto));
        // Presence is compared first and stops the test on a mismatch, so below it a value in m
        // means the expected value exists too.
        ASSERT_EQ(m.has_value(), c.diezmilesimas.has_value()) << c.texto;
        if (m) {
            EXPECT_EQ(m->diezmilesimas(), *c.diezmilesimas) << c.texto;
        }
    }
}
