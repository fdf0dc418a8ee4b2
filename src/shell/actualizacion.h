#pragma once
// Program updates: the online update (option 113) downloads the update program
// from the update host and starts it; the manual update restores it from an
// update file the user has and leaves it to the shut-down. Either way the
// program then closes without the exit question.
//
// Nothing is run unless its detached signature (the file beside it with ".sig"
// added: RSA or ECDSA over SHA-256) verifies against the public key (PEM) the
// settings name. Downloads go over HTTPS only.
#include <functional>
#include <optional>

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tesmira::shell {

// Settings of the update channel.
namespace ini {
inline constexpr const char* kServidorActualizaciones = "ServidorActualizaciones";  // [Actualizaciones]: host
inline constexpr const char* kClaveActualizaciones = "ClavePublica";  // [Actualizaciones]: PEM file
}  // namespace ini

inline constexpr const char* kFicheroDescarga = "zebqor.exe";
inline constexpr const char* kExtensionFirma = ".sig";

// "https://" + host + "/version/2024/zebqor.exe" and the page offered when it fails.
QString UrlActualizacion();
QString PaginaClientes();

// Result codes of the download besides the downloader's own.
inline constexpr int kDescargaNoExiste = 999;
inline constexpr int kDescargaVacia = 888;

// The detached signature check. True only when `firma` is a valid signature of
// `datos` under the public key in `clavePem`.
bool VerificarFirma(const QByteArray& datos, const QByteArray& firma, const QByteArray& clavePem);

// Checks `fichero` against `fichero` + ".sig" with the configured key. On refusal
// the user is told why and the answer is false.
bool ComprobarFirmaActualizacion(const QString& fichero);

// What the update needs of the rest of the program; tests replace the hooks.
struct EntornoActualizacion {
    std::function<bool(const QString& url)> hayConexion;
    // 0 when the URL was saved to the file, else the downloader's error code.
    std::function<int(const QString& url, const QString& destino)> descargar;
    // Starts a program; false when it could not be started.
    std::function<bool(const QString& programa, const QStringList& argumentos)> ejecutar;
    std::function<void(const QString& url)> abrirPaginaWeb;
    // The progress notice while downloading.
    std::function<void()> mostrarProgreso;
    std::function<void()> cerrarProgreso;
    // Marks the pending update on the main window (ActualizarAlSalir, and the
    // program when one is given) and closes it without the question.
    std::function<void(const QString& programa)> cerrarParaActualizar;
};
EntornoActualizacion& entornoActualizacion();
void restablecerEntornoActualizacion();

void ActualizarAutomatica();
void ActualizarManual();
// Records the pending update program and closes the program. Only the program
// the manual update window restored keeps the digest it was checked with.
void ActualizarVersion(const QString& programa);
// The shut-down's start of the pending update: only the program recorded by
// ActualizarVersion, unchanged since its signature was checked. False (and the
// user told) when it is refused or could not start; false without a word for "".
bool EjecutarActualizacionPendiente(const QString& programa);

// The update file's text (program bytes in Base64) turned back into the
// program, written as a new file `nombre` (0700) of the private temporary
// folder. Nothing when it is not a valid update file or cannot be written.
struct ProgramaRestaurado {
    QString ruta;
    QByteArray sha256;  // of the bytes written
};
std::optional<ProgramaRestaurado> RestaurarActualizacion(const QByteArray& texto, const QString& nombre);

// The manual update window: answers the restored program's path in ValorRetorno.
class BuscarUpdate : public QDialog {
    Q_OBJECT
public:
    explicit BuscarUpdate(QWidget* padre = nullptr);

    // "&Aceptar": true (and the window closes) when the file was accepted.
    bool AceptarActualizacion();
    // The file picker (search image or Ctrl+B).
    void OpBuscar();

    QLineEdit* Cmp0 = nullptr;
    QToolButton* Image1 = nullptr;
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "&Aceptar"

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString codigo_;
    bool activada_ = false;
};

}  // namespace tesmira::shell
