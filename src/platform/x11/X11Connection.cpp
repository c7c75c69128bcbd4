/*
 * Finds Qt's X connection, turns names into atoms and reads the display name's screen number,
 * keeping no state between calls.
 */
#ifndef __APPLE__
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>

namespace x11 {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, std::string_view name, bool onlyIfExists) {
    xcb_generic_error_t* error = nullptr;
    // Waits for the server's answer. The length is sent along, so name needs no terminating zero.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.data()), &error);
    std::free(error);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

int displayScreen() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // Zero means the name in DISPLAY could not be parsed; host is allocated on success.
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
    std::free(host);
    return screen;
}

}  // namespace x11
#endif
