// The direct model 347 file: each record against the design copy, the companion
// line, and the writer stopping on an amount the design cannot hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "diseno_registro.h"
#include "import/genera_directo.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using import::Declarado347;
using import::Declarante500;
using import::Inmueble347;
using import::Portada347;

Moneda euros(const char* texto) { return *Moneda::desdeTexto(QString::fromLatin1(texto)); }

Declarante500 declarante() {
    return {QStringLiteral("B1234567"), QStringLiteral("Peña"),      QStringLiteral("Muñoz"),
            QStringLiteral("Çelia"),    QStringLiteral("912345678"), QStringLiteral("Pérez Ruiz, Marta")};
}

// The doubled blanks in the name are there to be collapsed. The four quarters add up to the yearly
// amount: 1000 + 2000.50 + 3000 + 6345.17 = 12345.67.
Declarado347 ana() {
    Declarado347 d;
    d.nombre = QStringLiteral("García  López,  Ana");
    d.nif = QStringLiteral("12345678Z");
    d.provincia = QStringLiteral("8");
    d.importe = euros("12345.67");
    d.arrendamiento = QStringLiteral("X");
    d.clave = QStringLiteral("B");
    d.trimestre[0] = euros("1000");
    d.trimestre[1] = euros("2000.5");
    d.trimestre[2] = euros("3000");
    d.trimestre[3] = euros("6345.17");
    return d;
}

// The counterpart of ana: negative amounts, a foreign country, a representative and an amount in
// cash. Its -50 brings the header total down to 12345.67 - 50 = 12295.67.
Declarado347 abono() {
    Declarado347 d;
    d.nombre = QStringLiteral("Abonos SL");
    d.nif = QStringLiteral("B7654321");
    d.nifRepresentante = QStringLiteral("11111111H");
    d.provincia = QStringLiteral("99");
    d.codigoPais = QStringLiteral("FR");
    d.importe = euros("-50");
    d.clave = QStringLiteral("A");
    d.metalico = euros("6000.01");
    d.transmisiones = euros("-1.5");
    d.trimestre[3] = euros("-50");
    d.transmisionesTrimestre[3] = euros("-1.5");
    return d;
}

// Holds values that must change on the way to the file: the parentheses in the name turn into
// blanks, number 7 becomes 00007, province 8 becomes 08, and situation 12 has to fit in one digit.
Inmueble347 local() {
    Inmueble347 i;
    i.nif = QStringLiteral("B87654321");
    i.nombre = QStringLiteral("Inquilino (Sants) SL");
    i.importe = euros("9600");
    i.situacion = 12;
    i.referenciaCatastral = QStringLiteral("1234567AB1234C0001XY");
    i.siglas = QStringLiteral("CL");
    i.domicilio = QStringLiteral("Mayor");
    i.tipoNumero = QStringLiteral("NUM");
    i.numero = QStringLiteral("7");
    i.escalera = QStringLiteral("A");
    i.piso = QStringLiteral("2");
    i.puerta = QStringLiteral("B");
    i.municipio = QStringLiteral("Barcelona");
    i.poblacion = QStringLiteral("Sants");
    i.codigoMunicipio = QStringLiteral("08019");
    i.provincia = 8;
    i.codigoPostal = QStringLiteral("08014");
    return i;
}

const QString b(int n) { return QString(n, u' '); }
const QString z(int n) { return QString(n, u'0'); }
QString l(const char* t, int n) { return QString::fromUtf8(t).leftJustified(n, u' '); }

// A file that cannot be opened gives an empty list, so the callers' checks on the number of lines
// fail before any line is indexed. The raw bytes are handed back on request, for checks on size
// and encoding.
QStringList leerLineas(const QString& ruta, QByteArray* bytes = nullptr) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray todo = f.readAll();
    if (bytes) *bytes = todo;
    QStringList lineas = QString::fromLatin1(todo).split(QStringLiteral("\r\n"));
    // Drops the empty piece after the final line end. A missing final line end would pass
    // unnoticed here, which is why callers also compare the size in bytes.
    if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
    return lineas;
}

TEST(Genera347Directo, RegistrosCampoACampo) {
    QTemporaryDir dir;
    std::vector<Declarado347> declarados{ana(), abono()};
    const std::vector<Inmueble347> inmuebles{local()};
    const auto r = import::Genera347Directo(declarante(), Portada347{}, declarados, inmuebles, dir.path(),
                                                 QDate(2025, 1, 31));
    ASSERT_TRUE(r.correcto()) << r.mensaje.toStdString();
    EXPECT_EQ(r.fichero, QDir(dir.path()).filePath(QStringLiteral("347.LAS")));
    // The writer tidies the names in the caller's own vector: blanks are collapsed, but case and
    // accents stay. Only the file gets the upper case form without accents.
    EXPECT_EQ(declarados[0].nombre, QStringLiteral("García López, Ana"));

    QByteArray bytes;
    const QStringList lineas = leerLineas(r.fichero, &bytes);
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_EQ(bytes.size(), 4 * 502);
    const QString nombreDeclarante = l("PEÑA MUÑOZ ÇELIA", 40);
    // The header counts and adds up the records that follow: two declared parties for 12295.67 and
    // one property for 9600. Each total takes 16 characters, a sign place (blank when positive)
    // and 15 digits of cents.
    ComprobarRegistro(lineas[0], Diseno347(QStringLiteral("declarante")),
                      {{1, "1"}, {2, "347"}, {5, "2024"}, {9, "0B1234567"}, {18, nombreDeclarante},
                       {58, "T"}, {59, "912345678"}, {68, l("PEREZ RUIZ, MARTA", 40)},
                       {108, "3470000000000"}, {121, "  "}, {123, z(13)}, {136, "000000002"},
                       {145, " 000000001229567"}, {161, "000000001"}, {170, " 000000000960000"},
                       {391, b(9)}, {488, b(13)}});
    // Offset 17 is position 18, the start of the name; Ñ must take a single Latin-1 byte or every
    // later field would shift.
    EXPECT_EQ(bytes.mid(17, 3), QByteArray("PE\xD1"));

    const auto diseno = Diseno347(QStringLiteral("declarado"));
    // From 136 on, each quarter takes 32 positions: its ordinary amount, then the one for property
    // transfers 16 further on. Without cash the year at 132 stays 0000.
    ComprobarRegistro(lineas[1], diseno,
                      {{1, "2"}, {2, "347"}, {5, "2024"}, {9, "0B1234567"}, {18, "12345678Z"}, {27, b(9)},
                       {36, l("GARCIA LOPEZ, ANA", 40)}, {76, "D"}, {77, "08"}, {79, "  "}, {82, "B"},
                       {83, " 000000001234567"}, {99, " "}, {100, "X"}, {101, z(15)}, {116, " " + z(15)},
                       {132, "0000"}, {136, " 000000000100000"}, {152, " " + z(15)}, {168, " 000000000200050"},
                       {184, " " + z(15)}, {200, " 000000000300000"}, {216, " " + z(15)},
                       {232, " 000000000634517"}, {248, " " + z(15)}, {264, b(17)}, {281, " "}, {282, " "},
                       {283, " "}, {284, " " + z(15)}});
    // A negative amount puts N in the sign place, so -1.5 becomes N000000000000150, both for the
    // year at 116 and for the fourth quarter at 248. The cash amount of 6000.01 brings the year
    // 2024 with it at 132.
    ComprobarRegistro(lineas[2], diseno,
                      {{1, "2"}, {2, "347"}, {5, "2024"}, {9, "0B1234567"}, {18, "0B7654321"}, {27, "11111111H"},
                       {36, l("ABONOS SL", 40)}, {76, "D"}, {77, "99"}, {79, "FR"}, {82, "A"},
                       {83, "N000000000005000"}, {99, " "}, {100, " "}, {101, "000000000600001"},
                       {116, "N000000000000150"}, {132, "2024"}, {136, " " + z(15)}, {152, " " + z(15)},
                       {168, " " + z(15)}, {184, " " + z(15)}, {200, " " + z(15)}, {216, " " + z(15)},
                       {232, "N000000000005000"}, {248, "N000000000000150"}, {264, b(17)}, {281, " "},
                       {282, " "}, {283, " "}, {284, " " + z(15)}});
    ComprobarRegistro(lineas[3], Diseno347(QStringLiteral("inmueble")),
                      {{1, "2"}, {2, "347"}, {5, "2024"}, {9, "0B1234567"}, {18, "B87654321"}, {27, b(9)},
                       {36, l("INQUILINO  SANTS  SL", 40)}, {76, "I"}, {99, " 000000000960000"}, {115, "2"},
                       {116, l("1234567AB1234C0001XY", 25)}, {141, l("CL", 5)}, {146, l("MAYOR", 50)},
                       {196, "NUM"}, {199, "00007"}, {204, b(3)}, {207, b(3)}, {210, b(3)}, {213, "A  "},
                       {216, "2  "}, {219, "B  "}, {222, b(40)}, {262, l("SANTS", 30)},
                       {292, l("BARCELONA", 30)}, {322, "08019"}, {327, "08"}, {329, "08014"}});

    // The companion line is 100 characters plus its line end: 8 + 9 + 8 + 30 + 45. The date is the
    // one passed to the writer, and the contact's name keeps its accent here (PÉREZ), unlike in
    // the main file.
    const QStringList adi = leerLineas(QDir(dir.path()).filePath(QStringLiteral("347.ADI")), &bytes);
    ASSERT_EQ(adi.size(), 1);
    EXPECT_EQ(bytes.size(), 102);
    EXPECT_EQ(adi[0], QStringLiteral("13472024") + "0B1234567" + "20250131" + l("PÉREZ RUIZ, MARTA", 30) + b(45));
    // entryList sorts by name by default, so ADI comes before LAS; nothing else may be left in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("347.ADI"), QStringLiteral("347.LAS")}));
}

TEST(Genera347Directo, MarcasDeLaPortada) {
    struct Caso {
        Portada347 portada;
        QString en121a135;
    };
    // An X in the first mark gives C at 121 and one in the second gives S at 122; blanks around it
    // are ignored, and a blank alone counts as no mark. The two numbers are joined as 3 + 10
    // digits, so 5 and 123 give 0050000000123, but a second number of 0 leaves all 13 digits at
    // zero.
    const Caso casos[] = {
        {{}, b(2) + z(13)},
        {{QStringLiteral("X"), QString(), 5, 123}, QStringLiteral("C 0050000000123")},
        {{QString(), QStringLiteral(" X "), 5, 0}, QStringLiteral(" S") + z(13)},
        {{QStringLiteral(" "), QString(), 347, 9876543210LL}, QStringLiteral("  3479876543210")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.en121a135.toStdString());
        QTemporaryDir dir;
        std::vector<Declarado347> declarados;
        const auto r = import::Genera347Directo(declarante(), c.portada, declarados, {}, dir.path());
        ASSERT_TRUE(r.correcto()) << r.mensaje.toStdString();
        const QStringList lineas = leerLineas(r.fichero);
        ASSERT_EQ(lineas.size(), 1);
        EXPECT_EQ(lineas[0].mid(120, 15), c.en121a135);
        // With nothing declared the header is still written, alone, and its two counts and two
        // totals are zero with a blank sign.
        EXPECT_EQ(lineas[0].mid(135, 50), QStringLiteral("000000000 000000000000000000000000 000000000000000"));
    }
}

TEST(Genera347Directo, SituacionDelInmuebleEnUnaCifra) {
    // Only the last digit is kept: 12 gives 2.
    const std::pair<int, const char*> casos[] = {{0, "0"}, {3, "3"}, {12, "2"}};
    for (const auto& [situacion, esperado] : casos) {
        SCOPED_TRACE(situacion);
        QTemporaryDir dir;
        std::vector<Declarado347> declarados;
        Inmueble347 i = local();
        i.situacion = situacion;
        const auto r = import::Genera347Directo(declarante(), {}, declarados, {i}, dir.path());
        ASSERT_TRUE(r.correcto()) << r.mensaje.toStdString();
        const QStringList lineas = leerLineas(r.fichero);
        ASSERT_EQ(lineas.size(), 2);
        EXPECT_EQ(lineas[1].mid(114, 1), QString::fromLatin1(esperado));
        // The cadastral reference comes right after the situation, so a second digit written there
        // would push it out of place.
        EXPECT_EQ(lineas[1].mid(115, 25), l("1234567AB1234C0001XY", 25));
    }
}

TEST(Genera347Directo, ParaSinGrabarLoQueNoCabe) {
    struct Caso {
        const char* nombre;
        void (*cambiar)(Declarado347&);
        const char* fragmento;
    };
    // Each change breaks one rule. 10000000000000 euros are 10^15 cents, 16 digits where the field
    // has 15, so it is the first whole amount too large. The NIF has ten characters for nine
    // places.
    const Caso casos[] = {
        {"metálico negativo", [](Declarado347& d) { d.metalico = euros("-0.01"); }, "metálico"},
        {"importe sin sitio", [](Declarado347& d) { d.trimestre[0] = euros("10000000000000"); }, "trimestre 1"},
        {"clave de dos letras", [](Declarado347& d) { d.clave = QStringLiteral("AB"); }, "Clave de operación"},
        {"clave desconocida", [](Declarado347& d) { d.clave = QStringLiteral("D"); }, "Clave de operación"},
        {"NIF largo", [](Declarado347& d) { d.nif = QStringLiteral("123456789Z"); }, "NIF"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        guion.esperarMensaje(QString::fromUtf8(c.fragmento));
        std::vector<Declarado347> declarados{ana(), abono()};
        // The fault goes into the second party, so the writer has already met a valid one when it
        // stops; even so, no file may remain.
        c.cambiar(declarados[1]);
        const auto r = import::Genera347Directo(declarante(), {}, declarados, {local()}, dir.path());
        EXPECT_FALSE(r.correcto());
        EXPECT_TRUE(r.mensaje.contains(QStringLiteral("Abonos SL"))) << r.mensaje.toStdString();
        // The same fragment must appear both in the dialog and in the returned message, which also
        // names the party at fault.
        EXPECT_TRUE(r.mensaje.contains(QString::fromUtf8(c.fragmento))) << r.mensaje.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

// Only a written file goes on to the filing dialog, through PDF32.
TEST(Genera347Directo, ElFicheroGrabadoPasaAPDF32) {
    QStringList tags;
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::PDF32),
                           [&](const shell::PeticionVentana& p) { tags << p.tag; });
    QTemporaryDir dir;
    std::vector<Declarado347> declarados{ana()};
    // The successful run comes first, so its single tag is the baseline for the refused run below.
    ASSERT_TRUE(import::Genera347Directo(declarante(), {}, declarados, {}, dir.path()).correcto());
    EXPECT_EQ(tags, QStringList{QStringLiteral("347, ,4")});
    {
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        guion.esperarMensaje(QStringLiteral("metálico"));
        // One cent of negative cash turns the same party into one the writer refuses.
        declarados[0].metalico = euros("-0.01");
        EXPECT_FALSE(import::Genera347Directo(declarante(), {}, declarados, {}, dir.path()).correcto());
    }
    EXPECT_EQ(tags.size(), 1);
    // Must come before tags goes out of scope, because the connected handler refers to it.
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::PDF32));
}

}  // namespace
}  // namespace tesmira::pruebas
