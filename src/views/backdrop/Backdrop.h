#pragma once
// The launcher's backdrop: a frosted, darkened picture of the screen behind it.
#include <QImage>

class QScreen;

namespace backdrop {

// The material's own darkening of the screen behind it.
constexpr double materialDarkening = 0.3;

// A strong blur, like a frosted full-screen material, that also darkens by
// `darken`, the fraction of brightness taken away, 0 (none) to 1 (black): a
// small blurred copy, about a tenth of the source's size in points, opaque.
// Drawn scaled up smoothly over the source's whole size, it is the material.
// The blur's reach is the same in points at every pixel ratio, also below 1
// (a copy of the screen reduced by the server). Reads the source (on a large
// screen fewer than half of its memory pages) and writes nothing to it. Fast
// even at 7680x4320.
QImage blurredSmall(const QImage& source, double darken);

// That material at the size and pixel ratio of `source`: the small copy
// scaled up into an opaque picture (what a frame shows, for tests and the
// probes).
QImage blurred(const QImage& source, double darken);

}  // namespace backdrop
