// Global shortcut on macOS: the Carbon hot-key service. The handler is
// installed on the application's event target for hot-key-pressed events;
// the registration's status (0 when it succeeded) is the one logged.
#include <Carbon/Carbon.h>

#include "platform/mac/MacHotKey.h"

namespace {
class MacHotKeyService : public HotKeyService {
public:
    ~MacHotKeyService() override {
        if (hotKeyRef_) UnregisterEventHotKey(hotKeyRef_);
        if (handlerRef_) RemoveEventHandler(handlerRef_);
    }

    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                       std::function<void(int)>) override {
        pressed_ = std::move(pressed);
        const EventTypeSpec type{kEventClassKeyboard, kEventHotKeyPressed};
        // Not examined: without a handler the registration is still attempted.
        InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(&MacHotKeyService::handle), 1, &type,
                            this, &handlerRef_);
        const EventHotKeyID identifier{'ORV1', 1};
        EventHotKeyRef ref = nullptr;
        const OSStatus status =
            RegisterEventHotKey(keyCode, modifiers, identifier, GetApplicationEventTarget(), 0, &ref);
        if (status == noErr) hotKeyRef_ = ref;
        return static_cast<int>(status);
    }

private:
    // Called on the main thread for each hot-key press; the HotKey defers the
    // action itself, so this only passes the press on.
    static OSStatus handle(EventHandlerCallRef, EventRef, void* userData) {
        if (!userData) return noErr;
        auto* self = static_cast<MacHotKeyService*>(userData);
        if (self->pressed_) self->pressed_();
        return noErr;
    }

    EventHotKeyRef hotKeyRef_ = nullptr;
    EventHandlerRef handlerRef_ = nullptr;
    std::function<void()> pressed_;
};
}  // namespace

std::unique_ptr<HotKeyService> makeMacHotKeyService() { return std::make_unique<MacHotKeyService>(); }
