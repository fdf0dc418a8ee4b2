#include "platform/ui/cursor_espera.h"

#include <QCursor>
#include <QGuiApplication>

namespace tesmira::ui {
namespace {
// Hourglasses pushed by live guards, and a count of cursorNormal() calls, so
// that a guard never pops an override it did not push.
int pendientes = 0;
unsigned generacion = 0;
}  // namespace

CursorEspera::CursorEspera() : generacion_(generacion) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++pendientes;
}

CursorEspera::~CursorEspera() {
    if (generacion_ != generacion || pendientes == 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    --pendientes;
}

void cursorNormal() {
    for (; pendientes > 0; --pendientes)
        QGuiApplication::restoreOverrideCursor();
    ++generacion;
}

}  // namespace tesmira::ui
