// The overview on a data folder with three taxpayers of this application and one
// of another: counts and empty cells, the overlay, sorting, the search, the
// hand-over to the taxpayer window and the exported workbook.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QUrl>

#include "fixtures/services/xlsx_leido.h"
#include "eventos_prueba.h"
#include "forms/vista_general.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using forms::VistaGeneral;

// Takes the place of the desktop's handler for local files.
class EscritorioVista : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by method name through the meta-object, so the slot must keep the name
    // abrir and take a QUrl, and the class needs Q_OBJECT.
    EscritorioVista() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrir"); }
    // The handler is registered for the whole process, so it is withdrawn before this object goes
    // away.
    ~EscritorioVista() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url; }
};

struct LlamadaBrw {
    QString nombre, codigo;
};

// Holds a small data folder whose codes, NIFs and surnames sort in three different orders, so a
// test can tell from the sequence of codes which column is in force.
class VistaGeneralPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        contribuyente("A01", "11111111H", "ZAPATA");
        contribuyente("B02", "33333333P", "ALONSO");
        contribuyente("C03", "22222222J", "MORA");
        // Apl1 is 0, so this taxpayer must not appear. Its NIF and surname would sort first, which
        // makes a leak visible in those orders too.
        contribuyente("D04", "00000001R", "AAA OTRA APLICACION", 0);
        // Two partners here and three recipients below: different counts, so a swapped column
        // cannot pass unnoticed.
        for (int k = 0; k < 2; ++k) insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nombre", "S"}});
        for (int k = 0; k < 3; ++k) insertar(apl(), "Perceptores190", {{"Codigo", "A01"}, {"Nombre", "P"}});
        insertar(apl(), "Representantes", {{"Codigo", "B02"}, {"Nombre", "R"}});
        // This table feeds column 11, whose caption is No Residentes.
        insertar(apl(), "Datos 214", {{"Codigo", "C03"}});
        insertar(apl(), "Socios", {{"Codigo", "D04"}, {"Nombre", "X"}});
    }
    // An empty function replaces the browse stub, which captures local variables of the test that
    // installed it.
    void TearDown() override { mnt::ConectarBrwLlamada({}); }

    db::Database& gen() { return entorno.datos.gen(); }
    db::Database& apl() { return entorno.datos.apl(); }

    void contribuyente(const QString& codigo, const QString& nif, const QString& apellido, int apl1 = 1) {
        insertar(gen(), "Contribuyentes",
                 {{"Codigo", codigo}, {"Nif", nif}, {"Apellido1", apellido}, {"Apellido2", "X"}, {"Nombre", "N"},
                  {"Apl1", apl1}});
    }

    // The Tag is the code to stand on and is set before the window is activated. Focus then goes
    // to the grid so that simulated keys work there, and pending events are delivered before the
    // test continues.
    std::unique_ptr<VistaGeneral> abrir(const QString& tag = {}) {
        auto v = std::make_unique<VistaGeneral>();
        v->setProperty("Tag", tag);
        activar(*v);
        v->Dg->setFocus();
        QApplication::processEvents();
        return v;
    }

    // Reads the codes in model order, so sorting and filtering can both be checked with one list.
    static QStringList codigos(const VistaGeneral& v) {
        QStringList c;
        for (int f = 0; f < v.modelo()->rowCount(); ++f) c << v.modelo()->fila(f).codigo;
        return c;
    }

    static void clicCabecera(VistaGeneral& v, int columna) {
        QHeaderView* h = v.Dg->horizontalHeader();
        // Centre of the section in header viewport coordinates: a section starting at 100 and 40
        // wide is clicked at 120.
        const int x = h->sectionViewportPosition(columna) + h->sectionSize(columna) / 2;
        clic(h->viewport(), QPoint(x, h->height() / 2));
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST_F(VistaGeneralPrueba, CountsPerTableWithEmptyCellsAndOnlyThisApplication) {
    auto v = abrir();
    ASSERT_EQ(codigos(*v), (QStringList{"A01", "B02", "C03"}));
    const auto* m = v->modelo();
    // Returns the QVariant itself. An invalid one converts to 0 with toInt, so only isValid can
    // tell an empty cell from a count of zero.
    auto celda = [m](int f, int c) { return m->data(m->index(f, c), Qt::DisplayRole); };
    EXPECT_EQ(celda(0, 1).toString(), "11111111H");
    EXPECT_EQ(celda(0, 2).toString(), "ZAPATA X, N");
    EXPECT_EQ(celda(0, 3).toInt(), 2);   // Socios
    EXPECT_EQ(celda(0, 14).toInt(), 3);  // Perceptores 190
    EXPECT_EQ(celda(1, 13).toInt(), 1);  // Representantes
    EXPECT_EQ(celda(2, 11).toInt(), 1);  // No Residentes
    // No row in a table: an empty cell, not 0.
    for (int c : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_FALSE(celda(0, c).isValid()) << c;
    EXPECT_FALSE(celda(2, 3).isValid());
    EXPECT_EQ(v->windowTitle(), "Vista General (ordenado por Código)");
    EXPECT_EQ(v->lb0->text(), "Vista general de todos los códigos de QOR");
    // The model gives no caption for a count column. The strip above the grid draws it instead.
    EXPECT_EQ(m->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
}

TEST_F(VistaGeneralPrueba, TheOverlayCoversACountAndLeavesAnEmptyCell) {
    auto v = abrir("A01");
    // Column 2 holds the name, so there is no overlay although the cell is not empty.
    v->Dg->setCurrentIndex(v->modelo()->index(0, 2));
    EXPECT_FALSE(v->TxDg->isVisible());
    EXPECT_EQ(v->LbMsg[0]->text(), " Return o Doble-Click para seleccionar el código");
    EXPECT_EQ(v->LbMsg[1]->text(), " Seleccione con el ratón la cabecera de esta columna para ordenarla.");

    // Moves from column 2 to column 3, where A01 has its two Socios rows.
    tecla(v->Dg, Qt::Key_Right);
    ASSERT_EQ(v->Dg->currentIndex().column(), 3);
    EXPECT_TRUE(v->TxDg->isVisible());
    EXPECT_EQ(v->TxDg->text(), "2");
    EXPECT_EQ(v->LbMsg[0]->text(), " Return para ir a Socios");
    EXPECT_EQ(v->LbMsg[1]->text(), " Hay 2 registro(s) de Socios (pulse F4 para verlos ...)");
    // Laid over the cell, one pixel out on the top and left.
    const QRect celda = v->Dg->visualRect(v->Dg->currentIndex());
    const QPoint esquina = v->Dg->viewport()->mapTo(v.get(), celda.topLeft());
    // The origin moves one pixel up and left and the size grows by one, so the right and bottom
    // edges stay put: a 40x20 cell at (100,50) gives 41x21 at (99,49).
    EXPECT_EQ(v->TxDg->geometry(), QRect(esquina - QPoint(1, 1), celda.size() + QSize(1, 1)));

    // Column 4 is empty for A01: the overlay goes and the count message is cleared, but the Return
    // hint still names the table.
    tecla(v->Dg, Qt::Key_Right);
    EXPECT_FALSE(v->TxDg->isVisible());
    EXPECT_EQ(v->LbMsg[0]->text(), " Return para ir a Mód.Empresariales");
    EXPECT_EQ(v->LbMsg[1]->text(), QString());

    // The non-resident column still tells its count.
    v->Dg->setCurrentIndex(v->modelo()->index(2, 11));
    EXPECT_EQ(v->LbMsg[1]->text(), " Hay 1 registro(s) de No Residentes (pulse F4 para verlos ...)");
}

TEST_F(VistaGeneralPrueba, SortsByTheThreeFirstColumnsAndRefusesTheOthers) {
    auto v = abrir();
    clicCabecera(*v, 1);
    // By NIF the order is 1111..., 2222..., 3333..., that is A01, C03, B02.
    EXPECT_EQ(codigos(*v), (QStringList{"A01", "C03", "B02"}));
    EXPECT_EQ(v->windowTitle(), "Vista General (ordenado por NIF)");
    EXPECT_EQ(v->ImBuscar->toolTip(), " Buscar registro por  'NIF' ");
    clicCabecera(*v, 2);
    // By surname the order is ALONSO, MORA, ZAPATA, which gives B02, C03, A01.
    EXPECT_EQ(codigos(*v), (QStringList{"B02", "C03", "A01"}));
    EXPECT_EQ(v->windowTitle(), "Vista General (ordenado por Razón Social / Apellidos y Nombre)");

    // The expected message is scripted before the click, because the dialog appears while the
    // click is being handled.
    guion.esperarMensaje("No se permite ordenar por esta columna.");
    clicCabecera(*v, 5);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    // The refused column leaves the previous order by name in place.
    EXPECT_EQ(codigos(*v), (QStringList{"B02", "C03", "A01"}));
    clicCabecera(*v, 0);
    EXPECT_EQ(codigos(*v), (QStringList{"A01", "B02", "C03"}));
}

TEST_F(VistaGeneralPrueba, SearchFindsTheFirstValueAtOrAfterTheTypedOne) {
    auto v = abrir();
    // The search works on the sorted column, so sorting by NIF first decides what the typed values
    // are compared with.
    clicCabecera(*v, 1);
    struct Caso {
        QString valor;
        QString codigo;
    };
    // Between the first two NIFs, equal to one, beyond the last.
    for (const Caso& c : {Caso{"2", "C03"}, Caso{"33333333P", "B02"}, Caso{"9", "B02"}, Caso{"0", "A01"}}) {
        // Starts from column 5, so ending in column 1 shows that the search moved the current cell
        // to the sorted column.
        v->Dg->setCurrentIndex(v->modelo()->index(0, 5));
        guion.esperarEntrada("Introducir el valor a buscar:", c.valor);
        clic(v->ImBuscar);
        // Nothing left in the script means the input box was really shown and answered.
        ASSERT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(guion.mostrados().back().titulo, "Buscar un registro ...");
        EXPECT_EQ(guion.mostrados().back().texto,
                  " Buscar registro por  'NIF' \r\r\rIntroducir el valor a buscar:");
        const QModelIndex i = v->Dg->currentIndex();
        EXPECT_EQ(v->modelo()->fila(i.row()).codigo, c.codigo) << c.valor.toStdString();
        EXPECT_EQ(i.column(), 1);
    }
    // A blank answer leaves the grid where it was.
    v->Dg->setCurrentIndex(v->modelo()->index(1, 4));
    guion.esperarEntrada("", QStringLiteral("  "));
    clic(v->ImBuscar);
    EXPECT_EQ(v->Dg->currentIndex(), v->modelo()->index(1, 4));
}

TEST_F(VistaGeneralPrueba, StandsOnTheCodeItWasGivenOrOnTheLastRow) {
    EXPECT_EQ(abrir("B02")->Dg->currentIndex().row(), 1);
    // An incomplete code lands on the first one at or after it: "B" gives B02.
    EXPECT_EQ(abrir("B")->Dg->currentIndex().row(), 1);
    // Z99 is beyond C03, so the last of the three rows is taken.
    EXPECT_EQ(abrir("Z99")->Dg->currentIndex().row(), 2);
    auto v = abrir("C03");
    tecla(v->Dg, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->Dg->currentIndex().row(), 0);
    tecla(v->Dg, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v->Dg->currentIndex().row(), 2);
}

TEST_F(VistaGeneralPrueba, EnterAndF4HandTheChoiceToTheTaxpayerWindow) {
    mnt::ventanas::EntradaDatos ed;
    // The choice comes back in the Tag of this label as three fields separated by commas:
    // destination, code and record key.
    QLabel* im = ed.findChild<QLabel*>("Im_0");
    ASSERT_NE(im, nullptr);
    std::vector<LlamadaBrw> llamadas;
    // Notes the browse name and code it was asked for and answers with the fixed key 7, so that
    // key can be recognised in the label's Tag.
    mnt::ConectarBrwLlamada([&](const QString& nombre, const QString& codigo, const QString&, const QString&,
                                const QString&) {
        llamadas.push_back({nombre, codigo});
        return QStringLiteral("7");
    });

    {
        auto v = abrir("B02");
        v->Dg->setCurrentIndex(v->modelo()->index(1, 13));
        tecla(v->Dg, Qt::Key_Return);
        // Return does not browse, so the key is 0. The first field is not the grid column: column
        // 13 gives 8 here and column 14 gives 10 below.
        EXPECT_EQ(im->property("Tag").toString(), "8,B02,0");
        EXPECT_EQ(v->result(), QDialog::Accepted);
        EXPECT_FALSE(v->isVisible());
        EXPECT_TRUE(llamadas.empty());
    }
    {
        auto v = abrir("A01");
        v->Dg->setCurrentIndex(v->modelo()->index(0, 14));
        tecla(v->Dg, Qt::Key_F4);
        ASSERT_EQ(llamadas.size(), 1u);
        // The browse name differs from the table name, which is Perceptores190.
        EXPECT_EQ(llamadas[0].nombre, "Perceptores");
        EXPECT_EQ(llamadas[0].codigo, "A01");
        // F4 asked the browse first, so its key 7 takes the place of the 0.
        EXPECT_EQ(im->property("Tag").toString(), "10,A01,7");
        EXPECT_FALSE(v->isVisible());
    }
    {
        // The taxpayer itself from its own columns, by double click too.
        auto v = abrir("C03");
        const QModelIndex i = v->modelo()->index(2, 1);
        dobleClic(v->Dg->viewport(), v->Dg->visualRect(i).center());
        QApplication::processEvents();
        // E stands where a tab number would be, since a taxpayer column was chosen.
        EXPECT_EQ(im->property("Tag").toString(), "E,C03,0");
        EXPECT_FALSE(v->isVisible());
    }
    {
        // The non-resident data has nowhere to go: Enter and F4 do nothing.
        im->setProperty("Tag", QString());
        auto v = abrir("C03");
        v->Dg->setCurrentIndex(v->modelo()->index(2, 11));
        tecla(v->Dg, Qt::Key_Return);
        tecla(v->Dg, Qt::Key_F4);
        EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(im->property("Tag").toString(), QString());
        EXPECT_EQ(llamadas.size(), 1u);
        // A browse left without a choice keeps the overview open.
        mnt::ConectarBrwLlamada([&](const QString& nombre, const QString& codigo, const QString&, const QString&,
                                    const QString&) {
            llamadas.push_back({nombre, codigo});
            return QString();
        });
        v->Dg->setCurrentIndex(v->modelo()->index(0, 3));
        // The overlay lies over the count of A01's partners, and clicking it opens the browse just
        // as F4 does on a cell.
        clic(v->TxDg);
        ASSERT_EQ(llamadas.size(), 2u);
        EXPECT_EQ(llamadas[1].nombre, "Socios");
        EXPECT_TRUE(v->isVisible());
        // Focus must return to the grid, or the keyboard would no longer move through it.
        EXPECT_TRUE(v->Dg->hasFocus());
    }
}

TEST_F(VistaGeneralPrueba, TheExportedWorkbookHoldsTheGrid) {
    // Must exist before the export, so that the request to open the workbook ends in its list and
    // not in a desktop program.
    EscritorioVista escritorio;
    auto v = abrir("B02");
    v->Dg->setCurrentIndex(v->modelo()->index(1, 2));
    const QString antes = v->LbMsg[0]->text();
    const QString ruta = v->ExportarExcel();
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_EQ(v->LbMsg[0]->text(), antes);
    // The export leaves the grid on the first row, although it started on the second.
    EXPECT_EQ(v->Dg->currentIndex().row(), 0);
    // The grid keeps its own captions after the export.
    EXPECT_EQ(v->modelo()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString());

    const auto x = leerXlsx(ruta);
    ASSERT_TRUE(x.has_value());
    // Row 1 holds the window title in capitals, row 3 the captions, and the data start in row 4.
    // Grid column 3 becomes D and column 14 becomes O.
    EXPECT_EQ(x->valor("A1"), "VISTA GENERAL (ORDENADO POR CÓDIGO)");
    EXPECT_EQ(x->valor("A3"), "Código");
    EXPECT_EQ(x->valor("C3"), "Razón Social / Apellidos y Nombre");
    EXPECT_EQ(x->valor("D3"), "Socios");
    EXPECT_EQ(x->valor("L3"), "No Residentes");
    EXPECT_EQ(x->valor("O3"), "Perceptores 190");
    EXPECT_EQ(x->valor("A4"), "A01");
    EXPECT_EQ(x->valor("B4"), "11111111H");
    EXPECT_EQ(x->valor("D4"), "2");
    // The count is stored as a number, not as text, so a spreadsheet can calculate with it.
    EXPECT_EQ(x->celdas.at("D4").tipo, "n");
    EXPECT_EQ(x->valor("O4"), "3");
    // An empty grid cell is not written at all, in keeping with the rule that no rows is not 0.
    EXPECT_FALSE(x->celdas.count("E4"));
    EXPECT_EQ(x->valor("N5"), "1");
    EXPECT_EQ(x->valor("A6"), "C03");
    EXPECT_EQ(x->valor("L6"), "1");
    // Three taxpayers fill rows 4 to 6. A value here would mean that D04 had been exported.
    EXPECT_FALSE(x->celdas.count("A7"));
}

TEST_F(VistaGeneralPrueba, AMissingTableIsReportedAndLeavesTheGridEmpty) {
    apl().deleteTable("Datos 214");
    int informes = 0;
    // The error window is rejected from the observer, otherwise opening the overview would wait
    // for a user.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& ventana) {
        ++informes;
        ventana.reject();
    });
    auto v = abrir("A01");
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(informes, 1);
    // One unreadable table empties the whole grid, even though the other tables could be counted.
    // The window itself stays open.
    EXPECT_EQ(v->modelo()->rowCount(), 0);
    EXPECT_TRUE(v->isVisible());
}

TEST_F(VistaGeneralPrueba, TheStripDrawsTheTurnedCaptionsOverTheCountColumns) {
    auto v = abrir();
    const std::vector<QPoint> p = v->puntosCabeceras();
    // One anchor point for each count column, 3 to 14.
    ASSERT_EQ(p.size(), 12u);
    // The anchor is near the bottom left corner because the turned text runs upwards from there.
    EXPECT_EQ(p[0], QPoint(3, v->PcFich->height() - 2));
    EXPECT_EQ(p[1].x() - p[0].x(), v->Dg->columnWidth(3));
    // The strip starts where the first count column does.
    const int x = v->Dg->viewport()->mapTo(v.get(), QPoint(v->Dg->columnViewportPosition(3), 0)).x();
    EXPECT_EQ(v->PcFich->x(), x);
    // Some caption text is drawn in the strip (dark pixels on its background).
    const QImage img = v->PcFich->grab().toImage();
    // The top right corner is taken as the plain background colour.
    const QColor fondo = img.pixelColor(img.width() - 1, 0);
    int distintos = 0;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(p[0].x() + 4, y) != fondo) ++distintos;
    // Counts the pixels that differ from the background along one vertical line, four pixels to
    // the right of the first anchor. More than ten means that text was drawn there.
    EXPECT_GT(distintos, 10);
}

}  // namespace
}  // namespace tesmira::pruebas

#include "vista_general_test.moc"
