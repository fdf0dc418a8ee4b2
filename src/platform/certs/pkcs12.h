#pragma once
// Personal certificates kept as PKCS#12 files (".p12", ".pfx") in a folder: the
// stand-in for the user's "MY" certificate store. Opening a file needs its
// password; callers ask for it and never keep it.
#include <functional>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tesmira::certs {

// What a certificate file showed once opened.
struct DatosCertificado {
    QString nombre;           // simple display name: CN, else OU, else O, else e-mail; at most 128 characters
    QDateTime validoDesde;    // UTC
    QDateTime validoHasta;    // UTC
    bool conClavePrivada = false;  // a private key that belongs to the certificate
};

enum class EstadoApertura { Abierto, ClaveIncorrecta, Ilegible };

struct Apertura {
    EstadoApertura estado = EstadoApertura::Ilegible;
    DatosCertificado datos;
};

// Opens a PKCS#12 file held in memory. An empty password also tries "no password".
Apertura abrirPkcs12(const QByteArray& contenido, const QByteArray& clave);

// True when the certificate can be used now: it has its key and `ahora` lies
// within its validity dates.
bool utilizable(const DatosCertificado& d, const QDateTime& ahora);

// The certificate files of a folder (".p12"/".pfx" in any case), sorted by name.
QStringList ficherosCertificado(const QString& carpeta);

// Largest file taken for a certificate; anything bigger is not one.
inline constexpr qint64 kTamanoMaximoPkcs12 = 1 << 20;

// Asks the password of one file (its path); nullopt when the user gives up.
// `repetir` is true when the previous answer was wrong.
using PedirClave = std::function<std::optional<QString>(const QString& fichero, bool repetir)>;

struct CertificadoPersonal {
    QString nombre;
    QString fichero;
};

// Every usable certificate of the folder. A file that opens with an empty
// password is read without asking; for the others `pedirClave` is asked until the
// password opens the file or the user gives up (the file is then skipped).
std::vector<CertificadoPersonal> certificadosPersonales(const QString& carpeta, const QDateTime& ahora,
                                                        const PedirClave& pedirClave);

}  // namespace tesmira::certs
