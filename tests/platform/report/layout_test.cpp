/*
 * Pins down how a report becomes positioned texts: sums, page breaks, hidden and renamed controls,
 * texts that grow, shrink or are cut, value formats and data sources. A typical test builds a
 * Report, from the shared sample book or from a few rows of its own, calls layOut and compares the
 * pages, rectangles and texts of the returned Document. Controls are changed before layOut, and a
 * later change needs a new call to show. Coordinates are in twips, and page indexes count from 0
 * while printed page numbers count from 1. The format tests call formatValue and Accumulator
 * directly.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>

#include "platform/report/format.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "fixture.h"

namespace tesmira::report {
namespace {

using prueba::apariciones;
using prueba::montarLibro;
using prueba::textos;

TEST(InformeGrupos, SumasDeGrupoPaginaEInformeYSaltos) {
    Report r;
    montarLibro(r);
    const Document doc = layOut(r);

    ASSERT_EQ(doc.pages.size(), 3u);
    // Row k is worth k × 10,25. Quarter 1 of A has rows 1 to 3, 6 × 10,25 = 61,50; the last
    // quarter has rows 10 to 15, 75 × 10,25 = 768,75, although a page break falls within it.
    EXPECT_EQ(textos(doc, "SumTri"), (QStringList{"61,50", "92,25", "307,50", "768,75"}));
    EXPECT_EQ(textos(doc, "CuentaTri"), (QStringList{"3", "2", "4", "6"}));
    EXPECT_EQ(textos(doc, "SumAct"), (QStringList{"153,75", "1.076,25"}));
    EXPECT_EQ(textos(doc, "Función1"), QStringList{"1.230,00"});
    // Page sums add the rows printed on each page.
    EXPECT_EQ(textos(doc, "SumaPagina"), (QStringList{"153,75", "779,00", "297,25"}));
    EXPECT_EQ(textos(doc, "LbPagina"), (QStringList{"Página 1 de 3", "Página 2 de 3", "Página 3 de 3"}));

    // Activity B starts a page of its own; row 14 does not fit on page 2 and goes whole to page 3.
    const auto cab = apariciones(doc, "TxtActividad");
    ASSERT_EQ(cab.size(), 2u);
    EXPECT_EQ(cab[1].pagina, 1);
    EXPECT_EQ(cab[1].item->rect.y(), 360 + 720 + 50);
    for (const auto& a : apariciones(doc, "TxtNumero")) {
        const int k = a.item->text.mid(2).toInt();
        // Up to row 13, page 2 uses 400 + 300 + 4 × 300 + 300 + 300 + 4 × 300 = 3700 of its 3960
        // twips. The 260 left are too few for a band of 300, hence row 14 opens page 3.
        EXPECT_EQ(a.pagina, k <= 5 ? 0 : k <= 13 ? 1 : 2) << a.item->text.toStdString();
        if (k == 14) {
            EXPECT_EQ(a.item->rect.y(), 360 + 720);
        }
    }
    // The page footer sits at the bottom of every page.
    for (const auto& a : apariciones(doc, "LbPagina"))
        EXPECT_EQ(a.item->rect.y(), 5760 - 360 - 360);
    EXPECT_EQ(textos(doc, "TxtFecha").first(), "01/03/2024");
}

TEST(InformeGrupos, ClaveDeGrupoCalculada) {
    // One level broken by a function of the row: odd and even rows of activity A.
    auto d = std::make_shared<RowList>(QStringList{"N"});
    // The keys are 1, 1, 0, 0, 0: the group breaks at the first even number, and the sums are 1 +
    // 3 = 4 and 2 + 4 + 6 = 12.
    for (int i : {1, 3, 2, 4, 6})
        d->add({i});
    Report r;
    r.setDataSource(d);
    Group& g = r.addGroup([](const Row& row) { return row.value("n").toInt() % 2; }, "Cab", "Pie");
    g.footer().setHeight(200);
    g.footer().addSum("Suma", "N", {0, 0, 1000, 200});
    // Rows count in the sums even when their band has no height.
    r.detail().setHeight(0);
    const Document doc = layOut(r);
    EXPECT_EQ(textos(doc, "Suma"), (QStringList{"4", "12"}));
}

TEST(InformeNombres, TituloCambiadoPorNombreEnCadaPagina) {
    Report r;
    montarLibro(r);
    // Names are found without regard to case, as the listings write them.
    r.section("pagina").control("lbtitulo").setCaption("Facturas Emitidas");
    r.control("Pagina", "LbEjer").setCaption("Ejercicio 2024");
    const Document doc = layOut(r);
    EXPECT_EQ(textos(doc, "LbTitulo"), (QStringList{"Facturas Emitidas", "Facturas Emitidas", "Facturas Emitidas"}));
    EXPECT_EQ(textos(doc, "LbEjer").size(), 3);
    EXPECT_EQ(textos(doc, "LbEjer").first(), "Ejercicio 2024");
}

TEST(InformeNombres, ControlYSeccionOcultosNoSeImprimen) {
    Report r;
    montarLibro(r);
    r.section("Detalle").control("TxtNumero").setVisible(false);
    r.section("PieTrimestre").setVisible(false);
    const Document doc = layOut(r);
    EXPECT_TRUE(apariciones(doc, "TxtNumero").empty());
    EXPECT_TRUE(apariciones(doc, "LbTotalTri").empty());
    EXPECT_TRUE(apariciones(doc, "SumTri").empty());
    EXPECT_EQ(textos(doc, "Importe").size(), 15);
    EXPECT_FALSE(doc.detail.headers.contains("Numero"));
    // The sums still add up every row.
    EXPECT_EQ(textos(doc, "Función1"), QStringList{"1.230,00"});
}

TEST(InformeNombres, NombreQueNoExiste) {
    Report r;
    montarLibro(r);
    EXPECT_THROW(r.section("Sección9"), ReportError);
    EXPECT_THROW(r.section("Pagina").control("LbNada"), ReportError);
    EXPECT_EQ(r.findSection("Sección9"), nullptr);
    EXPECT_EQ(r.section("Pagina").findControl("LbNada"), nullptr);
    // Names must be unique within a section without regard to case, and TxtNumero is already
    // there.
    EXPECT_THROW(r.detail().addLabel("txtnumero", "x", {}), ReportError);
    // A field bound to a column the data lacks is a fault of the layout.
    r.detail().addField("TxtMal", "NoHay", {0, 0, 100, 100});
    // addField does not check the column, so the fault appears only here.
    EXPECT_THROW(layOut(r), ReportError);
}

TEST(InformeNombres, AnchoYFormatoCambiadosEnEjecucion) {
    Report r;
    montarLibro(r);
    r.section("Detalle").control("Importe").setDataFormat("0.00").setWidth(2500);
    const Document doc = layOut(r);
    const auto a = apariciones(doc, "Importe");
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a[14].item->text, "153,75");
    EXPECT_EQ(a[14].item->rect.width(), 2500);
}

TEST(InformeDisposicion, SinFilasImprimeCabecerasYTotales) {
    Report r;
    montarLibro(r, std::make_shared<RowList>(QStringList{"Actividad", "Trimestre", "Numero", "Importe", "Fecha"}));
    const Document doc = layOut(r);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(textos(doc, "LbPagina"), QStringList{"Página 1 de 1"});
    // With no rows the report sum is still a formatted zero and not an empty text, while the
    // quarter footer is left out because no group was opened.
    EXPECT_EQ(textos(doc, "Función1"), QStringList{"0,00"});
    EXPECT_TRUE(apariciones(doc, "SumTri").empty());
}

TEST(InformeDisposicion, CampoQueCreceEmpujaLoDeDebajo) {
    auto d = std::make_shared<RowList>(QStringList{"Notas"});
    d->add({QString("palabra ").repeated(60)});
    Report r;
    r.setDataSource(d);
    r.detail().setHeight(600);
    r.detail().addField("Notas", "Notas", {0, 0, 3000, 250}).setCanGrow(true);
    r.detail().addLabel("Debajo", "fin", {0, 300, 1000, 250});
    r.detail().addLabel("AlLado", "lado", {3500, 0, 1000, 250});
    const Document doc = layOut(r);
    const TextItem* notas = apariciones(doc, "Notas").at(0).item;
    const TextItem* debajo = apariciones(doc, "Debajo").at(0).item;
    EXPECT_GT(notas->rect.height(), 250 * 4);
    // QRect::bottom() is y + height - 1, so the designed gap of 300 - 250 = 50 twips reads as 51.
    // The label moves down by as much as the field grows.
    EXPECT_EQ(debajo->rect.y() - notas->rect.bottom(), 300 - 250 + 1);
    // A control beside the growing field stays at the top of the band, which here starts at the
    // default top margin of 567 twips, about 1 cm.
    EXPECT_EQ(apariciones(doc, "AlLado").at(0).item->rect.y(), 567);
}

TEST(InformeDisposicion, TextoMasAnchoQueSuControlSeCorta) {
    auto d = std::make_shared<RowList>(QStringList{"Nombre"});
    d->add({QString("Nombre muy largo de un proveedor cualquiera")});
    Report r;
    r.setDataSource(d);
    r.detail().addField("TxtNombre", "Nombre", {0, 0, 900, 250});
    const QString t = textos(layOut(r), "TxtNombre").at(0);
    EXPECT_FALSE(t.isEmpty());
    EXPECT_TRUE(QString("Nombre muy largo de un proveedor cualquiera").startsWith(t));
    // The value has 43 characters and the box is 900 twips wide, 0.625 inch, so only a short
    // beginning of it can remain.
    EXPECT_LT(t.size(), 20);
}

// Column titles drawn for a narrower face: a caption keeps every letter in a
// smaller size, where a value is cut.
TEST(InformeDisposicion, RotuloMasAnchoQueSuControlSeEscribeEnteroMasPequeno) {
    struct Caso {
        const char* texto;
        int ancho;
    } casos[] = {{"SUMINISTROS", 700}, {"Ded.", 300}, {"%Rec.", 400}, {"Total", 2000}};
    for (const Caso& c : casos) {
        Report r;
        auto d = std::make_shared<RowList>(QStringList{"X"});
        d->add({QString("x")});
        r.setDataSource(d);
        r.pageHeader().setHeight(300);
        r.pageHeader().addLabel("LbTitulo", QString::fromLatin1(c.texto), {0, 0, c.ancho, 250}).setFontSize(8);
        const Document doc = layOut(r);
        const auto a = apariciones(doc, "LbTitulo");
        ASSERT_EQ(a.size(), 1u) << c.texto;
        EXPECT_EQ(a[0].item->text, QString::fromLatin1(c.texto));
        const QFontMetricsF fm(toQFont(a[0].item->font));
        // The advance is compared directly with a width in twips, so toQFont has to give a font
        // that measures in twips.
        EXPECT_LE(fm.horizontalAdvance(a[0].item->text), a[0].item->rect.width()) << c.texto;
        EXPECT_LE(a[0].item->font.size, 8) << c.texto;
        EXPECT_GE(a[0].item->font.size, 5) << c.texto;
    }
}

// A wrapped caption breaks only between words: one whose widest word does not
// fit its box (with a little air) is written smaller; one that fits keeps its face.
TEST(InformeDisposicion, RotuloPartidoConPalabraMasAnchaQueSuControlSeEscribeMasPequeno) {
    // The same word is tried on both sides of the limit: "Ded." is reduced in a box of 330 twips
    // and keeps its size in one of 600.
    struct Caso {
        const char* texto;
        int ancho;
        bool reduce;
    } casos[] = {{"Ded.", 330, true}, {"%Rec. Equiv.", 450, true}, {"Ded.", 600, false}, {"Cuota IVA", 950, false}};
    for (const Caso& c : casos) {
        Report r;
        auto d = std::make_shared<RowList>(QStringList{"X"});
        d->add({QString("x")});
        r.setDataSource(d);
        r.pageHeader().setHeight(700);
        r.pageHeader().addLabel("LbTitulo", QString::fromLatin1(c.texto), {0, 0, c.ancho, 640}).setBold(true).setWordWrap(true);
        const Document doc = layOut(r);
        const auto a = apariciones(doc, "LbTitulo");
        ASSERT_EQ(a.size(), 1u) << c.texto;
        EXPECT_EQ(a[0].item->text, QString::fromLatin1(c.texto));
        EXPECT_EQ(a[0].item->font.size < 8, c.reduce) << c.texto;
        EXPECT_GE(a[0].item->font.size, 5) << c.texto;
        const QFontMetricsF fm(toQFont(a[0].item->font));
        // Words are measured one by one because the text may break at spaces; 20 twips of the box
        // are kept as air.
        for (const QString& palabra : a[0].item->text.split(' ', Qt::SkipEmptyParts))
            EXPECT_LE(fm.horizontalAdvance(palabra), c.ancho - 20) << c.texto;
    }
}

TEST(InformeDisposicion, BandaSinMantenerJuntaSeParte) {
    Report r;
    r.setPageSize(QPageSize(QSizeF(4, 2), QPageSize::Inch, "Tira"));
    r.setMargins({0, 0, 0, 0});
    // Three stacked labels of 1000 twips on a 2880-twip page, after a 2000-twip band.
    r.reportHeader().setHeight(2000);
    r.reportHeader().addLabel("Cabeza", "cabeza", {0, 0, 1000, 250});
    Section& s = r.reportFooter();
    s.setHeight(3000).setKeepTogether(false);
    for (int i = 0; i < 3; ++i)
        s.addLabel(QString("L%1").arg(i), QString("linea %1").arg(i), {0, i * 1000, 1000, 1000});
    Document doc = layOut(r);
    // The header leaves 2880 - 2000 = 880 twips, too few for a label of 1000. The second page then
    // holds L0 and L1, and L2, which would end at 3000, goes to the third.
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(apariciones(doc, "L0").at(0).pagina, 1);  // nothing of the footer fits under the header
    EXPECT_EQ(apariciones(doc, "L2").at(0).pagina, 2);
    // Now 1880 twips are left: L0 fits under the header, but L1 would end at 3000, past 2880, so
    // it starts the next page at y 0 with L2 1000 below it.
    r.reportHeader().setHeight(1000);
    doc = layOut(r);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(apariciones(doc, "L0").at(0).pagina, 0);
    EXPECT_EQ(apariciones(doc, "L1").at(0).pagina, 1);
    EXPECT_EQ(apariciones(doc, "L1").at(0).item->rect.y(), 0);
    EXPECT_EQ(apariciones(doc, "L2").at(0).item->rect.y(), 1000);
    // Kept together, a footer that fits on a page moves whole to the next one.
    s.setKeepTogether(true).setHeight(2000);
    // L2 starts at 2000, the very end of the shortened band, so it is taken out of the trial. Only
    // 1880 twips are left under the header, fewer than the band's 2000, and L0 moves with the band
    // although it would fit alone.
    s.control("L2").setVisible(false);
    doc = layOut(r);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(apariciones(doc, "L0").at(0).pagina, 1);
    EXPECT_EQ(apariciones(doc, "L0").at(0).item->rect.y(), 0);
}

TEST(InformeDisposicion, FechaDeImpresionYApaisado) {
    Report r;
    r.setOrientation(Orientation::Landscape);
    r.pageFooter().setHeight(300).addLabel("LbFecha", "%D", {0, 0, 2000, 300});
    LayoutOptions o;
    // A fixed print time keeps the text of %D independent of the day the test runs; only the date
    // is shown, without the hour.
    o.printTime = QDateTime(QDate(2024, 2, 5), QTime(9, 30));
    const Document doc = layOut(r, o);
    EXPECT_EQ(textos(doc, "LbFecha"), QStringList{"05/02/2024"});
    EXPECT_GT(doc.paper.width(), doc.paper.height());
    // The default paper is A4, 11906 × 16838 twips, and landscape exchanges its sides.
    EXPECT_EQ(doc.paper.width(), 16838);
}

TEST(InformeVolcado, PosicionYTextoDeCadaTexto) {
    Report r;
    montarLibro(r);
    const QString dump = textDump(layOut(r));
    EXPECT_TRUE(dump.startsWith("Página 1\n360 360 Título\n")) << dump.left(200).toStdString();
    EXPECT_TRUE(dump.contains("\nPágina 3\n"));
    EXPECT_TRUE(dump.contains("\n760 1080 B-14\n"));
}

TEST(InformeImagen, CajaRellenaYTexto) {
    Report r;
    r.setMargins({0, 0, 0, 0});
    r.reportHeader().setHeight(2000);
    r.reportHeader().addBox("Forma1", {1440, 0, 1440, 720}).setBackStyle(BackStyle::Opaque).setBackColor(Qt::red);
    r.reportHeader().addLabel("LbTexto", "MMMMMMMM", {0, 1440, 2880, 400}).setFontSize(20);
    // At 96 dpi a pixel is 15 twips: the box covers x 96 to 192 and y 0 to 48, so (144, 24) is its
    // centre and (50, 24) lies on the paper to its left.
    const QImage img = renderPage(layOut(r), 0, 96);
    EXPECT_EQ(img.width(), qRound(11906 / 15.0));
    EXPECT_EQ(QColor(img.pixel(144, 24)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(50, 24)), QColor(Qt::white));
    int oscuros = 0;
    // The scanned area is the label's box in pixels: 1440 / 15 = 96 down, 400 / 15 cut to 26 high
    // and 2880 / 15 = 192 wide. Counting dark pixels, not comparing shapes, leaves room for
    // different fonts.
    for (int y = 96; y < 96 + 26; ++y)
        for (int x = 0; x < 192; ++x)
            oscuros += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(oscuros, 100);
}

struct CasoFormato {
    QVariant valor;
    const char* patron;
    const char* esperado;
};

TEST(InformeFormato, ValoresSegunPatron) {
    // Patterns write the decimal sign as a point and the thousands as a comma, while the output
    // has them the other way round. Parts split by semicolons serve positive, negative and zero
    // values, and a zero under # gives an empty text. 0.125 is exact in binary, so it is a true
    // half and has to round up to 0,13. Text that reads as a date is formatted as one under a date
    // pattern, other text passes unchanged, and null gives an empty text.
    const CasoFormato casos[] = {
        {QVariant::fromValue(Moneda::desdeCentimos(123450)), "#,##0.00", "1.234,50"},
        {QVariant::fromValue(Moneda::desdeCentimos(-123450)), "#,##0.00", "-1.234,50"},
        {QVariant::fromValue(Moneda::desdeCentimos(-123450)), "#,##0.00;(#,##0.00)", "(1.234,50)"},
        {QVariant::fromValue(Moneda()), "#,##0.00;-#,##0.00;#", ""},
        {QVariant::fromValue(Moneda::desdeCentimos(1250)), "", "12,5"},
        {QVariant(0.125), "0.00", "0,13"},
        {QVariant(7), "", "7"},
        {QVariant(QDate(2024, 3, 5)), "dd/MM/yyyy", "05/03/2024"},
        {QVariant(QDate(2024, 3, 5)), "dd-MM-yyyy", "05-03-2024"},
        {QVariant(QString("2024-03-05")), "dd/MM/yyyy", "05/03/2024"},
        {QVariant(QDate(2024, 3, 5)), "", "05/03/2024"},
        {QVariant(QString("abc")), "#,##0.00", "abc"},
        {QVariant(), "#,##0.00", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatValue(c.valor, c.patron), QString(c.esperado)) << c.patron << " " << c.esperado;
}

TEST(InformeFormato, SumaExactaDeImportesYMezclas) {
    Accumulator a;
    for (int i = 0; i < 10; ++i)
        a.add(QVariant::fromValue(Moneda::desdeDiezmilesimas(1000)));  // 0,10
    // Null is skipped, so twelve calls give a count of eleven.
    a.add(QVariant());
    // A whole number keeps the sum a Moneda: 10 × 0,10 + 2 is exactly 3.
    a.add(QVariant(2));
    EXPECT_EQ(a.sum().value<Moneda>(), Moneda::desdeEntero(3));
    EXPECT_EQ(a.count(), 11);
    Accumulator b;
    b.add(QVariant(1.5));
    b.add(QVariant::fromValue(Moneda::desdeEntero(1)));
    // Once a double takes part the sum is a double, even though an amount was added after it.
    EXPECT_EQ(b.sum().typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(b.sum().toDouble(), 2.5);
}

// Rows that repeat a value, or follow it with an equal one of another type:
// each row reads as its own value under the pattern.
TEST(InformeFormato, ValoresRepetidosFilaTrasFila) {
    const QVariant m5 = QVariant::fromValue(Moneda::desdeEntero(5));
    const QVariant m0 = QVariant::fromValue(Moneda());
    // A null that still carries the type Moneda, placed between two zero amounts, checks that a
    // row does not take over its neighbour's text.
    const QVariant nulaMoneda(QMetaType::fromType<Moneda>());
    // Many neighbours are equal in value but differ in type or sign, such as 5 as amount, integer,
    // double and text, or 0.0 beside -0.0. A layout that reused the previous row's text on mere
    // equality could print the wrong one.
    const QVariant valores[] = {
        m5, m5, QVariant(5), QVariant(qlonglong(5)), QVariant(5.0), QVariant(QStringLiteral("5")), QVariant(5.0),
        m0, nulaMoneda, m0, QVariant(), m0, QVariant(-0.0), QVariant(0.0), QVariant(-0.0),
        QVariant(true), QVariant(1), QVariant(QDate(2024, 3, 5)), QVariant(QDate(2024, 3, 5)),
        QVariant(QStringLiteral("2024-03-05")), QVariant(QDate(2024, 3, 6)), QVariant(QStringLiteral("abc")),
        QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abd")),
    };
    for (const char* patron : {"", "0.00", "#,##0.00;(#,##0.00);#", "dd/MM/yyyy"}) {
        auto datos = std::make_shared<RowList>(QStringList{"Valor"});
        QStringList esperado;
        for (const QVariant& v : valores) {
            datos->add({v});
            const QString t = formatValue(v, patron);
            // A field whose text is empty leaves no text item, so empty results stay out of the
            // expected list.
            if (!t.isEmpty())
                esperado << t;
        }
        Report r;
        r.setDataSource(datos);
        r.detail().setHeight(300);
        r.detail().addField("TxtValor", "Valor", {0, 0, 3000, 300}, patron);
        EXPECT_EQ(textos(layOut(r), "TxtValor"), esperado) << patron;
    }
}

// The page header is made last but painted first, whether or not each of its
// controls shows something on a page.
TEST(InformeDisposicion, CabeceraDePaginaPrimeroAunqueUnCampoQuedeVacio) {
    auto datos = std::make_shared<RowList>(QStringList{"Numero"});
    // The empty fifth number is the first row of the second page, so the header field has nothing
    // to print there.
    const QStringList numeros = {"N1", "N2", "N3", "N4", "", "N6", "N7", "N8", "N9", "N10"};
    for (const QString& n : numeros)
        datos->add({n});
    Report r;
    r.setPageSize(QPageSize(QSizeF(6, 4), QPageSize::Inch, QStringLiteral("Ficha")));
    r.setMargins(QMargins(360, 360, 360, 360));
    r.setDataSource(datos);
    r.pageHeader().setHeight(600);
    r.pageHeader().addLabel("LbPag", "Página %p de %P", {0, 0, 3000, 300});
    r.pageHeader().addField("TxtPrimero", "Numero", {4000, 0, 1500, 300});
    // The body is 5760 - 720 - 600 - 300 = 4140 twips, which holds four bands of 1000, so the ten
    // rows fall into pages of 4, 4 and 2.
    r.detail().setHeight(1000);
    r.detail().addField("TxtNumero", "Numero", {0, 0, 1500, 300});
    r.detail().addLabel("LbHoja", "Hoja %p", {2000, 0, 1500, 300});
    r.pageFooter().setHeight(300);
    r.pageFooter().addLabel("LbPie", "Pie %p", {0, 0, 3000, 300});
    const Document doc = layOut(r);
    ASSERT_EQ(doc.pages.size(), 3u);  // four rows a page
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const auto t = doc.pages[p].texts();
        ASSERT_EQ(t.size(), doc.pages[p].items.size()) << "only texts, no stray items";
        const QString primero = numeros[static_cast<int>(p) * 4];  // the page's first row
        QStringList esperado = {QStringLiteral("LbPag")};
        if (!primero.isEmpty())
            esperado << QStringLiteral("TxtPrimero");
        const int desde = static_cast<int>(p) * 4;
        for (int i = desde; i < std::min(static_cast<int>(numeros.size()), desde + 4); ++i) {
            if (!numeros[i].isEmpty())
                esperado << QStringLiteral("TxtNumero");
            esperado << QStringLiteral("LbHoja");
        }
        esperado << QStringLiteral("LbPie");
        QStringList controles;
        for (const TextItem* x : t) {
            controles << x->control;
            if (x->control == "LbHoja") {
                EXPECT_EQ(x->text, QStringLiteral("Hoja %1").arg(p + 1));
            }
        }
        EXPECT_EQ(controles, esperado) << p;
        EXPECT_EQ(t.front()->text, QStringLiteral("Página %1 de 3").arg(p + 1));
        EXPECT_EQ(t.back()->text, QStringLiteral("Pie %1").arg(p + 1));
        if (!primero.isEmpty()) {
            EXPECT_EQ(t[1]->text, primero);
        }
    }
}

// A source that hands its rows one value at a time, as a recordset does.
class Reenvio : public DataSource {
public:
    // Deriving from DataSource and not from RowList leaves layOut only these calls to read the
    // rows. The cursor is that of the wrapped list, so the list must not be read elsewhere at the
    // same time.
    explicit Reenvio(std::shared_ptr<RowList> filas) : f_(std::move(filas)) {}
    QStringList columns() const override { return f_->columns(); }
    void moveFirst() override { f_->moveFirst(); }
    bool eof() const override { return f_->eof(); }
    void moveNext() override { f_->moveNext(); }
    QVariant value(int column) const override { return f_->value(column); }

private:
    std::shared_ptr<RowList> f_;
};

TEST(InformeDatos, FilasEnMemoriaComoLasDeCualquierOrigen) {
    Report enMemoria, otro;
    montarLibro(enMemoria);
    montarLibro(otro, std::make_shared<Reenvio>(prueba::filasLibro()));
    const Document a = layOut(enMemoria), b = layOut(otro);
    // The sizes are asserted first because the loops index both documents with the same p and i.
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (std::size_t p = 0; p < a.pages.size(); ++p) {
        const auto ta = a.pages[p].texts(), tb = b.pages[p].texts();
        ASSERT_EQ(ta.size(), tb.size()) << p;
        for (std::size_t i = 0; i < ta.size(); ++i) {
            EXPECT_EQ(ta[i]->text, tb[i]->text);
            EXPECT_EQ(ta[i]->rect, tb[i]->rect);
        }
    }
    EXPECT_EQ(a.detail.rows, b.detail.rows);
    EXPECT_EQ(a.detail.rows.size(), 15u);
}

TEST(InformeDatos, FilaConMasValoresQueColumnas) {
    RowList d({"A"});
    EXPECT_THROW(d.add({1, 2}), ReportError);
    // A shorter row is accepted and its absent values read as null. The null also shows that the
    // refused row was not kept, or the first value would be 1.
    d.add({});
    d.moveFirst();
    EXPECT_TRUE(d.value(0).isNull());
}

}  // namespace
}  // namespace tesmira::report
