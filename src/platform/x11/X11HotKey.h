#pragma once
// Global shortcut on X11: a passive grab of the key on every root window,
// also with Num Lock and Caps Lock on, and a native event filter that sees
// the grabbed presses. Failures carry the X error code (10 for BadAccess,
// the usual answer when another client already holds the combination).
#ifndef __APPLE__
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <vector>

#include "platform/HotKeyService.h"

class X11HotKeyService : public HotKeyService, public QAbstractNativeEventFilter {
public:
    // Status when the key code has no key on this system.
    static constexpr int unknownKey = -3;
    // X11's BadAccess: another client holds the combination.
    static constexpr int badAccess = 10;

    explicit X11HotKeyService(xcb_connection_t* connection);
    ~X11HotKeyService() override;

    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                       std::function<void(int status)> failedLater) override;
    const char* refusalReason(int status) const override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        xcb_window_t root;
        xcb_keycode_t key;
        std::uint16_t modifiers;
    };
    void ungrabAll();

    xcb_connection_t* connection_;
    std::vector<Grab> grabs_;
    std::vector<xcb_window_t> roots_;
    std::vector<xcb_keycode_t> keys_;
    std::uint16_t modifiers_ = 0;
    std::uint16_t ignoredModifiers_ = 0;  // Caps Lock and Num Lock
    std::function<void()> pressed_;
    bool filtering_ = false;
    bool held_ = false;
    xcb_timestamp_t lastRelease_ = 0;
};
#endif
