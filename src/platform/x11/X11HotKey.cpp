#ifndef __APPLE__
#include "platform/x11/X11HotKey.h"
#include "formats/base/Text.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

namespace {
// Carbon's virtual key codes, as far as this program needs them.
xcb_keysym_t keysymForKeyCode(std::uint32_t keyCode) {
    switch (keyCode) {
    case HotKeyService::spaceKey: return XK_space;
    default: return XCB_NO_SYMBOL;
    }
}

// Carbon's modifier bits in X's terms; Command is read as Ctrl, as everywhere
// else in the program.
std::uint16_t xModifiers(std::uint32_t modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & (HotKeyService::commandModifier | HotKeyService::controlModifier)) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyService::shiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyService::optionModifier) mask |= XCB_MOD_MASK_1;
    return mask;
}

// The modifier bit that Num Lock sets on this server (usually Mod2).
std::uint16_t numLockMask(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
    std::uint16_t mask = 0;
    xcb_keycode_t* numLockKeys = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (numLockKeys && mapping) {
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier)
            for (int i = 0; i < perModifier && !mask; ++i) {
                const xcb_keycode_t key = keys[modifier * perModifier + i];
                for (const xcb_keycode_t* n = numLockKeys; key != 0 && *n != XCB_NO_SYMBOL; ++n)
                    if (*n == key) mask = static_cast<std::uint16_t>(1u << modifier);
            }
    }
    std::free(mapping);
    std::free(numLockKeys);
    return mask ? mask : static_cast<std::uint16_t>(XCB_MOD_MASK_2);
}
}  // namespace

X11HotKeyService::X11HotKeyService(xcb_connection_t* connection) : connection_(connection) {}

X11HotKeyService::~X11HotKeyService() {
    if (filtering_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    ungrabAll();
}

void X11HotKeyService::ungrabAll() {
    for (const Grab& grab : grabs_) xcb_ungrab_key(connection_, grab.key, grab.root, grab.modifiers);
    if (!grabs_.empty()) xcb_flush(connection_);
    grabs_.clear();
}

const char* X11HotKeyService::refusalReason(int status) const {
    if (status == badAccess) return text::translatable("ほかのプログラムが使っています");
    if (status == unknownKey) return text::translatable("このキーボードにはそのキーがありません");
    return text::translatable("X サーバーが断りました");
}

int X11HotKeyService::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                                     std::function<void(int)>) {
    const xcb_keysym_t keysym = keysymForKeyCode(keyCode);
    if (keysym == XCB_NO_SYMBOL) return unknownKey;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    if (!symbols) return unknownKey;
    xcb_keycode_t* keys = xcb_key_symbols_get_keycode(symbols, keysym);
    for (const xcb_keycode_t* k = keys; k && *k != XCB_NO_SYMBOL; ++k) keys_.push_back(*k);
    std::free(keys);
    const std::uint16_t numLock = numLockMask(connection_, symbols);
    xcb_key_symbols_free(symbols);
    if (keys_.empty()) return unknownKey;

    modifiers_ = xModifiers(modifiers);
    ignoredModifiers_ = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock);
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it))
        roots_.push_back(it.data->root);

    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_window_t root : roots_)
        for (xcb_keycode_t key : keys_)
            for (std::uint16_t lock : locks) {
                const auto mask = static_cast<std::uint16_t>(modifiers_ | lock);
                // Not owner events: the release comes to the root window too,
                // even while our own window has the focus.
                cookies.push_back(xcb_grab_key_checked(connection_, 0, root, mask, key, XCB_GRAB_MODE_ASYNC,
                                                       XCB_GRAB_MODE_ASYNC));
                grabs_.push_back({root, key, mask});
            }
    int status = 0;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            if (status == 0) status = error->error_code;
            std::free(error);
        }
    }
    if (status != 0) {
        // Half a shortcut (some lock states only) would only puzzle: none at all.
        ungrabAll();
        return status;
    }
    pressed_ = std::move(pressed);
    QCoreApplication::instance()->installNativeEventFilter(this);
    filtering_ = true;
    return 0;
}

bool X11HotKeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Key press and release events share one layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (std::find(roots_.begin(), roots_.end(), key->event) == roots_.end()) return false;
    if (std::find(keys_.begin(), keys_.end(), key->detail) == keys_.end()) return false;
    const std::uint16_t modifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL |
                                       XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                       XCB_MOD_MASK_5;
    if (type == XCB_KEY_RELEASE) {
        // Alt may already be up when Space comes up: any release of the key ends the hold.
        if (!held_) return false;
        held_ = false;
        lastRelease_ = key->time;
        return true;
    }
    if ((key->state & modifierBits & ~ignoredModifiers_) != modifiers_) return false;
    // A held key repeats: as presses alone, or as release and press with the
    // same time. One press, one action.
    const bool repeat = held_ || (lastRelease_ != 0 && key->time == lastRelease_);
    held_ = true;
    if (!repeat && pressed_) pressed_();
    return true;
}
#endif
