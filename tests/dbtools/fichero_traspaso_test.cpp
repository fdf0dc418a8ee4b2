/*
 * Checks that the rows of one taxpayer can leave the shared databases as a .QOR text file and come
 * back unchanged in another pair of databases. The first tests take the layers one by one: the
 * character substitution, the text form of each field type, the escapes and the rules for codes.
 * Those on the fixture then run the whole path, from rows inserted in shell::DbGen and
 * shell::DbApl, through TraspasoMdbAsc and a file under destino, to TraspasoAscMdbCodigo and a row
 * by row comparison. Dialogs are scripted, so the expected messages are queued before the call
 * that shows them.
 */
#include "dbtools/fichero_traspaso.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

#include "dbtools/contribuyente_completo.h"
#include "dbtools/traspaso_codigos.h"
#include "platform/text/codec.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/hogar_temporal.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::dbtools;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::pruebas::Respuesta;
using tesmira::pruebas::insertar;

namespace {

// A file that cannot be opened gives an empty array, so a missing export shows up as a failed
// comparison of its contents.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// The file carries a null text as one blank and a null number as 0, as the
// program fills every row before it is stored.
bool mismoValor(const db::Value& antes, const db::Value& despues) {
    // The tolerance runs one way only: a value that was not null must come back equal, and only a
    // null may come back as its filler.
    if (antes == despues) return true;
    if (!antes.isNull()) return false;
    if (despues.kind() == db::Value::Kind::Text) return despues.toString() == " ";
    // Dates are left out because they have an empty form in the file: a null date must come back
    // null and so has to pass the equality above. For the numeric kinds a null before and 0 after
    // count as the same.
    return despues.kind() != db::Value::Kind::Date && despues.kind() != db::Value::Kind::DateTime &&
           !despues.isNull() && despues.toDouble() == 0;
}
QByteArray huella(const QString& ruta) { return QCryptographicHash::hash(leer(ruta), QCryptographicHash::Sha256); }

// These conditions are what make the substitution reversible. A new pair must have a one-byte
// substitute that no other pair uses and no source contains, or two different lines could end up
// as the same bytes.
TEST(ParesSustitucion, TreceParesDeDosCaracteresPrimeroYSustitutosNuevos) {
    const auto& pares = ParesSustitucion();
    QStringList origenes;
    for (const auto& p : pares) origenes << p.first;
    for (size_t i = 0; i < pares.size(); ++i) {
        const auto& [origen, sustituto] = pares[i];
        SCOPED_TRACE(origen.toStdString());
        // The two-character sources hold the first four places. With replacements made in table
        // order, a single letter replaced earlier would break up a pair before it was looked for.
        EXPECT_EQ(origen.size(), i < 4 ? 2 : 1);
        ASSERT_EQ(sustituto.size(), 1);
        ASSERT_TRUE(texto::representableEnWindows1252(sustituto));
        // The cast matters where char is signed: the byte 0xA4 would otherwise read as -92 and
        // fail the test for 128 or more.
        EXPECT_GE(static_cast<unsigned char>(texto::aWindows1252(sustituto)[0]), 128);
        // A substitute found inside a source could be replaced a second time by a later pair, and
        // the way back would no longer give the first text.
        for (const QString& o : origenes) EXPECT_FALSE(o.contains(sustituto));
        // The lines themselves carry these two.
        EXPECT_NE(sustituto, QStringLiteral("\u00A6"));
        EXPECT_NE(sustituto, QStringLiteral("\u00B7"));
        for (size_t j = 0; j < i; ++j) EXPECT_NE(pares[j].second, sustituto);
    }
}

TEST(ParesSustitucion, IdaYVueltaDeLineasSinSustitutos) {
    const QString lineas[] = {"08-12|A01|de la casa|0,5||", "00-N\u00B7Contador|A\u00B7Codigo|M\u00B7Notas",
                              "desde los des esos", "ñ€ áéíóú ]\u00A6[ ]:[ 1001", ""};
    for (const QString& l : lineas) {
        EXPECT_EQ(DesencriptarASC(EncriptarASC(l)), l) << l.toStdString();
        // An empty line stays empty, so it is compared with "x" to let the inequality hold. Every
        // other line here must really change.
        EXPECT_NE(EncriptarASC(l), l.isEmpty() ? "x" : l);
    }
    // A substitute held before turns into its source.
    EXPECT_EQ(DesencriptarASC(EncriptarASC(QStringLiteral("x\u00A5"))), "x0");
}

// The thirteen replacements made one after another over the whole line.
QString sustituirUnaTrasOtra(QString s, bool inversa) {
    // Both directions walk the table from first to last; only the roles of source and substitute
    // are exchanged.
    for (const auto& [o, t] : ParesSustitucion()) s.replace(inversa ? t : o, inversa ? o : t);
    return s;
}

TEST(ParesSustitucion, UnaPasadaEsLoMismoQueTreceSeguidas) {
    // The alphabet is made of letters that occur in the sources, a few that do not, and all the
    // substitutes, so that sources overlap or touch often and the order of the replacements shows
    // in the result.
    QString alfabeto = "dlaoesn01i |xz";
    for (const auto& p : ParesSustitucion()) alfabeto += p.second;
    // A fixed seed gives the same 3000 lines on each run, so a failure can be repeated. The
    // unsigned product simply wraps at 32 bits.
    quint32 semilla = 12345;
    for (int caso = 0; caso < 3000; ++caso) {
        QString l;
        // Lengths run from 0 to 39, 75 lines of each, and so include the empty line.
        for (int i = 0; i < caso % 40; ++i) {
            semilla = semilla * 1103515245u + 12345u;
            // The upper 16 bits are used because the low bits of this kind of generator repeat
            // after very short cycles.
            l += alfabeto[(semilla >> 16) % alfabeto.size()];
        }
        ASSERT_EQ(EncriptarASC(l), sustituirUnaTrasOtra(l, false)) << l.toStdString();
        ASSERT_EQ(DesencriptarASC(l), sustituirUnaTrasOtra(l, true)) << l.toStdString();
    }
}

TEST(ValorDelCampo, FormaFijaSinImportarElLocale) {
    // This locale writes a decimal point and groups thousands with commas, so an expected
    // "1234567,125" can only come out if the conversion ignores the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using T = db::FieldType;
    struct Caso { db::Value v; T tipo; const char* texto; };
    // Currency is built from ten-thousandths, so -12345678 is written -1234,5678. A time of
    // midnight is dropped from a date. In texts a special character becomes its hexadecimal byte
    // between ] and [, and CR LF becomes ]:[. A ] of the text is therefore escaped too: x]:[y goes
    // out as x]5D[:[y and cannot be taken for a line break.
    const Caso casos[] = {
        {db::Value(), T::Long, "0"},
        {db::Value(), T::DateTime, ""},
        {db::Value(), T::Text, " "},
        {db::Value(), T::Memo, " "},
        {db::Value(1234567), T::Long, "1234567"},
        {db::Value(true), T::YesNo, "-1"},
        {db::Value(Moneda::desdeDiezmilesimas(-12345678)), T::Currency, "-1234,5678"},
        {db::Value(Moneda::desdeEntero(1500)), T::Currency, "1500"},
        {db::Value(0.12345), T::Double, "0,12345"},
        {db::Value(1234567.125), T::Double, "1234567,125"},
        {db::Value(QDate(2024, 2, 29)), T::DateTime, "29/02/2024"},
        {db::Value(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7))), T::DateTime, "05/03/2024 13:45:07"},
        {db::Value(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), T::DateTime, "05/03/2024"},
        {db::Value("a|b\r\nc"), T::Memo, "a]7C[b]:[c"},
        {db::Value("x]:[y ¯™"), T::Text, "x]5D[:[y ]AF[]99["},
        {db::Value("ñ€"), T::Text, "ñ€"},
    };
    for (const Caso& c : casos) EXPECT_EQ(ValorDelCampo(c.v, c.tipo), QString::fromUtf8(c.texto)) << c.texto;
    // The default locale belongs to the whole process and has to be put back for the tests that
    // follow. The loop above uses EXPECT, which does not leave the function, so a failed case
    // still reaches this line.
    QLocale::setDefault(QLocale::system());
}

TEST(LeerValorCampo, LoQueElCampoAdmiteYLoQueNo) {
    using T = db::FieldType;
    const QString N = "N\u00B7", F = "F\u00B7", A = "A\u00B7", M = "M\u00B7";
    struct Caso { QString texto, marca; db::FieldDef def; std::optional<db::Value> esperado; };
    // An empty field means 0, a null date or one blank, according to its type. Numbers must fit
    // the column: 3000000000 is over the 2147483647 of a Long and 256 over the 255 of a Byte. The
    // width of a text counts after the escapes are undone: a]7C[b has six characters but gives the
    // three of a|b, which fit in 5. Escapes in lower case or left open are refused, not kept as
    // text.
    const Caso casos[] = {
        {"", N, db::FieldDef("x", T::Long), db::Value(0)},
        {"-7", N, db::FieldDef("x", T::Long), db::Value(-7)},
        {"1,5", N, db::FieldDef("x", T::Long), std::nullopt},
        {"3000000000", N, db::FieldDef("x", T::Long), std::nullopt},
        {"256", N, db::FieldDef("x", T::Byte), std::nullopt},
        {"1.5", N, db::FieldDef("x", T::Currency), std::nullopt},
        {"abc", N, db::FieldDef("x", T::Double), std::nullopt},
        {"-1234,5678", N, db::FieldDef("x", T::Currency), db::Value(Moneda::desdeDiezmilesimas(-12345678))},
        {"0,12345", N, db::FieldDef("x", T::Double), db::Value(0.12345)},
        {"-1", N, db::FieldDef("x", T::YesNo), db::Value(true)},
        {"", F, db::FieldDef("x", T::DateTime), db::Value()},
        {"29/02/2024", F, db::FieldDef("x", T::DateTime), db::Value(QDate(2024, 2, 29))},
        {"05/03/2024 13:45:07", F, db::FieldDef("x", T::DateTime),
         db::Value(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7)))},
        {"31/02/2024", F, db::FieldDef("x", T::DateTime), std::nullopt},
        {"2024-03-05", F, db::FieldDef("x", T::DateTime), std::nullopt},
        {"", A, db::FieldDef("x", T::Text, 5), db::Value(" ")},
        {"abcdef", A, db::FieldDef("x", T::Text, 5), std::nullopt},
        {"a]7C[b", A, db::FieldDef("x", T::Text, 5), db::Value("a|b")},
        {"a]7c[b", A, db::FieldDef("x", T::Text, 5), std::nullopt},
        {"a]7C", A, db::FieldDef("x", T::Text, 5), std::nullopt},
        {"a]b", A, db::FieldDef("x", T::Text, 5), std::nullopt},
        {"x]:[y", M, db::FieldDef("x", T::Memo), db::Value("x\r\ny")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const auto v = LeerValorCampo(c.texto, c.marca, c.def);
        // This has to stop the case on a mismatch, since the next line reads the expected value
        // whenever v has one.
        ASSERT_EQ(v.has_value(), c.esperado.has_value());
        if (v) { EXPECT_TRUE(*v == *c.esperado); }
    }
}

// A text through the file's line form: escaped, in a value line, substituted,
// as bytes, and back.
QString porLaLinea(const QString& texto, QByteArray* bytes = nullptr) {
    // The prefix and the second field surround the text as in a real row. A | left unescaped would
    // end the field early, and section would return a shortened text.
    const QByteArray b = texto::aWindows1252(EncriptarASC("08-" + EscaparTexto(texto) + "|x"));
    if (bytes) *bytes = b;
    const QString linea = DesencriptarASC(texto::desdeWindows1252(b));
    const auto valor = DesescaparTexto(linea.mid(3).section('|', 0, 0));
    // A refused escape comes back as a visible marker, so the comparison in the caller fails with
    // a readable message.
    return valor ? *valor : QStringLiteral("<mal escapado>");
}

TEST(EscaparTexto, IdaYVueltaDeLosDoscientosCincuentaYSeisBytes) {
    // The escapes are tested on all the byte values, including control codes and bytes that
    // Windows-1252 leaves undefined, although TextoTraspasable refuses those for an export.
    QByteArray todos;
    for (int b = 0; b < 256; ++b) todos += char(b);
    const QString juntos = texto::desdeWindows1252(todos);
    for (int b = 0; b < 256; ++b) {
        const QString c = texto::desdeWindows1252(QByteArray(1, char(b)));
        // Beside the sources of the substitution and the escapes' own signs.
        for (const QString& t : {c, "a" + c + "e", c + c + "]:[", "de" + c + "la|" + c, "]" + c + "[", c + "\r\n" + c}) {
            QByteArray bytes;
            ASSERT_EQ(porLaLinea(t, &bytes), t) << "byte " << b;
            // The line stays one line with no control byte in it.
            for (char x : bytes) ASSERT_GE(static_cast<unsigned char>(x), 0x20) << "byte " << b;
        }
    }
    // The joined text puts each byte beside its successor, and doubling it also puts 0xFF before
    // 0x00.
    EXPECT_EQ(porLaLinea(juntos), juntos);
    EXPECT_EQ(porLaLinea(juntos + juntos), juntos + juntos);
}

TEST(TextoTraspasable, LoQueElFicheroNoLleva) {
    for (int b = 0; b < 256; ++b) {
        const QString c = texto::desdeWindows1252(QByteArray(1, char(b)));
        // Windows-1252 assigns no character to these five bytes.
        const bool indefinido = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        const bool salto = b == '\r' || b == '\n';
        // The second argument tells whether line breaks are allowed, as in a memo. Every other
        // control character below 0x20 is refused either way: a tab fails with both false and
        // true.
        EXPECT_EQ(TextoTraspasable("x" + c, false), b >= 0x20 && !indefinido) << b;
        EXPECT_EQ(TextoTraspasable("x" + c, true), (b >= 0x20 || salto) && !indefinido) << b;
    }
    EXPECT_FALSE(TextoTraspasable(QString::fromUtf8("Łódź"), false));
    // Characters that serve as substitutes, and even the escape sign ]:[ itself, are allowed in a
    // text because EscaparTexto protects them.
    EXPECT_TRUE(TextoTraspasable(QString::fromUtf8("ACME™ ¾ ‰ ¹ … ¯ ]:[ €"), false));
}

TEST(CodigoValido, SoloLoQuePuedeNombrarUnFichero) {
    // The code becomes the name of the file, so it may not be empty or hold path separators or
    // control characters. Nine characters pass and ten do not.
    for (const char* c : {"A01", "123456789", "Ñ-1"}) EXPECT_TRUE(CodigoValido(QString::fromUtf8(c))) << c;
    for (const char* c : {"", "1234567890", "../x", "a/b", "a\\b", "a\tb", "a\nb"})
        EXPECT_FALSE(CodigoValido(QString::fromUtf8(c))) << c;
}

// The shared databases open on a data folder of the test's own.
class TraspasoTest : public ::testing::Test {
protected:
    // The paths are globals that must be set before the databases are created and opened, and
    // AbrirBDs answers -1 when it succeeds. The folder destino is only named here: an export
    // creates it, and tests that need a file in it beforehand call mkpath themselves.
    void SetUp() override {
        shell::PathAplicacion = hogar.programa();
        shell::PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(shell::CrearPathDatos(shell::PathDatos));
        ASSERT_EQ(shell::AbrirBDs(), -1);
        destino = hogar.raiz() + "QOR/";
    }
    // The shared databases are closed here, while hogar still exists; the members are destroyed
    // only after TearDown.
    void TearDown() override {
        shell::CerrarBDs();
        shell::CerrarBDTemp();
    }
    HogarTemporal hogar;
    DialogosGuion guion;
    // It must stay declared after guion, which it refers to: members are built in this order and
    // destroyed in the reverse one.
    InstalarDialogos instalado{guion};
    QString destino;
};

TEST_F(TraspasoTest, BytesDelFicheroDeUnContribuyentePequeno) {
    insertar(*shell::DbGen, "Contribuyentes",
             {{"Codigo", "X1"}, {"Apellido1", "Peña"}, {"Apellido2", "Núñez"}, {"Nombre", "Ana"}, {"Apl1", 1}});
    insertar(*shell::DbApl, "Datos 214", {{"Codigo", "X1"}, {"Contador", 3}});
    ASSERT_TRUE(TraspasoMdbAsc("X1", destino, 0, 0));
    const QByteArray b = leer(destino + "X1.QOR");
    // The control lines go unsubstituted, so the name can be read directly. The literal is cut
    // after \xF1 because the following a is a hexadecimal digit and would be taken into the
    // escape.
    EXPECT_TRUE(b.startsWith("[Control]\r\nIdentificador=..QOR2024..\r\nNombre=Pe\xF1" "a N\xFA\xF1" "ez Ana\r\n"
                             "Incidencia=\r\nFormato=2\r\n15\r\n"));
    // Table 11 "Datos 214": its descriptor and its one row, substituted.
    EXPECT_TRUE(b.contains("\r\n\xA8\xA8-A\xB7" "C\xA4" "d\xB9g\xA4\xAFN\xB7" "C\xA4\xBEt\x9B" "d\xA4r\r\n"));
    // The row of table 11, then the end record: the row count of each table.
    EXPECT_TRUE(b.endsWith("\r\n\xA8\xA8-X\xA8\xAF" "3\r\nFin=1;0;0;0;0;0;0;0;0;0;0;1;0;0;0\r\n"));
    // Six control lines, fifteen table descriptors, two rows and the end record make 24 lines. The
    // CR LF after the last one must not add an empty line to the list.
    const QStringList lineas = texto::dividirLineas(texto::desdeWindows1252(b));
    ASSERT_EQ(lineas.size(), 6 + 15 + 2 + 1);  // the taxpayer row and the one of table 11
    // Every line ends in CR LF; no bare LF anywhere.
    EXPECT_EQ(b.count("\r\n"), 24);
    EXPECT_EQ(b.count('\n'), 24);
    for (int k = 0; k < 15; ++k) EXPECT_TRUE(DesencriptarASC(lineas[6 + k]).startsWith(QString::asprintf("%02d-", k)));
    // A descriptor lists the columns of its table, each as a kind mark, a middle dot and the name.
    // mid(3) takes off the "10-" in front.
    EXPECT_EQ(DesencriptarASC(lineas[6 + 10]).mid(3),
              "A\u00B7Codigo|A\u00B7Modelo|A\u00B7Tipo|N\u00B7Hoja|N\u00B7IndexCampo|A\u00B7TipoCampo|N\u00B7ValorNume|"
              "M\u00B7ValorAlfa");
    // Qt reports the rights of the current user beside those of the owner, hence the two pairs.
    // Group and others must have none.
    EXPECT_EQ(QFileInfo(destino + "X1.QOR").permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(TraspasoTest, IdaYVueltaDeTodasLasTablasAOtraCarpeta) {
    pruebas::contribuyenteCompleto(*shell::DbGen, *shell::DbApl, "A01");
    const QString genA = shell::RutaBdGen(), aplA = shell::RutaBdApl();
    // Hashes taken before the export and compared after it prove that exporting leaves both source
    // files byte for byte as they were.
    const QByteArray hGen = huella(genA), hApl = huella(aplA);
    ASSERT_TRUE(TraspasoMdbAsc("A01", destino, 0, 0));
    EXPECT_EQ(huella(genA), hGen);
    EXPECT_EQ(huella(aplA), hApl);
    const QByteArray bytes = leer(destino + "A01.QOR");
    // When this variable names a folder, the exported file and the resulting databases are copied
    // there. Without it the test checks just the same.
    const QString capturas = qEnvironmentVariable("TESMIRA_CAPTURAS");
    if (!capturas.isEmpty()) QFile::copy(destino + "A01.QOR", capturas + "/A01.QOR");

    // The other data folder holds a return of its own for A01 and other rows.
    pruebas::DatosPrueba otra;
    insertar(otra.apl(), "Liquidaciones", {{"Codigo", "EA01"}, {"Modelo", "130"}, {"Tipo", "E"}, {"Hoja", 1},
                                           {"IndexCampo", 2}, {"ValorNume", 9.0}});
    // This row has the code being imported but does not come from the file. The equal row counts
    // below hold only if the import removes the rows the code had before.
    insertar(otra.apl(), "Movimientos", {{"Codigo", "A01"}, {"Contador", 500}});
    const FicheroTraspasoCodigo f = LeerFicheroTraspaso(bytes, "A01", otra.gen(), otra.apl());
    EXPECT_EQ(f.nombre, "Peña|Ibáñez € Núñez Ana");
    // QBuffer wants a non-const array. Opened for reading only it does not change bytes, which
    // must outlive it.
    QBuffer entrada(const_cast<QByteArray*>(&bytes));
    entrada.open(QIODevice::ReadOnly);
    TraspasoAscMdbCodigo(entrada, "A01", otra.gen(), otra.apl());

    const QStringList tablas = TablasTraspaso();
    for (int k = 0; k < 15; ++k) {
        // Returns are not carried by the transfer, so this table would differ; it is checked on
        // its own after the loop.
        if (k == kTablaLiquidaciones) continue;
        SCOPED_TRACE(tablas[k].toStdString());
        db::Database& a = BaseDeTabla(*shell::DbGen, *shell::DbApl, tablas[k]);
        db::Database& b = BaseDeTabla(otra.gen(), otra.apl(), tablas[k]);
        const auto antes = pruebas::filasDe(a, tablas[k], "A01");
        const auto despues = pruebas::filasDe(b, tablas[k], "A01");
        // The loops index both lists with the same i, so different sizes must stop the test here.
        // The check for an empty list keeps a table without sample rows from passing unnoticed.
        ASSERT_EQ(antes.size(), despues.size());
        ASSERT_FALSE(antes.empty());
        for (size_t i = 0; i < antes.size(); ++i)
            for (size_t j = 0; j < antes[i].size(); ++j)
                EXPECT_TRUE(mismoValor(antes[i][j], despues[i][j]))
                    << "fila " << i << " campo " << j << ": " << antes[i][j].toString().toStdString() << " / "
                    << despues[i][j].toString().toStdString();
    }
    if (!capturas.isEmpty()) {
        // The databases are closed while their files are copied, and opened again because the
        // checks below still query them.
        otra.cerrar();
        QFile::copy(otra.rutaGen(), capturas + "/GEN24.MDB");
        QFile::copy(otra.rutaApl(), capturas + "/QOR24.MDB");
        otra.abrir();
    }
    // The stored return of the other folder is untouched, none came along.
    const auto liq = pruebas::filasDe(otra.apl(), "Liquidaciones", "EA01");
    ASSERT_EQ(liq.size(), 1u);
    // The first value of a row from filasDe is the Modelo here, not the Codigo it was selected by.
    EXPECT_EQ(liq[0][0].toString(), "130");
    // The link of a movement to its counterpart survives.
    db::Recordset m = otra.apl().openRecordset(
        "SELECT m.ContadorClienteProveedor, c.Nombre FROM apl.Movimientos m JOIN apl.ClientesProveedores c "
        "ON c.Codigo = m.Codigo AND c.Contador = m.ContadorClienteProveedor WHERE m.Codigo = 'A01'",
        {}, db::RecordsetType::Snapshot);
    ASSERT_FALSE(m.eof());
    EXPECT_EQ(m.value(1).toString(), "Cliente ñ");
}

// Every character of Windows-1252 a name and a memo may hold.
QString todosLosCaracteres(bool memo) {
    // From 0x20 to 0xFF there are 224 bytes; without the five undefined ones 219 characters
    // remain.
    QByteArray b;
    for (int i = 0x20; i < 256; ++i)
        if (i != 0x81 && i != 0x8D && i != 0x8F && i != 0x90 && i != 0x9D) b += char(i);
    QString t = texto::desdeWindows1252(b);
    // A memo also has to keep CR LF, a lone LF and a lone CR apart, and a literal ]:[ must not
    // turn into a line break.
    if (memo) t = "línea ]:[ uno\r\n" + t + "\r\n\r\nfin\nsolo LF\rsolo CR";
    return t;
}

TEST_F(TraspasoTest, TodoTextoDeWindows1252VuelveIgual) {
    insertar(*shell::DbGen, "Contribuyentes",
             {{"Codigo", "A01"}, {"Apellido1", QString::fromUtf8("ACME™ ¾ ‰ ¹ …")}, {"Apl1", 1},
              {"Notas", todosLosCaracteres(true)}});
    // Names are short: the whole set goes in pieces through a text column.
    const QString todos = todosLosCaracteres(false);
    // The 219 characters make six rows, five of 40 and a last one of 19, told apart by their Nif
    // from 1 to 6.
    const int ancho = 40;
    for (int i = 0, n = 1; i < todos.size(); i += ancho, ++n)
        insertar(*shell::DbApl, "Socios", {{"Codigo", "A01"}, {"Nif", QString::number(n)}, {"Apellido1", todos.mid(i, ancho)}});
    ASSERT_TRUE(TraspasoMdbAsc("A01", destino, 0, 0));
    const QByteArray bytes = leer(destino + "A01.QOR");
    pruebas::DatosPrueba otra;
    QBuffer entrada(const_cast<QByteArray*>(&bytes));
    entrada.open(QIODevice::ReadOnly);
    TraspasoAscMdbCodigo(entrada, "A01", otra.gen(), otra.apl());
    for (const QString tabla : {"Contribuyentes", "Socios"}) {
        SCOPED_TRACE(tabla.toStdString());
        db::Database& a = BaseDeTabla(*shell::DbGen, *shell::DbApl, tabla);
        db::Database& b = BaseDeTabla(otra.gen(), otra.apl(), tabla);
        const auto antes = pruebas::filasDe(a, tabla, "A01");
        const auto despues = pruebas::filasDe(b, tabla, "A01");
        ASSERT_EQ(antes.size(), despues.size());
        for (size_t i = 0; i < antes.size(); ++i)
            for (size_t j = 0; j < antes[i].size(); ++j)
                EXPECT_TRUE(mismoValor(antes[i][j], despues[i][j])) << antes[i][j].toString().toStdString();
    }
    // The names and notes are compared once more with the exact texts, without the allowance
    // mismoValor makes for nulls.
    db::Recordset rs = otra.gen().openRecordset("SELECT Apellido1, Notas FROM gen.Contribuyentes WHERE Codigo = 'A01'",
                                                {}, db::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(0).toString(), QString::fromUtf8("ACME™ ¾ ‰ ¹ …"));
    EXPECT_EQ(rs.value(1).toString(), todosLosCaracteres(true));
}

TEST_F(TraspasoTest, UnTextoQueElFicheroNoLlevaNoSeExporta) {
    QDir().mkpath(destino);
    {
        // The inner block closes the file, and so writes it to disk, before the first export runs.
        QFile f(destino + "B01.QOR");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "A01"}, {"Apellido1", "Bien"}, {"Apl1", 1}});
    struct Caso {
        const char* nombre;
        QString tabla, campo;
        QString valor;
    };
    // The line break is refused because Apellido1 is a text column; the same characters in a memo
    // such as Notas would pass.
    const Caso casos[] = {
        {"tabulador en un nombre", "Contribuyentes", "Apellido1", "Pe\tña"},
        {"escape en un memo", "Contribuyentes", "Notas", "rojo \x1B[31m"},
        {"salto en un texto", "Contribuyentes", "Apellido1", "dos\r\nlíneas"},
        {"fuera de Windows-1252", "Socios", "Apellido1", QString::fromUtf8("Łukasz")},
        {"byte sin definir", "Socios", "Apellido1", QString("x") + QChar(0x8D)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // B01 is built afresh for each case, so that the bad value of the previous one does not
        // cause the refusal.
        shell::DbGen->execute("DELETE FROM gen.Contribuyentes WHERE Codigo = 'B01'");
        shell::DbApl->execute("DELETE FROM apl.Socios WHERE Codigo = 'B01'");
        insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "B01"}, {"Apellido1", "B"}, {"Apl1", 1}});
        if (c.tabla == "Socios") insertar(*shell::DbApl, "Socios", {{"Codigo", "B01"}, {"Nif", "1"}});
        BaseDeTabla(*shell::DbGen, *shell::DbApl, c.tabla)
            .execute("UPDATE " + BaseDeTabla(*shell::DbGen, *shell::DbApl, c.tabla).table(c.tabla) + " SET " +
                         db::Database::quote(c.campo) + " = ? WHERE Codigo = 'B01'",
                     {c.valor});
        // With the old file gone, finding A01.QOR afterwards proves that this run wrote it.
        QFile::remove(destino + "A01.QOR");
        guion.esperarMensaje("El campo " + c.campo + " de la tabla " + c.tabla +
                             " del código B01 tiene caracteres que el fichero de traspaso no puede llevar");
        guion.esperarMensaje("El proceso ha finalizado.\r\rNo se han exportado los códigos: B01");
        // The refused code goes first to show that the run continues past it. The call still
        // returns true: the failure is told in the closing message, not in the result.
        ASSERT_TRUE(TraspasoMdbAsc("B01|A01", destino, 0, 1));
        EXPECT_EQ(guion.pendientes(), 0);
        // The file there before stays; the next code is written.
        EXPECT_EQ(leer(destino + "B01.QOR"), "anterior");
        EXPECT_TRUE(leer(destino + "A01.QOR").startsWith("[Control]"));
        // Exactly the two .QOR files remain, so the abandoned export of B01 leaves no partial file
        // behind.
        EXPECT_EQ(QDir(destino).entryList(QDir::Files).size(), 2);
    }
}

TEST_F(TraspasoTest, UnaLecturaLargaDaSuAvance) {
    insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "A01"}, {"Apellido1", "Largo"}, {"Apl1", 1}});
    constexpr int kSocios = 30000;
    // One transaction around the 30000 inserts saves a commit for each row. It is committed before
    // the export reads them.
    shell::DbApl->workspace().beginTrans();
    for (int i = 1; i <= kSocios; ++i)
        shell::DbApl->execute("INSERT INTO apl.Socios (Codigo, Nif, Apellido1) VALUES ('A01', ?, ?)",
                              {QString::number(i), QString(50, QChar('a' + i % 26))});
    shell::DbApl->workspace().commitTrans();
    ASSERT_TRUE(TraspasoMdbAsc("A01", destino, 0, 0));
    QFile f(destino + "A01.QOR");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The limit is 3145728 bytes. It is a precondition of the test: with a smaller file the three
    // progress calls required below could not be counted on.
    ASSERT_GT(f.size(), 3 << 20);
    pruebas::DatosPrueba otra;
    std::vector<qint64> avances;
    TraspasoAscMdbCodigo(f, "A01", otra.gen(), otra.apl(), [&](qint64 leidos) { avances.push_back(leidos); });
    ASSERT_GE(avances.size(), 3u);
    // Progress is the number of bytes read so far: it must grow with each call and may not pass
    // the size of the file.
    for (size_t i = 1; i < avances.size(); ++i) EXPECT_GT(avances[i], avances[i - 1]);
    EXPECT_LE(avances.back(), f.size());
    EXPECT_EQ(pruebas::filasDe(otra.apl(), "Socios", "A01").size(), size_t(kSocios));
}

TEST_F(TraspasoTest, AvisoSobreUnFicheroExistente) {
    for (const char* c : {"A01", "A02", "A03"})
        insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", c}, {"Apl1", 1}});
    QDir().mkpath(destino);
    for (const char* c : {"A01", "A02", "A03"}) {
        QFile f(destino + c + ".QOR");
        f.open(QIODevice::WriteOnly);
        f.write("viejo");
    }
    // The answers are used in the order of the codes: Si replaces A01, No keeps A02 and goes on,
    // and Cancelar keeps A03 and ends the run.
    guion.esperarMensaje("Ya existe el código A01 en la unidad destino.", Respuesta::Si);
    guion.esperarMensaje("Ya existe el código A02", Respuesta::No);
    guion.esperarMensaje("Ya existe el código A03", Respuesta::Cancelar);
    // The 1 in third place makes the export ask before it replaces a file. Cancelling still
    // returns true.
    ASSERT_TRUE(TraspasoMdbAsc("A01|A02|A03", destino, 1, 1));
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_TRUE(leer(destino + "A01.QOR").startsWith("[Control]"));
    EXPECT_EQ(leer(destino + "A02.QOR"), "viejo");
    EXPECT_EQ(leer(destino + "A03.QOR"), "viejo");
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    // No is the default button, so accepting the question without choosing keeps the existing
    // file.
    EXPECT_EQ(guion.mostrados()[0].porDefecto, Respuesta::No);
    // Nothing but the three questions: no closing message after Cancelar.
    EXPECT_EQ(guion.mostrados().size(), 3u);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(destino).entryList(QDir::Files).size(), 3);

    guion.esperarMensaje("El proceso ha finalizado correctamente.");
    // With 0 in third place the existing A02.QOR is replaced without a question, and the final 1
    // brings up the closing message.
    ASSERT_TRUE(TraspasoMdbAsc("A02", destino, 0, 1));
    EXPECT_EQ(guion.mostrados().back().titulo, "Exportación");
    EXPECT_TRUE(leer(destino + "A02.QOR").startsWith("[Control]"));
}

TEST_F(TraspasoTest, UnCodigoQueSaldriaDeLaCarpetaNoSeEscribe) {
    guion.esperarMensaje("El código ../x no es válido");
    // An invalid code makes the call return false, and its message appears even with the last
    // argument at 0. From destino the path ../x.QOR would lead to the root of hogar, which is
    // where the next line looks.
    EXPECT_FALSE(TraspasoMdbAsc("../x", destino, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(hogar.raiz() + "x.QOR"));
}

}  // namespace

namespace {

TEST_F(TraspasoTest, CarpetaDeTraspasosDelAjusteOPorDefecto) {
    // Asked for before any setting is written, the folder is the default one. The call also
    // creates it, closed to reading by group and others.
    const QString porDefecto = CarpetaTraspasos();
    EXPECT_EQ(porDefecto, shell::DirectorioSistema() + "QOR/");
    EXPECT_TRUE(QFileInfo(porDefecto).isDir());
    EXPECT_EQ(QFileInfo(porDefecto).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The setting is saved without a final slash. CarpetaTraspasos adds it, so a file name can be
    // appended directly, and creates the folder if it is not there.
    ASSERT_TRUE(shell::GrabarIni(shell::FicheroIni, "General", "PathTraspasos", hogar.raiz() + "envios"));
    EXPECT_EQ(CarpetaTraspasos(), hogar.raiz() + "envios/");
    EXPECT_TRUE(QFileInfo(hogar.raiz() + "envios").isDir());
}

}  // namespace
