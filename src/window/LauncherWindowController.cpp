#include "window/LauncherWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include "views/KeyboardFocus.h"
#include "window/KeyRouting.h"
#include "window/QtInput.h"

LauncherWindowController::LauncherWindowController(LauncherStore& store, ViewServices services,
                                                   WindowPlatform platform, ShowingPlan first)
    : grabs_(platform.screenGrab), store_(store), services_(services),
      showing_(std::make_unique<Showing>(store, services, grabs_, platform.hints, std::move(first))),
      platform_(std::move(platform)), life_(store, *this) {
    dockSystem_ = platform_.makeDockSystem(*window());
    dock_ = std::make_unique<DockPassThrough>(store_, *dockSystem_);
    QPointer<LauncherWindowController> self = this;
    store_.setDismissHandler([self] {
        if (self) self->hide();
    });
    // The grid is measured for the size the desktop gives, when it is not the screen's.
    connect(window(), &LauncherWindow::resizedByDesktop, this,
            [this](QSize size) { store_.measureFor(size.width(), size.height()); });
    keyTakers_ = {
        // The summoning key reaches the window itself where the desktop
        // delivers it as an ordinary key (Wayland without a grab).
        .summoning =
            [this](const QKeyEvent& e) {
                if (!isSummoningKey(e)) return false;
                if (!e.isAutoRepeat()) hide();
                return true;
            },
        .menuKeys = [this](const QKeyEvent& e) { return keyEquivalents && keyEquivalents(e); },
        .ring = [this](const QKeyEvent& e) { return window()->rootView()->keyboard().handleKey(e); },
        .store =
            [this](const QKeyEvent& e) {
                const auto key = qtinput::toKeyEvent(e);
                return key && store_.handleKeyDown(*key);
            },
    };
    connect(window(), &LauncherWindow::resignedKey, this, [this] { life_.panelLostFocus(); });
}

LauncherWindowController::~LauncherWindowController() {
    removeMonitors();
    // The showing's life goes before the panel: the panel's last events find no filter.
    if (filtered_) filtered_->removeEventFilter(this);
    if (dockTimer_) dockTimer_->cancel();
    store_.setDismissHandler(nullptr);
}

bool LauncherWindowController::present() {
    const bool onScreen = showing_->run([this] {
        installMonitors();
        startDockTimer();
    });
    if (onScreen) emit shown();
    return onScreen;
}

void LauncherWindowController::appeared() { showing_->appeared(); }

void LauncherWindowController::stopListening() {
    removeMonitors();
    stopDockTimer();
}

void LauncherWindowController::takeOff() { window()->hide(); }

bool LauncherWindowController::isSummoningKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Space && (event.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool LauncherWindowController::applicationActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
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
    if (event->type() == QEvent::Expose && watched == panel) life_.exposed();
    // Events reach the panel's window first, then its widgets: each is looked at once, there.
    if (monitors_.empty() || watched != panel) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return offerKey(*static_cast<QKeyEvent*>(event), keyTakers_).has_value();
    case QEvent::Wheel:
        store_.handleScrollWheel(qtinput::toScrollEvent(*static_cast<QWheelEvent*>(event)));
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) store_.endDrag();
        return false;
    default: return false;
    }
}
