#pragma once
// Two small limits dialogs with fields of their own (no field definitions):
//   LimitesCod     a range of taxpayer codes: ValorRetorno "Desde,Hasta", each
//                  padded with blanks to 9 characters and not trimmed;
//   LimitesCliPro  one taxpayer, customers or suppliers, all or only those above
//                  3.005,06: ValorRetorno "code|T" or "code|M", the side in
//                  LadoListado ("C" or "P").
// "" in ValorRetorno: left without an answer.
#include <array>

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tesmira::listados {

class LimitesCod : public QDialog {
    Q_OBJECT
public:
    explicit LimitesCod(QWidget* padre = nullptr);

    std::array<QLineEdit*, 2> Cmp{};     // 0 "Desde", 1 "Hasta"
    std::array<QLabel*, 2> Lb{};
    QLabel* ImBrw = nullptr;             // Tag: the field it serves
    QFrame* ShCmp = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 1 "&Aceptar", 0 "&Salir"

    // True when at least one limit is given; else the message and the focus on "Desde".
    bool Validaciones();
    void Aceptar();
    void Salir();
    void ImBrw_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void entrar(int i);
    bool activado_ = false;
};

// The 19-character answer of LimitesCod for two limits as typed.
QString RespuestaLimitesCod(const QString& desde, const QString& hasta);

class LimitesCliPro : public QDialog {
    Q_OBJECT
public:
    explicit LimitesCliPro(QWidget* padre = nullptr);

    std::array<QRadioButton*, 2> Op2{};  // 0 customers, 1 suppliers
    std::array<QRadioButton*, 2> Op{};   // 0 all, 1 above the threshold
    std::array<QLineEdit*, 2> Cmp{};     // 0 "Código", 1 "Nombre"
    QLabel* ImBrw = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 1 "&Aceptar", 0 "&Salir"

    QString FiltroImporte = QStringLiteral("T");
    int CampoActivo = 0;

    void Op_Click(int i);
    void Op2_Click(int i);
    void Aceptar();
    void ImBrw_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void confirmarCodigo();
    bool activado_ = false;
};

}  // namespace tesmira::listados
