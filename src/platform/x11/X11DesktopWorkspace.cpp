/*
 * Announces a program's start to the desktop and withdraws it on request. The first start opens a
 * private connection and a small window, which later ones reuse. Each start fetches the server's
 * time, builds an id from it, broadcasts a "new:" message and returns the id, which cancelStartup
 * needs for the matching "remove:".
 */
#include "platform/x11/X11DesktopWorkspace.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/x11/X11Connection.h"

X11DesktopWorkspace::X11DesktopWorkspace(SystemLog* log) : DesktopWorkspace(log) {}

X11DesktopWorkspace::~X11DesktopWorkspace() {
    if (startupConnection_) xcb_disconnect(startupConnection_);
}

std::optional<LinuxWorkspace::StartupIdentity> X11DesktopWorkspace::beginStartup(const StartupRequest& request) {
    // A failed connection leaves the pointer null, so the next start tries again.
    if (!startupConnection_) {
        startupConnection_ = x11::connectPrivately(nullptr, nullptr);
        if (!startupConnection_) return std::nullopt;
        // A window of its own sends the messages, and tells the server's time.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(startupConnection_)).data;
        startupWindow_ = xcb_generate_id(startupConnection_);
        const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        // Input-only and never mapped, the window shows nothing; its mask selects the property
        // events awaited below.
        xcb_create_window(startupConnection_, XCB_COPY_FROM_PARENT, startupWindow_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    }
    // The server's time now: a change of one of the window's properties carries it.
    xcb_atom_t stamp = x11::atom(startupConnection_, "_TILORA_TIME");
    // Appending zero bytes leaves the value alone, yet the server still sends a PropertyNotify
    // with its time.
    xcb_change_property(startupConnection_, XCB_PROP_MODE_APPEND, startupWindow_, stamp, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(startupConnection_);
    std::uint32_t time = 0;
    // Blocks until the event comes. Other events can be dropped, as this connection is not Qt's.
    // If the connection breaks, the loop ends on null and time stays 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(startupConnection_)) {
        // The top bit only marks events sent by a client, so it is masked off.
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (found) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (found) break;
    }
    char host[256] = {};
    // One byte less than the buffer keeps the final zero, even if the name is cut.
    gethostname(host, sizeof host - 1);
    // Process 4242 on host box, starting editor as launch 3 at time 98765, gives
    // tilora-4242-box-editor-3_TIME98765. The counter keeps ids apart when one program is started
    // twice within the same millisecond.
    const std::string id = "tilora-" + std::to_string(getpid()) + "-" + host + "-" + request.binary + "-" +
                           std::to_string(++launches_) + "_TIME" + std::to_string(time);
    std::string message = "new: ID=" + x11::startupQuoted(id) + " NAME=" + x11::startupQuoted(request.name) + " BIN=" + x11::startupQuoted(request.binary) +
                          " SCREEN=" + std::to_string(x11::displayScreen());
    // Optional fields are left out altogether when empty.
    if (!request.icon.empty()) message += " ICON=" + x11::startupQuoted(request.icon);
    if (!request.wmClass.empty()) message += " WMCLASS=" + x11::startupQuoted(request.wmClass);
    if (!request.applicationId.empty()) message += " APPLICATION_ID=" + x11::startupQuoted(request.applicationId);
    sendStartupMessage(message);
    return StartupIdentity{"DESKTOP_STARTUP_ID", id};
}

void X11DesktopWorkspace::cancelStartup(const StartupIdentity& identity) { sendStartupMessage("remove: ID=" + x11::startupQuoted(identity.value)); }

void X11DesktopWorkspace::sendStartupMessage(const std::string& message) {
    // Without a connection no start was announced, so there is nothing to withdraw.
    if (!startupConnection_) return;
    // The atom cache serves Qt's connection only, so each message costs two round trips here.
    x11::sendStartupInfo(startupConnection_, startupWindow_, x11::atom(startupConnection_, "_NET_STARTUP_INFO_BEGIN"),
                         x11::atom(startupConnection_, "_NET_STARTUP_INFO"), message);
}
