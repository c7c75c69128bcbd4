#pragma once
// How the screen behind the launcher is grabbed for its backdrop: at a start,
// a copy the server reduces itself while the window is made; at a showing,
// the server's copy into memory shared with it (XShm), else the plain grab.
// The shared memory of later showings is made once the interface has
// settled. Tests, pictures and benchmarks replace the grabs.
#include <QImage>
#include <functional>
#include <memory>

#include "platform/Workers.h"

class QScreen;
class SharedScreenGrabber;

class BackdropGrab {
public:
    explicit BackdropGrab(Workers& workers);
    ~BackdropGrab();
    BackdropGrab(const BackdropGrab&) = delete;
    BackdropGrab& operator=(const BackdropGrab&) = delete;

    // A grab under way: its function waits for the server's answer (a null
    // image when the grab failed).
    using Grabbing = std::function<QImage()>;

    // The plain grab, in one call. No backdrop is grabbed at all while it is
    // null, as under Wayland.
    std::function<QImage(QScreen*)> plain;
    // The faster grab where the system offers one: started before the
    // launcher gets ready, collected just before it is shown; nothing where
    // there is none. By default the shared-memory grab.
    std::function<Grabbing(QScreen*)> startShared;

    bool enabled() const { return bool(plain); }
    // At a start, while the window is made: the server's copy reduced `factor`
    // times each way, else a shared grab; nothing when neither is offered.
    Grabbing startReduced(QScreen* screen, int factor);
    // A showing's grab, started: the shared one, or nothing (then grab plainly).
    Grabbing start(QScreen* screen);
    // The answer of a grab under way, else (it failed) the plain grab.
    QImage collect(const Grabbing& grabbing, QScreen* screen);
    // Makes the shared memory for a screen ahead of the next showing's grab (once).
    void prepareShared(QScreen* screen);

private:
    std::unique_ptr<SharedScreenGrabber> shared_;
};
