#pragma once
// The paged grid area: a strip of pages side by side, shifted so that the
// current page is in view; the page dots under it; the favourites empty
// state and the hint at the bottom of the grid.
#include <QGraphicsObject>
#include <memory>

#include "views/FolderIcon.h"
#include "views/GapTile.h"
#include "views/TilePool.h"
#include "views/TileView.h"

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

// An invisible column at the left or right edge of the grid area that turns
// pages while a drag rests on it. Present only during a drag.
class EdgeZone : public DropTargetItem {
    Q_OBJECT
public:
    static constexpr double width = 70;
    EdgeZone(ViewEnvironment& env, int delta, QGraphicsItem* parent);
    const int delta;
    QRectF boundingRect() const override { return {0, 0, width, env_.layout.pageSize().height()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    ViewEnvironment& env_;
};

class PagesView : public QGraphicsObject {
    Q_OBJECT
public:
    PagesView(ViewEnvironment& env, QGraphicsItem* parent);
    ~PagesView() override;
    void sync(const StoreChanges& changes);
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    // For tests and pictures.
    TileBase* tile(const std::string& key) const { return pool_->tile(key); }
    const std::vector<PageGrid*>& pages() const { return pages_; }
    // The two edge zones, shown only while a drag is in progress.
    EdgeZone* edgeZone(int delta) const { return delta < 0 ? leftEdge_ : rightEdge_; }
    QGraphicsObject* strip() const { return strip_; }
    bool showsEmptyState() const;
    QString bottomHintText() const;
    // Makes the pictures of the page in view and its neighbours ahead of their
    // first frame, a little on each turn of the event loop (sync does it too),
    // starting after delayMs.
    void schedulePrefetch(int delayMs = 0);
    // The next pass that places tiles makes those of the page in view only;
    // the others are made on the turns after it, a slice at a time (a start's
    // first frame needs 35 tiles, not 500).
    void makeOtherPagesLater() { otherPagesLater_ = true; }

private:
    double pixelRatio() const;
    void prefetchSome();
    void syncEdgeZones();
    void syncHint();

    ViewEnvironment& env_;
    QGraphicsObject* strip_;
    std::vector<std::vector<std::string>> pageKeys_;  // the item keys of each page
    bool prefetchQueued_ = false;
    double stripTarget_ = 0;  // where the strip is or is sliding to
    std::vector<PageGrid*> pages_;
    std::unique_ptr<TilePool> pool_;
    bool otherPagesLater_ = false;
    QGraphicsObject* emptyState_;
    class BottomHint* hint_;
    EdgeZone* leftEdge_;
    EdgeZone* rightEdge_;
};

class PageDots : public QGraphicsObject {
    Q_OBJECT
public:
    PageDots(ViewEnvironment& env, QGraphicsItem* parent);
    // pageCount: the pages the grid shows now (read once per change by the pages view).
    void sync(int pageCount);
    QRectF boundingRect() const override { return env_.layout.dotsStrip(); }
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    int count() const { return count_; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    int dotAt(QPointF pos) const;
    ViewEnvironment& env_;
    int count_ = 0;
    int page_ = 0;
    bool searching_ = false;
};
