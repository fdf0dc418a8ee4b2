/*
 * Finds the user's PKCS#12 certificates in one folder, lists their names, fetches the one wanted
 * for a TLS login and splits a name into holder and NIF. Listing and fetching each scan the folder
 * afresh through certs::certificadosPersonales, with the present UTC time and a password callback.
 * Nothing is kept between calls, so a protected file can ask for its password again.
 */
#include "shell/certificados.h"

#include <map>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/certs/pkcs12.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"

namespace tesmira::shell {

QString CarpetaCertificados() {
    // A configured folder wins over the system one; with neither, the result is empty.
    const QString configurada = LeerIni(FicheroIni, QString::fromLatin1(ini::kGeneral),
                                        QString::fromLatin1(kClavePathCertificados));
    if (!configurada.isEmpty()) return ConBarraFinal(configurada);
    const QString sistema = DirectorioSistema();
    return sistema.isEmpty() ? QString() : sistema + QStringLiteral("certificados/");
}

bool CertificadoListable(const QString& nombre) {
    const QString minusculas = nombre.toLower();
    for (const char* fin : {".com", ".org", ".cat", ".eu", ".es"})
        if (minusculas.endsWith(QLatin1String(fin))) return false;
    if (minusculas.contains(QLatin1String("fnmt")) || minusculas.contains(QLatin1String("global"))) return false;
    return !nombre.toUpper().contains(QLatin1String("DO_NOT_TRUST"));
}

certs::PedirClave PedirClaveCertificado() {
    return [](const QString& fichero, bool repetir) {
        QString texto = QStringLiteral("Introduzca la contraseña del certificado:\n\n") + QFileInfo(fichero).fileName();
        if (repetir) texto.prepend(QStringLiteral("La contraseña no es correcta.\n\n"));
        return ui::dialogos().entradaClave(QStringLiteral("Certificado digital"), texto);
    };
}

std::optional<net::CertificadoCliente> CertificadoClienteDe(const QString& nombre) {
    // The password that opened each file, kept only until the one wanted is found.
    std::map<QString, QByteArray> claves;
    const certs::PedirClave preguntar = PedirClaveCertificado();
    const auto pedirClave = [&](const QString& fichero, bool repetir) {
        std::optional<QString> c = preguntar(fichero, repetir);
        // A repeated question overwrites the earlier answer, so the last password typed for a file
        // is the one kept; a cancelled question stores nothing.
        if (c) claves[fichero] = c->toUtf8();
        return c;
    };
    std::optional<net::CertificadoCliente> elegido;
    for (const auto& c : certs::certificadosPersonales(CarpetaCertificados(), QDateTime::currentDateTimeUtc(), pedirClave)) {
        if (c.nombre != nombre) continue;
        QFile f(c.fichero);
        // The size is checked before reading, so an oversized file is not loaded. Like one that
        // cannot be opened, it ends the search with nullopt.
        if (f.size() > certs::kTamanoMaximoPkcs12 || !f.open(QIODevice::ReadOnly)) break;
        net::CertificadoCliente cliente;
        cliente.pkcs12 = f.readAll();
        const auto it = claves.find(c.fichero);
        if (it != claves.end()) cliente.clave = it->second;
        elegido = std::move(cliente);
        break;
    }
    // fill() detaches first: the chosen password, shared with the result, stays intact while the
    // map's copies are overwritten.
    for (auto& [fichero, clave] : claves) clave.fill('\0');
    return elegido;
}

QString ListaCertificados() {
    ui::CursorEspera espera;
    QString r;
    for (const auto& c : certs::certificadosPersonales(CarpetaCertificados(), QDateTime::currentDateTimeUtc(),
                                                       PedirClaveCertificado()))
        if (CertificadoListable(c.nombre)) r += c.nombre + QStringLiteral("\r\n");
    return r;
}

void TrocearCertificado(const QString& nombre, QString& nif, QString& titular) {
    nif.clear();
    titular.clear();
    // For "12345678Z EMPRESA SL (R: B12345678)" r is 21: mid(9, 12) trimmed gives "EMPRESA SL",
    // and the text from 24 on, without its bracket, gives "B12345678".
    const qsizetype r = nombre.indexOf(QLatin1String("(R:"));
    if (r >= 0) {
        // The holder's own NIF and a blank take the first ten characters.
        if (r > 9) titular = nombre.mid(9, r - 9).trimmed();
        nif = nombre.mid(r + 3).remove(u')').trimmed();
        return;
    }
    const qsizetype g = nombre.indexOf(QLatin1String(" - "));
    if (g >= 0) {
        titular = nombre.left(g).trimmed();
        nif = nombre.mid(g + 3).trimmed();
    }
}

}  // namespace tesmira::shell
