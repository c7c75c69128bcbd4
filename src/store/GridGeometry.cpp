/*
 * Computes where tiles, labels and folder grids lie, and which zone or cell a point hits, from the
 * metrics alone. Icon, label and genre line all derive from one tile block centred in its cell, so
 * a change to tileStackHeight() shifts them together. Tile rectangles are relative to their cell,
 * cells to the grid, and gridFrame() places the grid in the page.
 */
#include "store/GridGeometry.h"

#include <algorithm>
#include <cmath>

namespace geometry {

double tileStackHeight(const GridMetrics& m) {
    return tileMargin + m.iconSize + iconLabelSpacing + m.labelLineHeight() + tileMargin;
}

Point iconCentre(const GridMetrics& m) {
    return {m.cellWidth * 0.5, (m.cellHeight - tileStackHeight(m)) * 0.5 + tileMargin + m.iconSize * 0.5};
}

Rect iconRect(const GridMetrics& m) {
    const Point c = iconCentre(m);
    return {c.x - m.iconSize / 2, c.y - m.iconSize / 2, m.iconSize, m.iconSize};
}

// Rounds up and adds 2, but keeps 14 of the cell free: in a cell of 120, a measured 80.3 gives 83
// and 200 gives 106.
double labelWidth(const GridMetrics& m, double measured) { return std::min(m.cellWidth - 14, std::ceil(measured) + 2); }

Rect tileBlock(const GridMetrics& m, double labelWidth) {
    const double w = std::max(m.iconSize, labelWidth) + 2 * tileMargin;
    const double h = tileStackHeight(m);
    return {(m.cellWidth - w) / 2, (m.cellHeight - h) / 2, w, h};
}

Rect labelRect(const GridMetrics& m, double labelWidth) {
    const Rect icon = iconRect(m);
    return {(m.cellWidth - labelWidth) / 2, icon.bottom() + iconLabelSpacing, labelWidth, m.labelLineHeight()};
}

Rect genreLineRect(const GridMetrics& m) {
    // Only the label's y is used, so its width can be 0.
    return {0, labelRect(m, 0).y + 1.35 * m.labelSize, m.cellWidth, m.labelLineHeight()};
}

DropZone dropZone(const GridMetrics& m, Point location, bool folder, bool mergeTarget) {
    double k = folder ? 0.46 : 0.34;
    if (mergeTarget) k *= 1.3;
    // Half the side of a square around the icon's centre. For an icon of 100 it is 34, or 46 for a
    // folder; as merge target 44.2 and 59.8.
    const double r = k * m.iconSize;
    const Point c = iconCentre(m);
    return std::abs(location.x - c.x) < r && std::abs(location.y - c.y) < r ? DropZone::center : DropZone::edge;
}

Rect cell(const GridMetrics& m, int index, int columns) {
    // At least one column, since the index is divided by it. With 5 columns, index 7 is column 2
    // of row 1.
    columns = std::max(1, columns);
    return {(index % columns) * m.cellWidth, (index / columns) * m.cellHeight, m.cellWidth, m.cellHeight};
}

std::optional<int> cellIndex(const GridMetrics& m, Point p) {
    // Metrics without a size would divide by zero below.
    if (m.cellWidth <= 0 || m.cellHeight <= 0) return std::nullopt;
    // The grid rectangle bounds the cell in both directions.
    if (!Rect{0, 0, m.columns * m.cellWidth, m.rows * m.cellHeight}.contains(p)) return std::nullopt;
    return m.columns * static_cast<int>(std::floor(p.y / m.cellHeight)) + static_cast<int>(std::floor(p.x / m.cellWidth));
}

// At least 3 columns, but one fewer than the main grid at most: with 7 columns, 1 item gives 3, 5
// give 5 and 20 give 6.
int folderColumns(const GridMetrics& m, int n) { return std::min(m.columns - 1, std::max(n, 3)); }

int folderRows(const GridMetrics& m, int n) {
    const int c = std::max(1, folderColumns(m, n));
    // Division rounded up: 20 items in 6 columns take 4 rows, and none take 0.
    return (n + c - 1) / c;
}

// gridFrame() centres the grid, which leaves 10 of the extra 20 above it and 10 below.
Size pageSize(const GridMetrics& m, double viewportWidth) { return {viewportWidth, m.rows * m.cellHeight + 20}; }

Rect gridFrame(const GridMetrics& m, Size page) {
    const double w = m.columns * m.cellWidth, h = m.rows * m.cellHeight;
    return {(page.width - w) / 2, (page.height - h) / 2, w, h};
}

Rect bottomHint(const GridMetrics& m, Size page, Size hint, bool genreLines) {
    const Rect lastRow = cell(m, (m.rows - 1) * m.columns, m.columns);
    const double textBottom = gridFrame(m, page).y + lastRow.y +
                              (genreLines ? genreLineRect(m).bottom() : labelRect(m, 0).bottom());
    // Sits 4 above the page's bottom, but gives way downwards rather than cover the last row's
    // text.
    const double y = std::max(page.height - 4 - hint.height, textBottom);
    return {(page.width - hint.width) / 2, y, hint.width, hint.height};
}

}  // namespace geometry
