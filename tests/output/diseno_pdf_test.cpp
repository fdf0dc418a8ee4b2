// Layout files of the telematic returns: the stored bytes, sections and lines, the
// descriptors, and the refusal of a bad layout. The fixtures in
// tests/fixtures/disenos-pdf/ are small layouts written for these tests, each beside
// its readable form; no model's real layout is used here.
#include "output/diseno_pdf.h"

#include <string>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/text/codec.h"
#include "shell/ajustes.h"

namespace tesmira::output {
namespace {

// The trailing slash is needed: callers append file names directly, and the 303 test also hands
// this value over as the application path.
const QString kFixtures = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/disenos-pdf/");

// A file that cannot be opened gives the same empty array as an empty file, so a test that needs
// the bytes has to check that they are not empty.
QByteArray bytesDe(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The readable form with CR LF line breaks and no final one.
QString legible(const QString& nombre) {
    // Nothing here reports a missing fixture: its text comes out empty and the comparison in the
    // calling test fails instead.
    QString t = QString::fromUtf8(bytesDe(kFixtures + nombre));
    // Pairs are reduced to LF first, so that the last replacement cannot turn an existing CR LF
    // into CR CR LF. The result is the same whichever line breaks the fixture was checked out
    // with.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    // Final breaks are already gone at this point. One left over would add an empty last line, and
    // the section reader drops the last line, so the real closing line would then be read as a
    // field.
    return t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Joins with CR LF and adds none at the end, so the last string given is the last line of the last
// section, the one LeerHojaDiseno leaves unread.
QString lineas(std::initializer_list<const char*> ls) {
    QStringList l;
    for (const char* s : ls) l << QString::fromUtf8(s);
    return l.join(QStringLiteral("\r\n"));
}

// The letters around the code show that its neighbours stay untouched. The way back must give the
// code again and not the plain text: 0x05 between x and y expands to "x0y", and "x0y" is stored
// with 0x05, never with a literal zero.
TEST(ExpandirDisenoPdf, EachReservedByteGivesItsText) {
    const struct {
        char16_t codigo;
        const char* texto;
    } casos[] = {{0x01, "\r\n"}, {0x02, "[Página "}, {0x03, "]"}, {0x04, ";"}, {0x05, "0"},
                 {0x06, "a"},    {0x07, "e"},        {0x08, "i"}, {0x0E, "o"}, {0x0F, "u"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.codigo));
        const QString almacenado = QStringLiteral("x") + QChar(c.codigo) + QStringLiteral("y");
        const std::optional<QString> t = ExpandirDisenoPdf(almacenado);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(*t, QStringLiteral("x") + QString::fromUtf8(c.texto) + QStringLiteral("y"));
        EXPECT_EQ(CodificarDisenoPdf(*t), almacenado);
    }
}

// Raw tab, LF and CR are refused too, although the expanded text has line breaks: in the stored
// form a break has to come as 0x01. The position in the message counts from 1, so the character
// after "ab" is at 3.
TEST(ExpandirDisenoPdf, AnyOtherControlByteRefusesTheLayout) {
    for (char16_t c : {0x00, 0x09, 0x0A, 0x0D, 0x10, 0x1F, 0x7F, 0x81}) {
        SCOPED_TRACE(static_cast<int>(c));
        QString error;
        EXPECT_FALSE(ExpandirDisenoPdf(QStringLiteral("ab") + QChar(c) + QStringLiteral("cd"), &error).has_value());
        EXPECT_TRUE(error.contains(QStringLiteral("posición 3"))) << error.toStdString();
    }
}

// Goes from the stored file through LeerDisenoPdf and ExpandirDisenoPdf to the readable text, then
// back through CodificarDisenoPdf and the codec to the same bytes. A stored fixture must therefore
// end without a line break, because LeerDisenoPdf drops it and the final comparison would come out
// short.
TEST(ExpandirDisenoPdf, StoredFixtureMatchesItsReadableFormBothWays) {
    for (const auto& [almacenado, texto] : {std::pair{"PRUEBA_Pdf", "prueba.txt"}, std::pair{"2024/303H_Pdf", "303H.txt"},
                                            std::pair{"2024/303_Pdf", "303.txt"}}) {
        SCOPED_TRACE(almacenado);
        const QByteArray bytes = bytesDe(kFixtures + QString::fromUtf8(almacenado));
        ASSERT_FALSE(bytes.isEmpty());
        const std::optional<QString> leido = LeerDisenoPdf(kFixtures + QString::fromUtf8(almacenado));
        ASSERT_TRUE(leido.has_value());
        const std::optional<QString> expandido = ExpandirDisenoPdf(*leido);
        ASSERT_TRUE(expandido.has_value());
        EXPECT_EQ(*expandido, legible(QString::fromUtf8(texto)));
        const std::optional<QString> codificado = CodificarDisenoPdf(*expandido);
        ASSERT_TRUE(codificado.has_value());
        EXPECT_EQ(texto::aWindows1252(*codificado), bytes);
    }
}

// Only the pair CR LF has a stored code, so a lone LF cannot be encoded, and U+4E2D has no place
// in Windows-1252. Either one makes the whole text fail; no character is replaced or skipped.
TEST(CodificarDisenoPdf, RefusesLoneLineFeedsAndCharactersOutsideTheCodec) {
    EXPECT_FALSE(CodificarDisenoPdf(QStringLiteral("[Hoja 1]\nFin")).has_value());
    EXPECT_FALSE(CodificarDisenoPdf(QStringLiteral("[Hoja 1]\r\nNombre \u4E2D=1")).has_value());
    EXPECT_TRUE(CodificarDisenoPdf(QStringLiteral("[Hoja 1]\r\nFin")).has_value());
}

// The section starts right after the first opener. An empty closer, or one that does not occur,
// lets it run to the end of the text, and a missing opener gives an empty string. In the first
// case the text between "[A]" and the next "[" is "  uno  ", trimmed to "uno".
TEST(ExtraerSeccion, FirstOpenerUpToCloserOrEndTrimmed) {
    const struct {
        const char *texto, *apertura, *cierre, *esperado;
    } casos[] = {
        {"x[A]  uno  [B] dos", "[A]", "[", "uno"},
        {"x[A]  uno  [B] dos [A] tres", "[A]", "", "uno  [B] dos [A] tres"},
        {"x[A] uno", "[A]", "[B]", "uno"},
        {"x[A] uno", "[C]", "", ""},
        {"[A]\r\n uno\r\n", "[A]", "[", "\r\n uno\r\n"},  // only blanks are trimmed
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ExtraerSeccion(QString::fromUtf8(c.texto), QString::fromUtf8(c.apertura), QString::fromUtf8(c.cierre)),
                  QString::fromUtf8(c.esperado));
    }
}

// The heading has to be matched with its closing bracket. A search for "Hoja 1" alone would stop
// at "[Hoja 11]", which comes first in the fixture, and page 1 would get the field Undecima.
TEST(LeerHojaDiseno, PageOneNeverReadsPageElevenAndTheLastLineIsNotRead) {
    const QString texto = legible(QStringLiteral("prueba.txt"));  // [Hoja 11] stands before [Hoja 1]
    ParesHoja uno, once, dos;
    ASSERT_TRUE(LeerHojaDiseno(texto, CabeceraHoja(1), uno));
    ASSERT_TRUE(LeerHojaDiseno(texto, CabeceraHoja(11), once));
    ASSERT_TRUE(LeerHojaDiseno(texto, CabeceraHoja(2), dos));
    EXPECT_EQ(uno.nombres, (QStringList{"Nif", "Importe", "Omitido"}));
    // The value is everything after the equals sign, commas included; cutting it into attributes
    // is a later step. The comma at its end counts, as it stands for an empty fifteenth attribute.
    EXPECT_EQ(uno.valores[1], QStringLiteral("8,0,0,,N,30,,0,0,0,,,10,17,"));
    EXPECT_EQ(once.nombres, QStringList{"Undecima"});
    // The last section runs to the end of the text; its last line is a field, unread.
    EXPECT_EQ(dos.nombres, QStringList{"Periodo"});
}

// The false result tells an absent section from an empty one, and the earlier entries must survive
// it: the pairs are not cleared before the section is found.
TEST(LeerHojaDiseno, MissingSectionLeavesThePairsAsTheyWere) {
    ParesHoja pares;
    pares.nombres << QStringLiteral("antes");
    pares.valores << QStringLiteral("1");
    EXPECT_FALSE(LeerHojaDiseno(legible(QStringLiteral("prueba.txt")), CabeceraHoja(3), pares));
    EXPECT_EQ(pares.nombres, QStringList{"antes"});
    EXPECT_EQ(pares.valores, QStringList{"1"});
}

// Names and values are parallel lists, so a line without an equals sign still takes one place in
// both and later entries keep their index. The cut is at the first equals sign, which leaves "x=y"
// as the value of b, and the blanks around a line are dropped.
TEST(LeerHojaDiseno, LineWithoutEqualsGivesEmptyEntriesInItsColumn) {
    ParesHoja pares;
    // The text begins without the opening bracket and is still found, so the heading that
    // CabeceraHoja gives does not include it.
    ASSERT_TRUE(LeerHojaDiseno(lineas({"Hoja 1]", "  a=1,2  ", "suelta", "b=x=y", "Fin"}), CabeceraHoja(1), pares));
    EXPECT_EQ(pares.nombres, (QStringList{"a", "", "b"}));
    EXPECT_EQ(pares.valores, (QStringList{"1,2", "", "x=y"}));
}

// Pieces overwrite the list from the given index, and the list always ends with one empty entry at
// the returned index. With ",," from 1, "p" stays, three empty pieces go to 1, 2 and 3, and the
// result is 4. From 3, the gap at 2 is filled with an empty entry. An empty text has no pieces at
// all, so it returns the starting index.
TEST(TrocearLista, PiecesFromTheFirstIndexAndTheIndexAfterThem) {
    const struct {
        const char* texto;
        int primero;
        int siguiente;
        QStringList lista;  // the list afterwards, from ["p", "q"]
    } casos[] = {
        {"a,b,c", 0, 3, {"a", "b", "c", ""}},
        {"", 0, 0, {""}},
        {"a,", 0, 2, {"a", "", ""}},
        {",,", 1, 4, {"p", "", "", "", ""}},
        {"x", 3, 4, {"p", "q", "", "x", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QStringList lista{"p", "q"};
        EXPECT_EQ(TrocearLista(QString::fromUtf8(c.texto), QLatin1Char(','), lista, c.primero), c.siguiente);
        EXPECT_EQ(lista, c.lista);
        // The first call has changed its list, so PartirTexto gets a fresh one to be held to the
        // same results.
        QStringList otra{"p", "q"};
        EXPECT_EQ(PartirTexto(QString::fromUtf8(c.texto), QLatin1Char(','), otra, c.primero), c.siguiente);
        EXPECT_EQ(otra, c.lista);
    }
}

// Blanks and points go wherever they stand, inside the text as well as at its ends, while the
// hyphen stays.
TEST(QuitarBlancosYPuntos, RemovesBothUnderEitherName) {
    EXPECT_EQ(QuitarBlancosYPuntos(QStringLiteral(" B-12.345 .678 ")), QStringLiteral("B-12345678"));
    EXPECT_EQ(QuitarBlancosPuntos(QStringLiteral("A. B")), QStringLiteral("AB"));
}

TEST(CargarDisenoPdf, FillsEachPagesDescriptorsFromItsSection) {
    // The numbers are the record lengths of pages 1 and 2. Importe starts at 10 with length 17, so
    // it ends at 10 + 17 - 1 = 26, exactly the last position page 1 allows.
    const CargaDiseno c = CargarDisenoPdfDe(kFixtures + QStringLiteral("PRUEBA_Pdf"), PaginasPropias({26, 10}));
    ASSERT_TRUE(c.cargado()) << c.error.toStdString();
    EXPECT_EQ(c.fichero, QStringLiteral("PRUEBA_Pdf"));
    const TablaDiseno& t = c.tabla;
    // The table has its full number of rows however few fields a section holds. Rows are counted
    // from 0 and pages from 1, and a row with Marca 0 is past the end of the page's list.
    EXPECT_EQ(t.filas(), kUltimaFilaDiseno + 1);
    EXPECT_EQ(t.paginas(), 2);

    // Attribute n is attribute n of the line, counted from 1 (and n - 1 from 0); the
    // blank second one reads 0 and the texts keep their blanks.
    const QStringList escritos = QStringLiteral("7,0,3,A003,A,1,Dato libre,9,0,1,a;b, texto con blanco ,1,9,2").split(',');
    const CampoDiseno& nif = t(0, 1);
    for (int n = 1; n <= CampoDiseno::kAtributos; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(nif.atributo(n), escritos[n - 1]);
        EXPECT_EQ(nif.atributoDesdeCero(n - 1), escritos[n - 1]);
    }
    EXPECT_EQ(nif.Marca, 7);
    EXPECT_EQ(nif.Reservado1, 0);
    EXPECT_EQ(nif.CodigoOrigen, QStringLiteral("A003"));
    EXPECT_EQ(nif.CasillaAuxiliar, 1);
    EXPECT_EQ(nif.ValorLiteral, QStringLiteral(" texto con blanco "));
    EXPECT_EQ(nif.Inicio, 1);
    EXPECT_EQ(nif.Longitud, 9);
    EXPECT_EQ(nif.HojaOrigen, QStringLiteral("2"));

    EXPECT_EQ(t(1, 1).Casilla, 30);
    EXPECT_EQ(t(1, 1).HojaOrigen, QString());
    // A field marked to be left out still takes its row, so the rows follow the lines of the
    // section one to one.
    EXPECT_EQ(t(2, 1).Omitir, 1);
    EXPECT_EQ(t(3, 1).Marca, 0);  // the section's closing line ends the list
    EXPECT_EQ(t(0, 2).CodigoOrigen, QStringLiteral("Mes"));
    EXPECT_EQ(t(1, 2).Marca, 0);  // a field on the section's last line is not read
    EXPECT_EQ(t(1, 2).Casilla, 0);
    // Index 0 is a valid page to ask for, but no section fills it, so it keeps its zeros.
    EXPECT_EQ(t(0, 0).Marca, 0);
}

// A layout built from lines, stored as the build stores it.
QString grabar(const QTemporaryDir& dir, const QString& expandido) {
    // The error messages quote this name, and the refusal test looks for it. The path is good only
    // while the caller's temporary directory lives.
    const QString ruta = dir.filePath(QStringLiteral("MAL_Pdf"));
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const std::optional<QString> codificado = CodificarDisenoPdf(expandido);
    // A text the encoder refuses is written in its expanded form, so there is still a file for the
    // loader to judge.
    f.write(codificado ? texto::aWindows1252(*codificado) : texto::aWindows1252(expandido));
    return ruta;
}

// Each bad case departs from a loading layout in one point, so the reason can only come from
// there. In the record case the field starts at 12 with length 10 and ends at 21, past 20. Lines
// are counted from 1 after the heading, and blank ones count. A line without an equals sign, which
// LeerHojaDiseno accepts, is refused here. A section with no fields loads.
TEST(CargarDisenoPdf, RefusesABadLayoutWhole) {
    // Fifteen attributes, the last one empty after the final comma; start 1 and length 10 fit a
    // record of 20.
    const char* bien = "a=1,0,0,,N,1,,0,0,0,,,1,10,";
    const struct {
        QString texto;
        const char* motivo;  // nullptr: loads
    } casos[] = {
        {lineas({"[Hoja 1]", bien, "Fin", "[Hoja 2]", bien, "Fin"}), nullptr},
        {lineas({"[Hoja 1]", "a=1,0,0,,N,1,,0,0,0,,,1,10", "Fin", "[Hoja 2]", bien, "Fin"}), "14 atributos"},
        {lineas({"[Hoja 1]", "a=1,0,0,,N,1,,0,0,0,,,1,10,,", "Fin", "[Hoja 2]", bien, "Fin"}), "16 atributos"},
        {lineas({"[Hoja 1]", "a= ,0,0,,N,1,,0,0,0,,,1,10,", "Fin", "[Hoja 2]", bien, "Fin"}), "primer atributo"},
        {lineas({"[Hoja 1]", "a=1,0,0,,N,1x,,0,0,0,,,1,10,", "Fin", "[Hoja 2]", bien, "Fin"}), "atributo 6"},
        {lineas({"[Hoja 1]", "a=1,0,0,,N,1,,0,0,0,,,uno,10,", "Fin", "[Hoja 2]", bien, "Fin"}), "atributo 13"},
        {lineas({"[Hoja 1]", bien, "sin igual", "Fin", "[Hoja 2]", bien, "Fin"}), "línea 2 de la sección [Hoja 1]"},
        {lineas({"[Hoja 1]", bien, "", "Fin", "[Hoja 2]", bien, "Fin"}), "línea 2 de la sección [Hoja 1]"},
        {lineas({"[Hoja 1]", bien, "Fin", "[Hoja 2]", "a=1,0,0,,N,1,,0,0,0,,,12,10,", "Fin"}), "registro de 20"},
        {lineas({"[Hoja 1]", bien, "Fin", "[Hoja 3]", bien, "Fin"}), "falta la sección [Hoja 2]"},
        {lineas({"[Hoja 1]", bien, "Fin", "[Hoja 2]", "Fin"}), nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        QTemporaryDir dir;
        const CargaDiseno carga = CargarDisenoPdfDe(grabar(dir, c.texto), PaginasPropias({20, 20}));
        if (!c.motivo) {
            EXPECT_TRUE(carga.cargado()) << carga.error.toStdString();
            continue;
        }
        EXPECT_EQ(carga.estado, CargaDiseno::Estado::Erroneo);
        EXPECT_EQ(carga.tabla.paginas(), 0);  // nothing of it is kept
        const QString motivo = QString::fromUtf8(c.motivo);
        EXPECT_TRUE(carga.error.startsWith(QStringLiteral("El fichero de diseño MAL_Pdf no es válido: ")))
            << carga.error.toStdString();
        EXPECT_TRUE(carga.error.contains(motivo)) << carga.error.toStdString();
    }
}

// The file loads before the byte is added, so the refusal is due to that byte alone. It lands
// after "Fin", on a line no field is read from, and still spoils the layout, because the whole
// text is expanded before any section is looked at.
TEST(CargarDisenoPdf, RefusesAStrayControlByte) {
    QTemporaryDir dir;
    const QString ruta = grabar(dir, lineas({"[Hoja 1]", "a=1,0,0,,N,1,,0,0,0,,,1,10,", "Fin"}));
    ASSERT_TRUE(CargarDisenoPdfDe(ruta, PaginasPropias({20})).cargado());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\x10");
    // Closing writes out the buffered byte; the loader opens the file by its path and would
    // otherwise miss it.
    f.close();
    const CargaDiseno c = CargarDisenoPdfDe(ruta, PaginasPropias({20}));
    EXPECT_EQ(c.estado, CargaDiseno::Estado::Erroneo);
    EXPECT_TRUE(c.error.contains(QStringLiteral("0x10"))) << c.error.toStdString();
}

// A raw final break would be refused by ExpandirDisenoPdf as a control character, so it has to be
// dropped on reading, whether CR LF or LF. The result is otherwise still in stored form: 0x06
// comes back as it is, not as "a".
TEST(LeerDisenoPdf, AFinalLineBreakIsNotPartOfTheLayout) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("X_Pdf"));
    for (const QByteArray& fin : {QByteArray("\r\n"), QByteArray("\n")}) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Hoj\x06 1\x03\x01Fin") + fin);
        f.close();
        EXPECT_EQ(LeerDisenoPdf(ruta), QString::fromLatin1("[Hoj\x06 1\x03\x01Fin"));
    }
    EXPECT_FALSE(LeerDisenoPdf(dir.filePath(QStringLiteral("otro_Pdf"))).has_value());
}

// Each pair is a section number and a record length, and its place in the list is the page. Pages
// 1 to 3 all read section 1, so sections 2 and 3 need not exist in the file.
TEST(CargarDisenoPdf, OneSectionMayServeSeveralPages) {
    QTemporaryDir dir;
    const QString ruta = grabar(dir, lineas({"[Hoja 1]", "a=1,0,0,,N,4,,0,0,0,,,1,10,", "Fin", "[Hoja 4]",
                                             "b=1,0,0,,N,9,,0,0,0,,,1,5,", "Fin"}));
    const CargaDiseno c = CargarDisenoPdfDe(ruta, {{1, 20}, {1, 20}, {1, 20}, {4, 20}}, kUltimaFilaDisenoInformativas);
    ASSERT_TRUE(c.cargado()) << c.error.toStdString();
    EXPECT_EQ(c.tabla.filas(), kUltimaFilaDisenoInformativas + 1);
    for (int p : {1, 2, 3}) EXPECT_EQ(c.tabla(0, p).Casilla, 4);
    EXPECT_EQ(c.tabla(0, 4).Casilla, 9);
}

// The file name is filled in even when there is no such file, so that the caller can say which one
// is missing.
TEST(CargarDisenoPdf, MissingFileIsToldApartFromABadOne) {
    QTemporaryDir dir;
    const CargaDiseno c = CargarDisenoPdfDe(dir.filePath(QStringLiteral("111_Pdf")), PaginasPropias({10}));
    EXPECT_EQ(c.estado, CargaDiseno::Estado::FaltaFichero);
    EXPECT_EQ(c.fichero, QStringLiteral("111_Pdf"));
}

TEST(CargarDisenoPdf, PicksThe303FileByPeriod) {
    // The application path is a global shared by the whole test program; it is put back on the
    // last line for the tests that follow.
    const QString antes = shell::PathAplicacion;
    shell::PathAplicacion = kFixtures;
    const struct {
        const char* periodo;
        const char* fichero;
        int casilla;  // box of the file's only field
    } casos[] = {{"05", "303H_Pdf", 1}, {"2T", "303H_Pdf", 1}, {"1", "303H_Pdf", 1},
                 {"09", "303_Pdf", 2},  {"3T", "303_Pdf", 2},  {"4", "303_Pdf", 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.periodo);
        const CargaDiseno carga = CargarDisenoPdf(QStringLiteral("303"), QString::fromUtf8(c.periodo), PaginasPropias({17}));
        ASSERT_TRUE(carga.cargado()) << carga.error.toStdString();
        EXPECT_EQ(carga.fichero, QString::fromUtf8(c.fichero));
        // The two fixtures hold different boxes, which proves that the content came from the right
        // file and not just the name. A bare digit is a quarter: "4" picks the later file, where
        // month 4 would pick the earlier one.
        EXPECT_EQ(carga.tabla(0, 1).Casilla, c.casilla);
    }
    // A period that is neither a month nor a quarter makes the 303 load a bad one, while a model
    // without a file is reported as missing.
    const CargaDiseno anual = CargarDisenoPdf(QStringLiteral("303"), QStringLiteral("A"), PaginasPropias({17}));
    EXPECT_EQ(anual.estado, CargaDiseno::Estado::Erroneo);
    EXPECT_EQ(CargarDisenoPdf(QStringLiteral("111"), QStringLiteral("2T"), PaginasPropias({17})).estado,
              CargaDiseno::Estado::FaltaFichero);
    shell::PathAplicacion = antes;
}

// The change falls between months 08 and 09, and between the second and third quarters, so it is
// not a split into half years. A month such as 13 gives an empty name for 303.
TEST(NombreDisenoPdf, OnlyModel303DependsOnThePeriod) {
    EXPECT_EQ(NombreDisenoPdf(QStringLiteral("111"), QStringLiteral("2T")), QStringLiteral("111_Pdf"));
    EXPECT_EQ(NombreDisenoPdf(QStringLiteral("390"), QStringLiteral("A")), QStringLiteral("390_Pdf"));
    EXPECT_EQ(NombreDisenoPdf(QStringLiteral("303"), QStringLiteral("08")), QStringLiteral("303H_Pdf"));
    EXPECT_EQ(NombreDisenoPdf(QStringLiteral("303"), QStringLiteral("12")), QStringLiteral("303_Pdf"));
    EXPECT_EQ(NombreDisenoPdf(QStringLiteral("303"), QStringLiteral("13")), QString());
}

}  // namespace
}  // namespace tesmira::output
