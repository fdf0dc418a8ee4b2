#pragma once
// alAparecer<W>(accion): runs `accion` on the first visible top-level window of
// class W once it is up, while the code under test runs that window's exec().
// A window that never comes fails the test.
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace tesmira::pruebas {

template <class W>
void alAparecer(std::function<void(W&)> accion, int intentos = 300) {
    QTimer::singleShot(intentos == 300 ? 0 : 10, [accion, intentos] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<W*>(w); v && v->isVisible()) {
                accion(*v);
                return;
            }
        if (intentos > 0)
            alAparecer<W>(accion, intentos - 1);
        else
            ADD_FAILURE() << "La ventana esperada no apareció";
    });
}

}  // namespace tesmira::pruebas
