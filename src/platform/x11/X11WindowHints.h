#pragma once
// What a full-screen launcher asks of an X11 window manager: stay out of the
// task bar and the window switcher, stay above the other windows, and be on
// every workspace, like the panel it stands in for. Nothing on other systems.
#include <QByteArray>

class QWidget;

namespace desktop_hints {
// Sets the window's state hints; call before each showing (a window manager
// drops them when the window is withdrawn).
void applyLauncherHints(QWidget* window);

// Asks for the keyboard focus with the startup-notification identity of the
// start that summoned the window (X11: its time stamp, then the end of that
// start's notification; Wayland: the activation token), so that a window
// manager that prevents focus stealing lets it through.
void activateWith(QWidget* window, const QByteArray& token);

// Whether translucent windows are blended with what is behind them by a
// compositing manager: always on Wayland (and where there is no X11), on X11
// only while one runs (it owns the _NET_WM_CM_S<screen> selection). Without
// one, the X server blends a translucent window itself, making and filling a
// picture of the window's size at every map.
bool windowsAreComposited();

// The time stamp an X11 startup identity carries ("..._TIME<number>"), or 0.
unsigned startupTime(const QByteArray& token);
}  // namespace desktop_hints
