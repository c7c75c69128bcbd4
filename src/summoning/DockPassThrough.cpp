/*
 * Decides at each tick whether the panel lets the mouse through to the Dock. Without an
 * application drag the mode is left; over a Dock window it is entered; elsewhere the distance to
 * the Dock's edge decides. passingThrough_ is the state behind all of this: it makes entering and
 * leaving act once per change and selects the width of the edge band. Window bounds are flipped
 * into the pointer's bottom-left coordinates before they are compared with it.
 */
#include "summoning/DockPassThrough.h"

#include <charconv>
#include <cmath>

#include "model/LaunchItem.h"
#include "model/Preferences.h"
#include "store/LauncherStore.h"

namespace {

// Shortest decimal form that reads back as the same value, with at least one fractional digit.
std::string number(double value) {
    // Fixed notation needs up to 309 digits before the point for the largest doubles and about 324
    // after it for the smallest, so 400 characters hold every value.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "nan";
    std::string text(buffer, end);
    // 12 becomes "12.0" and 0.5 stays as it is. Infinity and NaN have no point either, but must
    // not get a fraction.
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// Null for a missing key as well as for a value that is not a double. The pointer leads into the
// record and is valid only as long as the record is.
const double* numberIn(const WindowInfoRecord& record, const char* key) {
    auto it = record.find(key);
    return it == record.end() ? nullptr : std::get_if<double>(&it->second);
}

}  // namespace

DockPassThrough::DockPassThrough(LauncherStore& store, DockSystem& system) : store_(store), system_(system) {}

std::string DockPassThrough::debugLine(bool value, ScreenPoint mouse, const std::vector<ScreenRect>& rects) {
    std::string line = std::string("dock passthrough ") + (value ? "true" : "false");
    line += " mouse=(" + number(mouse.x) + ", " + number(mouse.y) + ") rects=[";
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const ScreenRect& r = rects[i];
        if (i) line += ", ";
        line += "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + ", " + number(r.height) + ")";
    }
    return line + "]";
}

void DockPassThrough::dockTick() {
    const std::optional<std::string>& dragging = store_.dragging();
    // Dragging anything but an application counts as no drag here, so it also ends a pass-through
    // still in force.
    const bool applicationDrag = dragging && itemkey::isApp(*dragging);
    const ScreenPoint mouse = system_.pointer();
    if (!applicationDrag) {
        leavePassThrough();
        return;
    }
    // The window list is asked for only here, during an application drag.
    const std::vector<ScreenRect> rects = dockWindowRects();
    // A Dock window under the pointer settles the matter before the edge band is looked at, so the
    // mode holds over a Dock taller than the band.
    for (const ScreenRect& rect : rects) {
        if (!rect.contains(mouse)) continue;
        if (passingThrough_) return;
        LauncherStore::debugLog(debugLine(true, mouse, rects));
        enterPassThrough();
        return;
    }
    // Two widths keep the mode from flickering. With the Dock at the bottom of a screen starting
    // at y = 0 and no Dock window under the pointer, y = 3 enters, y = 60 changes nothing in
    // either state, and y = 140 leaves.
    const bool near = isNearDockEdge(mouse, passingThrough_ ? stayBand : enterBand);
    if (near == passingThrough_) return;
    LauncherStore::debugLog(debugLine(near, mouse, rects));
    if (near)
        enterPassThrough();
    else
        leavePassThrough();
}

std::vector<ScreenRect> DockPassThrough::dockWindowRects() const {
    const std::optional<std::vector<WindowInfo>> windows = system_.windowList();
    if (!windows) return {};
    const std::vector<ScreenRect> screens = system_.screens();
    if (screens.empty()) return {};
    // The flip is measured from the primary screen, taken to be the first in the list; the check
    // above keeps front() off an empty list.
    const double primaryHeight = screens.front().height;

    std::vector<ScreenRect> rects;
    for (const WindowInfo& window : *windows) {
        auto owner = window.find(window_info::ownerName);
        if (owner == window.end()) continue;
        const auto* name = std::get_if<std::string>(&owner->second);
        if (!name || *name != "Dock") continue;

        auto boundsEntry = window.find(window_info::bounds);
        if (boundsEntry == window.end()) continue;
        const auto* bounds = std::get_if<WindowInfoRecord>(&boundsEntry->second);
        if (!bounds) continue;
        // A record of numbers: one value of another kind spoils the whole record.
        bool allNumbers = true;
        for (const auto& [key, value] : *bounds) allNumbers = allNumbers && std::holds_alternative<double>(value);
        // All four keys are required: a window lacking one is skipped, not placed at zero.
        const double* x = numberIn(*bounds, "X");
        const double* y = numberIn(*bounds, "Y");
        const double* width = numberIn(*bounds, "Width");
        const double* height = numberIn(*bounds, "Height");
        if (!allNumbers || !x || !y || !width || !height) continue;

        // The Dock also owns layers as large as a screen (the desktop picture, Mission Control).
        bool coversScreen = false;
        // Both sides must reach those of the same screen. On a 1440 x 900 screen a 1439 x 899
        // window counts as covering it, while a 1440 x 80 strip does not.
        for (const ScreenRect& screen : screens)
            coversScreen = coversScreen || (*width >= screen.width - fullScreenTolerance &&
                                            *height >= screen.height - fullScreenTolerance);
        if (coversScreen) continue;
        if (*width < minimumWindowSize || *height < minimumWindowSize) continue;

        rects.push_back(flippedToBottomLeft(ScreenRect{*x, *y, *width, *height}, primaryHeight));
    }
    return rects;
}

bool DockPassThrough::isNearDockEdge(ScreenPoint point, double threshold) const {
    if (!system_.hasDock()) return false;
    for (const ScreenRect& frame : system_.screens()) {
        // The first screen containing the point decides alone; a point on no screen is never near.
        if (!frame.contains(point)) continue;
        const Defaults* settings = system_.dockSettings();
        const std::string orientation = settings ? prefs::readDockOrientation(*settings) : "bottom";
        if (orientation == "left") return point.x < frame.minX() + threshold;
        if (orientation == "right") return point.x > frame.maxX() - threshold;
        // Every orientation other than left and right is treated as bottom. y grows upwards, so
        // the bottom edge is minY.
        return point.y < frame.minY() + threshold;
    }
    return false;
}

void DockPassThrough::enterPassThrough() {
    if (passingThrough_) return;
    system_.setIgnoresMouseEvents(true);
    system_.setLevel(DockSystem::PanelLevel::passThrough);
    passingThrough_ = true;
}

void DockPassThrough::leavePassThrough() {
    // Without this return, a tick outside a pass-through would reach endDrag() below and end drags
    // that never went over the Dock.
    if (!passingThrough_) return;
    // The flag is cleared before the store is told, so a call back into this method from endDrag()
    // returns at once.
    setNormal();
    // The button came up over the Dock: the drop went there, so the drag is over here too.
    if (!system_.leftButtonDown()) store_.endDrag();
}

void DockPassThrough::restore() {
    if (passingThrough_) setNormal();
}

void DockPassThrough::setNormal() {
    system_.setIgnoresMouseEvents(false);
    system_.setLevel(DockSystem::PanelLevel::normal);
    passingThrough_ = false;
}
