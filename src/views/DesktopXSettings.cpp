#include "views/DesktopXSettings.h"

#ifdef __APPLE__
std::optional<std::string> desktop_xsettings::iconThemeName() { return std::nullopt; }
#else
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/linux/XSettings.h"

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

// An atom that exists already; none otherwise (then nobody owns or wrote it).
xcb_atom_t existingAtom(xcb_connection_t* c, const std::string& name) {
    xcb_generic_error_t* error = nullptr;
    const auto reply = take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()),
                                                                     name.data()),
                                                  &error),
                            error);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The raw _XSETTINGS_SETTINGS property of the settings manager of a screen.
std::optional<std::string> settingsProperty(xcb_connection_t* c, int screen) {
    const xcb_atom_t selection = existingAtom(c, "_XSETTINGS_S" + std::to_string(screen));
    const xcb_atom_t settings = existingAtom(c, "_XSETTINGS_SETTINGS");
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
int displayScreen() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
    std::free(host);
    return screen;
}

}  // namespace

std::optional<std::string> desktop_xsettings::iconThemeName() {
    std::optional<std::string> bytes;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        bytes = settingsProperty(x11->connection(), displayScreen());
    } else if (const char* display = std::getenv("DISPLAY"); display && *display) {
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        if (!xcb_connection_has_error(c)) bytes = settingsProperty(c, screen);
        xcb_disconnect(c);
    }
    if (!bytes) return std::nullopt;
    const auto parsed = xsettings::parse(*bytes);
    return parsed ? parsed->string(xsettings::iconThemeKey) : std::nullopt;
}
#endif
