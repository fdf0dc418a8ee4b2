// Drafts: which pages are left out, which picture each page is drawn over, and
// the pages that reach the printer, counted in the PDF it writes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QTemporaryDir>

#include "forms/impreso_prueba.h"
#include "imprimir_prueba.h"
#include "output/borrador.h"
#include "platform/ui/impresora.h"
#include "shell/errores.h"
#include "support/al_aparecer.h"
#include "support/leer_pdf.h"

namespace tesmira::pruebas {
namespace {

using output::HojasBorrador;
using output::kHojaActiva;
using output::kTodasLasHojas;

// The final slash matters, since picture names are appended to it directly.
const QString kPrograma2024 = QStringLiteral(TESMIRA_PROGRAMA_DIR "/2024/");

// A return of `hojas` pages whose every page has text cells at slots 0..14 and
// boxes 4 and 6 at slots 1 and 2.
forms::ImpresoAbierto paginas(int hojas) {
    forms::ImpresoAbierto im;
    im.reiniciar();
    // Page numbers count from 1 and the arrays from 0. The 15 cells form a grid of five columns
    // and three rows: slot 7 falls in column 2 of row 1, at 600 + 1400 = 2000 across and 1500 +
    // 600 = 2100 down. Separate places keep the texts of different slots from overlapping.
    for (int h = 1; h <= hojas; ++h) {
        for (int s = 0; s < 15; ++s) {
            forms::CampoImpreso& c = im.Hojas[h - 1].Campos[s];
            c.TipoCampo = "A";
            c.NumCar = 20;
            c.PCurrX = static_cast<std::int16_t>(600 + 700 * (s % 5));
            c.PCurrY = static_cast<std::int16_t>(1500 + 600 * (s / 5));
            c.PAncho = 600;
            c.PAlto = 240;
        }
        im.MapaCampos[h - 1][4] = 1;
        im.MapaCampos[h - 1][6] = 2;
    }
    im.recortar(hojas, 1, 1);
    return im;
}
// The slot is used as it is, without going through the box map, so a test can fill a cell that no
// box points to.
void poner(forms::ImpresoAbierto& im, int hoja, int slot, const char* t) {
    im.Hojas[hoja - 1].Campos[slot].ValorAlfa = QString::fromUtf8(t);
}

// A page is left out when the one cell its model looks at is empty, however full the others are.
// Each listed model is therefore tried with that cell filled and, for most of them, with a
// different one filled. Model 347 looks at slot 2 on page 32 and at slot 1 on page 33.
TEST(Borrador, TheSkipRuleTestsOneCellPerModel) {
    // A slotLleno of -1 fills nothing. It is used for 303 and 130, which have no such cell and
    // keep even an empty page.
    struct Caso { const char* modelo; int hoja; int slotLleno; bool omitida; };
    // Slot 1 carries box 4, slot 2 box 6.
    const Caso casos[] = {
        {"001", 1, 4, false},  {"001", 1, 3, true},  {"002", 1, 2, false}, {"002", 1, 4, true},
        {"003", 1, 2, false},  {"007", 1, 2, false}, {"007", 1, 1, true},  {"008", 1, 14, false},
        {"008", 1, 2, true},   {"180", 1, 1, false}, {"180", 1, 2, true},  {"190", 1, 2, false},
        {"190", 1, 1, true},   {"347", 33, 1, false}, {"347", 33, 2, true}, {"347", 32, 2, false},
        {"347", 32, 1, true},  {"303", 1, -1, false}, {"130", 1, -1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " hoja " + std::to_string(c.hoja) + " slot " +
                     std::to_string(c.slotLleno));
        forms::ImpresoAbierto im = paginas(c.hoja);
        if (c.slotLleno >= 0) poner(im, c.hoja, c.slotLleno, "X");
        EXPECT_EQ(output::OmitirHojaBorrador(c.modelo, im, c.hoja), c.omitida);
    }
    // Blanks alone count as empty.
    forms::ImpresoAbierto im = paginas(1);
    // Slot 2 is the cell that 190 looks at, so only the blanks can make this page count as empty.
    poner(im, 1, 2, "   ");
    EXPECT_TRUE(output::OmitirHojaBorrador("190", im, 1));
}

TEST(Borrador, PagesPrintedByTheChoice) {
    // Filling slot 2 on pages 1, 2 and 35 leaves the other 33 pages empty for the rule of 190.
    forms::ImpresoAbierto im190 = paginas(36);
    for (int h : {1, 2, 35}) poner(im190, h, 2, "12345678Z");
    EXPECT_EQ(HojasBorrador("190", im190, kTodasLasHojas, 2), (std::vector<int>{1, 2, 35}));
    // The last argument is the active page. It decides the result here, while the line above
    // passes 2 and still gets all the filled pages.
    EXPECT_EQ(HojasBorrador("190", im190, kHojaActiva, 35), (std::vector<int>{35}));

    forms::ImpresoAbierto im303 = paginas(7);
    EXPECT_EQ(HojasBorrador("303", im303, kHojaActiva, 4), (std::vector<int>{4}));
    // All seven pages are empty, yet none is dropped, because the skip rule does not touch 303.
    EXPECT_EQ(HojasBorrador("303", im303, kTodasLasHojas, 4).size(), 7u);
    // Outside the two lists the active page prints every page.
    forms::ImpresoAbierto im130 = paginas(2);
    EXPECT_EQ(HojasBorrador("130", im130, kHojaActiva, 2), (std::vector<int>{1, 2}));
    // Certificates: the active page once.
    forms::ImpresoAbierto im001 = paginas(3);
    // Slot 4 is the cell that 001 looks at. All three pages are filled, so getting only page 3
    // comes from the choice and not from the skip rule.
    for (int h = 1; h <= 3; ++h) poner(im001, h, 4, "X");
    EXPECT_EQ(HojasBorrador("001", im001, kHojaActiva, 3), (std::vector<int>{3}));
    // Every page empty: nothing, whatever the choice.
    forms::ImpresoAbierto vacio = paginas(36);
    EXPECT_TRUE(HojasBorrador("190", vacio, kHojaActiva, 1).empty());
    EXPECT_TRUE(HojasBorrador("190", vacio, kTodasLasHojas, 1).empty());
}

// The name joins the model, an E, the period and the page in two digits, so page 2 of 303 in
// period 4 is 303E402.JPG. Some models share one picture over a run of pages: 190 uses 01 up to
// page 34 and 35 from there on, 180 changes at 11 and 347 at 31. 007 keeps a picture per page.
TEST(Borrador, ThePictureOfEachPage) {
    // These two stand for the check of whether a picture exists, so no folder is needed. With
    // ninguna, period 4 falls back to period 1 and the name returned is not checked any further.
    auto todas = [](const QString&) { return true; };
    auto ninguna = [](const QString&) { return false; };
    struct Caso { const char* modelo; const char* periodo; int hoja; bool existen; const char* imagen; };
    const Caso casos[] = {
        {"190", "A", 1, true, "190EA01.JPG"},  {"190", "A", 34, true, "190EA01.JPG"},
        {"190", "A", 35, true, "190EA35.JPG"}, {"180", "A", 10, true, "180EA01.JPG"},
        {"180", "A", 11, true, "180EA11.JPG"}, {"347", "A", 30, true, "347EA01.JPG"},
        {"347", "A", 31, true, "347EA31.JPG"}, {"001", "A", 5, true, "001EA01.JPG"},
        {"002", "A", 3, true, "002EA01.JPG"},  {"008", "A", 9, true, "008EA01.JPG"},
        {"007", "A", 2, true, "007EA02.JPG"},
        // The period's own picture, as the panel shows it; the first quarter's when it has none.
        {"303", "4", 2, true, "303E402.JPG"},  {"303", "4", 2, false, "303E102.JPG"},
        {"130", "1", 1, true, "130E101.JPG"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.periodo + " " + std::to_string(c.hoja));
        // Both lambdas are wrapped in the same function type so that the conditional has one type
        // for its two branches.
        EXPECT_EQ(output::ImagenBorrador(c.modelo, c.periodo, c.hoja, c.existen ? std::function<bool(const QString&)>(todas)
                                                                                : std::function<bool(const QString&)>(ninguna)),
                  c.imagen);
    }
}

// Sends the printer's output to a PDF in a temporary folder, so a test prints for real and then
// counts pages and reads texts in the file. The fixture has the same name as the function under
// test, which is why calls to that function carry the output namespace.
class ImprimirBorrador : public ::testing::Test {
protected:
    void SetUp() override {
        pdf = dir.path() + "/borrador.pdf";
        ui::imprimirEnPdf(pdf);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", dir.path() + "/");
    }
    // Fills a draft job and returns what the printing returns, the number of pages printed. The
    // job keeps only a pointer to the form, which must live until the call ends.
    int imprimir(const forms::ImpresoAbierto& im, const QString& modelo, const QString& periodo, int eleccion,
                 int activa, const QString& carpeta = kPrograma2024) {
        output::TrabajoBorrador t;
        t.impreso = &im;
        t.modelo = modelo;
        t.periodo = periodo;
        t.eleccion = eleccion;
        t.hojaActiva = activa;
        t.carpeta = carpeta;
        t.ventana = "Imprimir";
        return output::ImprimirBorrador(t);
    }
    // A folder holding copies of some pictures, under other names when asked.
    QString carpetaCon(const std::vector<std::pair<QString, QString>>& copias) {
        // The folder is the same for every call within a test, and copying never replaces an
        // existing file. Asking twice for the same target name in one test would therefore fail
        // the expectation.
        const QString c = dir.path() + "/imagenes/";
        QDir().mkpath(c);
        for (const auto& [origen, destino] : copias) EXPECT_TRUE(QFile::copy(kPrograma2024 + origen, c + destino));
        return c;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    // The folder is deleted with this object, and the PDFs and copied pictures go with it.
    QTemporaryDir dir;
    QString pdf;
};

TEST_F(ImprimirBorrador, A190PrintsItsFilledPagesOverTheirPictures) {
    forms::ImpresoAbierto im = paginas(36);
    poner(im, 1, 2, "11111111H");
    poner(im, 2, 2, "22222222J");
    poner(im, 35, 2, "35353535K");
    // 33 of the 36 pages are empty and left out, so the printed pages 1, 2 and 35 become pages 0,
    // 1 and 2 of the texts read back.
    EXPECT_EQ(imprimir(im, "190", "A", kTodasLasHojas, 1), 3);
    const Pdf r = leerPdf(pdf);
    ASSERT_EQ(r.paginas, 3);
    EXPECT_TRUE(r.textos[0].contains("11111111H"));
    EXPECT_TRUE(r.textos[1].contains("22222222J"));
    EXPECT_TRUE(r.textos[2].contains("35353535K"));
    EXPECT_FALSE(r.textos[2].contains("11111111H"));

    // Page 35 needs its own picture: without it the draft stops there, reported.
    const QString solo01 = carpetaCon({{"190EA01.JPG", "190EA01.JPG"}});
    QStringList errores;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        errores << v.LbMsg[2]->text() + " | " + v.LbMsg[3]->text() + " | " + v.LbMsg[4]->text();
        v.reject();
    });
    // Pages 1 and 2 share 190EA01.JPG and print. Page 35 asks for 190EA35.JPG, which this folder
    // lacks, so the result is 2 and the pages already drawn stay in the PDF.
    EXPECT_EQ(imprimir(im, "190", "A", kTodasLasHojas, 1, solo01), 2);
    shell::ponerObservadorPresentarError(nullptr);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains("OpBorrador()")) << errores[0].toStdString();
    EXPECT_TRUE(errores[0].contains("190EA35.JPG")) << errores[0].toStdString();
    EXPECT_EQ(leerPdf(pdf).paginas, 2);
}

TEST_F(ImprimirBorrador, AFourthQuarter303PrintsOverItsPeriodsPictures) {
    // Only the fourth quarter's pictures: a first-quarter one asked for would fail.
    std::vector<std::pair<QString, QString>> copias;
    // The number replaces the mark after the 0, giving 303E401.JPG to 303E407.JPG: period 4, pages
    // 01 to 07.
    for (int h = 1; h <= 7; ++h) copias.push_back({QString("303E40%1.JPG").arg(h), QString("303E40%1.JPG").arg(h)});
    const QString c = carpetaCon(copias);
    forms::ImpresoAbierto im = paginas(7);
    // Only page 3 has text. The other six still print, and the second run can be recognised as
    // page 3 by this word.
    poner(im, 3, 0, "TERCERA");
    EXPECT_EQ(imprimir(im, "303", "4", kTodasLasHojas, 3, c), 7);
    EXPECT_EQ(leerPdf(pdf).paginas, 7);
    // Only the active page.
    EXPECT_EQ(imprimir(im, "303", "4", kHojaActiva, 3, c), 1);
    const Pdf r = leerPdf(pdf);
    ASSERT_EQ(r.paginas, 1);
    EXPECT_TRUE(r.textos[0].contains("TERCERA"));
}

TEST_F(ImprimirBorrador, OnlyTheActivePageOfA130PrintsEveryPage) {
    // Page 2 asks for 130E102.JPG, so the picture of page 1 is copied under that name too. Without
    // it the draft would stop after one page and the count of 2 would not be reached.
    const QString c = carpetaCon({{"130E101.JPG", "130E101.JPG"}, {"130E101.JPG", "130E102.JPG"}});
    forms::ImpresoAbierto im = paginas(2);
    EXPECT_EQ(imprimir(im, "130", "1", kHojaActiva, 2, c), 2);
    EXPECT_EQ(leerPdf(pdf).paginas, 2);
}

TEST_F(ImprimirBorrador, CellsLandWhereTheScreenShowsThem) {
    // A cell at a quarter of the picture's width and a third of its height.
    const QImage img(kPrograma2024 + "130E101.JPG");
    ASSERT_FALSE(img.isNull());
    forms::ImpresoAbierto im = paginas(1);
    forms::CampoImpreso& c = im.Hojas[0].Campos[0];
    // Cell positions are in units of 15 to a picture pixel. On a picture 800 pixels wide, a
    // quarter is 200 pixels, stored as 800 * 15 / 4 = 3000. The result has to fit in 16 bits.
    c.PCurrX = static_cast<std::int16_t>(img.width() * 15 / 4);
    c.PCurrY = static_cast<std::int16_t>(img.height() * 15 / 3);
    c.ValorAlfa = "MARCA";
    // A page larger than the picture at its resolution: the picture is scaled up by half.
    QImage pagina(img.width() * 3, img.height() * 3, QImage::Format_RGB32);
    pagina.setDotsPerMeterX(3780 * 2);
    pagina.setDotsPerMeterY(3780 * 2);
    pagina.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&pagina);
        output::DibujarPaginaBorrador(p, img, im.hoja(1), 9);
    }
    // The first dark pixel of the text, searched right of and below the cell's corner.
    const QImage fondo = img.scaled(pagina.size());
    int x0 = -1;
    // The break leaves only the inner loop, and the test on x0 ends the outer one. The rows are
    // scanned from the top, so x0 is the leftmost text pixel in the first row that has one.
    // Letters seldom start exactly at the cell's edge, hence the margin of 6 pixels below.
    for (int y = pagina.height() / 3; y < pagina.height() / 3 + 60 && x0 < 0; ++y)
        for (int x = pagina.width() / 4 - 4; x < pagina.width() / 4 + 60; ++x)
            if (qGray(pagina.pixel(x, y)) < 160 && qGray(fondo.pixel(x, y)) > 200) {
                x0 = x;
                break;
            }
    ASSERT_GE(x0, 0) << "no text near the cell";
    EXPECT_NEAR(x0, pagina.width() / 4, 6);
}

TEST_F(ImprimirBorrador, CancellingThePageChoicePrintsNothing) {
    forms::ImpresoAbierto im = paginas(1);
    forms::ContextoImpreso ctx;
    output::Imprimir d;
    d.ponerPeticion({.tag = "EA01", .parametros = "1,130,E,1, , ,", .impreso = &im, .contexto = &ctx});
    // The activation is called by hand because the dialog is never shown here.
    d.Form_Activate();
    // The printer is changed while the pages are asked, then the choice cancelled.
    const QString otra = dir.path() + "/otra.pdf";
    // The answer has to be prepared before the click that opens the page choice, since that click
    // does not return until the choice is closed.
    alAparecer<output::Imprimir2>([&](output::Imprimir2& w) {
        ui::imprimirEnPdf(otra);
        w.CmOp[0]->click();
    });
    d.Op[3]->click();
    d.CmOp[1]->click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(otra));
    // Cancelling the page choice goes back to the print dialog, which stays open for another try.
    // Its printer line must already name the PDF picked meanwhile, which also proves that the
    // prepared answer ran.
    EXPECT_FALSE(d.terminado());
    EXPECT_EQ(d.LbPrinter->text(), "La impresora activa es: " + otra);
    // Esc answers the same.
    alAparecer<output::Imprimir2>([](output::Imprimir2& w) { pulsar(&w, Qt::Key_Escape); });
    EXPECT_EQ(output::SelecTipoImpresion(), output::kEleccionCancelada);
}

TEST_F(ImprimirBorrador, ThePageChoiceAnswersActivePageUnlessAllAreChosen) {
    // Op[0] is the active page and Op[1] all pages; CmOp[0] cancels and CmOp[1] accepts. Accepting
    // without touching the options gives the active page.
    alAparecer<output::Imprimir2>([](output::Imprimir2& w) {
        EXPECT_TRUE(w.Op[0]->isChecked());
        EXPECT_EQ(w.windowTitle(), "Tipo de impresión");
        EXPECT_TRUE(w.LbPrinter->text().startsWith("La impresora activa es: "));
        w.CmOp[1]->click();
    });
    EXPECT_EQ(output::SelecTipoImpresion(), kHojaActiva);
    alAparecer<output::Imprimir2>([](output::Imprimir2& w) {
        w.Op[1]->click();
        w.CmOp[1]->click();
    });
    EXPECT_EQ(output::SelecTipoImpresion(), kTodasLasHojas);
    // Ctrl+P picks the printer and the line shows the new one.
    alAparecer<output::Imprimir2>([&](output::Imprimir2& w) {
        ui::imprimirEnPdf(dir.path() + "/otra.pdf");
        // The printer dialog that Ctrl+P opens is answered by the script, so its acceptance is
        // queued before the key is sent. The new printer is already set by then, and the key press
        // is what refreshes the line.
        guion.esperarImpresora(true);
        pulsar(&w, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(w.LbPrinter->text(), "La impresora activa es: " + dir.path() + "/otra.pdf");
        w.CmOp[0]->click();
    });
    EXPECT_EQ(output::SelecTipoImpresion(), output::kEleccionCancelada);
    // Closed by its frame: the active page.
    alAparecer<output::Imprimir2>([](output::Imprimir2& w) {
        // All pages is chosen first to show that closing by the frame ignores the option marked.
        // It also differs from Esc, which cancels.
        w.Op[1]->click();
        w.close();
    });
    EXPECT_EQ(output::SelecTipoImpresion(), kHojaActiva);
}

}  // namespace
}  // namespace tesmira::pruebas

namespace tesmira::pruebas {
namespace {

TEST_F(ImprimirBorrador, CertificatesPrintTheirDraftWithoutShowingTheDialog) {
    // A program folder whose only picture is the certificate's.
    const QString programa = dir.path() + "/programa/";
    QDir().mkpath(programa + "2024");
    // Any valid picture will do, since only its name is looked up. All three pages of a 002 use
    // 002EA01.JPG.
    ASSERT_TRUE(QFile::copy(kPrograma2024 + "130E101.JPG", programa + "2024/002EA01.JPG"));
    shell::PathAplicacion = programa;
    shell::GrabarIni(shell::FicheroIni, "General", "PresentarDeclaCerNIF", "11111111H");
    // This folder does not exist and differs from the one set in SetUp. A check of the path would
    // bring up a message and a save would change the value, and the last lines of the test look
    // for both.
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", "/no/existe/");
    forms::ImpresoAbierto im = paginas(3);
    // Slot 2 is the cell that 002 looks at. Page 2 is left empty, so choosing all pages must give
    // two, with the third page printed second.
    poner(im, 1, 2, "PRIMERO");
    poner(im, 3, 2, "TERCERO");
    bool dialogoVisto = false, paginasPedidas = false;
    alAparecer<output::Imprimir2>([&](output::Imprimir2& w) {
        paginasPedidas = true;
        // The print dialog may exist while the pages are asked for, but it must not be visible, so
        // the search goes through the top-level windows and tests both.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<output::Imprimir*>(t) && t->isVisible()) dialogoVisto = true;
        w.Op[1]->click();
        w.CmOp[1]->click();
    });
    output::AbrirDialogoImprimir(
        {.tag = "EA01", .parametros = "A,002,E,3, , ,", .fueraDePantalla = true, .impreso = &im});
    EXPECT_TRUE(paginasPedidas);
    EXPECT_FALSE(dialogoVisto);
    const Pdf r = leerPdf(pdf);
    ASSERT_EQ(r.paginas, 2);
    EXPECT_TRUE(r.textos[0].contains("PRIMERO"));
    EXPECT_TRUE(r.textos[1].contains("TERCERO"));
    // Neither the folder nor the presenter was checked or stored.
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PresentarDeclaCerNIF"), "11111111H");
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "PathInternet"), "/no/existe/");
    EXPECT_TRUE(guion.mostrados().empty());
}

}  // namespace
}  // namespace tesmira::pruebas
