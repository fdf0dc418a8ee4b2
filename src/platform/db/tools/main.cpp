// Build tool: writes a database file from a schema source.
//     generar_plantillas <fuente.schema> <destino.MDB>
#include <cstdio>

#include <QCoreApplication>

#include "platform/db/fuente_esquema.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "uso: generar_plantillas <fuente.schema> <destino.MDB>\n");
        return 2;
    }
    try {
        tesmira::db::generarBaseDatos(tesmira::db::leerFuenteEsquema(args[1]), args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generar_plantillas: %s\n", e.what());
        return 1;
    }
    return 0;
}
