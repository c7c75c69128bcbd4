// The backdrop's blur: smooth, darkened, the same size, and quick on a full screen.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "TestPlatform.h"
#include "views/backdrop/Backdrop.h"

namespace {

QImage checkerboard(QSize size, int square) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = ((x / square + y / square) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return img;
}

struct Range {
    int lo = 255, hi = 0;
    double mean = 0;
};

// Range and mean of one channel over the whole image.
Range greenRange(const QImage& img) {
    Range r;
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGreen(img.pixel(x, y));
            r.lo = std::min(r.lo, g);
            r.hi = std::max(r.hi, g);
            sum += g;
        }
    r.mean = sum / (double(img.width()) * img.height());
    return r;
}

}  // namespace

TEST(Backdrop, CheckerboardBecomesEvenDarkenedGrey) {
    struct Case {
        QSize size;
        int square;
        double darken;
    };
    const Case cases[] = {
        {{640, 400}, 8, 0.0},
        {{640, 400}, 8, 0.3},
        {{641, 397}, 7, 0.5},  // sizes that do not divide evenly
        {{1000, 60}, 4, 1.0},  // a strip, fully darkened
    };
    for (const auto& c : cases) {
        const QImage out = backdrop::blurred(checkerboard(c.size, c.square), c.darken);
        ASSERT_EQ(out.size(), c.size);
        const Range r = greenRange(out);
        const double expected = 127.5 * (1.0 - c.darken);
        EXPECT_NEAR(r.mean, expected, 4.0) << c.darken;
        // Not a sharp square left: every pixel is close to the mean.
        EXPECT_GE(r.lo, expected - 12) << c.darken;
        EXPECT_LE(r.hi, expected + 12) << c.darken;
    }
}

TEST(Backdrop, BlurReachesFarAcrossAnEdgeTheSameInPointsAtEveryPixelRatio) {
    // Left half white, right half black, 800 x 200 points: 10 points into the
    // black half the light must still show, as it does through frosted glass;
    // far away it is gone. A screen of ratio 2 has twice the pixels; a copy
    // of the screen reduced four times (ratio 0.25) a quarter of them.
    const std::vector<int> across = {380, 390, 400, 410, 420, 430, 440};
    std::vector<std::vector<int>> profiles;
    for (const double ratio : {1.0, 2.0, 0.25}) {
        SCOPED_TRACE(ratio);
        QImage img(int(800 * ratio), int(200 * ratio), QImage::Format_RGB32);
        img.fill(Qt::black);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width() / 2; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
        img.setDevicePixelRatio(ratio);
        const QImage out = backdrop::blurred(img, 0.0);
        ASSERT_EQ(out.size(), img.size());
        EXPECT_EQ(out.devicePixelRatio(), ratio);
        auto at = [&](int xPoints) { return qGreen(out.pixel(int(xPoints * ratio), int(100 * ratio))); };
        EXPECT_GT(at(410), 40);
        EXPECT_LT(at(390), 215);
        EXPECT_LT(at(700), 5);
        EXPECT_GT(at(100), 250);
        profiles.emplace_back();
        for (int x : across) profiles.back().push_back(at(x));
    }
    // The reach is in points, not pixels: the same profile across the edge.
    for (std::size_t i = 0; i < across.size(); ++i) {
        EXPECT_NEAR(profiles[1][i], profiles[0][i], 6) << across[i] << " points";
        EXPECT_NEAR(profiles[2][i], profiles[0][i], 20) << across[i] << " points, reduced copy";
    }
}

TEST(Backdrop, TinyAndOtherFormatsAndEmpty) {
    EXPECT_TRUE(backdrop::blurred(QImage(), 0.3).isNull());

    QImage one(1, 1, QImage::Format_RGB888);
    one.fill(QColor(200, 100, 50));
    const QImage out = backdrop::blurred(one, 0.5);
    ASSERT_EQ(out.size(), QSize(1, 1));
    EXPECT_NEAR(qRed(out.pixel(0, 0)), 100, 1);
    EXPECT_NEAR(qGreen(out.pixel(0, 0)), 50, 1);
    EXPECT_NEAR(qBlue(out.pixel(0, 0)), 25, 1);
}

// The screen grab's memory is kept for the next grab and only read: the
// material is a small copy, and drawn over the screen's size it is what
// blurred() gives.
TEST(Backdrop, TheSmallCopyLeavesTheGrabsMemoryAsItWas) {
    const QImage screen = checkerboard(QSize(640, 400), 16);
    std::vector<uchar> memory(static_cast<std::size_t>(screen.sizeInBytes()));
    std::memcpy(memory.data(), screen.constBits(), memory.size());
    QImage grabbed(memory.data(), screen.width(), screen.height(), screen.bytesPerLine(), QImage::Format_RGB32);
    grabbed.setDevicePixelRatio(2);
    const QImage small = backdrop::blurredSmall(grabbed, 0.3);
    EXPECT_EQ(std::memcmp(memory.data(), screen.constBits(), memory.size()), 0);
    // A tenth of the size in points: 320 x 200 points at a ratio of 2.
    EXPECT_EQ(small.size(), QSize(32, 20));
    EXPECT_FALSE(small.hasAlphaChannel());
    QImage drawn(screen.size(), QImage::Format_RGB32);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), drawn.size()), small);
    }
    EXPECT_EQ(drawn, backdrop::blurred(grabbed, 0.3).convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(drawn, screen);
}

// The loader's grab for the offscreen platform answers at once, with nothing.
TEST(Backdrop, GrabIsNullWhereTheScreenCannotBeRead) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    testing_support::TestPlatform test;
    ASSERT_EQ(test.platform->system, DisplaySystem::offscreen);
    ScreenGrab& grab = *test.platform->screenGrab;
    EXPECT_TRUE(grab.grab(nullptr).isNull());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(grab.grab(QGuiApplication::primaryScreen()).isNull());
    EXPECT_LT(t.elapsed(), 50);
    EXPECT_FALSE(grab.startShared(QGuiApplication::primaryScreen()));
}

TEST(Backdrop, FastOnWholeScreens) {
    struct Case {
        QSize size;
        qint64 limitMs;  // generous: the figure printed is what matters
    };
    const Case cases[] = {{{1920, 1080}, 500}, {{3840, 2160}, 1500}};
    for (const auto& c : cases) {
        QImage img(c.size, QImage::Format_RGB32);
        quint32 noise = 2463534242u;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                line[x] = 0xff000000u | (noise & 0xffffffu);
            }
        }
        std::vector<qint64> times;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            const QImage out = backdrop::blurred(img, 0.3);
            times.push_back(t.nsecsElapsed());
            ASSERT_EQ(out.size(), c.size);
        }
        std::sort(times.begin(), times.end());
        const double medianMs = times[2] / 1e6;
        std::printf("[ backdrop ] %dx%d: median %.1f ms (min %.1f, max %.1f)\n", c.size.width(), c.size.height(),
                    medianMs, times.front() / 1e6, times.back() / 1e6);
        EXPECT_LT(medianMs, c.limitMs);
    }
}
