#pragma once
// Every rectangle of the launcher, computed from the grid metrics and the
// size of the screen it covers. Views place their items where this says;
// nothing is sized from the views' own layout.
#include <QRectF>
#include <QSizeF>
#include <vector>

#include "store/GridGeometry.h"
#include "store/GridMetrics.h"

inline QRectF toQt(const geometry::Rect& r) { return {r.x, r.y, r.width, r.height}; }
inline QPointF toQt(geometry::Point p) { return {p.x, p.y}; }

// One page dot: the page it turns to and its 8-point square. An edge dot
// stands at a window's end with more pages beyond it and is drawn smaller.
struct PageDot {
    int page = 0;
    QRectF rect;
    bool edge = false;
};

class Layouter {
public:
    Layouter(const GridMetrics& metrics, QSizeF viewport) : m_(metrics), viewport_(viewport) {}

    const GridMetrics& metrics() const { return m_; }
    QSizeF viewport() const { return viewport_; }

    // The main column, in root coordinates.
    QRectF topStrip() const;
    QRectF gridArea() const;
    QRectF dotsStrip() const;

    // One page fills the grid area; pages stand side by side in a strip.
    QSizeF pageSize() const {
        const geometry::Size s = geometry::pageSize(m_, viewport_.width());
        return {s.width, s.height};
    }
    double pageOffset(int page) const { return page * pageSize().width(); }
    // The framed grid of cells, in page coordinates (centred, 10 points above and below).
    QRectF gridFrame() const;
    // Cell of index (row by row) inside a grid whose top-left is origin.
    QRectF cell(int index, QPointF origin, int columns) const {
        return toQt(geometry::cell(m_, index, columns)).translated(origin);
    }
    QRectF pageCell(int index) const { return cell(index, gridFrame().topLeft(), m_.columns); }

    // Tile geometry, in cell coordinates. labelWidth is the drawn label width.
    double labelWidth(double measuredTitleWidth) const { return geometry::labelWidth(m_, measuredTitleWidth); }
    QRectF tileBlock(double labelWidth) const { return toQt(geometry::tileBlock(m_, labelWidth)); }
    QRectF iconRect() const { return toQt(geometry::iconRect(m_)); }
    QRectF labelRect(double labelWidth) const { return toQt(geometry::labelRect(m_, labelWidth)); }
    // The whole cell, in cell coordinates: a tile's drop target.
    QRectF cellRect() const { return {0, 0, m_.cellWidth, m_.cellHeight}; }

    // Top strip controls, in root coordinates, left to right.
    static constexpr double controlHeight = 30;
    static constexpr double searchFieldWidth = 260;
    static constexpr double stripSpacing = 10;
    std::vector<QRectF> topStripRow(double sortMenuWidth) const;

    // Page dots, in root coordinates: the 8-point dots and their 20-point click
    // squares, centred in the dots strip, or lower where a bottom hint reaching
    // down to clearBelow would touch their squares. As many as fit in the
    // grid's width: beyond that a window of them round the current page.
    std::vector<PageDot> dots(int count, int current = 0, double clearBelow = 0) const;
    // How many dots fit side by side in the grid's width.
    int dotsThatFit() const;
    static constexpr double dotHitMargin = 6;
    static QRectF dotHitRect(const QRectF& dot) {
        return dot.adjusted(-dotHitMargin, -dotHitMargin, dotHitMargin, dotHitMargin);
    }

    // The bottom hint of hintSize, in page coordinates (see geometry::bottomHint).
    QRectF bottomHint(QSizeF hintSize, bool genreLines) const {
        const QSizeF page = pageSize();
        return toQt(geometry::bottomHint(m_, {page.width(), page.height()}, {hintSize.width(), hintSize.height()},
                                         genreLines));
    }
    QRectF genreLineRect() const { return toQt(geometry::genreLineRect(m_)); }

    // Search results grid, in root coordinates.
    QRectF searchGrid() const;

    // Open folder: columns, rows and the panel's pieces, in root coordinates.
    int folderColumns(int appCount) const;
    int folderRows(int appCount) const;
    QSizeF folderGridViewport(int appCount) const;
    static constexpr double folderNameWidth = 380;
    static constexpr double folderNameHeight = 36;
    QRectF folderPanel(int appCount) const;
    QRectF folderNameField(int appCount) const;
    QRectF folderGridViewportRect(int appCount) const;

private:
    GridMetrics m_;
    QSizeF viewport_;
};
