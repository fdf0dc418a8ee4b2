/*
 * Starts outside programs, either detached or with a wait that can be bounded. Each route first
 * passes the name through resolverPrograma, and an empty path stops it before a process exists.
 * The waiting functions reduce their arguments to an OpcionesEspera and meet in ejecutar, which
 * alone waits, kills and collects output. No state is kept between calls: a run is judged from its
 * ResultadoEspera.
 */
#include "platform/system/procesos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    // Relative paths such as "bin/tool" end here too: they are not absolute and match no listed
    // name, so the working folder has no say in what runs.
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
// Waits in short steps, handling paint and timer events between them.
bool esperarPintando(QProcess& p, int limiteMs) {
    QElapsedTimer reloj;
    reloj.start();
    while (!p.waitForFinished(50)) {
        // waitForFinished also returns false for a process that has already ended; without this
        // test a wait with no limit would loop for good.
        if (p.state() == QProcess::NotRunning) return true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The limit is looked at once per step, so it can be overrun: 120 ms is noticed after the
        // third step, at about 150.
        if (limiteMs > 0 && reloj.elapsed() >= limiteMs) return false;
    }
    return true;
}

ResultadoEspera ejecutar(const QString& programa, const QStringList& argumentos, const OpcionesEspera& o,
                         QByteArray* salida) {
    ResultadoEspera r;
    const QString ruta = resolverPrograma(programa);
    if (ruta.isEmpty()) return r;
    const int limiteMs = o.limiteMs;
    QProcess p;
    p.setProgram(ruta);
    p.setArguments(argumentos);
    if (!o.carpeta.isEmpty()) p.setWorkingDirectory(o.carpeta);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!salida) p.setStandardOutputFile(QProcess::nullDevice());
    if (salida && o.conErrores) p.setProcessChannelMode(QProcess::MergedChannels);
    else p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1)) return r;
    r.iniciado = true;
    const bool fin = o.pintar ? esperarPintando(p, limiteMs) : p.waitForFinished(limiteMs > 0 ? limiteMs : -1);
    if (!fin) {
        // A failed wait counts as a time-out only while the program still runs. The wait after
        // kill() lets it be gone before `p` is destroyed; its partial output is not copied.
        if (p.state() != QProcess::NotRunning) {
            r.agotado = true;
            p.kill();
            p.waitForFinished(-1);
        }
        return r;
    }
    r.terminado = true;
    if (salida) *salida = p.readAllStandardOutput();
    // A crashed program has terminado true yet keeps codigo at -1.
    if (p.exitStatus() == QProcess::NormalExit) r.codigo = p.exitCode();
    return r;
}

}  // namespace

ResultadoEspera ejecutarYEsperar(const QString& programa, const QStringList& argumentos, int limiteMs,
                                 bool /*oculto*/) {
    return ejecutar(programa, argumentos, [&] { OpcionesEspera o; o.limiteMs = limiteMs; return o; }(), nullptr);
}

ResultadoEspera ejecutarYEsperar(const QString& programa, const QStringList& argumentos,
                                 const OpcionesEspera& opciones, QByteArray* salida) {
    // Cleared first so that a refused, failed or timed-out run leaves no bytes of an earlier one.
    if (salida) salida->clear();
    return ejecutar(programa, argumentos, opciones, salida);
}

ResultadoEspera ejecutarYLeerSalida(const QString& programa, const QStringList& argumentos,
                                    QByteArray& salida, int limiteMs) {
    salida.clear();
    return ejecutar(programa, argumentos, [&] { OpcionesEspera o; o.limiteMs = limiteMs; return o; }(), &salida);
}

}  // namespace tesmira::sistema
