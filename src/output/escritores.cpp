/*
 * Links the print dialog to the output code through a table of functions and two hooks.
 * LlamadaPara turns the dialog's state and the pressed button into a named call, and
 * LlamarEscritor looks that name up together with the model and runs what was connected. The
 * hand-over and validation hooks follow the same pattern with one function each. Writers must be
 * connected before they are called; otherwise the call returns false.
 */
#include "output/escritores.h"

#include <map>
#include <utility>

namespace tesmira::output {

namespace {
std::map<std::pair<QString, QString>, Escritor>& registro() {
    // Built on first use, so a writer can connect even while other static objects are still being
    // initialised.
    static std::map<std::pair<QString, QString>, Escritor> r;
    return r;
}
Entrega& entrega() {
    static Entrega f;
    return f;
}
Validacion& validacion() {
    static Validacion f;
    return f;
}
bool en(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}
}  // namespace

// An empty `escritor` in the result means that the option has no writer: option 2 exists only for
// 390, and options other than 0, 2 and 4 return the call untouched, with `modo` at -1.
LlamadaEscritor LlamadaPara(const EstadoImprimir& e, int boton) {
    LlamadaEscritor l;
    const QString& m = e.modelo;
    const int modo = e.ModoImpresion;
    if (modo == 2) {
        if (m == QLatin1String("390")) {
            l.escritor = QString::fromLatin1(escritor::ImprimirAcrobat390);
            l.modo = modo;
            l.segundo = 0;
        }
        return l;
    }
    if (modo != 0 && modo != 4) return l;
    if (en(m, {"180", "190", "347", "349"})) {
        // Filled by position in the order of LlamadaEscritor's members. Reordering the struct
        // would move texts into the wrong fields without a compile error; the two empty ones are
        // `periodo` and `codigo`.
        l = {QString::fromLatin1(escritor::PDFImprime32), m, e.tipo, e.copia(), {}, {}, modo, boton};
    } else if (m == QLatin1String("390")) {
        l.escritor = QString::fromLatin1(escritor::PDFImprime390);
        l.modo = modo;
        l.boton = boton;
    } else if (m == QLatin1String("184")) {
        l.escritor = QString::fromLatin1(escritor::GenerarTelematica184);
        l.codigo = e.codigo();
        l.modelo = m;
        l.copia = e.copia();
        l.modo = modo;
    } else if (m == QLatin1String("425")) {
        l.escritor = QString::fromLatin1(escritor::GenerarXML425);
        l.modo = modo;
    } else if (m == QLatin1String("303")) {
        l = {QString::fromLatin1(escritor::PDFImprime303), m, e.tipo, e.copia(), e.periodo, {}, modo, boton};
    } else {
        l = {QString::fromLatin1(escritor::PDFImprime), m, e.tipo, e.copia(), e.periodo, {}, modo, boton};
    }
    return l;
}

void ConectarEscritor(const QString& nombre, const QStringList& modelos, Escritor f) {
    for (const QString& m : modelos) registro()[{nombre, m}] = f;
}

void DesconectarEscritores() {
    registro().clear();
    entrega() = nullptr;
    validacion() = nullptr;
}

bool EscritorConectado(const QString& nombre, const QString& modelo) {
    return registro().count({nombre, modelo}) > 0;
}

bool LlamarEscritor(const LlamadaEscritor& llamada, EstadoImprimir& e) {
    // The model comes from the state, not from the call, because the calls for 390 and 425 leave
    // their `modelo` empty.
    const auto it = registro().find({llamada.escritor, e.modelo});
    if (it == registro().end()) return false;
    // A copy: the writer may connect or disconnect writers while it runs.
    const Escritor f = it->second;
    f(llamada, e);
    return true;
}

void ConectarEntregaAEAT(Entrega f) { entrega() = std::move(f); }
bool EntregaConectada() { return static_cast<bool>(entrega()); }

bool ConectarAEAT(const EntregaAEAT& x, EstadoImprimir& e) {
    if (!entrega()) return false;
    // Copied for the same reason as in LlamarEscritor: a hook that reconnects itself would
    // otherwise destroy the function being run.
    const Entrega f = entrega();
    f(x, e);
    return true;
}

void ConectarValidacionAEAT(Validacion f) { validacion() = std::move(f); }

bool ValidarAEAT(const ValidacionPedida& pedida) {
    if (!validacion()) return false;
    const Validacion f = validacion();
    f(pedida);
    return true;
}

QString MensajeNoDisponible() { return QStringLiteral("Esta salida todavía no está disponible."); }

}  // namespace tesmira::output
