#include "forms/ventanas_vistas.h"

#include <QApplication>
#include <memory>

#include "forms/toma_datos.h"
#include "forms/vista_general.h"
#include "forms/vista_previa.h"
#include "maintenance/carpetas_mnt.h"
#include "shell/opciones.h"

namespace tesmira::forms {

void ConectarVistasYTomaDeDatos() {
    mnt::ConectarVentana(QStringLiteral("VistaGeneral"),
                         [](QWidget* padre) { return std::make_unique<VistaGeneral>(padre); });
    mnt::ConectarVentana(QStringLiteral("VistaPrevia"),
                         [](QWidget* padre) { return std::make_unique<VistaPrevia>(padre); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::TomaDeDatos), [](const shell::PeticionVentana&) {
        TomaDeDatos v(QApplication::activeWindow());
        v.exec();
    });
}

}  // namespace tesmira::forms
