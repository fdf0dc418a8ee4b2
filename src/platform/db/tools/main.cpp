// Build tool: writes a database file from a schema source.
//     generar_plantillas <fuente.schema> <destino.MDB>
//     generar_plantillas <fuente.schema> <destino.MDB> <copia.schema> <Tabla,Tabla...>
// The second form keeps the rows of the named tables that were entered into an
// existing destination file since it was built: <copia.schema> is the copy of
// the source the destination was last built from, written again after each run.
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/db/fuente_esquema.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "uso: generar_plantillas <fuente.schema> <destino.MDB> [<copia.schema> <Tabla,...>]\n");
        return 2;
    }
    try {
        const tesmira::db::FuenteEsquema fuente = tesmira::db::leerFuenteEsquema(args[1]);
        if (args.size() == 3) {
            tesmira::db::generarBaseDatos(fuente, args[2]);
            return 0;
        }
        const QString copia = args[3];
        std::unique_ptr<tesmira::db::FuenteEsquema> anterior;
        if (QFileInfo::exists(copia))
            anterior = std::make_unique<tesmira::db::FuenteEsquema>(tesmira::db::leerFuenteEsquema(copia));
        tesmira::db::regenerarConservando(fuente, anterior.get(), args[2], args[4].split(QLatin1Char(',')));
        QFile::remove(copia);
        if (!QFile::copy(args[1], copia)) {
            std::fprintf(stderr, "generar_plantillas: no se puede copiar la fuente a %s\n", qPrintable(copia));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generar_plantillas: %s\n", e.what());
        return 1;
    }
    return 0;
}
