#include "window/BackdropGrab.h"

#include "platform/wayland/WaylandSession.h"
#include "views/backdrop/Backdrop.h"
#include "window/X11ScreenGrab.h"

BackdropGrab::BackdropGrab(Workers& workers) : shared_(std::make_unique<SharedScreenGrabber>(workers)) {
    // Under Wayland no client can read the screen (XWayland's root shows none
    // of the Wayland windows, only black): the backdrop is drawn without it.
    if (wayland::anySession()) return;
    plain = [](QScreen* screen) { return backdrop::grab(screen); };
    startShared = [this](QScreen* screen) { return shared_->start(screen); };
}

BackdropGrab::~BackdropGrab() = default;

BackdropGrab::Grabbing BackdropGrab::startReduced(QScreen* screen, int factor) {
    // A full copy would have the server write (and this process read)
    // megabytes of fresh memory while the window is made.
    if (!enabled()) return nullptr;
    Grabbing grabbing = startReducedScreenGrab(screen, factor);
    return grabbing ? grabbing : start(screen);
}

BackdropGrab::Grabbing BackdropGrab::start(QScreen* screen) {
    return startShared ? startShared(screen) : nullptr;
}

QImage BackdropGrab::collect(const Grabbing& grabbing, QScreen* screen) {
    QImage shot = grabbing();
    return shot.isNull() && plain ? plain(screen) : shot;
}

void BackdropGrab::prepareShared(QScreen* screen) { shared_->prepare(screen); }
