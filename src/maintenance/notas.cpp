/*
 * Builds one dialog that serves two modes, chosen by the Tag when the window is first shown, and
 * handles its keys and focus by hand. The constructor creates the widgets of both modes and hides
 * the contact fields; Form_Activate then loads the text and, for "EXPO", enlarges the window and
 * reveals them. The text travels back in two ways: "NOTA" writes field 20 of the taxpayer window,
 * while "EXPO" passes through ComprobarExportacion and ends in the shell's ValorRetorno. The Tag
 * must therefore be set before the first show, since a later change would not lay the window out
 * again.
 */
#include "maintenance/notas.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "maintenance/ventana_mnt.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/estado_dialogos.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

const QString kModoNotas = QStringLiteral("NOTA");
const QString kModoExportar = QStringLiteral("EXPO");
const QString kCrLf = QStringLiteral("\r\n");

// Layout in twips, shared by the constructor and Form_Activate; a change here moves both modes.
constexpr int kIzquierda = 300;
constexpr int kAncho = 7800;
constexpr int kArribaTexto = 450;

QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}

QLineEdit* caja(QWidget* padre, const QString& nombre, int longitud, int x, int y, int ancho) {
    auto* c = new QLineEdit(padre);
    c->setObjectName(nombre);
    c->setMaxLength(longitud);
    ui::fijarGeometriaTwips(*c, x, y, ancho, 315);
    return c;
}

QPushButton* boton(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Works only on its arguments, with no widget involved. The first failing check returns at once,
// so the user gets one message at a time, and campoFoco tells Aceptar which box to go to.
ComprobacionExportacion ComprobarExportacion(const QString& texto, const QString& persona, const QString& telefono,
                                             const QString& email) {
    const QString t = texto.trimmed();
    const QString p = persona.trimmed();
    const QString tel = telefono.trimmed();
    const QString mail = email.trimmed();
    if (t.isEmpty())
        return {QStringLiteral("Se ha de informar algún motivo o incidencia para exportar ") + kCrLf +
                    QStringLiteral("el código del Contribuyente."),
                0, {}};
    if (p.isEmpty()) return {QStringLiteral("Se ha de informar la persona de contacto."), 3, {}};
    // One of the two is enough. When both are blank the focus index names the telephone.
    if (tel.isEmpty() && mail.isEmpty())
        return {QStringLiteral("Se ha de informar un teléfono o correo electrónico de contacto."), 1, {}};
    // Lines exist only for the data given. With person "ANA", telephone "600" and text "Falla" the
    // report is "PERSONA:  ANA", "TELEFONO: 600", "Falla", each on its own line; an e-mail line
    // also brings a blank line after it.
    QString r = QStringLiteral("PERSONA:  ") + p + kCrLf;
    if (!tel.isEmpty()) r += QStringLiteral("TELEFONO: ") + tel + kCrLf;
    if (!mail.isEmpty()) r += QStringLiteral("EMAIL:    ") + mail + kCrLf + kCrLf;
    r += t;
    return {{}, -1, r};
}

Notas::Notas(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Notas"));
    setWindowTitle(QStringLiteral("Anotar"));
    setModal(true);

    Lb0 = etiqueta(this, QStringLiteral("Lb0"), QStringLiteral("Anotaciones"), kIzquierda, 150, kAncho);
    Cmp0 = new QPlainTextEdit(this);
    Cmp0->setObjectName(QStringLiteral("Cmp0"));
    Cmp0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of inserting a tab character in the text.
    Cmp0->setTabChangesFocus(true);
    ui::fijarGeometriaTwips(*Cmp0, kIzquierda, kArribaTexto, kAncho, 5300);

    // 450 + 5000 + 150 = 5600. In "NOTA" the text box is 5300 high and reaches 5750, over this
    // row, which is harmless only while the contact fields stay hidden; "EXPO" cuts the text to
    // 5000, so it ends at 5450.
    const int yContacto = kArribaTexto + 5000 + 150;
    LbContacto = etiqueta(this, QStringLiteral("LbContacto"), QStringLiteral("Contacto:"), kIzquierda, yContacto, 1500);
    LbPersona = etiqueta(this, QStringLiteral("LbPersona"), QStringLiteral("&Persona"), kIzquierda, yContacto + 350, 1100);
    Cmp3 = caja(this, QStringLiteral("Cmp3"), 100, kIzquierda + 1200, yContacto + 320, kAncho - 1200);
    LbTelefono =
        etiqueta(this, QStringLiteral("LbTelefono"), QStringLiteral("&Teléfono"), kIzquierda, yContacto + 750, 1100);
    Cmp1 = caja(this, QStringLiteral("Cmp1"), 15, kIzquierda + 1200, yContacto + 720, 2000);
    LbEmail = etiqueta(this, QStringLiteral("LbEmail"), QStringLiteral("&Email"), kIzquierda + 3400, yContacto + 750, 800);
    Cmp2 = caja(this, QStringLiteral("Cmp2"), 100, kIzquierda + 4200, yContacto + 720, kAncho - 4200);
    LbPersona->setBuddy(Cmp3);
    LbTelefono->setBuddy(Cmp1);
    LbEmail->setBuddy(Cmp2);
    for (QWidget* w : std::initializer_list<QWidget*>{LbContacto, LbPersona, Cmp3, LbTelefono, Cmp1, LbEmail, Cmp2})
        w->hide();

    CmOp[1] = boton(this, QStringLiteral("CmOp1"), QStringLiteral("&Aceptar"));
    CmOp[0] = boton(this, QStringLiteral("CmOp0"), QStringLiteral("&Salir"));
    // Both buttons are placed from the right edge of the text, 300 + 7800 = 8100: "&Aceptar" spans
    // 5300 to 6600 and "&Salir" 6800 to 8100.
    ui::fijarGeometriaTwips(*CmOp[1], kIzquierda + kAncho - 2800, kArribaTexto + 5300 + 200, 1300, 400);
    ui::fijarGeometriaTwips(*CmOp[0], kIzquierda + kAncho - 1300, kArribaTexto + 5300 + 200, 1300, 400);
    ShCmp = new QFrame(this);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    // The focus frame is a widget of its own, so mouse clicks have to pass through it to the field
    // it surrounds.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
    ui::fijarTamanoTwips(*this, kIzquierda * 2 + kAncho, kArribaTexto + 5300 + 800);

    // The order follows the screen (person, telephone, e-mail), not the numbers of the boxes.
    // Hidden fields are skipped by Qt, so the same chain serves "NOTA".
    setTabOrder(Cmp0, Cmp3);
    setTabOrder(Cmp3, Cmp1);
    setTabOrder(Cmp1, Cmp2);
    setTabOrder(Cmp2, CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);

    shell::FormatoFormulario(this, 0, 0, true, true);
    // Done after FormatoFormulario so that the field colours are the last ones set.
    for (QWidget* w : std::initializer_list<QWidget*>{Cmp0, Cmp1, Cmp2, Cmp3}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, shell::ColorTexto2);
        pal.setColor(QPalette::Base, shell::ColorFondo3);
        w->setPalette(pal);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Cmp0, Cmp1, Cmp2, Cmp3, CmOp[0], CmOp[1]})
        w->installEventFilter(this);
    connect(CmOp[1], &QPushButton::clicked, this, &Notas::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &Notas::Salir);
}

void Notas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!activada_) Form_Activate();
}

void Notas::Form_Activate() {
    // A second show must not load the text again, which would overwrite what the user has typed.
    if (activada_) return;
    activada_ = true;
    if (tag_ == kModoNotas) {
        // EntradaDatos may give null; the dialog then opens with an empty text and no code in its
        // caption.
        VentanaMnt* e = EntradaDatos();
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + (e ? e->texto(0) : QString()));
        Cmp0->setPlainText(e ? e->texto(20) : QString());
    } else if (tag_ == kModoExportar) {
        // Cleared before anything can be typed, so leaving by "&Salir" or Esc leaves no report
        // from an earlier run. Only Aceptar fills it.
        shell::limpiarValorRetorno();
        Lb0->setText(QStringLiteral("Informe las incidencias o el motivo de la exportación"));
        Cmp0->clear();
        QFont f(QStringLiteral("Courier New"), 9);
        f.setStyleHint(QFont::Monospace);
        Cmp0->setFont(f);
        // Only the height changes. The position is read back from the widget in twips, the unit
        // that fijarGeometriaTwips takes.
        const QRect g = ui::aTwips(Cmp0->geometry());
        ui::fijarGeometriaTwips(*Cmp0, g.left(), g.top(), g.width(), 5000);
        for (QWidget* w :
             std::initializer_list<QWidget*>{LbContacto, LbPersona, Cmp3, LbTelefono, Cmp1, LbEmail, Cmp2})
            w->show();
        // 450 + 5000 + 150 + 1150 = 6750, below the contact rows; the window then grows to 6750 +
        // 600 = 7350. The buttons keep their horizontal place and size.
        const int yBotones = kArribaTexto + 5000 + 150 + 1150;
        for (QPushButton* b : CmOp) {
            const QRect r = ui::aTwips(b->geometry());
            ui::fijarGeometriaTwips(*b, r.left(), yBotones, r.width(), r.height());
        }
        ui::fijarTamanoTwips(*this, kIzquierda * 2 + kAncho, yBotones + 600);
    }
    ui::cursorNormal();
    Cmp0->setFocus(Qt::OtherFocusReason);
}

// In "EXPO" the dialog stays open until the checks pass; in "NOTA" nothing is checked and it
// closes at once.
void Notas::Aceptar() {
    if (tag_ == kModoExportar) {
        // The trimmed text and person are put back in their boxes, so after a refusal the user
        // sees what was checked. Telephone and e-mail are trimmed only inside the check.
        Cmp0->setPlainText(Cmp0->toPlainText().trimmed());
        Cmp3->setText(Cmp3->text().trimmed());
        const ComprobacionExportacion c =
            ComprobarExportacion(Cmp0->toPlainText(), Cmp3->text(), Cmp1->text(), Cmp2->text());
        if (!c.ok()) {
            ui::informar(c.mensaje, QStringLiteral("Exportar un código"));
            // The cast gives the branches a common type, as the text and the other boxes are of
            // different classes. Any index other than 0 or 3 goes to the telephone.
            enfocar(c.campoFoco == 0 ? static_cast<QWidget*>(Cmp0) : c.campoFoco == 3 ? Cmp3 : Cmp1);
            return;
        }
        shell::ponerValorRetorno(c.valorRetorno);
        accept();
        return;
    }
    if (tag_ == kModoNotas) {
        if (VentanaMnt* e = EntradaDatos()) {
            const QString nuevo = Cmp0->toPlainText();
            // Changed notes must reach the database with the next save, also when
            // the window is left right away.
            if (nuevo != e->texto(20)) {
                e->ponerTexto(20, nuevo);
                e->ponerMarcaCambios(true);
            }
        }
    }
    accept();
}

void Notas::Salir() { reject(); }

void Notas::enfocar(QWidget* campo) {
    if (campo && campo->isVisible() && campo->isEnabled()) campo->setFocus(Qt::OtherFocusReason);
}

// Installed on the four boxes and both buttons, so Esc and Ctrl+A work from each of them.
// Returning true stops the key there, and the widget never receives it.
bool Notas::eventFilter(QObject* objeto, QEvent* evento) {
    auto* w = qobject_cast<QWidget*>(objeto);
    const bool campo = objeto == Cmp0 || objeto == Cmp1 || objeto == Cmp2 || objeto == Cmp3;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            Salir();
            return true;
        }
        // Ctrl+A accepts the dialog, replacing the usual "select all" of the text boxes.
        if (k->key() == Qt::Key_A && mods == Qt::ControlModifier) {
            Aceptar();
            return true;
        }
        // The text keeps Enter and the arrows for itself.
        if (!campo || objeto == Cmp0) break;
        int tecla = k->key();
        switch (shell::ProcesarTecla(tecla, k->modifiers())) {
        case shell::AccionTecla::Siguiente: shell::moverFoco(qobject_cast<QWidget*>(objeto), true); return true;
        case shell::AccionTecla::Anterior: shell::moverFoco(qobject_cast<QWidget*>(objeto), false); return true;
        case shell::AccionTecla::Ayuda: shell::MostrarAyuda(); return true;
        case shell::AccionTecla::Ninguna: break;
        }
        break;
    }
    case QEvent::FocusIn:
        if (!campo) break;
        if (objeto == Cmp0)
            Cmp0->selectAll();
        else
            static_cast<QLineEdit*>(w)->selectAll();
        if (ShCmp) {
            // The frame is 15 twips larger on each side: a box at x 300 and 7800 wide gets a frame
            // at 285 and 7830 wide. Lowering it keeps it behind the box, so only the rim shows.
            const QRect r = ui::aTwips(w->geometry());
            ui::fijarGeometriaTwips(*ShCmp, r.x() - 15, r.y() - 15, r.width() + 30, r.height() + 30);
            ShCmp->show();
            ShCmp->lower();
        }
        break;
    case QEvent::FocusOut:
        if (campo && ShCmp) ShCmp->hide();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::mnt
