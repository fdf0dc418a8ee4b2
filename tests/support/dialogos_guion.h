#pragma once
// DialogosGuion: the scripted dialog service every test uses instead of real
// boxes and pickers. #include "support/dialogos_guion.h"; namespace
// tesmira::pruebas. Declare the guion before its installer, so that the real
// service is back before the leftover check runs.
//
//     DialogosGuion guion;
//     InstalarDialogos instalado(guion);       // restores the previous service on exit
//     guion.esperarMensaje("800x600");          // answered Aceptar
//     guion.esperarMensaje("¿desea repararla", Respuesta::Si);
//     guion.esperarCarpeta("Seleccionar", std::nullopt);   // the user cancels
//     ... run the code ...
//     EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
//
// Rules:
// - Expectations are answered strictly in the order they were queued.
// - A dialog matches the next expectation when it is of the same kind and its
//   text contains the given fragment, case-sensitively (an empty fragment
//   matches any text).
//   The text is the message or prompt for esperarMensaje/esperarEntrada and the
//   title for the file and folder pickers (the printer choice has neither).
// - A dialog that does not match (nothing queued, another kind, another text,
//   or an answer its buttons do not offer) fails the current test with what
//   was shown, leaves the queue as it is and answers "no": Cancelar when the
//   box has it, else No, else Aceptar; nullopt for inputs and pickers; false
//   for the printer.
// - An expectation still queued when the guion is destroyed fails the test.
// - Everything shown is recorded in order in mostrados(), expected or not.
//   Beeps are only counted (pitidos()); they need no expectation.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "platform/ui/dialogos.h"

namespace tesmira::pruebas {

using ui::Botones;
using ui::Icono;
using ui::Respuesta;

enum class ClaseDialogo { Mensaje, Entrada, FicheroAbrir, FicheroGuardar, Carpeta, Impresora };

struct DialogoMostrado {
    ClaseDialogo clase = ClaseDialogo::Mensaje;
    QString titulo;
    QString texto;        // message or prompt
    Icono icono = Icono::Ninguno;
    Botones botones = Botones::Aceptar;
    Respuesta porDefecto = Respuesta::Aceptar;
    QString inicial;      // initial value, folder or file
    QString filtro;       // file pickers
};

class DialogosGuion : public ui::ServicioDialogos {
public:
    DialogosGuion() = default;
    ~DialogosGuion() override;
    DialogosGuion(const DialogosGuion&) = delete;
    DialogosGuion& operator=(const DialogosGuion&) = delete;

    // Queue the next expected dialog and its answer.
    void esperarMensaje(const QString& textoContiene, Respuesta respuesta = Respuesta::Aceptar);
    // nullopt: the user cancels the input box.
    void esperarEntrada(const QString& textoContiene, std::optional<QString> valor);
    void esperarFicheroAbrir(const QString& tituloContiene, std::optional<QString> ruta);
    void esperarFicheroGuardar(const QString& tituloContiene, std::optional<QString> ruta);
    void esperarCarpeta(const QString& tituloContiene, std::optional<QString> ruta);
    void esperarImpresora(bool aceptar);

    const std::vector<DialogoMostrado>& mostrados() const { return mostrados_; }
    // Expectations not yet answered.
    int pendientes() const { return static_cast<int>(esperados_.size()); }
    int pitidos() const { return pitidos_; }

    // ServicioDialogos
    Respuesta mensaje(const ui::Mensaje& m) override;
    std::optional<QString> entrada(const QString& titulo, const QString& texto,
                                   const QString& valorInicial) override;
    // Answered by esperarEntrada, like any input box.
    std::optional<QString> entradaClave(const QString& titulo, const QString& texto) override;
    std::optional<QString> ficheroAbrir(const QString& titulo, const QString& carpeta,
                                        const QString& filtro) override;
    std::optional<QString> ficheroGuardar(const QString& titulo, const QString& inicial,
                                          const QString& filtro) override;
    std::optional<QString> carpeta(const QString& titulo, const QString& inicial) override;
    bool impresora(QPrinter& printer, QWidget* padre) override;
    void pitido() override { ++pitidos_; }

private:
    struct Esperado {
        ClaseDialogo clase;
        QString contiene;
        Respuesta respuesta = Respuesta::Aceptar;
        std::optional<QString> valor;
        bool aceptar = false;
    };
    // Records the dialog; the queued expectation it answers (still at the
    // front), or nullptr after failing the test when it is unexpected.
    const Esperado* atender(const DialogoMostrado& d);
    // For inputs and pickers: the queued value, nullopt when unexpected.
    std::optional<QString> valorDe(const DialogoMostrado& d);

    std::deque<Esperado> esperados_;  // front = next
    std::vector<DialogoMostrado> mostrados_;
    int pitidos_ = 0;
};

// Installs a dialog service for its lifetime and puts back the one that was
// installed before.
class InstalarDialogos {
public:
    explicit InstalarDialogos(ui::ServicioDialogos& servicio);
    ~InstalarDialogos();
    InstalarDialogos(const InstalarDialogos&) = delete;
    InstalarDialogos& operator=(const InstalarDialogos&) = delete;

private:
    ui::ServicioDialogos* anterior_;
};

// A readable line for failure output.
std::string describir(const DialogoMostrado& d);

}  // namespace tesmira::pruebas
