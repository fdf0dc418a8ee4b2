#pragma once
// The user's personal certificates (PKCS#12 files of the certificate folder) and
// the reading of a certificate's display name.
#include <optional>

#include <QString>

#include "platform/certs/pkcs12.h"
#include "platform/net/red.h"

namespace tesmira::shell {

// [General] PathCertificados: the certificate folder; absent, the system
// folder's "certificados/".
inline constexpr const char* kClavePathCertificados = "PathCertificados";
QString CarpetaCertificados();

// False for the names the list leaves out: ending in ".com", ".org", ".cat",
// ".eu" or ".es", or holding "fnmt", "global" or "DO_NOT_TRUST", in any case.
bool CertificadoListable(const QString& nombre);

// The display names of the usable certificates (with their key, within their
// dates), each followed by CR LF; "" when none. The password of a protected file
// is asked through the dialog service and forgotten once the file is read.
QString ListaCertificados();

// The password question of a certificate file, through the dialog service.
certs::PedirClave PedirClaveCertificado();

// The certificate file of the folder whose display name is `nombre`, with the
// password that opened it, for one TLS login; nullopt when none matches or the
// user gave up its password. The caller wipes the password after use.
std::optional<net::CertificadoCliente> CertificadoClienteDe(const QString& nombre);

// Holder and NIF out of a display name: "12345678Z EMPRESA SL (R: B12345678)"
// (a representative's) or "APELLIDO1 APELLIDO2 NOMBRE - 12345678Z"; both empty
// for any other shape.
void TrocearCertificado(const QString& nombre, QString& nif, QString& titular);

}  // namespace tesmira::shell
