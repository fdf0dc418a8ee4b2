/*
 * Runs a chain calculator in two layers. MotorCalculadora keeps the readout as text with a decimal
 * comma and works from left to right: an operator normally settles the pending operation and then
 * becomes the pending one itself. The window forwards button clicks to that machine and copies the
 * readout back; typed keys become clicks on the same buttons, so both inputs share one path. What
 * an input does depends on ultima_, the kind of the one before, so the machine's methods must keep
 * it right. The outcome reaches the caller through ponerValorRetorno.
 */
#include "shell/calculadora.h"

#include <cmath>

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/text/formato.h"
#include "platform/ui/dialogos.h"
#include "shell/estado_dialogos.h"
#include "shell/temas.h"

namespace tesmira::shell {

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as "0,3", not
// "0,30000000000000004". Infinity and NaN come out as "0".
QString textoNumeroCalculadora(double valor) {
    if (valor == 0 || !std::isfinite(valor)) valor = 0;  // no "-0"
    QString t = QString::number(valor, 'g', 15);
    t.replace(u'.', u',');
    t.replace(u'e', u'E');
    return t;
}

double valorLecturaCalculadora(const QString& texto) {
    QString t = texto.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// --- the machine ---

void MotorCalculadora::digito(int d) {
    // The first digit after another kind of input starts a new number from a bare comma; later
    // ones go in before it, so 1 and 2 give "1," and "12,". After the separator they are appended.
    if (ultima_ != Entrada::Numero) {
        lectura_ = QStringLiteral(",");
        decimal_ = false;
    }
    const QChar c = QChar(u'0' + d);
    if (decimal_) {
        lectura_.append(c);
    } else {
        const qsizetype coma = lectura_.indexOf(u',');
        lectura_.insert(coma < 0 ? lectura_.size() : coma, c);
    }
    if (ultima_ == Entrada::Negativo) lectura_.prepend(u'-');
    ultima_ = Entrada::Numero;
}

void MotorCalculadora::separador() {
    if (ultima_ == Entrada::Negativo)
        lectura_ = QStringLiteral("-0,");
    else if (ultima_ != Entrada::Numero)
        lectura_ = QStringLiteral("0,");
    decimal_ = true;
    ultima_ = Entrada::Numero;
}

// Settles the pending operation once two operands exist. For 2 + 3 =, the "+" stores 2 in
// primero_, the "=" reads 3, shows "5" and leaves operandos_ at 1 with "=" pending. Precedence
// plays no part: 2 + 3 x 4 = gives 20.
MotorCalculadora::Aviso MotorCalculadora::operador(QChar op) {
    Aviso aviso = Aviso::Ninguno;
    // A number is counted by the operator that follows it. A second operator in a row adds no
    // operand and merely replaces the pending one: 5 + x 3 = gives 15.
    if (ultima_ == Entrada::Numero) ++operandos_;
    if (operandos_ == 0) {
        // Before any operand a minus is a sign, not an operation. Later it is a subtraction: 5 x -
        // 3 = gives 2.
        if (op == u'-' && ultima_ != Entrada::Negativo) {
            lectura_.prepend(u'-');
            ultima_ = Entrada::Negativo;
        }
    } else if (operandos_ == 1) {
        // Read from the shown text, so going on after "=" starts from the rounded value: 1 / 3 = x
        // 3 = shows "0,999999999999999", whereas 1 / 3 x 3 = keeps the full double and shows "1".
        primero_ = valorLecturaCalculadora(lectura_);
    } else if (operandos_ == 2) {
        segundo_ = valorLecturaCalculadora(lectura_);
        switch (pendiente_.unicode()) {
        case u'+': primero_ += segundo_; break;
        case u'-': primero_ -= segundo_; break;
        case u'x':
        case u'X':
        case u'*': primero_ *= segundo_; break;
        case u'/':
            if (segundo_ == 0)
                aviso = Aviso::DivisionPorCero;
            else
                primero_ /= segundo_;
            break;
        case u'=': primero_ = segundo_; break;
        case u'%': primero_ *= segundo_; break;
        default: break;
        }
        lectura_ = textoNumeroCalculadora(primero_);
        operandos_ = 1;
    }
    if (ultima_ != Entrada::Negativo) {
        ultima_ = Entrada::Operador;
        pendiente_ = op;
    }
    return aviso;
}

// The "%" key supplies the second operand itself and replaces the pending operator, so the next
// one multiplies: 200 x 5 % turns 5 into "0,05" and "=" then shows "10". Porcentaje as last input
// keeps operador from counting the operand again.
void MotorCalculadora::porcentaje() {
    lectura_ = textoNumeroCalculadora(valorLecturaCalculadora(lectura_) / 100);
    ultima_ = Entrada::Porcentaje;
    pendiente_ = u'%';
    ++operandos_;
    decimal_ = true;
}

void MotorCalculadora::borrar() {
    lectura_ = QStringLiteral("0,");
    primero_ = segundo_ = 0;
    decimal_ = false;
    operandos_ = 0;
    ultima_ = Entrada::Ninguna;
    pendiente_ = u' ';
}

// Unlike borrar, this keeps operandos_, primero_ and pendiente_, so only the current entry is
// retyped: 5 + 3 CE 4 = gives 9.
void MotorCalculadora::borrarEntrada() {
    lectura_ = QStringLiteral("0,");
    decimal_ = false;
    ultima_ = Entrada::BorrarEntrada;
}

// std::round takes halves away from zero, so 12.5 gives "13,"; -0.4 would give "-0,", hence the
// check. Numero as last input makes the next operator count the value like a typed one.
void MotorCalculadora::importar(double valorInicial) {
    lectura_ = QString::number(std::round(valorInicial), 'f', 0) + u',';
    if (lectura_ == QLatin1String("-0,")) lectura_ = QStringLiteral("0,");
    ultima_ = Entrada::Numero;
}

// --- the window ---

namespace {

// The positions here are fixed by use elsewhere: aceptar takes index 4 as "=", and teclaPrevia and
// the grid pick buttons by the same numbers.
const QChar kOperadores[5] = {u'/', u'+', u'x', u'-', u'='};

void colorBoton(QPushButton* b, const QColor& fondo) {
    QPalette p = b->palette();
    p.setColor(QPalette::Button, fondo);
    b->setPalette(p);
}

}  // namespace

Calculadora::Calculadora(const QString& tag, QWidget* padre) : QDialog(padre), tag_(tag) {
    setWindowTitle(QStringLiteral("Calculadora"));
    setModal(true);
    tagNumerico_ = texto::esNumero(tag_);

    auto* rejilla = new QGridLayout(this);
    Readout = new QLabel(motor_.lectura(), this);
    Readout->setObjectName(QStringLiteral("Readout"));
    Readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Readout->setAutoFillBackground(true);
    Readout->setMinimumHeight(28);
    rejilla->addWidget(Readout, 0, 0, 1, 5);

    auto boton = [this](const QString& texto, const char* nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        b->setAutoDefault(false);
        return b;
    };
    for (int i = 0; i < 10; ++i) {
        Number[i] = boton(QString::number(i), "Number");
        connect(Number[i], &QPushButton::clicked, this, [this, i] { motor_.digito(i); mostrar(); });
    }
    PDecimal = boton(QStringLiteral("."), "PDecimal");
    connect(PDecimal, &QPushButton::clicked, this, [this] { motor_.separador(); mostrar(); });
    for (int i = 0; i < 5; ++i) {
        Operator[i] = boton(QString(kOperadores[i]), "Operator");
        connect(Operator[i], &QPushButton::clicked, this, [this, i] { pulsarOperador(i); });
    }
    Percent = boton(QStringLiteral("%"), "Percent");
    connect(Percent, &QPushButton::clicked, this, [this] { motor_.porcentaje(); mostrar(); });
    Cancel = boton(QStringLiteral("C"), "Cancel");
    connect(Cancel, &QPushButton::clicked, this, [this] { motor_.borrar(); mostrar(); });
    CancelEntry = boton(QStringLiteral("CE"), "CancelEntry");
    connect(CancelEntry, &QPushButton::clicked, this, [this] { motor_.borrarEntrada(); mostrar(); });
    Importar = boton(QStringLiteral("V"), "Importar");
    connect(Importar, &QPushButton::clicked, this, [this] {
        motor_.importar(texto::valorNumero(tag_));
        mostrar();
    });
    CmOp[0] = boton(QStringLiteral("Aceptar"), "CmOp0");
    connect(CmOp[0], &QPushButton::clicked, this, &Calculadora::aceptar);
    CmOp[1] = boton(QStringLiteral("Cancelar"), "CmOp1");
    connect(CmOp[1], &QPushButton::clicked, this, &Calculadora::reject);

    rejilla->addWidget(Number[7], 1, 0);
    rejilla->addWidget(Number[8], 1, 1);
    rejilla->addWidget(Number[9], 1, 2);
    rejilla->addWidget(Operator[0], 1, 3);
    rejilla->addWidget(Cancel, 1, 4);
    rejilla->addWidget(Number[4], 2, 0);
    rejilla->addWidget(Number[5], 2, 1);
    rejilla->addWidget(Number[6], 2, 2);
    rejilla->addWidget(Operator[2], 2, 3);
    rejilla->addWidget(CancelEntry, 2, 4);
    rejilla->addWidget(Number[1], 3, 0);
    rejilla->addWidget(Number[2], 3, 1);
    rejilla->addWidget(Number[3], 3, 2);
    rejilla->addWidget(Operator[3], 3, 3);
    rejilla->addWidget(Percent, 3, 4);
    rejilla->addWidget(Number[0], 4, 0);
    rejilla->addWidget(PDecimal, 4, 1);
    rejilla->addWidget(Operator[4], 4, 2);
    rejilla->addWidget(Operator[1], 4, 3);
    rejilla->addWidget(Importar, 4, 4);
    Ln0 = new QFrame(this);
    Ln0->setObjectName(QStringLiteral("Ln0"));
    Ln0->setFrameShape(QFrame::HLine);
    rejilla->addWidget(Ln0, 5, 0, 1, 5);
    rejilla->addWidget(CmOp[0], 6, 0, 1, 3);
    rejilla->addWidget(CmOp[1], 6, 3, 1, 2);

    FormatoFormulario(this, 0, 0, true, true);
    QPalette p = Readout->palette();
    p.setColor(QPalette::Window, ColorResalte);
    p.setColor(QPalette::WindowText, Qt::white);
    Readout->setPalette(p);
    for (QPushButton* b : Number) colorBoton(b, ColorFondo3);
    colorBoton(PDecimal, ColorFondo3);
    for (QPushButton* b : Operator) colorBoton(b, ColorFondo2);
    for (QPushButton* b : {Percent, Cancel, CancelEntry, Importar}) colorBoton(b, ColorFondo2);
    for (QPushButton* b : CmOp) colorBoton(b, ColorFondo);
    QPalette pl = Ln0->palette();
    pl.setColor(QPalette::WindowText, ColorTexto);
    Ln0->setPalette(pl);

    Importar->setEnabled(tagNumerico_);
    CmOp[0]->setEnabled(tagNumerico_);

    // Key events go to the focused child first, so each needs the filter. This comes last because
    // findChildren sees only widgets that already exist.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void Calculadora::mostrar() { Readout->setText(motor_.lectura()); }

void Calculadora::pulsarOperador(int indice) {
    const auto aviso = motor_.operador(kOperadores[indice]);
    mostrar();
    if (aviso == MotorCalculadora::Aviso::DivisionPorCero)
        ui::informar(QStringLiteral("No se puede dividir por cero."), windowTitle());
}

// Presses "=" first to settle an open operation, so 2 + 3 and Aceptar answer "5". A lone entry
// goes out as shown, trailing comma included ("12,").
void Calculadora::aceptar() {
    pulsarOperador(4);
    ponerValorRetorno(motor_.lectura());
    QDialog::accept();
}

void Calculadora::reject() {
    ponerValorRetorno(QStringLiteral("*"));
    QDialog::reject();
}

bool Calculadora::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && teclaPrevia(static_cast<QKeyEvent*>(evento))) return true;
    return QDialog::eventFilter(objeto, evento);
}

bool Calculadora::teclaPrevia(QKeyEvent* e) {
    // Checked before the text test below, since Insert carries no text and would otherwise pass
    // through.
    if (e->key() == Qt::Key_Insert) {
        if (CmOp[0]->isEnabled()) CmOp[0]->click();
        return true;
    }
    const QString texto = e->text();
    if (texto.isEmpty()) return false;  // Tab, arrows: focus moves as usual
    QPushButton* b = nullptr;
    const QChar c = texto.at(0);
    if (c >= u'0' && c <= u'9') {
        b = Number[c.unicode() - u'0'];
    } else {
        switch (c.unicode()) {
        case u'%': case u'P': case u'p': b = Percent; break;
        case u'*': case u'X': case u'x': b = Operator[2]; break;
        case u'+': b = Operator[1]; break;
        case u'-': b = Operator[3]; break;
        case u'.': b = PDecimal; break;
        case u'/': b = Operator[0]; break;
        case u'=': case u'I': case u'i': b = Operator[4]; break;
        case u'C': case u'c': b = Cancel; break;
        case u'E': case u'e': b = CancelEntry; break;
        case u'V': case u'v': b = Importar; break;
        default: break;
        }
    }
    // Keys with text are consumed even when they match no button; a space, for example, does not
    // press the focused one.
    if (b && b->isEnabled()) {
        b->setFocus();
        b->click();
    }
    return true;
}

}  // namespace tesmira::shell
