// Fixed 500-character records: amounts as digits, the record's folding and width,
// and the file's bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/registros500.h"

namespace tesmira::pruebas {
namespace {

using import::AnadirImporteFijo;
using import::FormatearImporteFijo;
using import::ListaRegistros500;
using import::NormalizarRegistro500;

// enteros includes the sign's place when signo is 'S', so both kinds are enteros + decimales wide:
// 5 and 2 give seven characters, of which 'S' spends the first on a blank, or on N for a negative.
struct CasoImporte {
    const char* valor;
    char signo;
    int enteros;
    int decimales;
    std::optional<const char*> esperado;  // nullopt: does not fit
};

// Text that is blank or no number yields blanks of the full width, while "0" yields zeros, so an
// absent amount stays distinct from a zero one. Spare decimals are cut, not rounded: "12,349" ends
// in 1234. 'D' drops the minus, so "-7" gives 0007.
TEST(FormatearImporteFijo, TextosDeImporte) {
    const CasoImporte casos[] = {
        {"1234,5", 'D', 5, 2, "0123450"},
        {"-1234,5", 'S', 5, 2, "N123450"},
        {"1234,5", 'S', 5, 2, " 123450"},
        {"0", 'S', 5, 2, " 000000"},
        {"", 'D', 5, 2, "       "},
        {"  ", 'S', 5, 2, "       "},
        {"abc", 'D', 5, 2, "       "},
        {"12,349", 'D', 5, 2, "0001234"},
        {"-7", 'D', 4, 0, "0007"},
        {" 99999,99 ", 'D', 5, 2, "9999999"},
        {"99999,99", 'S', 5, 2, std::nullopt},  // the sign takes a digit's place
        {"1234,5", 'D', 3, 2, std::nullopt},
        {"-150,25", 'S', 12, 2, "N0000000015025"},
        {"2024", 'D', 4, 0, "2024"},
    };
    for (const CasoImporte& c : casos) {
        SCOPED_TRACE(c.valor);
        const auto r = FormatearImporteFijo(QString::fromUtf8(c.valor), QChar(c.signo), c.enteros, c.decimales);
        if (!c.esperado) {
            EXPECT_FALSE(r.has_value());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, QString::fromUtf8(*c.esperado));
        }
    }
}

TEST(FormatearImporteFijo, ImportesDeMoneda) {
    EXPECT_EQ(FormatearImporteFijo(Moneda::desdeCentimos(-15025), u'S', 12, 2), QStringLiteral("N0000000015025"));
    EXPECT_EQ(FormatearImporteFijo(Moneda::desdeCentimos(-15025), u'D', 11, 2), QStringLiteral("0000000015025"));
    EXPECT_EQ(FormatearImporteFijo(Moneda(), u'S', 14, 2), QStringLiteral(" 000000000000000"));
    // With 'S', 14 places leave 13 whole digits, so this 14-digit amount is refused and the next
    // one, a unit less, just fits.
    EXPECT_FALSE(FormatearImporteFijo(Moneda::desdeEntero(10000000000000LL), u'S', 14, 2).has_value());
    EXPECT_EQ(FormatearImporteFijo(Moneda::desdeEntero(9999999999999LL), u'S', 14, 2),
              QStringLiteral(" 999999999999900"));
}

TEST(AnadirImporteFijo, SeAnadeTrasLoEscritoYNadaSiNoCabe) {
    QString registro = QStringLiteral("2347");
    EXPECT_TRUE(AnadirImporteFijo(registro, Moneda::desdeCentimos(-15025), u'S', 12, 2));
    EXPECT_TRUE(AnadirImporteFijo(registro, Moneda::desdeEntero(7), u'D', 4, 0));
    EXPECT_EQ(registro, QStringLiteral("2347N00000000150250007"));
    // 12345 needs five digits for four places, and 1000 fails because the sign leaves only three.
    // A refusal must leave the record untouched, or the fields after it would shift.
    EXPECT_FALSE(AnadirImporteFijo(registro, Moneda::desdeEntero(12345), u'D', 4, 0));
    EXPECT_FALSE(AnadirImporteFijo(registro, Moneda::desdeEntero(1000), u'S', 4, 0));
    EXPECT_EQ(registro, QStringLiteral("2347N00000000150250007"));
}

struct CasoRegistro {
    QString entrada;
    QString inicio;  // the first characters of the normalised record
};

// Characters are replaced one for one, so fixed columns keep their place: "(" and "€" become a
// blank each, CR LF two. Acute vowels lose their accent, but Ñ, Ç, Ü and À stay; ÿ and µ remain in
// lower case because their capitals lie outside ISO 8859-1.
TEST(NormalizarRegistro500, AnchoYJuegoDeCaracteres) {
    const CasoRegistro casos[] = {
        {QStringLiteral("Compañía (Ávila) 5 €"), QStringLiteral("COMPAÑIA  AVILA  5 ")},
        {QStringLiteral("Šuštar $ó"), QStringLiteral("SUSTAR  O")},
        {QStringLiteral("çedilla über ºª à"), QStringLiteral("ÇEDILLA ÜBER ºª À")},
        {QStringLiteral("línea\r\npartida\t"), QStringLiteral("LINEA  PARTIDA ")},
        {QStringLiteral("Œuvre—ÿ µ"), QStringLiteral(" UVRE ÿ µ")},
        {QString(527, u'x'), QString(500, u'X')},
        {QString(120, u'7'), QString(120, u'7') + QString(380, u' ')},
    };
    for (const CasoRegistro& c : casos) {
        SCOPED_TRACE(c.entrada.toStdString());
        // The list outlives each case and NormalizarRegistro500 also adds to it, so without
        // emptying it Cantidad would grow past 1.
        ListaRegistros500().Dimensionar();
        QString r = c.entrada;
        NormalizarRegistro500(r);
        ASSERT_EQ(r.size(), 500);
        EXPECT_EQ(r.left(c.inicio.size()), c.inicio);
        EXPECT_EQ(r.mid(c.inicio.size()).trimmed(), QString());
        ASSERT_EQ(ListaRegistros500().Cantidad(), 1);
        EXPECT_EQ(ListaRegistros500().Registro(0), r);
        // Each character must be a printable one of ISO 8859-1, so that 500 characters make 500
        // bytes in the file.
        for (const QChar ch : r) {
            EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() <= 0xFF && !(ch.unicode() >= 0x7F && ch.unicode() < 0xA0))
                << "U+" << std::hex << static_cast<int>(ch.unicode());
        }
    }
}

TEST(SustituirCaracter138, SoloLaPrimera) {
    QString t = QStringLiteral("ŠAŠ");
    import::SustituirCaracter138(t);
    EXPECT_EQ(t, QStringLiteral("šAŠ"));
}

TEST(ListaRegistros500, SinTopeYVaciadaAlDimensionar) {
    ListaRegistros500().Dimensionar();
    for (int i = 0; i < 3100; ++i) {
        QString r = QString::number(i);
        NormalizarRegistro500(r);
    }
    ASSERT_EQ(ListaRegistros500().Cantidad(), 3100);
    // Records count from 0, so 3099 is the last; the blank after the digits comes from the
    // padding.
    EXPECT_EQ(ListaRegistros500().Registro(3099).left(5), QStringLiteral("3099 "));
    ListaRegistros500().Dimensionar();
    EXPECT_EQ(ListaRegistros500().Cantidad(), 0);
}

TEST(EscribirRegistros500, LineasIso88591ConCrLf) {
    QTemporaryDir dir;
    ListaRegistros500().Dimensionar();
    QString a = QStringLiteral("1ÑÇ");
    QString b = QStringLiteral("2");
    NormalizarRegistro500(a);
    NormalizarRegistro500(b);
    const QString ruta = dir.filePath(QStringLiteral("190.LAS"));
    ASSERT_EQ(import::EscribirRegistros500(ruta), QString());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 500 bytes plus CR LF make 502 per record, the last included; offset 500 therefore spans the
    // first line's end and the second record's start.
    ASSERT_EQ(bytes.size(), 2 * 502);
    EXPECT_EQ(bytes.left(3), QByteArray("1\xD1\xC7"));
    EXPECT_EQ(bytes.mid(500, 3), QByteArray("\r\n2"));
    EXPECT_EQ(bytes.right(2), QByteArray("\r\n"));
    // Only the finished file is there, under its own name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("190.LAS")});
}

TEST(EscribirRegistros500, CarpetaInexistenteNoDejaFichero) {
    QTemporaryDir dir;
    ListaRegistros500().Dimensionar();
    QString a = QStringLiteral("1");
    NormalizarRegistro500(a);
    const QString ruta = dir.filePath(QStringLiteral("falta/347.LAS"));
    // A failure comes back as a message, whereas an empty string means the file was written.
    EXPECT_TRUE(import::EscribirRegistros500(ruta).startsWith(QStringLiteral("No se ha podido grabar")));
    EXPECT_FALSE(QFile::exists(ruta));
}

}  // namespace
}  // namespace tesmira::pruebas

namespace tesmira::pruebas {
namespace {

// É keeps its accent here, unlike in the 500-character records, and the line is not padded. CR,
// LF, € and U+0085 turn into a blank each and Š into S, so the only break is the closing CR LF.
TEST(EscribirLineasFijas, UnSaltoDentroDeUnaLineaNoLaParte) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("347.ADI"));
    ASSERT_EQ(import::EscribirLineasFijas(ruta, {QStringLiteral("PÉREZ\r\nŠ€\x85")}), QString());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("P\xC9REZ  S  \r\n"));
}

}  // namespace
}  // namespace tesmira::pruebas
