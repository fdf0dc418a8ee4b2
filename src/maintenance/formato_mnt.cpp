/*
 * Gives a maintenance window its fixed look and supplies the help text of its fields.
 * FormatoMantenimiento does the whole job in one pass: form and help line first, then the tabs,
 * the icons and the year label, and last the captions with a font that fits them. Controls are
 * tested for null before use, because a window need not own them all. Positions are worked out in
 * twips from the controls' current geometry, so the controls must already be laid out. The help
 * text comes from an ini file, and the information icon is shown or hidden to match it.
 */
#include "maintenance/formato_mnt.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

#include "maintenance/ventana_mnt.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/calculadora.h"
#include "shell/estado_dialogos.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

// The position here is the tab index used for Carpeta and LbMnt, so reordering entries moves
// captions to other tabs. The doubled blanks and spaced letters are part of the caption as drawn.
const char* const kTitulosCarpeta[VentanaMnt::kCarpetas] = {
    "Socios",
    "Módulos  Empresariales",
    "Módulos  Agrarios",
    "Actividades  Directas",
    "I.V.A.",
    "Clientes - Proveedores",
    "Conceptos",
    "Bienes  de  Inversión",
    "Representantes",
    "I.G.I.C.",
    "Perceptores 190",
    "F a v o r i t o s",
    "A v i s o s",
};

// Without `fondo` the widget keeps its background and fill mode. With it, automatic filling must
// be switched on, since Qt does not otherwise paint the Window colour of a plain child widget.
void colores(QWidget* w, const QColor& texto, const std::optional<QColor>& fondo = std::nullopt) {
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, texto);
    if (fondo) {
        pal.setColor(QPalette::Window, *fondo);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

QRect twipsDe(const QWidget* w) { return ui::aTwips(w->geometry()); }

// Measures the caption wrapped to the label's width with practically unlimited height. Wrapping
// never splits a word, so the width test catches a single word that is too long, and the height
// test catches too many lines.
bool cabeEnCarpeta(const QLabel& lb, const QFont& f) {
    const QRect caja = lb.contentsRect();
    const QRect t = QFontMetrics(f).boundingRect(QRect(0, 0, caja.width(), 10000),
                                                 int(lb.alignment()) | Qt::TextWordWrap, lb.text());
    return t.width() <= caja.width() && t.height() <= caja.height();
}

// One face for every tab, the largest at which each caption fits its tab
// (the longest word on a line), so that narrow windows clip none.
void ajustarFuenteCarpetas(VentanaMnt& v) {
    // Must stay in descending order, as the first size that fits every caption wins. When none
    // does, the loop ends with 6 points still set in `f`, and that is applied.
    static constexpr double kTamanos[] = {8, 7.5, 7, 6.5, 6};
    QFont f(QStringLiteral("Arial"));
    for (double tamano : kTamanos) {
        f.setPointSizeF(tamano);
        bool caben = true;
        for (const QLabel* lb : v.LbMnt)
            if (lb && !cabeEnCarpeta(*lb, f)) caben = false;
        if (caben) break;
    }
    for (QLabel* lb : v.LbMnt) {
        if (!lb) continue;
        QFont propia = lb->font();  // keeps the underline of a tab with rows
        propia.setFamily(f.family());
        propia.setPointSizeF(f.pointSizeF());
        lb->setFont(propia);
    }
}

}  // namespace

QString TituloCarpeta(int i) {
    if (i < 0 || i >= VentanaMnt::kCarpetas) return {};
    return QString::fromUtf8(kTitulosCarpeta[i]);
}

QString TextoEjercicio() { return QStringLiteral("EJERCICIO  ") + shell::Ejercicio4(); }

void FormatoMantenimiento(VentanaMnt& v) {
    shell::FormatoFormulario(&v, 0, 0, true, true);
    FormatoAyuda(v);
    const Qt::CursorShape pregunta = Qt::WhatsThisCursor;
    for (int i = 0; i < VentanaMnt::kCarpetas; ++i) {
        QLabel* lb = v.LbMnt[i];
        QFrame* forma = v.Carpeta[i];
        if (!lb || !forma) continue;
        const QRect f = twipsDe(forma);
        // The label covers its frame except for a strip of 80 twips at the top. A frame at top
        // 1000 with height 400 gives a label at 1080 with height 320, so both end at 1400.
        ui::fijarGeometriaTwips(*lb, f.left(), f.top() + 80, f.width(), f.height() - 80);
        lb->setToolTip(QString());
        lb->setCursor(pregunta);
        colores(lb, shell::ColorTexto3);
        colores(forma, shell::ColorFondo4, shell::ColorFondo4);
        // Raised so that the frame, painted with its own background, does not cover the caption.
        lb->raise();
    }
    const QPixmap boton = shell::MenuConIconos::instancia().imagen(shell::ImagenTema::BotonDebajo);
    for (int i = 0; i < VentanaMnt::kOperaciones; ++i) {
        if (QLabel* im = v.ImOp[i]) {
            im->setCursor(pregunta);
            // The icon repeats its label's tooltip, so the same hint appears whichever of the two
            // is under the mouse.
            if (v.LbOp[i]) im->setToolTip(v.LbOp[i]->toolTip());
            im->setPixmap(boton);
            im->raise();
        }
        if (QLabel* lb = v.LbOp[i]) {
            lb->setCursor(pregunta);
            // Raised after its icon so that the text lies on top of the button picture.
            lb->raise();
            colores(lb, shell::ColorTexto2);
        }
        // Navigation buttons share this loop, which reaches them all only while kNavegaciones is
        // not greater than kOperaciones.
        if (i >= VentanaMnt::kNavegaciones) continue;
        if (QLabel* im = v.ImMov[i]) {
            im->setCursor(pregunta);
            if (v.LbMov[i]) im->setToolTip(v.LbMov[i]->toolTip());
            im->setPixmap(boton);
            im->raise();
        }
        if (QLabel* lb = v.LbMov[i]) {
            lb->setCursor(pregunta);
            lb->raise();
            colores(lb, shell::ColorTexto2);
        }
    }
    // Kept hidden while its text, font and place change; it is shown again once it is in position.
    if (v.LbZeb) v.LbZeb->hide();
    if (v.LbCod) {
        QFont f(QStringLiteral("Arial"), 11);
        v.LbCod->setFont(f);
        colores(v.LbCod, shell::ColorTexto3, shell::ColorResalte);
    }
    if (v.LbCodigo) colores(v.LbCodigo, shell::ColorTexto3, shell::ColorFondo4);
    if (v.LbZeb) {
        v.LbZeb->setText(TextoEjercicio());
        colores(v.LbZeb, shell::ColorFondo4);
        QFont f(QStringLiteral("Arial"), 11);
        f.setBold(true);
        v.LbZeb->setFont(f);
        // The size is read only after text and font are set, because the placement below uses it
        // as the label's final width and height.
        v.LbZeb->adjustSize();
        const QSize tam = ui::aTwips(v.LbZeb->size());
        if (v.Name() == QLatin1String("EntradaDatos")) {
            // The year is added to the title already present, so the window's own title must be
            // set before this function runs.
            v.setWindowTitle(v.windowTitle() + QStringLiteral(" - EJERCICIO ") + shell::Ejercicio4());
            if (v.LbCodigo) {
                const QRect c = twipsDe(v.LbCodigo);
                ui::fijarGeometriaTwips(*v.LbZeb, c.left() + c.width() + 1000, c.top() + 15, tam.width(), tam.height());
            }
        } else if (v.LbCod) {
            // Outside EntradaDatos the year stands 600 twips to the right of the code label and 30
            // below its top.
            const QRect c = twipsDe(v.LbCod);
            ui::fijarGeometriaTwips(*v.LbZeb, c.left() + c.width() + 600, c.top() + 30, tam.width(), tam.height());
        }
        v.LbZeb->show();
    }
    for (int i = 0; i < VentanaMnt::kCarpetas; ++i)
        if (v.LbMnt[i]) v.LbMnt[i]->setText(TituloCarpeta(i));
    // Has to follow both the placing of the labels and the setting of their captions, since the
    // fit is measured from each label's rectangle and text.
    ajustarFuenteCarpetas(v);
    if (v.LbCod) v.LbCod->clear();
}

void FormatoAyuda(VentanaMnt& v) {
    if (!v.LbAyuda) return;
    v.LbAyuda->clear();
    if (v.ImInfo) {
        v.ImInfo->hide();
        v.ImInfo->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImInfo));
        // The icon goes to the left edge of the help label, 50 twips above its top, keeping the
        // size the widget already has.
        const QRect a = twipsDe(v.LbAyuda);
        const QSize tam = ui::aTwips(v.ImInfo->size());
        ui::fijarGeometriaTwips(*v.ImInfo, a.left(), a.top() - 50, tam.width(), tam.height());
    }
    QFont f(QStringLiteral("Microsoft Sans Serif"), 9);
    f.setStyleHint(QFont::SansSerif);
    v.LbAyuda->setFont(f);
    colores(v.LbAyuda, shell::ColorTexto2, shell::ColorFondo3);
}

QString TextoAyuda(const QString& ventana, const QString& clave) {
    if (shell::FicheroIniAyudas.isEmpty()) return {};
    QString t = shell::LeerIni(shell::FicheroIniAyudas, ventana, clave);
    if (t.isEmpty()) return {};
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    // Only the first line is indented; the blanks leave room for the icon that FormatoAyuda places
    // at the label's left edge.
    return QString(7, QLatin1Char(' ')) + t;
}

QString InformacionFormulario(VentanaMnt& v, const QString& clave) {
    // The window's Name() selects the ini section, so renaming a window cuts it off from its help
    // texts.
    const QString t = TextoAyuda(v.Name(), clave);
    if (v.ImInfo) v.ImInfo->setVisible(!t.isEmpty());
    return t;
}

void MostrarCalculadora() {
    {
        // The inner block destroys the dialog before the shared return value is cleared, so
        // nothing it leaves there on closing outlives this call.
        shell::Calculadora calc;
        calc.exec();
    }
    // A pocket calculator: its answer is nobody's.
    shell::limpiarValorRetorno();
}

}  // namespace tesmira::mnt
