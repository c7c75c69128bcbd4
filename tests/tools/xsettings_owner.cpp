// A stand-in X settings manager for the end-to-end tests: owns the
// _XSETTINGS_S<screen> selection of the display and publishes
// _XSETTINGS_SETTINGS with the string settings given, or with the bytes of a
// file as they are, then stays until it is killed or loses the selection.
//
//   tilora_xsettings_owner Net/IconThemeName=Fixture [NAME=VALUE...]
//   tilora_xsettings_owner --raw FILE
//
// Prints "ready" on standard output once the selection is owned.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Little-endian (LSBFirst), as a manager on this machine writes it.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void putPadded(std::string& out, const std::string& bytes) {
    out += bytes;
    out.append((4 - bytes.size() % 4) % 4, '\0');
}

std::string stringSettings(int count, char** pairs) {
    std::string out(4, '\0');
    put32(out, 1);  // serial
    put32(out, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string pair = pairs[i];
        const auto eq = pair.find('=');
        const std::string name = pair.substr(0, eq), value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        out += '\1';  // string
        out += '\0';
        out += static_cast<char>(name.size() & 0xff);
        out += static_cast<char>((name.size() >> 8) & 0xff);
        putPadded(out, name);
        put32(out, 0);  // last change
        put32(out, static_cast<std::uint32_t>(value.size()));
        putPadded(out, value);
    }
    return out;
}

xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME=VALUE... | --raw FILE\n", argv[0]);
        return 2;
    }
    std::string property;
    if (std::strcmp(argv[1], "--raw") == 0) {
        if (argc != 3) return 2;
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) return 2;
        property.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        property = stringSettings(argc - 1, argv + 1);
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;

    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(c, "_XSETTINGS_S" + std::to_string(screenNumber));
    const xcb_atom_t settings = atom(c, "_XSETTINGS_SETTINGS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, settings, settings, 8,
                        static_cast<std::uint32_t>(property.size()), property.data());
    xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);

    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "could not own the selection\n");
        return 1;
    }
    // Announce the new manager to clients that wait for one.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root;
    manager.type = atom(c, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool lost = (event->response_type & 0x7f) == XCB_SELECTION_CLEAR;
        std::free(event);
        if (lost) break;
    }
    xcb_disconnect(c);
    return 0;
}
