#pragma once
// The backdrop's material: the screen behind the launcher blurred and
// darkened, with the veil, made on a worker while the launcher gets ready.
// Only its small copy is kept (about a tenth of the screen each way): every
// frame draws it scaled up smoothly, which is what a picture of the screen's
// size made from it would hold, for a millisecond a full frame more than a
// blit and 8 MB less at 1920 x 1080. The screen's picture is only read.
#include <QImage>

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

    // The screen as it is behind the launcher (null: none), at any pixel
    // ratio (a copy the server reduced has one below 1); blurred on a worker
    // at once, which lets go of the picture when done.
    void setScreen(QImage screenshot);
    // The blurred, darkened small copy, to be drawn over the whole screen;
    // null when there is none (waits for the blur).
    const QImage& material();
    // Whether what material gives (or will) has no alpha.
    bool opaque() const;

private:
    // Waits for the work under way on the current picture.
    void settle();

    Workers& workers_;
    Background<QImage> blurring_;
    bool blurringOpaque_ = false;  // the picture being blurred has no alpha
    QImage material_;
};
