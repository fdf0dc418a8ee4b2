// The look-up files shipped in the program folder: their layouts, the province
// list against the agency's record design, and the codec round trip.
#include <gtest/gtest.h>

#include <map>

#include <QFile>
#include <QRegularExpression>

#include "platform/text/codec.h"
#include "support/datos_prueba.h"

namespace tesmira::pruebas {
namespace {

// The open check is non-fatal because a fatal assertion cannot be used in a function that returns
// a value. If the file does not open, the test is marked failed and an empty array comes back, so
// callers go on without data.
QByteArray bytes(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return f.readAll();
}

// Checks the raw bytes before decoding: the last line must be closed, and equal counts of CR LF
// and LF mean that no LF stands alone. The text is then decoded from Windows-1252, so the tests
// can count columns in characters.
QStringList lineas(const QString& nombre) {
    const QByteArray b = bytes(DatosPrueba::carpetaPrograma() + nombre);
    EXPECT_TRUE(b.endsWith("\r\n")) << nombre.toStdString();
    EXPECT_EQ(b.count("\r\n"), b.count('\n')) << nombre.toStdString() << ": every line ends in CR LF";
    return texto::dividirLineas(texto::desdeWindows1252(b));
}

TEST(FicherosConsulta, ProvincesAreTheFiftyTwoInOrder) {
    const QStringList l = lineas("PROVINCIAS.TAB");
    ASSERT_EQ(l.size(), 52);
    for (int i = 0; i < l.size(); ++i) {
        // Codes run from 01 without gaps, so the row index is the code minus one: Madrid, code 28,
        // is row 27.
        EXPECT_EQ(l[i].left(2), QString::asprintf("%02d", i + 1));
        EXPECT_EQ(l[i].mid(2, 1), "\t") << i + 1;
        EXPECT_FALSE(l[i].mid(3).trimmed().isEmpty()) << i + 1;
    }
    EXPECT_EQ(l[27], "28\tMADRID");
    EXPECT_EQ(l[14], "15\tCORUÑA, A");
}

// The province table of the agency's record design of model 190, as extracted
// (two pairs "NAME NN" a line, one name split over lines, page lines between).
TEST(FicherosConsulta, ProvincesMatchTheRecordDesignsTable) {
    const QStringList diseno =
        QString::fromUtf8(bytes(QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/consultas/provincias-190.txt"))
            .split('\n');
    std::map<int, QString> tabla;
    QString sinNumero;  // the last line of capitals without a number
    // Lazily takes non-digits as the name, then two digits that end a word, so a line of the form
    // "NAME 01 OTHER 02" gives two matches.
    static const QRegularExpression par(QStringLiteral("([^\\d]*?)\\s*(\\d{2})(?=\\s|$)"));
    for (const QString& linea : diseno) {
        const QString t = linea.trimmed();
        // Page lines must go before matching: in "Modelo 190" the pattern would match the last two
        // digits and add a key 90 to the table.
        if (t.isEmpty() || t.startsWith("#") || t.contains("Ejercicio") || t.contains("Modelo") || t.contains("POSICION"))
            continue;
        auto it = par.globalMatch(t);
        if (!it.hasNext()) {
            // Keeps a name whose code stands on a later line; a number found there without a name
            // of its own takes this one.
            if (t == t.toUpper() && !t.contains('(')) sinNumero = t;
            continue;
        }
        while (it.hasNext()) {
            const auto m = it.next();
            QString nombre = m.captured(1).trimmed();
            if (nombre.isEmpty()) nombre = sinNumero;
            if (nombre.endsWith('.')) nombre.chop(1);
            tabla[m.captured(2).toInt()] = nombre;
        }
    }
    tabla.erase(53);  // a special code of that design, no province
    ASSERT_EQ(tabla.size(), 52u);
    const QStringList l = lineas("PROVINCIAS.TAB");
    // Skips the two digits and the tab. A code missing from the table makes operator[] insert an
    // empty name, which shows up as a mismatch.
    for (const QString& linea : l) EXPECT_EQ(linea.mid(3), tabla[linea.left(2).toInt()]) << linea.toStdString();
}

TEST(FicherosConsulta, CountriesAreTwoCapitalsABlankAndANameInCapitals) {
    const QStringList l = lineas("PAISES.TXT");
    ASSERT_GT(l.size(), 200);
    static const QRegularExpression forma(QStringLiteral("^[A-Z]{2} \\S.*$"));
    for (const QString& linea : l) {
        EXPECT_TRUE(forma.match(linea).hasMatch()) << linea.toStdString();
        // The pattern leaves the case of the name open, so capitals are checked against an
        // upper-case copy.
        EXPECT_EQ(linea, linea.toUpper()) << linea.toStdString();
    }
    EXPECT_TRUE(l.contains("ES ESPAÑA"));
}

TEST(FicherosConsulta, TownsHaveFiveDigitCodesOfKnownProvinces) {
    const QStringList l = lineas("MUNICIPIOS.TAB");
    EXPECT_EQ(l.size(), 8131);
    EXPECT_TRUE(l.contains("28079 MADRID"));
    static const QRegularExpression forma(QStringLiteral("^(\\d{2})\\d{3} \\S"));
    for (const QString& linea : l) {
        const auto m = forma.match(linea);
        // Fatal, because the province number below is read from this match. For "28079 MADRID"
        // group 1 is 28.
        ASSERT_TRUE(m.hasMatch()) << linea.toStdString();
        const int p = m.captured(1).toInt();
        EXPECT_TRUE(p >= 1 && p <= 52) << linea.toStdString();
        EXPECT_EQ(linea, linea.toUpper()) << linea.toStdString();
    }
    const QStringList canarias = lineas("MUNICIPIOS_IGIC.TAB");
    EXPECT_EQ(canarias.size(), 88);
    for (const QString& linea : canarias) {
        EXPECT_TRUE(linea.startsWith("35") || linea.startsWith("38")) << linea.toStdString();
        EXPECT_TRUE(l.contains(linea));
    }
}

TEST(FicherosConsulta, HeadingsHaveASectionAFourColumnCodeAndADescription) {
    const QStringList l = lineas("EPIGRAFE.TAB");
    EXPECT_EQ(l.size(), 908);
    // One section digit, three digits, a digit or blank as the fourth code column, then the
    // description at once: "16441Comercio" is section 1, heading 6441.
    static const QRegularExpression forma(QStringLiteral("^[123]\\d{3}[\\d ]\\S"));
    std::map<QChar, int> secciones;
    for (const QString& linea : l) {
        EXPECT_TRUE(forma.match(linea).hasMatch()) << linea.toStdString();
        ++secciones[linea.at(0)];
    }
    // The three counts add up to 908, the size of the list, so no other section is present.
    EXPECT_EQ(secciones['1'], 754);
    EXPECT_EQ(secciones['2'], 122);
    EXPECT_EQ(secciones['3'], 32);
    EXPECT_TRUE(l.contains("16441Comercio al por menor de pan, pastelería, confitería y similares y de leche y productos lácteos."))
        << "a business heading";
}

// The VAT heading list holds the agency list's rows that have a heading, in its order:
// the key, a blank, the heading without its dot in four columns, the description.
TEST(FicherosConsulta, VatHeadingsAreTheAgencyListsRowsInOrder) {
    const QStringList fuente =
        QString::fromUtf8(bytes(QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/consultas/epigrafes-x-eedd.tsv"))
            .split('\n', Qt::SkipEmptyParts);
    QStringList esperado;
    for (qsizetype i = 1; i < fuente.size(); ++i) {
        const QStringList c = fuente[i].split('\t');
        ASSERT_EQ(c.size(), 4) << fuente[i].toStdString();
        const QString codigo = QString(c[2]).remove('.').trimmed();
        if (codigo.isEmpty()) continue;
        // With key A03 and heading 644.1 this builds "A03 6441" followed directly by the
        // description; a three-digit heading such as 011 gets a blank in the fourth column.
        esperado << c[1] + ' ' + codigo.leftJustified(4) + c[3].trimmed();
    }
    const QStringList l = lineas("EPIGRAFEIVA.TAB");
    EXPECT_EQ(l, esperado);

    struct Caso {
        qsizetype fila;
        const char* linea;
    } casos[] = {
        {0, "A02 011 Explotación extensiva de ganado bovino"},
        {1, "A05 011 Doctores y Licenciados en Ciencias Biológicas"},
        {2, "A04 011 Directores de cine y teatro"},
    };
    ASSERT_GT(l.size(), 3);
    for (const Caso& c : casos) EXPECT_EQ(l[c.fila], QString::fromUtf8(c.linea)) << c.fila;
    EXPECT_TRUE(l.contains("A01 8611Alquiler de viviendas"));
    EXPECT_TRUE(l.contains("A03 6441Comercio al por menor de pan, pastelería, confitería y similares y de leche y productos lácteos."));
    for (const QString& linea : l) EXPECT_FALSE(linea.startsWith('B') || linea.startsWith('C')) << linea.toStdString();
}

TEST(FicherosConsulta, FilesRoundTripTheCodec) {
    for (const char* n : {"PROVINCIAS.TAB", "PAISES.TXT", "MUNICIPIOS.TAB", "EPIGRAFE.TAB", "EPIGRAFEIVA.TAB"}) {
        const QByteArray b = bytes(DatosPrueba::carpetaPrograma() + n);
        const QString t = texto::desdeWindows1252(b);
        // U+FFFD would mark a byte that could not be decoded; comparing the re-encoded bytes then
        // catches a character that changes on the way back.
        EXPECT_FALSE(t.contains(QChar::ReplacementCharacter)) << n;
        EXPECT_EQ(texto::aWindows1252(t), b) << n;
    }
}

}  // namespace
}  // namespace tesmira::pruebas
