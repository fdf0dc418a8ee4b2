/*
 * Checks reading and writing single values of an INI file through PrivateProfile: lookups that
 * ignore case, Windows-1252 text and writes that leave the other lines untouched. The fixture
 * gives each test its own folder; escribir puts exact bytes in the file and contenido fetches them
 * back. Expected files are therefore compared byte by byte, independently of the class's own
 * reading.
 */
#include "platform/system/perfil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tesmira::sistema::PrivateProfile;

namespace {

class Perfil : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ruta() const { return dir.path() + "/ZEB.INI"; }
    void escribir(const QByteArray& bytes) {
        QFile f(ruta());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray contenido() const {
        QFile f(ruta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(Perfil, FicheroOClaveAusentesLeenVacio) {
    PrivateProfile ini(ruta());
    EXPECT_EQ(ini.read("General", "PathDatos"), "");
    escribir("[General]\r\nPathDatos=/d/\r\n");
    EXPECT_EQ(ini.read("General", "Otra"), "");
    EXPECT_EQ(ini.read("Otra", "PathDatos"), "");
}

TEST_F(Perfil, LecturaSinDistinguirMayusculasYRecortada) {
    // Covers several rules at once: a key before the first header belongs to no section, spaces
    // inside the brackets and around key and value are dropped, the first of two equal keys wins,
    // and a line without "=" yields nothing. The literal is split after \xED and \xF1 because the
    // letters that follow, "a" and "e", are hexadecimal digits and would be taken into the escape.
    escribir("; comentario\n"
             "Suelta=fuera\n"
             "[ General ]\n"
             "  PathDatos =  /datos/con espacios/  \n"
             "NombreEmpresa=Asesor\xED" "a N\xFA\xF1" "ez, S.L.\n"
             "PathDatos=segunda\n"
             "sinIgual\n"
             "\n"
             "[Favoritos_QOR]\r\n"
             "0=001 Alta\r\n");
    PrivateProfile ini(ruta());
    EXPECT_EQ(ini.read("general", "PATHDATOS"), "/datos/con espacios/");
    EXPECT_EQ(ini.read("GENERAL", "nombreempresa"), QString::fromUtf8("Asesoría Núñez, S.L."));
    EXPECT_EQ(ini.read("favoritos_qor", "0"), "001 Alta");
    EXPECT_EQ(ini.read("General", "Suelta"), "");
    EXPECT_EQ(ini.read("General", "sinIgual"), "");
}

TEST_F(Perfil, ValoresLargosSeLeenEnteros) {
    // Long enough to expose a value cut off by a fixed-size buffer.
    const QString largo(4000, 'x');
    PrivateProfile ini(ruta());
    ASSERT_TRUE(ini.write("General", "PathInternet", largo));
    EXPECT_EQ(ini.read("General", "PathInternet"), largo);
}

TEST_F(Perfil, GrabarRecortaYEscribeEnWindows1252ConCrLf) {
    PrivateProfile ini(ruta());
    ASSERT_TRUE(ini.write("General", "NombreEmpresa", QString::fromUtf8("   Año 5 €  ")));
    EXPECT_EQ(ini.read("General", "NombreEmpresa"), QString::fromUtf8("Año 5 €"));
    // A new file gets CRLF line ends, one byte per character (ñ is F1, € is 80) and the value
    // without its outer spaces.
    EXPECT_EQ(contenido(), QByteArray("[General]\r\nNombreEmpresa=A\xF1o 5 \x80\r\n"));
}

TEST_F(Perfil, GrabarConservaElRestoDelFichero) {
    // Uses bare LF line ends and has no line end after the last line, so any rewriting of
    // untouched lines would show.
    const QByteArray original =
        "; ajustes\n"
        "[General]\n"
        "PathDatos=/viejo/\n"
        "Color2024=1\n"
        "\n"
        "[Actualizaciones]\n"
        "EjecutarEXE=\n"
        "[Caf\xE9]\n"
        "clave=sin fin de l\xEDnea";
    struct Caso { const char* seccion; const char* clave; const char* valor; QByteArray esperado; };
    // In order: an existing key is replaced in place, keeping its spelling and LF. A new key goes
    // after the last non-blank line of its section, ahead of the blank one, with CRLF. A new
    // section goes at the end, once the unfinished last line has been closed with CRLF. The last
    // case finds a section whose é is the byte E9 in the file, and closes the unfinished line
    // likewise.
    const Caso casos[] = {
        {"GENERAL", "pathdatos", " /nuevo/ ",
         "; ajustes\n[General]\nPathDatos=/nuevo/\nColor2024=1\n\n[Actualizaciones]\nEjecutarEXE=\n[Caf\xE9]\nclave=sin fin de l\xEDnea"},
        {"General", "UltimoCodigoQOR", "123",
         "; ajustes\n[General]\nPathDatos=/viejo/\nColor2024=1\nUltimoCodigoQOR=123\r\n\n[Actualizaciones]\nEjecutarEXE=\n[Caf\xE9]\nclave=sin fin de l\xEDnea"},
        {"Favoritos_QOR", "0", "001",
         "; ajustes\n[General]\nPathDatos=/viejo/\nColor2024=1\n\n[Actualizaciones]\nEjecutarEXE=\n[Caf\xE9]\nclave=sin fin de l\xEDnea\r\n[Favoritos_QOR]\r\n0=001\r\n"},
        {"Caf\xC3\xA9", "otra", "x",
         "; ajustes\n[General]\nPathDatos=/viejo/\nColor2024=1\n\n[Actualizaciones]\nEjecutarEXE=\n[Caf\xE9]\nclave=sin fin de l\xEDnea\r\notra=x\r\n"},
    };
    for (const auto& c : casos) {
        escribir(original);
        PrivateProfile ini(ruta());
        ASSERT_TRUE(ini.write(QString::fromUtf8(c.seccion), c.clave, c.valor)) << c.clave;
        EXPECT_EQ(contenido(), c.esperado) << c.clave;
        EXPECT_EQ(ini.read(QString::fromUtf8(c.seccion), c.clave), QString(c.valor).trimmed()) << c.clave;
    }
    // The write leaves no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ZEB.INI"});
}

TEST_F(Perfil, RechazaLoQueNoPuedeGuardarseFielmente) {
    const QByteArray original = "[General]\r\nPathDatos=/d/\r\n";
    struct Caso { QString seccion, clave, valor; };
    // Each case would read back differently: a line break would start a new section, the Chinese
    // characters have no Windows-1252 byte, "=" would cut the key short, a blank key has no name
    // and "]" would close the header early.
    const Caso casos[] = {
        {"General", "PathDatos", "a\r\n[Otra]"},
        {"General", "PathDatos", QString::fromUtf8("/home/用户/")},
        {"General", "Path=Datos", "x"},
        {"General", "  ", "x"},
        {"Gen]eral", "PathDatos", "x"},
    };
    for (const auto& c : casos) {
        escribir(original);
        EXPECT_FALSE(PrivateProfile(ruta()).write(c.seccion, c.clave, c.valor)) << c.valor.toStdString();
        // A refused write must leave the file exactly as it was.
        EXPECT_EQ(contenido(), original);
    }
}

TEST_F(Perfil, CreaLaCarpetaQueFalta) {
    // Neither config nor zeb exists yet, so the write has to create both levels.
    PrivateProfile ini(dir.path() + "/config/zeb/ZEB.INI");
    ASSERT_TRUE(ini.write("General", "Color2024", "2"));
    EXPECT_EQ(ini.read("General", "Color2024"), "2");
}
