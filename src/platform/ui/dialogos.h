#pragma once
// The one way the program talks to the user through standard boxes and pickers.
// Windows never call QMessageBox/QFileDialog directly: tests install a scripted
// service that records what was shown and answers in order.
#include <optional>
#include <QString>
#include <QStringList>

class QPrinter;
class QTranslator;
class QWidget;

namespace tesmira::ui {

enum class Icono { Ninguno, Informacion, Pregunta, Exclamacion, Critico };
enum class Botones { Aceptar, AceptarCancelar, SiNo, SiNoCancelar, ReintentarCancelar };
enum class Respuesta { Aceptar, Cancelar, Si, No, Reintentar };

struct Mensaje {
    QString titulo;
    QString texto;
    Icono icono = Icono::Informacion;
    Botones botones = Botones::Aceptar;
    Respuesta porDefecto = Respuesta::Aceptar;
};

class ServicioDialogos {
public:
    virtual ~ServicioDialogos() = default;
    virtual Respuesta mensaje(const Mensaje& m) = 0;
    // Input box; nullopt when cancelled.
    virtual std::optional<QString> entrada(const QString& titulo, const QString& texto,
                                           const QString& valorInicial) = 0;
    // Input box whose typing is not shown (passwords); nullopt when cancelled.
    virtual std::optional<QString> entradaClave(const QString& titulo, const QString& texto) = 0;
    // File to open / to save; filter in Qt syntax ("Libros (*.xlsx)"). nullopt when cancelled.
    virtual std::optional<QString> ficheroAbrir(const QString& titulo, const QString& carpeta,
                                                const QString& filtro) = 0;
    virtual std::optional<QString> ficheroGuardar(const QString& titulo, const QString& inicial,
                                                  const QString& filtro) = 0;
    virtual std::optional<QString> carpeta(const QString& titulo, const QString& inicial) = 0;
    // Printer choice; false when cancelled.
    virtual bool impresora(QPrinter& printer, QWidget* padre) = 0;
    // The system beep.
    virtual void pitido() = 0;
};

// The installed service (the Qt one unless a test installed another).
ServicioDialogos& dialogos();
// Installs a service (not owned); nullptr restores the Qt one.
void instalarDialogos(ServicioDialogos* servicio);

// Shorthands used all over the program.
void informar(const QString& texto, const QString& titulo = QStringLiteral("Información"),
              Icono icono = Icono::Informacion);
bool preguntarSiNo(const QString& texto, const QString& titulo = QStringLiteral("Información"),
                   Respuesta porDefecto = Respuesta::Si);

// Installs Qt's own Spanish texts, so its standard dialogs (files, printing) speak
// Spanish. The translator installed (owned by the application), or nullptr when
// the system has no Spanish texts for Qt.
QTranslator* cargarTraduccionesQt();

}  // namespace tesmira::ui
