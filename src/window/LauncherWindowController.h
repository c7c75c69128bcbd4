#pragma once
// Shows, hides and toggles the launcher's panel on the screen under the
// pointer, and routes key, scroll and mouse-down events to the store while
// the launcher is shown. While shown, a timer keeps the Dock reachable for an
// application drag (DockPassThrough).
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/DockSystem.h"
#include "window/DockPassThrough.h"
#include "window/LauncherWindow.h"

class QKeyEvent;
class QScreen;
class SharedScreenGrabber;

class LauncherWindowController : public QObject {
    Q_OBJECT
public:
    // showsSoon: a show() follows at once (a start in the foreground): the
    // screen is grabbed for the backdrop while the window is being made.
    LauncherWindowController(LauncherStore& store, ViewServices services, bool showsSoon = false);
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

    LauncherWindow* window() const { return window_.get(); }
    bool monitorsInstalled() const { return !monitors_.empty(); }
    bool passingThrough() const { return dock_->passingThrough(); }
    bool dockTimerRunning() const { return dockTimer_ != nullptr; }
    // Replaces how the pass-through sees the Dock, the pointer and the panel
    // (tests give a fake); takes effect for the next tick.
    void setDockSystem(std::unique_ptr<DockSystem> system);
    // How many times show() has run: lets a late report tell that a showing came after it.
    std::uint64_t showCount() const { return showCount_; }

    // How the screen behind the launcher is grabbed just before showing, for
    // the backdrop; tests and pictures replace it.
    std::function<QImage(QScreen*)> grabBackdrop;
    // The faster grab where the system offers one: started before the
    // launcher gets ready, collected just before it is shown; nothing where
    // there is none. Only used while grabBackdrop is set.
    std::function<std::function<QImage()>(QScreen*)> startBackdropGrab;

signals:
    // show() has put the panel on the screen (once per showing).
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The appearance step of a show(): visible = true, once.
    void appear();
    // The screen a show() covers: the one under the pointer, else the primary one.
    static QScreen* screenForShowing();
    LauncherStore& store_;
    // Declared before the window: the backdrop's blur may read the last grab until the window goes.
    std::unique_ptr<SharedScreenGrabber> screenGrabber_;
    std::unique_ptr<LauncherWindow> window_;
    // The screen grabbed while the window was made: the first show() on it takes that backdrop.
    QPointer<QScreen> backdropAhead_;
    // Installed event monitors: the event types this controller filters.
    std::vector<int> monitors_;
    TaskHandle dockTimer_;
    TaskHandle appearing_;  // the posted visible = true of the last show(), until it runs
    TaskHandle releasing_;  // giving freed memory back, a moment after the interface settled
    std::unique_ptr<DockSystem> dockSystem_;
    std::unique_ptr<DockPassThrough> dock_;
    ViewServices services_;
    std::uint64_t showCount_ = 0;
};
