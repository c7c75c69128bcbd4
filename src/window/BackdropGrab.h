#pragma once
// How the screen behind the launcher is grabbed for its backdrop: at a start,
// a copy the server reduces itself while the window is made; at a showing,
// the system's faster grab where it offers one, else the plain grab. The
// faster grab's memory of later showings is made once the interface has
// settled. Tests, pictures and benchmarks hand in a grab of their own.
#include <QImage>

#include "platform/ScreenGrab.h"

class QScreen;

class BackdropGrab {
public:
    explicit BackdropGrab(ScreenGrab& system) : grab_(&system) {}
    BackdropGrab(const BackdropGrab&) = delete;
    BackdropGrab& operator=(const BackdropGrab&) = delete;

    using Grabbing = ScreenGrab::Grabbing;

    // Grabs through `grab` from now on (it must outlive this object's use).
    void use(ScreenGrab& grab) { grab_ = &grab; }

    // No backdrop is grabbed at all while the screen cannot be read, as under Wayland.
    bool enabled() const { return grab_->readsScreen(); }
    // Whether the system has a faster grab than the plain one.
    bool offersShared() const { return grab_->offersShared(); }
    // The plain grab, in one call.
    QImage plain(QScreen* screen) { return grab_->grab(screen); }
    // At a start, while the window is made: the server's copy reduced `factor`
    // times each way, else a shared grab; nothing when neither is offered.
    Grabbing startReduced(QScreen* screen, int factor);
    // A showing's grab, started: the shared one, or nothing (then grab plainly).
    Grabbing start(QScreen* screen);
    // The answer of a grab under way, else (it failed) the plain grab.
    QImage collect(const Grabbing& grabbing, QScreen* screen);
    // Makes the shared memory for a screen ahead of the next showing's grab (once).
    void prepareShared(QScreen* screen) { grab_->prepareShared(screen); }

private:
    ScreenGrab* grab_;
};
