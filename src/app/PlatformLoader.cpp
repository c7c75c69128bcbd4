#include "app/PlatformLoader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cctype>
#include <cstdlib>

#include "formats/base/Paths.h"
#include "platform/qt/QtPointerScreens.h"
#include "platform/qt/QtScreenGrab.h"
#include "platform/qt/QtWindowHints.h"
#include "views/icons/IconThemeLookup.h"
#ifdef Q_OS_MACOS
#include "platform/mac/MacDockSystem.h"
#include "platform/mac/MacHotKey.h"
#include "platform/mac/MacLoginItem.h"
#include "platform/mac/MacWorkspace.h"
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopShortcutCinnamon.h"
#include "platform/linux/DesktopShortcutGnome.h"
#include "platform/linux/DesktopShortcutKde.h"
#include "platform/linux/DesktopShortcutMate.h"
#include "platform/linux/DesktopShortcutXfce.h"
#include "platform/linux/DesktopNotifier.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/LinuxDockSystem.h"
#include "platform/linux/PortalHotKey.h"
#include "platform/linux/RunCommand.h"
#include "platform/ShortcutAdvice.h"
#include "platform/wayland/WaylandActivation.h"
#include "platform/wayland/WaylandClientBuffers.h"
#include "platform/wayland/WaylandScreenGrab.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/wayland/WaylandWindowHints.h"
#endif
#ifdef TILORA_WITH_X11
#include "platform/wayland/GnomeXWayland.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DesktopWorkspace.h"
#include "platform/x11/X11HotKey.h"
#include "platform/x11/X11PointerScreens.h"
#include "platform/x11/X11ScreenGrab.h"
#include "platform/x11/X11WindowHints.h"
#include "platform/x11/X11XSettings.h"
#endif

namespace platform_loader {

namespace {
#ifndef Q_OS_MACOS
#ifdef TILORA_WITH_X11
// Only XWayland weighs the portal against the X11 key grab.
bool portalOnBus(const QDBusConnection& bus) {
    const QDBusConnectionInterface* bus_interface = bus.isConnected() ? bus.interface() : nullptr;
    return bus_interface && bus_interface->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
}
#endif

// The desktop's global shortcut: a key grab on the X11 root window, else the
// desktop's GlobalShortcuts portal.
std::unique_ptr<HotKeyService> linuxHotKeyService(DisplaySystem system) {
#ifdef TILORA_WITH_X11
    xcb_connection_t* c = system == DisplaySystem::x11 || system == DisplaySystem::xwayland ? x11::qtConnection() : nullptr;
    if (c && system == DisplaySystem::xwayland) {
        // XWayland's key grab sees keys only while an X11 window has the
        // keyboard: the compositor's portal, where it offers one, sees them all.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (portalOnBus(bus)) return std::make_unique<PortalHotKeyService>(bus);
        SyslogLog().log("Tilora: XWayland: Alt+Space は X11 のウィンドウが前面にある間だけ働きます");
    }
    if (c) return std::make_unique<X11HotKeyService>(c);
#endif
    // Wayland, or no X server: the desktop's shortcut portal, where there is one.
    return std::make_unique<PortalHotKeyService>(QDBusConnection::sessionBus());
}

// One of the colon-separated names of XDG_CURRENT_DESKTOP, in any case.
bool namesDesktop(const char* list, const std::string& name) {
    if (!list) return false;
    std::string entry;
    for (const char* c = list;; ++c) {
        if (*c == ':' || *c == '\0') {
            if (entry == name) return true;
            entry.clear();
            if (*c == '\0') return false;
        } else {
            entry += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        }
    }
}

// The keyboard settings of the desktop this session says it runs; none where
// Tilora cannot change the desktop's keys.
std::unique_ptr<DesktopShortcut> linuxDesktopShortcut() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (namesDesktop(desktop, "XFCE")) return std::make_unique<DesktopShortcutXfce>(runCommand);
    // Before GNOME: a session may name GNOME after its own desktop.
    if (namesDesktop(desktop, "X-CINNAMON") || namesDesktop(desktop, "CINNAMON"))
        return std::make_unique<DesktopShortcutCinnamon>(runCommand);
    if (namesDesktop(desktop, "MATE")) return std::make_unique<DesktopShortcutMate>(runCommand);
    if (namesDesktop(desktop, "GNOME")) return std::make_unique<DesktopShortcutGnome>(runCommand);
    if (namesDesktop(desktop, "KDE")) return std::make_unique<DesktopShortcutKde>(QDBusConnection::sessionBus());
    return nullptr;
}
#endif
}  // namespace

void prepareToolkit(std::string toolkitPlatform, bool platformChosen) {
#ifdef Q_OS_MACOS
    (void)toolkitPlatform;
    (void)platformChosen;
#else
#ifdef TILORA_WITH_X11
    if (toolkitPlatform.rfind("wayland", 0) == 0 && !platformChosen && wayland::preferXWaylandUnderGnome()) {
        LinuxWorkspace::leaveOutOfPrograms("QT_QPA_PLATFORM");
        toolkitPlatform = "xcb";
    }
#else
    (void)platformChosen;  // without the X11 backends the launcher stays on Wayland
#endif
    if (toolkitPlatform.rfind("wayland", 0) == 0 && wayland::useShmBuffersOnly())
        LinuxWorkspace::leaveOutOfPrograms(wayland::clientBufferVariable);
#endif
}

DisplaySystem runningSystem() {
#ifdef Q_OS_MACOS
    return DisplaySystem::mac;
#else
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("offscreen")) return DisplaySystem::offscreen;
    if (wayland::nativeSession()) return DisplaySystem::wayland;
    if (wayland::underXWayland()) return DisplaySystem::xwayland;
    if (name == QLatin1String("xcb")) return DisplaySystem::x11;
    return DisplaySystem::other;
#endif
}

std::unique_ptr<Platform> load(Workers& workers) {
    auto platform = std::make_unique<Platform>();
    const DisplaySystem system = runningSystem();
    platform->system = system;
#ifdef Q_OS_MACOS
    platform->screenGrab = std::make_unique<QtScreenGrab>(true);
    platform->windowHints = std::make_unique<QtWindowHints>(false);
    platform->makeDockSystem = [](QWidget& panel) { return std::make_unique<MacDockSystem>(panel); };
    platform->makeHotKeyService = [] { return makeMacHotKeyService(); };
    platform->makePointerScreens = [] { return std::make_unique<QtPointerScreens>(); };
    platform->makeLoginItem = [](SystemLog&) -> std::unique_ptr<LoginItem> { return std::make_unique<mac::MainAppLoginItem>(); };
#else
    switch (system) {
#ifdef TILORA_WITH_X11
    case DisplaySystem::x11:
        platform->screenGrab = std::make_unique<X11ScreenGrab>(workers);
        platform->windowHints = std::make_unique<X11WindowHints>(false);
        break;
    case DisplaySystem::xwayland:
        platform->screenGrab = std::make_unique<WaylandScreenGrab>();
        platform->windowHints = std::make_unique<X11WindowHints>(true);
        break;
#endif
    case DisplaySystem::wayland:
        platform->screenGrab = std::make_unique<WaylandScreenGrab>();
        platform->windowHints = std::make_unique<WaylandWindowHints>();
        break;
    default:
        // Offscreen (pictures, tests): the toolkit's grab, which reads nothing there.
        platform->screenGrab = std::make_unique<QtScreenGrab>(system != DisplaySystem::offscreen);
        platform->windowHints = std::make_unique<QtWindowHints>(system == DisplaySystem::offscreen);
        break;
    }
    platform->makeDockSystem = [](QWidget& panel) { return std::make_unique<LinuxDockSystem>(panel); };
    platform->makeHotKeyService = [system] { return linuxHotKeyService(system); };
    // Under Wayland the pointer is seen only over the launcher's own window:
    // no corner can be watched, and no timer samples it in vain.
    if (system != DisplaySystem::wayland)
        platform->makePointerScreens = [system]() -> std::unique_ptr<PointerScreens> {
#ifdef TILORA_WITH_X11
            // X11's own query, not Qt's over its event reader's connection.
            if (system == DisplaySystem::x11 || system == DisplaySystem::xwayland)
                return std::make_unique<X11PointerScreens>();
#endif
            (void)system;
            return std::make_unique<QtPointerScreens>();
        };
    platform->makeLoginItem = [](SystemLog& log) -> std::unique_ptr<LoginItem> {
        auto autostart = std::make_unique<AutostartLoginItem>(paths::configDirectory().value_or(std::filesystem::path()),
                                                              QCoreApplication::applicationFilePath().toStdString(), &log);
        autostart->mend();  // an entry left by a build or an install that is gone
        return autostart;
    };
    platform->shortcutAdvice = shortcutAdvice();
    platform->makeDesktopShortcut = [] { return linuxDesktopShortcut(); };
#endif
#ifdef TILORA_WITH_X11
    // Read over Qt's connection on X11, else (the headless picture) over a short-lived one to $DISPLAY.
    icon_theme_lookup::setXSettingsThemeReader([] { return desktop_xsettings::iconThemeName(); });
#endif
    (void)workers;
    return platform;
}

std::unique_ptr<Workspace> makeWorkspace(DisplaySystem system, SystemLog& log) {
#ifdef Q_OS_MACOS
    (void)system;
    return std::make_unique<MacWorkspace>();
#else
#ifdef TILORA_WITH_X11
    // Startup feedback where X11 windows are started (Wayland's XDG activation
    // needs a protocol binding of its own: no feedback there).
    if (system != DisplaySystem::wayland && std::getenv("DISPLAY")) return std::make_unique<X11DesktopWorkspace>(&log);
#endif
    auto workspace = std::make_unique<DesktopWorkspace>(&log);
    if (system == DisplaySystem::wayland) workspace->useActivationTokens(std::make_unique<WaylandActivation>());
    return workspace;
#endif
}

std::unique_ptr<Notifier> makeNotifier(DisplaySystem system) {
    (void)system;
#ifdef Q_OS_MACOS
    return nullptr;
#else
    return std::make_unique<DesktopNotifier>();
#endif
}

}  // namespace platform_loader
