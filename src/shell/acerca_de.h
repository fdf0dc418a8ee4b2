#pragma once
// The About box: the exercise and version, the maker's contact lines and a
// panel of facts support staff ask for (computer, operating system, Qt, and
// whether the desktop has a default web browser for the program's web pages).
#include <functional>

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace tesmira::shell {

// "Ejercicio 2024, versión 1.02"
QString LineaEjercicioVersion();
// "Teléfono  " + phone, the web address and "E-mail  " + address, from the settings.
QString LineasEmpresa();
// True when the desktop names a default web browser (asked with xdg-settings,
// then xdg-mime). The question can be replaced in tests.
bool NavegadorPredeterminado();
using ConsultaNavegador = std::function<bool()>;
void ponerConsultaNavegador(ConsultaNavegador consulta);  // empty: the desktop's answer
// The information panel's text.
QString PanelSistema(bool hayNavegador);

class AcercaDe : public QDialog {
    Q_OBJECT
public:
    explicit AcercaDe(QWidget* padre = nullptr);

    // "Imprimir": the window's picture on the printer the user chooses.
    void Imprimir();

    QLabel* Im = nullptr;
    QLabel* Lb[2] = {};
    QLabel* Label1 = nullptr;
    QFrame* Ln0 = nullptr;
    QPushButton* Command1 = nullptr;  // "Imprimir"
    QPushButton* Cm = nullptr;        // "Aceptar"

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool activada_ = false;
};

}  // namespace tesmira::shell
