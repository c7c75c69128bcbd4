#pragma once
// What every X11 backend needs of the server: Qt's own connection, atoms by
// name, and the screen the display name chooses.
#ifndef __APPLE__
#include <xcb/xcb.h>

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

}  // namespace x11
#endif
