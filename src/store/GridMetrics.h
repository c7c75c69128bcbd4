#pragma once
// The grid geometry, derived from the size of the screen the launcher covers.

struct GridMetrics {
    int columns = 7;
    int rows = 5;
    double cellWidth = 150;
    double cellHeight = 140;
    double iconSize = 96;
    double labelSize = 13;
    double searchAreaHeight = 110;
    double dotsAreaHeight = 70;

    int pageSize() const { return columns * rows; }
    // Height of a tile's label line; the drawn tiles and the drop zones share it.
    double labelLineHeight() const { return labelSize * 1.25; }
    bool operator==(const GridMetrics&) const = default;
};

GridMetrics gridMetrics(double screenWidth, double screenHeight);
