#pragma once
// The dialog service on Qt's standard dialogs: the one installed unless a test
// installs another. The message box is built apart from running it, so that
// its title, icon, Spanish buttons and default can be checked without a user.
#include <memory>

#include <QMessageBox>

#include "platform/ui/dialogos.h"

namespace tesmira::ui {

class DialogosQt final : public ServicioDialogos {
public:
    Respuesta mensaje(const Mensaje& m) override;
    std::optional<QString> entrada(const QString& titulo, const QString& texto,
                                   const QString& valorInicial) override;
    std::optional<QString> entradaClave(const QString& titulo, const QString& texto) override;
    std::optional<QString> ficheroAbrir(const QString& titulo, const QString& carpeta,
                                        const QString& filtro) override;
    std::optional<QString> ficheroGuardar(const QString& titulo, const QString& inicial,
                                          const QString& filtro) override;
    std::optional<QString> carpeta(const QString& titulo, const QString& inicial) override;
    bool impresora(QPrinter& printer, QWidget* padre) override;
    void pitido() override;
};

// The buttons of a set, left to right.
QList<Respuesta> respuestasDe(Botones botones);
// "Sí", "No", "Aceptar", "Cancelar", "Reintentar".
QString textoBoton(Respuesta r);
// What closing the box with Esc or the title bar answers: Cancelar when the
// set has it, else No, else Aceptar.
Respuesta respuestaEscape(Botones botones);

// The box for a message, not yet shown. Its default button is the one asked
// for, or the first when the set does not hold it.
std::unique_ptr<QMessageBox> crearCajaMensaje(const Mensaje& m, QWidget* padre = nullptr);
// The answer of a box built above once it has been run.
Respuesta respuestaDe(const QMessageBox& caja);

// The window the standard dialogs belong to: the active modal one, else the
// active window (nullptr when none).
QWidget* ventanaActiva();

}  // namespace tesmira::ui
