#pragma once
// The screen behind the launcher through the X server's shared memory: the
// whole screen in one copy, without its pixels crossing the connection (an
// ordinary grab of a 1920x1080 screen sends 8 MB through the socket). The
// segment is kept from one grab to the next: touching 8 MB of fresh memory
// costs more than the copy itself.
#include <QImage>
#include <functional>

class QScreen;

class SharedScreenGrabber {
public:
    SharedScreenGrabber() = default;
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

private:
    void release();
    void* connection_ = nullptr;  // the connection the segment is attached on
    std::uint32_t segment_ = 0;
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};
