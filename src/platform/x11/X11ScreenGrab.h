#pragma once
// The screen behind the launcher through the X server's shared memory: the
// whole screen in one copy, without its pixels crossing the connection (an
// ordinary grab of a 1920x1080 screen sends 8 MB through the socket). The
// segment is kept from one grab to the next: touching 8 MB of fresh memory
// costs more than the copy itself.
#include <QImage>
#include <functional>

#include "platform/ScreenGrab.h"
#include "platform/Workers.h"
#include "platform/qt/QtScreenGrab.h"

class QScreen;

class SharedScreenGrabber {
public:
    // `workers` touch a prepared segment's pages.
    explicit SharedScreenGrabber(Workers& workers) : workers_(workers) {}
    ~SharedScreenGrabber();
    SharedScreenGrabber(const SharedScreenGrabber&) = delete;
    SharedScreenGrabber& operator=(const SharedScreenGrabber&) = delete;

    // Asks the server for what is on the screen now, in its pixels; the
    // returned function waits for the answer, so the caller can do other work
    // while the server copies (a null image when the grab failed). The image
    // lives in the segment, writable (the backdrop is blurred in place): it is
    // overwritten by the next grab and must not outlive this grabber. Nothing when this is not X11, the server offers no
    // shared memory (a remote display) or its pixels are not 32-bit
    // little-endian: the caller grabs the ordinary way.
    std::function<QImage()> start(QScreen* screen);
    // Makes the segment for the screen ahead of the first grab, and has the
    // server and this process (on a worker) touch its memory once; nothing
    // waits for either: that first grab then costs what any later one does.
    // Once: nothing when a segment exists (it may hold a backdrop) or an
    // earlier call was made, even one that failed.
    void prepare(QScreen* screen);

private:
    void release();
    void awaitTouchedPages();
    Workers& workers_;
    Background<void> touching_;
    void* connection_ = nullptr;  // the connection the segment is attached on
    std::uint32_t segment_ = 0;
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    unsigned int pendingReply_ = 0;  // the sequence number of the last copy asked for
    bool prepareTried_ = false;
};

// The screen made `factor` times smaller each way by the X server itself
// (XRender, bilinear: each pixel the mean of the middle 2 x 2 of its block at
// a factor of 4), with the screen's pixel ratio divided by the factor: no
// full-size copy is made anywhere. For the first showing after a start, when
// a full grab's fresh memory would keep the server and this process busy for
// tens of ms. The returned function waits for the answer (a null image when
// it failed); nothing when this is not X11, XRender is missing or the pixels
// are not 32-bit little-endian.
std::function<QImage()> startReducedScreenGrab(QScreen* screen, int factor);

// The screen grab on X11: the shared-memory grab and the server's reduced
// copy, the toolkit's plain grab where they fail.
class X11ScreenGrab : public QtScreenGrab {
public:
    explicit X11ScreenGrab(Workers& workers) : QtScreenGrab(true), shared_(workers) {}
    bool offersShared() const override { return true; }
    Grabbing startShared(QScreen* screen) override { return shared_.start(screen); }
    Grabbing startReduced(QScreen* screen, int factor) override { return startReducedScreenGrab(screen, factor); }
    void prepareShared(QScreen* screen) override { shared_.prepare(screen); }

private:
    SharedScreenGrabber shared_;
};
