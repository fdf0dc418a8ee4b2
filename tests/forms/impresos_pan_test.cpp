// The forms panel on the engine's fixture model "999E" and on small layouts of
// a 130-like and a 303-like model, in a private program folder whose page
// pictures the tests draw; keys and clicks as the user makes them.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "eventos_prueba.h"
#include "forms/calculos.h"
#include "forms/dibujo_hoja.h"
#include "forms/enlaces_impreso.h"
#include "forms/impresos_pan.h"
#include "forms/pdf_oficial.h"
#include "forms/reglas_panel.h"
#include "impreso_prueba.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/seleccion.h"
#include "shell/opciones.h"
#include "platform/db/fuente_esquema.h"
#include "principal_prueba.h"
#include "platform/system/procesos.h"
#include "platform/ui/pantalla.h"
#include "platform/ui/twips.h"
#include "principal_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"
#include "support/rotulos_cortados.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// Built from the source folder given at compile time, so the tests find their data whatever folder
// they are started from.
const QString kFixtures = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/forms/");

// A page picture: white with a few rules, A4 at 96 dots an inch.
void dibujarImagen(const QString& ruta, int alto = 1123) {
    QImage img(794, alto, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(200, 200, 200));
    for (int y = 20; y < alto; y += 40) p.drawLine(10, y, 780, y);
    // The painter must be finished before the image is saved, because it may still be working on
    // the pixels until then.
    p.end();
    ASSERT_TRUE(img.save(ruta, "JPG"));
}

// Each test gets a program folder of its own, with the tables of the year and three page pictures,
// and one taxpayer, A01. Panels are opened with a prepared answer in place of the code dialog, and
// every message the panel shows comes from the script in guion.
class PanelPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = programa.path() + QLatin1Char('/');
        QDir().mkpath(carpeta2024());
        // Two descriptions make one database: the engine's model 999E and, added to its rows, the
        // small layouts of the other models. The file has to be generated before it can be opened,
        // here for reading only.
        db::FuenteEsquema fuente = db::leerFuenteEsquema(kFixtures + QStringLiteral("modelo_999E.schema"));
        const db::FuenteEsquema panel = db::leerFuenteEsquema(kFixtures + QStringLiteral("panel.schema"));
        unirFilas(fuente, panel);
        db::generarBaseDatos(fuente, carpeta2024() + QStringLiteral("_LEGAL24.MDB"));
        legal = &entorno.datos.ws().openDatabase(carpeta2024() + QStringLiteral("_LEGAL24.MDB"), "legalp",
                                                 {.readOnly = true});
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Nombre", "ANA"},
                  {"IVAMensual", "No"}, {"domiciliapago", "Sí"}, {"PagoHipoteca", "No"}, {"Apl1", 1}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        rs = entorno.datos.apl().openTable("Socios", "Principal");
        // Both calls hand over addresses of members of this fixture. TearDown takes back the ones
        // of the forms engine.
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, &rs});
        ponerBasesImpreso({&entorno.datos.apl(), legal});
        // The number is padded to two digits, so pages 1 to 3 become 999E101, 999E102 and 999E103.
        for (int h = 1; h <= 3; ++h) dibujarImagen(carpeta2024() + QStringLiteral("999E1%1.JPG").arg(h, 2, 10, QLatin1Char('0')));
    }
    // The importers and the print function are kept outside the fixture and often capture local
    // variables of a test by reference, so they are replaced by empty ones before another test can
    // call them.
    void TearDown() override {
        ponerBasesImpreso({});
        ConectarImportadorMod001_002_003_347_390_421_425({});
        ConectarImportadorMod184_008_180_190({});
        ConectarImportadorMod110_115_130_131_303_420({});
        ConectarImprimir({});
    }

    // The rows of the panel's layouts go into the engine fixture's tables.
    static void unirFilas(db::FuenteEsquema& a, const db::FuenteEsquema& b) {
        // Only rows are added. The tables they belong to must already be described in the first
        // schema.
        a.filas.insert(a.filas.end(), b.filas.begin(), b.filas.end());
    }

    QString carpeta2024() const { return programa.path() + QStringLiteral("/2024/"); }

    // A panel opened on a return: activation with the given answer.
    std::unique_ptr<ImpresosPan> abrir(const QString& tag, const QString& respuesta = QStringLiteral("E,1,A01")) {
        // Everything the panel needs is set before show, because becoming visible is what makes it
        // ask for the return and load it. The tag is the model with a letter in front: "T999"
        // gives "Modelo 999". The answer holds the kind of declarant, the period and the code,
        // divided by commas.
        auto pan = std::make_unique<ImpresosPan>();
        pan->Tag = tag;
        pan->Seleccion = QStringLiteral("Modelo ") + tag.mid(1);
        pan->seleccionar = [respuesta](const QString&, const QString&, bool) { return respuesta; };
        pan->show();
        QApplication::processEvents();
        return pan;
    }

    // The box must exist on that page, as the pointer found is used without a check.
    CampoImpreso& celda(ImpresosPan& p, int hoja, int casilla) { return *p.impreso.celda(hoja, casilla); }
    // Pages count from 1 but the map of boxes from 0, hence the subtraction. A slot is the
    // position of a box within its page, and the number printed on the form may differ from it:
    // box 5 of model 999 is in slot 3.
    int slotDe(ImpresosPan& p, int hoja, int casilla) { return p.impreso.MapaCampos[hoja - 1][casilla]; }
    // Call it only while a box is shown, since cajaVisible gives -1 otherwise. The result is good
    // for one step: the panel has one box for amounts and another for texts, and moving to a cell
    // may change which of them is in use.
    QLineEdit* caja(ImpresosPan& p) { return p.Cmp[p.cajaVisible()]; }
    // Cierre sin preguntar (the tests that do not look at closing).
    void cerrar(ImpresosPan& p) {
        // This value of Cambios tells the panel to close without the question it would otherwise
        // ask even for an unchanged return.
        p.Cambios = kCerrarSinPreguntar;
        p.close();
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    QTemporaryDir programa;
    db::Database* legal = nullptr;
    db::Recordset rc, rs;
};

// ---- Keys, typing and clicks ------------------------------------------------------------------

TEST_F(PanelPrueba, EnterAndTheArrowsWalkTheAccessibleCellsAndBeepAtBothEnds) {
    auto pan = abrir("T999");
    ASSERT_TRUE(pan->isVisible());
    EXPECT_EQ(pan->windowTitle(), "Modelo 999 - Trimestre 1, hoja 1");
    // Accessible cells of page 1: boxes 5, 6, 8 and 10 (slots 3, 4, 6, 8).
    EXPECT_EQ(pan->SlotActual, 3);
    struct Paso { int tecla; Qt::KeyboardModifiers mods; int slot; int pitidos; };
    // Slots 3, 4, 6 and 8 can be reached. Each row gives the key, the slot it must lead to and the
    // beeps heard so far in total. Enter on slot 8 stays and beeps, Up on slot 3 does the same,
    // and a Home without Ctrl neither moves nor beeps.
    const Paso pasos[] = {
        {Qt::Key_Return, Qt::NoModifier, 4, 0},  {Qt::Key_Down, Qt::NoModifier, 6, 0},
        {Qt::Key_Enter, Qt::NoModifier, 8, 0},   {Qt::Key_Return, Qt::NoModifier, 8, 1},
        {Qt::Key_Up, Qt::NoModifier, 6, 1},      {Qt::Key_Home, Qt::ControlModifier, 3, 1},
        {Qt::Key_Up, Qt::NoModifier, 3, 2},      {Qt::Key_End, Qt::ControlModifier, 8, 2},
        {Qt::Key_Home, Qt::NoModifier, 8, 2},
    };
    for (const Paso& p : pasos) {
        // The box is looked up again for every key, because the cell just reached may be using the
        // other one.
        tecla(caja(*pan), p.tecla, p.mods);
        EXPECT_EQ(pan->SlotActual, p.slot) << "tecla " << p.tecla;
        EXPECT_EQ(guion.pitidos(), p.pitidos) << "tecla " << p.tecla;
    }
    // Enter past the last cell scrolls to the bottom, Up past the first to the top.
    // (then the box is kept in sight, which brings the page back up to it).
    ASSERT_GT(pan->Vs->maximum(), 0);
    tecla(caja(*pan), Qt::Key_Return);
    EXPECT_GT(pan->Vs->value(), 0);
    // The page moves upwards as it scrolls, so its y is zero or negative; adding the lower edge of
    // the box gives the height at which the user sees it within the page area.
    const int abajo = pan->PcFondo->y() + caja(*pan)->geometry().bottom();
    EXPECT_GE(ui::aTwips(abajo), 250);
    EXPECT_LE(ui::aTwips(abajo) + 100, ui::aTwips(pan->PcWin->height()) + pan->Vs->singleStep());
    tecla(caja(*pan), Qt::Key_Home, Qt::ControlModifier);
    tecla(caja(*pan), Qt::Key_Up);
    EXPECT_EQ(pan->Vs->value(), 0);
    cerrar(*pan);
}

TEST_F(PanelPrueba, AnAmountTypedIsStoredShownGroupedOnThePageAndPlainInTheBox) {
    auto pan = abrir("T999");
    QLineEdit* c = caja(*pan);
    ASSERT_EQ(c, pan->Cmp[0]);
    EXPECT_EQ(c->text(), "0,00");  // box 5 holds 0
    // A zero is left blank on the page although the box shows "0,00" for it.
    EXPECT_EQ(FormatearCampo(celda(*pan, 1, 5)), "");
    c->selectAll();
    escribir(c, "1234.5");  // the period becomes the decimal comma
    EXPECT_EQ(c->text(), "1234,5");
    // The cell is updated with every key, before any Enter, and the sum in box 7 follows at once:
    // 1234,5 + 0.
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, 1234.5);
    EXPECT_EQ(pan->Cambios, -1);
    // Box 7 sums boxes 5 and 6 at once.
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 7).ValorNume, 1234.5);
    EXPECT_EQ(FormatearCampo(celda(*pan, 1, 5)), "1.234,50");
    tecla(c, Qt::Key_Return);
    tecla(caja(*pan), Qt::Key_Up);
    // Leaving the cell and coming back rewrites the text with two decimals but without the point
    // for the thousands, which only the page shows.
    EXPECT_EQ(caja(*pan)->text(), "1234,50");
    // A digit into a cell with a formula marks it typed over; into one without, nothing.
    EXPECT_EQ(celda(*pan, 1, 5).ValorAlfa, "");
    tecla(caja(*pan), Qt::Key_Return);
    tecla(caja(*pan), Qt::Key_Return);  // box 8, a percentage default
    ASSERT_EQ(pan->SlotActual, slotDe(*pan, 1, 8));
    escribir(caja(*pan), "7");
    // The "F" in the text of an amount cell marks that the user has typed over its formula. Box 5
    // has no formula, so its text stayed empty.
    EXPECT_EQ(celda(*pan, 1, 8).ValorAlfa, "F");
    cerrar(*pan);
}

// On a laptop screen the panel takes the screen's height with its title bar, and
// made smaller by the user it keeps its scroll bar and bottom strip in sight.
TEST_F(PanelPrueba, ThePanelFitsTheScreenAndKeepsItsStripsWhenMadeSmaller) {
    auto pan = abrir("T999");
    const QSize sitio = ui::tamanoDisponible(*pan);
    ASSERT_FALSE(sitio.isEmpty());
    EXPECT_LE(pan->height(), sitio.height());
    // The width is the one in the design, 12075 twips, unless the screen offers less.
    EXPECT_EQ(pan->width(), std::min(ui::aPixeles(12075), sitio.width()));
    for (int alto : {700, 500, 360}) {
        pan->resize(pan->width(), alto);
        QApplication::processEvents();
        const QRect tira(pan->PcMsg->mapTo(pan.get(), QPoint(0, 0)), pan->PcMsg->size());
        // QRect counts its bottom as the last row inside it, so a strip resting on the lower edge
        // ends at the height less one.
        EXPECT_EQ(tira.bottom(), pan->height() - 1) << alto;
        EXPECT_TRUE(pan->LbCod->isVisibleTo(pan.get()));
        const QRect barra(pan->Vs->mapTo(pan.get(), QPoint(0, 0)), pan->Vs->size());
        EXPECT_TRUE(pan->rect().contains(barra)) << alto;
        EXPECT_LE(barra.bottom(), tira.top()) << alto;
        // The page, taller than the area, scrolls to its end.
        EXPECT_EQ(ui::aTwips(pan->PcFondo->height()) - ui::aTwips(pan->PcWin->height()), pan->Vs->maximum()) << alto;
    }
    // The shared fitting leaves the panel its own page area.
    EXPECT_TRUE(ui::encajarEnZona(*pan, {1358, 300}));
    EXPECT_EQ(pan->findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(pan->height(), 300);
    cerrar(*pan);
}

TEST_F(PanelPrueba, AMinusTypedOverTheSelectedZeroGivesANegativeAmount) {
    auto pan = abrir("T999");
    QLineEdit* c = caja(*pan);
    ASSERT_EQ(c->text(), "0,00");
    c->selectAll();
    escribir(c, "-125");
    // A number begun with the minus shows its two decimals at once, "-125,00", while one begun
    // with a digit holds just what was typed, as "1234,5" does in the test of typed amounts.
    EXPECT_EQ(c->text(), "-125,00");
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, -125);
    cerrar(*pan);
}

TEST_F(PanelPrueba, TypedCharactersAreFilteredByTheCellType) {
    ImpresosPan pan;
    QLineEdit box;
    struct Caso { const char* tipo; const char* antes; QChar c; const char* despues; };
    // Each row gives the type, the text before, the key and the text after. A minus in an "N"
    // turns the sign, so "12" becomes "-12" and a second one gives "12" again. "P" takes neither a
    // minus nor a comma at the start, "D" refuses a second comma, and "L" refuses digits.
    const Caso casos[] = {
        {"n", "12", 'a', "12"},    {"n", "12", '3', "123"},   {"N", "12", '.', "12,"},
        {"N", "12", '-', "-12"},   {"N", "-12", '-', "12"},   {"P", "", ',', ""},
        {"P", "5", '.', "5,"},     {"P", "5", '-', "5"},      {"D", "5,1", ',', "5,1"},
        {"L", "", '1', ""},        {"A", "x", 'y', "xy"},     {"A", "x", QChar(13), "x"},
        {"F", "0", '-', "0-"},
    };
    for (const Caso& k : casos) {
        box.setText(QString::fromUtf8(k.antes));
        box.setCursorPosition(box.text().size());
        // The filter says whether the character may be inserted as it is. For a period or a minus
        // in an "N" it changes the box itself and answers no, so the comma or the sign is not
        // followed by the key that was pressed.
        if (pan.FiltrarTeclaCampo(&box, k.c, QString::fromUtf8(k.tipo))) box.insert(QString(k.c));
        EXPECT_EQ(box.text(), QString::fromUtf8(k.despues)) << k.tipo << " " << k.antes << " + " << int(k.c.unicode());
    }
}

TEST_F(PanelPrueba, AClickMovesTheBoxOnlyToAnAccessibleCellWithTheLeftButton) {
    auto pan = abrir("T999");
    escribir(caja(*pan), "9");
    auto punto = [&](int casilla) {
        const CampoImpreso& c = celda(*pan, 1, casilla);
        // The place of a cell is kept in twips; 60 more in both directions puts the click just
        // inside its corner.
        return QPoint(ui::aPixeles(c.PCurrX + 60), ui::aPixeles(c.PCurrY + 60));
    };
    // Box 1 is not accessible: a beep, the box stays.
    clic(pan->PcFondo, punto(1));
    EXPECT_EQ(guion.pitidos(), 1);
    EXPECT_EQ(pan->SlotActual, 3);
    // The right button, and the left with Shift, do nothing.
    auto soltar = [&](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m) {
        // The event is built by hand because it needs a particular button and modifier. The panel
        // acts on the release of the button, so no press is sent.
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(pan->PcFondo->mapToGlobal(p)), b, Qt::NoButton, m);
        QApplication::sendEvent(pan->PcFondo, &e);
    };
    soltar(punto(6), Qt::RightButton, Qt::NoModifier);
    soltar(punto(6), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(pan->SlotActual, 3);
    EXPECT_EQ(guion.pitidos(), 1);
    clic(pan->PcFondo, punto(6));
    EXPECT_EQ(pan->SlotActual, slotDe(*pan, 1, 6));
    // The 9 was typed without an Enter; moving away with a click must keep it just the same.
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, 9);
    cerrar(*pan);
}

TEST_F(PanelPrueba, APageWithoutAccessibleCellsHidesBothBoxesAndStillTurnsPages) {
    auto pan = abrir("T999");
    // Closes every slot the panel visits on page 2, which leaves it nothing to place a box on.
    for (int s = 0; s < kSlotsVisitados; ++s) pan->impreso.hoja(2).Campos[s].Accesible = false;
    tecla(caja(*pan), Qt::Key_F7);
    EXPECT_EQ(pan->HojaActual, 2);
    EXPECT_EQ(pan->cajaVisible(), -1);
    const int pitidos = guion.pitidos();
    // The key goes to the panel itself, as there is no box to receive it. The page keys have to
    // work from there too, or the user could not leave such a page.
    tecla(pan.get(), Qt::Key_F7);
    EXPECT_EQ(pan->HojaActual, 3);
    EXPECT_EQ(guion.pitidos(), pitidos);
    EXPECT_EQ(pan->cajaVisible(), 1);  // box 7 of page 3 is a text
    cerrar(*pan);
}

TEST_F(PanelPrueba, PlacingTheBoxOnAShorterCellNeverCarriesTheOldTextIntoIt) {
    auto pan = abrir("T999");
    // F8 goes to the last page, whose box 7 is a long text. It uses the same text box that the
    // date on page 1 will need afterwards.
    tecla(caja(*pan), Qt::Key_F8);
    ASSERT_EQ(pan->SlotActual, slotDe(*pan, 3, 7));
    escribir(caja(*pan), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(celda(*pan, 3, 7).ValorAlfa, "ABCDEFGHIJKLMNO");
    tecla(caja(*pan), Qt::Key_F5);
    // Box 10 (a date of 10 characters) takes the text box over again.
    tecla(caja(*pan), Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(pan->SlotActual, slotDe(*pan, 1, 10));
    // A shorter maximum makes QLineEdit cut the text it holds. If the old one were still there
    // when the limit fell to 10, "ABCDEFGHIJ" would be left in the box and could be taken for the
    // date, so the cell must stay empty.
    EXPECT_EQ(celda(*pan, 1, 10).ValorAlfa, "");
    EXPECT_EQ(caja(*pan)->text(), "");
    EXPECT_EQ(caja(*pan)->maxLength(), 10);
    cerrar(*pan);
}

// ---- Pages and menus ------------------------------------------------------------------------------

TEST_F(PanelPrueba, PageKeysAndPageEntriesMoveBetweenPages) {
    auto pan = abrir("T999");
    ASSERT_EQ(pan->NumeroHojas, 3);
    EXPECT_TRUE(pan->MImpreso[1]->isVisible());
    EXPECT_EQ(pan->MImpreso[3]->text(), "Hoja 3");
    EXPECT_FALSE(pan->MImpreso[4]->isVisible());
    struct Paso { int tecla; int hoja; int pitidos; };
    // F5 goes to the first page, F6 back, F7 forward and F8 to the last; the third number is the
    // total of beeps. F6 on the first page and F7 on the last beep, while F5 on the first page
    // stays there in silence.
    const Paso pasos[] = {{Qt::Key_F6, 1, 1}, {Qt::Key_F5, 1, 1}, {Qt::Key_F7, 2, 1}, {Qt::Key_F8, 3, 1},
                          {Qt::Key_F7, 3, 2}, {Qt::Key_F6, 2, 2}, {Qt::Key_F5, 1, 2}};
    for (const Paso& p : pasos) {
        tecla(caja(*pan), p.tecla);
        EXPECT_EQ(pan->HojaActual, p.hoja) << p.tecla;
        EXPECT_EQ(guion.pitidos(), p.pitidos) << p.tecla;
    }
    pan->MImpreso[1]->trigger();  // the page shown: a beep
    EXPECT_EQ(guion.pitidos(), 3);
    pan->MImpreso[3]->trigger();
    EXPECT_EQ(pan->HojaActual, 3);
    EXPECT_EQ(pan->windowTitle(), "Modelo 999 - Trimestre 1, hoja 3");
    pan->MHoja[0]->trigger();
    EXPECT_EQ(pan->HojaActual, 1);
    cerrar(*pan);
}

TEST_F(PanelPrueba, TwoMissingPicturesGiveOneMessage) {
    // Both pictures go missing, but only one message is scripted: the second page without a
    // picture must be passed over quietly.
    QFile::remove(carpeta2024() + "999E102.JPG");
    QFile::remove(carpeta2024() + "999E103.JPG");
    auto pan = abrir("T999");
    guion.esperarMensaje("No se ha encontrado la hoja 02 del modelo 999E1.");
    tecla(caja(*pan), Qt::Key_F7);
    // isHidden looks at the widget's own state, so the check does not depend on whether the window
    // around it is on screen.
    EXPECT_TRUE(pan->PcFondo->isHidden());
    tecla(pan.get(), Qt::Key_F7);  // no box to type in: the panel takes the page keys
    EXPECT_EQ(pan->HojaActual, 3);
    EXPECT_EQ(guion.mostrados().size(), 1u);
    tecla(pan.get(), Qt::Key_F5);
    EXPECT_FALSE(pan->PcFondo->isHidden());
    cerrar(*pan);
}

TEST_F(PanelPrueba, AMissingFirstPageIsCopiedFromThePreviousYearOrThePanelCloses) {
    QFile::remove(carpeta2024() + "999E101.JPG");
    // Model 999 has no list of files to bring from the year before, so a missing first page cannot
    // be recovered and the panel closes without asking to save.
    guion.esperarMensaje("Faltan ficheros necesarios para cumplimentar el modelo.");
    auto pan = abrir("T999");
    EXPECT_FALSE(pan->isVisible());
    EXPECT_EQ(pan->Cambios, kCerrarSinPreguntar);

    // Model 420 has a list: its page 1 (and only that) comes from 2023.
    QDir().mkpath(programa.path() + "/2023");
    // The source has its extension in small letters and the request in capitals; the copy takes
    // the name from the list, so it ends in "jpg".
    dibujarImagen(programa.path() + "/2023/420E101.jpg");
    ImpresosPan p;
    p.ctx.Modelo = "420";
    EXPECT_TRUE(p.CopiarJPG("420", "420E101.JPG"));
    EXPECT_TRUE(QFileInfo::exists(carpeta2024() + "420E101.jpg"));
    EXPECT_FALSE(p.CopiarJPG("421", "421E101.JPG")) << "its source is missing";
    EXPECT_FALSE(p.CopiarJPG("999", "999E101.JPG")) << "no list";
}

TEST(ReglasPanel, PageMenuCaptionsByModel) {
    struct Caso { const char* modelo; int paginas; int entrada; bool visible; const char* texto; };
    // Each row gives the model, its number of pages, an entry, whether it is shown and its
    // caption. Numbering can start again within a model: entry 31 of the 347 is the first page of
    // properties. Models with more than 35 pages stop at entry 35, which in the 002 stands for all
    // the later certificates.
    const Caso casos[] = {
        {"190", 35, 1, true, "Relación de perceptores  hoja 1"},
        {"190", 35, 34, true, "Relación de perceptores  hoja 34"},
        {"190", 35, 35, true, "Hoja Resumen"},
        {"002", 40, 34, true, "Certificado número 34"},
        {"002", 40, 35, true, "Siguientes certificados ..."},
        {"002", 40, 36, false, ""},
        {"347", 33, 30, true, "Relación de declarados   hoja 30"},
        {"347", 33, 31, true, "Relación de inmuebles   hoja 1"},
        {"347", 33, 33, true, "Carátula"},
        {"180", 12, 11, true, "Hoja Resumen"},
        {"840", 4, 3, true, "Relación de locales"},
        {"036", 14, 13, true, "Pág 9  - Relación de sucesores"},
        {"036", 14, 14, true, ""},
        {"390", 9, 2, true, "Pág 2 - Regimén general (Iva devengado)"},
        {"303", 40, 36, false, ""},
        {"303", 5, 5, true, "Hoja 5"},
        {"303", 5, 6, false, ""},
    };
    for (const Caso& c : casos) {
        // The entries count from 1, as the pages do.
        const MenuImpreso m = CargarMenuEntradas(c.modelo, c.paginas);
        EXPECT_EQ(m.entradas[c.entrada].visible, c.visible) << c.modelo << " " << c.entrada;
        EXPECT_EQ(m.entradas[c.entrada].texto, QString::fromUtf8(c.texto)) << c.modelo << " " << c.entrada;
        EXPECT_TRUE(m.navegacion) << c.modelo;
    }
    // A model of one page needs no page menu, so both the movements and the entries disappear. The
    // 036 is an exception and keeps the movements even with one page, and a model without a known
    // list of captions shows no entries.
    const MenuImpreso uno = CargarMenuEntradas("115", 1);
    EXPECT_FALSE(uno.navegacion);
    for (int i = 1; i <= kEntradasImpreso; ++i) EXPECT_FALSE(uno.entradas[i].visible) << i;
    EXPECT_TRUE(CargarMenuEntradas("036", 1).navegacion);
    EXPECT_FALSE(CargarMenuEntradas("XXX", 5).entradas[1].visible);
}

TEST(ReglasPanel, PicturesFallBackToTheFirstQuarterAndToSharedPages) {
    const QStringList existentes = {"303E101.JPG", "303E102.JPG", "303E302.JPG", "347EA01.JPG", "347EA31.JPG"};
    auto existe = [&](const QString& n) { return existentes.contains(n); };
    struct Caso { const char* modelo; const char* periodo; int hoja; const char* imagen; };
    // The name is made of model, "E", quarter and page. For the third quarter of the 303, page 1
    // has no picture of its own and falls back to 303E101, while page 2 has 303E302 and uses it.
    // Pages 1 to 30 of the 347 share one picture. The name is returned even if the file is
    // missing, as with 303E103.
    const Caso casos[] = {
        {"303", "3", 1, "303E101.JPG"}, {"303", "3", 2, "303E302.JPG"}, {"303", "1", 3, "303E103.JPG"},
        {"347", "A", 5, "347EA01.JPG"}, {"347", "A", 30, "347EA01.JPG"}, {"347", "A", 31, "347EA31.JPG"},
        {"190", "A", 34, "190EA01.JPG"}, {"190", "A", 35, "190EA35.JPG"}, {"180", "A", 11, "180EA11.JPG"},
        {"002", "A", 17, "002EA01.JPG"}, {"349", "A", 2, "349E102.JPG"},  {"111", "02", 1, "111E101.JPG"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ImagenDePagina(c.modelo, c.periodo, c.hoja, existe), c.imagen) << c.modelo << " " << c.hoja;
    // The first element names the form and the rest are the files to copy. An empty list, as for
    // the 303, means that nothing can be brought from the year before.
    EXPECT_EQ(FicherosCopiarJPG("347"), QStringList({"347_pdf", "347EA01.jpg", "347EA31.jpg", "347EA32.jpg", "347EA33.jpg"}));
    EXPECT_EQ(FicherosCopiarJPG("001").size(), 8);
    EXPECT_TRUE(FicherosCopiarJPG("303").isEmpty());
}

TEST(ReglasPanel, FontSizeAndHelpBalloonHeight) {
    EXPECT_EQ(TamañoFuente("303"), 8);
    EXPECT_EQ(TamañoFuente("190"), 8);
    EXPECT_EQ(TamañoFuente("110"), 9);
    // The height depends on the number of lines but does not simply grow with it: five lines give
    // 1350, six give 1550, and four or fewer give 1700.
    EXPECT_EQ(AlturaAyuda("a\r\nb\r\nc\r\nd\r\ne"), 1350);
    EXPECT_EQ(AlturaAyuda("a\r\nb\r\nc\r\nd"), 1700);
    EXPECT_EQ(AlturaAyuda("a"), 1700);
    EXPECT_EQ(AlturaAyuda("1\r\n2\r\n3\r\n4\r\n5\r\n6"), 1550);
}

// 308: an amount is refused only in another kind's section, once the kind is given.
TEST(ReglasPanel, A308RefusesAmountsOutsideTheSectionOfItsKindOfTaxation) {
    struct Caso {
        int tipo, casilla;
        double importe;
        bool rechazo;
    } casos[] = {
        {2, 8, 100, false}, {2, 17, 5, false}, {2, 7, 100, true}, {2, 18, 1, true}, {2, 20, 1, true},
        {1, 1, 100, false}, {1, 7, 100, false}, {1, 8, 100, true}, {3, 18, 100, false}, {3, 19, 100, true},
        {4, 19, 100, false}, {4, 20, 100, false}, {4, 1, 100, true},
        {2, 18, 0, false},    // a zero takes nothing
        {0, 18, 100, false},  // no kind yet
        {2, 48, 100, false},  // not an amount of a section
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RechazoTributacion308(c.tipo, c.casilla, c.importe).isEmpty(), !c.rechazo) << c.tipo << " " << c.casilla;
    // The message names the box, the kind it belongs to and the kind declared, so the user can see
    // which of the two to correct.
    EXPECT_EQ(RechazoTributacion308(1, 17, 3),
              "La casilla [17] corresponde al tipo de tributación 2 y la declaración es del tipo 1: el importe no se admite.");
}

TEST_F(PanelPrueba, HelpDocumentsOfTheModelFillTheHelpMenu) {
    // Only the first two belong in the menu, and capitals make no difference to them. The others
    // each fail in one way: a number beyond the entries, a leading dot, another model, an
    // extension that is not accepted.
    for (const char* n : {"AYU99901 Instrucciones.PDF", "ayu99902 Guía rápida.htm", "AYU99909 Fuera.PDF",
                          ".AYU99903 Oculto.PDF", "AYU30301 Otro.PDF", "AYU99904 Hoja.xls"}) {
        QFile f(carpeta2024() + QString::fromUtf8(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A folder with a fitting name must not be taken for a document.
    QDir().mkpath(carpeta2024() + "AYU99905 Carpeta.PDF");
    auto pan = abrir("T999");
    EXPECT_TRUE(pan->MnAyudaMenu->menuAction()->isVisible());
    EXPECT_TRUE(pan->MnAyuda[0]->isVisible());
    EXPECT_EQ(pan->MnAyuda[0]->text(), "Instrucciones");
    // The caption drops the prefix, the number and the extension, so the full path travels in the
    // data of the entry, from where the document can be opened.
    EXPECT_EQ(pan->MnAyuda[0]->data().toString(), carpeta2024() + "AYU99901 Instrucciones.PDF");
    EXPECT_TRUE(pan->MnAyuda[1]->isVisible());
    EXPECT_EQ(pan->MnAyuda[1]->text(), "Guía rápida");
    for (int i = 2; i < 7; ++i) EXPECT_FALSE(pan->MnAyuda[i]->isVisible()) << i;
    cerrar(*pan);

    QTemporaryDir vacia;
    EXPECT_TRUE(DocumentosAyuda(vacia.path(), "999").empty());
}

TEST_F(PanelPrueba, AHelpTextOfSeveralLinesOpensTheBalloonAndOneLineGoesToTheStrip) {
    auto pan = abrir("T999");
    // Five lines give the balloon its height of 1350 twips. The cell refers to the text by its
    // place in the list, here 0, and the balloon opens when the box arrives at that cell.
    pan->impreso.ListaAyudas[0] = "Primera\r\nSegunda\r\nTercera\r\nCuarta\r\nQuinta";
    celda(*pan, 1, 6).IndiceAyuda = 0;
    tecla(caja(*pan), Qt::Key_Return);
    ASSERT_EQ(pan->SlotActual, slotDe(*pan, 1, 6));
    EXPECT_TRUE(pan->pcAyuda->isVisible());
    EXPECT_EQ(ui::aTwips(pan->pcAyuda->height()), 1350);
    EXPECT_EQ(pan->PcMsg->text(), "");
    // The labels must show their whole text, and the help text must not run under the label that
    // closes the balloon.
    EXPECT_EQ(RotulosCortados(*pan), QStringList());
    EXPECT_FALSE(pan->lbInfo->geometry().intersects(pan->lbSalirAyuda->geometry()));
    clic(pan->lbSalirAyuda);
    EXPECT_FALSE(pan->pcAyuda->isVisible());
    // Box 8 carries the one-line help of its definition.
    tecla(caja(*pan), Qt::Key_Return);
    EXPECT_FALSE(pan->pcAyuda->isVisible());
    EXPECT_EQ(pan->PcMsg->text(), "Veinte por ciento del total");
    cerrar(*pan);
}

// ---- The caps of 130 and 131, initialising, change of code, closing --------------------------

TEST_F(PanelPrueba, ModelOneThirtyCapsBoxesThirtyTwoAndThirtySix) {
    // The panel closes if the picture of its first page is missing, so a model other than 999 has
    // to have one drawn first.
    dibujarImagen(carpeta2024() + "130E101.JPG");
    auto pan = abrir("T130");
    ASSERT_TRUE(pan->isVisible());
    ASSERT_EQ(pan->SlotActual, 0);  // box 31
    escribir(caja(*pan), "-5");
    tecla(caja(*pan), Qt::Key_Return);
    caja(*pan)->selectAll();
    escribir(caja(*pan), "-10");
    // Box 31 is negative, so there is nothing to deduct from: box 32 is put to zero in the cell
    // and in the box the user is typing into.
    EXPECT_EQ(caja(*pan)->text(), "0,00");
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 32).ValorNume, 0);

    tecla(caja(*pan), Qt::Key_Up);
    caja(*pan)->selectAll();
    escribir(caja(*pan), "1000");
    tecla(caja(*pan), Qt::Key_Return);
    caja(*pan)->selectAll();
    escribir(caja(*pan), "100");
    tecla(caja(*pan), Qt::Key_Return);
    ASSERT_EQ(pan->SlotActual, 2);  // box 36
    caja(*pan)->selectAll();
    escribir(caja(*pan), "700");
    // Boxes 31 and 32 leave 1000 - 100 = 900, so the 700 would fit, but box 36 also has a fixed
    // ceiling of 660,14 and the amount is cut to it. Box 15 then gives 1000 - 100 - 660,14 =
    // 239,86.
    EXPECT_EQ(caja(*pan)->text(), "660,14");
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 36).ValorNume, 660.14);
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 15).ValorNume, 1000 - 100 - 660.14);

    // With box 32 above box 31 nothing may go into box 36.
    tecla(caja(*pan), Qt::Key_Up);
    caja(*pan)->selectAll();
    escribir(caja(*pan), "2000");
    tecla(caja(*pan), Qt::Key_Return);
    caja(*pan)->selectAll();
    escribir(caja(*pan), "5");
    // Now 1000 - 2000 is below zero, so even the 5 is refused.
    EXPECT_EQ(caja(*pan)->text(), "0,00");
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 36).ValorNume, 0);
    cerrar(*pan);
}

TEST_F(PanelPrueba, InitialisingAPageEmptiesItRefillsItsDefaultsAndRecalculatesTheNextPages) {
    auto pan = abrir("T999");
    escribir(caja(*pan), "300");
    tecla(caja(*pan), Qt::Key_Return);
    ASSERT_DOUBLE_EQ(celda(*pan, 1, 7).ValorNume, 300);
    ASSERT_DOUBLE_EQ(celda(*pan, 2, 1).ValorNume, 240);  // page 2 box 1: box 7 minus box 8 (20 %)
    guion.esperarMensaje("¿Inicializar los campos de esta hoja?", Respuesta::No);
    pan->MHoja[5]->trigger();
    // A No leaves the page as it was, with the 300 typed.
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, 300);
    guion.esperarMensaje("¿Inicializar los campos de esta hoja?", Respuesta::Si);
    pan->MHoja[5]->trigger();
    EXPECT_EQ(guion.mostrados().back().porDefecto, Respuesta::No);
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, 0);
    EXPECT_EQ(celda(*pan, 1, 1).ValorAlfa, "1");          // "D=T": the period
    EXPECT_EQ(celda(*pan, 1, 3).ValorAlfa, "12345678Z");  // "C=Nif"
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 7).ValorNume, 0);     // its sum stays 0
    // Page 2 takes its box from page 1, so it cannot keep the 240 of the old figures: with box 7
    // at zero it must be zero as well.
    EXPECT_DOUBLE_EQ(celda(*pan, 2, 1).ValorNume, 0);     // the next page follows at once
    EXPECT_EQ(pan->SlotActual, 3);
    // Emptying a page counts as a change, because the stored return still has the old amounts
    // until it is saved.
    EXPECT_EQ(pan->Cambios, -1);
    cerrar(*pan);
}

TEST_F(PanelPrueba, ChangingTheCodeCancelledKeepsTheReturnAndAnUnknownCodeCloses) {
    auto pan = abrir("T999");
    escribir(caja(*pan), "5");
    QString pedido;
    pan->seleccionar = [&](const QString& tag, const QString&, bool) { pedido = tag; return QString(); };
    // The question comes before the code dialog. No only skips the save: if the user then leaves
    // the dialog, the 5 typed is still there.
    guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
    pan->MImpreso[40]->trigger();
    EXPECT_EQ(pedido, "1");
    EXPECT_TRUE(pan->isVisible());
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, 5);
    EXPECT_EQ(guion.mostrados().back().titulo, "Cambio de Código");

    // The code ZZZ is not among the taxpayers. By then the panel has given up the former return,
    // so it closes, and without a second question.
    pan->seleccionar = [](const QString&, const QString&, bool) { return QStringLiteral("E,1,ZZZ"); };
    guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
    pan->MImpreso[40]->trigger();
    EXPECT_FALSE(pan->isVisible());
    EXPECT_EQ(pan->Cambios, kCerrarSinPreguntar);
    EXPECT_EQ(guion.mostrados().size(), 2u) << "closing asked nothing more";
}

TEST_F(PanelPrueba, ClosingAsksToSaveEvenUnchangedAndSavesOnYes) {
    auto pan = abrir("T999");
    // No Enter follows, so the amount is still being typed when the window closes and must be
    // saved all the same.
    escribir(caja(*pan), "42");  // still in the box when closing
    guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::Si);
    pan->MSalir->trigger();
    EXPECT_FALSE(pan->isVisible());
    EXPECT_EQ(guion.mostrados().back().titulo, "Salir");
    // A return is stored under the kind of declarant joined to the code, "EA01", and the model
    // with its "E", "999E". There is a row for each box, found by its number.
    EXPECT_EQ(leer(entorno.datos.apl(), "Liquidaciones", "ValorNume", "Codigo = ? AND Modelo = ? AND IndexCampo = 5",
                   {"EA01", "999E"}).toDouble(), 42.0);

    auto otro = abrir("T999");
    EXPECT_EQ(caja(*otro)->text(), "42,00");
    // This second panel has only been looked at, and it still asks.
    guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
    otro->close();
    EXPECT_FALSE(otro->isVisible());
}

TEST_F(PanelPrueba, ALeftDialogClosesThePanelWithoutQuestions) {
    // An empty answer means the user left the code dialog. There is no return to show, and nothing
    // to save.
    auto pan = abrir("T999", QString());
    EXPECT_FALSE(pan->isVisible());
    EXPECT_EQ(pan->Cambios, kCerrarSinPreguntar);
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(PanelPrueba, APartnersOneThirtyIsStoredUnderThePartnersNif) {
    dibujarImagen(carpeta2024() + "130E101.JPG");
    insertar(entorno.datos.apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Apellido1", "SOCIO"}});
    // The answer for a partner has five parts: the kind "S", the period, the code of the
    // partnership filled up with spaces, the partner's NIF and the date until which it is valid.
    auto pan = abrir("T130", "S,1,A01      ,11111111H,31-12-2027");
    ASSERT_TRUE(pan->isVisible());
    EXPECT_EQ(pan->LbCod->text(), "Código  11111111H");
    // The spaces have been taken off, so the code can be compared with the one in the tables.
    EXPECT_EQ(pan->codigoEntidad, "A01");
    EXPECT_EQ(pan->fechaValidezNif, "31-12-2027");
    escribir(caja(*pan), "250");
    pan->MGrabar->trigger();
    EXPECT_EQ(pan->Cambios, 0);
    // The key uses the NIF and not the code of the partnership; otherwise the returns of all its
    // partners would share the same rows.
    EXPECT_EQ(leer(entorno.datos.apl(), "Liquidaciones", "ValorNume", "Codigo = ? AND Modelo = ? AND IndexCampo = 31",
                   {"S11111111H", "130E"}).toDouble(), 250.0);
    EXPECT_FALSE(pan->PcInfo->isVisible()) << "the save notice is gone again";
    cerrar(*pan);

    // A partner the partnership does not have: the panel closes without questions.
    auto otro = abrir("T130", "S,1,A01      ,22222222J,");
    EXPECT_FALSE(otro->isVisible());
    EXPECT_EQ(otro->Cambios, kCerrarSinPreguntar);
}

// ---- Import and print ---------------------------------------------------------------------------

TEST_F(PanelPrueba, ImportClearsTheReturnCallsTheImporterAndRecalculates) {
    auto pan = abrir("T999");
    escribir(caja(*pan), "50");
    tecla(caja(*pan), Qt::Key_F7);
    // Reset by hand, so that the last check shows that an import does not itself mark the return
    // as changed.
    pan->Cambios = 0;
    int llamadas = 0;
    Moneda participacion;
    QString nif, hipoteca;
    ConectarImportadorMod110_115_130_131_303_420([&](ArgumentosImportacion& a, QString& h) {
        ++llamadas;
        participacion = a.participacion;
        nif = a.nif;
        hipoteca = h;
        EXPECT_DOUBLE_EQ(a.impreso.numero(1, 5), 0) << "cleared before the importer runs";
        // The importer writes straight into the cells. Only box 6 is filled in, so whatever
        // appears in the boxes that depend on it comes from the calculation made afterwards.
        a.impreso.celda(1, 6)->ValorNume = 80;
        return FinImportacion::Completa;
    });
    guion.esperarMensaje("Con la importación se inicializarán todos los campos. ¿Continuar?", Respuesta::No);
    pan->MImportar->trigger();
    // After a No the importer is not called and the 50 stays.
    EXPECT_EQ(llamadas, 0);
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 5).ValorNume, 50);

    guion.esperarMensaje("Con la importación se inicializarán todos los campos. ¿Continuar?", Respuesta::Si);
    pan->MImportar->trigger();
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(participacion, Moneda::desdeEntero(100));
    // For a taxpayer's own return this argument carries the code, and the share is always the
    // whole 100; for a partner it carries the NIF.
    EXPECT_EQ(nif, "A01");
    EXPECT_EQ(hipoteca, "No");
    EXPECT_DOUBLE_EQ(celda(*pan, 1, 7).ValorNume, 80);  // recalculated
    // The import runs while page 2 is shown, and its box 1 follows page 1: 80 less 20 % = 64.
    EXPECT_DOUBLE_EQ(celda(*pan, 2, 1).ValorNume, 64);
    EXPECT_EQ(pan->HojaActual, 2);
    EXPECT_EQ(pan->SlotActual, slotDe(*pan, 2, 3));  // the first accessible cell of page 2
    EXPECT_EQ(pan->Cambios, 0);
    cerrar(*pan);
}

TEST_F(PanelPrueba, ImportOfModelsWithoutAnImporterSaysThereIsNothing) {
    ImpresosPan pan;
    // Each cell is given as page, slot, box and type.
    pan.impreso = impresoDe(1, {{1, 0, 1, "N"}});
    pan.impreso.celda(1, 1)->ValorNume = 12;
    pan.ctx.Modelo = "347";
    guion.esperarMensaje("¿Continuar?", Respuesta::Si);
    guion.esperarMensaje("No existen datos para realizar la importación");
    pan.OpImportar();
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    EXPECT_DOUBLE_EQ(pan.impreso.numero(1, 1), 12) << "nothing imported, nothing cleared";
}

TEST_F(PanelPrueba, ImportKeepsPageThirtyThreeOf347AndTakesThePartnersShareByPeriod) {
    ImpresosPan pan;
    std::vector<CeldaPrueba> celdas;
    // Only slots 3 to 8 of page 33 matter to the import of the 347: the texts from 3 to 7 and the
    // amount in slot 8 are kept, as the user enters them by hand.
    pan.impreso = impresoDe(33, {{1, 0, 1, "N"}, {33, 2, 2, "A"}, {33, 3, 3, "A"}, {33, 7, 7, "A"}, {33, 8, 8, "N"}});
    // Slots 4 to 6 of page 33 as well, so the page runs on to slot 8.
    for (int s : {0, 1, 4, 5, 6}) pan.impreso.hoja(33).Campos[s].TipoCampo = "A";
    // Each slot gets both a text and an amount, so the check can tell which of the two survived:
    // slots 3 to 7 keep the text alone, slot 8 the amount alone, and the first three nothing.
    for (int s = 0; s <= 8; ++s) {
        pan.impreso.hoja(33).Campos[s].ValorAlfa = "t";
        pan.impreso.hoja(33).Campos[s].ValorNume = 7;
    }
    pan.impreso.celda(1, 1)->ValorNume = 3;
    pan.ctx.Modelo = "347";
    pan.ctx.Periodo = "A";
    pan.codigoEntidad = "A01";
    Moneda participacion;
    ConectarImportadorMod001_002_003_347_390_421_425([&](ArgumentosImportacion& a) {
        participacion = a.participacion;
        return FinImportacion::Completa;
    });
    guion.esperarMensaje("¿Continuar?", Respuesta::Si);
    pan.OpImportar();
    const HojaImpreso& h = pan.impreso.hoja(33);
    for (int s = 0; s <= 8; ++s) {
        const bool texto = s >= 3 && s <= 7;
        EXPECT_EQ(h.Campos[s].ValorAlfa, texto ? "t" : "") << s;
        EXPECT_DOUBLE_EQ(h.Campos[s].ValorNume, s == 8 ? 7 : 0) << s;
    }
    EXPECT_DOUBLE_EQ(pan.impreso.numero(1, 1), 0);
    EXPECT_EQ(participacion, Moneda::desdeEntero(100));

    // A partner's 130: the share of the period, "0" + an empty field reading 0.
    pan.impreso = impresoDe(1, {{1, 0, 1, "N"}});
    pan.ctx.Modelo = "130";
    // The "S" on the message strip is what makes the import use the partner's data instead of the
    // taxpayer's.
    pan.PcMsg->setProperty("Tag", "S");
    pan.ctx.Socio.poner("Nif", QStringLiteral("11111111H"));
    pan.ctx.Socio.poner("PagoHipoteca", QStringLiteral("Sí"));
    pan.ctx.Socio.poner("PorcentajeParticipacion2T", QStringLiteral("33,5"));
    pan.ctx.Socio.poner("PorcentajeParticipacion4T", QStringLiteral("25"));
    QString nif, hipoteca;
    ConectarImportadorMod110_115_130_131_303_420([&](ArgumentosImportacion& a, QString& h) {
        participacion = a.participacion;
        nif = a.nif;
        hipoteca = h;
        return FinImportacion::Completa;
    });
    struct Caso { const char* periodo; Moneda esperada; };
    // Quarter 2 takes its own share, "33,5", which is 33,50 or 3350 cents. The yearly period "A"
    // uses the share of the fourth quarter, 25. The first quarter has no value in the row, and the
    // import takes it as zero instead of failing.
    const Caso casos[] = {{"2", Moneda::desdeCentimos(3350)}, {"4", Moneda::desdeEntero(25)},
                          {"A", Moneda::desdeEntero(25)}, {"1", Moneda()}};
    for (const Caso& c : casos) {
        pan.ctx.Periodo = c.periodo;
        guion.esperarMensaje("¿Continuar?", Respuesta::Si);
        pan.OpImportar();
        EXPECT_EQ(participacion, c.esperada) << c.periodo;
    }
    EXPECT_EQ(nif, "11111111H");
    EXPECT_EQ(hipoteca, "Sí");
}

TEST_F(PanelPrueba, PrintHandsTheReturnToThePrintDialog) {
    std::vector<PeticionImprimir> abiertos;
    ConectarImprimir([&](const PeticionImprimir& p) { abiertos.push_back(p); });
    ImpresosPan pan;
    pan.impreso = impresoDe(1, {{1, 0, 24, "N"}});
    pan.ctx.TipoDeclarante = "E";
    pan.ctx.Clave = "A01";
    pan.ctx.Periodo = "2";
    pan.HojaActual = 1;
    struct Caso { const char* modelo; double resultado; const char* domicilia; const char* tag; bool fuera; };
    // For the 110 the tag depends on the result and on the direct debit: "False" with nothing to
    // pay, "True" with an amount but no direct debit, "1" with both. Model 999 gets no tag, and
    // the 001 has its dialog opened off the screen.
    const Caso casos[] = {
        {"110", 0, "Sí", "False", false}, {"110", 12.5, "No", "True", false}, {"110", 12.5, "Sí", "1", false},
        {"999", 12.5, "Sí", "", false},   {"001", 0, "Sí", "", true},
    };
    for (const Caso& c : casos) {
        pan.ctx.Modelo = c.modelo;
        pan.impreso.celda(1, 24)->ValorNume = c.resultado;
        // A new row for each case, so that nothing from the case before remains in the taxpayer's
        // data.
        pan.ctx.Contribuyente = FilaDatos();
        pan.ctx.Contribuyente.poner("domiciliapago", QString::fromUtf8(c.domicilia));
        pan.OpImprimir();
        ASSERT_FALSE(abiertos.empty());
        EXPECT_EQ(abiertos.back().tagTipoDec, c.tag) << c.modelo << " " << c.resultado << " " << c.domicilia;
        EXPECT_EQ(abiertos.back().fueraDePantalla, c.fuera) << c.modelo;
    }
    EXPECT_EQ(abiertos.back().tag, "EA01");
    // The parts are divided by commas, and the validity date keeps its place even when it is
    // empty, which is where the two commas in a row come from.
    EXPECT_EQ(abiertos.back().parametros, "2,001,E,1,,A01");
    // A partner's return carries the partner's NIF validity date.
    pan.fechaValidezNif = "31-12-2027";
    pan.ctx.TipoDeclarante = "S";
    pan.ctx.Clave = "11111111H";
    pan.OpImprimir();
    EXPECT_EQ(abiertos.back().parametros, "2,001,E,1,31-12-2027,11111111H");
    EXPECT_EQ(abiertos.back().tag, "S11111111H");

    // 425 without its print module: the warning and no dialog.
    const size_t antes = abiertos.size();
    pan.ctx.Modelo = "425";
    guion.esperarMensaje("El Gobierno de Canarias todavia no ha facilitado el módulo de impresión para el ejercicio 2024.");
    pan.OpImprimir();
    EXPECT_EQ(abiertos.size(), antes);
    EXPECT_EQ(guion.mostrados().back().icono, Icono::Exclamacion);
    QDir().mkpath(carpeta2024() + "425a");
    QFile f(carpeta2024() + "425a/425.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is left empty: the print module counts as present as soon as its file exists,
    // whatever it contains.
    f.close();
    pan.OpImprimir();
    EXPECT_EQ(abiertos.size(), antes + 1);
}

TEST_F(PanelPrueba, PrintOfAFourthQuarter303RemindsOfTheVolumeOfOperations) {
    int abiertos = 0;
    ConectarImprimir([&](const PeticionImprimir&) { ++abiertos; });
    ImpresosPan pan;
    pan.impreso = impresoDe(5, {{1, 0, 45, "A"}, {1, 1, 46, "A"}, {4, 0, 34, "N"}, {5, 0, 58, "A"}, {5, 1, 84, "N"}});
    pan.ctx.Modelo = "303";
    pan.impreso.celda(1, 46)->ValorAlfa = "T";
    pan.impreso.celda(5, 58)->ValorAlfa = "0001";
    struct Caso { const char* trimestre; double volumen; bool aviso; };
    // The reminder needs both the last quarter and a volume of zero. It only informs, so the print
    // dialog opens in all three cases.
    const Caso casos[] = {{"3", 0, false}, {"4", 1500, false}, {"4", 0, true}};
    for (const Caso& c : casos) {
        pan.impreso.celda(1, 45)->ValorAlfa = c.trimestre;
        pan.impreso.celda(5, 84)->ValorNume = c.volumen;
        if (c.aviso) guion.esperarMensaje("Recuerde que ha de informar el volumen de operaciones");
        pan.OpImprimir();
    }
    EXPECT_EQ(abiertos, 3);
    EXPECT_EQ(guion.mostrados().size(), 1u);
}

TEST_F(PanelPrueba, AnUnconnectedPrintDialogDoesNothing) {
    // TearDown empties the print connection after every test and this one makes none, so the
    // request has nobody to go to and must end without a message.
    ImpresosPan pan;
    pan.impreso = impresoDe(1, {{1, 0, 1, "N"}});
    pan.ctx.Modelo = "999";
    pan.OpImprimir();
    EXPECT_TRUE(guion.mostrados().empty());
}

// ---- From the main window ----------------------------------------------------------------

TEST_F(PanelPrueba, TheMainWindowsOptionOpensA303ThatIsTypedIntoSavedAndReopened) {
    dibujarImagen(carpeta2024() + "303E101.JPG");
    ConectarImpresosPan();
    shell::entornoOpciones().contarContribuyentes = [] { return 1L; };
    QImage captura;
    QString visto;
    int paso = 0;
    // Each round: the code dialog is answered, then the panel is worked on.
    auto ronda = [&](const std::function<void(ImpresosPan&)>& trabajo) {
        bool hecho = false;
        ejecutarAtendiendo(26, [&](QWidget* w) {
            if (auto* s = qobject_cast<mnt::SelecCodigo*>(w); s && s->isVisible()) {
                EXPECT_EQ(s->Modelo, "303");
                s->Cmp[0]->setText("A01");
                s->Cmp[1]->setText("1");
                s->Aceptar();
            } else if (auto* pan = qobject_cast<ImpresosPan*>(w); pan && pan->NumeroHojas > 0 && !hecho) {
                // Set before the work starts, since the panel can be offered again while it is
                // still open. A panel without pages is not taken, as its return has not been
                // loaded yet.
                hecho = true;
                trabajo(*pan);
            }
        });
        EXPECT_TRUE(hecho);
        ++paso;
    };
    ronda([&](ImpresosPan& pan) {
        EXPECT_EQ(pan.windowTitle(), "Modelo 303 - Trimestre 1, hoja 1");
        EXPECT_EQ(pan.LbCod->text(), "Código  A01");
        EXPECT_EQ(pan.PcMsg->text(), "Base imponible");
        escribir(caja(pan), "1500");
        tecla(caja(pan), Qt::Key_Return);
        escribir(caja(pan), "Primera");
        pan.MGrabar->trigger();
        // The return has just been saved, and leaving asks all the same. Answering No shows that
        // what the second round finds was stored by the save command.
        guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
        pan.MSalir->trigger();
    });
    ronda([&](ImpresosPan& pan) {
        visto = caja(pan)->text();
        // Box 3 is the double of the amount typed into box 1: 1500 x 2 = 3000.
        EXPECT_DOUBLE_EQ(celda(pan, 1, 3).ValorNume, 3000);
        EXPECT_EQ(celda(pan, 1, 2).ValorAlfa, "Primera");
        // The picture is taken while the panel is open and kept outside the round, so it can be
        // examined after the window has gone.
        captura = pan.grab().toImage();
        guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
        pan.close();
    });
    EXPECT_EQ(paso, 2);
    EXPECT_EQ(visto, "1500,00");
    // One row for each of the three boxes: the two typed and the calculated one.
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "303E", "1"}), 3);
    ASSERT_FALSE(captura.isNull());
    EXPECT_GT(captura.width(), 700);
    EXPECT_TRUE(captura.save(carpetaCapturas(programa.path()) + "/ImpresosPan_303.png"));
    // The stored amount is on the picture in blue.
    int azules = 0;
    for (int y = 0; y < captura.height(); ++y)
        for (int x = 0; x < captura.width(); ++x) {
            const QColor c = captura.pixelColor(x, y);
            // The limits are loose so that smoothed letters still count. The rules of the page
            // picture are grey and cannot pass for blue.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100) ++azules;
        }
    EXPECT_GT(azules, 10);
    // The window connection and the options are shared by the whole program, so both are put back
    // for the tests that follow.
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::ImpresosPan));
    shell::restablecerEntornoOpciones();
}

}  // namespace
}  // namespace tesmira::pruebas
