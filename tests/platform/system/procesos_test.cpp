/*
 * Exercises running other programs: waiting for their exit code under a limit, collecting their
 * output, starting them without waiting and deciding which names may run at all. Many children are
 * /bin/sh scripts given with -c; the argument after the script fills $0, so the next one is "$1".
 * Outcomes are checked in the returned result, or in files that the child writes and leer fetches.
 */
#include "platform/system/procesos.h"

#include <csignal>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tesmira::sistema;

namespace {

// A file that cannot be opened gives an empty array, which toInt turns into 0.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Polls for a file written by a detached child; bounded so a fault fails instead of hanging.
bool esperarFichero(const QString& ruta) {
    // At most 500 waits of 10 ms, about 5 seconds. The size is checked too, because the shell's
    // redirection creates the file before echo has written to it.
    for (int i = 0; i < 500 && !(QFileInfo::exists(ruta) && QFileInfo(ruta).size() > 0); ++i)
        QThread::msleep(10);
    return QFileInfo::exists(ruta);
}

}  // namespace

TEST(Procesos, CodigoDeSalida) {
    struct Caso { const char* orden; int codigo; };
    // 255 is the largest exit status, since only eight bits reach the parent.
    const Caso casos[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}};
    for (const auto& c : casos) {
        auto r = ejecutarYEsperar("/bin/sh", {"-c", c.orden});
        EXPECT_TRUE(r.iniciado);
        EXPECT_TRUE(r.terminado);
        EXPECT_FALSE(r.agotado);
        EXPECT_EQ(r.codigo, c.codigo) << c.orden;
    }
}

TEST(Procesos, AgotarElLimiteMataAlPrograma) {
    QTemporaryDir dir;
    const QString pid = dir.path() + "/pid";
    // exec replaces the shell with sleep under the same process id, so the id written to the file
    // is that of the process to be killed. The limit of 1000 ms leaves the shell time to write it.
    auto r = ejecutarYEsperar("/bin/sh", {"-c", "echo $$ > \"$1\"; exec sleep 30", "sh", pid}, 1000);
    EXPECT_TRUE(r.iniciado);
    EXPECT_TRUE(r.agotado);
    EXPECT_FALSE(r.terminado);
    const pid_t hijo = leer(pid).trimmed().toInt();
    // Must stop here on 0: kill with process id 0 would address the test's own process group.
    ASSERT_GT(hijo, 0);
    // Signal 0 only asks whether the process exists. ESRCH means it is dead and also collected, as
    // a zombie would still be found.
    EXPECT_EQ(::kill(hijo, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Procesos, LeerLaSalida) {
    // Starts with content to show that the output replaces it instead of being appended.
    QByteArray salida("previa");
    auto r = ejecutarYLeerSalida("/bin/sh", {"-c", "printf 'linea 1\\nlinea 2\\n'; exit 2"}, salida);
    EXPECT_TRUE(r.terminado);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(salida, "linea 1\nlinea 2\n");
    // A bare "sh" is not started, and salida is emptied even so.
    EXPECT_FALSE(ejecutarYLeerSalida("sh", {"-c", "echo x"}, salida).iniciado);
    EXPECT_EQ(salida, "");
}

TEST(Procesos, LosArgumentosNoPasanPorUnaShell) {
    QTemporaryDir dir;
    const QString salida = dir.path() + "/salida";
    // Any shell parsing of this text would split it, or run touch and leave a file X in the
    // current folder.
    const QString raro = QString::fromUtf8("a b; $(touch X) `id` 'ñ'\"");
    auto r = ejecutarYEsperar("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", raro, salida});
    ASSERT_TRUE(r.terminado);
    EXPECT_EQ(QString::fromUtf8(leer(salida)), raro);
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/X"));
}

TEST(Procesos, ProgramasRechazados) {
    QTemporaryDir dir;
    const QString noEjecutable = dir.path() + "/datos.sh";
    {
        QFile f(noEjecutable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
    }
    // Bare and relative names, a missing file, one without execute permission, a folder and an
    // empty name are refused alike by all three functions.
    for (const QString& p : {QString("sh"), QString("./sh"), QString("bin/sh"), dir.path() + "/no-existe",
                             noEjecutable, dir.path(), QString()}) {
        EXPECT_EQ(resolverPrograma(p), "") << p.toStdString();
        EXPECT_FALSE(ejecutarYEsperar(p, {}).iniciado) << p.toStdString();
        EXPECT_EQ(iniciarPrograma(p, {}), 0) << p.toStdString();
    }
}

TEST(Procesos, AyudantesDelEscritorioPorElPath) {
    QTemporaryDir dir;
    const QString falso = dir.path() + "/xdg-open";
    {
        // The inner scope closes the script before it is run: Linux refuses to execute a file
        // still open for writing.
        QFile f(falso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 7\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A decoy: an executable called sh is on the PATH, yet resolving "sh" must still give nothing,
    // while xdg-open is found there.
    QFile::copy("/bin/true", dir.path() + "/sh");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()));
    EXPECT_EQ(resolverPrograma("xdg-open"), falso);
    EXPECT_EQ(ejecutarYEsperar("xdg-open", {"https://example.org/"}).codigo, 7);
    EXPECT_EQ(resolverPrograma("sh"), "");
    qputenv("PATH", path);
}

TEST(Procesos, IniciarSinEsperar) {
    QTemporaryDir dir;
    const QString salida = dir.path() + "/hecho";
    const qint64 pid = iniciarPrograma("/bin/sh", {"-c", "echo $$ > \"$1\"", "sh", salida}, true);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(esperarFichero(salida));
}

TEST(Procesos, EsperarEnUnaCarpetaLeyendoLosErrores) {
    QTemporaryDir dir;
    QByteArray salida;
    OpcionesEspera o;
    o.carpeta = dir.path();
    o.conErrores = true;
    auto r = ejecutarYEsperar("/bin/sh", {"-c", "pwd; echo aviso >&2"}, o, &salida);
    EXPECT_TRUE(r.terminado);
    // Compared in canonical form because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(salida, QFileInfo(dir.path()).canonicalFilePath().toUtf8() + "\naviso\n");
    // Without conErrores standard error is not kept.
    o.conErrores = false;
    ejecutarYEsperar("/bin/sh", {"-c", "echo solo >&2"}, o, &salida);
    EXPECT_EQ(salida, "");
}

TEST(Procesos, EsperarPintandoRespetaElLimite) {
    OpcionesEspera o;
    o.pintar = true;
    o.limiteMs = 300;
    auto r = ejecutarYEsperar("/bin/sh", {"-c", "exec sleep 30"}, o);
    EXPECT_TRUE(r.agotado);
    EXPECT_FALSE(r.terminado);
    // A limit of 0 does not expire at once: the program still runs to its end and its code is
    // returned.
    o.limiteMs = 0;
    r = ejecutarYEsperar("/bin/sh", {"-c", "exit 4"}, o);
    EXPECT_TRUE(r.terminado);
    EXPECT_EQ(r.codigo, 4);
}
