#pragma once
// Runs one computation of the activity windows. An amount too large for its type
// stops it with the program's information box; any other failure goes to the
// error reporter with the window and the routine, without retry. Fields the
// computation wrote before the failure keep their texts.
#include <functional>

#include <QString>

namespace tesmira::act {

inline constexpr const char* kMensajeDesbordamiento = "El valor introducido o calculado es muy grande para el campo.";

// True when the computation ran to its end.
bool EjecutarCalculo(const QString& ventana, const QString& rutina, const std::function<void()>& calculo);

}  // namespace tesmira::act
