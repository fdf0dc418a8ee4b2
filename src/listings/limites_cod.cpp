/*
 * Two modal dialogs that ask which taxpayers a listing covers and hand the answer back as text in
 * ValorRetorno. In both, the constructor builds and places the widgets, the first show fills in
 * the starting values, and an event filter on the boxes and the pick icon turns keys and clicks
 * into steps. Aceptar checks the input, writes ValorRetorno and only then closes. LimitesCod
 * empties ValorRetorno when it is built and again in Salir; LimitesCliPro writes it only in a
 * successful Aceptar, so its caller has to empty it beforehand. LadoListado is shared state
 * outside the dialogs and changes as soon as a side is chosen.
 */
#include "listings/limites_cod.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "listings/limites_mov.h"
#include "listings/marco_listado.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::listados {

namespace {

// Serves both as the typing limit of the code boxes and as the padding width of the range answer,
// so changing it also moves the comma that readers of that answer rely on.
constexpr int kAnchoCodigo = 9;

// Keeps just Shift, Ctrl and Alt. Qt adds a keypad flag to keys of the numeric pad, so comparing
// the raw modifiers with NoModifier would miss the keypad's Enter.
Qt::KeyboardModifiers modificadores(const QKeyEvent* k) {
    return k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

// Qt reports the main key as Key_Return and the keypad one as Key_Enter; both must count.
bool esIntro(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The palette is copied, two of its roles are changed and it is set back, so the remaining colours
// stay as inherited. The parent owns the box.
QLineEdit* caja(QWidget* padre, const QString& nombre, int x, int y, int ancho) {
    auto* c = new QLineEdit(padre);
    c->setObjectName(nombre);
    ui::fijarGeometriaTwips(*c, x, y, ancho, 285);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Text, shell::ColorTexto2);
    pal.setColor(QPalette::Base, shell::ColorFondo3);
    c->setPalette(pal);
    return c;
}

QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}

// A QLabel has no clicked signal, so whoever creates the icon must also install an event filter to
// notice the mouse. The position is left to the caller as well.
QLabel* icono(QWidget* padre, shell::ImagenTema imagen) {
    auto* i = new QLabel(padre);
    i->setObjectName(QStringLiteral("ImBrw"));
    i->setPixmap(shell::MenuConIconos::instancia().imagen(imagen));
    i->setScaledContents(true);
    i->setToolTip(QStringLiteral(" Ctrl+L  Lista de Códigos "));
    i->setCursor(Qt::PointingHandCursor);
    return i;
}

QPushButton* boton(QWidget* padre, const QString& texto, int x, int y) {
    auto* b = new QPushButton(texto, padre);
    ui::fijarGeometriaTwips(*b, x, y, 1200, 375);
    return b;
}

// The taxpayer picker's answer, "" when there are no taxpayers or none was chosen.
QString elegirContribuyente() {
    if (!shell::HayContribuyentes()) return {};
    return mnt::BrwLlamada(QStringLiteral("EntradaDatos"));
}

}  // namespace

// Pads short limits and cuts long ones, so the comma is at index 9 whatever was typed: "12" and
// "ZZZZZZZZZ" give "12", seven blanks, the comma and the nine Z's, 9 + 1 + 9 = 19 characters.
QString RespuestaLimitesCod(const QString& desde, const QString& hasta) {
    return desde.leftJustified(kAnchoCodigo, QLatin1Char(' '), true) + QLatin1Char(',') +
           hasta.leftJustified(kAnchoCodigo, QLatin1Char(' '), true);
}

// ---------------------------------------------------------------- LimitesCod

LimitesCod::LimitesCod(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("LimitesCod"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Seleccionar Contribuyentes ..."));
    ui::fijarTamanoTwips(*this, 4500, 1500);
    // Freezes the size just set in twips, so it has to follow that call.
    setFixedSize(size());
    ShCmp = new QFrame(this);
    ShCmp->setFrameShape(QFrame::Box);
    ShCmp->hide();
    Lb[0] = etiqueta(this, QStringLiteral("Desde"), 240, 240, 600);
    Cmp[0] = caja(this, QStringLiteral("Cmp0"), 840, 240, 1200);
    Lb[1] = etiqueta(this, QStringLiteral("Hasta"), 2400, 240, 600);
    Cmp[1] = caja(this, QStringLiteral("Cmp1"), 3000, 240, 1200);
    for (QLineEdit* c : Cmp) {
        c->setMaxLength(kAnchoCodigo);
        c->installEventFilter(this);
    }
    // One icon serves both boxes: entrar() moves it beside the focused one and notes the index in
    // its Tag.
    ImBrw = icono(this, shell::ImagenTema::ImBuscar);
    ImBrw->installEventFilter(this);
    ImBrw->hide();
    CmOp[1] = boton(this, QStringLiteral("&Aceptar"), 1020, 840);
    CmOp[0] = boton(this, QStringLiteral("&Salir"), 2280, 840);
    setTabOrder(Cmp[0], Cmp[1]);
    setTabOrder(Cmp[1], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);
    connect(CmOp[1], &QPushButton::clicked, this, &LimitesCod::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &LimitesCod::Salir);
    // Closing the window from its title bar does not pass through Salir(), so the answer is
    // emptied here already; otherwise the caller could read one left by an earlier dialog.
    shell::limpiarValorRetorno();
    shell::FormatoFormulario(this, 0, 0, true, true);
}

// The starting values are set on the first show only, so hiding and showing the dialog again keeps
// what was typed. The range starts with no lower limit and an upper one that fills the nine
// characters.
void LimitesCod::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activado_) return;
    activado_ = true;
    Cmp[0]->setText(QString());
    Cmp[1]->setText(QStringLiteral("ZZZZZZZZZ"));
    Cmp[0]->setFocus(Qt::OtherFocusReason);
    // During the first show the window may not be active yet, and then setFocus() sends no focus
    // event. Calling entrar() directly places the icon and the frame anyway; a later FocusIn
    // merely repeats the same work.
    entrar(0);
    ui::cursorNormal();
}

void LimitesCod::entrar(int i) {
    QLineEdit* c = Cmp[i];
    shell::SeleccionarTexto(c);
    if (c->isEnabled()) {
        const QRect r = ui::aTwips(c->geometry());
        // QRect::right() is x + width - 1, hence the + 1 before the gap of 45. For "Desde", at x
        // 840 and 1200 wide, the icon goes to 840 + 1200 + 45 = 2085.
        ui::fijarGeometriaTwips(*ImBrw, r.right() + 1 + 45, r.y() - 15, 330, 330);
        ImBrw->setProperty("Tag", QString::number(i));
        ImBrw->show();
    } else {
        ImBrw->hide();
    }
    const QRect r = ui::aTwips(c->geometry());
    // The frame is 15 twips larger than the box on each side and is sent to the back, so that it
    // shows as a border and does not cover the box.
    ui::fijarGeometriaTwips(*ShCmp, r.x() - 15, r.y() - 15, r.width() + 30, r.height() + 30);
    ShCmp->show();
    ShCmp->lower();
}

// One limit that is not blank is enough; the answer is refused only when both are blank.
bool LimitesCod::Validaciones() {
    if (!Cmp[0]->text().trimmed().isEmpty() || !Cmp[1]->text().trimmed().isEmpty()) return true;
    ui::informar(QStringLiteral("Verificar los siguientes datos:\n\n- Se ha de informar algún límite.\n"),
                 QStringLiteral("Validaciones"));
    if (Cmp[0]->isEnabled()) Cmp[0]->setFocus(Qt::OtherFocusReason);
    return false;
}

void LimitesCod::Aceptar() {
    if (!Validaciones()) return;
    // The texts go in untrimmed, since the padding fixes their width. The value must be stored
    // before accept(), because the caller reads it once the dialog has closed.
    shell::ponerValorRetorno(RespuestaLimitesCod(Cmp[0]->text(), Cmp[1]->text()));
    accept();
}

void LimitesCod::Salir() {
    shell::limpiarValorRetorno();
    reject();
}

// Reached by a click on the icon and by Ctrl+L. An empty answer from the picker leaves the box as
// it was, and the focus returns to the box after a choice, a cancel or an error alike.
void LimitesCod::ImBrw_Click() {
    QString tag = ImBrw->property("Tag").toString();
    if (tag.isEmpty()) tag = QStringLiteral("0");
    // Whatever the Tag holds, the index comes out as 0 or 1 and so stays inside Cmp.
    const int i = tag.toInt() == 1 ? 1 : 0;
    try {
        const QString codigo = elegirContribuyente();
        if (!codigo.isEmpty()) Cmp[i]->setText(codigo);
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("ImBrw_Click"), shell::errorDe(std::current_exception()));
    }
    Cmp[i]->setFocus(Qt::OtherFocusReason);
}

bool LimitesCod::eventFilter(QObject* o, QEvent* e) {
    if (o == ImBrw) {
        if (e->type() == QEvent::MouseButtonRelease) {
            ImBrw_Click();
            return true;
        }
        return QDialog::eventFilter(o, e);
    }
    const int i = o == Cmp[0] ? 0 : o == Cmp[1] ? 1 : -1;
    if (i < 0) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        entrar(i);
    } else if (e->type() == QEvent::FocusOut) {
        // Only the frame goes; the icon stays beside the last box, and its Tag still tells
        // ImBrw_Click() which one to fill.
        ShCmp->hide();
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Taken here so that leaving goes through Salir(), which empties the answer, and not
        // through QDialog's own handling of Escape.
        if (k->key() == Qt::Key_Escape) {
            Salir();
            return true;
        }
        if (k->key() == Qt::Key_L && modificadores(k) == Qt::ControlModifier) {
            ImBrw_Click();
            return true;
        }
        // Enter works as a step: from "Desde" to "Hasta", and from "Hasta" to Aceptar. The event
        // is consumed so that QDialog does not also press its default button.
        if (esIntro(k) && modificadores(k) == Qt::NoModifier) {
            if (i == 1)
                Aceptar();
            else
                Cmp[1]->setFocus(Qt::TabFocusReason);
            return true;
        }
        int tecla = k->key();
        switch (shell::ProcesarTecla(tecla, k->modifiers())) {
            case shell::AccionTecla::Siguiente: shell::moverFoco(qobject_cast<QWidget*>(o), true); return true;
            case shell::AccionTecla::Anterior: shell::moverFoco(qobject_cast<QWidget*>(o), false); return true;
            default: break;
        }
        if (esIntro(k)) return true;  // never typed into the box
    }
    return QDialog::eventFilter(o, e);
}

// ------------------------------------------------------------- LimitesCliPro

LimitesCliPro::LimitesCliPro(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("LimitesCliPro"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Limites Listado"));
    ui::fijarTamanoTwips(*this, 8100, 2900);
    setFixedSize(size());
    // Radio buttons exclude each other among the children of one parent. The customers/suppliers
    // pair gets a frame of its own so that choosing a side does not uncheck the amount pair, whose
    // parent is the dialog.
    auto* marco = new QFrame(this);
    marco->setFrameShape(QFrame::NoFrame);
    ui::fijarGeometriaTwips(*marco, 120, 60, 7800, 400);
    Op2[0] = new QRadioButton(QStringLiteral("             CLIENTES"), marco);
    // Right-to-left layout puts the round mark to the right of the text, next to the other option.
    Op2[0]->setLayoutDirection(Qt::RightToLeft);
    ui::fijarGeometriaTwips(*Op2[0], 0, 60, 3700, 285);
    Op2[1] = new QRadioButton(QStringLiteral("PROVEEDORES "), marco);
    ui::fijarGeometriaTwips(*Op2[1], 3980, 60, 3000, 285);
    Op2[1]->setChecked(true);
    Op[0] = new QRadioButton(QStringLiteral("Todos los clientes o proveedores"), this);
    ui::fijarGeometriaTwips(*Op[0], 240, 540, 3800, 285);
    Op[1] = new QRadioButton(QString::fromUtf8("Sólo los mayores de 3.005,06 euros"), this);
    ui::fijarGeometriaTwips(*Op[1], 4100, 540, 3900, 285);
    etiqueta(this, QString::fromUtf8("Código"), 240, 1080, 800);
    Cmp[0] = caja(this, QStringLiteral("Cmp0"), 1080, 1080, 1200);
    Cmp[0]->setMaxLength(kAnchoCodigo);
    ImBrw = icono(this, shell::ImagenTema::ImBuscar);
    ui::fijarGeometriaTwips(*ImBrw, 2325, 1065, 330, 330);
    ImBrw->installEventFilter(this);
    etiqueta(this, QStringLiteral("Nombre"), 240, 1500, 800);
    Cmp[1] = caja(this, QStringLiteral("Cmp1"), 1080, 1500, 6700);
    // The name is for display: confirmarCodigo() fills it, and it takes neither focus nor typing.
    Cmp[1]->setEnabled(false);
    Cmp[1]->setFocusPolicy(Qt::NoFocus);
    CmOp[1] = boton(this, QStringLiteral("&Aceptar"), 2700, 2160);
    CmOp[0] = boton(this, QStringLiteral("&Salir"), 4200, 2160);
    Cmp[0]->installEventFilter(this);
    setTabOrder(Cmp[0], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);
    for (int i = 0; i < 2; ++i) {
        connect(Op[i], &QRadioButton::clicked, this, [this, i] { Op_Click(i); });
        connect(Op2[i], &QRadioButton::clicked, this, [this, i] { Op2_Click(i); });
    }
    connect(CmOp[1], &QPushButton::clicked, this, &LimitesCliPro::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    // setChecked() does not emit clicked, so the handler is called by hand to bring FiltroImporte
    // into line with the button.
    Op[0]->setChecked(true);
    Op_Click(0);
    CampoActivo = 0;
    shell::FormatoFormulario(this, 0, 0, true, true);
}

void LimitesCliPro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activado_) return;
    activado_ = true;
    // As in the constructor, checking the button does not run its handler; Op2_Click(0) is what
    // sets LadoListado and the title to customers.
    Op2[0]->setChecked(true);
    Op2_Click(0);
    // Proposes the last code kept in the ini file. It is not looked up here, so the name stays
    // empty until Enter confirms it.
    Cmp[0]->setText(shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                   QStringLiteral("UltimoCodigoQOR")));
    Cmp[0]->setEnabled(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto);
    for (QRadioButton* b : {Op2[0], Op2[1], Op[0], Op[1]}) b->setPalette(pal);
    Cmp[0]->setFocus(Qt::OtherFocusReason);
    ui::cursorNormal();
}

void LimitesCliPro::Op_Click(int i) { FiltroImporte = i == 0 ? QStringLiteral("T") : QStringLiteral("M"); }

void LimitesCliPro::Op2_Click(int i) {
    // Written at the click and not in Aceptar(), so the side remains changed even if the dialog is
    // then left without an answer.
    LadoListado = i == 0 ? QStringLiteral("C") : QStringLiteral("P");
    setWindowTitle(QStringLiteral("Límites listado - ") +
                   (i == 0 ? QStringLiteral("Clientes") : QStringLiteral("Proveedores")));
    if (Cmp[CampoActivo]->isEnabled()) Cmp[CampoActivo]->setFocus(Qt::OtherFocusReason);
}

// Enter on the code. SituarContribuyente() leaves rsContribuyentes on the record it found, and the
// name is read from there, so nothing may move that recordset in between. The focus goes on to
// "&Aceptar" only after a successful lookup; a blank code just beeps.
void LimitesCliPro::confirmarCodigo() {
    const QString codigo = Cmp[0]->text().trimmed();
    if (codigo.isEmpty()) {
        ui::dialogos().pitido();
        return;
    }
    try {
        if (!mnt::SituarContribuyente(codigo)) {
            ui::informar(QStringLiteral("El código no existe."));
            return;
        }
        Cmp[1]->setText(NombreLimites(*mnt::basesDatosMnt().rsContribuyentes));
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Cmp_KeyDown"), shell::errorDe(std::current_exception()));
        return;
    }
    CmOp[1]->setFocus(Qt::TabFocusReason);
}

void LimitesCliPro::Aceptar() {
    const QString codigo = Cmp[0]->text().trimmed();
    bool existe = false;
    try {
        // Looked up again because the user can edit the code after Enter, or click the button
        // without ever pressing it.
        existe = mnt::SituarContribuyente(codigo);
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("CmOp_Click"), shell::errorDe(std::current_exception()));
        return;
    }
    if (!existe) {
        ui::informar(QStringLiteral("El código no existe."), QStringLiteral("Validar"));
        Cmp[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Code and filter in one text: code 12 with the threshold option gives "12|M". The side is not
    // part of it and travels in LadoListado.
    shell::ponerValorRetorno(codigo + QLatin1Char('|') + FiltroImporte);
    accept();
}

void LimitesCliPro::ImBrw_Click() {
    try {
        const QString codigo = elegirContribuyente();
        if (!codigo.isEmpty()) Cmp[0]->setText(codigo);
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("ImBrw_Click"), shell::errorDe(std::current_exception()));
    }
    Cmp[0]->setFocus(Qt::OtherFocusReason);
}

bool LimitesCliPro::eventFilter(QObject* o, QEvent* e) {
    if (o == ImBrw) {
        if (e->type() == QEvent::MouseButtonRelease) {
            ImBrw_Click();
            return true;
        }
        return QDialog::eventFilter(o, e);
    }
    if (o != Cmp[0]) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        CampoActivo = 0;
        shell::SeleccionarTexto(Cmp[0]);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = modificadores(k);
        if (k->key() == Qt::Key_L && mods == Qt::ControlModifier) {
            ImBrw_Click();
            return true;
        }
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            reject();
            return true;
        }
        if (esIntro(k) && mods == Qt::NoModifier) {
            confirmarCodigo();
            return true;
        }
        // Drops printable characters that a code cannot hold. Control characters, such as those of
        // Backspace or Ctrl+C, are not printable and go through to the box.
        if (!k->text().isEmpty() && k->text()[0].isPrint() && !CaracterCodigo(k->text()[0])) return true;
        int tecla = k->key();
        switch (shell::ProcesarTecla(tecla, k->modifiers())) {
            case shell::AccionTecla::Siguiente: shell::moverFoco(qobject_cast<QWidget*>(o), true); return true;
            case shell::AccionTecla::Anterior: shell::moverFoco(qobject_cast<QWidget*>(o), false); return true;
            default: break;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tesmira::listados
