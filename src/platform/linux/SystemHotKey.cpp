// The Linux desktop's global shortcut service, chosen at run time by the display server.
#include <QGuiApplication>

#include "platform/HotKeyService.h"
#include "platform/linux/PortalHotKey.h"
#include "platform/x11/X11HotKey.h"

std::unique_ptr<HotKeyService> makeSystemHotKeyService() {
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!wayland && qGuiApp) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
            return std::make_unique<X11HotKeyService>(x11->connection());
    }
    // Wayland, or no X server: the desktop's shortcut portal, where there is one.
    return std::make_unique<PortalHotKeyService>(QDBusConnection::sessionBus());
}
