// The data-capture sheets of every section drawn from the program's real
// data-entry windows, printed to PDF and read back: each prints its head and what
// its window shows, never the hidden labels that hold the fields' column names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "activities/ventanas_actividades.h"
#include "forms/toma_datos.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "platform/ui/twips.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

// The words of the PDF, as its text layer places them one by one.
QSet<QString> palabrasPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral("<word [^>]*>([^<]*)</word>"));
    QSet<QString> r;
    for (auto it = re.globalMatch(html); it.hasNext();)
        r.insert(it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                     .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                     .replace(QStringLiteral("&gt;"), QStringLiteral(">")));
    return r;
}

QStringList palabras(const QString& texto) {
    return texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Inside the part of the window a sheet draws.
bool enLaHoja(const QWidget* w) {
    const QRect g = ui::aTwips(w->geometry());
    return g.top() > 650 && g.top() < 7000 && g.left() > 1800;
}

class TomaDatosVentanas : public ::testing::Test {
protected:
    void SetUp() override {
        act::ConectarVentanasModulos();
        act::ConectarVentanasTerceros();
        act::ConectarVentanasIva();
        act::ConectarVentanasEstimacion();
        pdf = dir.filePath(QStringLiteral("hoja.pdf"));
        toma.impresora().setOutputFormat(QPrinter::PdfFormat);
        toma.impresora().setOutputFileName(pdf);
        toma.impresora().setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override {
        for (int i = 0; i + 1 < forms::kApartadosToma; ++i)
            if (const QString v = forms::TomaDeDatos::SelecFrm(i); !v.isEmpty()) mnt::DesconectarVentana(v);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    QTemporaryDir dir;
    QString pdf;
    forms::TomaDeDatos toma;
};

TEST_F(TomaDatosVentanas, EveryOfTheTwelveSectionsPrintsWhatItsWindowShows) {
    QSet<QString> ocultasComprobadas;
    const double anchoPapel = toma.impresora().pageLayout().fullRect(QPageLayout::Point).width() * 20;
    for (int i = 0; i < forms::kApartadosToma; ++i) {
        if (i == 9) continue;  // "No Residentes 214": hidden, prints nothing
        const QString seccion = toma.ChOp[std::size_t(i)]->text();
        SCOPED_TRACE(seccion.toStdString());
        // The window as the sheet sees it, for what it shows and what it hides.
        std::unique_ptr<QWidget> ventana;
        if (i == 0)
            ventana = std::make_unique<mnt::ventanas::EntradaDatos>();
        else
            ventana = mnt::CrearVentana(forms::TomaDeDatos::SelecFrm(i - 1), nullptr);
        ASSERT_NE(ventana, nullptr);
        QStringList vistas;
        QSet<QString> palabrasVistas;
        QStringList ocultas;
        for (const QLabel* l : ventana->findChildren<QLabel*>()) {
            if (l->text().trimmed().isEmpty() || !enLaHoja(l)) continue;
            if (l->isVisibleTo(ventana.get())) {
                for (const QString& p : palabras(l->text())) palabrasVistas.insert(p);
                // The sheet is the window at its size: a caption past the paper's edge is cut.
                const int fin = ui::aTwips(l->geometry()).left() - 1800 +
                                QFontMetrics(l->font()).horizontalAdvance(l->text()) * 15;
                if (fin < anchoPapel - 300) vistas << l->text();
            } else {
                ocultas << l->text();
            }
        }
        EXPECT_FALSE(vistas.isEmpty());

        for (QCheckBox* ch : toma.ChOp) ch->setChecked(false);
        toma.ChOp[std::size_t(i)]->setChecked(true);
        QFile::remove(pdf);
        guion.esperarImpresora(true);
        guion.esperarMensaje("enviadas a la impresora.");
        toma.CmImprimir->click();
        ASSERT_TRUE(QFile::exists(pdf));
        const QSet<QString> impresas = palabrasPdf(pdf);
        for (const QString& p : palabras(ventana->windowTitle()))
            EXPECT_TRUE(impresas.contains(p)) << "head: " << p.toStdString();
        for (const QString& v : vistas)
            for (const QString& p : palabras(v))
                EXPECT_TRUE(impresas.contains(p)) << "shown: " << p.toStdString() << " in " << v.toStdString();
        for (const QString& o : ocultas) {
            // A column name that is also a word of a shown caption proves nothing.
            if (palabrasVistas.contains(o) || palabras(ventana->windowTitle()).contains(o)) continue;
            ocultasComprobadas.insert(o);
            EXPECT_FALSE(impresas.contains(o)) << "hidden: " << o.toStdString();
        }
    }
    // Column names the windows hide under their captions, among those looked for.
    for (const char* o : {"Apellido1", "PorcentajeParticipacion2T", "LoteriaTrimestre1"})
        EXPECT_TRUE(ocultasComprobadas.contains(QString::fromLatin1(o))) << o;
    EXPECT_EQ(guion.pendientes(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas
