/*
 * Hands addresses, documents and folders to the desktop after deciding whether each may be opened.
 * abrirUrl sorts by scheme and sends file addresses on to abrirDocumento, so a local file meets
 * the same test by either way. abrirConElEscritorio makes no such test: its caller must have
 * applied the rules already.
 */
#include "platform/system/escritorio.h"

#include <memory>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "platform/system/procesos.h"

namespace tesmira::sistema {

namespace {

// Kinds a desktop handler may execute even without the executable bit.
bool esTipoEjecutable(const QString& ruta) {
    // Compared with the part after the last dot, in any case: "notes.txt.SH" counts as "sh".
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
    // Both names are tested because a link and its target can have different extensions: "a.pdf"
    // pointing to "b.sh" is refused, and so is "a.sh" pointing to "b.pdf".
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
        // A host would mean a file on another machine, which toLocalFile would turn into a network
        // path.
        if (!url.host().isEmpty()) return false;
        return abrirDocumento(url.toLocalFile());
    }
    return false;
}

bool abrirDocumento(const QString& ruta) {
    if (!esDocumentoAbrible(ruta)) return false;
    // Opens the resolved path, the one the test judged, rather than the link.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ruta).canonicalFilePath()));
}

void abrirConElEscritorio(const QString& ruta, std::function<void()> siFalla) {
    // Holds its own copy of siFalla, since the process signals arrive after this function has
    // returned. An empty siFalla is allowed.
    auto fallo = [siFalla] {
        if (siFalla) siFalla();
    };
    const QString abridor = resolverPrograma(QStringLiteral("xdg-open"));
    if (abridor.isEmpty()) return fallo();
    // The opener is watched, not detached: its exit status is the only word the
    // desktop gives that nothing opens the file.
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(abridor);
    p->setArguments({ruta});
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    auto reloj = std::make_shared<QElapsedTimer>();
    reloj->start();
    constexpr qint64 kPlazoFalloMs = 10000;
    // Ending with code 3 after 2000 ms reports a failure; the same code after 60000 ms does not,
    // as by then the opener may have been the handler itself.
    QObject::connect(p, &QProcess::finished, p, [p, reloj, fallo](int codigo, QProcess::ExitStatus estado) {
        if ((estado != QProcess::NormalExit || codigo != 0) && reloj->elapsed() < kPlazoFalloMs) fallo();
        p->deleteLater();
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [p, fallo](QProcess::ProcessError e) {
        // A process that fails to start never emits finished, so it is reported and deleted here.
        // Other errors are left to finished; handling a crash in both places would call siFalla
        // twice.
        if (e != QProcess::FailedToStart) return;
        fallo();
        p->deleteLater();
    });
    p->start();
}

bool abrirCarpeta(const QString& ruta) {
    const QFileInfo fi(ruta);
    if (ruta.isEmpty() || !fi.isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.canonicalFilePath()));
}

}  // namespace tesmira::sistema
