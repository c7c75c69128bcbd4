#include "window/BackdropGrab.h"

BackdropGrab::Grabbing BackdropGrab::startReduced(QScreen* screen, int factor) {
    // A full copy would have the server write (and this process read)
    // megabytes of fresh memory while the window is made.
    if (!enabled()) return nullptr;
    Grabbing grabbing = grab_->startReduced(screen, factor);
    return grabbing ? grabbing : start(screen);
}

BackdropGrab::Grabbing BackdropGrab::start(QScreen* screen) { return grab_->startShared(screen); }

QImage BackdropGrab::collect(const Grabbing& grabbing, QScreen* screen) {
    QImage shot = grabbing();
    return shot.isNull() && enabled() ? plain(screen) : shot;
}
