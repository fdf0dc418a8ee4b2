#pragma once
// The main window: the first window the program creates and the last one it
// closes. A plain QWidget rather than a QMainWindow: it is a panel of labels
// placed in twips, with popup menus and no menu bar, status bar or docks.
#include <functional>
#include <memory>
#include <QDate>
#include <QString>
#include <QWidget>

#include "shell/arranque.h"

class QLabel;
class QCloseEvent;
class QShowEvent;

namespace tesmira::shell {

class Principal : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEjercicio = 2024;
    static constexpr int kAnchoTwips = 15060;
    static constexpr int kAltoTwips = 10800;
    // The panel needs 800x600; below this screen height the user is warned.
    static constexpr int kAltoMinimoPantallaTwips = 8000;
    // "Tesmira 2024": the window caption and the program's title.
    static QString tituloPrograma();
    static QString version();  // "1.02"

    // What the creation reads of its surroundings; tests pass their own.
    struct Entorno {
        int altoPantallaTwips = 0;
        QDate hoy;
        static Entorno actual();  // the primary screen and today
    };

    explicit Principal(QWidget* padre = nullptr);
    explicit Principal(const Entorno& entorno, QWidget* padre = nullptr);

    // Window state. While CierreSinPregunta is true closing asks nothing.
    bool CierreSinPregunta = true;
    int OpcionAlSalir = -1;  // sibling option started at shut-down; -1 none
    bool ActualizarAlSalir = false;
    QString ProgramaActualizacion;

    QLabel* LbEjercicio = nullptr;
    QLabel* LbVer = nullptr;
    QLabel* LbFecha = nullptr;
    QLabel* LbPathDatos = nullptr;

    // The start-up runs on the first activation only where the program asks
    // for it (main); windows made elsewhere (tests, captures) just show.
    static void activarArranque(bool activo);
    // The neighbours the start-up and shut-down call (tests replace some).
    Arranque::Ganchos GanchosArranque;
    // Ends the process at once when the start-up cannot go on.
    std::function<void()> TerminarProceso;

    // Changes the data folder and reopens the databases (F3, the data-folder
    // label, the menu entry).
    void CambiarDirectorioDatos();

protected:
    // Called once, from the event loop right after the window is first shown,
    // so that it is painted before the start-up asks anything.
    virtual void primeraActivacion();

    void showEvent(QShowEvent* e) override;
    // The exit question and the shut-down.
    void closeEvent(QCloseEvent* e) override;

private:
    bool mostrada_ = false;
    bool cerrada_ = false;
    std::unique_ptr<Arranque> arranque_;
};

}  // namespace tesmira::shell
