#pragma once
// Windows are laid out for a large screen. On a smaller one, a window taller or
// wider than the room the desktop leaves keeps its layout and proportions: its
// contents go unchanged into a scrolling area and the window takes the room
// there is. Captions whose text does not fit their box in the program's font are
// widened into the free space beside them, or wrapped.
#include <QSize>

class QLabel;
class QString;
class QWidget;

namespace tesmira::ui {

// Property of a window that fits itself to the screen (its own scrolling page
// area); the shared fitting leaves it alone.
inline constexpr char kEncajePropio[] = "tesmiraEncajePropio";

// The client-area size a window may take on its screen: the screen's available
// area less the window's frame (its title bar, estimated while the window
// manager has not drawn it yet). An empty size when there is no screen.
QSize tamanoDisponible(const QWidget& ventana);

// Fits the window into a client area of `zona`: when it is larger, its children
// go, at their places, into a scroll area filling the window, and the window
// takes at most `zona`. True when it had to.
bool encajarEnZona(QWidget& ventana, const QSize& zona);
// The same for the room on the window's screen, and the window moved into it.
bool encajarEnPantalla(QWidget& ventana);

// Widens every caption of the window (or of a part of it shown later, such as a
// balloon) whose text does not fit its box into the free space beside it (left or
// right as it is aligned), or wraps it within its room; the number changed.
int ajustarRotulos(QWidget& ventana);

// The text a caption draws: without the mnemonic marker when it has a buddy.
QString textoDeRotulo(const QLabel& rotulo);

// Once per program: every window, the first time it is shown, gets its captions
// adjusted and is fitted to its screen.
void InstalarAjusteVentanas();
// Windows shown from now on are left as they are laid out.
void QuitarAjusteVentanas();

}  // namespace tesmira::ui
