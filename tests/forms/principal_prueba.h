#pragma once
// An option of the main window run from a test with its dialogs answered on a
// timer, and the folder the screenshots of the windows go to.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTimer>

#include "shell/opciones.h"

namespace tesmira::pruebas {

// Runs the option while a timer hands the modal widget on top (or null) to `atender`
// every 5 ms: it answers the dialogs and works the window the option opens.
inline void ejecutarAtendiendo(int opcion, const std::function<void(QWidget*)>& atender) {
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] { atender(QApplication::activeModalWidget()); });
    t.start();
    shell::EjecutarOpcion(opcion);
}

// $TESMIRA_CAPTURAS, or `otra` when it is not set; made when missing.
inline QString carpetaCapturas(const QString& otra) {
    const QString c = qEnvironmentVariableIsSet("TESMIRA_CAPTURAS") ? qEnvironmentVariable("TESMIRA_CAPTURAS") : otra;
    QDir().mkpath(c);
    return c;
}

}  // namespace tesmira::pruebas
