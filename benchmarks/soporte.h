#pragma once
// Shared by the benchmark programs: the smoke-run switch, the program folder the
// build made, and a main with a QApplication on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <QString>

#include "platform/db/basedatos.h"

namespace tesmira::bench {

// CTest's smoke run sets TESMIRA_SMOKE=1: keep the data small then.
inline bool humo() { return qEnvironmentVariableIntValue("TESMIRA_SMOKE") == 1; }

// ".../programa/2024/": from TESMIRA_PROGRAMA, else beside the build's benchmarks folder.
inline QString carpetaPrograma() {
    QString p = qEnvironmentVariable("TESMIRA_PROGRAMA");
    if (p.isEmpty())
        p = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -3) +
            QStringLiteral("/programa");
    return p + QStringLiteral("/2024/");
}

// Copies the template "_" + nombre of the program folder to carpeta/nombre (0600)
// and answers its path; throws when the build made no template.
inline QString copiarPlantilla(const QString& nombre, const QString& carpeta) {
    const QString origen = carpetaPrograma() + QLatin1Char('_') + nombre;
    const QString ruta = carpeta + QLatin1Char('/') + nombre;
    if (!QFile::copy(origen, ruta)) throw std::runtime_error("no template at " + origen.toStdString());
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    return ruta;
}

// A new scratch database carpeta/ZebTemp.MDB in ws, opened as the program opens its own.
inline db::Database& abrirBorrador(db::Workspace& ws, const QString& carpeta) {
    const QString ruta = carpeta + QStringLiteral("/ZebTemp.MDB");
    db::Workspace::createDatabase(ruta);
    db::OpenOptions borrador;
    borrador.scratch = true;
    return ws.openDatabase(ruta, QStringLiteral("tmp"), borrador);
}

inline int ejecutar(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tesmira::bench
