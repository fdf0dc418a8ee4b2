/*
 * Decides what a key typed in a text box does: move the focus, open the help, enter a character or
 * rewrite the text. FiltroTeclasCampo watches a QLineEdit, asks ProcesarTecla about navigation
 * first and hands characters to FiltrarTeclaTag, which picks the rule by the first letter of the
 * type string. The filters work on CampoTexto values, not on widgets, and answer with the
 * character to type, if there is one, and the text as it should stand before it. Other functions
 * move the focus past computed fields and run the calculator on a box.
 */
#include "shell/teclas.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "platform/text/formato.h"
#include "platform/ui/dialogos.h"
#include "shell/calculadora.h"
#include "shell/ajustes.h"
#include "shell/estado_dialogos.h"
#include "shell/temas.h"

namespace tesmira::shell {

namespace {

bool esDigito(QChar c) { return c >= u'0' && c <= u'9'; }
bool esControlQuePasa(QChar c) { return c == QChar(kTeclaRetroceso) || c == QChar(kTeclaEscape); }

TeclaFiltrada pasa(const CampoTexto& campo, QChar c) { return {c, campo}; }
TeclaFiltrada rechaza(const CampoTexto& campo) { return {std::nullopt, campo}; }

CampoTexto conTexto(QString texto, int cursor) {
    CampoTexto r;
    r.cursor = std::clamp(cursor, 0, int(texto.size()));
    r.texto = std::move(texto);
    return r;
}

// Computed fields per window, as closed ranges of field indexes.
struct Rango {
    int desde, hasta;
};
struct CamposCalculados {
    const char* ventana;
    std::initializer_list<Rango> rangos;
};
const CamposCalculados kCamposCalculados[] = {
    {"Directa", {{17, 28}, {33, 36}, {41, 44}, {49, 52}}},
    {"ModulosEmpre", {{13, 34}, {40, 40}, {48, 55}}},
    {"IVA", {{31, 56}}},
    {"IGIC", {{75, 75}}},
    {"Agrarias", {{11, 22}, {27, 30}}},
    {"LimitesMov", {{6, 9}}},
    {"LimitesRenum", {{7, 8}}},
    {"LimitesActDir", {{1, 2}}},
    {"Datos214", {{20, 21}}},
    {"BInversion", {{4, 4}, {10, 10}, {12, 12}, {15, 18}, {21, 32}}},
};

}  // namespace

std::optional<QChar> FiltrarTeclaDigito(QChar c) {
    if (esDigito(c) || esControlQuePasa(c)) return c;
    return std::nullopt;
}

std::optional<QChar> FiltrarTeclaDecimal(const QString& texto, QChar c) {
    if (esDigito(c) || esControlQuePasa(c)) return c;
    // A point is typed as a comma. It is refused in an empty text or one that already has a comma,
    // so "12" takes it and "12,5" does not.
    if (c == u'.') c = u',';
    if (c == u',' && !texto.isEmpty() && !texto.contains(u',')) return c;
    return std::nullopt;
}

QString CerosDecimales(const QString& tipo) {
    bool ok = false;
    // The count is read from the fourth and fifth characters: "D0902" gives 02 and so "00". A type
    // too short or without a number there gives no zeros.
    const int n = tipo.mid(3, 2).trimmed().toInt(&ok);
    return ok && n > 0 ? QString(n, u'0') : QString();
}

TeclaFiltrada FiltrarTeclaImporte(const CampoTexto& campo, QChar c, const QString& tipo) {
    if (esDigito(c) || esControlQuePasa(c)) return pasa(campo, c);
    const QString& t = campo.texto;
    if (c == u'.' || c == u',') {
        const int coma = int(t.indexOf(u','));
        // A second comma only moves the caret: in "12,50" it goes to position 3, where the
        // decimals start.
        if (coma >= 0) return rechaza(conTexto(t, coma + 1));
        if (!t.isEmpty()) return pasa(campo, u',');
        // In an empty box the separator writes the whole figure, "0,00" with two decimals, and
        // leaves the caret after the comma.
        return rechaza(conTexto(QStringLiteral("0,") + CerosDecimales(tipo), 2));
    }
    if (c == u'-') {
        // A box whose text is selected has its caret at the selection's start (where
        // the user's digits go): on a selected "0,00" the digits come before the comma.
        const int caret = campo.selLongitud > 0 ? campo.selInicio : campo.cursor;
        // The minus is a toggle and works wherever the caret is: "12,50" with the caret at 2
        // becomes "-12,50" with the caret at 3, and a second press undoes both. The key itself is
        // refused because the returned text already carries the change.
        if (t.contains(u'-')) return rechaza(conTexto(t.mid(1), caret > 0 ? caret - 1 : 0));
        if (t.isEmpty()) return rechaza(campo);
        // "0,00" loses its first zero so that, with the caret at 1, a following 5 gives "-5,00"
        // and not "-50,00".
        const QString nuevo = t == QLatin1String("0,00") ? QStringLiteral("-,00") : QStringLiteral("-") + t;
        return rechaza(conTexto(nuevo, caret + 1));
    }
    return rechaza(campo);
}

TeclaFiltrada FiltrarTeclaTag(const CampoTexto& campo, QChar c, const QString& tipo) {
    if (c == QChar(kTeclaIntro)) return rechaza(campo);
    const QChar letra = tipo.isEmpty() ? QChar() : tipo.at(0);
    if (letra == u'N' || letra == u'n') return {FiltrarTeclaDigito(c), campo};
    if (letra == u'D') return FiltrarTeclaImporte(campo, c, tipo);
    // Type L refuses every character, the backspace included.
    if (letra == u'L') return rechaza(campo);
    return pasa(campo, c);
}

CampoTexto teclear(const TeclaFiltrada& f) {
    // Works out the text after the key without a widget. A selection is removed first, so 7 typed
    // over a fully selected "12,50" gives "7", and a backspace over a selection deletes only that
    // selection. Escape leaves the text and the selection as the filter returned them.
    CampoTexto r = f.campo;
    if (!f.tecla) return r;
    const QChar c = *f.tecla;
    if (c == QChar(kTeclaEscape)) return r;
    const bool haySeleccion = r.selLongitud > 0;
    if (haySeleccion) {
        r.texto.remove(r.selInicio, r.selLongitud);
        r.cursor = r.selInicio;
    }
    r.selInicio = 0;
    r.selLongitud = 0;
    if (c == QChar(kTeclaRetroceso)) {
        if (!haySeleccion && r.cursor > 0) {
            r.texto.remove(r.cursor - 1, 1);
            --r.cursor;
        }
        return r;
    }
    r.texto.insert(r.cursor, c);
    ++r.cursor;
    return r;
}

AccionTecla ProcesarTecla(int& tecla, Qt::KeyboardModifiers modificadores) {
    // The keypad modifier is not tested, so the keypad Enter moves on like the main one.
    if (modificadores & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return AccionTecla::Ninguna;
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        tecla = 0;
        return AccionTecla::Siguiente;
    case Qt::Key_Up:
        tecla = 0;
        return AccionTecla::Anterior;
    case Qt::Key_F1:
        return AccionTecla::Ayuda;
    default:
        return AccionTecla::Ninguna;
    }
}

void moverFoco(QWidget* desde, bool adelante) {
    // The Tab goes to the box that took the key, so it moves within that box's own
    // window even when no window is active (no window manager, another program in
    // front): a Tab typed there would do the same.
    if (!desde) return;
    // Posted, as a typed Tab would arrive, so the handler that asked finishes first.
    QCoreApplication::postEvent(desde, adelante
        ? new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier)
        : new QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier));
}

void PulsarTecla(QWidget* destino, int tecla, bool shift, bool ctrl) {
    if (!destino) return;
    const Qt::KeyboardModifiers mod = shift ? Qt::ShiftModifier : ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QCoreApplication::postEvent(destino, new QKeyEvent(QEvent::KeyPress, tecla, mod));
    // With a modifier the key is handled before this returns; a plain key stays queued. Shift wins
    // when both are asked for.
    if (mod != Qt::NoModifier) QCoreApplication::processEvents();
}

// Both ends of a range count: in "Directa" 28 is computed, 29 is not and 33 is again. The window
// name must match in case too, and an unlisted window has no computed fields.
bool EsCampoCalculado(const QString& ventana, int indice) {
    for (const auto& v : kCamposCalculados) {
        if (ventana != QLatin1String(v.ventana)) continue;
        for (const Rango& r : v.rangos)
            if (indice >= r.desde && indice <= r.hasta) return true;
        return false;
    }
    return false;
}

bool SaltarCampoCalculado(const QString& ventana, int indice, QWidget* campo) {
    if (!EsCampoCalculado(ventana, indice)) return false;
    moverFoco(campo, true);
    return true;
}

void SeleccionarTexto(QLineEdit* caja) {
    // Selected from its end back to its start, so the caret stands at the start
    // and a text longer than the box shows its beginning.
    if (caja) caja->setSelection(int(caja->text().size()), -int(caja->text().size()));
}

void LlamarCalculadora(QLineEdit* caja, bool negativos) {
    if (!caja) return;
    const QString texto = caja->text();
    const double inicial = texto::esNumero(texto) ? texto::valorNumero(texto) : 0.0;
    ponerValorRetorno(textoNumeroCalculadora(inicial));

    const QPalette paleta = caja->palette();
    QPalette resaltada = paleta;
    resaltada.setColor(QPalette::Base, ColorFondo);
    caja->setPalette(resaltada);
    {
        Calculadora calc(textoNumeroCalculadora(inicial), caja->window());
        calc.exec();
    }
    QPointer<QLineEdit> viva(caja);
    if (!viva) return;
    caja->setPalette(paleta);

    const QString respuesta = ValorRetorno().toString();
    // An asterisk as the answer leaves the box's text as it was.
    if (respuesta == QLatin1String("*")) return;
    const double valor = valorLecturaCalculadora(respuesta);
    if (negativos || valor >= 0) {
        caja->setText(textoNumeroCalculadora(valor));
    } else {
        ui::informar(QStringLiteral("Este campo no acepta números negativos."));
    }
}

FiltroTeclasCampo::FiltroTeclasCampo(const QString& tipo, QObject* padre) : QObject(padre), tipo_(tipo) {}

void FiltroTeclasCampo::instalar(QLineEdit* caja) {
    if (caja) caja->installEventFilter(this);
}

bool FiltroTeclasCampo::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress)
        if (auto* caja = qobject_cast<QLineEdit*>(objeto)) return tecla(caja, static_cast<QKeyEvent*>(evento));
    return QObject::eventFilter(objeto, evento);
}

bool FiltroTeclasCampo::tecla(QLineEdit* caja, QKeyEvent* e) {
    int codigo = e->key();
    const AccionTecla accion = ProcesarTecla(codigo, e->modifiers());
    if (accion == AccionTecla::Siguiente || accion == AccionTecla::Anterior) {
        moverFoco(caja, accion == AccionTecla::Siguiente);
        return true;
    }
    if (accion == AccionTecla::Ayuda) {
        MostrarAyuda();
        return false;
    }
    const QString texto = e->text();
    // Keys without a character and shortcuts (copy, paste) are not typing.
    if (texto.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QChar c = texto.at(0);
    // Tab is focus movement, never typing: left to the window's tab order.
    if (c.isNonCharacter() || c == QLatin1Char('\t')) return false;

    CampoTexto campo{caja->text(), caja->cursorPosition(), 0, 0};
    if (caja->hasSelectedText()) {
        campo.selInicio = caja->selectionStart();
        campo.selLongitud = int(caja->selectedText().size());
    }
    const TeclaFiltrada f = FiltrarTeclaTag(campo, c, tipo_);
    // Written only when the filter changed something, since setText would drop the selection that
    // the typed key has to replace.
    if (!(f.campo == campo)) {
        caja->setText(f.campo.texto);
        caja->setCursorPosition(f.campo.cursor);
    }
    if (!f.tecla) return true;
    // An unchanged character is left to the box, which types it itself. A changed one, such as the
    // point turned into a comma, is inserted here in place of the selection, and the original key
    // is swallowed.
    if (*f.tecla == c) return false;
    caja->insert(QString(*f.tecla));
    return true;
}

}  // namespace tesmira::shell
