#include "window/LauncherWindowController.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include "views/Backdrop.h"
#include "views/IconImages.h"
#include "views/SearchField.h"
#include "platform/wayland/WaylandSession.h"
#include "window/DesktopHints.h"
#include "platform/qt/QtDockSystem.h"
#include "window/QtInput.h"
#include "window/X11ScreenGrab.h"
#include "platform/Memory.h"
#include "views/Animator.h"
#include "platform/Trace.h"

LauncherWindowController::LauncherWindowController(LauncherStore& store, bool showsSoon) : store_(store) {
    grabBackdrop = [](QScreen* screen) { return backdrop::grab(screen); };
    screenGrabber_ = std::make_unique<SharedScreenGrabber>();
    startBackdropGrab = [this](QScreen* screen) { return screenGrabber_->start(screen); };
    // Asked before the grab below starts: the server answers nothing else until it has copied the screen.
    const bool composited = desktop_hints::windowsAreComposited();
    QScreen* grabbedScreen = showsSoon ? screenForShowing() : nullptr;
    QScreen* main = QGuiApplication::primaryScreen();
    const QRect contentRect = grabbedScreen ? grabbedScreen->geometry() : main ? main->geometry() : QRect();
    // The server copies the screen while the views are made: nothing of the
    // launcher is on it yet. A copy it reduces itself: a full one would have
    // it write (and this process read) megabytes of fresh memory meanwhile.
    std::function<QImage()> grabbing;
    std::function<void()> startGrab;
    // Under Wayland no client can read the screen (XWayland's root shows none
    // of the Wayland windows): the backdrop is drawn without a picture of it.
    if (grabbedScreen && !wayland::anySession()) startGrab = [&] {
        grabbing = startReducedScreenGrab(grabbedScreen, 4);
        if (!grabbing) grabbing = startBackdropGrab(grabbedScreen);
    };
    window_ = std::make_unique<LauncherWindow>(store, contentRect, composited, startGrab);
    // Collected once the window is made, and blurred while the rest gets ready.
    if (grabbing) {
        QImage shot = grabbing();
        if (!shot.isNull()) {
            const QSize screenPixels = contentRect.size() * grabbedScreen->devicePixelRatio();
            window_->rootView()->setBackdrop(std::move(shot), screenPixels);
            backdropAhead_ = grabbedScreen;
        }
    }
    // The first showing needs the tiles of its page before its first frame; the rest come after.
    if (showsSoon) window_->rootView()->pagesView()->makeOtherPagesLater();
    dockSystem_ = std::make_unique<QtDockSystem>(*window_);
    dock_ = std::make_unique<DockPassThrough>(store_, *dockSystem_);
    QPointer<LauncherWindowController> self = this;
    store_.onDismiss = [self] {
        if (self) self->hide();
    };
    // The grid is measured for the size the desktop gives, when it is not the screen's.
    connect(window_.get(), &LauncherWindow::resizedByDesktop, this,
            [this](QSize size) { store_.measureFor(size.width(), size.height()); });
    connect(window_.get(), &LauncherWindow::resignedKey, this, [this] {
        if (store_.visible) hide();
    });
    // Showing, paging and searching make and drop pictures by the hundred: once
    // the interface has settled (and the pictures of the pages beside the
    // current one are made), the pages they leave free go back to the system.
    connect(&Animator::shared(), &Animator::settled, this, [self] {
        if (!self) return;
        if (self->releasing_) self->releasing_->cancel();
        self->releasing_ = self->store_.scheduler().after(0.3, [self] {
            memory::releaseFreedPages();
            trace::mark("freed pages released");
            // The first showing's backdrop came from a reduced copy: the
            // memory later showings grab into is made now, not at the next show.
            if (self && self->window_->isVisible())
                self->screenGrabber_->prepare(self->window_->screen());
        });
    });
}

LauncherWindowController::~LauncherWindowController() {
    if (releasing_) releasing_->cancel();
    removeMonitors();
    if (dockTimer_) dockTimer_->cancel();
    store_.onDismiss = nullptr;
}

QScreen* LauncherWindowController::screenForShowing() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

void LauncherWindowController::show() {
    // The first showing after a start covers the screen found moments ago for
    // its grab, without asking the server where the pointer is again.
    QScreen* screen = backdropAhead_ ? backdropAhead_.data() : screenForShowing();
    if (!screen) return;
    trace::mark("show");
    ++showCount_;
    IconImages::shared().newShowing();
    trace::mark("new showing");
    const QRect frame = screen->geometry();
    // The backdrop is what is on the screen before the panel covers it. The
    // server copies the screen while the launcher gets ready.
    // The grab made while the window was made stands for this first showing's.
    const bool grabbedAhead = backdropAhead_ && backdropAhead_ == screen;
    backdropAhead_ = nullptr;
    const bool grab = !window_->isVisible() && grabBackdrop && !grabbedAhead && !wayland::anySession();
    // The last picture may still be read by its blur: done with it first, as the grab reuses its memory.
    if (grab && startBackdropGrab) window_->rootView()->setBackdrop(QImage());
    std::function<QImage()> grabbed = grab && startBackdropGrab ? startBackdropGrab(screen) : nullptr;
    if (grab && !grabbed) window_->rootView()->setBackdrop(grabBackdrop(screen));
    store_.prepareForShow(frame.width(), frame.height());
    trace::mark("prepared");
    window_->cover(frame);
    window_->rootView()->syncNow();
    trace::mark("synced");
    if (!window_->isVisible()) window_->prepareBackingStore();
    if (grabbed) {
        QImage shot = grabbed();
        trace::mark("grabbed");
        window_->rootView()->setBackdrop(shot.isNull() ? grabBackdrop(screen) : std::move(shot));
    }
    window_->present(screen);
    trace::mark("shown");
    window_->raise();
    window_->activateWindow();
    trace::mark("ordered in");
    installMonitors();
    startDockTimer();
    // The appearance step runs on the next turn, or when the mapped panel is
    // first exposed if that comes sooner (its paint would otherwise show no grid).
    if (appearing_) appearing_->cancel();
    QPointer<LauncherWindowController> self = this;
    appearing_ = store_.scheduler().post([self] {
        if (self) self->appear();
    });
    emit shown();
}

void LauncherWindowController::appear() {
    if (!appearing_) return;
    appearing_->cancel();
    appearing_ = nullptr;
    trace::mark("visible");
    store_.setVisible(true);
    // The views start their zoom and fade now.
    window_->rootView()->syncNow();
    trace::mark("visible synced");
}

void LauncherWindowController::hide() {
    if (!store_.visible && !window_->isVisible()) return;
    // A hide before the appearance step ran wins: that step must not show it again.
    if (appearing_) appearing_->cancel();
    appearing_ = nullptr;
    store_.setVisible(false);
    removeMonitors();
    stopDockTimer();
    QPointer<LauncherWindowController> self = this;
    store_.scheduler().after(0.18, [self] {
        if (self) self->finishHide();
    });
}

void LauncherWindowController::finishHide() {
    if (store_.visible) return;
    window_->hide();
    store_.prepareForHide();
}

void LauncherWindowController::toggle() {
    if (window_->isVisible() && store_.visible)
        hide();
    else
        show();
}

void LauncherWindowController::installMonitors() {
    removeMonitors();
    qApp->installEventFilter(this);
    monitors_ = {QEvent::KeyPress, QEvent::Wheel, QEvent::MouseButtonPress};
}

void LauncherWindowController::removeMonitors() {
    if (monitors_.empty()) return;
    qApp->removeEventFilter(this);
    monitors_.clear();
}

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
    if (event->type() == QEvent::Expose && appearing_ && watched == static_cast<QObject*>(window_->windowHandle()))
        appear();
    // Events reach the panel's window first, then its widgets: look at each once, there.
    if (monitors_.empty() || watched != static_cast<QObject*>(window_->windowHandle())) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (keyEquivalents && keyEquivalents(*static_cast<QKeyEvent*>(event))) return true;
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
