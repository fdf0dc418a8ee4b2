/*
 * Writes taxpayer codes out as one file each, and supplies the folder, free-space and message
 * helpers that go with it. TraspasoMdbAsc drives the run: it splits the list, checks the name, the
 * space and the folder for each code, asks about an existing file when told to, and hands an open
 * QSaveFile to EscribirFicheroTraspaso. The source databases are the shared handles shell::DbGen
 * and shell::DbApl, which have to be open before the call. A text that cannot be carried drops its
 * own code and the loop goes on; other exceptions end the run at one reporting point.
 */
#include "dbtools/traspaso_codigos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include "dbtools/fichero_traspaso.h"
#include "platform/text/formato.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

QString RutaTraspasos() {
    const QString c = shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                     QStringLiteral("PathTraspasos"))
                          .trimmed();
    return shell::ConBarraFinal(c.isEmpty() ? shell::DirectorioSistema() + QStringLiteral("QOR/") : c);
}

QString CarpetaTraspasos() {
    const QString c = RutaTraspasos();
    if (!QFileInfo(c).isDir() && !shell::CrearDirectorio(c)) return {};
    return c;
}

QString PuntoMontaje(const QString& carpeta) {
    QString actual = QDir::cleanPath(QDir(carpeta).absolutePath());
    // A folder still to be created belongs to no volume yet, so the path climbs until something
    // exists: with "/mnt/usb" present, "/mnt/usb/a/b" climbs twice. The root is its own parent,
    // which is what ends the loop if nothing is found.
    while (!QFileInfo::exists(actual)) {
        const QString padre = QFileInfo(actual).absolutePath();
        if (padre == actual) break;
        actual = padre;
    }
    const QStorageInfo info(actual);
    return info.isValid() ? info.rootPath() : actual;
}

QString MensajeSinEspacio(const QString& carpeta, double libre) {
    return QStringLiteral("No hay suficiente espacio libre en la unidad '") + carpeta +
           QStringLiteral("' para continuar el traspaso de códigos.\r\rEl espacio libre en el disco es sólo de ") +
           texto::formatear(libre < 0 ? 0.0 : libre, QStringLiteral("#,##0")) + QStringLiteral(" bytes.");
}

bool PedirNuevoDisco(const QString& raiz, double libre) {
    ui::informar(MensajeSinEspacio(raiz, libre));
    return false;
}

QString MensajeFinal(const QStringList& noHechos, const QString& hecho) {
    if (noHechos.isEmpty()) return QStringLiteral("El proceso ha finalizado correctamente.");
    return QStringLiteral("El proceso ha finalizado.\r\rNo se han ") + hecho + QStringLiteral(" los códigos: ") +
           noHechos.join(QStringLiteral(", "));
}

bool TraspasoMdbAsc(const QString& codigos, const QString& carpetaDada, int avisar, int mensaje,
                    const std::function<void(const QString&)>& progreso) {
    const QString ventana = QString::fromLatin1(kVentanaTraspasarCodigos);
    auto mostrar = [&](const QString& t) {
        if (progreso) progreso(t);
    };
    const QString carpeta = shell::ConBarraFinal(carpetaDada);
    QStringList lista;
    shell::TrocearTexto(codigos, QLatin1Char('|'), lista);
    bool cancelado = false;
    QStringList noExportados;
    try {
        if (!shell::DbGen || !shell::DbApl)
            throw shell::ErrorApl(db::err::kFileNotFound, QStringLiteral("No están abiertas las bases de datos."));
        for (const QString& pieza : lista) {
            const QString codigo = pieza.trimmed();
            if (codigo.isEmpty()) continue;
            // The code names the file: nothing may lead it out of the folder.
            if (!CodigoValido(codigo)) {
                // One unusable code ends the whole run with false; files written for the codes
                // before it stay.
                ui::informar(QStringLiteral("El código ") + codigo +
                             QStringLiteral(" no es válido como nombre de fichero y no se traspasará."));
                mostrar({});
                return false;
            }
            // Measured again for each code, because each file written lowers the figure. The limit
            // itself is refused: 150000 bytes stop the run, 150001 pass.
            const double libre = shell::EspacioLibreEnDisco(carpeta);
            if (libre <= kLibreExportar) {
                if (!PedirNuevoDisco(PuntoMontaje(carpeta), libre)) break;
            }
            if (!QFileInfo(carpeta).isDir() && !shell::CrearDirectorio(carpeta)) break;
            mostrar(QStringLiteral("Traspasando ... ") + codigo);
            const QString ruta = carpeta + codigo + QStringLiteral(".QOR");
            if (avisar == 1 && QFileInfo::exists(ruta)) {
                const ui::Respuesta r = ui::dialogos().mensaje(
                    {QStringLiteral("Información"),
                     QStringLiteral("Ya existe el código ") + codigo +
                         QStringLiteral(" en la unidad destino.\r\rPulsar:\r\r          Sí, para actualizar\r"
                                        "          No, para conservar el valor\r\r"
                                        "          Cancelar, para salir del traspaso\r\r"),
                     ui::Icono::Pregunta, ui::Botones::SiNoCancelar, ui::Respuesta::No});
                if (r == ui::Respuesta::Cancelar) {
                    cancelado = true;
                    break;
                }
                // "No" keeps the old file and goes on to the next code, which is not listed among
                // those left out.
                if (r != ui::Respuesta::Si) continue;
            }
            QSaveFile salida(ruta);
            // With the fallback on, a folder that refuses the temporary file would have its
            // existing transfer file overwritten in place, and a failure midway would lose it.
            salida.setDirectWriteFallback(false);
            if (!salida.open(QIODevice::WriteOnly))
                throw shell::ErrorApl(shell::kErrPermisoDenegado,
                                      QStringLiteral("No se ha podido crear el fichero ") + ruta + QStringLiteral(": ") +
                                          salida.errorString());
            try {
                EscribirFicheroTraspaso(*shell::DbGen, *shell::DbApl, codigo, salida);
            } catch (const TextoNoTraspasable& t) {
                // Dropping the temporary leaves a file from an earlier export as it was; the code
                // is named in the closing message.
                salida.cancelWriting();
                ui::informar(t.mensaje(), QStringLiteral("Exportación"));
                noExportados << codigo;
                continue;
            }
            // QSaveFile remembers write errors, so one that happened while the content was being
            // written also shows up here.
            if (!salida.commit())
                throw shell::ErrorApl(db::err::kDiskFull, QStringLiteral("No se ha podido grabar el fichero ") + ruta +
                                                              QStringLiteral(": ") + salida.errorString());
            QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    } catch (...) {
        mostrar({});
        shell::TratarError(ventana, QStringLiteral("TraspasoMdbAsc%()"), shell::errorDe(std::current_exception()));
        return false;
    }
    mostrar({});
    // Any mensaje other than 0 shows the closing text, whereas avisar has to be exactly 1 to ask.
    if (!cancelado && mensaje != 0)
        ui::informar(MensajeFinal(noExportados, QStringLiteral("exportado")), QStringLiteral("Exportación"));
    return true;
}

}  // namespace tesmira::dbtools
