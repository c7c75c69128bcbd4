#include "window/Showing.h"

#include <QCursor>
#include <QGuiApplication>
#include <utility>

#include "formats/base/Memory.h"
#include "formats/base/Trace.h"
#include "views/Animator.h"
#include "views/icons/IconImages.h"
#include "platform/WindowHints.h"

ShowingPlan ShowingPlan::coldStart() {
    ShowingPlan plan;
    plan.cold = true;
    plan.otherPagesAfterFrame = true;
    plan.savesHeldUntilFrame = true;
    plan.searchFieldAtShow = true;
    plan.reloadStands = true;
    return plan;
}

QScreen* Showing::screenForShowing() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

Showing::Showing(LauncherStore& store, ViewServices services, BackdropGrab& grabs, WindowHints& hints,
                 ShowingPlan first)
    : store_(store), services_(services), grabs_(grabs), next_(std::move(first)) {
    // Asked before the grab below starts: the server answers nothing else until it has copied the screen.
    const bool composited = hints.windowsAreComposited();
    QScreen* screen = next_.cold ? screenForShowing() : nullptr;
    QScreen* main = QGuiApplication::primaryScreen();
    const QRect contentRect = screen ? screen->geometry() : main ? main->geometry() : QRect();
    // Without a screen to grab, nothing is hurried: the field is made with the views.
    if (!screen) next_.searchFieldAtShow = false;
    // The program makes one launcher window: its first showing is the process's.
    next_.firstOfProcess = true;
    // The server copies the screen while the views are made: nothing of the
    // launcher is on it yet. A copy it reduces itself, at a start.
    BackdropGrab::Grabbing grabbing;
    std::function<void()> startGrab;
    if (screen) startGrab = [&] { grabbing = grabs_.startReduced(screen, 4); };
    window_ = std::make_unique<LauncherWindow>(store, services, hints, contentRect, composited, startGrab,
                                               next_.searchFieldAtShow);
    // Collected once the window is made, and blurred while the rest gets ready.
    if (grabbing) {
        QImage shot = grabbing();
        if (!shot.isNull()) {
            window_->rootView()->setBackdrop(std::move(shot));
            next_.screen = screen;
            next_.backdropGrabbed = true;
        }
    }
    // The first showing needs the tiles of its page before its first frame; the rest come after.
    if (next_.otherPagesAfterFrame) window_->rootView()->pagesView()->makeOtherPagesLater();
    // The first frame comes before the layout file is written (and flushed).
    if (next_.savesHeldUntilFrame) {
        store_.holdSaves();
        savesHeld_ = true;
    }
    // Showing, paging and searching make and drop pictures by the hundred: once
    // the interface has settled (and the pictures of the pages beside the
    // current one are made), the pages they leave free go back to the system.
    QPointer<Showing> self = this;
    connect(&services_.animator, &Animator::settled, this, [self] {
        if (!self) return;
        if (self->releasing_) self->releasing_->cancel();
        self->releasing_ = self->store_.scheduler().after(0.3, [self] {
            memory::releaseFreedPages();
            trace::mark("freed pages released");
            // The first showing's backdrop came from a reduced copy: the
            // memory later showings grab into is made now, not at the next show.
            if (self && self->window_->isVisible()) self->grabs_.prepareShared(self->window_->screen());
        });
    });
}

Showing::~Showing() {
    if (releasing_) releasing_->cancel();
    cancelReleases();
    // A save still held for the first frame is written now.
    releaseSaves();
}

bool Showing::run(const std::function<void()>& orderedIn) {
    ShowingPlan plan = std::exchange(next_, ShowingPlan::warm());
    if (plan.savesHeldUntilFrame) releaseSavesAfterFirstFrame();
    // The first showing after a start covers the screen found moments ago for
    // its grab, without asking the server where the pointer is again.
    QScreen* screen = plan.backdropGrabbed && plan.screen ? plan.screen.data() : screenForShowing();
    if (!screen) return false;
    trace::mark("show");
    ++count_;
    plan.firstOfProcess = count_ == 1;
    services_.icons.newShowing(plan.firstOfProcess);
    trace::mark("new showing");
    const QRect frame = screen->geometry();
    LauncherRootView& root = *window_->rootView();

    // The backdrop is what is on the screen before the panel covers it. The
    // server copies the screen while the launcher gets ready.
    const bool grab = !window_->isVisible() && grabs_.enabled() && !plan.backdropGrabbed;
    BackdropGrab::Grabbing grabbing;
    if (grab) {
        // The last picture may still be read by its blur: done with it first, as the grab reuses its memory.
        if (grabs_.offersShared()) root.setBackdrop(QImage());
        grabbing = grabs_.start(screen);
        if (!grabbing) root.setBackdrop(grabs_.plain(screen));
    }
    store_.prepareForShow(frame.width(), frame.height(), plan.reloadStands);
    trace::mark("prepared");
    window_->cover(frame);
    // Laid out now rather than on the next turn, when the store's news would
    // reach the views: this runs while the server copies the screen, and the
    // backing picture and the first frame are made for this layout.
    root.syncNow();
    trace::mark("synced");
    if (!window_->isVisible()) window_->prepareBackingStore();
    if (grabbing) {
        QImage shot = grabs_.collect(grabbing, screen);
        trace::mark("grabbed");
        root.setBackdrop(std::move(shot));
    }

    window_->present(screen);
    trace::mark("shown");
    window_->raise();
    window_->activateWindow();
    trace::mark("ordered in");
    if (orderedIn) orderedIn();
    return true;
}

void Showing::appeared() {
    trace::mark("visible");
    // The views start their zoom and fade now, not on the next turn when the
    // store's news would reach them: at the panel's first Expose its paint
    // follows at once, and would otherwise be drawn transparent (the grid's
    // first frame then comes a frame later).
    window_->rootView()->syncNow();
    trace::mark("visible synced");
}

void Showing::releaseSavesAfterFirstFrame() {
    Scheduler& scheduler = store_.scheduler();
    auto release = [this, &scheduler] {
        // After the appearance's zoom (0.18 s): the file's flush would cost it a frame.
        savesReleases_.push_back(scheduler.after(0.25, [this] { releaseSaves(); }));
    };
    // The frame's paint is done first: the release is reckoned from the turn after it.
    connect(window_.get(), &LauncherWindow::framePainted, this,
            [this, &scheduler, release] { savesReleases_.push_back(scheduler.post(release)); },
            Qt::SingleShotConnection);
    savesReleases_.push_back(scheduler.after(1.0, release));
}

void Showing::releaseSaves() {
    if (!std::exchange(savesHeld_, false)) return;
    cancelReleases();
    store_.releaseSaves();
}

void Showing::cancelReleases() {
    for (const TaskHandle& task : std::exchange(savesReleases_, {})) task->cancel();
}
