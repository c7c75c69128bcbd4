#pragma once
// The search results that replace the pages while a query is entered.
#include <QGraphicsObject>
#include <memory>

#include "views/tiles/FolderIcon.h"
#include "views/tiles/GapTile.h"
#include "views/tiles/TilePool.h"
#include "views/tiles/TileView.h"

class SearchResultsView : public QGraphicsObject {
    Q_OBJECT
public:
    SearchResultsView(ViewEnvironment& env, QGraphicsItem* parent);
    ~SearchResultsView() override;
    void sync(const StoreChanges& changes);
    // Covers the grid area; positioned by the root view.
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.gridArea().size()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    TileBase* tile(const std::string& key) const { return pool_->tile(key); }
    bool showsNothingFound() const { return nothingFound_; }
    // The key of the highlighted result (empty: none), and every result's key in order.
    const std::string& highlightedKey() const { return highlightedKey_; }
    const std::vector<std::string>& keys() const { return keys_; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
    std::unique_ptr<TilePool> pool_;
    bool nothingFound_ = false;
    std::string highlightedKey_;
    std::vector<std::string> keys_;
};
