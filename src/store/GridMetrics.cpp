/*
 * Sizes the fixed 7 by 5 grid to a screen.
 */
#include "store/GridMetrics.h"

#include <algorithm>
#include <cmath>

// A 1440 by 900 screen gives cells of 172 by 140, an icon of 89 and a label of 12.
GridMetrics gridMetrics(double width, double height) {
    GridMetrics m;
    m.columns = 7;
    m.rows = 5;
    m.cellWidth = std::floor((width * 0.84) / 7);
    m.cellHeight = std::floor((((height - 110) - 70) - 20) / 5);
    m.iconSize = std::floor(std::min(std::min(m.cellWidth * 0.62, m.cellHeight * 0.64), 128.0));
    m.labelSize = std::max(std::min(std::round(m.iconSize * 0.135), 14.0), 11.0);
    m.searchAreaHeight = 110;
    m.dotsAreaHeight = 70;
    return m;
}
