#include "platform/system/procesos.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tesmira::sistema {

namespace {

const QStringList& ayudantesDelEscritorio() {
    static const QStringList nombres{QStringLiteral("xdg-open"), QStringLiteral("xdg-email")};
    return nombres;
}

}  // namespace

QString resolverPrograma(const QString& programa) {
    if (programa.isEmpty()) return QString();
    if (QDir::isAbsolutePath(programa)) {
        const QFileInfo fi(programa);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    if (!ayudantesDelEscritorio().contains(programa)) return QString();
    return QStandardPaths::findExecutable(programa);
}

qint64 iniciarPrograma(const QString& programa, const QStringList& argumentos, bool /*oculto*/) {
    const QString ruta = resolverPrograma(programa);
    if (ruta.isEmpty()) return 0;
    QProcess p;
    p.setProgram(ruta);
    p.setArguments(argumentos);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid)) return 0;
    return pid;
}

namespace {

// Runs to the end or to the limit (then kills); stdout kept in `salida` when given.
ResultadoEspera ejecutar(const QString& programa, const QStringList& argumentos, int limiteMs,
                         QByteArray* salida) {
    ResultadoEspera r;
    const QString ruta = resolverPrograma(programa);
    if (ruta.isEmpty()) return r;
    QProcess p;
    p.setProgram(ruta);
    p.setArguments(argumentos);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!salida) p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1)) return r;
    r.iniciado = true;
    if (!p.waitForFinished(limiteMs > 0 ? limiteMs : -1)) {
        if (p.state() != QProcess::NotRunning) {
            r.agotado = true;
            p.kill();
            p.waitForFinished(-1);
        }
        return r;
    }
    r.terminado = true;
    if (salida) *salida = p.readAllStandardOutput();
    if (p.exitStatus() == QProcess::NormalExit) r.codigo = p.exitCode();
    return r;
}

}  // namespace

ResultadoEspera ejecutarYEsperar(const QString& programa, const QStringList& argumentos, int limiteMs,
                                 bool /*oculto*/) {
    return ejecutar(programa, argumentos, limiteMs, nullptr);
}

ResultadoEspera ejecutarYLeerSalida(const QString& programa, const QStringList& argumentos,
                                    QByteArray& salida, int limiteMs) {
    salida.clear();
    return ejecutar(programa, argumentos, limiteMs, &salida);
}

}  // namespace tesmira::sistema
