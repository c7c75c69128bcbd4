#pragma once
// Shows, hides and toggles the launcher's panel (the showing itself is
// Showing's), and routes key, scroll and mouse-down events to the store while
// the launcher is shown. While shown, a timer keeps the Dock reachable for an
// application drag (DockPassThrough).
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/DockSystem.h"
#include "platform/WindowPlatform.h"
#include "platform/Workers.h"
#include "window/BackdropGrab.h"
#include "summoning/DockPassThrough.h"
#include "window/Showing.h"

class QKeyEvent;
class QScreen;

class LauncherWindowController : public QObject {
    Q_OBJECT
    // Made before the window: the backdrop's blur may read the last grab until the window goes.
    BackdropGrab grabs_;

public:
    // `first`: the plan of the first showing, which the window is made for
    // (ShowingPlan::coldStart() when a show() follows at once, at a start in
    // the foreground).
    // `platform`: the system's screen grab, window hints and Dock, which outlive the controller.
    LauncherWindowController(LauncherStore& store, ViewServices services, WindowPlatform platform,
                             ShowingPlan first = ShowingPlan::warm());
    ~LauncherWindowController() override;

    void show();
    void hide();
    void toggle();
    void finishHide();
    void installMonitors();
    void removeMonitors();
    // The Dock pass-through timer: runs while the launcher is shown.
    void startDockTimer();
    // Also ends a pass-through, without touching the drag.
    void stopDockTimer();
    void dockTick();

    // The keys the application's menus take before the launcher does (their
    // key equivalents), while it is shown; true when a key was taken.
    std::function<bool(const QKeyEvent&)> keyEquivalents;

    LauncherWindow* window() const { return &showing_->window(); }
    bool monitorsInstalled() const { return !monitors_.empty(); }
    bool passingThrough() const { return dock_->passingThrough(); }
    bool dockTimerRunning() const { return dockTimer_ != nullptr; }
    // Replaces how the pass-through sees the Dock, the pointer and the panel
    // (tests give a fake); takes effect for the next tick.
    void setDockSystem(std::unique_ptr<DockSystem> system);
    // How many showings found a screen: lets a late report tell that a showing came after it.
    std::uint64_t showCount() const { return showing_->count(); }

    // How the screen behind the launcher is grabbed for the backdrop; tests
    // and pictures hand it a grab of their own.
    BackdropGrab& backdropGrab() { return grabs_; }

signals:
    // show() has put the panel on the screen (once per showing).
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LauncherStore& store_;
    ViewServices services_;
    std::unique_ptr<Showing> showing_;
    WindowPlatform platform_;
    // Installed event monitors: the event types this controller filters.
    std::vector<int> monitors_;
    QPointer<QWindow> filtered_;  // the panel's window this controller filters
    TaskHandle dockTimer_;
    TaskHandle hiding_;  // the end of a hide, after the fade
    std::unique_ptr<DockSystem> dockSystem_;
    std::unique_ptr<DockPassThrough> dock_;
};
