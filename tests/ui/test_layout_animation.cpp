// Geometry from the grid metrics, and the animator's curves and channels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "views/Animator.h"
#include "views/Layouter.h"

TEST(Layouter, MainColumnAndGridOnA1440By900Screen) {
    const Layouter l(gridMetrics(1440, 900), QSizeF(1440, 900));  // cells 172 x 140, icon 89, label 12
    EXPECT_EQ(l.topStrip(), QRectF(0, 0, 1440, 110));
    EXPECT_EQ(l.gridArea(), QRectF(0, 110, 1440, 5 * 140 + 20));
    EXPECT_EQ(l.dotsStrip(), QRectF(0, 830, 1440, 70));
    EXPECT_EQ(l.gridFrame(), QRectF(118, 10, 7 * 172, 5 * 140));
    EXPECT_EQ(l.pageCell(0), QRectF(118, 10, 172, 140));
    EXPECT_EQ(l.pageCell(8), QRectF(118 + 172, 150, 172, 140));
    EXPECT_EQ(l.pageOffset(3), 3 * 1440);

    // A tile: 8-point margins, the icon, 7 points, one label line; the label at most cellWidth − 14.
    EXPECT_EQ(l.labelWidth(40.2), 43);
    EXPECT_EQ(l.labelWidth(500), 172 - 14);
    const QRectF block = l.tileBlock(43);
    EXPECT_DOUBLE_EQ(block.width(), 89 + 16);
    EXPECT_DOUBLE_EQ(block.height(), 8 + 89 + 7 + 12 * 1.25 + 8);
    EXPECT_DOUBLE_EQ(block.center().x(), 86);
    EXPECT_DOUBLE_EQ(block.center().y(), 70);
    EXPECT_DOUBLE_EQ(l.tileBlock(158).width(), 158 + 16);
    EXPECT_EQ(l.iconRect(), QRectF((172 - 89) / 2.0, block.top() + 8, 89, 89));

    // Top strip: 30 + 10 + 260 + 10 + sort button, centred, controls centred in the 110 points.
    const auto row = l.topStripRow(30);
    EXPECT_EQ(row[0], QRectF((1440 - 340) / 2.0, 40, 30, 30));
    EXPECT_EQ(row[1], QRectF((1440 - 340) / 2.0 + 40, 40, 260, 30));
    EXPECT_EQ(row[2], QRectF((1440 - 340) / 2.0 + 310, 40, 30, 30));
}

TEST(Layouter, PageDotsAreEightPointsTenApartCentredAndAbsentForOnePage) {
    const Layouter l(gridMetrics(1440, 900), QSizeF(1440, 900));
    EXPECT_TRUE(l.dots(0).empty());
    EXPECT_TRUE(l.dots(1).empty());
    const auto three = l.dots(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].rect, QRectF(720 - 22, 865 - 4, 8, 8));
    EXPECT_EQ(three[1].rect.left() - three[0].rect.right(), 10);
    EXPECT_EQ(Layouter::dotHitRect(three[0].rect).size(), QSizeF(20, 20));
    EXPECT_EQ(three[2].page, 2);
    EXPECT_FALSE(three[0].edge || three[2].edge);
}

TEST(Layouter, FolderColumnsRowsAndScrollingHeight) {
    const Layouter l(gridMetrics(1440, 900), QSizeF(1440, 900));
    struct Case {
        int apps, columns, rows, visibleRows;
    };
    const Case cases[] = {{1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}, {4, 4, 1, 1}, {6, 6, 1, 1},
                          {7, 6, 2, 2}, {18, 6, 3, 3}, {19, 6, 4, 3}, {60, 6, 10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apps);
        EXPECT_EQ(l.folderColumns(c.apps), c.columns);
        EXPECT_EQ(l.folderRows(c.apps), c.rows);
        EXPECT_EQ(l.folderGridViewport(c.apps), QSizeF(c.columns * 172.0, c.visibleRows * 140.0));
        // The panel: 30-point sides, 24 top and bottom, the name 14 above the grid, centred on the screen.
        const QRectF panel = l.folderPanel(c.apps);
        EXPECT_DOUBLE_EQ(panel.center().x(), 720);
        EXPECT_DOUBLE_EQ(panel.center().y(), 450);
        EXPECT_DOUBLE_EQ(l.folderGridViewportRect(c.apps).top() - l.folderNameField(c.apps).bottom(), 14);
        EXPECT_DOUBLE_EQ(panel.bottom() - l.folderGridViewportRect(c.apps).bottom(), 24);
        EXPECT_DOUBLE_EQ(l.folderNameField(c.apps).width(), 380);
    }
}

TEST(Animator, EaseOutAndSpringCurves) {
    const Animation ease = Animation::easeOut(0.18);
    EXPECT_EQ(Animator::progress(ease, 0), 0);
    EXPECT_EQ(Animator::progress(ease, 0.18), 1);
    // Ease-out: fast at first, so more than half-way at half the time, and monotone.
    EXPECT_GT(Animator::progress(ease, 0.09), 0.6);
    double last = 0;
    for (double t = 0; t <= 0.18; t += 0.01) {
        const double p = Animator::progress(ease, t);
        EXPECT_GE(p, last);
        last = p;
    }

    // The page flip spring: barely overshoots, at rest within about half a second.
    double peak = 0;
    for (double t = 0; t < 1; t += 0.002) peak = std::max(peak, Animator::progress(pageFlipAnimation, t));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.01);
    // Half the response: 1 − e^(−ζω₀t)(cos ω_d t + ζω₀/ω_d · sin ω_d t) with ω₀ = 2π/0.38, ζ = 0.9, worked by hand.
    EXPECT_NEAR(Animator::progress(pageFlipAnimation, 0.19), 0.868, 0.003);
    EXPECT_GT(Animator::settleTime(pageFlipAnimation), 0.3);
    EXPECT_LT(Animator::settleTime(pageFlipAnimation), 0.7);
    // A softer spring overshoots more.
    double softPeak = 0;
    for (double t = 0; t < 1; t += 0.002) softPeak = std::max(softPeak, Animator::progress(Animation::spring(0.3, 0.5), t));
    EXPECT_GT(softPeak, 1.1);
}

TEST(Animator, NoCurveJumpsANewAnimationReplacesTheOldAndTheTimerStopsWhenDone) {
    Animator a;
    QObject target;
    std::vector<double> seen;
    a.animate(&target, Channel::position, std::nullopt, [&](double t) { seen.push_back(t); });
    EXPECT_EQ(seen, std::vector<double>{1});
    EXPECT_EQ(a.runningCount(), 0u);

    double first = -1, second = -1;
    // Settling is reported once, after the frame in which the last one ended.
    std::vector<std::size_t> settledWithRunning;
    const auto heard = QObject::connect(&a, &Animator::settled, [&] { settledWithRunning.push_back(a.runningCount()); });
    a.animate(&target, Channel::position, Animation::easeOut(0.1), [&](double t) { first = t; });
    a.animate(&target, Channel::opacity, Animation::easeOut(0.1), [&](double) {});
    a.animate(&target, Channel::position, Animation::easeOut(0.1), [&](double t) { second = t; });
    EXPECT_EQ(a.runningCount(), 2u) << "one per target and channel";
    QElapsedTimer clock;
    clock.start();
    while (a.runningCount() > 0 && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(a.runningCount(), 0u);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(settledWithRunning, std::vector<std::size_t>{0});
    QObject::disconnect(heard);
    EXPECT_DOUBLE_EQ(first, Animator::progress(Animation::easeOut(0.1), Animator::frameInterval))
        << "the replaced animation was stepped once, a frame into its curve, and never again";

    // A target that goes away mid-animation is dropped, not called.
    int calls = 0;
    {
        QObject gone;
        a.animate(&gone, Channel::scale, Animation::easeOut(0.1), [&](double) { ++calls; });
    }
    EXPECT_EQ(calls, 1) << "the first step comes at once";
    a.finishAll();
    EXPECT_EQ(calls, 1);
}
