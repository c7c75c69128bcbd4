#include "platform/x11/X11XSettings.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/linux/XSettings.h"
#include "platform/x11/X11Connection.h"

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// Every reply is taken with an error slot: an error (the owner gone between
// two requests, say) must not land in the event queue of Qt's connection.
template <class T>
Reply<T> take(T* reply, xcb_generic_error_t* error) {
    std::free(error);
    return Reply<T>(reply);
}

// The raw _XSETTINGS_SETTINGS property of the settings manager of a screen.
std::optional<std::string> settingsProperty(xcb_connection_t* c, int screen) {
    // Atoms that exist already; none otherwise (then nobody owns or wrote them).
    const xcb_atom_t selection = x11::atom(c, "_XSETTINGS_S" + std::to_string(screen), true);
    const xcb_atom_t settings = x11::atom(c, "_XSETTINGS_SETTINGS", true);
    if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE) return std::nullopt;

    xcb_generic_error_t* error = nullptr;
    const auto owner = take(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), &error), error);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;

    error = nullptr;
    constexpr std::uint32_t words = xsettings::maxBytes / 4;
    const auto property = take(
        xcb_get_property_reply(c, xcb_get_property(c, 0, owner->owner, settings, settings, 0, words), &error), error);
    // Of another type or form, or larger than any real one: not read.
    if (!property || property->type != settings || property->format != 8 || property->bytes_after != 0)
        return std::nullopt;
    const int length = xcb_get_property_value_length(property.get());
    if (length <= 0) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                       static_cast<std::size_t>(length));
}

// The screen that $DISPLAY names (":0.1" is screen 1); 0 when it names none.
}  // namespace

std::optional<std::string> desktop_xsettings::iconThemeName() {
    std::optional<std::string> bytes;
    if (xcb_connection_t* qt = x11::qtConnection()) {
        bytes = settingsProperty(qt, x11::displayScreen());
    } else if (const char* display = std::getenv("DISPLAY"); display && *display) {
        int screen = 0;
        if (xcb_connection_t* c = x11::connectPrivately(nullptr, &screen)) {
            bytes = settingsProperty(c, screen);
            xcb_disconnect(c);
        }
    }
    if (!bytes) return std::nullopt;
    const auto parsed = xsettings::parse(*bytes);
    return parsed ? parsed->string(xsettings::iconThemeKey) : std::nullopt;
}
