#pragma once
// The hourglass pointer. A window shows it while it opens another window or
// does long work:
//
//     { CursorEspera espera; ventana.exec(); }
//
// Guards nest. A window that is told to show the normal pointer once it is up
// (after its parent set the hourglass to open it) calls cursorNormal(); the
// guards that were alive then find their hourglass gone and leave the pointer
// alone when they end.
namespace tesmira::ui {

class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;

private:
    unsigned generacion_;
};

// Back to the normal pointer, whatever hourglasses are pending.
void cursorNormal();

}  // namespace tesmira::ui
