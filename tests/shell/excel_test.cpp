/*
 * Checks the export of a grid or a bare model to an .xlsx workbook by calling GridToExcel and
 * reading the written file back with leerXlsx. Each test first takes a HogarTemporal, so the
 * workbook lands in a temporary folder of its own, and then an EscritorioExcel, which records the
 * file URL the export asks the desktop to open. The first two tests compare the cells, styles and
 * sheet name that come back. The last two script a message and expect an empty path, no opened
 * file and an empty temporary folder.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>

#include "fixtures/services/xlsx_leido.h"
#include "platform/system/carpetas.h"
#include "shell/excel.h"
#include "shell/hogar_temporal.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::pruebas;

// Takes the place of the desktop's handler for local files.
class EscritorioExcel : public QObject {
    Q_OBJECT
public:
    // Qt finds the method by this string at run time, so abrir has to stay a slot taking a QUrl,
    // and a rename must be made in both places.
    EscritorioExcel() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrir"); }
    // The registration is process-wide, so it ends with the object and the next test can register
    // its own.
    ~EscritorioExcel() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url; }
};

namespace {

// Code, a hidden column, name, amount.
std::unique_ptr<QStandardItemModel> modeloDePrueba() {
    auto m = std::make_unique<QStandardItemModel>(3, 4);
    m->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Oculta"),
                                  QStringLiteral("Apellidos y Nombre"), QStringLiteral("Importe")});
    const char* nombres[] = {"PÉREZ LÓPEZ, JUAN", "RUIZ, ANA", "MARTÍNEZ DE LA FUENTE Y SANTOS, MARÍA DEL CARMEN"};
    const double importes[] = {1234.5, -7, 0.25};
    for (int f = 0; f < 3; ++f) {
        m->setData(m->index(f, 0), QStringLiteral("00%1").arg(f + 1));
        m->setData(m->index(f, 1), QStringLiteral("secreto"));
        m->setData(m->index(f, 2), QString::fromUtf8(nombres[f]));
        // The amount goes in as a double and not as text, which is what lets a test expect a
        // numeric cell for it.
        m->setData(m->index(f, 3), importes[f]);
    }
    return m;
}

}  // namespace

TEST(Excel, ColumnasVisiblesCabecerasValoresYTitulo) {
    HogarTemporal hogar;
    EscritorioExcel escritorio;
    // setModel does not take ownership. Declared before the view, the model is destroyed after it.
    auto modelo = modeloDePrueba();
    QTableView rejilla;
    rejilla.setModel(modelo.get());
    rejilla.setColumnHidden(1, true);
    QLabel progreso;
    const QColor colorApl = PaletaDeTema(0).ColorApl;

    const QString titulo = QStringLiteral("Lista de contribuyentes y sus importes del año");
    const QString ruta = GridToExcel(rejilla, titulo, QString(), &progreso, colorApl);
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_TRUE(ruta.startsWith(tesmira::sistema::carpetaTemporal()));
    EXPECT_TRUE(ruta.endsWith(QStringLiteral(".xlsx")));
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_EQ(QFileInfo(escritorio.abiertos[0].toLocalFile()).canonicalFilePath(), QFileInfo(ruta).canonicalFilePath());
    // The label keeps the last value exported, here the amount of the third row.
    EXPECT_EQ(progreso.text(), QStringLiteral(" Traspasando ... 0.25"));

    const auto x = leerXlsx(ruta);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->hojas, QStringList{QStringLiteral("Hoja1")});
    // The title is upper-cased, ñ included, and sits alone in row 1. Headings are in row 3 and the
    // data starts in row 4.
    EXPECT_EQ(x->valor("A1"), QStringLiteral("LISTA DE CONTRIBUYENTES Y SUS IMPORTES DEL AÑO"));
    EXPECT_TRUE(x->negrita("A1"));
    // The hidden second column leaves no gap: the third grid column is B.
    EXPECT_EQ(x->valor("A3"), QStringLiteral("Código"));
    EXPECT_EQ(x->valor("B3"), QStringLiteral("Apellidos y Nombre"));
    EXPECT_EQ(x->valor("C3"), QStringLiteral("Importe"));
    EXPECT_EQ(x->valor("D3"), QString());
    for (const char* ref : {"A3", "B3", "C3"}) {
        EXPECT_TRUE(x->negrita(ref)) << ref;
        // The fill reads back as alpha and then RGB, so FF is opaque and 597DB7 must be the
        // ColorApl of theme 0.
        EXPECT_EQ(x->relleno(ref), QStringLiteral("FF597DB7")) << ref;
    }
    EXPECT_FALSE(x->negrita("A4"));
    EXPECT_EQ(x->valor("A4"), QStringLiteral("001"));
    EXPECT_EQ(x->valor("B4"), QStringLiteral("PÉREZ LÓPEZ, JUAN"));
    EXPECT_EQ(x->valor("C4"), QStringLiteral("1234.5"));
    EXPECT_EQ(x->celdas.at("C4").tipo, QStringLiteral("n"));
    EXPECT_EQ(x->valor("A6"), QStringLiteral("003"));
    EXPECT_EQ(x->valor("C5"), QStringLiteral("-7"));
    EXPECT_EQ(x->valor("C6"), QStringLiteral("0.25"));
    for (const auto& [ref, celda] : x->celdas) EXPECT_NE(celda.valor, QStringLiteral("secreto")) << ref.toStdString();
    EXPECT_FALSE(x->celdas.count("A2"));
    // Three records fill rows 4 to 6, so a cell in A7 would be a fourth one.
    EXPECT_FALSE(x->celdas.count("A7"));

    // Widths follow the contents, not the title in A1.
    ASSERT_TRUE(x->anchos.count(1) && x->anchos.count(2));
    EXPECT_LT(x->anchos.at(1), 20.0);
    // The longest name has 48 characters, so a greater width shows that it fits. Column 1 stays
    // under 20 although the title in A1 has 46.
    EXPECT_GT(x->anchos.at(2), 48.0);
    EXPECT_GT(x->anchos.at(2), x->anchos.at(3));
}

TEST(Excel, NombreDeHojaYModeloSinVista) {
    HogarTemporal hogar;
    EscritorioExcel escritorio;
    auto modelo = modeloDePrueba();
    // The predicate marks the columns to leave out: 0 and 3 are skipped, and 1 and 2 become A and
    // B.
    const QString ruta = GridToExcel(*modelo, [](int c) { return c == 0 || c == 3; }, QString(),
                                     QStringLiteral("Libro IVA"), nullptr, QColor());
    ASSERT_FALSE(ruta.isEmpty());
    const auto x = leerXlsx(ruta);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->hojas, QStringList{QStringLiteral("Libro IVA")});
    EXPECT_EQ(x->valor("A1"), QString());  // no title
    EXPECT_EQ(x->valor("A3"), QStringLiteral("Oculta"));
    EXPECT_EQ(x->valor("B3"), QStringLiteral("Apellidos y Nombre"));
    EXPECT_EQ(x->valor("C3"), QString());
    // An invalid colour leaves the headings without a fill.
    EXPECT_EQ(x->relleno("A3"), QString());
}

TEST(Excel, RejillaVaciaSoloAvisa) {
    HogarTemporal hogar;
    EscritorioExcel escritorio;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(QStringLiteral("No hay datos para exportar a excel."));
    // Three columns but no rows: headings alone do not count as data.
    QStandardItemModel vacio(0, 3);
    QTableView rejilla;
    rejilla.setModel(&vacio);
    EXPECT_EQ(GridToExcel(rejilla, QStringLiteral("Título"), QString(), nullptr, Qt::red), QString());
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Información"));
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    EXPECT_TRUE(QDir(tesmira::sistema::carpetaTemporal()).entryList(QDir::Files).isEmpty());
}

TEST(Excel, NombreDeHojaNoValidoNoDejaFichero) {
    HogarTemporal hogar;
    EscritorioExcel escritorio;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(QStringLiteral("No se ha podido exportar a excel"));
    auto modelo = modeloDePrueba();
    // Excel does not allow brackets or a slash in a sheet name, so this one makes the export fail
    // after valid data was given.
    EXPECT_EQ(GridToExcel(*modelo, {}, QString(), QStringLiteral("Libro [1/2]"), nullptr, Qt::red), QString());
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    EXPECT_TRUE(QDir(tesmira::sistema::carpetaTemporal()).entryList(QDir::Files).isEmpty());
}

#include "excel_test.moc"
