/*
 * Shows four theme previews and stores the one clicked as this exercise's colour setting. The
 * previews and the tick send their mouse events through eventFilter, which moves the grey frame on
 * hover and calls ElegirTema on a completed left click. The tick's Tag property holds the marked
 * theme: SelecColor writes it, and both the hover code and the saving code read it back through
 * temaMarcado. Leaving with the button or Esc writes nothing.
 */
#include "shell/colores.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/temas.h"

namespace tesmira::shell {
namespace {
constexpr int kAnchoImagen = 1800, kAltoImagen = 1200;  // 120 x 80 pixels
// Twips, indexed by theme: 0 and 1 form the upper row, 2 and 3 the lower one.
constexpr int kIzquierda[4] = {600, 4200, 600, 4200};
constexpr int kArriba[4] = {900, 900, 2500, 2500};
constexpr const char* kTag = "Tag";
}  // namespace

Colores::Colores(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Colores"));
    setWindowTitle(QStringLiteral("Selección de colores") + QStringLiteral(" - Ejercicio ") +
                   Ejercicio4());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    ui::fijarTamanoTwips(*this, 7200, 4800);
    setFixedSize(size());

    LbPunto0 = new QLabel(QStringLiteral("•"), this);
    LbPunto0->setObjectName(QStringLiteral("LbPunto_0"));
    ui::fijarGeometriaTwips(*LbPunto0, 300, 300, 240, 300);
    Lb0 = new QLabel(QStringLiteral("Seleccione con el ratón el color que desea que tengan las "
                                    "aplicaciones para este ejercicio"),
                     this);
    Lb0->setObjectName(QStringLiteral("Lb_0"));
    Lb0->setWordWrap(true);
    ui::fijarGeometriaTwips(*Lb0, 600, 300, 6300, 500);

    Sh = new QFrame(this);
    Sh->setObjectName(QStringLiteral("Sh"));
    Sh->setFrameShape(QFrame::Box);
    Sh->setFrameShadow(QFrame::Plain);
    Sh->setLineWidth(2);
    QPalette gris = Sh->palette();
    gris.setColor(QPalette::WindowText, ColorGris.darker(130));
    Sh->setPalette(gris);
    Sh->hide();

    const MenuConIconos& store = MenuConIconos::instancia();
    for (int t = 0; t < 4; ++t) {
        ImCol[t] = new QLabel(this);
        ImCol[t]->setObjectName(QStringLiteral("ImCol_%1").arg(t));
        ImCol[t]->setPixmap(store.VistaTema(t));
        ImCol[t]->setScaledContents(true);
        // Without tracking, mouse moves would arrive only while a button is held down.
        ImCol[t]->setMouseTracking(true);
        ImCol[t]->setCursor(Qt::PointingHandCursor);
        ImCol[t]->installEventFilter(this);
        ui::fijarGeometriaTwips(*ImCol[t], kIzquierda[t], kArriba[t], kAnchoImagen, kAltoImagen);
    }

    LbSel = new QLabel(QStringLiteral("✓"), this);
    LbSel->setObjectName(QStringLiteral("LbSel"));
    QFont grande = LbSel->font();
    grande.setPixelSize(36);
    grande.setBold(true);
    LbSel->setFont(grande);
    LbSel->setMouseTracking(true);
    LbSel->installEventFilter(this);
    ui::fijarTamanoTwips(*LbSel, 600, 700);
    LbSel->hide();

    CmOp0 = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp0->setObjectName(QStringLiteral("CmOp_0"));
    ui::fijarGeometriaTwips(*CmOp0, 5600, 4100, 1200, 420);
    connect(CmOp0, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same

    // Its own set-up: the main window's icon, centred only on a tall enough screen.
    setWindowIcon(IconoPrincipal());
    const QSize pantalla = ui::tamanoPantallaTwips(screen());
    // At 15 twips to the pixel, a 1920 x 1080 screen measures 28800 x 16200, so the 7200 x 4800
    // dialog goes to 10800, 5700, that is pixel 720, 380.
    if (pantalla.height() > 8000) {
        const QSize propio = ui::aTwips(frameGeometry().size());
        move(ui::aPixeles(QPoint((pantalla.width() - propio.width()) / 2,
                                 (pantalla.height() - propio.height()) / 2)));
    }
    // LbSel must exist by now. An IndiceColor outside 0 to 3 leaves the tick hidden, and
    // temaMarcado then gives 0.
    SelecColor(IndiceColor);
    for (QLabel* l : {Lb0, LbPunto0}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ColorTexto);
        l->setPalette(p);
    }
    ui::cursorNormal();
}

void Colores::SelecColor(int tema) {
    if (tema < 0 || tema >= 4)
        return;
    // The tick starts 100 twips to the right of the 1800 wide preview, halfway down its height:
    // theme 3 puts it at 6100, 3100.
    LbSel->move(ui::aPixeles(QPoint(kIzquierda[tema] + 1900, kArriba[tema] + 600)));
    LbSel->show();
    LbSel->raise();
    LbSel->setProperty(kTag, QString::number(tema));
}

void Colores::Enmarcar(int tema) {
    if (tema < 0 || tema >= 4)
        return;
    // The frame sticks out 200 twips at the left and top and 230 at the right and bottom: for
    // theme 0 it spans 400 to 2630 across, the preview 600 to 2400.
    ui::fijarGeometriaTwips(*Sh, kIzquierda[tema] - 200, kArriba[tema] - 200, kAnchoImagen + 430,
                            kAltoImagen + 430);
    Sh->show();
    // Kept at the bottom of the stack, so that it does not cover the previews or take their mouse
    // events.
    Sh->lower();
}

int Colores::temaMarcado() const {
    // The leading zero makes a missing Tag count as theme 0: "0" reads as 0 and "03" as 3.
    return (QStringLiteral("0") + LbSel->property(kTag).toString()).toInt();
}

void Colores::ElegirTema(int tema) {
    SelecColor(tema);
    // The number saved is read back from the tick, so a value SelecColor ignored saves the theme
    // already marked.
    GrabarIni(FicheroIni, ini::kGeneral, ini::claveColor(), QString::number(temaMarcado()));
    accept();
}

bool Colores::eventFilter(QObject* objeto, QEvent* evento) {
    int tema = -1;
    for (int t = 0; t < 4; ++t)
        if (objeto == ImCol[t])
            tema = t;
    if (objeto == LbSel && evento->type() == QEvent::MouseMove) {
        Enmarcar(temaMarcado());
        return false;
    }
    if (tema < 0)
        return QDialog::eventFilter(objeto, evento);
    if (evento->type() == QEvent::MouseMove || evento->type() == QEvent::Enter) {
        Enmarcar(tema);
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        auto* raton = static_cast<QMouseEvent*>(evento);
        // Qt sends the release to the label that got the press, even when the mouse has left it.
        // Checking the position lets the user drag off a preview to give up the click.
        if (raton->button() == Qt::LeftButton && ImCol[tema]->rect().contains(raton->position().toPoint())) {
            ElegirTema(tema);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::shell
