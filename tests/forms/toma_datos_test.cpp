// The data-capture sheets: the dialog's print command, and a sheet printed to a
// PDF file and read back word by word with its position (pdftotext -bbox).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "eventos_prueba.h"
#include "forms/toma_datos.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/mnt_prueba.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using forms::TomaDeDatos;

struct Palabra {
    QString texto;
    double x, y, alto;  // twips: left, top and height of the word's box
};

// The words of page 1 with their boxes, in the order pdftotext gives them.
std::vector<Palabra> palabras(const QString& pdf) {
    // The final dash sends the result to standard output, so no second file has to be cleaned up.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // If the tool is missing or takes longer than 20 seconds, the list comes out empty or short,
    // and the tests' word counts fail instead of hanging.
    p.waitForFinished(20000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Palabra> r;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(5);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        // The tool measures in points and a point is 20 twips, so a word at 36 points lies at 720.
        // The height is the difference between the bottom and top edges.
        r.push_back({t, m.captured(1).toDouble() * 20, m.captured(2).toDouble() * 20,
                     (m.captured(4).toDouble() - m.captured(2).toDouble()) * 20});
    }
    return r;
}

// Compares whole words in their printed order. A caption of several words must be searched by one
// of them, and when a sheet is drawn twice the first match is expected to be the upper drawing.
std::vector<Palabra> buscar(const std::vector<Palabra>& ps, const QString& texto) {
    std::vector<Palabra> r;
    for (const Palabra& p : ps)
        if (p.texto == texto) r.push_back(p);
    return r;
}

int paginas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(20000);
    const QRegularExpression re(QStringLiteral(R"(Pages:\s+(\d+))"));
    // Without a match the captured text is empty and converts to 0, which no test expects.
    return re.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

// A window to print: controls placed in pixels (15 twips each).
class VentanaPrueba : public QDialog {
public:
    explicit VentanaPrueba(const QString& nombre = QStringLiteral("Prueba")) {
        setObjectName(nombre);
        setWindowTitle(QStringLiteral("Hoja de prueba"));
        setFont(QFont(QStringLiteral("Arial"), 8));
    }
    QLabel* etiqueta(const QString& texto, int xPx, int yPx) {
        auto* l = new QLabel(texto, this);
        // At 15 twips a pixel, x = 200 becomes 3000 twips. The dialog is the parent and deletes
        // the label.
        l->setGeometry(xPx, yPx, 150, 19);
        return l;
    }
    QLineEdit* campo(int xPx, int yPx, const QString& tag, int anchoPx = 80, int altoPx = 21) {
        auto* c = new QLineEdit(this);
        c->setGeometry(xPx, yPx, anchoPx, altoPx);
        // The printing code learns from this property which kind of field the box is.
        c->setProperty("Tag", tag);
        return c;
    }
};

// A coded field's Tag: type code, width, rows, then texts and codes.
QString tagLista(const QStringList& textos) {
    QStringList partes;
    for (int i = 0; i < textos.size(); ++i) partes << textos[i] << QString::number(i);
    // Two texts, Hombre and Mujer, give LA1  004005Hombre|0|Mujer|1: each text is followed by its
    // position as its code.
    return QStringLiteral("LA1  004005") + partes.join(QLatin1Char('|'));
}

class TomaDeDatosPrueba : public ::testing::Test {
protected:
    // Sends the dialog's own printer to a PDF in the temporary folder, so no real printer is
    // involved, and fixes A4 so that positions do not depend on the machine's default.
    void SetUp() override {
        pdf = dir.filePath(QStringLiteral("hoja.pdf"));
        toma.impresora().setOutputFormat(QPrinter::PdfFormat);
        toma.impresora().setOutputFileName(pdf);
        toma.impresora().setPageSize(QPageSize(QPageSize::A4));
    }
    // The table of connected windows is shared by the process, so a window one test connects is
    // taken out before the next.
    void TearDown() override { mnt::DesconectarVentana(QStringLiteral("Socios")); }

    std::vector<Palabra> imprimir(QWidget& v, int dibujos) {
        // The old file goes first; if printing wrote nothing, its words would otherwise be read as
        // the new result.
        QFile::remove(pdf);
        toma.ImprimirFormulario(&v, dibujos);
        return palabras(pdf);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    QTemporaryDir dir;
    QString pdf;
    TomaDeDatos toma;
};

constexpr double kHolgura = 40;  // twips between the printed top and the word box

TEST_F(TomaDeDatosPrueba, OnlyControlsInsideTheSheetAreaPrintTwiceOnePageApart) {
    // Positions are pixels times 15, and the captions name the result: 43 gives 645 and 44 gives
    // 660. Each limit has one label just outside and one just inside, so the area begins after 645
    // from the top and 1800 from the left and ends before 7005.
    VentanaPrueba v;
    v.etiqueta("ARRIBA645", 200, 43);
    v.etiqueta("ARRIBA660", 200, 44);
    v.etiqueta("IZQ1800", 120, 100);
    v.etiqueta("IZQ1815", 121, 100);
    v.etiqueta("ABAJO6990", 300, 466);
    v.etiqueta("ABAJO7005", 300, 467);
    v.etiqueta("MIL", 400, 66);  // Top 990
    v.etiqueta("", 500, 100);
    const auto ps = imprimir(v, 2);
    ASSERT_FALSE(ps.empty());
    EXPECT_TRUE(buscar(ps, "ARRIBA645").empty());
    EXPECT_TRUE(buscar(ps, "IZQ1800").empty());
    EXPECT_TRUE(buscar(ps, "ABAJO7005").empty());
    struct Caso {
        const char* texto;
        double x, y;
    };
    // On paper the area's origin moves to the corner: 1800 is taken from the left position and 180
    // from the top, so a label at 3000, 660 lands at 1200, 480.
    for (const Caso& c : {Caso{"ARRIBA660", 3000 - 1800, 660 - 180}, Caso{"IZQ1815", 15, 1500 - 180},
                          Caso{"ABAJO6990", 4500 - 1800, 6990 - 180}, Caso{"MIL", 6000 - 1800, 990 - 180}}) {
        const auto w = buscar(ps, c.texto);
        // One match per drawing; the second lies 6700 twips lower at the same left position.
        ASSERT_EQ(w.size(), 2u) << c.texto;
        EXPECT_NEAR(w[0].x, c.x, kHolgura) << c.texto;
        EXPECT_NEAR(w[0].y, c.y, kHolgura) << c.texto;
        EXPECT_NEAR(w[1].x, c.x, kHolgura) << c.texto;
        EXPECT_NEAR(w[1].y, c.y + 6700, kHolgura) << c.texto;
    }
    // The head.
    const auto titulo = buscar(ps, "Hoja");
    // The head appears once even though the window is drawn twice.
    ASSERT_EQ(titulo.size(), 1u);
    EXPECT_NEAR(titulo[0].x, 500, kHolgura);
    EXPECT_NEAR(titulo[0].y, 50, kHolgura);
    const auto programa = buscar(ps, "Tesmira");
    ASSERT_EQ(programa.size(), 1u);
    EXPECT_NEAR(programa[0].x, 8500, kHolgura);
    EXPECT_NEAR(programa[0].y, 80, kHolgura);
    const auto zeb = buscar(ps, "Zeb");
    ASSERT_EQ(zeb.size(), 1u);
    EXPECT_NEAR(zeb[0].y, 330, kHolgura);
    // 14, 9 and 7 points.
    EXPECT_GT(titulo[0].alto, programa[0].alto);
    EXPECT_GT(programa[0].alto, zeb[0].alto);
    EXPECT_EQ(paginas(pdf), 1);
}

TEST_F(TomaDeDatosPrueba, WhatTheWindowHidesDoesNotPrint) {
    VentanaPrueba v;
    v.etiqueta("Apellidos", 300, 100);
    v.etiqueta("Apellido1", 300, 130)->hide();  // a column name kept behind the caption
    v.campo(300, 200, tagLista({"Hombre", "Mujer"}))->hide();
    auto* marco = new QWidget(&v);
    marco->setGeometry(0, 0, 700, 400);
    // The frame alone is hidden, not the label inside it, so a check of each control's own state
    // would not be enough.
    marco->hide();
    auto* dentro = new QLabel(QStringLiteral("DENTRO"), marco);
    dentro->setGeometry(300, 250, 150, 19);
    const auto ps = imprimir(v, 1);
    EXPECT_EQ(buscar(ps, "Apellidos").size(), 1u);
    // A hidden list field must also take no number: neither its box mark nor a legend entry may
    // appear.
    for (const char* t : {"Apellido1", "0)", "(0)", "Hombre", "DENTRO"}) EXPECT_TRUE(buscar(ps, t).empty()) << t;
}

TEST_F(TomaDeDatosPrueba, SharedListsShareANumberAndTheLegendFollowsTheLastRule) {
    VentanaPrueba v;
    // Lists are recognised by their whole tag, so the two boxes that use this one share the number
    // 0, and the list with Alfa gets 1. The plain text field between them has no number.
    const QString sexo = tagLista({"Hombre", "Mujer"});
    v.campo(200, 100, sexo);
    v.campo(200, 140, QStringLiteral("A15  @"));
    v.campo(200, 180, sexo);
    v.campo(200, 220, tagLista({"Alfa", "", QString(40, 'L')}));
    const auto ps = imprimir(v, 2);
    // Box numbers in both drawings: the shared list twice per drawing.
    EXPECT_EQ(buscar(ps, "0)").size(), 4u);
    EXPECT_EQ(buscar(ps, "1)").size(), 2u);
    EXPECT_TRUE(buscar(ps, "2)").empty());
    const auto n = buscar(ps, "0)");
    // The box stands at 3000, 1500 twips and is 21 × 15 = 315 high. Its mark goes 20 to the right
    // of the left edge and 110 above the bottom edge.
    EXPECT_NEAR(n[0].x, 3000 - 1800 + 20, kHolgura);
    EXPECT_NEAR(n[0].y, 1500 - 180 + 315 - 110, kHolgura);

    // The legend: each list once, 100 twips under the rule after the second drawing.
    const double arriba = -180 + 2 * 6700 + 600;
    const auto l0 = buscar(ps, "(0)");
    ASSERT_EQ(l0.size(), 1u);
    EXPECT_NEAR(l0[0].x, 200, kHolgura);
    // With two drawings this is -180 + 2 × 6700 + 600 = 13820, below both of them.
    EXPECT_NEAR(l0[0].y, arriba, kHolgura);
    ASSERT_EQ(buscar(ps, "Hombre").size(), 1u);
    EXPECT_GT(buscar(ps, "Hombre")[0].y, l0[0].y);
    EXPECT_EQ(buscar(ps, "Mujer").size(), 1u);
    // The second column starts after the first one's width: "Hombre" × 80 + 100.
    const auto l1 = buscar(ps, "(1)");
    ASSERT_EQ(l1.size(), 1u);
    // Hombre has six letters, so the second column begins at 200 + 480 + 100 = 780.
    EXPECT_NEAR(l1[0].x, 200 + 6 * 80 + 100, kHolgura);
    EXPECT_EQ(buscar(ps, "(en").size(), 1u);
    // The text of 40 letters is cut to 34 so that it stays within its column.
    EXPECT_EQ(buscar(ps, QString(34, 'L')).size(), 1u);
}

TEST_F(TomaDeDatosPrueba, TheLegendShowsTwentyFiveTextsAndSevenListsAtMost) {
    VentanaPrueba v;
    QStringList muchos;
    for (int i = 1; i <= 27; ++i) muchos << QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
    v.campo(200, 60, tagLista(muchos));
    // Seven more lists join the first, which makes eight, one above what can be shown.
    for (int k = 1; k < 8; ++k) v.campo(200, 60 + 30 * k, tagLista({QStringLiteral("Lista%1").arg(k)}));
    const auto ps = imprimir(v, 1);
    EXPECT_EQ(buscar(ps, "T25").size(), 1u);
    EXPECT_TRUE(buscar(ps, "T26").empty());
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(buscar(ps, QStringLiteral("(%1)").arg(k)).size(), 1u) << k;
        EXPECT_EQ(buscar(ps, QStringLiteral("%1)").arg(k)).size(), 1u) << k;
    }
    // The eighth list gets neither a number nor a legend.
    EXPECT_TRUE(buscar(ps, "(7)").empty());
    EXPECT_TRUE(buscar(ps, "7)").empty());
    EXPECT_TRUE(buscar(ps, "Lista7").empty());
    EXPECT_EQ(buscar(ps, "Lista6").size(), 1u);
    // One drawing of another window: the legend under the rule at -180 + 6700 + 500.
    EXPECT_NEAR(buscar(ps, "(0)")[0].y, -180 + 6700 + 600, kHolgura);
}

TEST(TomaDeDatosListas, RegistrarListaSearchesEightSlotsAndAnchoColumnaListaCapsAt35) {
    forms::TablaListas listas;
    int n = -1;
    // False means that the list was not there yet. It is stored in the first free slot and the
    // number is left untouched, so a caller must not read it as the new position.
    EXPECT_FALSE(TomaDeDatos::RegistrarLista(listas, "a", n));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(listas[0], "a");
    EXPECT_FALSE(TomaDeDatos::RegistrarLista(listas, "b", n));
    EXPECT_TRUE(TomaDeDatos::RegistrarLista(listas, "b", n));
    EXPECT_EQ(n, 1);
    for (int k = 2; k < 8; ++k) EXPECT_FALSE(TomaDeDatos::RegistrarLista(listas, QString::number(k), n));
    // Slots 0..7 full: nothing stored, not found.
    n = -1;
    // A full table refuses the ninth list without an error, and the answer looks the same as for a
    // list just stored. Lists already held are still found, as the search for 7 shows.
    EXPECT_FALSE(TomaDeDatos::RegistrarLista(listas, "z", n));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(listas[8].isEmpty());
    EXPECT_TRUE(TomaDeDatos::RegistrarLista(listas, "7", n));
    EXPECT_EQ(n, 7);

    forms::TextosListas textos;
    // A column is 80 twips for each character of its longest text plus 100 of spacing, so an empty
    // list leaves 100. Forty characters count as 35: 35 × 80 + 100 = 2900.
    EXPECT_EQ(TomaDeDatos::AnchoColumnaLista(textos, 0), 100);
    textos[0][0] = QString(40, 'x');
    textos[1][3] = QString(12, 'y');
    textos[2][25] = QString(30, 'z');  // beyond the 25 printed texts
    EXPECT_EQ(TomaDeDatos::AnchoColumnaLista(textos, 0), 2900);
    EXPECT_EQ(TomaDeDatos::AnchoColumnaLista(textos, 1), 12 * 80 + 100);
    EXPECT_EQ(TomaDeDatos::AnchoColumnaLista(textos, 2), 100);
}

TEST_F(TomaDeDatosPrueba, NoSectionTickedGivesTheMessage) {
    for (QCheckBox* ch : toma.ChOp) ch->setChecked(false);
    guion.esperarMensaje("No hay seleccionado ningún apartado.");
    clic(toma.CmImprimir);
    EXPECT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    // The check comes before the printer choice, so no dialog but the message is shown and no file
    // is begun.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(TomaDeDatosPrueba, ACancelledPrinterChoicePrintsNothingAndSaysNothing) {
    guion.esperarImpresora(false);
    clic(toma.CmImprimir);
    // The one dialog recorded is the printer choice itself; no message follows it.
    EXPECT_EQ(guion.mostrados().size(), 1u);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(TomaDeDatosPrueba, EmptyCopiesPrintOneTaxpayerSheetOnOnePage) {
    EXPECT_EQ(toma.Cmp[0]->text(), "1");
    EXPECT_FALSE(toma.ChOp[9]->isVisible() || toma.ChOp[9]->isChecked());
    for (QCheckBox* ch : toma.ChOp) ch->setChecked(false);
    toma.ChOp[0]->setChecked(true);
    toma.Cmp[0]->clear();
    guion.esperarImpresora(true);
    guion.esperarMensaje("Pantallas para la 'Toma Previa de Datos'\renviadas a la impresora.");
    clic(toma.CmImprimir);
    // The empty box is put back to 1, so the user sees the number of copies that was used.
    EXPECT_EQ(toma.Cmp[0]->text(), "1");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(paginas(pdf), 1);
    const auto ps = palabras(pdf);
    EXPECT_EQ(buscar(ps, "Entrada").size(), 1u);  // the head: "Entrada de Datos"
    // One drawing: every box number lies in the first 7200 twips under the head.
    bool alguno = false;
    for (const Palabra& p : ps) {
        // Keeps box marks such as 0) and passes over legend numbers such as (0), which lie further
        // down and would break the limit.
        if (!p.texto.endsWith(QLatin1Char(')')) || p.texto.startsWith(QLatin1Char('('))) continue;
        alguno = true;
        EXPECT_LT(p.y, 7200 + 500) << p.texto.toStdString();
    }
    // Without this the loop would pass on a page that had no marks at all.
    EXPECT_TRUE(alguno);
}

TEST_F(TomaDeDatosPrueba, ASectionWithoutItsWindowPrintsNothingAndTheOthersPrint) {
    // Socios is connected here; every job writes the PDF again, so the file holds the last one.
    mnt::ConectarVentana(QStringLiteral("Socios"), [](QWidget*) {
        auto v = std::make_unique<VentanaPrueba>(QStringLiteral("Socios"));
        v->setWindowTitle(QStringLiteral("Socios"));
        v->etiqueta(QStringLiteral("SOCIOPRUEBA"), 200, 100);
        return std::unique_ptr<QDialog>(std::move(v));
    });
    for (QCheckBox* ch : toma.ChOp) ch->setChecked(false);
    toma.ChOp[1]->setChecked(true);
    toma.ChOp[2]->setChecked(true);  // its window is not connected
    // Zero copies are treated like an empty box: one copy is printed and the box shows 1
    // afterwards.
    toma.Cmp[0]->setText("0");
    guion.esperarImpresora(true);
    guion.esperarMensaje("enviadas a la impresora.");
    clic(toma.CmImprimir);
    EXPECT_EQ(toma.Cmp[0]->text(), "1");
    const auto ps = palabras(pdf);
    // This section draws its window twice on the page, unlike the taxpayer sheet.
    EXPECT_EQ(buscar(ps, "SOCIOPRUEBA").size(), 2u);
}

TEST_F(TomaDeDatosPrueba, EnterMovesOnAndPrintsFromTheKeyboard) {
    // Keyboard focus needs an active window; without it the focus check below could find no
    // widget.
    activar(toma);
    for (QCheckBox* ch : toma.ChOp) ch->setChecked(false);
    toma.ChOp[0]->setChecked(true);
    toma.Cmp[0]->setFocus();
    tecla(toma.Cmp[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), toma.CmImprimir);
    guion.esperarImpresora(true);
    guion.esperarMensaje("enviadas a la impresora.");
    tecla(toma.CmImprimir, Qt::Key_Return);
    // Nothing pending means that both dialogs really appeared, so the Enter key went through the
    // same steps as a click.
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    tecla(toma.CmImprimir, Qt::Key_Escape);
    EXPECT_FALSE(toma.isVisible());
}

TEST_F(TomaDeDatosPrueba, TheCopiesBoxTakesTwoDigitsOnly) {
    toma.Cmp[0]->clear();
    toma.Cmp[0]->setFocus();
    // The letter and the sign are refused, and the 7 finds the two places already taken, so 99
    // remains.
    for (const char* c : {"a", "9", "-", "9", "7"}) tecla(toma.Cmp[0], 0, Qt::NoModifier, QString::fromLatin1(c));
    EXPECT_EQ(toma.Cmp[0]->text(), "99");
}

}  // namespace
}  // namespace tesmira::pruebas
