#pragma once
// Imprimir, the print dialog: the output options that suit the model, the
// output folder and the presenter's certificate data kept in the settings file,
// the checks of what was typed, and the start of the model's writer. Imprimir2
// asks a draft's pages.
#include <array>

#include <QDialog>

#include "forms/enlaces_impreso.h"
#include "output/estado_imprimir.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tesmira::output {

// The page choice of a draft: "7" only the active page, "6" every page, "2"
// cancelled, answered in ValorRetorno.
class Imprimir2 : public QDialog {
    Q_OBJECT
public:
    explicit Imprimir2(QWidget* padre = nullptr);

    std::array<QRadioButton*, 2> Op{};
    std::array<QPushButton*, 2> CmOp{};
    QToolButton* ImPrn = nullptr;
    QLabel* LbPrinter = nullptr;

    void Form_Activate();
    void CmOp_Click(int boton);
    void ImPrn_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool activado_ = false;
};

// Clears ValorRetorno, asks with Imprimir2 and answers its number (0 when empty).
int SelecTipoImpresion(QWidget* padre = nullptr);

class Imprimir : public QDialog {
    Q_OBJECT
public:
    explicit Imprimir(QWidget* padre = nullptr);
    ~Imprimir() override;

    // The public state the writers receive; the dialog keeps it in step.
    EstadoImprimir estado;

    std::array<QLineEdit*, 5> Cmp{};
    QCheckBox* OpTipoDec = nullptr;
    QCheckBox* ChPantalla = nullptr;
    QCheckBox* ChCopia = nullptr;
    QLabel* LbCod = nullptr;
    QLabel* LbModelo = nullptr;
    QLabel* LbPrinter = nullptr;
    // Options 0, 2 (390 only), 3 and 4; there is no option 1.
    std::array<QRadioButton*, 5> Op{};
    std::array<QPushButton*, 4> CmOp{};
    std::array<QToolButton*, 1> ImBrw{};
    std::array<QToolButton*, 1> ImSel{};
    QToolButton* ImPrn = nullptr;
    QFrame* ShCmp = nullptr;
    QLabel* PcFondo = nullptr;

    // Takes the caller's request (Tag, Parametros, the Tag of "Domicilia el pago").
    void ponerPeticion(const forms::PeticionImprimir& p);
    // Once per showing; the certificate models print and close here.
    void Form_Activate();
    void Op_Click(int i);
    void CmOp_Click(int boton);
    void ActivarTipoDecla(bool encender);
    void ImpresoraSeleccionada();
    void ImBrw_Click();
    void ImSel_Click();
    void ImPrn_Click();
    void OpBorrador();

    bool activado() const { return activado_; }
    // True once the dialog has ended (also when it never showed).
    bool terminado() const { return terminado_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    void cerrar();
    void leerControles();
    bool comprobarFichero();
    bool comprobarDirectorio();
    bool fijarContribuyente();
    void despachar(int boton);
    void despachar184(int boton);
    void despachar425();
    void avisoNoDisponible();

    bool activado_ = false;
    bool terminado_ = false;
};

// A plain file name: nothing that leaves the output folder or hides the file.
bool nombreFicheroValido(const QString& n);

// The fields of the print and filing dialogs: the frame ShCmp drawn 15 twips
// outside the focused field, and Enter, Down and Up moving on. True when the
// event was taken.
QFrame* NuevoMarcoCampo(QWidget* padre);
bool FiltrarCampoDialogo(QLineEdit* campo, QFrame* marco, QEvent* e);

// The state of the print dialog last created and still alive; nullptr when none.
// The windows the writers open read what the user chose there.
EstadoImprimir* EstadoImprimirAbierto();

// Connects the dialog to the forms panels' print request.
void ConectarDialogoImprimir();
// Opens the dialog for a request: the certificate models run without showing it.
void AbrirDialogoImprimir(const forms::PeticionImprimir& p);

}  // namespace tesmira::output
