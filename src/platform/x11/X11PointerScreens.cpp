#include "platform/x11/X11PointerScreens.h"

#include <QPoint>
#include <cstdlib>

#include "platform/x11/X11Connection.h"

struct X11PointerScreens::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    ~Connection() { close(); }
    void close() {
        if (connection) xcb_disconnect(connection);
        connection = nullptr;
    }

    // A connection of our own to the server Qt is connected to. That it is the
    // same server (Qt may have been given -display) is checked with an atom
    // made on Qt's connection and looked up on ours.
    void open() {
        xcb_connection_t* qt = x11::qtConnection();
        if (!qt) return;
        int screen = 0;
        connection = x11::connectPrivately(nullptr, &screen);
        if (!connection) return;
        static const char probe[] = "_TILORA_HOT_CORNER";
        const xcb_atom_t made = x11::atom(qt, probe);
        if (made == XCB_ATOM_NONE || x11::atom(connection, probe, true) != made) return close();
        // Qt's pointer is relative to its default screen's root: so is ours.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return close();
        root = it.data->root;
    }
};

X11PointerScreens::X11PointerScreens() = default;

X11PointerScreens::~X11PointerScreens() = default;

std::optional<ScreenPoint> X11PointerScreens::query() const {
    if (!connection_) {
        connection_ = std::make_unique<Connection>();
        connection_->open();
    }
    xcb_connection_t* c = connection_->connection;
    if (!c) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root), &error);
    std::free(error);
    if (!reply) {
        // The connection broke: Qt's from now on.
        if (xcb_connection_has_error(c)) connection_->close();
        return std::nullopt;
    }
    // On another X screen than Qt's default one, Qt knows better.
    const bool sameScreen = reply->same_screen;
    const QPoint native(reply->root_x, reply->root_y);
    std::free(reply);
    if (!sameScreen) return std::nullopt;
    return fromNative(native);
}

ScreenPoint X11PointerScreens::pointer() const {
    if (auto p = query()) return *p;
    return QtPointerScreens::pointer();
}
