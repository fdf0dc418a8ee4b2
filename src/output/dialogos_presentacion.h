#pragma once
// The filing dialogs: GrabaTelema saves a file the print modules left in the
// temporary folder and sends it to the agency; ModelosPresentados lists a
// taxpayer's directly presented returns with the agency's answer; Certificados
// picks the presenter's certificate.
#include <array>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "output/estado_imprimir.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tesmira::output {

class GrabaTelema : public QDialog {
    Q_OBJECT
public:
    // `estado`: the open print dialog's, or nullptr when none is open.
    explicit GrabaTelema(EstadoImprimir* estado, QWidget* padre = nullptr);

    QString Modelo;  // the public model text
    QString Tag;     // the file's name in the temporary folder

    std::array<QLineEdit*, 2> Cmp{};
    std::array<QToolButton*, 1> ImBrw{};
    QCheckBox* ChPdf = nullptr;
    std::array<QPushButton*, 3> CmOp{};
    QFrame* ShCmp = nullptr;

    void Form_Activate();
    void CmOp_Click(int boton);
    void ImBrw_Click();
    QString origen() const { return origen_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    EstadoImprimir* estado_;
    QString origen_;
    bool activado_ = false;
};

// The value of a key in an answer of the direct presentation: the first line
// holding the key (any case, anywhere in the line) gives what follows it to the
// line's end; "" when no line holds it.
QString ValorIdRespuesta(const QString& clave, const QString& respuesta);

// Whether an address may be opened as a receipt: https to the agency's e-office
// host (HostSedeElectronica) or a host under its domain.
bool DireccionDeLaAgencia(const QString& direccion);

// One grid row of a presented return: the nine columns joined by "|".
QString LineaModeloPresentado(const QString& modelo, const QString& periodo, long long contador,
                              const QString& respuesta);

class ModelosPresentados : public QDialog {
    Q_OBJECT
public:
    explicit ModelosPresentados(QWidget* padre = nullptr);

    std::array<QLineEdit*, 3> Cmp{};
    QToolButton* ImBrw = nullptr;
    QTableWidget* DbGrid = nullptr;
    QToolButton* PcDg = nullptr;
    std::array<QPushButton*, 1> CmOp{};
    QStringList Ls;  // the hidden sorted list

    void Form_Activate();
    // Enter in the code field.
    void CargarCodigo();
    void ImBrw_Click();
    void PcDg_Click();
    void FilaCambiada();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool CargarModelosPresentados(const QString& codigo);
    void vaciar();
    bool activado_ = false;
};

class Certificados : public QDialog {
    Q_OBJECT
public:
    explicit Certificados(QWidget* padre = nullptr);

    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 2> CmOp{};

    void Form_Activate();
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Connects GrabaTelema, ModelosPresentados (option 51) and Certificados to their ids.
void ConectarDialogosPresentacion();

}  // namespace tesmira::output
