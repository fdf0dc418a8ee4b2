#include "platform/system/escritorio.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace tesmira::sistema {

namespace {

// Kinds a desktop handler may execute even without the executable bit.
bool esTipoEjecutable(const QString& ruta) {
    static const QStringList extensiones{
        "desktop", "jar", "exe", "com", "bat", "cmd", "msi", "scr", "pif", "vbs", "js", "ps1",
        "sh", "bash", "py", "pl", "run", "bin", "appimage", "flatpakref", "deb", "rpm"};
    return extensiones.contains(QFileInfo(ruta).suffix(), Qt::CaseInsensitive);
}

}  // namespace

bool esDocumentoAbrible(const QString& ruta) {
    if (ruta.isEmpty()) return false;
    // Judged on what the path finally names, after every link.
    const QString destino = QFileInfo(ruta).canonicalFilePath();
    if (destino.isEmpty()) return false;
    const QFileInfo real(destino);
    if (!real.isFile()) return false;
    const auto ejecucion = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ExeUser;
    if (real.permissions() & ejecucion) return false;
    return !esTipoEjecutable(ruta) && !esTipoEjecutable(destino);
}

bool abrirUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString esquema = url.scheme().toLower();
    if (esquema == "https" || esquema == "http") {
        if (url.host().isEmpty()) return false;
        return QDesktopServices::openUrl(url);
    }
    if (esquema == "mailto") return QDesktopServices::openUrl(url);
    if (esquema == "file") {
        if (!url.host().isEmpty()) return false;
        return abrirDocumento(url.toLocalFile());
    }
    return false;
}

bool abrirDocumento(const QString& ruta) {
    if (!esDocumentoAbrible(ruta)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ruta).canonicalFilePath()));
}

bool abrirCarpeta(const QString& ruta) {
    const QFileInfo fi(ruta);
    if (ruta.isEmpty() || !fi.isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.canonicalFilePath()));
}

}  // namespace tesmira::sistema
