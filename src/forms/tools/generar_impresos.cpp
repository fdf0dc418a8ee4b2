// Build tool: the layouts of the tax forms from their sources.
//     generar_impresos <_LEGAL24.MDB> <carpeta 2024> <esquema.schema,...> [--direcciones=<tabla.tsv>] <modelo.txt>...
// Reads and checks every source, and the boxes of the address table against the
// layouts and the schema ties against their schemas (each fault named by file and line fails the build), then replaces the `Posiciones` and `Ayudas` rows of the reference
// database and draws every page picture of every layout period into the folder.
#include <cstdio>
#include <optional>

#include <QDir>
#include <QGuiApplication>

#include "forms/tools/esquema_xsd.h"
#include "forms/tools/fuente_impresos.h"

using namespace tesmira::forms::fuente;

int main(int argc, char** argv) {
    // Pictures are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "uso: generar_impresos <_LEGAL24.MDB> <carpeta> <esquema,...> [--direcciones=<tabla.tsv>] <modelo.txt>...\n");
        return 2;
    }
    try {
        const Columnas columnas = columnasDe(args[3].split(QLatin1Char(',')),
                                             {QStringLiteral("Contribuyentes"), QStringLiteral("Socios")});
        std::vector<ModeloFuente> modelos;
        QStringList errores;
        int primera = 4;
        std::optional<TablaDirecciones> direcciones;
        const QString opcion = QStringLiteral("--direcciones=");
        if (args[4].startsWith(opcion)) direcciones = leerDirecciones(args[primera++].mid(opcion.size()));
        for (int i = primera; i < args.size(); ++i) {
            ModeloFuente m = leerModelo(args[i]);
            errores << disponer(m) << comprobar(m, columnas) << comprobarEsquemas(m);
            for (const ModeloFuente& o : modelos)
                if (o.codigo == m.codigo) errores << args[i] + QStringLiteral(":1: el modelo %1 ya está en %2").arg(m.codigo, o.fichero);
            modelos.push_back(std::move(m));
        }
        if (direcciones) errores << comprobarDirecciones(modelos, *direcciones);
        if (!errores.isEmpty()) {
            for (const QString& e : errores) std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
        escribirFilas(modelos, args[1]);
        const QDir carpeta(args[2]);
        for (const ModeloFuente& m : modelos)
            for (const DisposicionFuente& d : m.disposiciones)
                for (const HojaFuente* h : m.hojasDe(d.periodo)) {
                    if (h->numero != h->primera) continue;  // the range's first picture serves it
                    const QString ruta = carpeta.filePath(nombrePagina(m, d.periodo, h->numero));
                    if (!dibujarPagina(m, d.periodo, *h).save(ruta, "JPG", 92)) {
                        std::fprintf(stderr, "generar_impresos: no se puede escribir %s\n", qPrintable(ruta));
                        return 1;
                    }
                }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
