#pragma once
// The launcher's backdrop: a frosted, darkened picture of the screen behind it.
#include <QImage>

class QScreen;

namespace backdrop {

// The material's own darkening of the screen behind it.
constexpr double materialDarkening = 0.3;

// A strong blur, like a frosted full-screen material, that also darkens by
// `darken`, the fraction of brightness taken away, 0 (none) to 1 (black).
// Keeps the size and pixel ratio of `source`; an opaque image. The blur's
// reach is the same in points at every pixel ratio. Fast even at 7680x4320:
// the work is done on a copy a tenth of the size in points and scaled back up
// smoothly.
QImage blurred(const QImage& source, double darken);

// The small blurred, darkened copy the two above scale up: about a tenth of
// the source's size in points, opaque. Reads the source, writes nothing to it.
QImage blurredSmall(const QImage& source, double darken);
// Draws that small copy over `image`, scaled up smoothly to its whole size.
void enlargeInto(QImage& image, const QImage& small);

// The same, drawn over `image` itself: no second picture of the screen's size
// is made (the screen grab's memory holds the backdrop). A picture that is not
// RGB32 is converted first.
void blurInPlace(QImage& image, double darken);

}  // namespace backdrop
