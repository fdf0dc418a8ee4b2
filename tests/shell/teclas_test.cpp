/*
 * Pins down how keystrokes are filtered and routed in data-entry boxes, and how the calculator
 * writes back to them. Tables first run the filters on plain CampoTexto values, where a field tag
 * such as D1102 selects the rules and teclear applies the filtered key. The same rules are then
 * driven through real boxes with FiltroTeclasCampo installed, where Enter and the arrows also move
 * the focus. The calculator tests queue their clicks before LlamarCalculadora, because that call
 * blocks until the modal window closes, and ValorRetorno carries values between the two.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/calculadora.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "shell/teclas.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

const QChar kRet(kTeclaRetroceso);
const QChar kEsc(kTeclaEscape);
const QChar kIntro(kTeclaIntro);

// One keystroke on a box: text and caret before, key, text and caret after. The first letter of
// tipo picks the kind of field, and for D the last two digits give the number of decimals, so
// D1203 completes a lone comma to 0,000.
struct CasoTecla {
    const char* tipo;
    const char* texto;
    int cursor;
    QChar tecla;
    const char* textoEsperado;
    int cursorEsperado;
};

std::string describir(const CasoTecla& c) {
    return std::string(c.tipo) + " '" + c.texto + "'@" + std::to_string(c.cursor) + " + '" +
           QString(c.tecla).toStdString() + "'";
}

}  // namespace

TEST(Teclas, FiltroPorTipoDeCampo) {
    // In amount fields the minus key toggles the sign wherever the caret is, and the caret shifts
    // with the text: 12,5 at 4 becomes -12,5 at 5, and back to 12,5 at 4, but a caret at 0 stays
    // at 0. An amount of exactly 0,00 loses its zero, giving -,00, so that digits typed next form
    // the whole part. An empty box ignores the sign.
    const CasoTecla casos[] = {
        // Amount fields of 2 decimals.
        {"D1102", "", 0, u',', "0,00", 2},
        {"D1102", "", 0, u'.', "0,00", 2},
        {"D1203", "", 0, u',', "0,000", 2},
        {"D1102", "12", 2, u'.', "12,", 3},
        {"D1102", "12", 2, u',', "12,", 3},
        {"D1102", "12,5", 4, u',', "12,5", 3},  // second comma: caret behind the first
        {"D1102", "12,5", 0, u'.', "12,5", 3},
        {"D1102", "0,00", 4, u'-', "-,00", 4},
        {"D1102", "-,00", 4, u'-', ",00", 3},
        {"D1102", "12,5", 4, u'-', "-12,5", 5},
        {"D1102", "-12,5", 5, u'-', "12,5", 4},
        {"D1102", "-12,5", 0, u'-', "12,5", 0},
        {"D1102", "", 0, u'-', "", 0},
        {"D1102", "0,000", 5, u'-', "-0,000", 6},  // only "0,00" loses its zero
        {"D1102", "12", 1, u'3', "132", 2},
        {"D1102", "12", 2, u'a', "12", 2},
        {"D1102", "12", 2, kRet, "1", 1},
        {"D1102", "12", 2, kEsc, "12", 2},
        {"D1102", "12", 2, kIntro, "12", 2},
        // Whole numbers: digits, Backspace and Esc only.
        {"N03  ", "1", 1, u'2', "12", 2},
        {"N03  ", "1", 1, u'a', "1", 1},
        {"N03  ", "1", 1, u',', "1", 1},
        {"N03  ", "1", 1, u'-', "1", 1},
        {"n03  ", "1", 1, u'.', "1", 1},
        {"N03  ", "12", 2, kRet, "1", 1},
        // Lists are chosen, not typed.
        {"LA2  ", "X", 1, u'a', "X", 1},
        {"LA2  ", "X", 1, u'1', "X", 1},
        {"LA2  ", "X", 1, kRet, "X", 1},
        // Text and dates take every key but Enter.
        {"A15  ", "a", 1, u'b', "ab", 2},
        {"A15  ", "a", 1, u'-', "a-", 2},
        {"A15  ", "a", 1, kIntro, "a", 1},
        {"F10  ", "01", 2, u'-', "01-", 3},
        {"S0802", "1", 1, u'x', "1x", 2},
    };
    for (const CasoTecla& c : casos) {
        CampoTexto campo{QString::fromUtf8(c.texto), c.cursor, 0, 0};
        const CampoTexto r = teclear(FiltrarTeclaTag(campo, c.tecla, QString::fromLatin1(c.tipo)));
        EXPECT_EQ(r.texto, QString::fromUtf8(c.textoEsperado)) << describir(c);
        EXPECT_EQ(r.cursor, c.cursorEsperado) << describir(c);
    }
}

TEST(Teclas, DigitoSobreSeleccionLaSustituye) {
    CampoTexto campo{QStringLiteral("1.234,50"), 8, 0, 8};
    const CampoTexto r = teclear(FiltrarTeclaTag(campo, u'7', QStringLiteral("D1102")));
    EXPECT_EQ(r.texto, QStringLiteral("7"));
    EXPECT_EQ(r.cursor, 1);
}

// A box whose text is selected, as entering an amount field leaves it: the caret
// the filters work from is the selection's start.
TEST(Teclas, SignoSobreUnImporteSeleccionado) {
    // The sign edits the selected amount instead of replacing it and drops the selection, leaving
    // the caret at the start of the digits. Thus 0,00 goes to -,00, -1,00, -12,00 and -125,00,
    // while 12,50 becomes -12,50 and then -312,50. On -12,50 the sign is removed first, so a 7
    // gives 712,50.
    struct Caso {
        const char* texto;
        const char* teclas;
        const char* esperado;
    } casos[] = {
        {"0,00", "-125", "-125,00"},
        {"0,00", "-", "-,00"},
        {"0,00", "-12,", "-12,00"},  // the comma only puts the caret behind the existing one
        {"12,50", "-3", "-312,50"},
        {"-12,50", "-", "12,50"},
        {"-12,50", "-7", "712,50"},
        {"0,00", "--", ",00"},
    };
    for (const Caso& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        CampoTexto campo{texto, int(texto.size()), 0, int(texto.size())};
        for (const char* t = c.teclas; *t; ++t) campo = teclear(FiltrarTeclaTag(campo, QChar(*t), QStringLiteral("D1102")));
        EXPECT_EQ(campo.texto, QString::fromUtf8(c.esperado)) << c.texto << " + " << c.teclas;
    }
}

TEST(Teclas, FiltroDecimal) {
    // The filter sees just the text and the key. It returns the key to type, with a dot turned
    // into a comma, or nullopt to drop it. A separator needs some text in the box and no earlier
    // comma, and the minus is refused, unlike in the D fields.
    struct Caso {
        const char* texto;
        QChar tecla;
        std::optional<QChar> esperado;
    } casos[] = {
        {"", u'5', u'5'},     {"12", u'.', u','},   {"12", u',', u','},  {"", u',', std::nullopt},
        {"1,5", u',', std::nullopt}, {"1,5", u'.', std::nullopt}, {"1", u'a', std::nullopt},
        {"1", u'-', std::nullopt},   {"1", kRet, kRet},           {"1", kEsc, kEsc},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FiltrarTeclaDecimal(QString::fromLatin1(c.texto), c.tecla), c.esperado)
            << c.texto << " + " << QString(c.tecla).toStdString();
}

TEST(Teclas, CerosDecimales) {
    // The last two digits of a D tag are the count of zeros: 02 gives 00 and 04 gives 0000. Other
    // kinds, and a tag too short to hold the digits, give an empty string.
    EXPECT_EQ(CerosDecimales(QStringLiteral("D1102")), QStringLiteral("00"));
    EXPECT_EQ(CerosDecimales(QStringLiteral("D1204")), QStringLiteral("0000"));
    EXPECT_EQ(CerosDecimales(QStringLiteral("D1100")), QString());
    EXPECT_EQ(CerosDecimales(QStringLiteral("A15  ")), QString());
    EXPECT_EQ(CerosDecimales(QStringLiteral("D")), QString());
}

TEST(Teclas, ProcesarTecla) {
    // The key goes in by reference and comes back as 0 once it is used up for moving. F1 is
    // reported but keeps its code, and Shift, Ctrl or Alt leaves the key alone. The keypad
    // modifier must not count as one of these, since Qt sets it on the keypad's Enter.
    struct Caso {
        int tecla;
        Qt::KeyboardModifiers mod;
        AccionTecla accion;
        int teclaDespues;
    } casos[] = {
        {Qt::Key_Return, Qt::NoModifier, AccionTecla::Siguiente, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, AccionTecla::Siguiente, 0},
        {Qt::Key_Down, Qt::NoModifier, AccionTecla::Siguiente, 0},
        {Qt::Key_Up, Qt::NoModifier, AccionTecla::Anterior, 0},
        {Qt::Key_F1, Qt::NoModifier, AccionTecla::Ayuda, Qt::Key_F1},
        {Qt::Key_Return, Qt::ShiftModifier, AccionTecla::Ninguna, Qt::Key_Return},
        {Qt::Key_Down, Qt::ControlModifier, AccionTecla::Ninguna, Qt::Key_Down},
        {Qt::Key_Up, Qt::AltModifier, AccionTecla::Ninguna, Qt::Key_Up},
        {Qt::Key_A, Qt::NoModifier, AccionTecla::Ninguna, Qt::Key_A},
    };
    for (const Caso& c : casos) {
        int tecla = c.tecla;
        EXPECT_EQ(ProcesarTecla(tecla, c.mod), c.accion) << c.tecla;
        EXPECT_EQ(tecla, c.teclaDespues) << c.tecla;
    }
}

TEST(Teclas, CamposCalculados) {
    // Many rows sit on either side of a limit, such as Directa 28 and 29 or BInversion 32 and 33,
    // to catch a range that is off by one. Window names are case-sensitive: igic 75 is not
    // computed although IGIC 75 is.
    struct Caso {
        const char* ventana;
        int indice;
        bool calculado;
    } casos[] = {
        {"IGIC", 75, true},          {"IGIC", 74, false},        {"LimitesRenum", 7, true},
        {"LimitesRenum", 8, true},   {"LimitesRenum", 9, false}, {"Directa", 17, true},
        {"Directa", 28, true},       {"Directa", 29, false},     {"Directa", 52, true},
        {"ModulosEmpre", 40, true},  {"ModulosEmpre", 41, false}, {"IVA", 31, true},
        {"IVA", 57, false},          {"Agrarias", 30, true},     {"LimitesMov", 5, false},
        {"LimitesActDir", 1, true},  {"Datos214", 21, true},     {"BInversion", 4, true},
        {"BInversion", 5, false},    {"BInversion", 32, true},   {"BInversion", 33, false},
        {"Contribuyentes", 20, false}, {"igic", 75, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EsCampoCalculado(QString::fromLatin1(c.ventana), c.indice), c.calculado)
            << c.ventana << " " << c.indice;
}

namespace {

// A window with three amount fields under the filter.
struct VentanaCampos {
    QWidget ventana;
    QLineEdit* cmp[3];
    // A single filter serves the three boxes. Declared after the window, it is destroyed first,
    // and Qt drops a destroyed event filter by itself.
    FiltroTeclasCampo filtro{QStringLiteral("D1102")};

    VentanaCampos() {
        auto* l = new QVBoxLayout(&ventana);
        for (auto*& c : cmp) {
            c = new QLineEdit(&ventana);
            l->addWidget(c);
            filtro.instalar(c);
        }
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        cmp[0]->setFocus();
        QApplication::processEvents();
    }
    static void pulsar(QWidget* w, int tecla, const QString& texto = QString(),
                       Qt::KeyboardModifiers mod = Qt::NoModifier) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. The events processed afterwards let a queued focus change finish before the
        // caller checks.
        QKeyEvent e(QEvent::KeyPress, tecla, mod, texto);
        QApplication::sendEvent(w, &e);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(Teclas, FiltroSobreUnaCajaDeTexto) {
    VentanaCampos v;
    QLineEdit* c = v.cmp[0];
    v.pulsar(c, Qt::Key_Comma, QStringLiteral(","));
    EXPECT_EQ(c->text(), QStringLiteral("0,00"));
    v.pulsar(c, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(c->text(), QStringLiteral("-,00"));
    c->setText(QStringLiteral("12"));
    v.pulsar(c, Qt::Key_Period, QStringLiteral("."));
    EXPECT_EQ(c->text(), QStringLiteral("12,"));
    v.pulsar(c, Qt::Key_5, QStringLiteral("5"));
    v.pulsar(c, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(c->text(), QStringLiteral("12,5"));
    v.pulsar(c, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(c->text(), QStringLiteral("12,"));
}

TEST(Teclas, IntroYFlechasMuevenElFoco) {
    VentanaCampos v;
    // Some platforms never grant focus to a test window, and then the moves below could not be
    // observed.
    if (QApplication::focusWidget() != v.cmp[0]) GTEST_SKIP() << "no focus on this platform";
    v.pulsar(v.cmp[0], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[1]);
    v.pulsar(v.cmp[1], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[2]);
    v.pulsar(v.cmp[2], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[1]);
    // Shift+Enter does nothing through these helpers.
    v.pulsar(v.cmp[1], Qt::Key_Return, QStringLiteral("\r"), Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[1]);
    EXPECT_EQ(v.cmp[1]->text(), QString());
    // A computed field passes the focus on.
    EXPECT_FALSE(SaltarCampoCalculado(QStringLiteral("IGIC"), 74, v.cmp[1]));
    // Field 75 of IGIC is computed and 74 is not. Events are processed after both calls, so a late
    // focus move would show up in either case.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[1]);
    EXPECT_TRUE(SaltarCampoCalculado(QStringLiteral("IGIC"), 75, v.cmp[1]));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[2]);
}

TEST(Teclas, NegativoTecleadoEnUnaCajaSeleccionada) {
    VentanaCampos v;
    QLineEdit* c = v.cmp[0];
    c->setText(QStringLiteral("0,00"));
    SeleccionarTexto(c);
    // If the text were still selected after the minus, the 1 would replace the whole amount.
    QTest::keyClicks(c, QStringLiteral("-125"));
    EXPECT_EQ(c->text(), QStringLiteral("-125,00"));
}

// Enter and the arrows move within the window of the box that took the key, also
// when that window is not the active one (no window manager activates it).
TEST(Teclas, IntroMueveElFocoEnLaVentanaDeLaCaja) {
    struct Caso {
        const char* nombre;
        bool otraActiva;  // else no window is active
        int desde;
        int tecla;
        int hasta;
    } casos[] = {
        {"Intro, otra ventana activa", true, 0, Qt::Key_Return, 1},
        {"Abajo, otra ventana activa", true, 1, Qt::Key_Down, 2},
        {"Arriba, otra ventana activa", true, 1, Qt::Key_Up, 0},
        {"Intro, ninguna activa", false, 0, Qt::Key_Return, 1},
        {"Arriba, ninguna activa", false, 2, Qt::Key_Up, 1},
    };
    for (const Caso& c : casos) {
        VentanaCampos v;
        QWidget otra;
        auto* campoOtra = new QLineEdit(&otra);
        // A second box gives the focus somewhere to go in the wrong window, which the check on
        // otra would catch.
        new QLineEdit(&otra);
        otra.show();
        if (c.otraActiva) {
            QApplication::setActiveWindow(&otra);
            campoOtra->setFocus();
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        v.cmp[c.desde]->setFocus();
        QApplication::processEvents();
        // In an inactive window setFocus only records the window's own focus widget, so the checks
        // ask each window and not QApplication.
        ASSERT_EQ(v.ventana.focusWidget(), v.cmp[c.desde]) << c.nombre;
        QWidget* focoOtra = otra.focusWidget();
        if (c.otraActiva) { ASSERT_EQ(focoOtra, campoOtra) << c.nombre; }
        QTest::keyClick(v.cmp[c.desde], Qt::Key(c.tecla));
        QApplication::processEvents();
        EXPECT_EQ(v.ventana.focusWidget(), v.cmp[c.hasta]) << c.nombre;
        EXPECT_EQ(otra.focusWidget(), focoOtra) << c.nombre;
        EXPECT_EQ(v.cmp[c.desde]->text(), QString()) << c.nombre;
    }
}

TEST(Teclas, TabulacionNoEsTecleoYMueveElFoco) {
    VentanaCampos v;
    if (QApplication::focusWidget() != v.cmp[0]) GTEST_SKIP() << "no focus on this platform";
    v.cmp[0]->setText(QStringLiteral("12"));
    // A Tab event carries a tab character as its text, which the filter must not treat as typed
    // input.
    v.pulsar(v.cmp[0], Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(v.cmp[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(QApplication::focusWidget(), v.cmp[1]);
}

TEST(Teclas, F1AbreElManual) {
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(QStringLiteral("No se ha encontrado el fichero de ayudas"));
    VentanaCampos v;
    v.pulsar(v.cmp[0], Qt::Key_F1);
    EXPECT_EQ(guion.pendientes(), 0);
}

TEST(Teclas, PulsarTeclaConModificador) {
    struct Receptor : QWidget {
        std::vector<std::pair<int, Qt::KeyboardModifiers>> teclas;
        void keyPressEvent(QKeyEvent* e) override { teclas.emplace_back(e->key(), e->modifiers()); }
    } w;
    PulsarTecla(&w, Qt::Key_F5, true, false);  // Shift is held: the events already ran
    ASSERT_EQ(w.teclas.size(), 1u);
    EXPECT_EQ(w.teclas[0].first, Qt::Key_F5);
    EXPECT_EQ(w.teclas[0].second, Qt::ShiftModifier);
    // With Ctrl held, QWidget passes Tab on to keyPressEvent instead of using it to change focus.
    PulsarTecla(&w, Qt::Key_Tab, false, true);
    ASSERT_EQ(w.teclas.size(), 2u);
    EXPECT_EQ(w.teclas[1].second, Qt::ControlModifier);
}

namespace {

// Runs `accion` on the calculator as soon as it is shown modally.
void alAbrirCalculadora(std::function<void(Calculadora&)> accion) {
    // The timer fires inside the calculator's event loop, so this has to be called before
    // LlamarCalculadora. The action is captured by value because this function returns before it
    // runs, and it must close the calculator or the blocked call would not return.
    QTimer::singleShot(0, [accion] {
        auto* calc = qobject_cast<Calculadora*>(QApplication::activeModalWidget());
        ASSERT_NE(calc, nullptr);
        accion(*calc);
    });
}

}  // namespace

TEST(Teclas, LlamarCalculadoraEscribeElResultado) {
    QLineEdit caja(QStringLiteral("1.234,56"));
    QString tagVisto;
    alAbrirCalculadora([&](Calculadora& c) {
        // ValorRetorno has to be read while the calculator is open: at that point it holds the
        // start value without its thousands dot, and afterwards the outcome.
        tagVisto = ValorRetorno().toString();
        c.Importar->click();  // the start value, rounded
        EXPECT_EQ(c.Readout->text(), QStringLiteral("1235,"));
        // 1235 + 5 = 1240, written back without the trailing comma of the display.
        c.Operator[1]->click();
        c.Number[5]->click();
        c.CmOp[0]->click();
    });
    LlamarCalculadora(&caja, false);
    EXPECT_EQ(tagVisto, QStringLiteral("1234,56"));
    EXPECT_EQ(caja.text(), QStringLiteral("1240"));
}

TEST(Teclas, LlamarCalculadoraRechazaNegativosSiElCampoNoLosAdmite) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(QStringLiteral("Este campo no acepta números negativos."));
    QLineEdit caja(QStringLiteral("3"));
    alAbrirCalculadora([](Calculadora& c) {
        // 2 - 9 = -7, which the first call refuses with one message and the second, told to accept
        // negatives, writes into the box.
        c.Number[2]->click();
        c.Operator[3]->click();
        c.Number[9]->click();
        c.CmOp[0]->click();
    });
    LlamarCalculadora(&caja, false);
    EXPECT_EQ(caja.text(), QStringLiteral("3"));
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Información"));

    alAbrirCalculadora([](Calculadora& c) {
        c.Number[2]->click();
        c.Operator[3]->click();
        c.Number[9]->click();
        c.CmOp[0]->click();
    });
    LlamarCalculadora(&caja, true);
    EXPECT_EQ(caja.text(), QStringLiteral("-7"));
}

TEST(Teclas, LlamarCalculadoraCanceladaOCerradaNoTocaElCampo) {
    QLineEdit caja;  // empty: closing must not write "0" into it
    alAbrirCalculadora([](Calculadora& c) {
        c.Number[4]->click();
        c.CmOp[1]->click();
    });
    LlamarCalculadora(&caja, true);
    EXPECT_EQ(caja.text(), QString());
    // The asterisk stands for no result, the same for the cancel button as for the title bar, so
    // the 4 typed before is discarded.
    EXPECT_EQ(ValorRetorno().toString(), QStringLiteral("*"));

    alAbrirCalculadora([](Calculadora& c) {
        c.Number[4]->click();
        c.close();  // the title-bar button
    });
    LlamarCalculadora(&caja, true);
    EXPECT_EQ(caja.text(), QString());
    EXPECT_EQ(ValorRetorno().toString(), QStringLiteral("*"));
}
