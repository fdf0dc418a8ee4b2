// A second user of a data folder, as a separate process, through the database
// layer:
//
//     tesmira_otro_usuario <database> <table> <column> <text value> <code>
//         changes one column of the rows of one taxpayer code and exits 0 once
//         it has committed;
//     tesmira_otro_usuario --repetir <veces> <pausa ms> <database> <table> <column> <value> <code>
//         the same change `veces` times, `pausa` apart; prints "fallos <n>"
//         and exits 0 only when every save committed;
//     tesmira_otro_usuario --abierto <folder>
//         holds the folder open as the program does (its lock shared, both
//         databases open), prints "abierto" and waits for its input to end;
//     tesmira_otro_usuario --exclusivo <folder>
//         exits 0 when it can take the folder's lock exclusively, 3 when
//         another instance has the folder open.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <QString>

#include "platform/db/basedatos.h"
#include "platform/db/cerrojo_carpeta.h"
#include "platform/db/error_bd.h"

namespace {

void cambiar(tesmira::db::Database& bd, char** a) {
    const QString tabla = QString::fromUtf8(a[1]);
    const QString columna = QString::fromUtf8(a[2]);
    bd.execute(QStringLiteral("UPDATE ") + bd.table(tabla) + QStringLiteral(" SET ") +
                   tesmira::db::Database::quote(columna) + QStringLiteral(" = ? WHERE Codigo = ?"),
               {QString::fromUtf8(a[3]), QString::fromUtf8(a[4])});
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tesmira::db;
    try {
        if (argc == 3 && std::strcmp(argv[1], "--abierto") == 0) {
            const QString carpeta = QString::fromLocal8Bit(argv[2]);
            FolderLock cerrojo(carpeta, FolderLock::Mode::Shared);
            Workspace ws;
            ws.openDatabase(carpeta + QStringLiteral("/GEN24.MDB"), QStringLiteral("gen"));
            ws.openDatabase(carpeta + QStringLiteral("/QOR24.MDB"), QStringLiteral("apl"));
            std::printf("abierto\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "--exclusivo") == 0) {
            try {
                FolderLock cerrojo(QString::fromLocal8Bit(argv[2]), FolderLock::Mode::Exclusive);
            } catch (const DbError& e) {
                return e.number() == err::kFileInUse ? 3 : 1;
            }
            return 0;
        }
        if (argc == 9 && std::strcmp(argv[1], "--repetir") == 0) {
            const int veces = std::atoi(argv[2]);
            const int pausa = std::atoi(argv[3]);
            Workspace ws;
            Database& bd = ws.openDatabase(QString::fromLocal8Bit(argv[4]), QStringLiteral("bd"));
            int fallos = 0;
            for (int i = 0; i < veces; ++i) {
                try {
                    cambiar(bd, argv + 4);
                } catch (const DbError& e) {
                    ++fallos;
                    std::fprintf(stderr, "%s\n", e.what());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
            }
            std::printf("fallos %d\n", fallos);
            return fallos == 0 ? 0 : 1;
        }
        if (argc != 6) {
            std::fprintf(stderr, "uso: %s base tabla columna valor codigo\n", argv[0]);
            return 2;
        }
        Workspace ws;
        Database& bd = ws.openDatabase(QString::fromLocal8Bit(argv[1]), QStringLiteral("bd"));
        cambiar(bd, argv + 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
