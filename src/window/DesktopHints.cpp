/*
 * Writes the launcher's wishes to the window manager as two X11 properties, its states and its
 * desktop, and does nothing without an X11 connection.
 */
#include "window/DesktopHints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace desktop_hints {
namespace {
// Waits for the server's answer on each call. The name is created if it doesn't exist yet; a
// failed request gives XCB_ATOM_NONE, which is zero, so the loop below skips that state. The reply
// is the caller's to free.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}
}  // namespace

void applyLauncherHints(QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    // winId() creates the native window if there is none yet, so the properties have something to
    // go on.
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt adds its own states (above, full screen) to these when it maps the window.
    std::vector<xcb_atom_t> states;
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                             "_NET_WM_STATE_ABOVE"})
        if (xcb_atom_t a = atom(c, name)) states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // On every workspace.
    const uint32_t allDesktops = 0xFFFFFFFF;
    // All bits set is the window manager convention for every desktop, not a desktop's number.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    // xcb buffers requests; without this they could reach the server after the window is mapped.
    xcb_flush(c);
}

}  // namespace desktop_hints
