#pragma once
// The geometry of the grid that both the views and the drop handlers use:
// the tile's inner layout, its drop zones, cells, the framed grid of a page
// and an open folder's columns. Plain numbers in points, origin top left,
// y down; no toolkit types.
#include <optional>

#include "model/LaunchItem.h"
#include "store/GridMetrics.h"

namespace geometry {

struct Point {
    double x = 0;
    double y = 0;
};

struct Size {
    double width = 0;
    double height = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    Point centre() const { return {x + width / 2, y + height / 2}; }
    // Half-open: a point on the right or bottom edge belongs to the next rectangle.
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
};

// A tile in its cell: an 8-point margin, the icon, 7 points, the label line,
// an 8-point margin, the whole centred in the cell's height.
inline constexpr double tileMargin = 8;
inline constexpr double iconLabelSpacing = 7;

double tileStackHeight(const GridMetrics& m);
// The centre of the icon, in cell coordinates.
Point iconCentre(const GridMetrics& m);
Rect iconRect(const GridMetrics& m);
// The drawn label is as wide as its text (rounded up, + 2), at most the cell less 14.
double labelWidth(const GridMetrics& m, double measuredTextWidth);
// The rounded block around icon and label: the tile's click and drag target.
Rect tileBlock(const GridMetrics& m, double labelWidth);
Rect labelRect(const GridMetrics& m, double labelWidth);
// The genre line under the label: the label's top moved down by 1.35 × the
// label size, one label line high, centred on the cell (its text may run past).
Rect genreLineRect(const GridMetrics& m);

// Centre or rim of a tile, for a location in its cell. The centre is a square
// around the icon's centre: 0.46 × icon for a folder, 0.34 × icon otherwise,
// grown by 1.3 while the tile is the merge target.
DropZone dropZone(const GridMetrics& m, Point location, bool folder, bool mergeTarget);

// The cell of index (row by row) in a grid of columns at the origin.
Rect cell(const GridMetrics& m, int index, int columns);
// The cell under a location in a page's grid rectangle (origin at its top
// left), row by row; none outside the rectangle.
std::optional<int> cellIndex(const GridMetrics& m, Point location);

// An open folder's grid: as many columns as items, at least 3 and at most
// one fewer than the page's; its rows fill them in reading order. The folder
// is drawn, read to a screen reader and walked by the keys in these columns.
int folderColumns(const GridMetrics& m, int itemCount);
int folderRows(const GridMetrics& m, int itemCount);

// One page fills the grid area: the full width and the grid's height + 20.
Size pageSize(const GridMetrics& m, double viewportWidth);
// The framed grid of a page, centred in it (10 points above and below).
Rect gridFrame(const GridMetrics& m, Size page);

// The bottom hint of a page (selection banner, reorder button), in page
// coordinates: centred, 4 points above the page's bottom edge, or lower, just
// under the last row's labels (and genre lines, when shown) where a hint of
// that size would cover them, running on into the page-dots strip.
Rect bottomHint(const GridMetrics& m, Size page, Size hint, bool genreLines);

}  // namespace geometry
