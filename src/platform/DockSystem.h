#pragma once
// What the Dock pass-through needs from the system: the pointer and the left
// button, the window server's list of on-screen windows, the screens, the
// Dock's settings, and two switches of the launcher's panel.
//
// Coordinates are global, origin at the bottom-left of the primary screen,
// y growing upwards (the pointer's system on macOS).
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Defaults;

// The settings domain the Dock keeps its own settings in (its autohide among them).
inline const std::string dockPreferencesDomain = "com.apple.dock";

struct ScreenPoint {
    double x = 0;
    double y = 0;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    // As CGRectContainsPoint: the minimum edges belong to the rectangle, the maximum edges do not.
    bool contains(ScreenPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
};

// From coordinates measured down from the primary screen's top-left (the
// window server's, Qt's) to the pointer's, measured up from its bottom-left.
inline ScreenPoint flippedToBottomLeft(ScreenPoint p, double primaryHeight) { return {p.x, primaryHeight - p.y}; }
inline ScreenRect flippedToBottomLeft(const ScreenRect& r, double primaryHeight) {
    return {r.x, primaryHeight - r.y - r.height, r.width, r.height};
}

// One window's information record, as loosely typed as the window server
// gives it: std::monostate stands for any kind of value not read here.
using WindowInfoScalar = std::variant<std::monostate, std::string, double>;
using WindowInfoRecord = std::map<std::string, WindowInfoScalar>;
using WindowInfoValue = std::variant<std::monostate, std::string, double, WindowInfoRecord>;
using WindowInfo = std::map<std::string, WindowInfoValue>;

namespace window_info {
inline constexpr const char* ownerName = "kCGWindowOwnerName";
inline constexpr const char* bounds = "kCGWindowBounds";
}  // namespace window_info

class DockSystem {
public:
    enum class PanelLevel {
        normal,       // the launcher's own level, above the menu bar
        passThrough,  // just below the Dock
    };

    virtual ~DockSystem() = default;

    virtual ScreenPoint pointer() const = 0;
    virtual bool leftButtonDown() const = 0;
    // The on-screen windows, front to back. Nothing when the window server
    // gives no answer, or one that is not a list of string-keyed records.
    virtual std::optional<std::vector<WindowInfo>> windowList() const = 0;
    // Screen frames, the primary screen first.
    virtual std::vector<ScreenRect> screens() const = 0;
    // False on a system without a Dock: then no screen edge belongs to it.
    virtual bool hasDock() const = 0;
    // The Dock's settings domain; null when it cannot be opened.
    virtual const Defaults* dockSettings() const = 0;

    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual void setLevel(PanelLevel level) = 0;
};
