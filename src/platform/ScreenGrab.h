#pragma once
// Reading what is on a screen, for the launcher's backdrop: in one call, or
// started before the launcher gets ready and collected just before it is
// shown (the server copies meanwhile), or reduced by the server itself.
// Backends: qt/QtScreenGrab (the toolkit's grab), x11/X11ScreenGrab (shared
// memory and server-side reduction), wayland/WaylandScreenGrab (none).
#include <functional>

class QImage;
class QScreen;

class ScreenGrab {
public:
    // A grab under way: its function waits for the answer (a null image when it failed).
    using Grabbing = std::function<QImage()>;

    virtual ~ScreenGrab() = default;
    // Whether a client can read the screen at all (under Wayland none can):
    // without it no backdrop is grabbed.
    virtual bool readsScreen() const = 0;
    // The plain grab, in the screen's pixels with its pixel ratio; null when it fails.
    virtual QImage grab(QScreen* screen) = 0;
    // Whether startShared() may answer at all on this system.
    virtual bool offersShared() const = 0;
    // The faster grab where the system offers one; nothing where there is none.
    virtual Grabbing startShared(QScreen* screen) = 0;
    // The screen made `factor` times smaller each way by the server, with its
    // pixel ratio divided by the factor; nothing where that is not offered.
    virtual Grabbing startReduced(QScreen* screen, int factor) = 0;
    // Makes what startShared() needs ahead of its first call (once).
    virtual void prepareShared(QScreen* screen) = 0;
};
