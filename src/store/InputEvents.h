#pragma once
// Toolkit-neutral key and scroll events. The Qt layer translates its events
// into these; key codes are the hardware-independent virtual key codes.

namespace keycode {
inline constexpr int returnKey = 36;
inline constexpr int enter = 76;  // numeric keypad
inline constexpr int escape = 53;
inline constexpr int left = 123;
inline constexpr int right = 124;
inline constexpr int down = 125;
inline constexpr int up = 126;
}  // namespace keycode

struct KeyEvent {
    int keyCode = 0;
};

// Scroll phases are bit sets; 0 means none (a conventional wheel, or no momentum).
namespace scrollphase {
inline constexpr unsigned none = 0;
inline constexpr unsigned began = 0x1;
inline constexpr unsigned stationary = 0x2;
inline constexpr unsigned changed = 0x4;
inline constexpr unsigned ended = 0x8;
inline constexpr unsigned cancelled = 0x10;
inline constexpr unsigned mayBegin = 0x20;
}  // namespace scrollphase

struct ScrollEvent {
    unsigned phase = scrollphase::none;
    unsigned momentumPhase = scrollphase::none;
    double deltaX = 0;  // precise deltas
    double deltaY = 0;
    bool inverted = false;  // natural scrolling
};

// Modifier bits of a click.
namespace modifier {
inline constexpr unsigned command = 0x100000;
inline constexpr unsigned shift = 0x20000;
}  // namespace modifier
