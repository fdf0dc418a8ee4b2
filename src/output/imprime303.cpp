#include "output/imprime303.h"

#include <optional>
#include <vector>

#include <QFile>

#include "output/colocar_campos.h"
#include "output/diseno_pdf.h"
#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "output/historico.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/principal.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

const QString kModelo = QStringLiteral("303");
const QString kRutina = QStringLiteral("PDFImprime 303");
constexpr std::size_t kPaginas = 7;

// The boxes the writer's own rules read.
constexpr int kHojaResultado = 4;
constexpr int kResultado = 34;
constexpr int kCuentaCargo = 41;
constexpr int kParticipacionEstado = 10;
constexpr int kHojaDevolucion = 7;
constexpr int kACompensar = 33;
constexpr int kADevolver = 36;

// The error reporter's module title is the stage the run had reached.
void fallo(const QString& progreso, const QString& descripcion) {
    shell::TratarError(progreso, kRutina, shell::ErrorInfo{shell::kErrFicheroNoEncontrado, descripcion});
}

QString faltanFicheros() {
    return QStringLiteral("Faltan ficheros necesarios para presentar el modelo.\n\n"
                          "Reinstale la última versión de la aplicación.");
}

// The seven page records and their descriptors; nullopt once the failure has been told.
std::optional<DisenoTelematico> cargarDiseno(const QString& periodo, const QString& progreso) {
    std::optional<DisenoTelematico> d = CargarDisenoTelematico(kModelo, periodo, faltanFicheros(),
                                                               shell::Principal::tituloPrograma(), progreso, kRutina);
    if (d && d->registros.size() != kPaginas) {
        fallo(progreso, QStringLiteral("El fichero de diseño %1 no describe las siete páginas del modelo 303.")
                            .arg(NombreDisenoPdf(kModelo, periodo)));
        return std::nullopt;
    }
    return d;
}

// What the return's result makes of the file and of the hand-over.
struct Resultado303 {
    QString letra;
    double resultado = 0;
    int formaPago = 0;
};

// The declaration-type letter and the payment kind, in the order each rule replaces
// the one before; page 4 box 10 takes 100 when it is empty. nullopt when the form
// lacks one of the boxes, told.
std::optional<Resultado303> prepararResultado(forms::ImpresoAbierto& im, const EntornoColocacion& entorno,
                                              bool domicilia, int modo, const QString& progreso) {
    const auto casilla = [&](int hoja, int numero) {
        return CasillaDeclaracion(im, hoja, numero, kModelo, progreso, kRutina);
    };
    const forms::CampoImpreso* resultado = casilla(kHojaResultado, kResultado);
    const forms::CampoImpreso* cuenta = resultado ? casilla(kHojaResultado, kCuentaCargo) : nullptr;
    const forms::CampoImpreso* participacion = cuenta ? casilla(kHojaResultado, kParticipacionEstado) : nullptr;
    const forms::CampoImpreso* compensar = participacion ? casilla(kHojaDevolucion, kACompensar) : nullptr;
    const forms::CampoImpreso* devolver = compensar ? casilla(kHojaDevolucion, kADevolver) : nullptr;
    if (!devolver) return std::nullopt;

    const bool cct = ConCuentaCorrienteTributaria(entorno.contribuyente);
    Resultado303 r;
    r.resultado = resultado->ValorNume;
    r.letra = QStringLiteral("I");
    if (cct && r.resultado > 0) r.letra = QStringLiteral("G");
    if (r.resultado == 0) r.letra = QStringLiteral("N");
    if (devolver->ValorNume > 0) r.letra = cct ? QStringLiteral("V") : QStringLiteral("D");
    if (compensar->ValorNume > 0 && r.letra == QLatin1String("I")) r.letra = QStringLiteral("C");

    // Never over a share the adviser typed.
    if (participacion->ValorNume == 0)
        im.celda(kHojaResultado, kParticipacionEstado)->ValorNume = 100;

    if (r.resultado > 0) {
        r.formaPago = cuenta->ValorAlfa.trimmed().isEmpty() ? 1 : 2;
        if (domicilia && modo == 4) {
            r.formaPago = 3;
            r.letra = QStringLiteral("U");
        }
    }
    return r;
}

// The file's text; nullopt once a failure has been told (a placement error, an
// amount that does not fit or a negative one in an unsigned field).
std::optional<QString> componer(const DisenoTelematico& d, EntornoColocacion entorno, const QString& periodo,
                                int modo) {
    const QString letra = entorno.TipoDeclaracion;
    TablaDiseno tabla = d.tabla;
    ColocadorCampos colocador(tabla, std::move(entorno));
    FicheroTelematico fichero(kModelo, periodo);
    for (std::size_t n = 0; n < d.registros.size(); ++n) {
        const RegistroDisenoPdf& r = d.registros[n];
        QString registro(r.longitud, QLatin1Char(' '));
        int marca = 0;
        if (!ColocarPaginaRegistro(colocador, tabla, static_cast<int>(n) + 1, registro, marca, kModelo, modo))
            return std::nullopt;
        if (!r.siempre && marca == 0) continue;
        // The tags, the complementary mark and the letter go over whatever a field put there.
        registro = EtiquetarRegistro(registro, r.etiqueta);
        if (r.indicador == QLatin1String("C")) registro[11] = QLatin1Char('C');
        else if (r.indicador == QLatin1String("blanco")) registro[11] = QLatin1Char(' ');
        if (r.letra > 0 && r.letra <= registro.size()) registro.replace(r.letra - 1, letra.size(), letra);
        fichero.anadirRegistro(registro);
    }
    return fichero.texto();
}

}  // namespace

void PDFImprime303(int modo, QString& periodo, int boton, EstadoImprimir& estado) {
    if (!estado.impreso) {
        fallo(QStringLiteral("Inicio 1 proce. 303"), QStringLiteral("No hay ningún impreso cargado."));
        return;
    }
    // The dialog's return is the forms panel's open return, which the writer amends
    // (box 10 of page 4) as the panel holds it.
    forms::ImpresoAbierto& impreso = const_cast<forms::ImpresoAbierto&>(*estado.impreso);
    EntornoColocacion entorno = EntornoDeImprimir(estado);
    forms::ContextoImpreso contribuyente;
    contribuyente.Contribuyente = entorno.contribuyente;
    const QString mensual = entorno.contribuyente.texto(QStringLiteral("IvaMensual"));
    const auto progresoEn = [&](int paso) {
        return QStringLiteral("Inicio %1 proce. 303 trimestre ").arg(paso) + periodo + QStringLiteral(" Mensual ") +
               mensual;
    };

    QString progreso = progresoEn(1);
    const QString nombre = NombreDisenoPdf(kModelo, periodo);
    if (nombre.isEmpty() || !shell::ExisteFichero(shell::FicheroPrograma(shell::Ejercicio4() + QLatin1Char('/') + nombre))) {
        ui::informar(faltanFicheros(), shell::Principal::tituloPrograma(), ui::Icono::Exclamacion);
        return;
    }
    const QString periodoDiseno = periodo;
    progreso = progresoEn(2);
    if (periodo.size() == 1 && contribuyente.ivaTrimestral()) periodo += QLatin1Char('T');
    progreso = progresoEn(3);
    const std::optional<DisenoTelematico> diseno = cargarDiseno(periodoDiseno, progreso);
    if (!diseno) return;

    progreso = QStringLiteral("Inicio 4 procedimiento 303");
    const std::optional<Resultado303> resultado = prepararResultado(impreso, entorno, estado.TipoDec, modo, progreso);
    if (!resultado) return;
    entorno.TipoDeclaracion = resultado->letra;
    entorno.FormaPago = resultado->formaPago;

    // A file of an earlier run never stands for this one.
    const QString las = shell::DirectorioTemporal() + QStringLiteral("303.LAS");
    QFile::remove(las);
    const std::optional<QString> texto = componer(*diseno, entorno, periodo, modo);
    if (!texto) return;
    if (!GrabarFicheroTelematico(las, *texto, las, kRutina)) return;
    GrabarHistorico(kModelo, periodo, resultado->resultado);

    const QString destino = CarpetaSalida() + estado.Cmp[0].trimmed();
    if (!GrabarFicheroTelematico(destino, *texto, destino, kRutina)) return;

    if (boton != 1 || modo == 0) {
        // Made afresh: nothing of an earlier return reaches the direct presentation.
        EntregaAEAT entrega;
        entrega.fichero = destino;
        entrega.modelo = kModelo;
        entrega.modo = modo;
        entrega.periodo = periodo;
        entrega.TipoDeclaracion = resultado->letra;
        entrega.ImporteDeclaracion = Moneda::desdeDouble(resultado->resultado);
        entrega.FormaPago = resultado->formaPago;
        if (!ConectarAEAT(entrega, estado)) ui::informar(MensajeNoDisponible(), QStringLiteral("Información"));
    } else {
        ui::informar(QStringLiteral("El proceso de grabación ha terminado."), QStringLiteral("Información"));
    }
}

void ConectarImprime303() {
    ConectarEscritor(QString::fromLatin1(escritor::PDFImprime303), {kModelo},
                     [](const LlamadaEscritor& l, EstadoImprimir& e) {
                         QString periodo = l.periodo;
                         PDFImprime303(l.modo, periodo, l.boton, e);
                     });
}

}  // namespace tesmira::output
