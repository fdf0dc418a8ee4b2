// Build tool: the telematic layout files from their readable sources.
//     generar_disenos_pdf <carpeta de impresos> <carpeta 2024> <diseno.txt>...
// Each source is resolved against its model's form source (box lines take their
// positions from the cells' ties), checked, encoded and written as "<model>_Pdf" into
// the folder; any fault is printed with file and line and fails the build.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "forms/tools/fuente_disenos.h"
#include "output/diseno_pdf.h"
#include "platform/text/codec.h"

using namespace tesmira::forms::fuente;

int main(int argc, char** argv) {
    // The forms are laid out as their pictures are: the captions are measured.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "uso: generar_disenos_pdf <carpeta de impresos> <carpeta 2024> <diseno.txt>...\n");
        return 2;
    }
    const QDir impresos(args[1]);
    const QDir carpeta(args[2]);
    int fallos = 0;
    for (int i = 3; i < args.size(); ++i) {
        try {
            QFile f(args[i]);
            if (!f.open(QIODevice::ReadOnly)) throw ErrorFuente(args[i] + QStringLiteral(":1: no se puede leer"));
            const QString texto = QString::fromUtf8(f.readAll());
            const QString modelo = modeloDeDiseno(texto, args[i]);
            ModeloFuente impreso = leerModelo(impresos.filePath(modelo + QStringLiteral(".txt")));
            disponer(impreso);
            const FuenteDiseno d = analizarDiseno(texto, args[i], impreso);
            QString error;
            const auto codificado = tesmira::output::CodificarDisenoPdf(textoDiseno(d), &error);
            if (!codificado) throw ErrorFuente(args[i] + QStringLiteral(":1: ") + error);
            QFile salida(carpeta.filePath(d.salida));
            if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                salida.write(tesmira::texto::aWindows1252(*codificado)) < 0)
                throw ErrorFuente(salida.fileName() + QStringLiteral(":1: no se puede escribir"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++fallos;
        }
    }
    return fallos == 0 ? 0 : 1;
}
