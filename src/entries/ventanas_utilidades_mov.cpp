/*
 * Registers the openers for five movement windows with the shell. Three of them build the dialog
 * as a local over the active window and run it with exec, so nothing typed survives in the object
 * from one request to the next. The other two hand ConectarGenerador a factory that returns an
 * owned window for a given parent.
 */
#include "entries/ventanas_utilidades_mov.h"

#include <QApplication>

#include "entries/cambiar_tipo_iva.h"
#include "entries/gestionar_mov.h"
#include "entries/limites_renum.h"
#include "entries/mov_amortizacion.h"
#include "entries/mov_periodicos.h"
#include "platform/ui/cursor_espera.h"
#include "shell/opciones.h"

namespace tesmira::entries {

void ConectarVentanasUtilidadesMov() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::LimitesRenum), [](const shell::PeticionVentana&) {
        LimitesRenum v(QApplication::activeWindow());
        v.Cargar();
        // The cursor is reset before exec because that call returns only when the dialog closes.
        ui::cursorNormal();
        v.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::GestionarMov), [](const shell::PeticionVentana&) {
        GestionarMov v(QApplication::activeWindow());
        ui::cursorNormal();
        v.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::CambiarTipoIVA), [](const shell::PeticionVentana& p) {
        CambiarTipoIVA v(QApplication::activeWindow());
        // The request's tag goes in before the dialog starts.
        v.ponerTag(p.tag);
        ui::cursorNormal();
        v.exec();
    });
    ConectarGenerador(shell::ventana::MovPeriodicos,
                      [](QWidget* padre) { return std::make_unique<MovPeriodicos>(padre); });
    ConectarGenerador(shell::ventana::MovAmortizacion,
                      [](QWidget* padre) { return std::make_unique<MovAmortizacion>(padre); });
}

}  // namespace tesmira::entries
