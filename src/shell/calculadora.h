#pragma once
// The calculator: a small four-function machine whose result can be written
// into a numeric field. MotorCalculadora is the machine alone; the window
// Calculadora puts buttons and keys on it and answers through ValorRetorno
// (the readout's text when accepted, "*" when cancelled).
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace tesmira::shell {

// A number as the calculator shows a computed value: shortest text with up to
// 15 significant digits and the decimal comma ("5", "0,1", "-12,5", "1E+20").
QString textoNumeroCalculadora(double valor);
// The value of a readout or answer text ("12,", "-,5", "0,1"); 0 when it is none.
double valorLecturaCalculadora(const QString& texto);

class MotorCalculadora {
public:
    // Kind of the last input.
    enum class Entrada {
        Ninguna,        // at start
        Numero,         // a digit or the separator
        Operador,       // an operator key
        Porcentaje,     // the "%" key
        Negativo,       // a minus that starts a negative number
        BorrarEntrada,  // "CE"
    };
    enum class Aviso { Ninguno, DivisionPorCero };

    MotorCalculadora() { borrar(); }

    void digito(int d);
    void separador();
    // "/", "+", "x" (also "X", "*"), "-" and "=".
    Aviso operador(QChar op);
    void porcentaje();
    void borrar();         // "C"
    void borrarEntrada();  // "CE"
    // "V": the start value, rounded to whole units, as an entry.
    void importar(double valorInicial);

    const QString& lectura() const { return lectura_; }
    Entrada ultimaEntrada() const { return ultima_; }
    int operandos() const { return operandos_; }

private:
    QString lectura_;
    double primero_ = 0;
    double segundo_ = 0;
    QChar pendiente_ = u' ';
    int operandos_ = 0;
    bool decimal_ = false;
    Entrada ultima_ = Entrada::Ninguna;
};

class Calculadora : public QDialog {
    Q_OBJECT
public:
    // tag: the field's start value as text; when it is not a number, "V" and
    // "Aceptar" are disabled (the calculator was opened for a quick sum).
    explicit Calculadora(const QString& tag = QString(), QWidget* padre = nullptr);

    const MotorCalculadora& motor() const { return motor_; }

    QLabel* Readout = nullptr;
    QPushButton* Number[10] = {};
    QPushButton* PDecimal = nullptr;
    QPushButton* Operator[5] = {};  // "/", "+", "x", "-", "="
    QPushButton* Percent = nullptr;
    QPushButton* Cancel = nullptr;       // "C"
    QPushButton* CancelEntry = nullptr;  // "CE"
    QPushButton* Importar = nullptr;     // "V"
    QPushButton* CmOp[2] = {};           // "Aceptar", "Cancelar"
    QFrame* Ln0 = nullptr;

public slots:
    // Closing by the title bar, Esc or "Cancelar" answers "*".
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void pulsarOperador(int indice);
    void aceptar();
    void mostrar();
    // Key preview: a typed key presses its button; true when the key was used or swallowed.
    bool teclaPrevia(class QKeyEvent* e);

    MotorCalculadora motor_;
    QString tag_;
    bool tagNumerico_ = false;
};

}  // namespace tesmira::shell
