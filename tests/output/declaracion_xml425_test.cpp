// The IGIC annual summary written from a 425 stored in Liquidaciones through the
// shipped form and template; every written document is held against the agency's
// schema (tests/fixtures/atc-2024/425/). The rules the shipped template does not show
// are checked on the value table and on small templates.
#include <gtest/gtest.h>

#include <algorithm>

#include <QPushButton>
#include <QRadioButton>

#include "output/declaracion_xml.h"
#include "output/declaracion_xml425.h"
#include "output/escritores.h"
#include "output/imprimir.h"
#include "output/modulos_impresion.h"
#include "output/xml_reales_prueba.h"
#include "shell/errores.h"
#include "shell/opciones.h"

namespace tesmira::pruebas {
namespace {

// Fixture for the tests of the 425 document. The usual path is escribir: it lays a test's boxes
// over base(), loads them, connects the writer, calls it and hands back the text of 425.LAS. Tests
// that need their own template, tag or dialog call cargar themselves and go straight to
// GenerarXML425 or the print dialog.
class Declaracion425 : public DeclaracionXmlReal {
protected:
    // Dated 20 January 2025, one activity, general regime at 3 % and 7 %.
    static std::vector<DatoXml> base() {
        // Each entry is page, box, number and text. The amounts agree with each other: 30 is 3 %
        // of 1000 and 140 is 7 % of 2000.
        return {{1, 95, 0, "20012025"}, {1, 18, 0, "Comercio"}, {1, 19, 1}, {1, 20, 0, "6511"}, {1, 21, 1},
                {2, 3, 1000},           {2, 4, 30},             {2, 5, 2000}, {2, 6, 140}};
    }
    QString escribir(const std::vector<DatoXml>& mas, int modo = 0) {
        // A box of `mas` replaces the same box of the base.
        std::vector<DatoXml> datos;
        // Boxes are matched by page and box together, so one box never goes in twice. With {2, 4,
        // 1234.565} in `mas`, the 30 of the base is left out; with {1, 19, 0}, the 1 of the base
        // gives way to a zero.
        for (const DatoXml& d : base())
            if (std::none_of(mas.begin(), mas.end(), [&](const DatoXml& m) { return m.hoja == d.hoja && m.casilla == d.casilla; }))
                datos.push_back(d);
        datos.insert(datos.end(), mas.begin(), mas.end());
        cargar("425", "A", datos);
        // The writer has to be connected before LlamarEscritor runs. It is disconnected again
        // below, so no connection is carried over to the next call.
        output::ConectarXML425();
        estado.ModoImpresion = modo;
        // A fatal ASSERT_ cannot be used in a function that returns a value. With EXPECT_ a failed
        // call still reaches the disconnection.
        EXPECT_TRUE(output::LlamarEscritor(output::LlamadaPara(estado, 1), estado));
        output::DesconectarEscritores();
        return leer(temporal());
    }
    static QString temporal() { return shell::DirectorioTemporal() + "425.LAS"; }
};

// Each case is checked twice: the schema judges the whole document, and the fragments pin down
// values the schema would accept even if they were wrong.
TEST_F(Declaracion425, EveryWrittenDocumentIsValidAndCarriesItsDerivedBoxes) {
    struct Caso {
        const char* nombre;
        std::vector<DatoXml> datos;
        // Fragments are compared space by space. An attribute without a value disappears but the
        // space before it stays, which is why `REG="1"` is followed by four spaces: three for the
        // attributes dropped after it and one before the closing.
        std::vector<const char*> contiene;
        // Text that must not appear, such as `#0` from a placeholder left unfilled or `=""` from
        // an attribute left empty.
        std::vector<const char*> noContiene;
    };
    // Amounts and rates go out in hundredths without a decimal point: 1000 becomes "100000", 3 %
    // becomes "300" and 1234.565 is rounded to "123457". The province is the start of the
    // postcode, 38001 giving "38". Boxes 75, 76 and 77 with 5, 3 and 2024 make "05/03/2024". When
    // both a company (box 73) and a person (box 56) are given as representative, the company is
    // written and the person's number does not appear.
    const Caso casos[] = {
        {"only bases 3 and 5",
         {},
         {"<RGO BAS=\"100000\" TIP=\"300\" CUO=\"3000\" />", "<RGO BAS=\"200000\" TIP=\"700\" CUO=\"14000\" />",
          "FIM=\"20012025\"", "NIF=\"B35000001\"", "CMU=\"35016\"", "POP=\"35\"", "RDM=\"N\" RPE=\"N\" RECC=\"N\">",
          "<ACT CLA=\"1\" EPI=\"6511\" REG=\"1\"    />", "<EST DTP=\"N\" RECC=\"N\">"},
         {"TIP=\"000\"", "<RBU", "<ROA", "<MOD", "<REP", "GEM=", "#0", "=\"\""}},
        {"representative company",
         {{1, 56, 0, "12345678Z"}, {1, 72, 0, "Gestoria Norte SL"}, {1, 73, 0, "B76000002"}, {1, 74, 0, "Notario 7"},
          {1, 75, 5}, {1, 76, 3}, {1, 77, 2024}, {1, 59, 0, "Calle Real"}, {1, 67, 0, "38001"}, {1, 58, 0, "CL"}},
         {"<REP NOT=\"NOTARIO 7\" TIP=\"PJ\" FPO=\"05/03/2024\"> <OTP TPE=\"RP\"> <PER NIF=\"B76000002\" "
          "NRS=\"GESTORIA NORTE SL\"   />",
          "CP=\"38001\" POP=\"38\"/>"},
         {"12345678Z"}},
        {"representative company without an address",
         {{1, 72, 0, "Gestoria Norte SL"}, {1, 73, 0, "B76000002"}, {1, 75, 5}, {1, 76, 3}, {1, 77, 2024}},
         {"<OTP TPE=\"RP\"> <PER NIF=\"B76000002\" NRS=\"GESTORIA NORTE SL\"   />   </OTP>"},
         {"<DIR"}},
        {"representative person",
         {{1, 56, 0, "12345678Z"}, {1, 57, 0, "Ruiz Gil Ana"}, {1, 58, 0, "CL"}, {1, 59, 0, "Mayor"}},
         {"<REP  TIP=\"PF\" > <OTP > <PER NIF=\"12345678Z\" NRS=\"RUIZ GIL ANA\"   /> <DIR SVP=\"CL\" NVP=\"MAYOR\""},
         {"TPE="}},
        {"escaped name and more decimals",
         {{1, 7, 0, "A & B <SL>"}, {2, 4, 1234.565}},
         {"NRS=\"A &amp; B &lt;SL&gt;\"", "TIP=\"300\" CUO=\"123457\""},
         {}},
        {"zero amount",
         {{4, 129, 0}, {4, 130, 500}},
         {"<OPE  REC=\"50000\""},
         {"<OPE REG="}},
        {"simplified activity",
         {{3, 2, 0, "6511"}, {3, 3, 2}, {3, 10, 500}, {3, 67, 5}},
         {"<MOD EPI=\"6511\" MOD1=\"200\" MOD2=\"000\" MOD3=\"000\" MOD4=\"000\" MOD5=\"000\" MOD6=\"000\" MOD7=\"000\" "
          "CASA=\"50000\" CASB=\"000\" CASC=\"500\""},
         {"EPI=\"\"", "<MOD  "}},
        // The schema wants boxes A to F of every activity sent: an empty one is "000".
        {"simplified activity without module A or C",
         {{3, 2, 0, "6511"}, {3, 3, 2}, {3, 66, 100}, {3, 69, 2}, {3, 56, 0, "6512"}, {3, 57, 1}},
         {"<MOD EPI=\"6511\" MOD1=\"200\" MOD2=\"000\" MOD3=\"000\" MOD4=\"000\" MOD5=\"000\" MOD6=\"000\" MOD7=\"000\" "
          "CASA=\"000\" CASB=\"10000\" CASC=\"000\" CASD=\"000\" CASE=\"200\" CASF=\"000\" CASG=\"000\" />",
          "<MOD EPI=\"6512\" MOD1=\"100\" MOD2=\"000\" MOD3=\"000\" MOD4=\"000\" MOD5=\"000\" MOD6=\"000\" MOD7=\"000\" "
          "CASA=\"000\" CASB=\"000\" CASC=\"000\" CASD=\"000\" CASE=\"000\" CASF=\"000\" CASG=\"000\" />"},
         {}},
        {"simplified activity without its heading",
         {{3, 28, 700}, {3, 83, 1}},
         {"<MOD  MOD1=\"000\" MOD2=\"000\" MOD3=\"000\" MOD4=\"000\" MOD5=\"000\" MOD6=\"000\" MOD7=\"000\" "
          "CASA=\"70000\" CASB=\"000\" CASC=\"000\" "},
         {}},
        // No activity on page 1: the one activity the schema wants goes out bare.
        {"no activity",
         {{1, 18, 0, ""}, {1, 19, 0}, {1, 20, 0, ""}, {1, 21, 0}},
         {"<EST DTP=\"N\" RECC=\"N\">\r\n<ACT />\r\n"},
         {"CLA="}},
        {"only a description on page 1",
         {{1, 19, 0}, {1, 20, 0, ""}, {1, 21, 0}},
         {"<ACT />"},
         {"CLA="}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        const QString xml = escribir(k.datos);
        // An empty text would pass every check on absent fragments, so the test stops here.
        ASSERT_FALSE(xml.isEmpty());
        // The schema is applied to the file on disk. Comparing with an empty text makes a failure
        // print what the validator said.
        EXPECT_EQ(invalido("425", temporal()).toStdString(), "") << xml.toStdString();
        for (const char* t : k.contiene) EXPECT_TRUE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
        for (const char* t : k.noContiene) EXPECT_FALSE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
    }
}

TEST_F(Declaracion425, TheCashCriterionMarkFollowsItsSixBases) {
    // Each box of page 2 is tried alone, to show that a single base is enough to set the mark. The
    // 0 stands for no box and gives the case where the mark stays "N".
    for (int casilla : {74, 76, 78, 80, 82, 100, 0}) {
        SCOPED_TRACE(casilla);
        std::vector<DatoXml> datos;
        if (casilla) datos.push_back({2, casilla, 100});
        const QString xml = escribir(datos);
        EXPECT_EQ(invalido("425", temporal()).toStdString(), "") << xml.toStdString();
        // The fragment starts at RPE because EST has a RECC attribute of its own, and a search for
        // RECC alone could match that one.
        EXPECT_TRUE(xml.contains(casilla ? "RPE=\"N\" RECC=\"S\">" : "RPE=\"N\" RECC=\"N\">")) << xml.toStdString();
    }
}

TEST_F(Declaracion425, TheOutputFolderTakesTheCodeOnlyInTelematicPresentation) {
    // Mode 4 leaves two identical files: 425.LAS in the temporary folder and the one named after
    // the code in the output folder.
    escribir({}, 4);
    EXPECT_TRUE(QFile::exists(temporal()));
    EXPECT_EQ(invalido("425", salida + "A01.425").toStdString(), "");
    EXPECT_EQ(leer(salida + "A01.425"), leer(temporal()));

    // Removed so that the listing below can show that mode 0 puts nothing in the output folder.
    QFile::remove(salida + "A01.425");
    escribir({}, 0);
    EXPECT_TRUE(QFile::exists(temporal()));
    EXPECT_TRUE(QDir(salida).entryList(QDir::Files).isEmpty());

    // An empty output folder setting is the temporary folder.
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", "");
    escribir({}, 4);
    EXPECT_EQ(leer(shell::DirectorioTemporal() + "A01.425"), leer(temporal()));

    // A tag without a code: nothing, not even an older 425.LAS.
    QFile::remove(shell::DirectorioTemporal() + "A01.425");
    // GenerarXML425 is called directly because the tag has to change after loading and before
    // writing, and escribir leaves no room for that.
    cargar("425", "A", base());
    // A full tag is a letter followed by the code, as in "EA01"; the letter alone leaves the code
    // empty.
    estado.Tag = "E";
    output::GenerarXML425(4, estado);
    EXPECT_FALSE(QFile::exists(temporal()));
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "A01.425"));
}

// The rules of the value table the shipped template does not show.
TEST_F(Declaracion425, TheValueTableDerivesItsBoxes) {
    cargar("425", "A",
           {{1, 0, 0, "x"}, {1, 1, 0, "b 3500 0001"}, {1, 17, 0, "38001"}, {1, 56, 0, "12345678Z"}, {1, 67, 0, "35002"},
            {1, 22, 12.5}, {1, 19, 1},
            {2, 1, 50}, {2, 13, 60}, {2, 15, 0, "f"}, {2, 43, 10}, {2, 53, 0, "000"},
            {3, 2, 0, "6511"}, {3, 11, 0, "6512"}, {3, 12, 1}});
    // The second argument comes back as box 16 of page 1.
    const auto v = output::ValoresXml425(impreso, "35016");
    // Page, box and expected text. Not every number is scaled: the 1 of page 1 box 19 stays "1",
    // while the 1 of page 3 box 12 becomes "100". The tax number loses its spaces and is put in
    // capitals, and the "x" of box 0 becomes "S".
    const std::vector<std::tuple<int, int, const char*>> esperado = {
        {1, 0, "S"},       {1, 1, "B35000001"}, {1, 15, "38"},   {1, 16, "35016"}, {1, 68, "PF"},  {1, 65, "35"},
        {1, 22, "1250"},   {1, 19, "1"},        {1, 53, "N"},    {1, 70, "N"},
        {2, 1, "5000"},    {2, 56, "000"},      {2, 2, "000"},   {2, 13, "6000"},  {2, 62, "000"}, {2, 14, "000"},
        {2, 15, ""},       {2, 63, ""},         {2, 16, ""},
        // Both blocks present: their empty boxes "000", module A and index C too.
        {3, 3, "000"},     {3, 9, "000"},       {3, 10, "000"},  {3, 65, "000"},   {3, 66, "000"}, {3, 67, "000"},
        {3, 71, "000"},    {3, 12, "100"},      {3, 18, "000"},  {3, 19, "000"},   {3, 72, "000"}, {3, 74, "000"},
        {3, 78, "000"},
        // A block absent keeps its boxes empty.
        {3, 21, ""},       {3, 79, ""},         {3, 86, ""},
        {3, 122, "000"},   {3, 124, "000"},
    };
    // Pages are counted from 0 in the table, but boxes keep their own number, since box 0 exists.
    for (const auto& [hoja, casilla, valor] : esperado)
        EXPECT_EQ(v[hoja - 1][casilla], QString::fromUtf8(valor)) << hoja << "/" << casilla;
}

TEST_F(Declaracion425, AFixtureTemplateKeepsWhatIsBeyondTheRangesAndLosesItsShells) {
    const QString programa = hogar.raiz() + "prog/";
    // Folder and file are in lower case here and in capitals in the next test; the template has to
    // be found either way.
    QDir().mkpath(programa + "2024/425a");
    QFile f(programa + "2024/425a/425.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A placeholder holds two digits of page and three of box: #02103# is page 2, box 103. The
    // first five lie beyond the boxes the writer fills.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<X A97=\"#01097#\" B03=\"#02103#\" C37=\"#03137#\" D42=\"#04142#\" E01=\"#05001#\" NOM=\"#01007#\" "
            "MOD1=\"#03003#\" CASB=\"#03066#\">\n"
            "<ACT CLA=\"#01019#\" EPI=\"#01020#\" REG=\"#01021#\" PRO=\"#01022#\" DEF=\"#01023#\" ESP=\"#01024#\" />"
            "<ACT CLA=\"#01026#\" EPI=\"#01027#\" REG=\"#01028#\" PRO=\"#01029#\" DEF=\"#01030#\" ESP=\"#01031#\" />"
            "CCCCC</X>\n");
    // Closed before writing starts, so that the template is complete on disk when it is read.
    f.close();
    shell::PathAplicacion = programa;
    cargar("425", "A", {{1, 7, 0, "Peña"}, {1, 19, 1}});
    output::GenerarXML425(0, estado);
    const QString xml = leer(temporal());
    // Placeholders out of range stay as they were, while MOD1 and CASB, in range but empty, go and
    // leave their two spaces. The second ACT has no value at all and disappears whole, as does the
    // CCCCC filler.
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<X A97=\"#01097#\" B03=\"#02103#\" C37=\"#03137#\" D42=\"#04142#\" E01=\"#05001#\" "
                                  "NOM=\"PEÑA\"  >\n"
                                  "<ACT CLA=\"1\"      /></X>\n\r\n"));
    // Written in the encoding the template declares, and well formed.
    QFile escrito(temporal());
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    // The literal is split because the A is also a hexadecimal digit and would otherwise be read
    // as part of the \x91 escape.
    EXPECT_TRUE(escrito.readAll().contains("NOM=\"PE\xC3\x91" "A\""));
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // Without xmllint installed the test fails; it is not skipped.
    ASSERT_FALSE(xmllint.isEmpty());
    EXPECT_EQ(QProcess::execute(xmllint, {"--noout", temporal()}), 0);
}

TEST_F(Declaracion425, AnEmptyTemplateIsToldAndAMissingOneReported) {
    const QString programa = hogar.raiz() + "prog/";
    QDir().mkpath(programa + "2024/425A");
    shell::PathAplicacion = programa;
    cargar("425", "A", base());
    for (bool vacia : {true, false}) {
        SCOPED_TRACE(vacia ? "empty" : "missing");
        // Clears the template of the first pass, so that the second one finds the folder without
        // it.
        QFile::remove(programa + "2024/425A/425.XML");
        if (vacia) {
            QFile f(programa + "2024/425A/425.XML");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // A template holding only a line break already counts as empty.
            f.write("\r\n");
        }
        QStringList informes;
        // The observer notes the message and dismisses the error window. It refers to a list that
        // lives for one pass only, so it is removed before the pass ends.
        shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
            informes << v.Mensaje();
            v.reject();
        });
        if (vacia) guion.esperarMensaje("El modulo de impresión todavia no ha sido facilitada por la Agencia Tributaria "
                                        "Canaria.\r\rAvisaremos una vez este disponible.");
        output::GenerarXML425(4, estado);
        shell::ponerObservadorPresentarError(nullptr);
        // Nothing pending means that the announced message was really shown.
        EXPECT_EQ(guion.pendientes(), 0);
        if (vacia) {
            EXPECT_TRUE(informes.isEmpty());
        } else {
            ASSERT_EQ(informes.size(), 1);
            EXPECT_TRUE(informes[0].contains("Rutinas generación XML 425")) << informes[0].toStdString();
            EXPECT_TRUE(informes[0].contains("XML 425")) << informes[0].toStdString();
        }
        EXPECT_FALSE(QFile::exists(temporal()));
        EXPECT_TRUE(QDir(salida).entryList(QDir::Files).isEmpty());
    }
}


// "Presentación &Telemática" in the print dialog: the declaration written, then the
// print module on it.
TEST_F(Declaracion425, ThePrintDialogWritesItThenShowsThePrintModule) {
    cargar("425", "A", base());
    output::ConectarXML425();
    QStringList ventanas;
    // A recorder takes the place of the print module window. Its check on 425.LAS runs when the
    // window is requested, which proves that the declaration was written first.
    shell::ConectarVentana(QString::fromLatin1(output::ventana::PDF32Trim), [&](const shell::PeticionVentana& p) {
        ventanas << p.tag;
        EXPECT_TRUE(QFile::exists(temporal()));
    });
    {
        output::Imprimir d;
        forms::PeticionImprimir p;
        p.tag = "EA01";
        p.parametros = "A,425,E,1, , ,";
        p.impreso = &impreso;
        p.contexto = &contexto;
        d.ponerPeticion(p);
        // The dialog is never shown, so its activation is called by hand once the request is in
        // place.
        d.Form_Activate();
        // Option 4 is the telematic presentation; its number reappears as the last part of the tag
        // "425, ,4".
        d.Op[4]->click();
        d.CmOp[1]->click();
    }
    shell::DesconectarVentana(QString::fromLatin1(output::ventana::PDF32Trim));
    output::DesconectarEscritores();
    // Comparing the whole list also proves that the module was opened just once.
    EXPECT_EQ(ventanas, QStringList({"425, ,4"}));
    EXPECT_EQ(invalido("425", salida + "A01.425").toStdString(), "");
    EXPECT_EQ(leer(salida + "A01.425"), leer(temporal()));
}

}  // namespace
}  // namespace tesmira::pruebas
