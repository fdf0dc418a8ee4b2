/*
 * Writes the periodic returns by two routes chosen by model. Most are filled record by record from
 * a layout, after the boxes have decided the letter, period, amount and payment kind; 420 and 421
 * go through the XML generators. On both routes the result is recorded in Historico only after the
 * file has been produced, and the hand-over or closing message comes last. Box reads share one
 * failure flag, and a step that fails has already told the user, so callers simply stop.
 */
#include "output/imprime_periodicos.h"

#include <optional>

#include <QFile>

#include "output/colocar_campos.h"
#include "output/declaracion_xml.h"
#include "output/diseno_pdf.h"
#include "output/fichero_telematico.h"
#include "output/historico.h"
#include "platform/text/moneda.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/opciones.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

// Tells the error itself, so callers just return. It must pass before estado.impreso is
// dereferenced.
bool hayImpreso(const EstadoImprimir& estado) {
    if (estado.impreso) return true;
    shell::TratarError(QStringLiteral("Rutinas Impreso"), QStringLiteral("PDFImprime"),
                       shell::ErrorInfo{shell::kErrFicheroNoEncontrado, QStringLiteral("No hay ningún impreso cargado.")});
    return false;
}

const QString kModulo = QStringLiteral("Rutinas Impreso");
const QString kRutina = QStringLiteral("PDFImprime");

QString mensajeFaltan() {
    return QStringLiteral("Faltan ficheros necesarios para efectuar el proceso.\n\n"
                          "Reinstale la última versión de la aplicación.");
}

void faltanFicheros() { ui::informar(mensajeFaltan(), QString(), ui::Icono::Exclamacion); }

bool esUno(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}

// An amount's sign at cents: a leftover of a thousandth is no result.
int signo(double v) {
    // The zero test comes first, so the raw sign counts only for an amount that is not zero as
    // Moneda: -12.5 gives -1.
    if (Moneda::desdeDouble(v).esCero()) return 0;
    return v > 0 ? 1 : -1;
}

// Page-1 boxes by their address; the first box the form lacks is told once and
// every later read answers 0, so the caller checks `fallo` once at the end.
class Casillas {
public:
    // The form is held by reference and must outlive this object; the model is copied.
    Casillas(const forms::ImpresoAbierto& impreso, QString modelo) : impreso_(impreso), modelo_(std::move(modelo)) {}
    double numero(int casilla) {
        if (fallo) return 0;
        const std::optional<double> v = NumeroCasilla(impreso_, 1, casilla, modelo_, kModulo, kRutina);
        // Once set, the flag is never cleared, and the guard above keeps later reads from telling
        // a second error.
        fallo = !v;
        return v.value_or(0);
    }
    QString texto(int casilla) {
        if (fallo) return {};
        const forms::CampoImpreso* c = CasillaDeclaracion(impreso_, 1, casilla, modelo_, kModulo, kRutina);
        fallo = !c;
        return c ? c->ValorAlfa.trimmed() : QString();
    }
    // False for a box holding only blanks and also after a failed read, so the answer counts only
    // while fallo is false.
    bool conTexto(int casilla) { return !texto(casilla).isEmpty(); }
    bool fallo = false;

private:
    const forms::ImpresoAbierto& impreso_;
    QString modelo_;
};

// What the return's boxes decide before its pages are written.
struct Preparacion {
    QString letra;            // TipoDeclaracion
    QString periodo;          // of the header, the closing tag and the hand-over
    // Differs from periodo only for 309, whose header period is built from boxes; for the rest it
    // is filled with the same value.
    QString periodoHistorico;
    double historico = 0;
    Moneda importe;           // ImporteDeclaracion
    // 0 nothing to pay, 1 no account given, 2 an account given, 3 direct debit in mode 4. Only 130
    // and 131 set it; the others keep 0.
    int formaPago = 0;
};

// The payment kind of 130 and 131: box A the amount to pay, box B the account.
void formaPago13x(Casillas& c, int a, int b, int modo, bool domicilia, Preparacion& p) {
    p.formaPago = 0;
    // With nothing to pay the kind stays 0 and the letter already chosen is left alone.
    if (signo(c.numero(a)) <= 0) return;
    // For a box A of 120, an empty box B gives 1 and a filled one 2. With domicilia in mode 4 the
    // kind becomes 3 and the letter "U", which is why this runs after the caller's letter rules.
    p.formaPago = c.conTexto(b) ? 2 : 1;
    if (domicilia && modo == 4) {
        p.formaPago = 3;
        p.letra = QStringLiteral("U");
    }
}

// Within each model the letter rules run in order and the last one that holds wins, so moving a
// line can change the letter. The boxes are read without checks in between, and nothing is
// returned if one was lacking.
std::optional<Preparacion> preparar(const QString& modelo, const QString& periodo, int modo, bool domicilia, bool cct,
                                    const forms::ImpresoAbierto& impreso) {
    Casillas c(impreso, modelo);
    Preparacion p;
    p.periodo = periodo;
    // Adds the "T" only if the box holds one and the period is a single character: "2" becomes
    // "2T", while "02" stays as it is.
    const auto conT = [&](int casilla) {
        if (c.texto(casilla) == QLatin1String("T") && p.periodo.size() == 1) p.periodo += QLatin1Char('T');
    };
    const auto resultado = [&](double v) {
        p.historico = v;
        p.importe = Moneda::desdeDouble(v);
    };
    if (modelo == QLatin1String("110")) {
        const double v = c.numero(24);
        p.letra = QStringLiteral("I");
        // With 300 to pay in mode 4, a tax current account and direct debit, the letter goes from
        // "I" to "G" to "U". In other modes it stays "I" unless the amount is zero.
        if (modo == 4) {
            if (cct && signo(v) > 0) p.letra = QStringLiteral("G");
            if (signo(v) > 0 && domicilia) p.letra = QStringLiteral("U");
        }
        if (signo(v) == 0) p.letra = QStringLiteral("N");
        conT(36);
        resultado(v);
    } else if (modelo == QLatin1String("115")) {
        const double v = c.numero(6);
        // Here "G" depends on the tax current account alone, and the direct debit rule below
        // applies in every mode, unlike in 110.
        p.letra = cct ? QStringLiteral("G") : QStringLiteral("I");
        if (signo(v) > 0 && domicilia) p.letra = QStringLiteral("U");
        if (signo(v) == 0) p.letra = QStringLiteral("N");
        conT(12);
        resultado(v);
    } else if (modelo == QLatin1String("130") || modelo == QLatin1String("131")) {
        const bool es130 = modelo == QLatin1String("130");
        const double v = c.numero(es130 ? 15 : 12);
        p.letra = QStringLiteral("I");
        if (cct && signo(v) > 0) p.letra = QStringLiteral("G");
        if (signo(v) < 0) p.letra = QStringLiteral("B");
        if (signo(v) == 0) p.letra = QStringLiteral("N");
        // Must follow the "B" rule to replace it: a result of -50 gives "B" in period "3" and "N"
        // in period "4". It compares the period as received, before any "T" is added.
        if (signo(v) < 0 && periodo == QLatin1String("4")) p.letra = QStringLiteral("N");
        resultado(v);
        // The payment depends on box 13, which is not the box the letter and the recorded result
        // come from.
        formaPago13x(c, 13, es130 ? 23 : 16, modo, domicilia, p);
    } else if (modelo == QLatin1String("308")) {
        // The letter is fixed, whatever the amount.
        p.letra = QStringLiteral("D");
        conT(45);
        resultado(c.numero(43));
    } else if (modelo == QLatin1String("309")) {
        p.letra = QStringLiteral("I");
        resultado(c.numero(69));
        // The call's period is kept for Historico before the next line replaces it. Box 4 holding
        // 2 and box 83 holding "T" give "2T" for the header; the number format writes a whole
        // number without decimals.
        p.periodoHistorico = p.periodo;
        p.periodo = QString::number(c.numero(4), 'g', 15) + c.texto(83);
    }
    if (p.periodoHistorico.isEmpty()) p.periodoHistorico = p.periodo;
    // One check covers every box read above, so the values worked out from the zeros of a failed
    // read never leave this method.
    if (c.fallo) return std::nullopt;
    return p;
}

// The file's text; nullopt once a failure has been told.
std::optional<QString> componer(const DisenoTelematico& d, const QString& modelo, const Preparacion& p,
                                const QString& periodoCabecera, int modo, const EstadoImprimir& estado) {
    EntornoColocacion entorno = EntornoDeImprimir(estado);
    // The letter and payment kind must be in the environment before it is moved into the placer.
    entorno.TipoDeclaracion = p.letra;
    entorno.FormaPago = p.formaPago;
    // A copy, since the placer works on a table it may change and the layout is const here.
    TablaDiseno tabla = d.tabla;
    ColocadorCampos colocador(tabla, std::move(entorno));
    FicheroTelematico fichero(modelo, periodoCabecera);
    for (std::size_t n = 0; n < d.registros.size(); ++n) {
        const RegistroDisenoPdf& r = d.registros[n];
        // Tags, indicator and letter first: a field over them is written after them.
        QString registro = EtiquetarRegistro(QString(r.longitud, QLatin1Char(' ')), r.etiqueta);
        if (r.indicador == QLatin1String("C")) registro[11] = QLatin1Char('C');
        // r.letra is a position counted from 1, and 0 means the record has no letter. Only the
        // first character of the letter text is written.
        if (r.letra > 0 && r.letra <= registro.size() && !p.letra.isEmpty()) registro[r.letra - 1] = p.letra[0];
        int marca = 0;
        if (!ColocarPaginaRegistro(colocador, tabla, static_cast<int>(n) + 1, registro, marca, modelo, modo))
            return std::nullopt;
        // A record that is not mandatory is written only if its placement left a mark.
        if (r.siempre || marca) fichero.anadirRegistro(registro);
    }
    return fichero.texto();
}

// A former run's files never outlive a failed one.
void borrarTemporales(const QString& modelo) {
    // The result of the removal is ignored, as the file may well not exist.
    QFile::remove(shell::DirectorioTemporal() + modelo + QStringLiteral(".tmp"));
    QFile::remove(shell::DirectorioTemporal() + modelo + QStringLiteral(".LAS"));
}

void entregar(const QString& destino, const QString& modelo, int modo, const QString& periodo, const Preparacion& p,
              EstadoImprimir& estado) {
    EntregaAEAT e;
    e.fichero = destino;
    e.modelo = modelo;
    e.modo = modo;
    e.periodo = periodo;
    // valorA and valorB fed the companion program's switches, which are not built: empty.
    e.TipoDeclaracion = p.letra;
    e.ImporteDeclaracion = p.importe;
    e.FormaPago = p.formaPago;
    if (!ConectarAEAT(e, estado)) ui::informar(MensajeNoDisponible(), QStringLiteral("Información"));
}

void terminado() {
    ui::informar(QStringLiteral("El proceso de grabación ha terminado."), QStringLiteral("Información"));
}

// Composes with the mode the dialog gave, saves to the temporary folder, copies that file to the
// output folder, records the result and then delivers it.
void ficheroConDiseno(const LlamadaEscritor& l, EstadoImprimir& estado) {
    // 110 is laid out, named, recorded and handed over as 111. The box rules still need l.modelo,
    // because they test for "110".
    const QString modelo = l.modelo == QLatin1String("110") ? QStringLiteral("111") : l.modelo;
    int modo = l.modo;
    int boton = l.boton;
    // Done before the first step that can fail, so that no early return leaves the last run's
    // files behind.
    borrarTemporales(modelo);
    const std::optional<DisenoTelematico> diseno =
        CargarDisenoTelematico(modelo, {}, mensajeFaltan(), QString(), kModulo, kRutina);
    if (!diseno || !hayImpreso(estado)) return;

    const bool domicilia = estado.TipoDec;
    const bool cct = ConCuentaCorrienteTributaria(EntornoDeImprimir(estado).contribuyente);
    const std::optional<Preparacion> p = preparar(l.modelo, l.periodo, modo, domicilia, cct, *estado.impreso);
    if (!p) return;
    const bool trimestral = esUno(modelo, {"130", "131"});
    // The "T" goes to the file and the hand-over for 130 and 131. Historico gets the period
    // without it, and picks the same quarter for "2" as for "2T".
    const QString periodo = trimestral ? p->periodo + QLatin1Char('T') : p->periodo;

    const std::optional<QString> texto = componer(*diseno, modelo, *p, periodo, modo, estado);
    if (!texto) return;
    const QString temporal = shell::DirectorioTemporal() + modelo + QStringLiteral(".LAS");
    if (!GrabarFicheroTelematico(temporal, *texto, kModulo, kRutina)) return;

    // The mode may change from here on because the text is already composed; the new value only
    // steers the delivery.
    if (boton == 2) modo = 5;
    if (esUno(modelo, {"308", "309"}) && boton == 1 && modo == 4) modo = 6;
    if (!trimestral && modo == 0) boton = 2;

    const QString destino = CarpetaSalida() + estado.Cmp[0].trimmed();
    // Copying the temporary file gives both places the same content. If the copy fails, the
    // temporary one is removed as well and nothing is recorded.
    if (!CopiarFicheroTelematico(temporal, destino, kModulo, kRutina)) {
        borrarTemporales(modelo);
        return;
    }
    // Recorded before the hand-over, so the result stays in Historico even if the hand-over turns
    // out to be unavailable.
    GrabarHistorico(modelo, p->periodoHistorico, p->historico);
    if (boton == 2 || modo == 0) entregar(destino, modelo, modo, periodo, *p, estado);
    else terminado();
}

// The template is checked before the form, and the generators do the writing, so no text or
// temporary file is handled here.
void declaracionXml(const LlamadaEscritor& l, EstadoImprimir& estado) {
    const bool es420 = l.modelo == QLatin1String("420");
    if (!shell::ExisteFichero(shell::FicheroPrograma(NombrePlantillaXml(l.modelo)))) {
        faltanFicheros();
        return;
    }
    if (!hayImpreso(estado)) return;
    Casillas c(*estado.impreso, l.modelo);
    const double resultado = c.numero(es420 ? 20 : 17);
    int formaPago = 0;
    if (signo(resultado) > 0) {
        // In mode 0 the account box decides: 2 with text, 1 without. In other modes the dialog's
        // choice decides: 4 when TipoDec is set, 5 when not. A result of zero or less keeps 0.
        if (l.modo == 0) formaPago = c.conTexto(es420 ? 58 : 86) ? 2 : 1;
        else formaPago = estado.TipoDec ? 4 : 5;
    }
    // Covers both the result and the account box, before the generator runs.
    if (c.fallo) return;
    const bool escrito = es420 ? GenerarXML420(formaPago, l.modo, estado) : GenerarXML421(formaPago, l.modo, estado);
    if (!escrito) return;
    GrabarHistorico(l.modelo, l.periodo, resultado);
    // The window gets model, copy and mode in one string joined by commas, in that order, so for
    // 420 in mode 0 it starts with "420," and ends with ",0".
    const QString tag = l.modelo + QLatin1Char(',') + l.copia + QLatin1Char(',') + QString::number(l.modo);
    if (!shell::AbrirVentana(QString::fromLatin1(ventana::PDF32Trim), {.tag = tag, .textoPublico = {}, .helpContextId = {}}))
        ui::informar(MensajeNoDisponible(), QStringLiteral("Información"));
}

}  // namespace

void PDFImprime(const LlamadaEscritor& llamada, EstadoImprimir& estado) {
    if (esUno(llamada.modelo, {"420", "421"})) declaracionXml(llamada, estado);
    else if (esUno(llamada.modelo, {"110", "115", "130", "131", "308", "309"})) ficheroConDiseno(llamada, estado);
    // 370 and 371 have no record design to write them by.
    else faltanFicheros();
}

// 370 and 371 are connected too, so choosing them reaches the missing-files message in PDFImprime.
void ConectarImprimePeriodicos() {
    ConectarEscritor(QString::fromLatin1(escritor::PDFImprime),
                     {QStringLiteral("110"), QStringLiteral("115"), QStringLiteral("130"), QStringLiteral("131"),
                      QStringLiteral("308"), QStringLiteral("309"), QStringLiteral("370"), QStringLiteral("371"),
                      QStringLiteral("420"), QStringLiteral("421")},
                     [](const LlamadaEscritor& l, EstadoImprimir& e) { PDFImprime(l, e); });
}

}  // namespace tesmira::output
