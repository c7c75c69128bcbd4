#include "window/LauncherWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include "views/KeyboardFocus.h"
#include "window/QtInput.h"

LauncherWindowController::LauncherWindowController(LauncherStore& store, ViewServices services,
                                                   WindowPlatform platform, ShowingPlan first)
    : grabs_(platform.screenGrab), store_(store), services_(services),
      showing_(std::make_unique<Showing>(store, services, grabs_, platform.hints, std::move(first))),
      platform_(std::move(platform)) {
    dockSystem_ = platform_.makeDockSystem(*window());
    dock_ = std::make_unique<DockPassThrough>(store_, *dockSystem_);
    QPointer<LauncherWindowController> self = this;
    store_.setDismissHandler([self] {
        if (self) self->hide();
    });
    // The grid is measured for the size the desktop gives, when it is not the screen's.
    connect(window(), &LauncherWindow::resizedByDesktop, this,
            [this](QSize size) { store_.measureFor(size.width(), size.height()); });
    connect(window(), &LauncherWindow::resignedKey, this, [this] {
        if (store_.visible) hide();
    });
}

LauncherWindowController::~LauncherWindowController() {
    removeMonitors();
    if (dockTimer_) dockTimer_->cancel();
    if (hiding_) hiding_->cancel();
    store_.setDismissHandler(nullptr);
}

void LauncherWindowController::show() {
    // A hide still fading out ends here: its end, even when already due, must
    // not take this showing's panel away. What that end does for the store is
    // done now: every showing starts with an empty field and the pages.
    if (hiding_) {
        hiding_->cancel();
        hiding_ = nullptr;
        if (!store_.visible) store_.prepareForHide();
    }
    const bool onScreen = showing_->run([this] {
        installMonitors();
        startDockTimer();
    });
    if (onScreen) emit shown();
}

void LauncherWindowController::hide() {
    if (!store_.visible && !window()->isVisible()) return;
    showing_->cancelAppear();
    store_.setVisible(false);
    removeMonitors();
    stopDockTimer();
    QPointer<LauncherWindowController> self = this;
    // A hide already fading out keeps its own end.
    if (!hiding_)
        hiding_ = store_.scheduler().after(0.18, [self] {
            if (self) self->finishHide();
        });
}

void LauncherWindowController::finishHide() {
    hiding_ = nullptr;
    if (store_.visible) return;
    window()->hide();
    store_.prepareForHide();
}

void LauncherWindowController::toggle() {
    if (window()->isVisible() && store_.visible)
        hide();
    else
        show();
}

void LauncherWindowController::installMonitors() {
    // On the panel's window, not on the application: the application's own
    // filters (the accessibility bridge, which hands keys to a screen reader
    // first) then always see an event before the launcher does, on every
    // showing. Installed once for each window the panel gets.
    QWindow* panel = window()->windowHandle();
    if (panel && panel != filtered_) {
        if (filtered_) filtered_->removeEventFilter(this);
        panel->installEventFilter(this);
        filtered_ = panel;
    }
    monitors_ = {QEvent::KeyPress, QEvent::Wheel, QEvent::MouseButtonPress};
}

void LauncherWindowController::removeMonitors() { monitors_.clear(); }

void LauncherWindowController::startDockTimer() {
    stopDockTimer();
    // Qt's timers keep firing while a drag is being tracked in a nested event loop.
    QPointer<LauncherWindowController> self = this;
    dockTimer_ = store_.scheduler().every(DockPassThrough::sampleInterval, [self] {
        if (self) self->dockTick();
    });
}

void LauncherWindowController::stopDockTimer() {
    if (dockTimer_) dockTimer_->cancel();
    dockTimer_ = nullptr;
    dock_->restore();
}

void LauncherWindowController::dockTick() { dock_->dockTick(); }

void LauncherWindowController::setDockSystem(std::unique_ptr<DockSystem> system) {
    dock_->restore();
    dockSystem_ = std::move(system);
    dock_ = std::make_unique<DockPassThrough>(store_, *dockSystem_);
}

bool LauncherWindowController::eventFilter(QObject* watched, QEvent* event) {
    QObject* panel = window()->windowHandle();
    if (event->type() == QEvent::Expose && showing_->appearPending() && watched == panel) showing_->appear();
    // Events reach the panel's window first, then its widgets: each is looked at once, there.
    if (monitors_.empty() || watched != panel) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (keyEquivalents && keyEquivalents(*static_cast<QKeyEvent*>(event))) return true;
        if (window()->rootView()->keyboard().handleKey(*static_cast<QKeyEvent*>(event))) return true;
        if (auto key = qtinput::toKeyEvent(*static_cast<QKeyEvent*>(event))) return store_.handleKeyDown(*key);
        return false;
    case QEvent::Wheel:
        store_.handleScrollWheel(qtinput::toScrollEvent(*static_cast<QWheelEvent*>(event)));
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) store_.endDrag();
        return false;
    default: return false;
    }
}
