#pragma once
// The one place that knows which system the launcher runs on: it decides
// X11, XWayland, Wayland, offscreen or macOS once, makes every backend of the
// platform's seams for it, and hands them down. Nothing else asks which
// display server runs.
#include <functional>
#include <memory>
#include <string>

#include "platform/DesktopShortcut.h"
#include "platform/DockSystem.h"
#include "platform/HotKeyService.h"
#include "platform/LoginItem.h"
#include "platform/PointerScreens.h"
#include "platform/ScreenGrab.h"
#include "platform/SystemLog.h"
#include "platform/WindowHints.h"
#include "platform/WindowPlatform.h"
#include "platform/Workers.h"
#include "platform/Workspace.h"

enum class DisplaySystem { x11, xwayland, wayland, offscreen, mac, other };

struct Platform {
    DisplaySystem system = DisplaySystem::other;
    std::unique_ptr<ScreenGrab> screenGrab;
    std::unique_ptr<WindowHints> windowHints;
    std::function<std::unique_ptr<DockSystem>(QWidget& panel)> makeDockSystem;
    // A fresh service for each registration of the hot key.
    std::function<std::unique_ptr<HotKeyService>()> makeHotKeyService;
    // The pointer and the screens for the hot corner; none where the pointer
    // is seen only over the launcher's own window (Wayland).
    std::function<std::unique_ptr<PointerScreens>()> makePointerScreens;
    std::function<std::unique_ptr<LoginItem>(SystemLog& log)> makeLoginItem;
    // What the user can do on this desktop where Alt+Space cannot be Tilora's
    // (a Japanese text of the translation table; empty where there is none).
    std::string shortcutAdvice;
    // The desktop's own keyboard settings, where Alt+Space can be given to
    // Tilora on the user's yes (Xfce, GNOME, Cinnamon, MATE, KDE); none elsewhere.
    std::function<std::unique_ptr<DesktopShortcut>()> makeDesktopShortcut;

    WindowPlatform window() { return WindowPlatform{*screenGrab, *windowHints, makeDockSystem}; }
};

namespace platform_loader {

// Before the toolkit starts, for the platform plugin it will load
// (`toolkitPlatform`, as the display probe found it; `platformChosen`: the
// options named one): under GNOME's Wayland with its X server there and no
// platform chosen (nor QT_QPA_PLATFORM), XWayland instead, where GNOME shows
// a translucent full-screen window over the others; under Wayland, raster
// pictures in shared-memory buffers without EGL, unless the user chose an
// integration. The programs the launcher starts choose their own.
void prepareToolkit(std::string toolkitPlatform, bool platformChosen);
// The system the toolkit's application runs on (made already).
DisplaySystem runningSystem();
// Every backend for it; `workers` touch the screen grab's memory.
std::unique_ptr<Platform> load(Workers& workers);
// The system's workspace (opening, revealing, the icons of applications),
// and the desktop's notifications for the failures the user must hear of
// (none where there are none). Under Wayland the workspace hands the
// programs it starts an activation token.
std::unique_ptr<Workspace> makeWorkspace(DisplaySystem system, SystemLog& log);
std::unique_ptr<Notifier> makeNotifier(DisplaySystem system);

}  // namespace platform_loader
