// The common look of the maintenance windows and the help lines of their fields.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "maintenance/diccionario.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/formato_mnt.h"
#include "mnt_prueba.h"
#include "platform/ui/twips.h"
#include "shell/calculadora.h"
#include "shell/estado_dialogos.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;

QRect twips(const QWidget* w) { return ui::aTwips(w->geometry()); }

TEST(FormatoMnt, TabCaptionsAndTheYearLabelBesideTheCodeLabel) {
    VentanaMnt v("Directa");
    v.setWindowTitle("Estimación Directa");
    v.LbCod->setText("placeholder");
    mnt::FormatoMantenimiento(v);
    const char* titulos[] = {"Socios", "Módulos  Empresariales", "Módulos  Agrarios", "Actividades  Directas",
                             "I.V.A.", "Clientes - Proveedores", "Conceptos", "Bienes  de  Inversión",
                             "Representantes", "I.G.I.C.", "Perceptores 190", "F a v o r i t o s", "A v i s o s"};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(v.LbMnt[i]->text(), QString::fromUtf8(titulos[i])) << i;
    EXPECT_EQ(v.LbZeb->text(), "EJERCICIO  2024");
    EXPECT_FALSE(v.LbZeb->isHidden());
    EXPECT_TRUE(v.LbZeb->font().bold());
    const QRect cod = twips(v.LbCod);
    EXPECT_EQ(v.LbZeb->x(), ui::aPixeles(cod.left() + cod.width() + 600));
    EXPECT_EQ(v.LbZeb->y(), ui::aPixeles(cod.top() + 30));
    EXPECT_EQ(v.LbCod->text(), "");
    EXPECT_EQ(v.windowTitle(), "Estimación Directa");  // a sub-window keeps its caption
    // Each tab label sits in its shape, 80 twips under its top.
    const QRect forma = twips(v.Carpeta[4]);
    EXPECT_EQ(v.LbMnt[4]->y(), ui::aPixeles(forma.top() + 80));
    EXPECT_EQ(v.LbMnt[4]->x(), v.Carpeta[4]->x());
    EXPECT_EQ(v.LbMnt[4]->width(), v.Carpeta[4]->width());
}

TEST(FormatoMnt, TheTaxpayerWindowPlacesTheYearByItsCodeAndExtendsItsCaption) {
    // Without LbCod the year label is placed from LbCodigo, with offsets of 1000 across and 15
    // down instead of 600 and 30. The caption gains the year, which the caption of the sub-window
    // above does not.
    mnt::DisenoMnt d;
    d.lbCod = false;
    d.lbCodigo = true;
    VentanaMnt v("EntradaDatos", nullptr, d);
    v.setWindowTitle("Entrada de Datos");
    mnt::FormatoMantenimiento(v);
    EXPECT_EQ(v.windowTitle(), "Entrada de Datos - EJERCICIO 2024");
    const QRect codigo = twips(v.LbCodigo);
    EXPECT_EQ(v.LbZeb->x(), ui::aPixeles(codigo.left() + codigo.width() + 1000));
    EXPECT_EQ(v.LbZeb->y(), ui::aPixeles(codigo.top() + 15));
}

// Where the text of a label does not fit its box at its own font.
QString recorte(const QLabel& l) {
    // An empty result means that the text fits. Otherwise the message gives both sizes in pixels,
    // so a failure can be understood without opening the window.
    const QRect caja = l.contentsRect();
    const QFontMetrics fm(l.font());
    QSize texto(fm.horizontalAdvance(l.text()), fm.height());
    // Wrapped text is measured at the width of the box with 10000 pixels of height to grow into,
    // so extra lines show up as too much height. A single word wider than the box still shows up
    // as too much width.
    if (l.wordWrap())
        texto = fm.boundingRect(QRect(0, 0, caja.width(), 10000), int(l.alignment()) | Qt::TextWordWrap, l.text())
                    .size();
    if (texto.width() > caja.width() || texto.height() > caja.height())
        return QStringLiteral("%1 \"%2\" needs %3x%4 in %5x%6")
            .arg(l.objectName(), l.text())
            .arg(texto.width()).arg(texto.height()).arg(caja.width()).arg(caja.height());
    return {};
}

// Every caption of a laid-out window fits its label, and no two visible labels
// with text overlap.
void captionsFit(QWidget& v) {
    // Each label is compared with those already gone through, so a pair is tested once.
    QList<const QLabel*> vistas;
    for (const QLabel* l : v.findChildren<QLabel*>()) {
        // This asks isHidden and not isVisible, because the window is never shown and isVisible
        // would be false for all its labels.
        if (l->isHidden() || l->text().isEmpty()) continue;
        EXPECT_TRUE(recorte(*l).isEmpty()) << recorte(*l).toStdString();
        for (const QLabel* otra : vistas)
            EXPECT_FALSE(l->geometry().intersects(otra->geometry()))
                << l->objectName().toStdString() << " over " << otra->objectName().toStdString();
        vistas << l;
    }
    for (const QCheckBox* ch : v.findChildren<QCheckBox*>()) {
        if (!ch->text().isEmpty()) {
            EXPECT_LE(ch->sizeHint().width(), ch->width()) << ch->text().toStdString();
        }
    }
}

TEST(FormatoMnt, EveryCaptionOfTheTaxpayerWindowFitsItsLabel) {
    EntornoMnt entorno;
    mnt::ventanas::EntradaDatos v;
    mnt::FormatoMantenimiento(v);
    // Labels without text are skipped by captionsFit, so one caption is checked first to prove
    // that formatting has filled them in.
    ASSERT_EQ(v.LbMnt[8]->text(), "Representantes");
    captionsFit(v);
}

TEST(FormatoMnt, TheTabCaptionsFitAWindowOfTheDefaultWidth) {
    VentanaMnt v("Directa");
    mnt::FormatoMantenimiento(v);
    // The tab captions are measured at whatever width the window has, so the default width is
    // asserted before the result can stand for it.
    ASSERT_EQ(ui::aTwips(v.width()), mnt::DisenoMnt{}.ancho);
    for (const QLabel* l : v.LbMnt) EXPECT_TRUE(recorte(*l).isEmpty()) << recorte(*l).toStdString();
}

TEST(FormatoMnt, AHelpTextShowsIndentedWithItsLineBreaksAndTheIcon) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/QOR24.INI";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are Windows-1252, where \xED is í. The bar in entry 0 must come out as a line
    // break. Entry 1 is left out of this window's section, and the same number under [Otra] must
    // not be picked up in its place.
    f.write("[PruebaAyuda]\r\n0=Primera l\xEDnea|segunda\r\n2=Sola\r\n[Otra]\r\n1=No es de esta ventana\r\n");
    f.close();
    const QString antes = shell::FicheroIniAyudas;
    // The path of the help file is a global, so the old value is put back at the end for the tests
    // that follow.
    shell::FicheroIniAyudas = ini;
    QList<mnt::DefinicionCampo> campos;
    for (int i : {0, 1, 2}) campos << mnt::DefineCampo(0, i, QStringLiteral("C%1").arg(i), "A10  ", "@");
    VentanaMnt v("PruebaAyuda", campos);
    mnt::FormatoAyuda(v);
    EXPECT_TRUE(v.ImInfo->isHidden());
    EXPECT_EQ(mnt::InformacionFormulario(v, "0"), "       Primera línea\nsegunda");
    // The icon follows the last text asked for: shown for field 0 and hidden again for field 1,
    // which has no line.
    EXPECT_FALSE(v.ImInfo->isHidden());
    EXPECT_EQ(mnt::InformacionFormulario(v, "1"), "");
    EXPECT_TRUE(v.ImInfo->isHidden());
    EXPECT_EQ(mnt::InformacionFormulario(v, "2"), "       Sola");
    shell::FicheroIniAyudas = antes;
}

TEST(FormatoMnt, TheShippedHelpFileHasALineForEveryBoundField) {
    const QString ini = QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/QOR24.INI";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The literal is split because the d after \xF3 would otherwise be read as one more
    // hexadecimal digit of the escape.
    EXPECT_TRUE(bytes.contains("C\xF3" "digo del contribuyente"));  // Windows-1252
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));                 // CR LF throughout
    const QString antes = shell::FicheroIniAyudas;
    shell::FicheroIniAyudas = ini;
    // A help text that exists starts with seven spaces, as in the test above, so checking the
    // prefix is enough to find a field without a line.
    for (const char* ventana : {"EntradaDatos", "Directa", "Socios", "Representantes", "Perceptores", "CliPro", "Conceptos"})
        for (const mnt::DefinicionCampo& d : mnt::DefineCamposMnt(ventana))
            EXPECT_TRUE(mnt::TextoAyuda(ventana, QString::number(d.indice)).startsWith("       "))
                << ventana << " " << d.indice;
    shell::FicheroIniAyudas = antes;
}

TEST(FormatoMnt, MostrarCalculadoraHandsNothingOverAndReadsNothingBack) {
    bool sinValorInicial = false;
    // The calculator is modal and holds up MostrarCalculadora until it closes, so what happens
    // inside it has to be registered beforehand.
    alAbrirseModal([&](QWidget* w) {
        auto* c = qobject_cast<shell::Calculadora*>(w);
        ASSERT_NE(c, nullptr);
        sinValorInicial = !c->Importar->isEnabled() && !c->CmOp[0]->isEnabled();
        // A digit is typed before the dialog is rejected, so there is a value that could wrongly
        // be handed back.
        c->Number[4]->click();
        c->reject();
    });
    mnt::MostrarCalculadora();
    // The flag starts as false, so this also fails if the dialog never opened.
    EXPECT_TRUE(sinValorInicial);
    EXPECT_FALSE(shell::ValorRetorno().isValid() && !shell::ValorRetorno().toString().isEmpty());
}

}  // namespace
}  // namespace tesmira::pruebas
