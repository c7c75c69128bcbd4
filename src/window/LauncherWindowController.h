#pragma once
// The launcher's panel: shows, hides and toggles it (when, and what a hide
// does to a showing, is ShowingLife's; the steps of a showing are Showing's),
// and routes key (KeyRouting), scroll and mouse-down events to the store while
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
#include "window/KeyRouting.h"
#include "summoning/DockPassThrough.h"
#include "summoning/ShowingLife.h"
#include "window/Showing.h"

class QKeyEvent;
class QScreen;

class LauncherWindowController : public QObject, private ShowingPanel {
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

    void show() { life_.show(); }
    void hide() { life_.hide(); }
    void toggle() { life_.toggle(); }
    // The application was reported inactive: hides the launcher should it still be a moment later.
    void applicationDeactivated() { life_.applicationDeactivated(); }
    // On screen and visible (a toggle would hide it).
    bool fullyShown() const { return life_.fullyShown(); }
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
    // Alt+Space (Option+Space on macOS): the key that summons the launcher.
    static bool isSummoningKey(const QKeyEvent& event);

    LauncherWindow* window() const { return &showing_->window(); }
    bool monitorsInstalled() const { return !monitors_.empty(); }
    bool passingThrough() const { return dock_->passingThrough(); }
    bool dockTimerRunning() const { return dockTimer_ != nullptr; }
    // Replaces how the pass-through sees the Dock, the pointer and the panel
    // (tests give a fake); takes effect for the next tick.
    void setDockSystem(std::unique_ptr<DockSystem> system);
    // How the screen behind the launcher is grabbed for the backdrop; tests
    // and pictures hand it a grab of their own.
    BackdropGrab& backdropGrab() { return grabs_; }

signals:
    // show() has put the panel on the screen (once per showing).
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel's side of a showing's life.
    bool present() override;
    void appeared() override;
    void stopListening() override;
    void takeOff() override;
    bool applicationActive() const override;

    LauncherStore& store_;
    ViewServices services_;
    std::unique_ptr<Showing> showing_;
    WindowPlatform platform_;
    // Installed event monitors: the event types this controller filters.
    std::vector<int> monitors_;
    QPointer<QWindow> filtered_;  // the panel's window this controller filters
    KeyTakers keyTakers_;         // who is offered a key, in KeyRouting's order
    TaskHandle dockTimer_;
    std::unique_ptr<DockSystem> dockSystem_;
    std::unique_ptr<DockPassThrough> dock_;
    // Last: made when the panel can be shown, gone (its scheduled steps with it) before the panel.
    ShowingLife life_;
};
