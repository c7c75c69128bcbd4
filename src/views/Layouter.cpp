/*
 * Turns the grid metrics and the screen size into rectangles, computed afresh on each call with
 * nothing cached. Down the screen, the grid area starts where the top strip ends and the dots
 * strip at the grid area's bottom. The folder rectangles build on one another too: the grid's size
 * gives the panel, the panel the name field, and the name field the grid's top.
 */
#include "views/Layouter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double dotSize = 8;
constexpr double dotSpacing = 10;
constexpr double panelMarginX = 30;
constexpr double panelMarginY = 24;
constexpr double panelSpacing = 14;
}  // namespace

QRectF Layouter::topStrip() const { return {0, 0, viewport_.width(), m_.searchAreaHeight}; }

QRectF Layouter::gridArea() const { return {QPointF(0, m_.searchAreaHeight), pageSize()}; }

QRectF Layouter::dotsStrip() const { return {0, gridArea().bottom(), viewport_.width(), m_.dotsAreaHeight}; }

QRectF Layouter::gridFrame() const {
    const QSizeF page = pageSize();
    return toQt(geometry::gridFrame(m_, {page.width(), page.height()}));
}

std::vector<QRectF> Layouter::topStripRow(double sortMenuWidth) const {
    const double total = controlHeight + stripSpacing + searchFieldWidth + stripSpacing + sortMenuWidth;
    // The controls and their gaps are centred as one block: with a 100-point sort menu on a
    // 1280-point screen the total is 410, so x runs 435, 475, 745.
    double x = (viewport_.width() - total) / 2;
    const double y = (m_.searchAreaHeight - controlHeight) / 2;
    std::vector<QRectF> row;
    for (double w : {controlHeight, searchFieldWidth, sortMenuWidth}) {
        row.emplace_back(x, y, w, controlHeight);
        x += w + stripSpacing;
    }
    return row;
}

int Layouter::dotsThatFit() const {
    // Their click squares, too, stay inside the grid's width.
    const double room = m_.columns * m_.cellWidth - 2 * dotHitMargin;
    // n dots take 18n - 10 points, so adding one gap to the room leaves a plain division: 700
    // points give 710 / 18, hence 39 dots.
    return std::max(2, static_cast<int>(std::floor((room + dotSpacing) / (dotSize + dotSpacing))));
}

std::vector<PageDot> Layouter::dots(int count, int current, double clearBelow) const {
    std::vector<PageDot> out;
    if (count < 2) return out;
    // Hundreds of pages: the window keeps the current page in its middle, so
    // a click on an edge dot brings the pages beyond it into the window.
    const int shown = std::min(count, dotsThatFit());
    // The upper bound cannot be negative, as shown is at most count. With 100 pages and 39 dots,
    // page 50 starts the window at 31; page 95 would start it at 76 and is held at 61.
    const int first = std::clamp(current - shown / 2, 0, count - shown);
    const QRectF strip = dotsStrip();
    const double total = shown * dotSize + (shown - 1) * dotSpacing;
    double x = strip.center().x() - total / 2;
    // A hint ending at 700 puts the centre at 710 or lower, so the click squares start no higher
    // than 700. The outer min wins, so they never pass the strip's bottom.
    const double centreY = std::min(std::max(strip.center().y(), clearBelow + dotHitMargin + dotSize / 2),
                                    strip.bottom() - dotHitMargin - dotSize / 2);
    const double y = centreY - dotSize / 2;
    for (int i = 0; i < shown; ++i, x += dotSize + dotSpacing) {
        const int page = first + i;
        const bool edge = (i == 0 && page > 0) || (i == shown - 1 && page < count - 1);
        out.push_back({page, QRectF(x, y, dotSize, dotSize), edge});
    }
    return out;
}

QRectF Layouter::searchGrid() const {
    const QRectF area = gridArea();
    const double w = m_.columns * m_.cellWidth;
    const double h = m_.rows * m_.cellHeight;
    return {area.center().x() - w / 2, area.center().y() - h / 2, w, h};
}

int Layouter::folderColumns(int n) const { return geometry::folderColumns(m_, n); }

int Layouter::folderRows(int n) const { return geometry::folderRows(m_, n); }

QSizeF Layouter::folderGridViewport(int n) const {
    // Past three rows the visible grid stops growing, and the panel with it.
    return {folderColumns(n) * m_.cellWidth, std::min(folderRows(n), 3) * m_.cellHeight};
}

QRectF Layouter::folderPanel(int n) const {
    const QSizeF grid = folderGridViewport(n);
    const double w = std::max(grid.width(), folderNameWidth) + 2 * panelMarginX;
    const double h = folderNameHeight + panelSpacing + grid.height() + 2 * panelMarginY;
    return {(viewport_.width() - w) / 2, (viewport_.height() - h) / 2, w, h};
}

QRectF Layouter::folderNameField(int n) const {
    const QRectF panel = folderPanel(n);
    return {panel.center().x() - folderNameWidth / 2, panel.top() + panelMarginY, folderNameWidth, folderNameHeight};
}

QRectF Layouter::folderGridViewportRect(int n) const {
    const QRectF panel = folderPanel(n);
    const QSizeF grid = folderGridViewport(n);
    return {panel.center().x() - grid.width() / 2, folderNameField(n).bottom() + panelSpacing, grid.width(),
            grid.height()};
}
