#pragma once
// The paged grid area: a strip of pages side by side, shifted so that the
// current page is in view; the page dots under it; the favourites empty
// state and the hint at the bottom of the grid.
#include <QGraphicsObject>
#include <memory>

#include "views/TileView.h"

// One page: its rectangle takes clicks on everything that is not a tile.
class PageGrid : public LayoutItem {
    Q_OBJECT
public:
    PageGrid(ViewEnvironment& env, QGraphicsItem* parent) : LayoutItem(parent), env_(env) {
        setAcceptedMouseButtons(Qt::LeftButton);
    }
    int pageIndex = 0;
    int itemCount = 0;
    TileContext context;
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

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
    QGraphicsObject* strip() const { return strip_; }
    bool showsEmptyState() const;
    QString bottomHintText() const;

private:
    // Makes the pictures of the page in view and its neighbours ahead of their
    // first frame, a little on each turn of the event loop.
    void schedulePrefetch();
    void prefetchSome();

    ViewEnvironment& env_;
    QGraphicsObject* strip_;
    std::vector<std::vector<std::string>> pageKeys_;  // the item keys of each page
    bool prefetchQueued_ = false;
    double stripTarget_ = 0;  // where the strip is or is sliding to
    std::vector<PageGrid*> pages_;
    std::unique_ptr<TilePool> pool_;
    QGraphicsObject* emptyState_;
    class BottomHint* hint_;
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
