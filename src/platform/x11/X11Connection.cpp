/*
 * Holds the X server plumbing that the backends share. Lookups on Qt's connection go through a
 * cache under a mutex, while private connections ask the server each time and belong to the
 * caller, who disconnects them. Startup messages are quoted piece by piece first, then cut into
 * client messages for the root window.
 */
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <fcntl.h>

namespace x11 {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, std::string_view name, bool onlyIfExists) {
    // An atom is a round trip to the server the first time, and never changes
    // while the server lasts: on Qt's connection, the one every showing asks
    // on, each is asked once (each show would otherwise wait for six of them).
    static std::mutex mutex;
    static xcb_connection_t* knownConnection = nullptr;
    static std::map<std::string, xcb_atom_t, std::less<>> known;
    // A null connection never counts as cached, even when Qt has none either.
    const bool cached = c && c == qtConnection();
    if (cached) {
        std::lock_guard lock(mutex);
        // Atoms are numbered by the server, so those learnt on a former connection are dropped.
        if (c != knownConnection) {
            known.clear();
            knownConnection = c;
        }
        if (auto it = known.find(name); it != known.end()) return it->second;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.data()), &error);
    std::free(error);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    // None is not kept: another client may create the atom later, or the server may just have
    // failed to answer.
    if (cached && a != XCB_ATOM_NONE) {
        std::lock_guard lock(mutex);
        // The lock was free during the round trip, so the cache may have moved to another
        // connection. If another thread stored the same name, emplace keeps that entry.
        if (c == knownConnection) known.emplace(std::string(name), a);
    }
    return a;
}

xcb_connection_t* connectPrivately(const char* display, int* screen) {
    xcb_connection_t* c = xcb_connect(display, screen);
    // xcb_connect reports failure through an error state, and the failed connection must still be
    // disconnected to free it.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    // Not handed to the programs the launcher starts.
    const int fd = xcb_get_file_descriptor(c);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return c;
}

bool serverReachable(const char* display) {
    xcb_connection_t* c = connectPrivately(display, nullptr);
    if (c) xcb_disconnect(c);
    return c != nullptr;
}

int displayScreen() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // Zero means the name could not be parsed; host then stays null, which free accepts.
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
    std::free(host);
    return screen;
}

std::string startupQuoted(std::string_view value) {
    std::string out = "\"";
    for (char c : value) {
        // For example, a"b comes out as "a\"b", outer quotes included.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void sendStartupInfo(xcb_connection_t* c, xcb_window_t window, xcb_atom_t begin, xcb_atom_t more,
                     std::string_view message) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screens.rem) return;
    // The closing NUL included; the first event under its own type.
    std::string bytes(message);
    bytes += '\0';
    // A message of 45 characters makes 46 bytes with its NUL: events of 20, 20 and 6, the last one
    // padded with the zeros of event{}. At 40 characters, a third event carries the NUL alone.
    for (std::size_t at = 0; at < bytes.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.data() + at, std::min<std::size_t>(20, bytes.size() - at));
        xcb_send_event(c, 0, screens.data->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    // No reply is awaited, so without the flush the events could stay in the buffer.
    xcb_flush(c);
}

}  // namespace x11
