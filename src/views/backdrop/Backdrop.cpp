#include "views/backdrop/Backdrop.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace backdrop {
namespace {

// The small copy is this many times smaller than the result; with the box passes
// below the blur's reach is about 25 pixels of the result, like a frosted material.
constexpr int downscale = 10;
constexpr int boxRadius = 2;
constexpr int boxPasses = 3;

// Colour planes of the small copy, one float a channel.
struct Planes {
    int w = 0, h = 0;
    std::vector<float> c[3];
};

// Averages `source` (at least w x h) down to w x h, each small pixel the mean of
// its block of the source. Blocks 8 pixels or more across are sampled on every
// second column and every fourth row: the blur hides the difference, a large
// screen is read 8x faster, and most of a fresh grab's memory pages are never
// touched (each first touch of a page costs far more than reading it).
Planes shrink(const QImage& source, int w, int h) {
    const int sw = source.width(), sh = source.height();
    Planes p;
    p.w = w;
    p.h = h;
    for (auto& plane : p.c) plane.assign(static_cast<std::size_t>(w) * h, 0.f);

    const bool sparse = sw / w >= 8 && sh / h >= 8;
    const int step = sparse ? 2 : 1, rowStep = sparse ? 4 : 1;
    std::vector<int> column(static_cast<std::size_t>(sw));
    for (int x = 0; x < sw; ++x) column[x] = std::min(w - 1, static_cast<int>(static_cast<long long>(x) * w / sw));

    std::vector<std::uint32_t> sum(static_cast<std::size_t>(w) * 3);
    std::vector<std::uint32_t> count(static_cast<std::size_t>(w));
    int y = 0;
    for (int row = 0; row < h; ++row) {
        const int yEnd = std::max(y + 1, static_cast<int>(static_cast<long long>(row + 1) * sh / h));
        std::fill(sum.begin(), sum.end(), 0u);
        std::fill(count.begin(), count.end(), 0u);
        for (; y < yEnd && y < sh; y += rowStep) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < sw; x += step) {
                const QRgb px = line[x];
                const int i = column[x];
                sum[3 * i] += qRed(px);
                sum[3 * i + 1] += qGreen(px);
                sum[3 * i + 2] += qBlue(px);
                ++count[i];
            }
        }
        y = yEnd;
        for (int i = 0; i < w; ++i) {
            const float n = count[i] ? static_cast<float>(count[i]) : 1.f;
            for (int ch = 0; ch < 3; ++ch) p.c[ch][static_cast<std::size_t>(row) * w + i] = sum[3 * i + ch] / n;
        }
    }
    return p;
}

// One box pass along a line of n values spaced `stride` apart; edges repeat their end value.
void boxLine(float* data, int n, int stride, std::vector<float>& scratch) {
    scratch.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) scratch[i] = data[static_cast<std::size_t>(i) * stride];
    const float scale = 1.f / (2 * boxRadius + 1);
    float acc = 0;
    for (int k = -boxRadius; k <= boxRadius; ++k) acc += scratch[std::clamp(k, 0, n - 1)];
    for (int i = 0; i < n; ++i) {
        data[static_cast<std::size_t>(i) * stride] = acc * scale;
        acc += scratch[std::min(i + boxRadius + 1, n - 1)] - scratch[std::max(i - boxRadius, 0)];
    }
}

void blurPlanes(Planes& p) {
    std::vector<float> scratch;
    for (auto& plane : p.c)
        for (int pass = 0; pass < boxPasses; ++pass) {
            for (int row = 0; row < p.h; ++row) boxLine(plane.data() + static_cast<std::size_t>(row) * p.w, p.w, 1, scratch);
            for (int col = 0; col < p.w; ++col) boxLine(plane.data() + col, p.h, p.w, scratch);
        }
}

}  // namespace

QImage blurredSmall(const QImage& source, double darken) {
    if (source.isNull()) return {};
    QImage converted;
    const QImage& image =
        source.format() == QImage::Format_RGB32 ? source : (converted = source.convertToFormat(QImage::Format_RGB32));
    const QSize size = image.size();
    // The blur's reach is in points: a screen of a higher pixel ratio gets a
    // copy as small in points, and so does a reduced picture of a screen (a
    // ratio below 1).
    const double cell = downscale * (source.devicePixelRatio() > 0 ? source.devicePixelRatio() : 1.0);
    const int w = std::max(1, std::min(image.width(), static_cast<int>(std::ceil(size.width() / cell))));
    const int h = std::max(1, std::min(image.height(), static_cast<int>(std::ceil(size.height() / cell))));

    Planes p = shrink(image, w, h);
    blurPlanes(p);

    const float keep = static_cast<float>(1.0 - std::clamp(darken, 0.0, 1.0));
    QImage small(w, h, QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(small.scanLine(row));
        for (int i = 0; i < w; ++i) {
            const std::size_t k = static_cast<std::size_t>(row) * w + i;
            auto channel = [&](int ch) { return std::clamp(static_cast<int>(p.c[ch][k] * keep + 0.5f), 0, 255); };
            line[i] = qRgb(channel(0), channel(1), channel(2));
        }
    }
    return small;
}

QImage blurred(const QImage& source, double darken) {
    if (source.isNull()) return {};
    const QImage small = blurredSmall(source, darken);
    QImage out(source.size(), QImage::Format_RGB32);
    // Drawn as a frame draws it: the painter's bilinear scaling.
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), out.size()), small);
    painter.end();
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}

}  // namespace backdrop
