#include "activities/ventanas_actividades.h"

#include <QApplication>

#include "activities/epigrafes.h"
#include "activities/pickers.h"
#include "shell/opciones.h"

namespace tesmira::act {

void ConectarVentanasActividades() {
    ConectarPickers();
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::Epigrafes), [](const shell::PeticionVentana& p) {
        Epigrafes ventana(QApplication::activeWindow());
        ventana.ponerTag(p.tag);
        ventana.Cargar();
        ventana.exec();
    });
}

}  // namespace tesmira::act
