/*
 * Builds the annual 390 file in memory and then saves, validates or hands it over. The layout
 * gives a list of records and a table of fields; each record starts blank, is filled by the field
 * placer, and is kept if it is mandatory, marked, or a complement with a heading. The finished
 * text goes first to the temporary folder and then to the output folder, and the mode and button
 * decide the last step. A step that fails has already told the user, so its caller just returns.
 */
#include "output/imprime390.h"

#include <optional>
#include <vector>

#include "maintenance/consultas.h"
#include "output/colocar_campos.h"
#include "output/diseno_pdf.h"
#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

const QString kModulo = QStringLiteral("Rutinas Impreso 390");
const QString kRutina = QStringLiteral("PDFImprime");
const QString kModelo = QStringLiteral("390");

// The headings of the third and fourth activities: a complementary page holding
// either is written even when none of its amounts is.
constexpr int kCabecerasActividades[] = {2, 25};

// Every failure told here carries the file-not-found number, and the description makes the
// difference.
void fallo(const QString& descripcion) {
    shell::TratarError(kModulo, kRutina, shell::ErrorInfo{shell::kErrFicheroNoEncontrado, descripcion});
}

void faltanFicheros() {
    ui::informar(QStringLiteral("Faltan ficheros necesarios para efectuar el listado.\n\n"
                                "Reinstale la última versión de la aplicación."),
                 QStringLiteral("Información"), ui::Icono::Exclamacion);
}

struct Diseno390 {
    std::vector<RegistroDisenoPdf> registros;
    TablaDiseno tabla;
};

// The layout and its records; nullopt once the failure has been told.
std::optional<Diseno390> cargarDiseno() {
    const QString ruta = shell::FicheroPrograma(shell::Ejercicio4() + QLatin1Char('/') + NombreDisenoPdf(kModelo, {}));
    if (!shell::ExisteFichero(ruta)) {
        faltanFicheros();
        return std::nullopt;
    }
    DisenoConRegistros carga = CargarDisenoConRegistros(ruta);
    // The loader can still report a missing file after the check above has passed. That gets the
    // reinstall message too, while any other load error shows the loader's own text.
    if (carga.carga.estado == CargaDiseno::Estado::FaltaFichero) {
        faltanFicheros();
        return std::nullopt;
    }
    if (!carga.carga.cargado()) {
        fallo(carga.carga.error);
        return std::nullopt;
    }
    Diseno390 d;
    d.registros = std::move(carga.registros);
    d.tabla = std::move(carga.carga.tabla);
    return d;
}

// Whether box `casilla` of form page `hoja` holds text; nullopt, told, when the form
// lacks it.
std::optional<bool> tieneTexto(const forms::ImpresoAbierto& im, int hoja, int casilla) {
    const forms::CampoImpreso* c = CasillaDelEscritor(im, hoja, casilla, kModelo, kModulo, kRutina);
    if (!c) return std::nullopt;
    // Blanks alone count as no text. The optional keeps "empty" apart from "the form lacks the
    // box", which must stop the run.
    return !c->ValorAlfa.trimmed().isEmpty();
}

// The file's text; nullopt once a failure has been told.
std::optional<QString> componer(const Diseno390& d, EntornoColocacion entorno, int modo) {
    // Taken before entorno is moved away below. It refers to the form itself and not to the moved
    // object, so it stays usable in the loop; the caller has checked that there is a form.
    const forms::ImpresoAbierto& im = *entorno.impreso;
    // A working copy, because a placement can change the descriptors it reads, such as their value
    // class; the loaded layout stays as it was.
    TablaDiseno tabla = d.tabla;
    ColocadorCampos colocador(tabla, std::move(entorno));
    // An annual return has no quarter, so the period is the fixed annual code.
    FicheroTelematico fichero(kModelo, QStringLiteral("0A"));
    QStringList etiquetas;
    for (std::size_t n = 0; n < d.registros.size(); ++n) {
        const RegistroDisenoPdf& r = d.registros[n];
        QString registro(r.longitud, QLatin1Char(' '));
        int marca = 0;
        // Records are numbered from 1 for the placer, while n counts from 0.
        if (!ColocarPaginaRegistro(colocador, tabla, static_cast<int>(n) + 1, registro, marca, kModelo, modo))
            return std::nullopt;
        // A second record under a tag already written is that page's complement.
        const bool complementaria = etiquetas.contains(r.etiqueta);
        // The tag is noted even if the record is then left out, so the next record with that tag
        // is a complement whether or not the first was written.
        etiquetas << r.etiqueta;
        if (complementaria)
            for (int casilla : kCabecerasActividades) {
                // Read on the record's form page, r.hoja, which is a separate number from the
                // record's position n + 1.
                const std::optional<bool> texto = tieneTexto(im, r.hoja, casilla);
                if (!texto) return std::nullopt;
                if (*texto) marca = -1;
            }
        if (r.siempre) marca = -1;
        if (!marca) continue;
        // Index 11 is the twelfth character, so a record must be at least 12 long. It is set after
        // the placement and replaces what a field left there; the tags then go on last.
        registro[11] = complementaria ? QLatin1Char('C') : QLatin1Char(' ');
        fichero.anadirRegistro(EtiquetarRegistro(registro, r.etiqueta));
    }
    return fichero.texto();
}

}  // namespace

// The order matters: the form is checked before componer dereferences it, and the whole text
// exists before a file is written, so a placement error leaves both destinations untouched.
void PDFImprime390(int modo, int boton, EstadoImprimir& estado) {
    // A 390 gives no result for a direct presentation: never the last return's.
    EntregaAEAT entrega;
    entrega.TipoDeclaracion.clear();
    entrega.ImporteDeclaracion = Moneda();
    if (!estado.impreso) {
        fallo(QStringLiteral("No hay ningún impreso cargado."));
        return;
    }
    const std::optional<Diseno390> diseno = cargarDiseno();
    if (!diseno) return;

    const std::optional<QString> texto = componer(*diseno, EntornoDeImprimir(estado), modo);
    if (!texto) return;

    if (!GrabarFicheroTelematico(shell::DirectorioTemporal() + QStringLiteral("390.LAS"), *texto, kModulo, kRutina))
        return;
    const QString destino = CarpetaSalida() + estado.Cmp[0].trimmed();
    if (!GrabarFicheroTelematico(destino, *texto, kModulo, kRutina)) return;

    // Mode 0 goes to validation whichever button was pressed. In other modes button 1 only reports
    // the end, and any other button hands the file over.
    if (modo == 0) {
        if (!ValidarAEAT({kModelo, destino, true, QStringLiteral("ES")}))
            ui::informar(MensajeNoDisponible(), QStringLiteral("Información"));
    } else if (boton != 1) {
        entrega.fichero = destino;
        entrega.modelo = kModelo;
        entrega.modo = modo;
        if (!ConectarAEAT(entrega, estado)) ui::informar(MensajeNoDisponible(), QStringLiteral("Información"));
    } else {
        ui::informar(QStringLiteral("El proceso de grabación ha terminado."), QStringLiteral("Información"));
    }
}

// Model 390 is the sole model connected here, so the lambda can drop the call's model and period.
void ConectarImprime390() {
    ConectarEscritor(QString::fromLatin1(escritor::PDFImprime390), {kModelo},
                     [](const LlamadaEscritor& l, EstadoImprimir& e) { PDFImprime390(l.modo, l.boton, e); });
}

}  // namespace tesmira::output
