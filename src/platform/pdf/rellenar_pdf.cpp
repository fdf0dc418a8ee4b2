/*
 * Fills a PDF form by running pdftk with a time limit and judging the result by its exit code and
 * by the file it leaves. Each failure goes through one lambda, which stores a Spanish message when
 * the caller gave an `error` and returns false.
 */
#include "platform/pdf/rellenar_pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/system/procesos.h"

namespace tesmira::pdf {

namespace {
constexpr int kLimiteMs = 120000;
}

QString programaRelleno() {
    const QString ruta = QStandardPaths::findExecutable(QStringLiteral("pdftk"));
    return ruta.isEmpty() ? QString() : sistema::resolverPrograma(ruta);
}

bool RellenarFormulario(const QString& enBlanco, const QString& xfdf, const QString& relleno, QString* error) {
    auto fallo = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    const QString programa = programaRelleno();
    if (programa.isEmpty()) return fallo(QStringLiteral("No está instalado el programa que rellena los formularios PDF."));
    // An old output goes first, since the isFile() test below could not tell it from a new one.
    QFile::remove(relleno);
    const sistema::ResultadoEspera r = sistema::ejecutarYEsperar(
        programa, {enBlanco, QStringLiteral("fill_form"), xfdf, QStringLiteral("output"), relleno}, kLimiteMs);
    if (!r.iniciado) return fallo(QStringLiteral("No se pudo iniciar el programa que rellena los formularios PDF."));
    if (!r.terminado || r.codigo != 0 || !QFileInfo(relleno).isFile())
        return fallo(QStringLiteral("No se pudo rellenar el formulario PDF."));
    return true;
}

}  // namespace tesmira::pdf
