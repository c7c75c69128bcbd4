// Grid geometry from the screen size.
#include <gtest/gtest.h>

#include "store/GridMetrics.h"

namespace {

TEST(GridMetrics, WorkedScreenSizes) {
    struct Row {
        double width, height;
        double cellWidth, cellHeight, iconSize, labelSize;
    };
    const Row rows[] = {
        {1024, 768, 122, 113, 72, 11},
        {1280, 800, 153, 120, 76, 11},    // 10 before the lower bound
        {1440, 900, 172, 140, 89, 12},
        {1512, 982, 181, 156, 99, 13},
        {1920, 1080, 230, 176, 112, 14},  // 15 before the upper bound
        {2560, 1440, 307, 248, 128, 14},  // 158.72 before the cap
        {1350, 985, 162, 157, 100, 14},   // 13.5: halves round up
        {3000, 700, 360, 100, 64, 11},    // wide and low: the height limits the icon
        {6000, 4000, 720, 760, 128, 14},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << " x " << r.height);
        GridMetrics m = gridMetrics(r.width, r.height);
        EXPECT_EQ(m.cellWidth, r.cellWidth);
        EXPECT_EQ(m.cellHeight, r.cellHeight);
        EXPECT_EQ(m.iconSize, r.iconSize);
        EXPECT_EQ(m.labelSize, r.labelSize);
        EXPECT_EQ(m.columns, 7);
        EXPECT_EQ(m.rows, 5);
        EXPECT_EQ(m.searchAreaHeight, 110);
        EXPECT_EQ(m.dotsAreaHeight, 70);
        EXPECT_EQ(m.pageSize(), 35);
    }
}

TEST(GridMetrics, StartUpValuesAndIndependentSides) {
    GridMetrics start;
    EXPECT_EQ(start, (GridMetrics{7, 5, 150, 140, 96, 13, 110, 70}));
    // Each cell side follows one screen side only.
    EXPECT_EQ(gridMetrics(1440, 900).cellHeight, gridMetrics(3000, 900).cellHeight);
    EXPECT_EQ(gridMetrics(1440, 900).cellWidth, gridMetrics(1440, 2000).cellWidth);
}

}  // namespace
