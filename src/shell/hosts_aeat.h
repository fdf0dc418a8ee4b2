#pragma once
// The agency's hosts, as settings of [General]. A host is a plain host name,
// optionally with a port; a leading "https://" is accepted and dropped. Anything
// else is refused, so a setting can never turn an address into another scheme,
// a path or a login.
#include <optional>

#include <QString>

namespace tesmira::shell {

namespace ini {
inline constexpr const char* kHostSedeElectronica = "HostSedeElectronica";
inline constexpr const char* kHostValidacion = "HostValidacion";
inline constexpr const char* kHostPruebasPresentacion = "HostPruebasPresentacion";
inline constexpr const char* kPresentacionEnPruebas = "PresentacionEnPruebas";
}  // namespace ini

// The agency's e-office, used when HostSedeElectronica is empty.
inline constexpr const char* kSedePorDefecto = "sede.agenciatributaria.gob.es";

// The plain host of a setting's value, or nullopt when the value is not one (an
// empty value is not one either). No message.
std::optional<QString> HostPlano(const QString& valor);

// The host of the setting `clave`; HostSedeElectronica falls back to the
// e-office. An empty or refused value shows an information message naming the
// setting and gives nullopt.
std::optional<QString> HostAEAT(const char* clave);

// PresentacionEnPruebas is "1".
bool PresentacionEnPruebas();

}  // namespace tesmira::shell
