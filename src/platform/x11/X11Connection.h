#pragma once
// What every X11 backend needs of the server: Qt's own connection, atoms by
// name, and the screen the display name chooses.
#ifndef __APPLE__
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
#endif
