// Which desktop's keyboard settings this session has, by what the session says it is.
#include <QDBusConnection>
#include <cctype>
#include <cstdlib>

#include "platform/DesktopShortcut.h"
#include "platform/linux/DesktopShortcutCinnamon.h"
#include "platform/linux/DesktopShortcutGnome.h"
#include "platform/linux/DesktopShortcutMate.h"
#include "platform/linux/DesktopShortcutXfce.h"
#include "platform/qt/DesktopShortcutKde.h"

namespace {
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
}  // namespace

std::unique_ptr<DesktopShortcut> makeDesktopShortcut(CommandRunner run, const char* (*environment)(const char*)) {
    auto get = environment ? environment : [](const char* name) -> const char* { return std::getenv(name); };
    const char* desktop = get("XDG_CURRENT_DESKTOP");
    if (namesDesktop(desktop, "XFCE")) return std::make_unique<DesktopShortcutXfce>(std::move(run));
    // Before GNOME: a session may name GNOME after its own desktop.
    if (namesDesktop(desktop, "X-CINNAMON") || namesDesktop(desktop, "CINNAMON"))
        return std::make_unique<DesktopShortcutCinnamon>(std::move(run));
    if (namesDesktop(desktop, "MATE")) return std::make_unique<DesktopShortcutMate>(std::move(run));
    if (namesDesktop(desktop, "GNOME")) return std::make_unique<DesktopShortcutGnome>(std::move(run));
    if (namesDesktop(desktop, "KDE")) return std::make_unique<DesktopShortcutKde>(QDBusConnection::sessionBus());
    return nullptr;
}
