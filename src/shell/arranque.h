#pragma once
// The program's life cycle: the start-up run by the main window's first
// activation, the exit question and the shut-down, and the progress notice.
#include <functional>
#include <optional>
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace tesmira::shell {

// How a start-up ended.
enum class FinArranque {
    EnMarcha,    // everything ready, the program runs
    TerminarYa,  // end the process at once, nothing closed or saved
    Cerrar,      // close the main window without the question (the shut-down runs)
};

// The start-up and shut-down in their fixed order. Neighbours that later pieces
// provide come in as hooks; by default they do nothing.
class Arranque {
public:
    struct Ganchos {
        std::function<void()> cargarFavoritos;
        std::function<void()> guardarFavoritos;
        // "ED" + n on the command line: the taxpayer window on tab n.
        std::function<void(int)> abrirPestanaContribuyente;
        // The repair window, modal (the real one unless a test replaces it).
        std::function<void()> repararBD;
        // The data-folder dialog, modal; the folder chosen, "" when left without one.
        std::function<QString()> cambiarDir;
        // A sibling application chosen for the exit (its option index) and a
        // pending update program: started at shut-down.
        std::function<void(int)> ejecutarOpcionAlSalir;
        std::function<void(const QString&)> ejecutarActualizacion;
        // Today's date for the weekly backup.
        std::function<QDate()> hoy;
    };

    Arranque();
    explicit Arranque(Ganchos ganchos);

    // caption: the main window's caption; lineaComandos: the arguments after the
    // program name, joined by blanks.
    FinArranque iniciar(const QString& caption, const QString& lineaComandos);
    // The shut-down steps, with the main window's exit state (a sibling option
    // to start, -1 none; a pending update program); every failure is ignored.
    void cerrar(int opcionAlSalir = -1, bool actualizarAlSalir = false,
                const QString& programaActualizacion = QString());

    Ganchos& ganchos() { return g_; }

private:
    enum class Paso { Seguir, Terminar, Cerrar };
    Paso carpetaPrograma();
    void ficheroAyudas();
    Paso carpetaDatos();
    Paso bucleBasesDatos();
    bool elegirOtroDirectorio();
    void lineaComandos(const QString& linea);

    Ganchos g_;
};

// The command line's pending tab: n for "ED" + n, nothing otherwise.
std::optional<int> PestanaLineaComandos(const QString& linea);

// The exit dialog; answer in RespuestaDialogo ("No" keeps the program running).
class ZebSalir : public QDialog {
    Q_OBJECT
public:
    explicit ZebSalir(QWidget* padre = nullptr);
    QLabel* lbMsg = nullptr;
    QLabel* Im0 = nullptr;
    QPushButton* CmdOp[2] = {};
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
};

// True when the exit question was answered "Sí".
bool PreguntarSalir(QWidget* padre);

// The progress notice "En proceso ...", modeless; CerrarEnProceso removes it.
class EnProceso : public QDialog {
    Q_OBJECT
public:
    explicit EnProceso(QWidget* padre = nullptr);
    QLabel* LbMsg = nullptr;
};
void MostrarEnProceso();
void CerrarEnProceso();
EnProceso* EnProcesoAbierto();

// Tests see the exit dialog once it is up (to answer it); nullptr removes the hook.
void ponerObservadorZebSalir(std::function<void(ZebSalir&)> observador);

}  // namespace tesmira::shell
