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

// The time stamp an X11 startup identity carries ("..._TIME<number>"), or 0.
unsigned startupTime(const QByteArray& token);
}  // namespace desktop_hints
