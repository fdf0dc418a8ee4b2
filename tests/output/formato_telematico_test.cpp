// The field formatter of the telematic files: every kind, the widths that do not
// fit, negatives in unsigned fields, and the same digits under another locale.
#include "output/formato_telematico.h"

#include <clocale>
#include <string>

#include <QLocale>
#include <gtest/gtest.h>

#include "platform/text/codec.h"

namespace tesmira::output {
namespace {

// Checks the text, or the failure, that FormatearCampoTelematico gives for a table of values.
// comprobarCasos walks the table, and two tests call it: one under the locale the process starts
// with, one under German settings, so both runs must meet the same expectations. Two further tests
// look at the bytes of a formatted text in Windows-1252 and at the message for an amount that does
// not fit. The table is constant; the locale is the only global state changed, and it is put back
// after the second run.
struct Caso {
    const char* valor;
    const char* clase;
    int longitud;
    const char* formato;
    const char* modelo;
    const char* esperado;  // nullptr: a failure
    // Compared only when esperado is null. Rows that expect a text and also need signo or
    // decimales still spell out Ninguno, because the initialisers go by position.
    FalloCampo fallo = FalloCampo::Ninguno;
    SignoCampo signo = SignoCampo::ConSigno;
    int decimales = 0;
};

// The sign takes a place of its own. At width 6, "1234,56" fills the field as 123456, while
// "-1234,56" would need seven places with its "N" and so expects NoCabe. With "12,345" the two
// implied decimals leave 1234, padded to 001234.
const Caso kCasos[] = {
    // Texts: upper case, accents dropped, "Ñ" kept, ordinals dropped, cut to the width.
    {"Peña, José", "A", 10, "0.000", "111", "PEÑA, JOSE"},
    {"1º 2ª", "A", 5, "0.000", "111", "1 2  "},
    {"  çà€ü ", "A", 6, "0.000", "111", "ÇA U  "},
    {"Calle de la Estación número 12, 3º izquierda", "A", 40, "0.000", "111",
     "CALLE DE LA ESTACION NUMERO 12, 3 IZQUIE"},
    // Whole numbers with format "#".
    {"-42", "N", 5, "#", "111", "N0042"},
    {"12345", "N", 5, "#", "111", "12345"},
    {"-1234", "N", 5, "#", "111", "N1234"},
    {"1.234,5", "N", 5, "#", "111", "01235"},
    {"-12345", "N", 5, "#", "111", nullptr, FalloCampo::NoCabe},
    {"123456", "N", 5, "#", "111", nullptr, FalloCampo::NoCabe},
    {"abc", "N", 5, "#", "111", "     "},
    // Amounts with the writers' "0.000": two implied decimals, the third cut.
    {"12,345", "N", 6, "0.000", "111", "001234"},
    {"-5,5", "N", 6, "0.000", "111", "N00550"},
    {"1234,56", "N", 6, "0.000", "111", "123456"},
    {"12345,67", "N", 6, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"-1234,56", "N", 6, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"-1", "N", 6, "0.000", "111", nullptr, FalloCampo::Negativo, SignoCampo::SinSigno},
    {"1", "N", 6, "0.000", "111", "000100", FalloCampo::Ninguno, SignoCampo::SinSigno},
    {"12,3", "N", 8, "0.00", "111", "000000001230"},
    // Signed amounts keep a blank for the sign.
    {"7,1", "Y", 6, "0.000", "111", " 00710"},
    {"-7,1", "Y", 6, "0.000", "111", "N00710"},
    {"999,99", "Y", 6, "0.000", "111", " 99999"},
    {"1000", "Y", 6, "0.000", "111", nullptr, FalloCampo::NoCabe},
    // Five and six decimals.
    {"0,12345", "X", 7, "0.000", "111", "0012345"},
    {"0,123456", "Z", 8, "0.000", "303", "00123456"},
    {"-0,5", "Z", 19, "0.000", "303", "-000000000000500000"},
    {"0,5", "Z", 19, "0.000", "303", " 000000000000500000"},
    // The Canary Islands returns: "-" for the sign.
    {"12,5", "N", 15, "0.000", "420", " 00000000001250"},
    {"-12,5", "N", 15, "0.000", "425", "-00000000001250"},
    // Percentages.
    {"21", "P", 5, "0.000", "111", "02100"},
    {"21", "P", 4, "0.000", "111", "2100"},
    {"21", "P", 3, "0.000", "111", "100"},
    {"100", "P", 5, "0.000", "111", "10000"},
    {"100", "P", 4, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"100", "P", 3, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"100,01", "P", 5, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"-1", "P", 5, "0.000", "111", nullptr, FalloCampo::Negativo},
    {"x", "P", 5, "0.000", "111", "00000"},
    {"21", "%", 5, "0.000", "111", "21,00"},
    {"100", "%", 5, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"21,4", "P1", 5, "0.000", "111", "00021"},
    {"123456", "P1", 5, "0.000", "111", nullptr, FalloCampo::NoCabe},
    {"7,25", "P1", 3, "0.000", "111", "00725", FalloCampo::Ninguno, SignoCampo::ConSigno, 2},
    // Telephones.
    {"(1) 2-3.4", "T", 9, "0.000", "111", "1234"},
    {"sin teléfono", "T", 9, "0.000", "111", "0"},
    // Empty values: blanks only, as wide as the field.
    {"", "N", 6, "0.000", "111", "      "},
    {"  ", "A", 4, "0.000", "111", "    "},
    {"", "X", 7, "0.000", "111", "       "},
    {"", "P", 5, "0.000", "111", "     "},
    {"", "Z", 8, "0.000", "303", "        "},
};

// Uses EXPECT rather than ASSERT, so a wrong row does not hide the ones after it.
void comprobarCasos() {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(std::string(c.clase) + " " + std::to_string(c.longitud) + " «" + c.valor + "»");
        // The argument order is not that of Caso: decimales comes before the format, and signo
        // comes last.
        const CampoFormateado r =
            FormatearCampoTelematico(QString::fromUtf8(c.valor), QString::fromUtf8(c.clase), c.longitud, c.decimales,
                                     QString::fromUtf8(c.formato), QString::fromUtf8(c.modelo), c.signo);
        if (c.esperado) {
            EXPECT_TRUE(r.valido());
            EXPECT_EQ(r.texto, QString::fromUtf8(c.esperado));
        } else {
            EXPECT_EQ(r.fallo, c.fallo);
            EXPECT_FALSE(r.valido());
            // A failed field must carry no text at all, not a cut or partly filled one.
            EXPECT_TRUE(r.texto.isEmpty());
        }
    }
}

TEST(FormatearCampoTelematico, EveryKindWidthAndSign) { comprobarCasos(); }

TEST(FormatearCampoTelematico, SameDigitsUnderAGermanLocale) {
    // A default-built QLocale copies the current default, which the last line of the test
    // restores.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A null second argument only asks for the current name. It is copied into a string because a
    // later setlocale call may overwrite the buffer returned.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // absent on a bare system; Qt's default still changes
    // Without the decimal comma and the grouping dot in force, the second pass would only repeat
    // the first one.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    ASSERT_EQ(QLocale().groupSeparator(), QStringLiteral("."));
    comprobarCasos();
    std::setlocale(LC_ALL, cLocale.c_str());
    QLocale::setDefault(antes);
}

TEST(FormatearCampoTelematico, TextsCarryTheDesignsCodesForEnyeAndCedilla) {
    const CampoFormateado r = FormatearCampoTelematico(QStringLiteral("Muñoz Çelik"), QStringLiteral("A"), 11, 0,
                                                       QStringLiteral("0.000"), QStringLiteral("111"));
    ASSERT_TRUE(r.valido());
    // The literal is split after \xC7 because a hex escape takes every hex digit that follows, and
    // the "E" of "ELIK" is one. "O" is not, so \xD1 needs no split.
    EXPECT_EQ(texto::aWindows1252(r.texto), QByteArray("MU\xD1OZ \xC7" "ELIK"));
}

TEST(MensajeImporteNoCabe, NamesBoxPageAndModel) {
    // The page is passed before the box, though the message names the box first: 2 is the page and
    // 27 the box.
    EXPECT_EQ(MensajeImporteNoCabe(QStringLiteral("303"), 2, 27),
              QStringLiteral("El importe de la casilla 27 de la página 2 del modelo 303 no cabe en el fichero."));
}

}  // namespace
}  // namespace tesmira::output
