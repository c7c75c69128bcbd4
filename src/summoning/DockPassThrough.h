#pragma once
// Keeps the Dock reachable while an application tile is dragged: sampled by
// the window controller's timer, it lets the panel's mouse events through and
// drops the panel below the Dock while the pointer is over a Dock window or
// near the Dock's screen edge, and restores it when the pointer leaves.
// Plain code: everything from the system comes through a DockSystem.
#include <string>
#include <vector>

#include "platform/DockSystem.h"

class LauncherStore;

class DockPassThrough {
public:
    static constexpr double sampleInterval = 0.05;  // seconds between two dockTick()s
    static constexpr double enterBand = 4;           // points from the Dock's edge
    static constexpr double stayBand = 140;
    static constexpr double minimumWindowSize = 20;
    static constexpr double fullScreenTolerance = 1;

    DockPassThrough(LauncherStore& store, DockSystem& system);

    // One sample of the pointer and the drag.
    void dockTick();
    // The Dock's windows in the pointer's coordinates, front to back.
    std::vector<ScreenRect> dockWindowRects() const;
    // Closer than threshold to the Dock's edge of the screen under point.
    bool isNearDockEdge(ScreenPoint point, double threshold) const;
    void enterPassThrough();
    // Back to normal; a drag whose button is already up is ended in the store.
    void leavePassThrough();
    // Back to normal without touching the drag (the launcher is hiding).
    void restore();

    bool passingThrough() const { return passingThrough_; }

    // "dock passthrough true mouse=(x, y) rects=[(x, y, w, h), ...]".
    static std::string debugLine(bool value, ScreenPoint mouse, const std::vector<ScreenRect>& rects);

private:
    void setNormal();

    LauncherStore& store_;
    DockSystem& system_;
    bool passingThrough_ = false;
};
