#pragma once
// The backdrop's material: the screen behind the launcher blurred and
// darkened, with the veil, made on workers while the launcher gets ready.
// The first picture after a start lies in memory this process has not
// touched: only its small blurred copy is made before the first frame, which
// draws it scaled; the picture's size is made after that frame.
#include <QImage>
#include <QSize>

#include "platform/Workers.h"

namespace backdrop {
// The veil's opacity over the material.
constexpr double veilOpacity = 0.22;
}  // namespace backdrop

class BackdropMaterial {
public:
    explicit BackdropMaterial(Workers& workers) : workers_(workers) {}
    // Waits for the work under way: it may read the picture's memory.
    ~BackdropMaterial() { settle(); }
    BackdropMaterial(const BackdropMaterial&) = delete;
    BackdropMaterial& operator=(const BackdropMaterial&) = delete;

    // The screen as it is behind the launcher (null: none); blurred on a
    // worker at once. `screenPixels`: the screen's size in pixels when the
    // picture is a reduced copy of it (the material is made at that size).
    // `firstAfterStart`: the picture is the process's first, in untouched
    // memory: only its small copy is made now (for an RGB32 picture).
    void setScreen(QImage screenshot, QSize screenPixels, bool firstAfterStart);
    // The blurred, darkened screen, or null (waits for the blur).
    const QImage& material();
    // What a frame draws now, or null: the material once made (waiting for a
    // blur under way), else the small copy of a first picture, scaled up by
    // the frame; `enlargeAfterFrame` then says the picture's size is to be
    // made once this frame is on its way (startEnlarging).
    const QImage* forFrame(bool& enlargeAfterFrame);
    // Starts scaling the small copy up over the picture, on a worker.
    void startEnlarging();
    // Whether what forFrame gives (or will) has no alpha.
    bool opaque() const;

private:
    // Waits for the work under way on the current picture.
    void settle();
    // The small blurred copy of a first picture (waits for it), or null.
    const QImage& smallCopy();

    Workers& workers_;
    Background<QImage> shrinking_;  // the small copy of a first picture
    Background<QImage> blurring_;   // the material
    bool enlarging_ = false;        // blurring_ scales the small copy up: not waited for by a frame
    bool blurringOpaque_ = false;   // the picture being blurred has no alpha
    QImage unblurred_;              // a first picture, until its small copy is scaled up over it
    QSize materialPixels_;          // for a reduced first picture: the size its material is made at
    qreal materialRatio_ = 1;
    QImage small_;
    QImage material_;
};
