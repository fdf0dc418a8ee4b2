/*
 * Runs a computation and turns whatever it throws into a message and a false result, so the caller
 * tests a bool instead of catching.
 */
#include "activities/ejecutar_calculo.h"

#include <exception>

#include "platform/ui/dialogos.h"
#include "shell/errores.h"

namespace tesmira::act {

bool EjecutarCalculo(const QString& ventana, const QString& rutina, const std::function<void()>& calculo) {
    try {
        calculo();
        return true;
    } catch (...) {
        // The active exception is reduced to a number first, since only the overflow number gets
        // the plain information box.
        const shell::ErrorInfo error = shell::errorDe(std::current_exception());
        if (error.numero == shell::kErrorDesbordamiento)
            ui::informar(QString::fromUtf8(kMensajeDesbordamiento), QStringLiteral("Información"),
                         ui::Icono::Informacion);
        else
            shell::TratarError(ventana, rutina, error);
        return false;
    }
}

}  // namespace tesmira::act
