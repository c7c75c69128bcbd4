#pragma once
// The hot corner: pushing the pointer into the chosen screen corner and
// resting there a moment runs an action (toggling the launcher) once per
// visit. Plain code: the pointer and the screens come through a
// PointerScreens, time and the sampling timer through the Scheduler.
//
// Coordinates are global, origin at the bottom-left of the primary screen,
// y growing upwards.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DockSystem.h"
#include "platform/PointerScreens.h"
#include "platform/Scheduler.h"

class Defaults;

// The choice of corner, in menu order. Stored under "hotCorner" as its raw value.
enum class ScreenCorner { off, topLeft, topRight, bottomLeft, bottomRight };

namespace screen_corner {
inline constexpr std::array<ScreenCorner, 5> allCases{ScreenCorner::off, ScreenCorner::topLeft, ScreenCorner::topRight,
                                                      ScreenCorner::bottomLeft, ScreenCorner::bottomRight};
std::string_view rawValue(ScreenCorner corner);
// The menu text.
std::string_view label(ScreenCorner corner);
// Exact, case-sensitive match of a raw value; anything else is no corner.
std::optional<ScreenCorner> fromRawValue(std::string_view raw);
}  // namespace screen_corner

template <>
struct std::hash<ScreenCorner> {
    std::size_t operator()(ScreenCorner corner) const noexcept {
        return std::hash<std::string_view>{}(screen_corner::rawValue(corner));
    }
};

class HotCornerWatcher {
public:
    static constexpr double samplingInterval = 0.05;  // seconds between two ticks
    static constexpr double dwellTime = 0.12;         // seconds in the corner before the action
    static constexpr double screenMargin = 1;         // points outside a frame that still count for it
    static constexpr double cornerSize = 3;           // points in from each of the two edges

    // Reads the chosen corner from "hotCorner" (no corner: off) and starts watching.
    HotCornerWatcher(Scheduler& scheduler, const Defaults& defaults, PointerScreens& system,
                     std::function<void()> action);
    ~HotCornerWatcher();
    HotCornerWatcher(const HotCornerWatcher&) = delete;
    HotCornerWatcher& operator=(const HotCornerWatcher&) = delete;

    // Read by every sample; the timer and the state follow only at start().
    ScreenCorner corner = ScreenCorner::off;

    // (Re)starts watching `corner` from a clean, armed state; off stops the timer.
    void start();
    // One sample of the pointer.
    void tick();
    bool isInCorner(ScreenPoint point) const;

    bool timerRunning() const { return timer_ != nullptr; }
    bool armed() const { return armed_; }
    std::optional<double> enteredAt() const { return enteredAt_; }

private:
    void stopTimer();

    Scheduler& scheduler_;
    PointerScreens& system_;
    std::function<void()> action_;
    TaskHandle timer_;
    bool armed_ = true;
    std::optional<double> enteredAt_;
};
