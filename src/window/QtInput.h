#pragma once
// Qt's key and wheel events translated into the store's toolkit-neutral events.
#include <optional>

#include "store/InputEvents.h"

class QKeyEvent;
class QWheelEvent;

namespace qtinput {

// Lines of scrolling per wheel notch (Qt reports a notch as 120 eighths of a degree).
inline constexpr double angleUnitsPerLine = 120.0;
// Points per line when a device without pixel deltas takes part in a gesture.
inline constexpr double pointsPerLine = 10.0;

// The key codes the store handles: Return, keypad Enter, Escape and the arrows.
// Any other key, and any event that is not a key press (release, shortcut override),
// gives nullopt: it goes on to the focused control untouched.
std::optional<KeyEvent> toKeyEvent(const QKeyEvent& event);

// Phases, momentum phase, precise deltas and the natural-scrolling flag.
// Deltas keep Qt's sign, which is the store's: positive is up (or left), so a
// wheel turned down gives a negative delta and the next page.
ScrollEvent toScrollEvent(const QWheelEvent& event);

}  // namespace qtinput
