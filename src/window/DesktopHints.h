#pragma once
// What a full-screen launcher asks of an X11 window manager: stay out of the
// task bar and the window switcher, stay above the other windows, and be on
// every workspace, like the panel it stands in for. Nothing on other systems.
class QWidget;

namespace desktop_hints {
// Sets the window's state hints; call before each showing (a window manager
// drops them when the window is withdrawn).
void applyLauncherHints(QWidget* window);
}  // namespace desktop_hints
