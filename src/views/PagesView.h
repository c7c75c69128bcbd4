#pragma once
// The paged grid area: a strip of pages side by side, shifted so that the
// current page is in view, with the edge zones of a drag and the notices.
#include <QGraphicsObject>
#include <memory>
#include <optional>

#include "views/EdgeZone.h"
#include "views/tiles/FolderIcon.h"
#include "views/tiles/GapTile.h"
#include "views/PageDots.h"
#include "views/PageGrid.h"
#include "views/tiles/TilePool.h"
#include "views/tiles/TileView.h"

class BottomHint;

class PagesView : public QGraphicsObject, public SlidingDropArea {
    Q_OBJECT
public:
    PagesView(ViewEnvironment& env, QGraphicsItem* parent);
    ~PagesView() override;
    void sync(const StoreChanges& changes);
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    bool settleSlide(const QGraphicsItem* item) override;

    // For tests and pictures.
    TileBase* tile(const std::string& key) const { return pool_->tile(key); }
    const std::vector<PageGrid*>& pages() const { return pages_; }
    // The item keys of each page, as last laid out.
    const std::vector<std::vector<std::string>>& pageKeys() const { return pageKeys_; }
    QGraphicsObject* emptyState() const { return emptyState_; }
    BottomHint* bottomHint() const { return hint_; }
    // The two edge zones, shown only while a drag is in progress.
    EdgeZone* edgeZone(int delta) const { return delta < 0 ? leftEdge_ : rightEdge_; }
    QGraphicsObject* strip() const { return strip_; }
    bool showsEmptyState() const;
    QString bottomHintText() const;
    // The shown bottom hint's rectangle, in this view's parent's coordinates.
    std::optional<QRectF> bottomHintRect() const;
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
    // Deletes the tiles of the pages away from the one in view, once the strip is at rest there.
    void releaseFarPages();
    void prefetchSome();
    void syncEdgeZones();
    void syncHint();

    ViewEnvironment& env_;
    QGraphicsObject* window_;  // clips the strip to the page in view
    QGraphicsObject* strip_;
    std::vector<std::vector<std::string>> pageKeys_;  // the item keys of each page
    bool prefetchQueued_ = false;
    double stripTarget_ = 0;  // where the strip is or is sliding to
    std::vector<PageGrid*> pages_;
    std::unique_ptr<TilePool> pool_;
    bool otherPagesLater_ = false;
    std::pair<int, int> live_{0, 0};  // the pages whose tiles exist
    QGraphicsObject* emptyState_;
    BottomHint* hint_;
    EdgeZone* leftEdge_;
    EdgeZone* rightEdge_;
};
