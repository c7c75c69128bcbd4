#pragma once
// The Dock pass-through's macOS services: the window server's list of
// on-screen windows, the pointer and the left button (Core Graphics), the
// window levels, and the two switches of the panel's NSWindow.
#include "platform/DockSystem.h"

namespace macdock {

// Only the owner name and the bounds of each window are carried over.
std::optional<std::vector<WindowInfo>> onScreenWindows();
// Where NSEvent.mouseLocation would say: origin at the primary screen's bottom-left.
ScreenPoint pointerLocation();
bool leftButtonDown();
// The main-menu level + 1, computed once.
long launcherLevel();
// The Dock's level - 1.
long passThroughLevel();
// nsView: the panel's native view (QWidget::winId()).
void setIgnoresMouseEvents(void* nsView, bool ignores);
void setLevel(void* nsView, long level);

}  // namespace macdock
