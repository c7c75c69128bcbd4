#pragma once
// What every X11 backend needs of the server: Qt's own connection, atoms by
// name, private connections, and the screen the display name chooses.
#include <xcb/xcb.h>

#include <string>
#include <string_view>

namespace x11 {

// Qt's connection to the X server; nothing when Qt runs on another system
// (Wayland, offscreen).
xcb_connection_t* qtConnection();
// The atom of name, made when the server has none; with onlyIfExists, none
// (XCB_ATOM_NONE) instead. None too when the server does not answer.
xcb_atom_t atom(xcb_connection_t* c, std::string_view name, bool onlyIfExists = false);
// A connection of the caller's own to the X server of `display` (null: $DISPLAY),
// for what must not wait in Qt's event queue; its socket is not inherited by
// the programs the launcher starts. Null when the server cannot be reached.
xcb_connection_t* connectPrivately(const char* display, int* screen);
// Whether the X server of `display` (null: $DISPLAY) accepts a connection.
bool serverReachable(const char* display);
// The screen the display name chooses (":0.1" is screen 1), else 0.
int displayScreen();

// A value of a startup-notification message, in quotes, its quotes and
// backslashes escaped.
std::string startupQuoted(std::string_view value);
// Sends a startup-notification message ("new: …", "remove: …") to the root
// window of the connection's first screen, from window, 20 bytes an event:
// the first of type begin (_NET_STARTUP_INFO_BEGIN), the rest of type more
// (_NET_STARTUP_INFO); callers that keep atoms pass theirs.
void sendStartupInfo(xcb_connection_t* c, xcb_window_t window, xcb_atom_t begin, xcb_atom_t more,
                     std::string_view message);

}  // namespace x11
