#pragma once
// What kind of Wayland session the launcher runs in, if any. Under Wayland a
// client cannot place its window, read the screen or grab keys: the launcher
// covers its output as a full-screen window, draws its backdrop without a
// picture of the screen, and summons itself through the desktop's portal.
class QWidget;

namespace wayland {
// Qt's Wayland platform plugin draws the windows.
bool nativeSession();
// Qt's X11 plugin, talking to the X server of a Wayland compositor (XWayland):
// the X root shows none of the Wayland windows and X key grabs see keys only
// while an X11 window has the keyboard.
bool underXWayland();
// Either: the window manager places and sizes the launcher itself.
inline bool anySession() { return nativeSession() || underXWayland(); }
}  // namespace wayland
