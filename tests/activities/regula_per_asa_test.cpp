/*
 * Checks the staff units of the module activities: the calculation from three kinds of hours and
 * the agreement hours, the window title, and the reading and writing of the hours. A tag selects
 * four consecutive hour fields in the modules window, and the units go either to that window or to
 * a separate adjustment window. Only the write of the units may reach a change handler.
 */
#include <gtest/gtest.h>

#include "activities/regula_per_asa.h"
#include "modulos_prueba.h"
#include "platform/text/formato.h"

namespace tesmira::act {
namespace {

using pruebas::poner;

// 1000 + 500 at 60 % + 200 at 40 % makes 1380 weighted hours, and 1380 / 1760 = 0,784 is cut to
// 0,78. Empty hours count as zero and still give 0,00, whereas missing agreement hours give no
// result.
TEST(RegulaPerAsa, UnidadesTruncadasADosDecimales) {
    struct Caso {
        const char *h19, *hu19, *hdis, *hconv;
        std::optional<const char*> unidades;
    };
    const Caso casos[] = {
        {"1800", "0", "0", "1800", "1,00"},     {"0", "900", "0", "1800", "0,30"},
        {"1000", "500", "200", "1760", "0,78"}, {"2699", "0", "0", "1800", "1,49"},
        {"250000", "0", "0", "1800", "138,88"}, {"", "", "", "1800", "0,00"},
        {"1800", "0", "0", "0", std::nullopt},  {"1800", "0", "0", "", std::nullopt},
        // The quotient at four decimals, then truncated; the agreement hours rounded.
        {"215", "0", "2", "1799", "0,12"},      {"906", "0", "0", "99,6", "9,06"},
        {"2", "0", "0", "0,5", "2,00"},         {"900", "0", "0", "0,4", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.h19) + "/" + c.hu19 + "/" + c.hdis + "/" + c.hconv);
        const std::optional<Moneda> u = RegularizacionPerAsa(c.h19, c.hu19, c.hdis, c.hconv);
        // Once both sides agree on having a value, testing u alone is enough to dereference the
        // two.
        ASSERT_EQ(u.has_value(), c.unidades.has_value());
        if (u) { EXPECT_EQ(texto::formatearImporte(*u), QString::fromUtf8(*c.unidades)); }
    }
}

// The second argument chooses the wording: 6 and 13 give the plain title, 7 and 14 the one with
// RESTO. Tag 1 has no title even with a valid 6, and neither has an unknown tag.
TEST(RegulaPerAsa, TitulosPorEtiquetaYTexto) {
    EXPECT_FALSE(TituloPerAsa("1", "6"));
    EXPECT_EQ(TituloPerAsa("2", "7"), "       RESTO PERSONAL ASALARIADO FABRICACIÓN");
    EXPECT_EQ(TituloPerAsa("3", "13"), "             PERSONAL ASALARIADO FABRICACIÓN");
    EXPECT_EQ(TituloPerAsa("4", "14"), "       RESTO PERSONAL ASALARIADO FABRICACIÓN");
    EXPECT_EQ(TituloPerAsa("2", "6"), "             PERSONAL ASALARIADO FABRICACIÓN");
    EXPECT_FALSE(TituloPerAsa("9", "6"));
}

TEST(RegulaPerAsa, AlAbrirLasHorasGuardadasYElConvenioPorDefecto) {
    mnt::ModeloCampos m(QStringLiteral("ModulosEmpre"));
    poner(m, {{73, "1000"}, {74, ""}, {75, "200"}, {76, "0"}, {92, "5"}, {95, "1760"}});
    DestinoModelo d(m);
    // Tag 1 reads 73 to 76. The empty 74 opens as 0, and the 0 in 76, the agreement hours, as
    // 1800.
    EXPECT_EQ(HorasPerAsa("1", d), (std::array<QString, 4>{"1000", "0", "200", "1800"}));
    // Tag 4 reads 92 to 95, where the stored 1760 wins over the default.
    EXPECT_EQ(HorasPerAsa("4", d), (std::array<QString, 4>{"5", "0", "0", "1760"}));
    EXPECT_EQ(HorasPerAsa("2", d)[3], "1800");
}

TEST(RegulaPerAsa, AceptarEnLaVentanaDeModulos) {
    mnt::ModeloCampos m(QStringLiteral("ModulosEmpre"));
    QList<int> cambios;
    DestinoModelo d(m, [&](int i) { cambios << i; });
    ASSERT_TRUE(AceptarPerAsa("2", "0,78", {"1000", "500", "200", "1760"}, d, nullptr));
    // Only the units start the computation; the hours go in with it switched off.
    EXPECT_EQ(cambios, QList<int>{7});
    EXPECT_EQ(m.texto(7), "0,78");
    EXPECT_EQ(m.texto(77), "1000");
    EXPECT_EQ(m.texto(78), "500");
    EXPECT_EQ(m.texto(79), "200");
    EXPECT_EQ(m.texto(80), "1760");
    EXPECT_TRUE(m.recalculo());
    EXPECT_TRUE(m.marcaCambios());
}

// Tag 3 keeps its hours in fields 88 to 91 of the modules window but sends the units to field 13
// of the adjustment window.
TEST(RegulaPerAsa, AceptarEnLaRegularizacion) {
    mnt::ModeloCampos m(QStringLiteral("ModulosEmpre"));
    mnt::ModeloCampos r(QStringLiteral("RegulaModulos"));
    QList<int> enModulo, enRegula;
    DestinoModelo dm(m, [&](int i) { enModulo << i; });
    DestinoModelo dr(r, [&](int i) { enRegula << i; });
    // Without the adjustment window the call is refused before it writes, so field 88 is still
    // empty on the next line.
    EXPECT_FALSE(AceptarPerAsa("3", "1,00", {"1800", "0", "0", "1800"}, dm, nullptr));
    EXPECT_TRUE(m.texto(88).isEmpty());
    ASSERT_TRUE(AceptarPerAsa("3", "1,00", {"1800", "0", "0", "1800"}, dm, &dr));
    EXPECT_EQ(enRegula, QList<int>{13});
    EXPECT_EQ(r.texto(13), "1,00");
    // The modules window only stores hours here: its handler stays silent and its change mark is
    // set.
    EXPECT_TRUE(enModulo.isEmpty());
    EXPECT_EQ(m.texto(6), "");
    EXPECT_EQ(m.texto(88), "1800");
    EXPECT_EQ(m.texto(91), "1800");
    EXPECT_TRUE(m.marcaCambios());
}

}  // namespace
}  // namespace tesmira::act
