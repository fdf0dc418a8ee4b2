/*
 * Drives the calculator at two levels: the bare engine through strings of key characters, and the
 * dialog through synthetic key events. The table tests build a fresh engine for each row, so no
 * pending operation leaks into the next one, and compare the readout, where a number still being
 * typed keeps a trailing comma ("7,") and a computed result has none ("5"). The dialog leaves its
 * answer in a return value shared by the whole program, so the tests that check it set or clear it
 * before building the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "shell/calculadora.h"
#include "shell/estado_dialogos.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::InstalarDialogos;

namespace {

// Keys: digits, '.', the operators "/+x-=", '%', 'C' clear, 'E' clear entry,
// 'V' the start value. Answers the number of division-by-zero warnings.
int teclear(MotorCalculadora& m, const char* teclas, double inicial = 0) {
    int avisos = 0;
    for (const char* p = teclas; *p; ++p) {
        const char c = *p;
        // Digits go in as values ('7' - '0' is 7). A character that none of the branches claims
        // ends in operador, so a mistyped table row reaches the engine as an operator instead of
        // failing here.
        if (c >= '0' && c <= '9') m.digito(c - '0');
        else if (c == '.') m.separador();
        else if (c == '%') m.porcentaje();
        else if (c == 'C') m.borrar();
        else if (c == 'E') m.borrarEntrada();
        else if (c == 'V') m.importar(inicial);
        else if (m.operador(QChar(c)) == MotorCalculadora::Aviso::DivisionPorCero) ++avisos;
    }
    return avisos;
}

}  // namespace

// C and E differ in what survives: in "5+3C2=" the sum is forgotten and 2 remains, while in
// "5+3E2=" only the 3 goes, so 5+2 gives 7. "0.1+0.2=" must read 0,3, without the tail that binary
// doubles leave.
TEST(Calculadora, Secuencias) {
    struct Caso {
        const char* teclas;
        const char* lectura;
        int avisos;
    } casos[] = {
        {"", "0,", 0},
        {"7", "7,", 0},
        {"12", "12,", 0},
        {"12.5", "12,5", 0},
        {".5", "0,5", 0},
        {"2+3=", "5", 0},
        {"2+3+4=", "9", 0},
        {"10-4=", "6", 0},
        {"2x3=", "6", 0},
        {"1/4=", "0,25", 0},
        {"1/3=", "0,333333333333333", 0},
        {"200+10%=", "20", 0},   // the percentage replaces the pending addition
        {"50%", "0,5", 0},
        {"7/0=", "7", 1},        // warned; the first operand stays
        {"7/0=+1=", "8", 1},
        {"-5+2=", "-3", 0},      // a leading minus starts a negative number
        {"-.5", "-0,5", 0},
        {"--5", "-5,", 0},
        {"5+3C", "0,", 0},
        {"5+3C2=", "2,", 0},
        {"5+3E2=", "7", 0},
        {"5+3E", "0,", 0},
        {"2+3=4", "4,", 0},
        {"2+3=4+1=", "5", 0},
        {"2+-3=", "-1", 0},      // a minus after an operator replaces it
        {"0.1+0.2=", "0,3", 0},
    };
    for (const Caso& c : casos) {
        MotorCalculadora m;
        EXPECT_EQ(teclear(m, c.teclas), c.avisos) << c.teclas;
        EXPECT_EQ(m.lectura(), QString::fromLatin1(c.lectura)) << c.teclas;
    }
}

// Halves round away from zero on both sides, 1234.5 to 1235 and -1234.5 to -1235; rounding to even
// would give 1234. The imported number then behaves like a typed entry: it keeps the comma and can
// be either operand.
TEST(Calculadora, ValorInicialRedondeadoAUnidades) {
    struct Caso {
        double inicial;
        const char* teclas;
        const char* lectura;
    } casos[] = {
        {1234.56, "V", "1235,"},
        {1234.5, "V", "1235,"},
        {-1234.5, "V", "-1235,"},
        {0.4, "V", "0,"},
        {1234.56, "V+5=", "1240"},
        {10, "3+V=", "13"},
    };
    for (const Caso& c : casos) {
        MotorCalculadora m;
        teclear(m, c.teclas, c.inicial);
        EXPECT_EQ(m.lectura(), QString::fromLatin1(c.lectura)) << c.teclas << " " << c.inicial;
    }
}

// Negative zero loses its sign when written. Reading back must cope with unfinished entries, such
// as a trailing comma ("12,") or no digit before it ("-,5").
TEST(Calculadora, TextoDeNumero) {
    EXPECT_EQ(textoNumeroCalculadora(5), QStringLiteral("5"));
    EXPECT_EQ(textoNumeroCalculadora(0.1), QStringLiteral("0,1"));
    EXPECT_EQ(textoNumeroCalculadora(-12.5), QStringLiteral("-12,5"));
    EXPECT_EQ(textoNumeroCalculadora(-0.0), QStringLiteral("0"));
    EXPECT_EQ(textoNumeroCalculadora(1e20), QStringLiteral("1E+20"));
    EXPECT_DOUBLE_EQ(valorLecturaCalculadora(QStringLiteral("12,")), 12);
    EXPECT_DOUBLE_EQ(valorLecturaCalculadora(QStringLiteral("-,5")), -0.5);
    EXPECT_DOUBLE_EQ(valorLecturaCalculadora(QStringLiteral("-0,")), 0);
    EXPECT_DOUBLE_EQ(valorLecturaCalculadora(QStringLiteral("1E+20")), 1e20);
}

namespace {

// Follows the route of a real key press: the focused widget gets it, or the window if nothing has
// the focus. sendEvent delivers before returning and does not take ownership, so the event can
// live on the stack.
void escribir(QWidget& w, int tecla, const QString& texto) {
    QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(destino, &e);
}

// The key code is 0 here, so the window can recognise these characters only by their text; Insert
// goes the other way, with a code and no text.
void escribir(QWidget& w, const char* teclas) {
    for (const char* p = teclas; *p; ++p) escribir(w, 0, QString(QChar(*p)));
}

}  // namespace

TEST(Calculadora, VentanaConTeclado) {
    limpiarValorRetorno();
    Calculadora calc(QStringLiteral("1234,56"));
    calc.show();
    EXPECT_EQ(calc.windowTitle(), QStringLiteral("Calculadora"));
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("0,"));
    EXPECT_TRUE(calc.Importar->isEnabled());
    escribir(calc, "2*3q");  // 'q' is swallowed
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("3,"));
    // The letters act as keys: "i" completes 2*3 as 6, "v" brings in 1234,56 rounded to 1235, "c"
    // clears and "p" turns 7 into 0,07.
    escribir(calc, "i");
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("6"));
    escribir(calc, "v");
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("1235,"));
    escribir(calc, "c+7p");
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("0,07"));
    escribir(calc, Qt::Key_Insert, QString());
    EXPECT_EQ(calc.result(), QDialog::Accepted);
    EXPECT_FALSE(calc.isVisible());
    // "%" left one operand taken, so "=" takes the readout as it stands.
    EXPECT_EQ(ValorRetorno().toString(), QStringLiteral("0,07"));
}

TEST(Calculadora, SinValorInicialNoAceptaNiImporta) {
    // A marker instead of an empty value, so that an Insert that is ignored can be told from one
    // that stores something.
    ponerValorRetorno(QStringLiteral("sin tocar"));
    Calculadora calc;
    calc.show();
    EXPECT_FALSE(calc.Importar->isEnabled());
    EXPECT_FALSE(calc.CmOp[0]->isEnabled());
    escribir(calc, "5v");
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("5,"));
    escribir(calc, Qt::Key_Insert, QString());
    EXPECT_TRUE(calc.isVisible());
    EXPECT_EQ(ValorRetorno().toString(), QStringLiteral("sin tocar"));
    // Cancelling is reported to the caller as "*", which replaces the marker.
    calc.CmOp[1]->click();
    EXPECT_EQ(ValorRetorno().toString(), QStringLiteral("*"));
}

TEST(Calculadora, DivisionPorCeroAvisaConElTituloDeLaVentana) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // Queued before typing because the warning appears while the keys are being handled.
    guion.esperarMensaje(QStringLiteral("No se puede dividir por cero."));
    Calculadora calc(QStringLiteral("0"));
    calc.show();
    escribir(calc, "7/0=");
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Calculadora"));
    EXPECT_EQ(calc.Readout->text(), QStringLiteral("7"));
}

TEST(Calculadora, CerrarPorLaBarraDeTituloCancela) {
    limpiarValorRetorno();
    Calculadora calc(QStringLiteral("12"));
    calc.show();
    escribir(calc, "9");
    calc.close();
    EXPECT_EQ(calc.result(), QDialog::Rejected);
    EXPECT_EQ(ValorRetorno().toString(), QStringLiteral("*"));
}
