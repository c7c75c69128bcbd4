// The Linux desktop's global shortcut service, chosen at run time by the display server.
#include <QGuiApplication>

#include "platform/HotKeyService.h"
#include "platform/qt/PortalHotKey.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKey.h"

std::unique_ptr<HotKeyService> makeSystemHotKeyService() {
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (xcb_connection_t* c = wayland ? nullptr : x11::qtConnection()) return std::make_unique<X11HotKeyService>(c);
    // Wayland, or no X server: the desktop's shortcut portal, where there is one.
    return std::make_unique<PortalHotKeyService>(QDBusConnection::sessionBus());
}
