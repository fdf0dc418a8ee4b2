// Drawing cells on a picture and on the printer (a PDF read back with the
// poppler tools), the plain-text rendering of a cell, and the official PDF
// filled by the outside filler on a small form fixture.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "forms/calculos.h"
#include "forms/dibujo_hoja.h"
#include "forms/pdf_oficial.h"
#include "impreso_prueba.h"
#include "platform/system/carpetas.h"
#include "platform/system/procesos.h"
#include "platform/text/codec.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// Ends in a slash because file names are appended to it directly.
const QString kFixtures = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/forms/");

// Builds a cell from position and width in twips (1440 to the inch). The fields are 16-bit, so
// coordinates must stay within 32767; 240 twips of height is 12 points.
CampoImpreso celdaDe(const char* tipo, double n, const QString& alfa = {}, int x = 1500, int y = 600, int ancho = 1500) {
    CampoImpreso c;
    c.TipoCampo = QString::fromUtf8(tipo);
    c.ValorNume = n;
    c.ValorAlfa = alfa;
    c.NumCar = 12;
    c.Accesible = true;
    c.PCurrX = std::int16_t(x);
    c.PCurrY = std::int16_t(y);
    c.PAncho = std::int16_t(ancho);
    c.PAlto = 240;
    return c;
}

// A failed run is a non-fatal failure: the output read so far is still returned, and the caller's
// own checks then run on it.
QByteArray salidaDe(const QString& programa, const QStringList& args) {
    QByteArray salida;
    const auto r = sistema::ejecutarYLeerSalida(programa, args, salida, 60000);
    EXPECT_TRUE(r.terminado && r.codigo == 0) << programa.toStdString();
    return salida;
}

// Pixels of a colour family in a picture.
int contar(const QImage& img, bool rojo) {
    // The wanted channel must pass 150 while the other two stay under 120, so black, white and
    // greys count for neither colour. A smoothed edge such as (128,128,255) is left out too, so
    // the result shows presence of ink, not its exact area.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (rojo ? (c.red() > 150 && c.green() < 120 && c.blue() < 120) : (c.blue() > 150 && c.red() < 120 && c.green() < 120))
                ++n;
        }
    return n;
}

TEST(DibujoHoja, ValuesAreDrawnInBlueNegativeAmountsInRedOverWhiteBoxes) {
    // `algo` says whether the value leaves ink and `rojo` whether that ink is red; blue is
    // expected when there is ink that is not red. A negative "D" stays blue, and a zero draws no
    // digits.
    struct Caso { const char* tipo; double n; bool rojo; bool algo; };
    const Caso casos[] = {{"N", -5, true, true}, {"P", -5, true, true}, {"D", -5, false, true},
                          {"N", 1234.5, false, true}, {"N", 0, false, false}, {"n", 0, false, false}};
    for (const Caso& c : casos) {
        QImage img(300, 60, QImage::Format_RGB32);
        // The black ground makes the cell's white box visible; on a white picture the box check
        // below would pass without a box.
        img.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&img);
            p.setFont(FuenteHoja(9));
            PintorHoja pintor(p, false);
            HojaImpreso h;
            // At 96 dpi a pixel is 15 twips, so the box starts at pixel (10,10) and is 200 wide by
            // 16 high. The pixel (12,10) tested below lies just inside its top left corner, clear
            // of a right-aligned number.
            h.Campos[0] = celdaDe(c.tipo, c.n, {}, 150, 150, 3000);
            DibujarHoja(pintor, h, 0, 0);
        }
        EXPECT_EQ(img.pixelColor(12, 10), QColor(Qt::white)) << c.tipo << c.n << ": the old value is painted over";
        EXPECT_EQ(contar(img, true) > 0, c.rojo) << c.tipo << " " << c.n;
        EXPECT_EQ(contar(img, false) > 0, c.algo && !c.rojo) << c.tipo << " " << c.n;
    }
}

TEST(DibujoHoja, ThePrinterGetsNumbersRightAlignedTextLeftAlignedAndNoWhiteBoxes) {
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/hoja.pdf";
    HojaImpreso h;
    h.Campos[0] = celdaDe("N", 1234.5, {}, 1440, 1440, 2880);  // right edge at 4320 twips = 216 pt
    h.Campos[1] = celdaDe("A", 0, "TEXTO", 1440, 2880, 2880);  // left edge at 72 pt
    h.Campos[2] = celdaDe("N", 0, {}, 1440, 4320, 2880);        // 0: nothing
    h.Campos[3] = celdaDe("N", -7, {}, 1440, 5760, 2880);
    {
        // The PDF is complete only when painting ends. Leaving this block destroys the painter
        // first and the printer after it, and only then can the outside tools read the file.
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        // Puts the origin at the paper's corner instead of the margins, so that 1440 twips land 72
        // points from the page edge, which is where pdftotext measures from.
        impresora.setFullPage(true);
        QPainter p(&impresora);
        // Something under the cells: a white box would cover it.
        p.fillRect(QRect(0, 0, impresora.width(), impresora.height() / 2), Qt::black);
        p.setFont(FuenteHoja(10));
        // The second argument tells the painter class that it draws on a printer; the picture
        // tests pass false and get white boxes and red negatives.
        PintorHoja pintor(p, true);
        DibujarHoja(pintor, h, 0, 0);
    }
    const QString texto = QString::fromUtf8(salidaDe("/usr/bin/pdftotext", {"-bbox", pdf, "-"}));
    // Returns the left and right edges of a word in points. The word is escaped because "1.234,50"
    // holds a dot, and the closing "<" makes the match run to the word's end. Without a match the
    // check fails here and both edges come back as 0.
    auto caja = [&](const QString& palabra) {
        const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>") +
                                    QRegularExpression::escape(palabra) + QStringLiteral("<"));
        const auto m = re.match(texto);
        EXPECT_TRUE(m.hasMatch()) << palabra.toStdString() << "\n" << texto.toStdString();
        return std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()};
    };
    EXPECT_NEAR(caja("1.234,50").second, 216, 2.5);
    EXPECT_NEAR(caja("TEXTO").first, 72, 2.5);
    // Only the word's presence matters here; the check is the one inside `caja`.
    caja("-7,00");
    // Neither "1.234,50" nor "-7,00" ends in "0,00", so a match could only come from the zero
    // cell.
    EXPECT_FALSE(texto.contains("0,00<")) << "a zero amount prints nothing";

    // At 36 dpi an inch is 36 pixels, so the first cell starts at pixel 36 and the point tested
    // below, 1500 twips, is pixel 37. With -singlefile the name gets no page number, just ".png".
    salidaDe("/usr/bin/pdftoppm", {"-r", "36", "-png", "-singlefile", pdf, dir.path() + "/hoja"});
    const QImage img(dir.path() + "/hoja.png");
    ASSERT_FALSE(img.isNull());
    // Left part of the first cell (no text there): still black.
    EXPECT_LT(img.pixelColor(int(1500 / 1440.0 * 36), int(1500 / 1440.0 * 36)).lightness(), 40);
    EXPECT_EQ(contar(img, true), 0) << "the printer writes negatives in the first colour";
}

TEST(DibujoHoja, StoringAValueRedrawsOnlyThatCell) {
    QImage img(300, 60, QImage::Format_RGB32);
    img.fill(Qt::black);
    CampoImpreso c = celdaDe("N", 0, {}, 150, 150, 3000);
    {
        QPainter p(&img);
        p.setFont(FuenteHoja(9));
        PintorHoja pintor(p, false);
        // One call does both steps: it reads the text with its decimal comma into `ValorNume` and
        // draws the new value through the painter given.
        GrabarValorCampo(&pintor, c, "-12,5", 0, 0);
    }
    EXPECT_DOUBLE_EQ(c.ValorNume, -12.5);
    EXPECT_GT(contar(img, true), 0);
    // The box starts at pixel 10, so pixel 2 would turn white only if more than the cell were
    // repainted.
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::black)) << "outside the cell's box";
}

TEST(DibujoHoja, PlainTextRenderingPlacesTheCellByRowsAndColumns) {
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    struct Caso { const char* tipo; double n; const char* alfa; int x, y, numCar; int linea; const char* texto; };
    // Numbers are right-aligned in `NumCar` characters: "1.234,50" gets two blanks in 10 and keeps
    // its last six characters in 6. Text is left-aligned, cut at the right or padded. Rows are 255
    // twips high and counted from 1, rounding down: 600 / 255 gives row 2.
    const Caso casos[] = {
        {"N", 1234.5, "", 1500, 510, 10, 2, "  1.234,50"},
        {"N", 1234.5, "", 1500, 600, 6, 2, "234,50"},
        {"A", 0, "NOMBRE LARGO", 1500, 765, 6, 3, "NOMBRE"},
        {"A", 0, "AB", 0, 255, 4, 1, "AB  "},
    };
    for (const Caso& c : casos) {
        QStringList lineas(5, QString(80, QLatin1Char(' ')));
        CampoImpreso celda = celdaDe(c.tipo, c.n, c.alfa, c.x, c.y);
        celda.NumCar = std::int16_t(c.numCar);
        IPresentarvalor1(celda, lineas, 120);
        // Columns count from 1 too: x 1500 gives column 11, which is index 10 for `mid`.
        const int columna = c.x / 150 + 1;
        EXPECT_EQ(lineas[c.linea - 1].mid(columna - 1, c.numCar), c.texto) << c.y;
        EXPECT_EQ(lineas[c.linea - 1].size(), 80);
    }
    // A cell at the line's end never lengthens it.
    QStringList lineas(2, QString(80, QLatin1Char(' ')));
    // Twips 150 * 78 is column 79, so just two of the three letters fit in a line of 80.
    IPresentarvalor1(celdaDe("A", 0, "XYZ", 150 * 78, 255), lineas, 120);
    EXPECT_EQ(lineas[0].right(2), "XY");
    EXPECT_EQ(lineas[0].size(), 80);
    // Outside the prepared lines, or no character width: reported, left out.
    shell::ponerObservadorPresentarError([](shell::PresentarError& v) { v.reject(); });
    // Row 9 of a list of two lines. The observer set above rejects the error window, so the test
    // does not wait for a user.
    IPresentarvalor1(celdaDe("A", 0, "X", 0, 255 * 9), lineas, 120);
    IPresentarvalor1(celdaDe("A", 0, "X", 0, 255), lineas, 0);
    EXPECT_EQ(lineas[0].left(1), " ");
}

// ---- Official PDF -----------------------------------------------------------------------------

class Escritorio : public QObject {
    Q_OBJECT
public:
    // Takes over "file" URLs, so a PDF the code opens through QDesktopServices reaches `abrir`
    // instead of starting a viewer. Qt finds the slot by its name, so the string and the method
    // must be renamed together.
    Escritorio() { QDesktopServices::setUrlHandler("file", this, "abrir"); }
    // Without this Qt would keep a handler pointing at a destroyed object when the next test opens
    // a file.
    ~Escritorio() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> abiertas;
public slots:
    void abrir(const QUrl& url) { abiertas << url; }
};

class PdfOficial : public ::testing::Test {
protected:
    void SetUp() override {
        // The forms are looked up in the "2024" folder under this path. That folder starts empty,
        // so a test chooses which files exist by calling `copiarFixtures` or not.
        shell::PathAplicacion = programa.path() + QLatin1Char('/');
        QDir().mkpath(programa.path() + "/2024");
    }
    void copiarFixtures() {
        for (const char* n : {"Mod01.pdf", "Guia01.xfdf"})
            ASSERT_TRUE(QFile::copy(kFixtures + n, programa.path() + "/2024/" + n));
    }
    // Field name → value of a filled form.
    QMap<QString, QString> campos(const QString& pdf) {
        // pdftk prints a field's name before its value, so the last name seen owns the next value.
        // The cuts at 11 and 12 are the lengths of the two prefixes. A field without a value line
        // is missing from the map and reads as empty.
        QMap<QString, QString> r;
        QString nombre;
        for (const QString& l : QString::fromUtf8(salidaDe("/usr/bin/pdftk", {pdf, "dump_data_fields_utf8"})).split('\n')) {
            if (l.startsWith("FieldName: ")) nombre = l.mid(11);
            else if (l.startsWith("FieldValue: ")) r[nombre] = l.mid(12);
        }
        return r;
    }

    HogarTemporal hogar;
    // Must be declared before `instalado`, which is built from it: members are initialised in
    // order of declaration.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    QTemporaryDir programa;
    Escritorio escritorio;
};

TEST_F(PdfOficial, ModelOneIsFilledByTheFillerAndOpened) {
    copiarFixtures();
    // Each entry gives page, index in the page, box number and type; `celda` then finds a cell by
    // page and box number.
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "A"}, {1, 1, 10, "N"}, {1, 2, 23, "A"}, {1, 3, 24, "A"},
                                      {1, 4, 53, "N"}, {1, 5, 55, "A"}, {1, 6, 56, "N"}});
    // Holds accents, an ampersand and angle brackets, to try both the encoding and the XML
    // escaping on the way to the PDF.
    im.celda(1, 1)->ValorAlfa = QStringLiteral("Pérez & Hijos <S.L.> ª");
    im.celda(1, 10)->ValorNume = 1500.5;
    im.celda(1, 23)->ValorAlfa = "X";
    im.celda(1, 24)->ValorAlfa = "  ";
    im.celda(1, 53)->ValorNume = 12;
    im.celda(1, 55)->ValorAlfa = "B";
    im.celda(1, 56)->ValorNume = 3.25;
    const QStringList v = ValoresPDF004(im);
    // The list is indexed by box number, 0 to 60, and boxes the form lacks stay empty. A mark
    // becomes "Sí", or "Off" when it holds just blanks, and boxes 53, 55 and 56 are joined with
    // hyphens in entry 53.
    ASSERT_EQ(v.size(), 61);
    EXPECT_EQ(v[10], "1500,5");
    EXPECT_EQ(v[23], "Sí");
    EXPECT_EQ(v[24], "Off");
    EXPECT_EQ(v[53], "12-B-3,25");
    EXPECT_EQ(v[0], "");

    ASSERT_TRUE(RellenarPDFOficial("01", v));
    ASSERT_EQ(escritorio.abiertas.size(), 1);
    const QString relleno = escritorio.abiertas[0].toLocalFile();
    // The filled form goes to the temporary folder, not beside the blank one.
    EXPECT_TRUE(relleno.startsWith(sistema::carpetaTemporal()));
    const auto c = campos(relleno);
    EXPECT_EQ(c.value("Nombre"), "Pérez & Hijos <S.L.> ª");
    EXPECT_EQ(c.value("Importe"), "1500,5");
    EXPECT_EQ(c.value("Marca"), "Sí");
    EXPECT_EQ(c.value("MarcaVacia"), "Off");
    // The filled template is UTF-8 and says so.
    QFile x(sistema::carpetaTemporal() + "Mod01.xfdf");
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    const QByteArray bytes = x.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Raw bytes are compared, since decoding the text first could hide a wrong encoding. The
    // escape \xA9 ends at the "r", which is no hex digit.
    EXPECT_TRUE(bytes.contains("P\xC3\xA9rez &amp; Hijos &lt;S.L.&gt; \xC2\xAA"));

    // Again: the earlier files are replaced, the blank copy kept while its size holds.
    im.celda(1, 10)->ValorNume = 7;
    ASSERT_TRUE(RellenarPDFOficial("01", ValoresPDF004(im)));
    EXPECT_EQ(campos(escritorio.abiertas.back().toLocalFile()).value("Importe"), "7");
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(PdfOficial, AMissingBlankFormOrTemplateIsReported) {
    // Expected messages are queued before the call that shows them. With both files absent the
    // blank form is the one reported, so it is checked before the template.
    guion.esperarMensaje("No existe el fichero\r\r" + programa.path() + "/2024/Mod01.pdf");
    EXPECT_FALSE(RellenarPDFOficial("01", {}));
    // Copied under an upper-case name on purpose: the next message is about the template, which
    // shows that the form was found whatever its case.
    QFile::copy(kFixtures + "Mod01.pdf", programa.path() + "/2024/MOD01.PDF");
    guion.esperarMensaje("No existe el fichero\r\r" + programa.path() + "/2024/Guia01.xfdf");
    EXPECT_FALSE(RellenarPDFOficial("01", {}));
    EXPECT_TRUE(escritorio.abiertas.isEmpty());
}

TEST(PlantillaXfdf, PlaceholdersAreReplacedOnceAndEscaped) {
    struct Caso { const char* plantilla; QStringList valores; const char* esperado; };
    // Replacement is one pass, so a value that looks like "#0#" is not replaced again. A leading
    // zero, an index past the list or a letter leaves the text as it is, and "#10#" is read as
    // ten, not as one and zero.
    const Caso casos[] = {
        {"<v>#0#</v><v>#1#</v>", {"a", "#0#"}, "<v>a</v><v>#0#</v>"},
        {"#1##0#", {"x", "y"}, "yx"},
        {"#01# #2# #a#", {"x", "y"}, "#01# #2# #a#"},
        {"#0#", {""}, ""},
        {"#10#", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "<&\"'>"}, "&lt;&amp;&quot;&apos;&gt;"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RellenarPlantillaXFDF(QString::fromUtf8(c.plantilla), c.valores), QString::fromUtf8(c.esperado))
            << c.plantilla;
    // Decimal comma, no thousands separator and no trailing zeros; the last amount shows that 13
    // digits do not switch to exponent notation.
    EXPECT_EQ(NumeroPDF(1500.5), "1500,5");
    EXPECT_EQ(NumeroPDF(-0.25), "-0,25");
    EXPECT_EQ(NumeroPDF(1234), "1234");
    EXPECT_EQ(NumeroPDF(123456789012.5), "123456789012,5");
}

TEST(Pdf210, ValuesOfPagesOneAndTwo) {
    ImpresoAbierto im = impresoDe(2, {{1, 0, 14, "A"}, {1, 1, 15, "A"}, {1, 2, 60, "N"}, {1, 3, 62, "A"},
                                      {1, 4, 69, "N"}, {1, 5, 70, "A"}, {1, 6, 71, "N"}, {1, 7, 5, "A"},
                                      {2, 0, 11, "N"}, {2, 1, 20, "A"}, {2, 2, 21, "A"}, {2, 3, 23, "A"},
                                      {2, 4, 25, "N"}, {2, 5, 26, "A"}, {2, 6, 27, "N"}, {2, 7, 28, "A"},
                                      {2, 8, 39, "A"}});
    im.celda(1, 14)->ValorAlfa = "X";
    im.celda(1, 15)->ValorAlfa = " ";
    im.celda(1, 62)->ValorAlfa = "X";
    im.celda(1, 60)->ValorNume = 1234.5;
    im.celda(1, 69)->ValorNume = 2;
    im.celda(1, 70)->ValorAlfa = "C";
    im.celda(1, 71)->ValorNume = 4;
    im.celda(1, 5)->ValorAlfa = "texto";
    im.celda(2, 11)->ValorNume = 10.75;
    im.celda(2, 20)->ValorAlfa = "X";
    im.celda(2, 25)->ValorNume = 1;
    im.celda(2, 26)->ValorAlfa = "D";
    im.celda(2, 27)->ValorNume = 9;
    im.celda(2, 23)->ValorAlfa = "ES91 2100 0418 4502 0005 1332";  // 24 characters once joined
    im.celda(2, 28)->ValorAlfa = "2100 0418 45 0200051332";          // 20
    // Takes the return itself and changes it: the two account cells lose their blanks, as checked
    // below.
    QStringList v = ValoresPDF210(im);
    // Entries 0 to 110 serve both pages, so page 2 boxes sit at other indices: box 11 in entry 70,
    // box 20 in 75, box 28 from 84 on.
    ASSERT_EQ(v.size(), 111);
    struct Caso { int i; const char* valor; };
    // A mark on page 1 is "1" and on page 2 "Sí". Amount 60 is split into whole part and cents:
    // 1234.5 gives "1234" and "50". The 24-character account goes whole into entry 78 with its
    // blanks, while the 20-digit one is cut 4-4-2-10 into entries 84 to 87.
    const Caso casos[] = {{14, "1"}, {15, "Off"}, {62, "1"}, {63, "Off"}, {19, "Off"}, {60, "1234"}, {61, "50"},
                          {69, "2-C-4"}, {5, "texto"}, {70, "10,75"}, {75, "Sí"}, {76, "Off"}, {83, "1-D-9"},
                          {78, "ES91 2100 0418 4502 0005 1332"}, {79, ""}, {80, ""}, {81, ""},
                          {84, "2100"}, {85, "0418"}, {86, "45"}, {87, "0200051332"}, {96, "Off"}};
    for (const Caso& c : casos) EXPECT_EQ(v[c.i], QString::fromUtf8(c.valor)) << c.i;
    EXPECT_EQ(im.texto(2, 23), "ES9121000418450200051332") << "the blanks go in the return too";
    EXPECT_EQ(im.texto(2, 28), "21000418450200051332");

    im.celda(1, 60)->ValorNume = 1234;
    v = ValoresPDF210(im);
    EXPECT_EQ(v[60], "1234");
    EXPECT_EQ(v[61], "00");
    // The cents keep two digits, so 0.05 must give "05" and not "5", which would read as fifty.
    im.celda(1, 60)->ValorNume = 0.05;
    v = ValoresPDF210(im);
    EXPECT_EQ(v[60], "0");
    EXPECT_EQ(v[61], "05");
}

}  // namespace
}  // namespace tesmira::pruebas

#include "dibujo_hoja_test.moc"
