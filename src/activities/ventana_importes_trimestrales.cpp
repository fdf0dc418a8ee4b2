/*
 * Shows twenty quarterly amounts as five rows of four boxes with a total each, edits them in a
 * model of its own and hands them to the opener on acceptance. Activar fills the model and totals
 * from the opener; typing goes from box to model, and refrescar brings model and totals back to
 * the screen. The event filter turns focus changes into entrar and salir, and salir is where the
 * totals are worked out again. enFoco_ remembers the field being edited, so that each entry is
 * matched by one exit.
 */
#include "activities/ventana_importes_trimestrales.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "maintenance/diccionario.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "shell/teclas.h"

namespace tesmira::act {

namespace {

// The order is tied to the field numbers: row f holds fields 4f to 4f + 3.
const char* const kFilas[kFilasDesglose] = {"Compras", "Ventas", "T. Inmuebles", "Ingresos Alquiler",
                                             "Gastos Alquiler  "};
// Column t starts at kX0 + t * kPaso, 60 twips after the end of the one before; the totals are
// column 4, at 8140.
constexpr int kX0 = 1900;
constexpr int kAncho = 1500;
constexpr int kPaso = 1560;
constexpr int kY0 = 500;
constexpr int kAlto = 360;

}  // namespace

// The opener is held by reference, read on activation and written on acceptance, so it must
// outlive the dialog. The enabled fields are settled here from `campoCliPro` and do not change
// afterwards.
ImportesTrimestrales::ImportesTrimestrales(DestinoCampos& clipro, int campoCliPro, QWidget* padre)
    : QDialog(padre),
      clipro_(clipro),
      modelo_(QStringLiteral("ImportesTrimestrales"), mnt::DefineCamposMnt(QStringLiteral("ImportesTrimestrales"))),
      habilitados_(CamposHabilitadosDesglose(campoCliPro)) {
    setObjectName(QStringLiteral("ImportesTrimestrales"));
    setWindowTitle(QStringLiteral("Desglose volumen Compras / Ventas / T.Inmuebles por trimestre"));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, kX0 + 5 * kPaso + 120, kY0 + kFilasDesglose * kAlto + 900);

    for (int t = 0; t < 4; ++t) {
        auto* l = new QLabel(QStringLiteral("Trimestre  %1").arg(t + 1), this);
        l->setAlignment(Qt::AlignCenter);
        ui::fijarGeometriaTwips(*l, kX0 + t * kPaso, 150, kAncho, 270);
    }
    auto* totales = new QLabel(QStringLiteral("Totales"), this);
    totales->setAlignment(Qt::AlignCenter);
    ui::fijarGeometriaTwips(*totales, kX0 + 4 * kPaso, 150, kAncho, 270);

    for (int f = 0; f < kFilasDesglose; ++f) {
        const int y = kY0 + f * kAlto;
        auto* l = new QLabel(QString::fromUtf8(kFilas[f]), this);
        ui::fijarGeometriaTwips(*l, 120, y + 15, kX0 - 180, 270);
        for (int t = 0; t < 4; ++t) {
            // The third quarter of the second row (f = 1, t = 2) is field 6.
            const int i = 4 * f + t;
            const mnt::DefinicionCampo* d = modelo_.definicion(i);
            auto* e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("Cmp_%1").arg(i));
            e->setAlignment(Qt::AlignRight);
            // A field without a definition gets neither a column name nor a key filter. The filter
            // is a child of its box and is deleted with it.
            if (d) {
                e->setProperty("DataField", d->columna);
                auto* filtro = new shell::FiltroTeclasCampo(d->tipo.codigo(), e);
                filtro->instalar(e);
            }
            QPalette p = e->palette();
            p.setColor(QPalette::Base, shell::ColorFondo3);
            p.setColor(QPalette::Text, shell::ColorTexto2);
            e->setPalette(p);
            e->setEnabled(habilitados_[std::size_t(i)]);
            e->installEventFilter(this);
            connect(e, &QLineEdit::textChanged, this, [this, i](const QString& t) {
                // Text set by refrescar comes from the model, so it is not sent back there.
                if (!sincronizando_) modelo_.ponerTexto(i, t);
            });
            ui::fijarGeometriaTwips(*e, kX0 + t * kPaso, y, kAncho, 300);
            Cmp[std::size_t(i)] = e;
        }
        auto* total = new QLabel(this);
        total->setObjectName(QStringLiteral("LbImp_%1").arg(f));
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setAutoFillBackground(true);
        QPalette p = total->palette();
        p.setColor(QPalette::Window, shell::ColorFondo2);
        p.setColor(QPalette::WindowText, shell::ColorTexto2);
        total->setPalette(p);
        ui::fijarGeometriaTwips(*total, kX0 + 4 * kPaso, y, kAncho, 300);
        LbImp[std::size_t(f)] = total;
    }
    // The design's box 20 has no binding.
    Cmp[kCamposDesglose] = new QLineEdit(this);
    Cmp[kCamposDesglose]->setObjectName(QStringLiteral("Cmp_20"));
    Cmp[kCamposDesglose]->hide();

    ShCmp = new QFrame(this);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    // entrar raises the frame over the box being edited; without this attribute it would take the
    // mouse clicks meant for that box.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();

    const int yBotones = kY0 + kFilasDesglose * kAlto + 250;
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    ui::fijarGeometriaTwips(*CmOp[1], kX0 + 2 * kPaso, yBotones, kAncho, 420);
    ui::fijarGeometriaTwips(*CmOp[0], kX0 + 3 * kPaso, yBotones, kAncho, 420);
    for (QPushButton* b : CmOp) {
        // QDialog presses an auto-default button on Enter, which would close the dialog from
        // inside an amount.
        b->setAutoDefault(false);
        b->setPalette(palette());
    }
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &ImportesTrimestrales::Aceptar);
}

ImportesTrimestrales::~ImportesTrimestrales() = default;

// The model is loaded before the first enabled box takes the focus, because entrar works on that
// model. If Activar was called before showing, this step is skipped and no box is chosen here.
void ImportesTrimestrales::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_) return;
    Activar();
    for (int i = 0; i < kCamposDesglose; ++i)
        if (Cmp[std::size_t(i)]->isEnabled()) {
            Cmp[std::size_t(i)]->setFocus(Qt::OtherFocusReason);
            break;
        }
}

// Runs once: a second call would replace amounts already typed with those of the opener.
void ImportesTrimestrales::Activar() {
    if (activada_) return;
    activada_ = true;
    totales_ = AbrirDesglose(modelo_, clipro_);
    refrescar();
}

void ImportesTrimestrales::refrescar() {
    sincronizando_ = true;
    // Only texts that differ are set, since setText moves the cursor and drops the selection even
    // when nothing changes.
    for (int i = 0; i < kCamposDesglose; ++i)
        if (Cmp[std::size_t(i)]->text() != modelo_.texto(i)) Cmp[std::size_t(i)]->setText(modelo_.texto(i));
    for (int f = 0; f < kFilasDesglose; ++f) LbImp[std::size_t(f)]->setText(totales_[std::size_t(f)]);
    sincronizando_ = false;
}

// -1 stands for any other object, the hidden box 20 included, so the event filter leaves it alone.
int ImportesTrimestrales::indiceDe(QObject* o) const {
    for (int i = 0; i < kCamposDesglose; ++i)
        if (Cmp[std::size_t(i)] == o) return i;
    return -1;
}

void ImportesTrimestrales::entrar(int i) {
    enFoco_ = i;
    EntrarCampoDesglose(modelo_, i);
    // EntrarCampoDesglose may change the field's text in the model, so the box is refreshed before
    // its text is selected; the other way round the selection would be lost.
    refrescar();
    QLineEdit* e = Cmp[std::size_t(i)];
    shell::SeleccionarTexto(e);
    const QRect g = ui::aTwips(e->geometry());
    // The frame stands 15 twips outside the box on each side: a box of 1500 by 300 gets one of
    // 1530 by 330.
    ui::fijarGeometriaTwips(*ShCmp, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
    ShCmp->show();
    ShCmp->raise();
}

void ImportesTrimestrales::salir(int i) {
    // Cleared first, so the FocusOut that comes when the accepted dialog closes does not leave the
    // same field twice.
    if (enFoco_ == i) enFoco_ = -1;
    ShCmp->hide();
    SalirCampoDesglose(modelo_, i, habilitados_, totales_);
    refrescar();
}

void ImportesTrimestrales::Aceptar() {
    // The amount still being typed counts: a shortcut leaves the focus where it is.
    if (enFoco_ >= 0) salir(enFoco_);
    GrabarRegistro(modelo_, totales_, clipro_);
    accept();
}

bool ImportesTrimestrales::eventFilter(QObject* objeto, QEvent* evento) {
    const int i = indiceDe(objeto);
    if (i >= 0) {
        // A field still marked as edited, as after a return from another window, is not entered
        // again.
        if (evento->type() == QEvent::FocusIn && enFoco_ != i) entrar(i);
        if (evento->type() == QEvent::FocusOut && enFoco_ == i) {
            // A box over the dialog is no leaving of the field.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) salir(i);
        }
        if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            // Ctrl+L is swallowed here and reaches neither the box nor the dialog.
            if (k->key() == Qt::Key_L && (k->modifiers() & Qt::ControlModifier)) return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::act
