// A run killed with SIGKILL: a child process (this same test program) carries
// 50 codes and kills itself at a chosen point; afterwards every code is either
// complete and stamped or untouched, and last year's files are as they were.
#include <chrono>
#include <csignal>
#include <thread>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "dbtools/ejercicio_anterior.h"
#include "dbtools/traspaso_datos.h"
#include "platform/db/basedatos.h"
#include "shell/hogar_temporal.h"

using namespace tesmira;

namespace {

constexpr const char* kVariableHijo = "TESMIRA_TRASPASO_HIJO";

QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct Bases {
    db::Workspace ws;
    db::Database *gen, *apl, *genAnt, *aplAnt;
    explicit Bases(const QString& carpeta) {
        gen = &ws.openDatabase(carpeta + "GEN24.MDB", "gen");
        apl = &ws.openDatabase(carpeta + "QOR24.MDB", "apl");
        genAnt = &ws.openDatabase(carpeta + "GEN23.MDB", "genant", {.readOnly = true});
        aplAnt = &ws.openDatabase(carpeta + "QOR23.MDB", "aplant", {.readOnly = true});
    }
    qint64 cuenta(db::Database* bd, const char* tabla, const QString& codigo) {
        db::Recordset rs = bd->openRecordset("SELECT count(*) FROM " + bd->table(tabla) + " WHERE Codigo = ?", {codigo},
                                             db::RecordsetType::Snapshot);
        return rs.value(0).toInt();
    }
};

// Last year's files with `n` codes K00, K01 ... in the folder; the codes.
QStringList ejercicioAnterior(const QString& carpeta, int n) {
    QStringList codigos;
    for (int i = 0; i < n; ++i) codigos << QString("K%1").arg(i, 2, 10, QChar('0'));
    pruebas::crearEjercicioAnterior(carpeta, QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/", codigos);
    return codigos;
}

// This year's files, new from the templates.
void ejercicioNuevo(const QString& carpeta) {
    const QString plantillas = QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/";
    for (const char* f : {"GEN24.MDB", "QOR24.MDB"}) {
        QFile::remove(carpeta + f);
        QFile::copy(plantillas + "_" + f, carpeta + f);
        QFile::setPermissions(carpeta + f, QFile::ReadOwner | QFile::WriteOwner);
    }
}

}  // namespace

// The child's side: runs only when the parent asks for it.
TEST(TraspasoCorteHijo, Ejecutar) {
    const QStringList p = qEnvironmentVariable(kVariableHijo).split('|');
    if (p.size() != 3) GTEST_SKIP() << "run by TraspasoCorte";
    Bases b(p[0]);
    const QString punto = p[1];
    const int n = p[2].toInt();
    dbtools::MotorTraspaso motor({&b.ws, b.gen, b.apl, b.genAnt, b.aplAnt}, dbtools::ModoTraspaso::Todos);
    int tablas = 0;
    motor.puntoControl = [&](const QString&) {
        if (punto == "tabla" && ++tablas == n) std::raise(SIGKILL);
    };
    dbtools::EjecucionTraspaso e;
    e.codigosPorGrupo = 20;
    e.trasGrupo = [&](int hechos) {
        if (punto == "grupo" && hechos == n) std::raise(SIGKILL);
    };
    e.ejecutar(motor, b.ws, motor.Codigos("", "ZZZZZZZZZ"));
}

TEST(TraspasoCorte, CadaCodigoEnteroOIntacto) {
    if (qEnvironmentVariableIsSet(kVariableHijo)) GTEST_SKIP();
    QTemporaryDir dir;
    const QString carpeta = dir.path() + "/";
    const QStringList codigos = ejercicioAnterior(carpeta, 50);
    const QByteArray gen23 = huella(carpeta + "GEN23.MDB"), qor23 = huella(carpeta + "QOR23.MDB");

    struct Caso { const char* punto; int n; int sellados; };
    // 14 tables are carried per code, 17 with the first (the firm-wide ones):
    // table 400 falls inside the 29th code; group 40 ends after the 40th.
    for (const Caso caso : {Caso{"tabla", 400, 20}, Caso{"grupo", 40, 40}, Caso{"tabla", 3, 0}}) {
        SCOPED_TRACE(std::string(caso.punto) + " " + std::to_string(caso.n));
        ejercicioNuevo(carpeta);
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kVariableHijo, carpeta + "|" + caso.punto + "|" + QString::number(caso.n));
        hijo.setProcessEnvironment(env);
        hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TraspasoCorteHijo.*"});
        ASSERT_TRUE(hijo.waitForFinished(60000));
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);

        Bases b(carpeta);
        int sellados = 0;
        for (const QString& c : codigos) {
            const bool sellado = b.cuenta(b.apl, "CodigosTraspasados", c) == 1;
            sellados += sellado;
            const qint64 esperado = sellado ? 1 : 0;
            EXPECT_EQ(b.cuenta(b.gen, "Contribuyentes", c), esperado) << c.toStdString();
            EXPECT_EQ(b.cuenta(b.apl, "Iva", c), 4 * esperado) << c.toStdString();
            EXPECT_EQ(b.cuenta(b.apl, "Representantes", c), esperado) << c.toStdString();
            EXPECT_EQ(b.cuenta(b.apl, "Bienes Inversion", c), esperado) << c.toStdString();
            EXPECT_EQ(b.cuenta(b.apl, "Perceptores190", c), esperado) << c.toStdString();
        }
        EXPECT_EQ(sellados, caso.sellados);
        db::Recordset rs = b.apl->openRecordset("SELECT count(*) FROM " + b.apl->table("ASESORIA"), {},
                                                db::RecordsetType::Snapshot);
        EXPECT_EQ(rs.value(0).toInt(), sellados ? 1 : 0);
    }
    EXPECT_EQ(huella(carpeta + "GEN23.MDB"), gen23);
    EXPECT_EQ(huella(carpeta + "QOR23.MDB"), qor23);
}

// Another instance saves one row again and again while a roll-over runs: each
// save waits at most about one group of codes, never the whole run.
TEST(TraspasoTurno, OtroUsuarioGuardaDuranteElTraspaso) {
    if (qEnvironmentVariableIsSet(kVariableHijo)) GTEST_SKIP();
    QTemporaryDir dir;
    const QString carpeta = dir.path() + "/";
    ejercicioAnterior(carpeta, 80);
    ejercicioNuevo(carpeta);
    Bases b(carpeta);
    b.gen->execute("INSERT INTO gen.Contribuyentes (Codigo, Apellido1) VALUES ('OTRO', 'antes')");

    QProcess otro;
    otro.start(QStringLiteral(TESMIRA_OTRO_USUARIO), {"--repetir", "25", "120", carpeta + "GEN24.MDB", "Contribuyentes",
                                                     "Apellido1", "despues", "OTRO"});
    ASSERT_TRUE(otro.waitForStarted());
    dbtools::MotorTraspaso motor({&b.ws, b.gen, b.apl, b.genAnt, b.aplAnt}, dbtools::ModoTraspaso::Todos);
    // Each code holds the write lock a while, as a large taxpayer would.
    motor.puntoControl = [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
    dbtools::EjecucionTraspaso e;
    e.codigosPorGrupo = 5;
    const auto inicio = std::chrono::steady_clock::now();
    const dbtools::ResultadoTraspaso r = e.ejecutar(motor, b.ws, motor.Codigos("", "ZZZZZZZZZ"));
    const auto duracion = std::chrono::steady_clock::now() - inicio;
    ASSERT_TRUE(otro.waitForFinished(60000));
    // The run held the lock longer than a save waits for it.
    EXPECT_GT(duracion, std::chrono::milliseconds(2500));
    EXPECT_EQ(r.traspasados.size(), 80);
    EXPECT_EQ(otro.readAllStandardOutput().trimmed(), "fallos 0") << otro.readAllStandardError().toStdString();
    EXPECT_EQ(otro.exitCode(), 0);
    db::Recordset rs = b.gen->openRecordset("SELECT Apellido1 FROM gen.Contribuyentes WHERE Codigo = 'OTRO'", {},
                                            db::RecordsetType::Snapshot);
    EXPECT_EQ(rs.value(0).toString(), "despues");
}
