/*
 * Answers one question before the toolkit connects: a short connection of its own lists the
 * compositor's globals, and a listener raises a flag at the one looked for. The environment is
 * changed only when that flag is up and an X server accepts a connection too.
 */
#include "platform/wayland/GnomeXWayland.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/X11Connection.h"

namespace wayland {
namespace {
void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "gtk_shell1") == 0) *static_cast<bool*>(data) = true;
}
void onGlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{onGlobal, onGlobalRemoved};
}  // namespace

bool compositorIsGnome() {
    // A socket handed over by the compositor serves one connection: the toolkit's.
    if (std::getenv("WAYLAND_SOCKET")) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    bool gnome = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &gnome);
    // The globals arrive as events during this round trip; without it gnome would still be false.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return gnome;
}

bool preferXWaylandUnderGnome() {
    if (std::getenv("QT_QPA_PLATFORM")) return false;  // the user's choice, even an empty one
    // Cheapest test first: no connection is opened while DISPLAY is unset.
    if (!std::getenv("DISPLAY") || !compositorIsGnome() || !x11::serverReachable(nullptr)) return false;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}
}  // namespace wayland
