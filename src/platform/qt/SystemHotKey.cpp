// The Linux desktop's global shortcut service, chosen at run time by the display server.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

#include "platform/HotKeyService.h"
#include "platform/SystemLog.h"
#include "platform/linux/PortalHotKey.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKey.h"

namespace {
bool portalOnBus(const QDBusConnection& bus) {
    const QDBusConnectionInterface* bus_interface = bus.isConnected() ? bus.interface() : nullptr;
    return bus_interface && bus_interface->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
}
}  // namespace

std::unique_ptr<HotKeyService> makeSystemHotKeyService() {
    xcb_connection_t* c = wayland::nativeSession() ? nullptr : x11::qtConnection();
    if (c && wayland::underXWayland()) {
        // XWayland's key grab sees keys only while an X11 window has the
        // keyboard: the compositor's portal, where it offers one, sees them all.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (portalOnBus(bus)) return std::make_unique<PortalHotKeyService>(bus);
        SyslogLog().log("Tilora: XWayland: Alt+Space は X11 のウィンドウが前面にある間だけ働きます");
    }
    if (c) return std::make_unique<X11HotKeyService>(c);
    // Wayland, or no X server: the desktop's shortcut portal, where there is one.
    return std::make_unique<PortalHotKeyService>(QDBusConnection::sessionBus());
}
