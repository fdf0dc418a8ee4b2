/*
 * Turns focus and key events of a maintenance window into formatted fields, a change mark and
 * moves between fields. EntrarCampo stores the field's text as the entry value, and SalirCampo
 * compares against it to decide whether the window has changed. ProcesarTeclaMnt deals with its
 * own keys first and leaves the rest to MoverSegunTecla; a `tecla` of 0 means the key is used up.
 */
#include "maintenance/teclas_mnt.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "maintenance/ciclo_registro.h"
#include "maintenance/formato_mnt.h"
#include "maintenance/listas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/teclas.h"

namespace tesmira::mnt {

void EntrarCampo(VentanaMnt& v, int i) {
    if (shell::SaltarCampoCalculado(v.Name(), i, v.Cmp(i))) return;
    QWidget* w = v.Cmp(i);
    const DefinicionCampo* d = v.modelo().definicion(i);
    if (!w || !d) return;
    v.modelo().formatear(i, false);
    v.refrescarCampos();
    if (auto* le = qobject_cast<QLineEdit*>(w)) shell::SeleccionarTexto(le);
    const QRect g = ui::aTwips(w->geometry());
    v.mostrarLista(MostrarLista(d->lista, i, v.texto(i), {g.left(), g.top(), g.width(), g.height()},
                                ui::aTwips(v.width())));
    if (v.LbAyuda) v.LbAyuda->setText(InformacionFormulario(v, QString::number(i)));
    v.ponerUltimoCampo(QString::number(i));
    // Taken after formatear, so the value kept is in editing form. Once MarcaCambios is set it is
    // no longer needed, because SalirCampo stops comparing.
    if (!v.MarcaCambios()) v.ponerValorEntrada(v.texto(i));
    if (v.ShCmp) {
        // The frame stands 15 twips outside the field on each side: a field at left 600 with width
        // 1200 gets a frame at 585 with width 1230.
        ui::fijarGeometriaTwips(*v.ShCmp, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
        v.ShCmp->show();
        v.ShCmp->raise();
    }
}

void SalirCampo(VentanaMnt& v, int i) {
    if (!v.modelo().tieneCampo(i)) return;
    // Must come before the display format returns: the entry value is in editing form, so
    // comparing later could mark an untouched field as changed.
    if (!v.MarcaCambios() && v.texto(i) != v.valorEntrada()) v.ponerMarcaCambios(true);
    v.modelo().formatear(i, true);
    v.refrescarCampos();
    // Left, a long text shows its start again.
    if (auto* le = qobject_cast<QLineEdit*>(v.Cmp(i))) le->setCursorPosition(0);
    if (v.ShCmp) v.ShCmp->hide();
}

bool ProcesarTeclaMnt(VentanaMnt& v, int i, int& tecla, Qt::KeyboardModifiers mods, db::Recordset* rs) {
    if (tecla == 0) return false;
    // With the drop list open, Down enters the list instead of moving to the next field.
    if (tecla == Qt::Key_Down && v.LsCmp && v.LsCmp->isVisible()) {
        v.LsCmp->setFocus(Qt::OtherFocusReason);
        tecla = 0;
        return false;
    }
    if (tecla == Qt::Key_F4) {
        const DefinicionCampo* d = v.modelo().definicion(i);
        auto* le = qobject_cast<QLineEdit*>(v.Cmp(i));
        const QChar letra = d ? d->tipo.letra() : QChar();
        if (le && (letra == QLatin1Char('N') || letra == QLatin1Char('n')))
            shell::LlamarCalculadora(le, false);
        else if (le && (letra == QLatin1Char('D') || letra == QLatin1Char('S')))
            shell::LlamarCalculadora(le, true);
    }
    if (tecla == Qt::Key_Escape && (mods & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A true answer means the window stays open, so only false goes on to unload it.
        const bool seQueda = SalirDelDialogo(v, rs);
        tecla = 0;
        if (seQueda) return false;
        v.Descargar();
        return true;
    }
    MoverSegunTecla(v.Cmp(i), tecla, mods);
    return false;
}

void MoverSegunTecla(QWidget* desde, int& tecla, Qt::KeyboardModifiers mods) {
    switch (shell::ProcesarTecla(tecla, mods)) {
    case shell::AccionTecla::Siguiente:
        shell::moverFoco(desde, true);
        break;
    case shell::AccionTecla::Anterior:
        shell::moverFoco(desde, false);
        break;
    case shell::AccionTecla::Ayuda:
        shell::MostrarAyuda();
        tecla = 0;
        break;
    case shell::AccionTecla::Ninguna:
        break;
    }
}

}  // namespace tesmira::mnt
