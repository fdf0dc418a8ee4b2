/*
 * Tests the month names, the set of marked days behind a holiday calendar, and the check on a set
 * of seven percentages. MarcasCalendario loads a text of day-month pieces, each closed by a comma,
 * lets single days be toggled or all Sundays be marked, and writes the set back in the same form,
 * which is how the tests mostly inspect it.
 */
#include "entries/calendario_fiestas.h"

#include <gtest/gtest.h>

using namespace tesmira;
using namespace tesmira::entries;

namespace {
// The result is dereferenced without a test, so pass only text that parses as an amount, with a
// decimal point.
Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }
}  // namespace

TEST(NombreMes, NombresYFueraDeRango) {
    EXPECT_EQ(NombreMes(1), QStringLiteral("ENERO"));
    EXPECT_EQ(NombreMes(9), QStringLiteral("SEPTIEMBRE"));
    EXPECT_EQ(NombreMes(12), QStringLiteral("DICIEMBRE"));
    EXPECT_TRUE(NombreMes(0).isEmpty());
    EXPECT_TRUE(NombreMes(13).isEmpty());
}

TEST(MarcasCalendario, SinCalendarioDescansanLosDomingos) {
    MarcasCalendario c;
    c.CargarFiestas({});
    EXPECT_TRUE(c.textoFiestas().isEmpty());
    c.MarcarDomingos();
    const QString t = c.textoFiestas();
    // 52 Sundays at five characters each ("0701,"). A first Sunday on 7 January and a last one on
    // 29 December fit a leap year that starts on a Monday, such as 2024.
    EXPECT_EQ(t.size(), 52 * 5);
    EXPECT_TRUE(t.startsWith(QStringLiteral("0701,1401,")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("2912,")));
    EXPECT_TRUE(c.marcado(3, 3));
    EXPECT_FALSE(c.marcado(4, 3));
}

TEST(MarcasCalendario, TextoEnOrdenDeCalendario) {
    MarcasCalendario c;
    c.CargarFiestas(QStringLiteral("1503,1001,"));
    c.alternar(29, 2);
    EXPECT_EQ(c.textoFiestas(), QStringLiteral("1001,2902,1503,"));
    // Toggling a marked day clears it, even when the mark came from the loaded text.
    c.alternar(10, 1);
    EXPECT_EQ(c.textoFiestas(), QStringLiteral("2902,1503,"));
    // Loading replaces the old marks.
    c.CargarFiestas(QStringLiteral("0101,"));
    EXPECT_EQ(c.textoFiestas(), QStringLiteral("0101,"));
}

TEST(MarcasCalendario, PiezasMalFormadasSeSaltan) {
    MarcasCalendario c;
    c.CargarFiestas(QStringLiteral("0101,ab12,3102,123,00000,0203"));
    // 3102 is no date; the piece after the last comma is not a day.
    EXPECT_EQ(c.textoFiestas(), QStringLiteral("0101,"));
}

TEST(ValidarPorcentajes, SumaCienCeroOtra) {
    // The sum decides, not the single values: 50 and -50 count as zero, while 5 x 14.28 + 2 x 14.3
    // = 71.40 + 28.60 passes as exactly 100. One cent more, 100.01, is refused.
    struct Caso {
        std::array<const char*, 7> p;
        const char* msg;
    } casos[] = {
        {{"20", "20", "20", "20", "20", "0", "0"}, ""},
        {{"14.28", "14.28", "14.28", "14.28", "14.28", "14.3", "14.3"}, ""},
        {{"20", "20", "20", "20", "10", "0", "0"}, kMsgSumaNo100},
        {{"0", "0", "0", "0", "0", "0", "0"}, kMsgSumaCero},
        {{"50", "-50", "0", "0", "0", "0", "0"}, kMsgSumaCero},
        {{"100.01", "0", "0", "0", "0", "0", "0"}, kMsgSumaNo100},
    };
    for (const auto& c : casos) {
        Porcentajes p;
        for (int i = 0; i < 7; ++i) p[i] = m(c.p[i]);
        EXPECT_EQ(ValidarPorcentajes(p), QString::fromUtf8(c.msg)) << c.p[0] << " " << c.p[4];
    }
}
