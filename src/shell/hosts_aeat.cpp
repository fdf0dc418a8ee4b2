/*
 * Reads server names from the ini file and lets through only a bare host with an optional port.
 * HostPlano checks a text silently; HostAEAT reads a setting, applies the default where there is
 * one, and tells the user when it has no host to give.
 */
#include "shell/hosts_aeat.h"

#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"

namespace tesmira::shell {

std::optional<QString> HostPlano(const QString& valor) {
    QString h = valor.trimmed();
    // Only one prefix is dropped; a second one fails below at its slashes.
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) h = h.mid(8);
    if (h.isEmpty()) return std::nullopt;
    for (const QChar c : h) {
        // Letters, digits, '.', '-' and one port separator; nothing that could
        // start a path, a login, a query or another scheme.
        const bool vale = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'-' || c == u':';
        if (!vale) return std::nullopt;
    }
    // All that follows the first colon must be a number from 1 to 65535: "a:8443" passes, while
    // ":443", "a:" and "a:1:2" are refused.
    const qsizetype dosPuntos = h.indexOf(u':');
    if (dosPuntos >= 0) {
        bool ok = false;
        const int puerto = h.mid(dosPuntos + 1).toInt(&ok);
        if (dosPuntos == 0 || !ok || puerto <= 0 || puerto > 65535) return std::nullopt;
    }
    return h;
}

std::optional<QString> HostAEAT(const char* clave) {
    const QString nombre = QString::fromLatin1(clave);
    const QString valor = LeerIni(FicheroIni, QString::fromLatin1(ini::kGeneral), nombre).trimmed();
    if (valor.isEmpty()) {
        if (nombre == QLatin1String(ini::kHostSedeElectronica)) return QString::fromLatin1(kSedePorDefecto);
        ui::informar(QStringLiteral("No se ha indicado el servidor de la AEAT en el ajuste ") + nombre +
                     QStringLiteral(" de [General]."));
        return std::nullopt;
    }
    std::optional<QString> host = HostPlano(valor);
    if (!host)
        ui::informar(QStringLiteral("El ajuste ") + nombre +
                     QStringLiteral(" de [General] no es un nombre de servidor válido; no se ha abierto ni enviado nada."));
    return host;
}

// Any other value, an empty one included, means false.
bool PresentacionEnPruebas() {
    return LeerIni(FicheroIni, QString::fromLatin1(ini::kGeneral), QString::fromLatin1(ini::kPresentacionEnPruebas))
               .trimmed() == QLatin1String("1");
}

}  // namespace tesmira::shell
