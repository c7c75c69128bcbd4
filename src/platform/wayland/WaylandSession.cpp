/*
 * Tells the session's kind from the platform plugin Qt runs on, so ask once the application object
 * exists.
 */
#include "platform/wayland/WaylandSession.h"

#include <QGuiApplication>
#include <cstdlib>
#include <string_view>

namespace wayland {
bool nativeSession() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool underXWayland() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    // An empty WAYLAND_DISPLAY does not count; the session type can still say yes.
    return (display && *display) || (session && std::string_view(session) == "wayland");
}
}  // namespace wayland
