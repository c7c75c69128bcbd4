/*
 * Maps the corner choices to stored names and menu texts, and runs an action when the pointer
 * rests in the chosen corner. The timer calls tick(), which asks isInCorner() and steps from
 * outside, through waiting since enteredAt_, to fired with armed_ false; leaving the corner resets
 * both. corner is read at each sample, but only start() creates or drops the timer, so switching
 * from off to a corner needs a start().
 */
#include "summoning/HotCorner.h"

#include "model/Preferences.h"
#include "platform/Defaults.h"
#include "formats/base/Text.h"

namespace screen_corner {

std::string_view rawValue(ScreenCorner corner) {
    switch (corner) {
        case ScreenCorner::off: return "off";
        case ScreenCorner::topLeft: return "topLeft";
        case ScreenCorner::topRight: return "topRight";
        case ScreenCorner::bottomLeft: return "bottomLeft";
        case ScreenCorner::bottomRight: return "bottomRight";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new corner is left out of the switch.
    return "off";
}

std::string_view label(ScreenCorner corner) {
    switch (corner) {
        case ScreenCorner::off: return text::translatable("使わない");
        case ScreenCorner::topLeft: return text::translatable("左上");
        case ScreenCorner::topRight: return text::translatable("右上");
        case ScreenCorner::bottomLeft: return text::translatable("左下");
        case ScreenCorner::bottomRight: return text::translatable("右下");
    }
    return text::translatable("使わない");
}

std::optional<ScreenCorner> fromRawValue(std::string_view raw) {
    // Searching through rawValue() keeps reading and writing on one set of names; a corner left
    // out of allCases could not be read back.
    for (ScreenCorner corner : allCases)
        if (rawValue(corner) == raw) return corner;
    return std::nullopt;
}

}  // namespace screen_corner

HotCornerWatcher::HotCornerWatcher(Scheduler& scheduler, const Defaults& defaults, PointerScreens& system,
                                   std::function<void()> action)
    : scheduler_(scheduler), system_(system), action_(std::move(action)) {
    const auto stored = defaults.stringForKey(prefs::hotCorner);
    corner = stored ? screen_corner::fromRawValue(*stored).value_or(ScreenCorner::off) : ScreenCorner::off;
    start();
}

HotCornerWatcher::~HotCornerWatcher() { stopTimer(); }

void HotCornerWatcher::stopTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void HotCornerWatcher::start() {
    stopTimer();
    armed_ = true;
    enteredAt_.reset();
    if (corner == ScreenCorner::off) return;
    // The timer dies with the watcher (the destructor cancels it), so the
    // callback never outlives its target.
    timer_ = scheduler_.every(samplingInterval, [this] { tick(); });
}

void HotCornerWatcher::tick() {
    if (!isInCorner(system_.pointer())) {
        armed_ = true;
        enteredAt_.reset();
        return;
    }
    if (!armed_) return;
    const double now = scheduler_.now();
    // The first sample inside only notes the time, so a pointer passing through does not fire.
    if (!enteredAt_) {
        enteredAt_ = now;
        return;
    }
    // With entry noted at 0 s and a sample every 0.05 s, 0.05 and 0.10 are too short and 0.15
    // fires.
    if (now - *enteredAt_ >= dwellTime) {
        // Cleared before the action runs, so that a start() called from the action can arm the
        // watcher again without being overwritten.
        armed_ = false;
        if (action_) action_();
    }
}

bool HotCornerWatcher::isInCorner(ScreenPoint p) const {
    if (corner == ScreenCorner::off) return false;
    for (const ScreenRect& frame : system_.screens()) {
        if (p.x < frame.minX() - screenMargin || p.x > frame.maxX() + screenMargin ||
            p.y < frame.minY() - screenMargin || p.y > frame.maxY() + screenMargin)
            continue;
        // For a 1440 x 900 screen at the origin, the top right corner is x >= 1437 and y >= 897.
        const double left = frame.minX() + cornerSize, right = frame.maxX() - cornerSize;
        const double top = frame.maxY() - cornerSize, bottom = frame.minY() + cornerSize;
        bool inside = false;
        switch (corner) {
            case ScreenCorner::topLeft: inside = p.y >= top && p.x <= left; break;
            case ScreenCorner::topRight: inside = p.y >= top && p.x >= right; break;
            case ScreenCorner::bottomLeft: inside = p.y <= bottom && p.x <= left; break;
            case ScreenCorner::bottomRight: inside = p.y <= bottom && p.x >= right; break;
            case ScreenCorner::off: return false;
        }
        // No hit here does not end the search: within the margin of two touching screens, a point
        // is tested against both.
        if (inside) return true;
    }
    return false;
}
