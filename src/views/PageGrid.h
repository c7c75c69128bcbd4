#pragma once
// One page of the paged grid, with the framed grid of its cells that takes drops.
#include <QGraphicsObject>

#include "views/DropTargets.h"
#include "views/ViewEnvironment.h"

class PageGrid;

class PageGrid;

// The framed grid of one page, empty cells included: drops on it go to the
// page's drop handler with the location in the grid's own frame.
class GridDropArea : public DropTargetItem {
public:
    explicit GridDropArea(PageGrid* page);
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    PageGrid* page_;
};

// One page: its rectangle takes clicks on everything that is not a tile, and
// drops on its margins only end the drag.
class PageGrid : public DropTargetItem {
    Q_OBJECT
public:
    PageGrid(ViewEnvironment& env, QGraphicsItem* parent);
    int pageIndex = 0;
    int itemCount = 0;
    TileContext context;
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    void relayoutPage();
    ViewEnvironment& environment() const { return env_; }
    GridDropArea* gridArea() const { return grid_; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    ViewEnvironment& env_;
    GridDropArea* grid_;
};
