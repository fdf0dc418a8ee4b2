/*
 * Stands in for the dialog boxes during a test. Each request is turned into a DialogoMostrado and
 * passed to atender, which compares it with the front of esperados_, the queue the esperar methods
 * fill from the back. atender only looks: the calling method copies the answer out and then pops
 * the entry, so a mismatch leaves the queue untouched. InstalarDialogos swaps this service in for
 * the current one and back.
 */
#include "support/dialogos_guion.h"

#include <gtest/gtest.h>

#include "platform/ui/dialogos_qt.h"

namespace tesmira::pruebas {
namespace {

const char* nombreClase(ClaseDialogo c) {
    switch (c) {
    case ClaseDialogo::Mensaje: return "mensaje";
    case ClaseDialogo::Entrada: return "entrada";
    case ClaseDialogo::FicheroAbrir: return "fichero a abrir";
    case ClaseDialogo::FicheroGuardar: return "fichero a guardar";
    case ClaseDialogo::Carpeta: return "carpeta";
    case ClaseDialogo::Impresora: return "impresora";
    }
    // With no default label above, a compiler can warn when a new ClaseDialogo has no case.
    return "?";
}

std::string texto(const QString& s) { return s.toStdString(); }

// Where the fragment of an expectation is looked for.
const QString& campoComparado(const DialogoMostrado& d) {
    return d.clase == ClaseDialogo::Mensaje || d.clase == ClaseDialogo::Entrada ? d.texto
                                                                                 : d.titulo;
}

}  // namespace

std::string describir(const DialogoMostrado& d) {
    std::string s = std::string(nombreClase(d.clase)) + " [" + texto(d.titulo) + "] \"" +
                    texto(d.texto) + "\"";
    // Other kinds leave botones and porDefecto at their struct defaults, so printing them would
    // suggest choices that were never offered.
    if (d.clase == ClaseDialogo::Mensaje) {
        s += " botones:";
        for (Respuesta r : ui::respuestasDe(d.botones))
            s += " " + texto(ui::textoBoton(r));
        s += " (por defecto " + texto(ui::textoBoton(d.porDefecto)) + ")";
    }
    if (!d.inicial.isEmpty())
        s += " inicial \"" + texto(d.inicial) + "\"";
    if (!d.filtro.isEmpty())
        s += " filtro \"" + texto(d.filtro) + "\"";
    return s;
}

DialogosGuion::~DialogosGuion() {
    // ADD_FAILURE is non-fatal, so the loop goes on and reports each leftover separately.
    for (const Esperado& e : esperados_)
        ADD_FAILURE() << "Diálogo esperado que no se mostró: " << nombreClase(e.clase)
                      << " con \"" << texto(e.contiene) << "\"";
}

void DialogosGuion::esperarMensaje(const QString& contiene, Respuesta respuesta) {
    // Esperado is filled by position (kind, fragment, button, value, printer answer), so this
    // order must follow the struct's fields.
    esperados_.push_back({ClaseDialogo::Mensaje, contiene, respuesta, std::nullopt, false});
}
void DialogosGuion::esperarEntrada(const QString& contiene, std::optional<QString> valor) {
    // Aceptar and false are fillers here: valorDe reads only valor, where nullopt stands for a
    // cancel.
    esperados_.push_back({ClaseDialogo::Entrada, contiene, Respuesta::Aceptar, std::move(valor), false});
}
void DialogosGuion::esperarFicheroAbrir(const QString& contiene, std::optional<QString> ruta) {
    esperados_.push_back({ClaseDialogo::FicheroAbrir, contiene, Respuesta::Aceptar, std::move(ruta), false});
}
void DialogosGuion::esperarFicheroGuardar(const QString& contiene, std::optional<QString> ruta) {
    esperados_.push_back({ClaseDialogo::FicheroGuardar, contiene, Respuesta::Aceptar, std::move(ruta), false});
}
void DialogosGuion::esperarCarpeta(const QString& contiene, std::optional<QString> ruta) {
    esperados_.push_back({ClaseDialogo::Carpeta, contiene, Respuesta::Aceptar, std::move(ruta), false});
}
void DialogosGuion::esperarImpresora(bool aceptar) {
    esperados_.push_back({ClaseDialogo::Impresora, QString(), Respuesta::Aceptar, std::nullopt, aceptar});
}

const DialogosGuion::Esperado* DialogosGuion::atender(const DialogoMostrado& d) {
    // Must stay ahead of the early returns below, or mismatched dialogs would be missing from the
    // record.
    mostrados_.push_back(d);
    if (esperados_.empty()) {
        ADD_FAILURE() << "Diálogo inesperado (no se esperaba ninguno): " << describir(d);
        return nullptr;
    }
    const Esperado& e = esperados_.front();
    if (e.clase != d.clase || !campoComparado(d).contains(e.contiene)) {
        ADD_FAILURE() << "Diálogo inesperado: " << describir(d) << "\n  se esperaba "
                      << nombreClase(e.clase) << " con \"" << texto(e.contiene) << "\"";
        return nullptr;
    }
    // A matching text is not enough: a queued Si for a box whose respuestasDe list lacks Si fails
    // here, since no user could have pressed it.
    if (d.clase == ClaseDialogo::Mensaje && !ui::respuestasDe(d.botones).contains(e.respuesta)) {
        ADD_FAILURE() << "Diálogo inesperado: " << describir(d)
                      << "\n  no ofrece la respuesta esperada \""
                      << texto(ui::textoBoton(e.respuesta)) << "\"";
        return nullptr;
    }
    return &e;
}

std::optional<QString> DialogosGuion::valorDe(const DialogoMostrado& d) {
    const Esperado* e = atender(d);
    if (!e)
        return std::nullopt;
    // An empty string is still an accepted value: with QString() queued, cancela is false and the
    // caller gets an empty string, not nullopt.
    const bool cancela = !e->valor.has_value();
    // Copied before the pop, which destroys the entry that e points to.
    const QString v = e->valor.value_or(QString());
    esperados_.pop_front();
    if (cancela)
        return std::nullopt;
    return v;
}

Respuesta DialogosGuion::mensaje(const ui::Mensaje& m) {
    DialogoMostrado d;
    d.clase = ClaseDialogo::Mensaje;
    d.titulo = m.titulo;
    d.texto = m.texto;
    d.icono = m.icono;
    d.botones = m.botones;
    d.porDefecto = m.porDefecto;
    const Esperado* e = atender(d);
    if (!e)
        return ui::respuestaEscape(m.botones);
    // Read before pop_front for the same reason as in valorDe: e dangles afterwards.
    const Respuesta r = e->respuesta;
    esperados_.pop_front();
    return r;
}

std::optional<QString> DialogosGuion::entrada(const QString& titulo, const QString& texto,
                                              const QString& valorInicial) {
    DialogoMostrado d;
    d.clase = ClaseDialogo::Entrada;
    d.titulo = titulo;
    d.texto = texto;
    d.inicial = valorInicial;
    return valorDe(d);
}

std::optional<QString> DialogosGuion::entradaClave(const QString& titulo, const QString& texto) {
    DialogoMostrado d;
    // Recorded like a plain entrada with no initial value, so mostrados() does not tell the two
    // apart.
    d.clase = ClaseDialogo::Entrada;
    d.titulo = titulo;
    d.texto = texto;
    return valorDe(d);
}

std::optional<QString> DialogosGuion::ficheroAbrir(const QString& titulo, const QString& carpeta,
                                                   const QString& filtro) {
    DialogoMostrado d;
    d.clase = ClaseDialogo::FicheroAbrir;
    d.titulo = titulo;
    d.inicial = carpeta;
    d.filtro = filtro;
    return valorDe(d);
}

std::optional<QString> DialogosGuion::ficheroGuardar(const QString& titulo, const QString& inicial,
                                                     const QString& filtro) {
    DialogoMostrado d;
    d.clase = ClaseDialogo::FicheroGuardar;
    d.titulo = titulo;
    d.inicial = inicial;
    d.filtro = filtro;
    return valorDe(d);
}

std::optional<QString> DialogosGuion::carpeta(const QString& titulo, const QString& inicial) {
    DialogoMostrado d;
    d.clase = ClaseDialogo::Carpeta;
    d.titulo = titulo;
    d.inicial = inicial;
    return valorDe(d);
}

bool DialogosGuion::impresora(QPrinter&, QWidget*) {
    DialogoMostrado d;
    d.clase = ClaseDialogo::Impresora;
    // Title and text stay empty and esperarImpresora queues an empty fragment, so the kind alone
    // decides the match. The printer itself is not changed, even when the answer is true.
    const Esperado* e = atender(d);
    if (!e)
        return false;
    const bool aceptar = e->aceptar;
    esperados_.pop_front();
    return aceptar;
}

// anterior_ is initialised before the body replaces the service; in the other order it would point
// to servicio and the destructor would restore nothing.
InstalarDialogos::InstalarDialogos(ui::ServicioDialogos& servicio) : anterior_(&ui::dialogos()) {
    ui::instalarDialogos(&servicio);
}

// Each installer puts back the pointer it saw, so nested ones must end in reverse order, as scopes
// do. Neither service is owned, and the previous one must still exist here.
InstalarDialogos::~InstalarDialogos() { ui::instalarDialogos(anterior_); }

}  // namespace tesmira::pruebas
