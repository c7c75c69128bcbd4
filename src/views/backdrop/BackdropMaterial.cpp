#include "views/backdrop/BackdropMaterial.h"

#include <utility>

#include "formats/base/Memory.h"
#include "formats/base/Trace.h"
#include "views/backdrop/Backdrop.h"

void BackdropMaterial::settle() {
    shrinking_.wait();
    blurring_.wait();
}

void BackdropMaterial::setScreen(QImage screenshot, QSize screenPixels, bool firstAfterStart) {
    // The last picture's memory may be reused by the next grab: done with it first.
    settle();
    shrinking_ = {};
    blurring_ = {};
    enlarging_ = false;
    material_ = QImage();
    small_ = QImage();
    unblurred_ = QImage();
    materialPixels_ = QSize();
    blurringOpaque_ = !screenshot.isNull() && !screenshot.hasAlphaChannel();
    if (screenshot.isNull()) return;
    // Black at the veil's opacity over an opaque picture darkens it by that much more.
    const double darken = 1 - (1 - backdrop::materialDarkening) * (1 - backdrop::veilOpacity);
    if (firstAfterStart && screenshot.format() == QImage::Format_RGB32) {
        QImage view;
        if (!screenPixels.isEmpty() && screenPixels != screenshot.size()) {
            // A reduced copy of the screen: its material gets memory of its own, at the screen's size.
            materialPixels_ = screenPixels;
            // The copy is a whole number of times smaller: 341 pixels for a screen of 1366 are a quarter.
            materialRatio_ = screenshot.devicePixelRatio() * qRound(double(screenPixels.width()) / screenshot.width());
            view = std::move(screenshot);
        } else {
            // The worker reads the pixels through a second image on the same
            // memory, so that the picture itself stays unshared (written in place later).
            view = QImage(const_cast<uchar*>(screenshot.constBits()), screenshot.width(), screenshot.height(),
                          screenshot.bytesPerLine(), screenshot.format());
            view.setDevicePixelRatio(screenshot.devicePixelRatio());
            unblurred_ = std::move(screenshot);
        }
        shrinking_ = workers_.run([view, darken] {
            QImage small = backdrop::blurredSmall(view, darken);
            trace::mark("blurred");
            return small;
        });
    } else {
        blurring_ = workers_.run([shot = std::move(screenshot), darken]() mutable {
            backdrop::blurInPlace(shot, darken);
            trace::mark("blurred");
            return std::move(shot);
        });
    }
}

bool BackdropMaterial::opaque() const {
    if (blurring_.valid() || shrinking_.valid() || !small_.isNull()) return blurringOpaque_;
    return !material_.isNull() && !material_.hasAlphaChannel();
}

const QImage& BackdropMaterial::smallCopy() {
    if (shrinking_.valid()) small_ = shrinking_.get();
    return small_;
}

void BackdropMaterial::startEnlarging() {
    if (enlarging_ || small_.isNull() || (unblurred_.isNull() && materialPixels_.isEmpty())) return;
    enlarging_ = true;
    blurring_ = workers_.run([shot = std::exchange(unblurred_, QImage()), small = small_, pixels = materialPixels_,
                              ratio = materialRatio_]() mutable {
        if (shot.isNull()) {
            shot = QImage(pixels, QImage::Format_RGB32);
            if (shot.isNull()) return shot;
            shot.setDevicePixelRatio(ratio);
            memory::touchPages(shot.bits(), static_cast<std::size_t>(shot.sizeInBytes()));
        }
        backdrop::enlargeInto(shot, small);
        return std::move(shot);
    });
}

const QImage& BackdropMaterial::material() {
    if (material_.isNull() && !smallCopy().isNull()) startEnlarging();
    if (blurring_.valid()) material_ = blurring_.get();
    if (!material_.isNull()) small_ = QImage();
    return material_;
}

const QImage* BackdropMaterial::forFrame(bool& enlargeAfterFrame) {
    enlargeAfterFrame = false;
    // The picture's size once made; until then, after a start, its small copy
    // scaled up (the same pixels; about 2 ms a frame more than a blit at
    // 1920 x 1080, for the few frames before the full picture is made).
    bool fullReady = !material_.isNull();
    if (!fullReady && blurring_.valid()) fullReady = !enlarging_ || blurring_.ready();
    const QImage* image = nullptr;
    if (fullReady) {
        image = &material();
    } else if (!smallCopy().isNull()) {
        image = &small_;
        enlargeAfterFrame = true;
    }
    return image && !image->isNull() ? image : nullptr;
}
