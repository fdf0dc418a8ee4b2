#pragma once
// Mouse and key events sent to a widget through its event filters, as the user
// makes them (press and release), then the pending events; text typed key by key.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tesmira::pruebas {

inline void raton(QWidget* w, QEvent::Type tipo, QPoint p, Qt::MouseButtons botones) {
    QMouseEvent e(tipo, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, botones, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void clic(QWidget* w, QPoint p) {
    raton(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    raton(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    QApplication::processEvents();
}
inline void clic(QWidget* w) { clic(w, w->rect().center()); }

inline void dobleClic(QWidget* w, QPoint p) {
    raton(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    raton(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    raton(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    raton(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    QApplication::processEvents();
}

inline void tecla(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {}) {
    QKeyEvent abajo(QEvent::KeyPress, k, mods, texto);
    QApplication::sendEvent(w, &abajo);
    QKeyEvent arriba(QEvent::KeyRelease, k, mods, texto);
    QApplication::sendEvent(w, &arriba);
    QApplication::processEvents();
}

// Types a text key by key: the key of a letter is its capital, and those of digits,
// blank, comma, minus and point are the characters themselves.
inline void escribir(QWidget* w, const QString& texto) {
    static_assert(Qt::Key_Space == ' ' && Qt::Key_Comma == ',' && Qt::Key_Minus == '-' && Qt::Key_Period == '.');
    for (QChar c : texto) tecla(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

}  // namespace tesmira::pruebas
