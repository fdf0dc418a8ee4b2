/*
 * Runs the life of a limits dialog and calls the concrete one at fixed points. The first show
 * triggers Cargar(), which opens the files, creates one box per field definition and installs the
 * filters, then Form_Activate(); done() runs Form_Unload() before the dialog closes. In between,
 * eventFilter() receives the events of boxes, icons and drop list and turns them into entrar(),
 * intro(), ImBrw_Click() and the other steps. A concrete constructor must register its icons,
 * entry order and buttons before the load, because Cargar() uses them. Four flags make load,
 * activation and unload happen once each.
 */
#include "listings/limites_listado.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "maintenance/listas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::listados {

// Only the shared widgets are made here. The fields wait for Cargar(), since virtual calls in a
// base constructor would not reach the concrete dialog.
LimitesListado::LimitesListado(const QString& nombre, QWidget* padre) : QDialog(padre) {
    setObjectName(nombre);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Limites Listado"));
    ShCmp = new QFrame(this);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    ShCmp->hide();
    LsCmp = new QListWidget(this);
    LsCmp->setObjectName(QStringLiteral("LsCmp"));
    LsCmp->hide();
    LsCmp->installEventFilter(this);
    connect(LsCmp, &QListWidget::itemDoubleClicked, this, [this] { elegirDeLista(); });
}

LimitesListado::~LimitesListado() {
    if (cargado_ && !descargado_) {
        descargado_ = true;
        try {
            Form_Unload();
        } catch (...) {
        }
    }
}

// Safe to call early or twice: the flag is set first and later calls return at once. If
// AbrirFicheros() fails no box is created, so Cmp() gives nullptr for every index.
void LimitesListado::Cargar() {
    if (cargado_) return;
    cargado_ = true;
    shell::FormatoFormulario(this, 0, 0, true, true);
    campoActivo_ = 0;
    abiertos_ = AbrirFicheros();
    if (!abiertos_) return;
    for (const mnt::DefinicionCampo& d : DefineCampos()) {
        auto* caja = new QLineEdit(this);
        caja->setObjectName(QStringLiteral("Cmp%1").arg(d.indice));
        if (const auto max = d.tipo.maxLength(); max && *max > 0) caja->setMaxLength(*max);
        QPalette pal = caja->palette();
        pal.setColor(QPalette::Text, shell::ColorTexto2);
        pal.setColor(QPalette::Base, shell::ColorFondo3);
        caja->setPalette(pal);
        colocar(d.indice, caja);
        caja->show();  // the load may run inside the first show
        // The type filter is a child of the box and is destroyed with it.
        auto* filtro = new shell::FiltroTeclasCampo(d.tipo.codigo(), caja);
        filtro->instalar(caja);
        // Installed last, so it sees every key before the type's filter.
        caja->installEventFilter(this);
        cmp_[d.indice] = caja;
        defs_[d.indice] = d;
    }
    // Fields left out of the order become display fields. They are known only through orden_, so
    // ponerOrden() has to be called before the load.
    for (auto& [i, caja] : cmp_)
        if (!orden_.contains(i)) {
            caja->setFocusPolicy(Qt::NoFocus);
            caja->setReadOnly(true);
        }
    for (int k = 1; k < orden_.size(); ++k) setTabOrder(Cmp(orden_[k - 1]), Cmp(orden_[k]));
    const QPixmap lupa = shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar);
    // The icons were created and placed by the concrete dialog; here they get their picture and
    // filter and stay hidden until their field has the focus.
    for (int k = 0; k < static_cast<int>(ImBrw.size()); ++k) {
        QLabel* icono = ImBrw[k];
        icono->setPixmap(lupa);
        icono->setScaledContents(true);
        icono->setToolTip(QStringLiteral(" Ctrl+L  Lista de Códigos "));
        icono->setCursor(Qt::PointingHandCursor);
        icono->installEventFilter(this);
        icono->hide();
    }
}

// nullptr for an unknown index or before the load; texto(), ponerTexto() and focoCampo() rely on
// that to do nothing then.
QLineEdit* LimitesListado::Cmp(int i) const {
    auto it = cmp_.find(i);
    return it == cmp_.end() ? nullptr : it->second;
}

QString LimitesListado::texto(int i) const {
    QLineEdit* c = Cmp(i);
    return c ? c->text() : QString();
}

void LimitesListado::ponerTexto(int i, const QString& t) {
    if (QLineEdit* c = Cmp(i)) c->setText(t);
}

void LimitesListado::focoCampo(int i) {
    if (QLineEdit* c = Cmp(i)) {
        c->setFocus(Qt::OtherFocusReason);
        // Before the window is active Qt records the focus but sends no event,
        // and the activation may put it elsewhere: it is given again then.
        if (!isActiveWindow()) {
            pendiente_ = i;
            entrar(i);
        }
    }
}

void LimitesListado::ponerIcono(int campo, int icono) { iconos_[campo] = icono; }
void LimitesListado::ponerOrden(const QList<int>& orden) { orden_ = orden; }
// Only "&Salir" is connected here. "&Aceptar" is kept as the place for the focus after the last
// field, and the concrete dialog connects it to its own checks.
void LimitesListado::ponerBotones(QPushButton* aceptar, QPushButton* salir) {
    aceptar_ = aceptar;
    connect(salir, &QPushButton::clicked, this, &LimitesListado::Salir);
}

const mnt::DefinicionCampo* LimitesListado::definicion(int i) const {
    auto it = defs_.find(i);
    return it == defs_.end() ? nullptr : &it->second;
}

// With the order 0 to 5, field 3 leads to 4 and field 5 to the button. An index missing from the
// order gives -1 and goes to the button too.
void LimitesListado::siguiente(int i) {
    const int k = orden_.indexOf(i);
    if (k >= 0 && k + 1 < orden_.size())
        focoCampo(orden_[k + 1]);
    else if (aceptar_)
        aceptar_->setFocus(Qt::TabFocusReason);
}

void LimitesListado::Salir() { reject(); }

void LimitesListado::showEvent(QShowEvent* e) {
    Cargar();
    QDialog::showEvent(e);
    if (activado_) return;
    activado_ = true;
    if (!abiertos_) {
        // The rejection waits for the event loop, so the dialog is not closed in the middle of its
        // own show.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    Form_Activate();
    ui::cursorNormal();
}

bool LimitesListado::event(QEvent* e) {
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate && pendiente_ >= 0) {
        // Taken and reset before the timer is set, so one request gives the focus back once. When
        // the timer fires the window is checked again, as it may have lost activation meanwhile.
        const int i = pendiente_;
        pendiente_ = -1;
        // After the activation has placed the focus by itself.
        QTimer::singleShot(0, this, [this, i] {
            if (QLineEdit* c = Cmp(i); c && isActiveWindow()) c->setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    return r;
}

// accept(), reject() and the title bar's close all end here, so the unload runs for each way out
// and before exec() returns. A failing unload must not keep the dialog open.
void LimitesListado::done(int r) {
    if (cargado_ && !descargado_) {
        descargado_ = true;
        try {
            Form_Unload();
        } catch (...) {
        }
    }
    QDialog::done(r);
}

int LimitesListado::indiceDe(QObject* o) const {
    for (const auto& [i, c] : cmp_)
        if (c == o) return i;
    return -1;
}

// Called by FocusIn, and by focoCampo() while the window is not active. All icons are hidden
// before the field's own is shown, because several may exist and only one belongs to it.
void LimitesListado::entrar(int i) {
    campoActivo_ = i;
    QLineEdit* c = Cmp(i);
    shell::SeleccionarTexto(c);
    try {
        mostrarLista(i);
        for (QLabel* icono : ImBrw) icono->hide();
        if (auto it = iconos_.find(i); it != iconos_.end()) ImBrw[it->second]->show();
        const QRect r = ui::aTwips(c->geometry());
        ui::fijarGeometriaTwips(*ShCmp, r.x() - 15, r.y() - 15, r.width() + 30, r.height() + 30);
        ShCmp->show();
        ShCmp->lower();
    } catch (...) {
        // The look of the focused field is no reason to stop.
    }
}

// mnt::MostrarLista() decides texts, place, selection and visibility from the field's rectangle
// and the dialog's width; this applies the result. listaDe_ remembers the owner of the list,
// needed once the focus is inside the list and no longer in the field.
void LimitesListado::mostrarLista(int i) {
    const mnt::DefinicionCampo* d = definicion(i);
    if (!d || d->lista.sinLista()) {
        LsCmp->hide();
        listaDe_ = -1;
        return;
    }
    const QRect r = ui::aTwips(Cmp(i)->geometry());
    const mnt::EstadoLista e =
        mnt::MostrarLista(d->lista, i, Cmp(i)->text(), {r.x(), r.y(), r.width(), r.height()}, ui::aTwips(width()));
    LsCmp->clear();
    LsCmp->addItems(e.textos);
    ui::fijarGeometriaTwips(*LsCmp, e.izquierda, e.arriba, e.ancho, e.alto);
    if (e.seleccion >= 0) LsCmp->setCurrentRow(e.seleccion);
    listaDe_ = i;
    LsCmp->setVisible(e.visible);
    LsCmp->raise();
}

void LimitesListado::elegirDeLista() {
    if (listaDe_ < 0 || !LsCmp->currentItem()) return;
    // Copied first: giving the focus back runs entrar() and mostrarLista(), which may set listaDe_
    // again.
    const int campo = listaDe_;
    ponerTexto(campo, LsCmp->currentItem()->text());
    LsCmp->hide();
    focoCampo(campo);
}

bool LimitesListado::eventFilter(QObject* o, QEvent* e) {
    if (o == LsCmp) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            switch (mnt::TeclasLista(k->key(), k->modifiers())) {
                case mnt::AccionTeclaLista::Elegir: elegirDeLista(); return true;
                case mnt::AccionTeclaLista::VolverAlCampo: focoCampo(listaDe_); return true;
                case mnt::AccionTeclaLista::Ninguna: break;
            }
        }
        return QDialog::eventFilter(o, e);
    }
    for (int k = 0; k < static_cast<int>(ImBrw.size()); ++k)
        if (o == ImBrw[k] && e->type() == QEvent::MouseButtonRelease) {
            ImBrw_Click(k);
            return true;
        }
    const int i = indiceDe(o);
    if (i < 0) return QDialog::eventFilter(o, e);
    switch (e->type()) {
        case QEvent::FocusIn: entrar(i); break;
        case QEvent::FocusOut:
            ShCmp->hide();
            // Qt has already moved the focus when FocusOut arrives, so this keeps the list open
            // when the user has just stepped into it.
            if (!LsCmp->hasFocus()) LsCmp->hide();
            Cmp_LostFocus(i);
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            const mnt::DefinicionCampo* d = definicion(i);
            if (k->key() == Qt::Key_Delete && d && d->tipo.letra() == QLatin1Char('L')) return true;
            if (k->key() == Qt::Key_L && mods == Qt::ControlModifier) {
                // Ctrl+L is consumed even when the field has no icon.
                if (auto it = iconos_.find(i); it != iconos_.end()) ImBrw_Click(it->second);
                return true;
            }
            if (k->key() == Qt::Key_Down && LsCmp->isVisible()) {
                LsCmp->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
                Salir();
                return true;
            }
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                intro(i);
                return true;
            }
            if (!k->text().isEmpty() && k->text()[0].isPrint()) {
                QChar c = k->text()[0];
                // The hook can only let the character through or drop it by setting it to null.
                // Another character written into c has no effect, since the original key event
                // goes on.
                Cmp_KeyPress(i, c);
                if (c.isNull()) return true;
            }
            break;
        }
        default: break;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tesmira::listados
