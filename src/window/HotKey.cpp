/*
 * Registers one global shortcut through a service and carries its presses to the action by way of
 * the scheduler. The callbacks given to the service hold the shared State only weakly, so a press
 * or refusal that arrives after destruction does nothing.
 */
#include "window/HotKey.h"

#include <string>

#include "platform/Scheduler.h"
#include "platform/SystemLog.h"

#ifndef __APPLE__
#include <QGuiApplication>

#include "window/PortalHotKey.h"
#include "window/X11HotKey.h"
#endif

struct HotKey::State {
    std::function<void()> action;
    Scheduler& scheduler;
    SystemLog& log;
    bool registered = false;
    bool failureLogged = false;

    // Serves both a refusal at registration and one reported later.
    void fail(int status) {
        registered = false;
        // One line, however many ways the system finds to refuse.
        if (failureLogged) return;
        failureLogged = true;
        log.log("Tilora: ショートカットを登録できませんでした (" + std::to_string(status) + ")");
    }
};

HotKey::HotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> action, Scheduler& scheduler,
               SystemLog& log, std::unique_ptr<HotKeyService> service)
    : state_(std::make_shared<State>(State{std::move(action), scheduler, log})), service_(std::move(service)) {
    std::weak_ptr<State> weak = state_;
    auto pressed = [weak] {
        auto state = weak.lock();
        if (!state) return;
        // Locked again when the posted call runs, since the HotKey may be gone by then. The lock
        // also keeps State, and the action in it, alive if the action destroys the HotKey.
        state->scheduler.post([weak] {
            if (auto s = weak.lock(); s && s->action) s->action();
        });
    };
    auto failedLater = [weak](int status) {
        if (auto state = weak.lock()) state->fail(status);
    };
    // Without a service the status is -1 and is logged like a refusal.
    const int status = service_ ? service_->registerHotKey(keyCode, modifiers, pressed, failedLater) : -1;
    if (status == 0)
        state_->registered = true;
    else
        state_->fail(status);
}

HotKey::~HotKey() {
    // Releases the registration while the state it reports to still exists.
    service_.reset();
}

bool HotKey::isRegistered() const { return state_->registered; }

#ifndef __APPLE__
std::unique_ptr<HotKeyService> makeSystemHotKeyService() {
    // A prefix test, as Qt's Wayland platform names can carry a suffix, such as wayland-egl.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!wayland && qGuiApp) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
            return std::make_unique<X11HotKeyService>(x11->connection());
    }
    // Wayland, or no X server: the desktop's shortcut portal, where there is one.
    return std::make_unique<PortalHotKeyService>(QDBusConnection::sessionBus());
}
#endif
