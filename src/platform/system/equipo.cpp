/*
 * Answers questions about the machine by asking Qt and the password database afresh on each call,
 * with a fixed fallback value when there is no answer.
 */
#include "platform/system/equipo.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>

namespace tesmira::sistema {

double espacioLibre(const QString& ruta) {
    if (ruta.isEmpty()) return -1;
    QString actual = QDir::cleanPath(QDir(ruta).absolutePath());
    // Climbs until something exists: for "/data/a/b" with only "/data" present, the answer is that
    // of "/data". A path that is its own parent ends the climb.
    while (!QFileInfo::exists(actual)) {
        const QString padre = QFileInfo(actual).absolutePath();
        if (padre == actual) return -1;
        actual = padre;
    }
    QStorageInfo info(actual);
    if (!info.isValid() || !info.isReady()) return -1;
    const qint64 libres = info.bytesAvailable();
    return libres < 0 ? -1 : static_cast<double>(libres);
}

QString nombreMaquina() { return QSysInfo::machineHostName().trimmed(); }

QString nombreUsuario() {
    QString u = qEnvironmentVariable("USER").trimmed();
    if (!u.isEmpty()) return u;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name).trimmed();
    return QString();
}

VersionSistema versionSistema() {
    // Anchored at the start and needing two numbers, so a version text without a "number.number"
    // beginning gives 0 and 0.
    static const QRegularExpression patron(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const auto m = patron.match(QSysInfo::kernelVersion());
    if (!m.hasMatch()) return {};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

}  // namespace tesmira::sistema
