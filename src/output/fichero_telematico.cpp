/*
 * Builds, writes and copies the telematic file of a return, and gathers what the placement of its
 * fields needs. A writer loads the layout with CargarDisenoTelematico, fills one record per page
 * with ColocarPaginaRegistro, tags it, adds it to a FicheroTelematico and saves the whole text at
 * the end. Failures in loading, writing, copying or finding a box are told to the user here, so
 * callers only have to stop on false, nullopt or nullptr.
 */
#include "output/fichero_telematico.h"

#include <optional>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "maintenance/consultas.h"
#include "output/estado_imprimir.h"

#include "output/colocar_campos.h"
#include "output/diseno_pdf.h"
#include "output/formato_telematico.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::output {

FicheroTelematico::FicheroTelematico(QString modelo, QString periodo)
    : modelo_(std::move(modelo)), periodo_(std::move(periodo)) {}

QString FicheroTelematico::cabecera() const {
    // Model "390", period "0A" and year 2024 give "<T390020240A0000>".
    return QStringLiteral("<T") + modelo_ + QLatin1Char('0') + shell::Ejercicio4() + periodo_ + QStringLiteral("0000>");
}

// Derived from the header by dropping its "<", so the two tags cannot differ.
QString FicheroTelematico::cierre() const { return QStringLiteral("</") + cabecera().mid(1); }

QString FicheroTelematico::bloqueAuxiliar() {
    // The blanks and the nine-character identifier add up to 300 characters between the tags (78 +
    // 9 + 213). An identifier of another length needs one of the runs of blanks adjusted to keep
    // that width.
    return QStringLiteral("<AUX>") + QString(78, QLatin1Char(' ')) + QLatin1String(kIdentificadorDesarrollador) +
           QString(213, QLatin1Char(' ')) + QStringLiteral("</AUX>");
}

QString FicheroTelematico::texto() const { return cabecera() + bloqueAuxiliar() + registros_.join(QString()) + cierre(); }

// Stops at the first field that fails, leaving in `registro` what earlier rows placed, so a record
// must not be added after false. `marcaDatos` is handed to each placement and never reset here;
// the caller sets it to 0 before the page.
bool ColocarPaginaRegistro(ColocadorCampos& colocador, const TablaDiseno& tabla, int hoja, QString& registro,
                           int& marcaDatos, const QString& modelo, int modo) {
    for (int i = 0; i < tabla.filas(); ++i) {
        const CampoDiseno& d = tabla(i, hoja);
        // Marca 0 ends the list, while the next test only skips a row. A descriptor numbered 0 in
        // the middle would hide all those after it.
        if (d.Marca == 0) break;
        if (d.Inicio == 0 || d.Omitir != 0) continue;
        if (!colocador.ColocarCamposRegistro(hoja, i, registro, marcaDatos, QStringLiteral("0.000"), modelo, modo))
            return false;
    }
    return true;
}

// Overwrites instead of inserting, so the record keeps its length and whatever stood at both ends
// is lost. In a record of 100 characters "<T39002B00>" takes positions 0 to 10 and its closing tag
// 88 to 99. The record must be long enough for both tags.
QString EtiquetarRegistro(QString registro, const QString& etiqueta) {
    const QString cierre = QStringLiteral("</") + etiqueta.mid(1);
    registro.replace(0, etiqueta.size(), etiqueta);
    registro.replace(registro.size() - cierre.size(), cierre.size(), cierre);
    return registro;
}

ResultadoGrabacion GrabarTextoTelematico(const QString& ruta, const QString& texto) {
    if (shell::GrabarFicheroBin(ruta, texto)) return ResultadoGrabacion::Grabado;
    const QFileInfo fichero(ruta);
    const QFileInfo carpeta(fichero.absolutePath());
    // The cause is worked out from the disk only after the write has failed. An unwritable folder
    // or file, or a path that is itself a folder, counts as refused; a folder that does not exist
    // is Fallido, which can be retried.
    const bool rechazado = (carpeta.isDir() && !carpeta.isWritable()) || (fichero.exists() && !fichero.isWritable()) ||
                           fichero.isDir();
    return rechazado ? ResultadoGrabacion::Rechazado : ResultadoGrabacion::Fallido;
}

QString MensajeFicheroEnUso() {
    return QStringLiteral("No se puede generar el fichero porque en estos momentos está siendo utilizado.\n"
                          "Cierre todos los navegadores de internet y vuelva a repetir la operación. ");
}

bool GrabarFicheroTelematico(const QString& ruta, const QString& texto, const QString& modulo,
                             const QString& rutina) {
    // Left only by a return. A refusal is told once and ends the attempt, while a retry answer
    // falls out of the switch and writes the whole text again.
    for (;;) {
        switch (GrabarTextoTelematico(ruta, texto)) {
        case ResultadoGrabacion::Grabado: return true;
        case ResultadoGrabacion::Rechazado:
            ui::informar(MensajeFicheroEnUso(), QStringLiteral("Información"), ui::Icono::Exclamacion);
            return false;
        case ResultadoGrabacion::Fallido:
            if (shell::TratarError(modulo, rutina,
                                   shell::ErrorInfo{shell::kErrAccesoRuta,
                                                    QStringLiteral("No se ha podido grabar el fichero.")},
                                   ruta) != shell::kErrorReintentar)
                return false;
        }
    }
}

QString CarpetaSalida() {
    const QString carpeta =
        shell::LeerIniLargo(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("PathInternet")).trimmed();
    // The setting is trimmed before this test, so one made only of blanks also leads to the
    // temporary folder.
    return carpeta.isEmpty() ? shell::DirectorioTemporal() : shell::ConBarraFinal(carpeta);
}

namespace {

bool copiar(const QString& origen, const QString& destino) {
    QFile f(origen);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QSaveFile s(destino);
    if (!s.open(QIODevice::WriteOnly)) return false;
    if (s.write(f.readAll()) < 0) {
        s.cancelWriting();
        return false;
    }
    // The destination is replaced only here. Any earlier return drops the temporary file and
    // leaves a previous copy as it was.
    return s.commit();
}

}  // namespace

bool CopiarFicheroTelematico(const QString& origen, const QString& destino, const QString& modulo,
                             const QString& rutina) {
    return shell::Reintentando(modulo, rutina, destino, [&] {
               // copiar answers with a bool, so its failure is turned into an exception for
               // Reintentando to handle.
               if (!copiar(origen, destino))
                   throw shell::ErrorApl(shell::kErrAccesoRuta,
                                         QStringLiteral("No se ha podido copiar el fichero a ") + destino);
           }) == shell::kHecho;
}

std::optional<DisenoTelematico> CargarDisenoTelematico(const QString& modelo, const QString& periodo,
                                                       const QString& faltan, const QString& tituloFaltan,
                                                       const QString& modulo, const QString& rutina) {
    const auto fallo = [&](const QString& descripcion) {
        shell::TratarError(modulo, rutina, shell::ErrorInfo{shell::kErrFicheroNoEncontrado, descripcion});
    };
    const QString ruta =
        shell::FicheroPrograma(shell::Ejercicio4() + QLatin1Char('/') + NombreDisenoPdf(modelo, periodo));
    if (!shell::ExisteFichero(ruta)) {
        ui::informar(faltan, tituloFaltan, ui::Icono::Exclamacion);
        return std::nullopt;
    }
    DisenoTelematico d;
    // The file is read here for its records, because their lengths are needed to work out the
    // pages before the table can be loaded. If reading or expanding fails, `registros` stays empty
    // and the load below still runs, since its result carries the error text.
    const std::optional<QString> almacenado = LeerDisenoPdf(ruta);
    const std::optional<QString> expandido = almacenado ? ExpandirDisenoPdf(*almacenado) : std::nullopt;
    if (expandido) d.registros = RegistrosDisenoPdf(*expandido);
    std::vector<int> longitudes;
    for (const RegistroDisenoPdf& r : d.registros) longitudes.push_back(r.longitud);
    CargaDiseno carga = CargarDisenoPdfDe(ruta, PaginasPropias(longitudes));
    // Still possible after the check above, if the file disappears in between.
    if (carga.estado == CargaDiseno::Estado::FaltaFichero) {
        ui::informar(faltan, tituloFaltan, ui::Icono::Exclamacion);
        return std::nullopt;
    }
    if (!carga.cargado() || d.registros.empty()) {
        // A table can load while no record was found; `carga.error` belongs to a failed load, so
        // that case gets its own text.
        fallo(carga.cargado() ? QStringLiteral("El fichero de diseño %1 no describe ningún registro.").arg(carga.fichero)
                              : carga.error);
        return std::nullopt;
    }
    d.tabla = std::move(carga.tabla);
    return d;
}

const forms::CampoImpreso* CasillaDeclaracion(const forms::ImpresoAbierto& impreso, int hoja, int casilla,
                                             const QString& modelo, const QString& modulo, const QString& rutina) {
    // Reported under the number the placement gives a missing box.
    constexpr long kErrCasillaInexistente = 9;
    // Pages count from 1 and boxes from 0. An address out of range never reaches celda, and it is
    // reported in the same way as a null cell: in a form of 3 pages, pages 0 and 4 both give
    // nullptr.
    const forms::CampoImpreso* c = hoja >= 1 && hoja <= impreso.numHojas() && casilla >= 0 && casilla <= forms::kMaxCasilla
                                       ? impreso.celda(hoja, casilla)
                                       : nullptr;
    if (!c)
        shell::TratarError(modulo, rutina,
                           shell::ErrorInfo{kErrCasillaInexistente, MensajeCasillaInexistente(modelo, hoja, casilla)});
    return c;
}

std::optional<double> NumeroCasilla(const forms::ImpresoAbierto& impreso, int hoja, int casilla,
                                    const QString& modelo, const QString& modulo, const QString& rutina) {
    const forms::CampoImpreso* c = CasillaDeclaracion(impreso, hoja, casilla, modelo, modulo, rutina);
    if (!c) return std::nullopt;
    return c->ValorNume;
}

std::optional<bool> CasillaConTexto(const forms::ImpresoAbierto& impreso, int hoja, int casilla,
                                    const QString& modelo, const QString& modulo, const QString& rutina) {
    const forms::CampoImpreso* c = CasillaDeclaracion(impreso, hoja, casilla, modelo, modulo, rutina);
    if (!c) return std::nullopt;
    // Callers must separate "no such box" from "empty box": testing the optional itself tells only
    // whether the box exists, not whether it has text.
    return !c->ValorAlfa.trimmed().isEmpty();
}

bool ConCuentaCorrienteTributaria(const forms::FilaDatos& contribuyente) {
    const QString columna = QStringLiteral("CuentaCorrienteTributaria");
    // A row without the column counts as no, and the match is exact, accent and capital included.
    return contribuyente.contiene(columna) && contribuyente.texto(columna).trimmed() == QStringLiteral("Sí");
}

EntornoColocacion EntornoDeImprimir(const EstadoImprimir& estado) {
    EntornoColocacion e;
    e.impreso = estado.impreso;
    const mnt::BasesDatosMnt b = mnt::basesDatosMnt();
    if (b.rsContribuyentes) e.contribuyente = forms::FilaDatos::desde(*b.rsContribuyentes);
    // The form's context only stands in when the database gave no row; a taxpayer positioned there
    // wins. The partner below follows the same rule.
    if (e.contribuyente.vacia() && estado.contexto) e.contribuyente = estado.contexto->Contribuyente;
    if (b.rsSocios) e.socio = forms::FilaDatos::desde(*b.rsSocios);
    if (e.socio.vacia() && estado.contexto) e.socio = estado.contexto->Socio;
    e.apl = b.apl;
    // The date is captured by value, so the function does not depend on the context still existing
    // when it is called.
    if (estado.contexto) e.hoy = [h = estado.contexto->hoy()] { return h; };
    return e;
}

}  // namespace tesmira::output
