#include <optional>

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "platform/ui/cursor_espera.h"

using namespace tesmira::ui;

namespace {
bool hayEspera() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
}  // namespace

TEST(CursorEspera, RelojMientrasViveYNormalDespues) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CursorEspera espera;
        EXPECT_TRUE(hayEspera());
        {
            CursorEspera otra;
            EXPECT_TRUE(hayEspera());
        }
        EXPECT_TRUE(hayEspera());  // the outer guard still holds it
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(CursorEspera, CursorNormalLoQuitaYUnaGuardaAntiguaNoQuitaUnRelojNuevo) {
    std::optional<CursorEspera> abriendo;
    abriendo.emplace();  // a window opens another one
    cursorNormal();      // the other window, once up
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CursorEspera trabajo;  // it works under its own hourglass
        abriendo.reset();      // while the first window's guard ends
        EXPECT_TRUE(hayEspera());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
