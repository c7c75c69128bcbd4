#include "views/backdrop/BackdropMaterial.h"

#include <utility>

#include "formats/base/Trace.h"
#include "views/backdrop/Backdrop.h"

void BackdropMaterial::settle() { blurring_.wait(); }

void BackdropMaterial::setScreen(QImage screenshot) {
    // The last picture's memory may be reused by the next grab: done with it first.
    settle();
    blurring_ = {};
    material_ = QImage();
    blurringOpaque_ = !screenshot.isNull() && !screenshot.hasAlphaChannel();
    if (screenshot.isNull()) return;
    // Black at the veil's opacity over an opaque picture darkens it by that much more.
    const double darken = 1 - (1 - backdrop::materialDarkening) * (1 - backdrop::veilOpacity);
    blurring_ = workers_.run([shot = std::move(screenshot), darken]() mutable {
        // The picture goes with this job: only the small copy outlives it.
        const QImage source = std::exchange(shot, QImage());
        QImage small = backdrop::blurredSmall(source, darken);
        trace::mark("blurred");
        return small;
    });
}

bool BackdropMaterial::opaque() const {
    if (blurring_.valid()) return blurringOpaque_;
    return !material_.isNull() && !material_.hasAlphaChannel();
}

const QImage& BackdropMaterial::material() {
    if (blurring_.valid()) material_ = blurring_.get();
    return material_;
}
