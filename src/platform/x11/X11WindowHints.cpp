#include "platform/x11/X11WindowHints.h"

#include <xcb/xcb.h>

#include <QWidget>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/X11Blur.h"
#include "platform/x11/X11Connection.h"

using x11::atom;

bool X11WindowHints::windowsAreComposited() {
    xcb_connection_t* c = x11::qtConnection();
    // A Wayland compositor blends every window, its X11 clients' too.
    if (!c || underXWayland_) return true;
    const std::string name = "_NET_WM_CM_S" + std::to_string(x11::displayScreen());
    const xcb_atom_t selection = atom(c, name.c_str());
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

void X11WindowHints::applyLauncherHints(QWidget& window) {
    xcb_connection_t* c = x11::qtConnection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Qt adds its own states (above, full screen) to these when it maps the window.
    std::vector<xcb_atom_t> states;
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                             "_NET_WM_STATE_ABOVE"})
        if (xcb_atom_t a = atom(c, name)) states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // On every workspace.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    // Frosted where the compositor blurs what lies behind (KWin): the veil is drawn over it as elsewhere.
    if (x11::blurBehindOffered(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root)) x11::askBlurBehind(c, id);
    xcb_flush(c);
}

unsigned x11::startupTime(const QByteArray& token) {
    const qsizetype at = token.lastIndexOf("_TIME");
    if (at < 0) return 0;
    unsigned long long time = 0;
    qsizetype i = at + 5;
    if (i >= token.size()) return 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        time = time * 10 + static_cast<unsigned>(token[i] - '0');
        if (time > 0xFFFFFFFFull) return 0;
    }
    return static_cast<unsigned>(time);
}

void X11WindowHints::activateWith(QWidget& window, const QByteArray& token) {
    xcb_connection_t* c = x11::qtConnection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return;
    const xcb_window_t root = screens.data->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_STARTUP_ID"), atom(c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(token.size()), token.constData());

    // Activation as the application itself, with the time of the start's user action.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = id;
    activate.type = atom(c, "_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 1;
    activate.data.data32[1] = x11::startupTime(token);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));

    // The start is complete: the desktop may stop showing it as starting.
    x11::sendStartupInfo(c, id, atom(c, "_NET_STARTUP_INFO_BEGIN"), atom(c, "_NET_STARTUP_INFO"),
                         "remove: ID=" + x11::startupQuoted(std::string_view(token.constData(), token.size())));
}
