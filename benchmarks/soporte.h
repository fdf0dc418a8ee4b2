#pragma once
// Shared by the benchmark programs: the smoke-run switch, the program folder the
// build made, and a main with a QApplication on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QString>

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
