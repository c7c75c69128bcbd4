/*
 * Finds out whether blur is announced on the root window and asks for it on a window, both through
 * one atom. Nothing here flushes the connection.
 */
#include "platform/x11/X11Blur.h"

#include <cstdlib>

#include "platform/x11/X11Connection.h"

namespace x11 {
namespace {
constexpr const char* blurRegion = "_KDE_NET_WM_BLUR_BEHIND_REGION";
}

bool blurBehindOffered(xcb_connection_t* c, xcb_window_t root) {
    // Looked up without creating it: a missing atom spares the property request.
    const xcb_atom_t name = atom(c, blurRegion, true);
    if (name == XCB_ATOM_NONE) return false;  // nobody ever spoke of it on this server
    xcb_list_properties_reply_t* reply = xcb_list_properties_reply(c, xcb_list_properties(c, root), nullptr);
    if (!reply) return false;
    const xcb_atom_t* names = xcb_list_properties_atoms(reply);
    bool found = false;
    for (int i = 0, n = xcb_list_properties_atoms_length(reply); i < n && !found; ++i) found = names[i] == name;
    std::free(reply);
    return found;
}

void askBlurBehind(xcb_connection_t* c, xcb_window_t window) {
    // Zero elements still create the property, and its presence is the request.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, blurRegion), XCB_ATOM_CARDINAL, 32, 0, nullptr);
}
}  // namespace x11
