/*
 * A modal dialog that edits the ten amounts held in boxes 230 to 239 of the 184 panel. Its first
 * show copies the boxes into the edits; accepting writes them back, puts their sum into the target
 * box and marks the panel as changed, while cancelling leaves the panel as it was. The opener must
 * set Tag before that first show, because the target is read only then. The event filter reformats
 * an amount as focus enters or leaves and handles the special keys.
 */
#include "forms/mas_gastos_inmo.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "forms/dibujo_hoja.h"
#include "forms/impresos_pan184.h"
#include "forms/reglas184.h"
#include "maintenance/campos.h"
#include "platform/text/formato.h"
#include "platform/ui/twips.h"
#include "shell/teclas.h"

namespace tesmira::forms {

namespace {
const char* const kRotulos[] = {"Intereses y demás gastos de financiación",
                                "Conservación y reparación",
                                "Intereses/Gastos pendientes (4 ejer. anteriores)",
                                "Tributos y recargos",
                                "Saldos de dudoso cobro",
                                "Cantidades devengadas por terceros",
                                "Primas de seguros",
                                "Amortización del inmueble",
                                "Amortización de bienes muebles",
                                "Otros gastos deducibles"};
// Tops in twips, in the same order as kRotulos; row i edits panel box 230 + i.
const int kArriba[] = {765, 1035, 1300, 1575, 1845, 2120, 2380, 2650, 2920, 3190};

// Row 3 becomes "H1_C_233". The format matches the one given to the key filter, so typing and
// formatting follow the same field type.
mnt::DefinicionCampo definicion(int i) {
    return mnt::DefineCampo(i, i, QStringLiteral("H1_C_%1").arg(230 + i), QStringLiteral("D1102"),
                            QStringLiteral("@"));
}
}  // namespace

MasGastosInmo::MasGastosInmo(ImpresosPan184* panel) : QDialog(panel), panel_(panel) {
    setObjectName(QStringLiteral("MasGastosInmo"));
    setWindowTitle(QStringLiteral("Gastos del capital inmobiliario"));
    setModal(true);
    ui::fijarTamanoTwips(*this, 6900, 4300);
    ShCmp = new QFrame(this);
    ShCmp->setFrameShape(QFrame::Box);
    ShCmp->setStyleSheet(QStringLiteral("color: #0000c0"));
    ShCmp->hide();
    for (int i = 0; i < 10; ++i) {
        Lb[i] = new QLabel(QString::fromUtf8(kRotulos[i]), this);
        ui::fijarGeometriaTwips(*Lb[i], 240, kArriba[i] + 20, 4650, 240);
        Cmp[i] = new QLineEdit(this);
        Cmp[i]->setObjectName(QStringLiteral("Cmp%1").arg(i));
        Cmp[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Cmp[i]->setMaxLength(14);
        ui::fijarGeometriaTwips(*Cmp[i], 4980, kArriba[i], 1485, 240);
        (new shell::FiltroTeclasCampo(QStringLiteral("D1102"), Cmp[i]))->instalar(Cmp[i]);
        // Qt calls the most recently installed filter first, so eventFilter sees a key before a
        // filter put on the edit earlier.
        Cmp[i]->installEventFilter(this);
    }
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Cancelar"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 3300, 3650, 1500, 375);
    ui::fijarGeometriaTwips(*CmOp[0], 4965, 3650, 1500, 375);
    // QDialog makes its buttons auto-default, so without this Enter in an edit could press one of
    // them.
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    connect(CmOp[0], &QPushButton::clicked, this, [this] { reject(); });
    connect(CmOp[1], &QPushButton::clicked, this, [this] { Aceptar(); });
    for (int i = 0; i < 9; ++i) setTabOrder(Cmp[i], Cmp[i + 1]);
    setTabOrder(Cmp[9], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);
}

void MasGastosInmo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A later show of the same dialog keeps the texts in the edits and the target already read.
    if (!primeraActivacion_) return;
    primeraActivacion_ = false;
    // "45" becomes "045" and still converts to 45, since toInt reads base 10; an empty Tag gives
    // 0.
    destino_ = (QStringLiteral("0") + Tag).toInt();
    for (int i = 0; i < 10; ++i) Cmp[i]->setText(panel_->texto(230 + i));
    Cmp[0]->setFocus();
}

void MasGastosInmo::Aceptar() {
    if (!Validaciones()) return;
    Moneda total;
    for (int i = 0; i < 10; ++i) {
        panel_->ponerTexto(230 + i, Cmp[i]->text());
        total = total + ValorCampo184(Cmp[i]->text());
    }
    panel_->ponerTexto(destino_, TextoTotalGastos(total));
    // Set even if no amount was edited, because the ten boxes and the total have been written
    // again.
    panel_->HayCambios = true;
    accept();
}

bool MasGastosInmo::eventFilter(QObject* o, QEvent* e) {
    for (int i = 0; i < 10; ++i) {
        if (o != Cmp[i]) continue;
        if (e->type() == QEvent::FocusIn) {
            Cmp[i]->setText(mnt::FormatearCampoMnt(definicion(i), Cmp[i]->text(), false));
            // Comes after setText, which drops the selection; the next key typed then replaces the
            // whole amount.
            Cmp[i]->selectAll();
            ShCmp->setGeometry(Cmp[i]->geometry().adjusted(-1, -1, 1, 1));
            ShCmp->show();
            // The frame is one pixel larger than the edit on each side; lowered, it outlines the
            // edit instead of covering it.
            ShCmp->lower();
        } else if (e->type() == QEvent::FocusOut) {
            Cmp[i]->setText(mnt::FormatearCampoMnt(definicion(i), Cmp[i]->text(), true));
            ShCmp->hide();
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->text() == QLatin1String("-")) return true;
            if (k->key() == Qt::Key_F4) {
                shell::LlamarCalculadora(Cmp[i], false);
                return true;
            }
            // Same way out as Cancel, with nothing written to the panel.
            if (k->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tesmira::forms
