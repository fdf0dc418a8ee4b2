// A second user of a data folder, as a separate process: changes one column of
// the rows of one taxpayer code in a database, through the database layer, and
// exits 0 once it has committed.
//
//     tesmira_otro_usuario <database> <table> <column> <text value> <code>
#include <cstdio>

#include <QString>

#include "platform/db/basedatos.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "uso: %s base tabla columna valor codigo\n", argv[0]);
        return 2;
    }
    try {
        tesmira::db::Workspace ws;
        tesmira::db::Database& bd = ws.openDatabase(QString::fromLocal8Bit(argv[1]), QStringLiteral("bd"));
        const QString tabla = QString::fromUtf8(argv[2]);
        const QString columna = QString::fromUtf8(argv[3]);
        bd.execute(QStringLiteral("UPDATE ") + bd.table(tabla) + QStringLiteral(" SET ") +
                       tesmira::db::Database::quote(columna) + QStringLiteral(" = ? WHERE Codigo = ?"),
                   {QString::fromUtf8(argv[4]), QString::fromUtf8(argv[5])});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
