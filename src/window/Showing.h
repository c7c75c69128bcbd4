#pragma once
// A showing of the launcher, from the summons to its first frame: the one
// place that knows the sequence (pick the screen, start the backdrop grab,
// get the store ready, cover the screen, lay out, make the backing picture,
// collect the grab, show, raise, activate) and what a start does
// differently, written down as a plan and handed to the window, the views,
// the store and the icons where they need it. When each step runs, and what
// a hide does to it, is the showing's life (summoning/ShowingLife).
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Scheduler.h"
#include "window/BackdropGrab.h"
#include "window/LauncherWindow.h"

// What a showing does before its first frame and what after it.
struct ShowingPlan {
    // A start in the foreground: the window is made for a showing that follows at once.
    static ShowingPlan coldStart();
    // Any other showing: summoned while running, or after a start in the background.
    static ShowingPlan warm() { return {}; }

    bool cold = false;
    // The process's first showing: its backdrop and icons lie in memory not
    // touched yet, and its first frame waits for no icon.
    bool firstOfProcess = false;
    // The screen found while the window was made, and whether its backdrop
    // was grabbed then (that grab stands for the showing's).
    QPointer<QScreen> screen;
    bool backdropGrabbed = false;
    // After the first frame: the tiles of the pages out of view, and the
    // layout file's write (held until a moment after that frame).
    bool otherPagesAfterFrame = false;
    bool savesHeldUntilFrame = false;
    // At the show rather than with the views: the search field's native
    // window (its round trips would wait for the grab the server is making).
    bool searchFieldAtShow = false;
    // The start's reload, made after the window and before its show, stands for the showing's.
    bool reloadStands = false;
};

class Showing : public QObject {
    Q_OBJECT
public:
    // Makes the window for the first plan: at a cold start, grabbing the
    // screen under the pointer while the window is made.
    Showing(LauncherStore& store, ViewServices services, BackdropGrab& grabs, WindowHints& hints, ShowingPlan first);
    ~Showing() override;

    LauncherWindow& window() const { return *window_; }
    // Runs a showing up to the panel's activation, then calls orderedIn;
    // false (nothing done) when there is no screen.
    bool run(const std::function<void()>& orderedIn);
    // The store has just become visible: the views start their zoom and fade now.
    void appeared();

private:
    // The screen a showing covers: the one under the pointer, else the primary one.
    static QScreen* screenForShowing();
    // Writes the saves held for the first frame 0.25 s after it (or after 1 s, should no frame come).
    void releaseSavesAfterFirstFrame();
    void releaseSaves();
    void cancelReleases();

    LauncherStore& store_;
    ViewServices services_;
    BackdropGrab& grabs_;
    std::unique_ptr<LauncherWindow> window_;
    // The plan of the next run: the one the window was made for, then warm ones.
    ShowingPlan next_;
    bool savesHeld_ = false;
    std::uint64_t count_ = 0;
    TaskHandle releasing_;  // giving freed memory back, a moment after the interface settled
    std::vector<TaskHandle> savesReleases_;  // the write of the saves held for the first frame
};
