/*
 * Builds a disposable data folder from the template databases and manages the workspace opened on
 * it. The constructor copies the files before opening anything, and failures throw, so a test
 * never runs on a half-made folder. Closing drops only the workspace, so the files can be opened
 * again.
 */
#include "datos_prueba.h"

#include <sys/stat.h>

#include <stdexcept>

#include <QDir>
#include <QFile>

namespace tesmira::pruebas {

namespace {

void copiar(const QString& de, const QString& a) {
    if (!QFile::copy(de, a)) throw std::runtime_error(("no se puede copiar la plantilla " + de).toStdString());
    ::chmod(QFile::encodeName(a).constData(), 0600);
}

}  // namespace

DatosPrueba::DatosPrueba(bool abrirAhora) {
    if (!dir_.isValid()) throw std::runtime_error("no hay carpeta temporal");
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
    copiar(plantilla(QStringLiteral("_GEN24.MDB")), rutaGen());
    copiar(plantilla(QStringLiteral("_QOR24.MDB")), rutaApl());
    if (abrirAhora) abrir();
}

DatosPrueba::~DatosPrueba() { cerrar(); }

QString DatosPrueba::carpeta() const { return dir_.path() + '/'; }

QString DatosPrueba::carpetaPrograma() {
    QString p = qEnvironmentVariable("TESMIRA_PROGRAMA");
    if (p.isEmpty()) p = QStringLiteral(TESMIRA_PROGRAMA_DIR);
    return QDir(p).absolutePath() + QStringLiteral("/2024/");
}

db::Workspace& DatosPrueba::ws() {
    // References from an earlier workspace do not survive cerrar() or abrir(); ask again after
    // either.
    if (!ws_) throw std::runtime_error("el espacio de trabajo está cerrado");
    return *ws_;
}

void DatosPrueba::abrir() {
    // Releases the previous workspace before the same files are opened again.
    cerrar();
    ws_ = std::make_unique<db::Workspace>();
    ws_->openDatabase(rutaGen(), QStringLiteral("gen"));
    ws_->openDatabase(rutaApl(), QStringLiteral("apl"));
    ws_->openDatabase(rutaLegal(), QStringLiteral("legal"), {.readOnly = true});
}

void DatosPrueba::cerrar() { ws_.reset(); }

}  // namespace tesmira::pruebas
