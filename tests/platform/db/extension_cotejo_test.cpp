// The collation extension of the program folder, loaded by the sqlite3 shell
// over a year database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/db/cotejo.h"
#include "platform/db/mantenimiento.h"

using namespace tesmira::db;

namespace {

// Drives the sqlite3 command-line shell as a child process over a copy of the year template and
// compares what it prints with and without the loadable collation. The rows are first inserted in
// this process, with the collation registered on the connection, and then the shell runs twice on
// the same file: bare, and after a `.load`. Each run returns both output streams and the exit
// code, which stays -1 if the shell could not be started. At the end the program's own integrity
// check reads the file that the shell has written.
struct Salida {
    QString out, err;
    int codigo = -1;
};

// The sqlite3 shell over `ruta`, reading `ordenes` from its input.
Salida shell(const QString& ruta, const QString& ordenes) {
    Salida s;
    const QString programa = QStandardPaths::findExecutable("sqlite3");
    if (programa.isEmpty()) {
        ADD_FAILURE() << "sqlite3 shell not installed (scripts/install-deps.sh)";
        return s;
    }
    QProcess p;
    p.start(programa, {"-batch", ruta});
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "sqlite3 did not start";
        return s;
    }
    p.write(ordenes.toUtf8());
    // End of input is what makes the shell finish; with the channel open it would wait for more
    // orders until the 30 seconds below ran out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    s.codigo = p.exitCode();
    return s;
}

TEST(ExtensionCotejo, ElShellAbreUnaBaseDelEjercicioConLaExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.path() + "/GEN24.MDB";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/_GEN24.MDB", ruta));
    // QFile::copy carries the permissions over, so a read-only template would give a copy that
    // refuses the inserts.
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
        registerCollation(db);
        const char* filas =
            "INSERT INTO Contribuyentes (Codigo, Apellido1) VALUES ('1', 'Oso'), ('2', 'ñu'), ('3', 'Nube'),"
            " ('4', 'nuez'), ('5', 'Ábalos'), ('6', 'abad');";
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, filas, nullptr, nullptr, &msg), SQLITE_OK) << msg;
        sqlite3_close(db);
    }
    const QString orden = "SELECT Apellido1 FROM Contribuyentes ORDER BY Apellido1;\n";

    // Without it the shell cannot even sort.
    const Salida sin = shell(ruta, orden);
    EXPECT_TRUE(sin.err.contains("no such collation sequence: ES_CI")) << sin.err.toStdString();
    EXPECT_TRUE(sin.out.isEmpty());

    // No suffix is given: SQLite's loader also tries the name with the platform's library suffix.
    const QString extension = QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/cotejo";
    const Salida con = shell(ruta, ".load '" + extension + "'\n"
                                   "pragma integrity_check;\n" + orden +
                                   "UPDATE Contribuyentes SET Nombre = 'Eva' WHERE Apellido1 = 'NUBE';\n"
                                   "SELECT changes();\n"
                                   "REINDEX;\n");
    // Expected output in order: `ok` from the integrity check, the six sorted names, and 1 from
    // changes(), because 'NUBE' equals only 'Nube' when case is ignored.
    EXPECT_TRUE(con.err.isEmpty()) << con.err.toStdString();
    EXPECT_EQ(con.codigo, 0);
    // Case ignored, accents after the bare letter, ñ after every n.
    EXPECT_EQ(con.out, "ok\nabad\nÁbalos\nNube\nnuez\nñu\nOso\n1\n");
    // The indexes the shell rebuilt keep the program's order.
    EXPECT_TRUE(integrityCheck(ruta).ok) << integrityCheck(ruta).messages.join('\n').toStdString();
}

}  // namespace
