#pragma once
// The central error reporter. Every routine of substance catches its failure and
// hands it here; the answer tells it whether to repeat the failing step or give up.
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tesmira::shell {

// Answers of TratarError.
inline constexpr int kErrorOtro = 0;         // error window shown and closed
inline constexpr int kErrorBloqueoCancelado = 1;
inline constexpr int kErrorDefectuosa = 2;
// The row was changed by another user and the user did not retry: the caller may
// offer to read it again.
inline constexpr int kErrorModificado = 3;
inline constexpr int kErrorReintentar = 99;
// What the retry helper answers when the step ran to the end.
inline constexpr int kHecho = -1;

// Error numbers the shell raises itself (those of the database layer keep theirs).
// Overflow of an amount (DesbordamientoMoneda), with the number the computations test for.
inline constexpr long kErrorDesbordamiento = 6;
inline constexpr long kErrFicheroNoEncontrado = 53;
inline constexpr long kErrPermisoDenegado = 70;
inline constexpr long kErrAccesoRuta = 75;
inline constexpr long kErrBdYaExiste = 3204;

// A failure as the reporter sees it: number and description.
struct ErrorInfo {
    long numero = 0;
    QString descripcion;
};

// A failure of the shell's own file work (copies, folders), carrying a number of
// the same family as the database layer's.
class ErrorApl : public std::runtime_error {
public:
    ErrorApl(long numero, const QString& descripcion);
    long numero() const { return numero_; }
    QString descripcion() const { return QString::fromUtf8(what()); }

private:
    long numero_;
};

// Number and description of a caught exception (database layer, ErrorApl, others).
ErrorInfo errorDe(std::exception_ptr e);

// Classes of ClasificarErrorJet besides the number itself.
inline constexpr long kClaseBloqueo = 1;
inline constexpr long kClaseDefectuosa = 2;
inline constexpr long kClaseModificado = 3;  // 3197, changed by another user

// 1 = locked or in use, 2 = damaged or not a database, 3 = changed by another user
// since it was read, otherwise the number itself.
long ClasificarErrorJet(long numero);

// Reports one failure. `modulo` is the module title or window name, `rutina` the
// routine as "AbrirBDs%()", `fichero` the object the failing step worked on.
int TratarError(const QString& modulo, const QString& rutina, const ErrorInfo& error,
                const std::optional<QString>& fichero = std::nullopt);

// Runs `paso`; on failure reports it and runs it again while the user asks to
// retry. kHecho when the step ran, otherwise the reporter's answer.
int Reintentando(const QString& modulo, const QString& rutina, const std::optional<QString>& fichero,
                 const std::function<void()>& paso);

// The error window.
class PresentarError : public QDialog {
    Q_OBJECT
public:
    explicit PresentarError(QWidget* padre = nullptr);

    // LbMsg(0)..LbMsg(4).
    void rellenar(const QString& aplicacion, const QString& modulo, const QString& rutina,
                  const QString& numero, const QString& descripcion);
    // The report text, lines joined by CR LF.
    QString Mensaje() const;
    // Mails the report through the mail service; the window stays open.
    void OpEMail();

    QLabel* LbMsg[5] = {};
    QLabel* Lb[6] = {};
    QLabel* Im0 = nullptr;
    QPlainTextEdit* Cmp0 = nullptr;
    QPushButton* Cm0 = nullptr;  // "&Cancelar"
    QPushButton* Cm1 = nullptr;  // "&Email ..."
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void tick();
};

// Lets tests look at the error window while it is open (called once it is shown,
// before it runs modally); nullptr removes the hook.
void ponerObservadorPresentarError(std::function<void(PresentarError&)> observador);

}  // namespace tesmira::shell
