#pragma once
// The agency's record designs as extracted into tests/fixtures/aeat-2024/: the tables
// of one extraction file by record heading and field number, the second source the
// layout tests check positions and kinds against.
#include <map>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace tesmira::pruebas {

// A part of a field the design subdivides ("81 SIGNO ...", "82-94 PERCEPCIÓN ÍNTEGRA ...").
struct ParteDiseno {
    int posicion = 0;
    int longitud = 0;
    QString texto;
};

struct CampoDiseno {
    int posicion = 0;
    int longitud = 0;
    QString tipo;
    QString descripcion;
    std::vector<ParteDiseno> partes;
};

// record heading -> Nº -> field, from the tables of one extraction file.
using TablasDiseno = std::map<QString, std::map<int, CampoDiseno>>;

inline TablasDiseno leerExtraccion(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    TablasDiseno r;
    QString registro;
    int columnaDescripcion = 4;  // from the table's heading row
    qsizetype columnasCabecera = 0;
    static const QRegularExpression fila(QStringLiteral("^\\s*(\\d+)\\s*\\|\\s*(\\d+)\\s*\\|\\s*(\\d+)\\s*\\|"));
    static const QRegularExpression fin(QStringLiteral("^\\s*(\\d+\\s*\\||#|Nota|TOTAL|\\|\\s*TOTAL)"));
    const QStringList todas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < todas.size(); ++i) {
        QString l = todas[i];
        if (l.startsWith(QStringLiteral("Nº"))) columnasCabecera = l.split(QLatin1Char('|')).size();
        // A row whose cells go on over the next lines.
        if (fila.match(l).hasMatch())
            while (l.split(QLatin1Char('|')).size() < columnasCabecera && i + 1 < todas.size() &&
                   !todas[i + 1].trimmed().isEmpty() && !fin.match(todas[i + 1]).hasMatch())
                l += QLatin1Char(' ') + todas[++i].trimmed();
        if (l.startsWith(QLatin1String("# "))) {
            registro = l.mid(2).trimmed();
            continue;
        }
        const QStringList columnas = l.split(QLatin1Char('|'));
        if (l.startsWith(QStringLiteral("Nº"))) {
            for (int i = 0; i < columnas.size(); ++i)
                if (columnas[i].trimmed().startsWith(QStringLiteral("Descripci"))) columnaDescripcion = i;
            continue;
        }
        const auto m = fila.match(l);
        if (!m.hasMatch() || registro.isEmpty() || columnas.size() <= columnaDescripcion) continue;
        r[registro][m.captured(1).toInt()] = {m.captured(2).toInt(), m.captured(3).toInt(), columnas[3].trimmed(),
                                               columnas[columnaDescripcion].trimmed(), {}};
    }
    return r;
}

}  // namespace tesmira::pruebas
