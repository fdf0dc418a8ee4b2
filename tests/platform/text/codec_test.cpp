/*
 * Checks conversion between QString and Windows-1252 in both directions, the splitting of text
 * into lines and the encoding of form values, which works on the Windows-1252 bytes. Apart from
 * the round trip and the block test, cases are tables of input and expected result, so a new rule
 * is added as a row.
 */
#include "platform/text/codec.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tesmira::texto;

TEST(Codec, CadaByteAltoIdaYVuelta) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b) todos.append(static_cast<char>(b));
    const QString texto = desdeWindows1252(todos);
    // One UTF-16 unit per byte. With the round trip below, this shows that no two bytes share a
    // character.
    ASSERT_EQ(texto.size(), 256);
    EXPECT_EQ(aWindows1252(texto), todos);
    EXPECT_TRUE(representableEnWindows1252(texto));
}

TEST(Codec, CaracteresConocidos) {
    struct Caso { char16_t u; unsigned char b; };
    // The last row holds the five bytes to which Windows-1252 assigns no character: they map to
    // the control of the same number, so no byte is lost.
    const Caso casos[] = {
        {0x20AC, 0x80}, {0x201C, 0x93}, {0x0160, 0x8A}, {0x0178, 0x9F},
        {u'ñ', 0xF1}, {u'Ñ', 0xD1}, {u'á', 0xE1}, {u'ç', 0xE7}, {0x00A0, 0xA0},
        {0x0081, 0x81}, {0x008D, 0x8D}, {0x008F, 0x8F}, {0x0090, 0x90}, {0x009D, 0x9D},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(aWindows1252(QString(QChar(c.u))), QByteArray(1, static_cast<char>(c.b))) << int(c.u);
        EXPECT_EQ(desdeWindows1252(QByteArray(1, static_cast<char>(c.b))), QString(QChar(c.u))) << int(c.b);
    }
}

TEST(Codec, FueraDeLaTablaEsInterrogacion) {
    // U+0080 is a C1 control that Windows-1252 has no byte for (0x80 is the euro).
    const QString texto = QStringLiteral("a\u0080b\u4E2D") + QString::fromUcs4(U"\U0001F600");
    // One "?" per character, not per UTF-16 unit: the final emoji is a surrogate pair but yields a
    // single mark.
    EXPECT_EQ(aWindows1252(texto), QByteArray("a?b??"));
    EXPECT_FALSE(representableEnWindows1252(texto));
    EXPECT_TRUE(representableEnWindows1252(QStringLiteral("Año 2024: 5 €")));
}

TEST(Codec, TextoLargoConEspecialesEnCualquierPosicion) {
    // Long texts go through in blocks: a character that is not its own byte (the
    // euro, a pair, a lone half, one with no byte) must be found wherever it falls.
    const QString pareja = QString::fromUcs4(U"\U0001F600");
    // Moves the special character through positions 0 to 39, with 40 more letters behind it, so
    // that it falls at the start, middle and end of a block.
    for (int pos = 0; pos < 40; ++pos) {
        for (const QString& especial : {QStringLiteral("\u20AC"), pareja, QString(QChar(0xD800)), QStringLiteral("\u4E2D")}) {
            // The Ñ right after the lone half D800 must survive: it is not the other half of a
            // pair.
            QString texto = QString(pos, u'a') + especial + QStringLiteral("Ñb") + QString(40, u'z');
            QByteArray esperado = QByteArray(pos, 'a') + (especial == QStringLiteral("\u20AC") ? "\x80" : "?") +
                                  "\xD1" "b" + QByteArray(40, 'z');
            EXPECT_EQ(aWindows1252(texto), esperado) << pos << " " << especial.size();
        }
    }
}

TEST(Codec, DividirLineas) {
    struct Caso { const char* texto; QStringList lineas; };
    // CRLF, CR and LF each end a line, and a final one adds no empty line. "\n\r" is two ends, not
    // one, hence the empty line between "a" and "b".
    const Caso casos[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(dividirLineas(QString::fromLatin1(c.texto)), c.lineas) << c.texto;
}

TEST(Codec, CodificarFormulario) {
    struct Caso { QString texto; const char* esperado; };
    // Only letters and digits stay as they are; a space becomes "+" and the rest, even "-", ".",
    // "_" and "~", becomes % and two uppercase digits. The € gives %80, its single Windows-1252
    // byte.
    const Caso casos[] = {
        {QStringLiteral("a b-ñ"), "a+b%2D%F1"},
        {QStringLiteral("Año=5€&x"), "A%F1o%3D5%80%26x"},
        {QStringLiteral(""), ""},
        {QStringLiteral("AZaz09"), "AZaz09"},
        {QStringLiteral("a/b.c_d~"), "a%2Fb%2Ec%5Fd%7E"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(codificarFormulario(c.texto), QString::fromLatin1(c.esperado)) << c.texto.toStdString();
}
