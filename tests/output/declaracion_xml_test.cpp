// The IGIC XML declarations made from templates: a small page 1 at the writers'
// box addresses, test templates in tests/fixtures/xml, and every 420 written checked
// against the agency's schema (tests/fixtures/atc-2024/420/).
#include <gtest/gtest.h>

#include <variant>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "forms/impreso_prueba.h"
#include "maintenance/mnt_prueba.h"
#include "output/xml_reales_prueba.h"
#include "output/declaracion_xml.h"
#include "platform/text/codec.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

// Ends with a slash because callers append their sub-path directly. The root comes from the build,
// so the tests find their templates whatever the working directory.
const QString kFixtures = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/");

// A box of page 1 and what it holds: a number or a text.
struct Valor {
    int casilla;
    // The alternative held decides which field poner fills. The tables write their numbers with a
    // decimal point, 2024.0 and not 2024, so that the double is chosen without doubt.
    std::variant<double, const char*> v;
};

// Page 1 with a cell for every box 1 to 88 (slot = box): these boxes hold text.
forms::ImpresoAbierto pagina1(const std::set<int>& textos) {
    forms::ImpresoAbierto im;
    im.reiniciar();
    // Starts at 1, so slot 0 gets neither a type nor a mapping.
    for (int b = 1; b < output::kCasillasXml; ++b) {
        forms::CampoImpreso& c = im.Hojas[0].Campos[b];
        c.TipoCampo = textos.count(b) ? QStringLiteral("A") : QStringLiteral("N");
        // Both maps are the identity, which is why a test can name a cell by its box number alone.
        im.MapaCampos[0][b] = static_cast<std::int16_t>(b);
        im.MapaInverso[0][b] = static_cast<std::int16_t>(b);
    }
    im.recortar(1, 1, 1);
    return im;
}

// The kind of value picks the field, not the cell's TipoCampo, so a box given a text here must
// also be among the textos passed to pagina1. When a box comes twice the later value replaces the
// earlier one of the same kind.
void poner(forms::ImpresoAbierto& im, const std::vector<Valor>& valores) {
    for (const Valor& x : valores) {
        forms::CampoImpreso& c = celda(im, 1, x.casilla);
        if (std::holds_alternative<double>(x.v)) c.ValorNume = std::get<double>(x.v);
        else c.ValorAlfa = QString::fromUtf8(std::get<const char*>(x.v));
    }
}

// Gives each test a taxpayer A01, private copies of the 420 and 421 templates and an output folder
// named in the settings. A test fills impreso, points estado at it, calls a generator and reads
// back the .LAS file from the temporary folder.
class DeclaracionXml : public ::testing::Test {
protected:
    void SetUp() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "B35000001"}, {"CodigoPoblacion", "35016"}, {"CodigoPostal", "35001"}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        // The generators reach the taxpayer through the pointer to rc handed over below, so the
        // recordset must already stand on A01.
        rc.seek("=", {QStringLiteral("A01")});
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        programa = hogar.raiz() + "prog/";
        for (const char* m : {"420", "421"}) {
            // Year, then model plus "A": the 420 template ends up as prog/2024/420A/420.XML. The
            // year matches the 2024 the tests put in their boxes.
            const QString carpeta = programa + "2024/" + m + "A/";
            QDir().mkpath(carpeta);
            QFile::copy(kFixtures + "xml/" + m + ".XML", carpeta + m + ".XML");
        }
        shell::PathAplicacion = programa;
        salida = hogar.tmp() + "/salida/";
        QDir().mkpath(salida);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
        // One letter and then the taxpayer's code. EA01 gives the code A01, which names the output
        // file A01.420.
        estado.Tag = "EA01";
    }
    // The registered pointers lead to members of this fixture, so they are cleared before those
    // members are destroyed.
    void TearDown() override { mnt::ponerBasesDatosMnt({}); }

    // A 420 with its identification, period and date, and `valores` on top.
    QString escribir420(const std::vector<Valor>& valores, int formaPago = 0) {
        // The boxes listed are the ones that take text. The others stay numeric, and a numeric box
        // left alone counts as zero in the document.
        impreso = pagina1({28, 35, 36, 37, 38, 39, 48, 58, 62, 63, 64, 65});
        // The NIF and the name are in small letters on purpose, since the document must show them
        // in capitals. Boxes 31, 32 and 33 are day, month and year: 5, 3 and 2024 become
        // FIM="05032024". Box 35 holds the quarter, so "1" becomes PER="1T".
        poner(impreso, {{36, "b35000001"}, {37, "Talleres Canarios SL"}, {38, "CL"}, {39, "Mayor 1"}, {48, "35001"},
                        {35, "1"}, {41, 2024.0}, {31, 5.0}, {32, 3.0}, {33, 2024.0}, {62, "X"}});
        // Comes after the defaults so that a case can replace one of them, as "escaped name" does
        // with box 37.
        poner(impreso, valores);
        // Only a pointer is kept, so the form is built in a member that outlives this call.
        estado.impreso = &impreso;
        output::GenerarXML420(formaPago, 0, estado);
        return leer(shell::DirectorioTemporal() + "420.LAS");
    }

    // Decodes the bytes by the encoding the document declares. A file that cannot be opened gives
    // an empty string, which the callers take as "not written".
    static QString leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? texto::desdeXmlDeclarado(f.readAll()) : QString();
    }

    // xmllint's verdict on the temporary folder's 420.LAS; empty when valid.
    static QString invalido420() { return esquemaInvalido("420", shell::DirectorioTemporal() + "420.LAS"); }

    // The members are built in this order and destroyed in reverse. The temporary home exists
    // before anything that may write into it, guion before the object that installs it, and rc
    // goes before the databases it was opened on.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
    QString programa, salida;
    forms::ImpresoAbierto impreso;
    output::EstadoImprimir estado;
};

// Each case writes a complete 420, validates it and then looks for fragments of text. Amounts
// appear in cents without a separator: 150.0 is "15000", 1234.56 is "123456" and zero is "000".
// Rates are scaled alike, so 3 % is "300". The IBAN loses its spaces, and CCC is the same number
// without its first four characters.
TEST_F(DeclaracionXml, Every420IsValidAndCarriesItsDerivedBoxes) {
    struct Caso {
        const char* nombre;
        std::vector<Valor> valores;
        int formaPago;
        std::vector<const char*> contiene;
        // Fragments that must be absent. An element name such as "<DEV" shows that lines without
        // amounts are dropped, and "#01" that no marker of page 1 was left unfilled.
        std::vector<const char*> noContiene;
    };
    // The box filled decides the letter of the result: 27 gives D, 26 gives I, 29 gives C, and
    // none of them gives C with zero. In "escaped name" box 39 holds text shaped like a marker,
    // which must come out as typed and not be filled again.
    const Caso casos[] = {
        {"refund", {{27, 150.0}}, 0, {"<RES TIP=\"D\" IMP=\"15000\""}, {"RCU=", "FPA=", "IBAN=", "CCC="}},
        {"no result", {}, 0, {"<RES TIP=\"C\" IMP=\"000\""}, {"IBAN=", "CCC="}},
        {"to pay by account", {{26, 1234.56}, {58, "ES91 2100 0418 4502 0005 1332"}}, 2,
         {"<RES TIP=\"I\" IMP=\"123456\" FPA=\"2\" IBAN=\"ES9121000418450200051332\" CCC=\"21000418450200051332\""}, {}},
        {"to compensate", {{29, 80.5}}, 0, {"<RES TIP=\"C\" IMP=\"8050\""}, {}},
        {"more decimals", {{26, 10.005}}, 0, {"IMP=\"1001\""}, {}},
        {"identification and date", {}, 0,
         {"ANY=\"2024\"", "PER=\"1T\"", "FIM=\"05032024\"", "NIF=\"B35000001\"", "NRS=\"TALLERES CANARIOS SL\"",
          "POP=\"35\"", "CMU=\"35016\"", "CP=\"35001\"", "ACO=\"S\" RDM=\"N\" EOP=\"N\" ACR=\"N\""},
         {"<DEV", "<OIN", "<MBC", "<CRV", "<OIC", "<OII", "<IMC", "<IMI", "<RED", "#01"}},
        {"exempt base", {{1, 100.0}}, 0,
         {"<IGI_DEV TOT=\"000\">", "<DEV BAS=\"10000\" TIP=\"000\" CUO=\"000\" />", "<IGI_DED TOT=\"000\">",
          "CPA=\"000\"", "DIF=\"000\"", "SUT=\"000\"", "RLI=\"000\""},
         {}},
        {"rates", {{2, 10.0}, {5, 20.0}, {49, 30.0}}, 0,
         {"BAS=\"1000\" TIP=\"300\"", "BAS=\"2000\" TIP=\"1500\"", "BAS=\"3000\" TIP=\"2000\""}, {"TIP=\"000\""}},
        {"escaped name", {{37, "Pérez & Hijos <SL>"}, {39, "#01058#"}}, 0,
         {"NRS=\"PÉREZ &amp; HIJOS &lt;SL&gt;\"", "NVP=\"#01058#\""}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        const QString xml = escribir420(k.valores, k.formaPago);
        // With nothing written the later checks would only repeat the failure, so the whole test
        // ends here.
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(invalido420(), QString()) << xml.toStdString();
        for (const char* t : k.contiene) EXPECT_TRUE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
        for (const char* t : k.noContiene) EXPECT_FALSE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
    }
}

TEST_F(DeclaracionXml, TheDocumentIsWrittenInItsDeclaredEncodingWithALineEnd) {
    escribir420({{37, "Peña"}});
    // Reads the raw bytes and not through leer, because decoding them would hide which encoding
    // was really written.
    QFile f(shell::DirectorioTemporal() + "420.LAS");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Ñ is the single byte D1 here; in UTF-8 it would be two bytes. The literal is split because
    // the A that follows is also a hexadecimal digit and would be taken into the \x escape.
    EXPECT_TRUE(bytes.contains("NRS=\"PE\xD1" "A\""));
    EXPECT_TRUE(bytes.endsWith("</DEC>\n\r\n"));
}

TEST_F(DeclaracionXml, TelematicPresentationWritesTheOutputFolderToo) {
    impreso = pagina1({35});
    estado.impreso = &impreso;
    // The second argument is the kind of presentation. With 4 the document also goes to the output
    // folder, with 0 only the temporary file is read by these tests.
    output::GenerarXML420(0, 4, estado);
    EXPECT_TRUE(QFile::exists(salida + "A01.420"));
    EXPECT_EQ(leer(salida + "A01.420"), leer(shell::DirectorioTemporal() + "420.LAS"));

    // A tag of one character: nothing at all.
    QFile::remove(salida + "A01.420");
    QFile::remove(shell::DirectorioTemporal() + "420.LAS");
    estado.Tag = "E";
    output::GenerarXML420(0, 4, estado);
    EXPECT_TRUE(QDir(salida).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "420.LAS"));
}

// The 421 numbers its boxes differently: NIF in 1, name in 2, period in 65, date in 20 to 22 and
// refund in 19. POP is the start of the postal code in box 78, 38001 giving "38", while CMU still
// comes from the taxpayer's row, 35016.
TEST_F(DeclaracionXml, The421JoinsTheDateRenamesItsActivityAndDropsItsEmptyElement) {
    impreso = pagina1({1, 2, 65, 78, 79, 86});
    poner(impreso, {{1, "b35000001"}, {2, "Ana Ruiz"}, {65, "2"}, {78, "38001"}, {20, 5.0}, {21, 3.0}, {22, 2024.0},
                    {30, 1.0}, {36, 7.0}, {19, 42.0}});
    estado.impreso = &impreso;
    output::GenerarXML421(0, 0, estado);
    const QString xml = leer(shell::DirectorioTemporal() + "421.LAS");
    for (const char* t : {"PER=\"2T\"", "FIM=\"05032024\"", "<ACT MOD1=\"100\"", "MOD7=\"700\"", "POP=\"38\"",
                          "CMU=\"35016\"", "<RES TIP=\"D\" IMP=\"4200\"", "<LIQ TOT=\"000\" DEV=\"000\" />"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
    // The space in " OD1" keeps it from matching the end of MOD1. "OD2" has none, so it also
    // proves that the empty MOD2 was removed.
    for (const char* t : {" OD1", "OD2", "<EPIGRAFE", "IBAN=", "CCC=", "#01"})
        EXPECT_FALSE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    ASSERT_FALSE(xmllint.isEmpty());
    // Without a schema argument xmllint only checks that the document is well formed.
    EXPECT_EQ(QProcess::execute(xmllint, {"--noout", shell::DirectorioTemporal() + "421.LAS"}), 0);
}

TEST_F(DeclaracionXml, AMissingOrEmptyTemplateIsReportedAndWritesNothing) {
    impreso = pagina1({});
    estado.impreso = &impreso;
    for (const char* m : {"420", "421"}) {
        // The missing template comes first; the second round writes a new one holding nothing but
        // white space, which must count as empty.
        for (bool vacia : {false, true}) {
            SCOPED_TRACE(std::string(m) + (vacia ? " empty" : " missing"));
            const QString plantilla = programa + "2024/" + m + "A/" + m + ".XML";
            QFile::remove(plantilla);
            if (vacia) {
                QFile f(plantilla);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(" \r\n");
            }
            QStringList informes;
            // Stands in for the user at the error window: it keeps the message and rejects the
            // window so that the generator can return.
            shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
                informes << v.Mensaje();
                v.reject();
            });
            if (QString(m) == "420") output::GenerarXML420(0, 4, estado);
            else output::GenerarXML421(0, 4, estado);
            // Removed before any ASSERT can leave the test, since the observer refers to informes,
            // which lives for one round only.
            shell::ponerObservadorPresentarError(nullptr);
            ASSERT_EQ(informes.size(), 1);
            EXPECT_TRUE(informes[0].contains(QStringLiteral("Rutinas generación XML ") + m)) << informes[0].toStdString();
            EXPECT_TRUE(informes[0].contains(QStringLiteral("XML ") + m)) << informes[0].toStdString();
            EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + m + ".LAS"));
            EXPECT_TRUE(QDir(salida).entryList(QDir::Files).isEmpty());
        }
    }
}

// The shared routines on their own: one pass of filling, the removal of empty
// attributes, the date.
TEST(RutinasXml, FillingIsOnePassAndEmptyAttributesGo) {
    QStringList v(output::kCasillasXml);
    // The value of box 1 looks like the marker of box 2. A second pass would replace it with the
    // text of box 2.
    v[1] = "#01002#";
    v[2] = "a\"b'c";
    // A box beyond the table, 89, and a marker with too few digits both stay as they are.
    EXPECT_EQ(output::RellenarMarcadoresXml("<X AAA=\"#01001#\" BBB=\"#01002#\" CCC=\"#01089#\" D=\"#0100#\"/>", v),
              "<X AAA=\"#01002#\" BBB=\"a&quot;b&apos;c\" CCC=\"#01089#\" D=\"#0100#\"/>");
    // Only the attribute goes and the blanks around it stay, hence the double spaces in the
    // expected text.
    EXPECT_EQ(output::QuitarAtributosVacios("<X AAA=\"\" BBB=\"1\" CCC=\"\" /><Y AAA=\"\" />"),
              "<X  BBB=\"1\"  /><Y  />");
    EXPECT_EQ(output::FechaXml("5", "3", "2024"), "05032024");
    // Day and month are padded to two digits, but three empty parts give an empty date and not a
    // row of zeros.
    EXPECT_EQ(output::FechaXml("", "", ""), "");
}


// The shipped 420 form and template: stored returns loaded as the panel loads them.
using Declaracion420Real = DeclaracionXmlReal;

TEST_F(Declaracion420Real, EveryWrittenDocumentIsValidAndCarriesItsDerivedBoxes) {
    // The first quarter, dated 5 March 2024, base at 7 %.
    const std::vector<DatoXml> comun = {{1, 35, 0, "1"}, {1, 31, 5}, {1, 32, 3}, {1, 33, 2024}, {1, 3, 1000}, {1, 8, 70}};
    struct Caso {
        const char* nombre;
        // Each entry is page, box, number and, for a text box, the text in fourth place after a 0.
        std::vector<DatoXml> datos;
        std::vector<const char*> contiene;
        std::vector<const char*> noContiene;
    };
    // The common data give a base of 1000 and a quota of 70, written as BAS="100000" TIP="700"
    // CUO="7000". That quota alone sets no result: "no result" still expects C with zero. The name
    // is in box 59 here, not 37 as on the small page.
    const Caso casos[] = {
        {"refund", {{1, 20, -150}, {1, 27, 150}}, {"<RES TIP=\"D\" IMP=\"15000\""}, {"IBAN=", "CCC="}},
        {"no result", {}, {"<RES TIP=\"C\" IMP=\"000\""}, {"IBAN=", "CCC="}},
        {"to pay by account", {{1, 20, 1234.56}, {1, 26, 1234.56}, {1, 58, 0, "ES91 2100 0418 4502 0005 1332"}},
         {"<RES TIP=\"I\" IMP=\"123456\"  CCC=\"21000418450200051332\" IBAN=\"ES9121000418450200051332\""}, {}},
        {"identification and date", {},
         {"PER=\"1T\"", "FIM=\"05032024\"", "NIF=\"B35000001\"", "CMU=\"35016\"", "POP=\"35\"", "CP=\"35001\"",
          "<DEV BAS=\"100000\" TIP=\"700\" CUO=\"7000\" />", "ACO=\"N\" RECC=\"N\" DRECC=\"N\" EOP=\"N\""},
         {"TIP=\"000\"", "<OIN", "<MBC", "<CRV", "<OIC", "<OII", "<IMC", "<IMI", "<RED", "#0"}},
        {"escaped name", {{1, 59, 0, "Pérez & Hijos <SL>"}}, {"NRS=\"PÉREZ &amp; HIJOS &lt;SL&gt;\""}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // A fresh copy for each case, so that no box of one case reaches the next.
        std::vector<DatoXml> datos = comun;
        datos.insert(datos.end(), k.datos.begin(), k.datos.end());
        cargar("420", "1", datos);
        output::GenerarXML420(0, 0, estado);
        const QString ruta = shell::DirectorioTemporal() + "420.LAS";
        const QString xml = leer(ruta);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(invalido("420", ruta).toStdString(), "") << xml.toStdString();
        for (const char* t : k.contiene) EXPECT_TRUE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
        for (const char* t : k.noContiene) EXPECT_FALSE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
    }
}

TEST_F(Declaracion420Real, TelematicPresentationNeedsTheTaxpayerCode) {
    cargar("420", "1", {{1, 35, 0, "1"}, {1, 31, 5}, {1, 32, 3}, {1, 33, 2024}});
    output::GenerarXML420(0, 4, estado);
    // The schema check is made on the copy in the output folder, and the comparison after it ties
    // the temporary file to the same content.
    EXPECT_EQ(invalido("420", salida + "A01.420").toStdString(), "");
    EXPECT_EQ(leer(salida + "A01.420"), leer(shell::DirectorioTemporal() + "420.LAS"));

    QFile::remove(salida + "A01.420");
    QFile::remove(shell::DirectorioTemporal() + "420.LAS");
    // A tag with nothing after its first letter holds no code to name the file, and then the
    // temporary document is not written either.
    estado.Tag = "E";
    output::GenerarXML420(0, 4, estado);
    EXPECT_TRUE(QDir(salida).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "420.LAS"));
}

}  // namespace
}  // namespace tesmira::pruebas
