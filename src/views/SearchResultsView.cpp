/*
 * Shows the store's search results as a grid of tiles, or a message when there are none. Each sync
 * reads the results afresh, turns them into placements for the tile pool, and notes the keys and
 * the highlighted one in the same pass. A click on the view outside its tiles dismisses through
 * the store.
 */
#include "views/SearchResultsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "views/Fonts.h"
#include "views/Colours.h"
#include "views/ItemEvents.h"
#include "formats/base/Text.h"

SearchResultsView::SearchResultsView(ViewEnvironment& env, QGraphicsItem* parent)
    : QGraphicsObject(parent), env_(env), pool_(std::make_unique<TilePool>(env, this)) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

// The tiles are also child items of this view; deleting them here takes them off the child list
// before the base destructor deletes what is left on it.
SearchResultsView::~SearchResultsView() { pool_->clear(); }

void SearchResultsView::sync(const StoreChanges& changes) {
    prepareGeometryChange();
    const auto results = env_.store.searchResults();
    nothingFound_ = results.empty();
    // Tile positions are relative to this view, which covers the grid area, so the search grid's
    // corner is taken relative to that area's corner.
    const QPointF origin = env_.layout.searchGrid().topLeft() - env_.layout.gridArea().topLeft();
    std::vector<TilePool::Placement> placements;
    const int highlighted = env_.store.selection();
    highlightedKey_.clear();
    keys_.clear();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const QRectF cell = env_.layout.cell(static_cast<int>(i), origin, env_.layout.metrics().columns);
        placements.push_back({TileState{LaunchItem::app(results[i].path), TileContext::of(TileContext::Kind::search),
                                        static_cast<int>(i) == highlighted},
                              cell.topLeft(), 0});
        keys_.push_back(placements.back().state.item.id());
        if (static_cast<int>(i) == highlighted) highlightedKey_ = keys_.back();
    }
    // Results are re-ranked on every keystroke; they jump to their places.
    pool_->sync(placements, changes, std::nullopt);
    update();
}

void SearchResultsView::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!nothingFound_) return;
    p->setFont(uiFont(22, QFont::Medium));
    p->setPen(white(0.6));
    p->drawText(boundingRect(), Qt::AlignCenter, QString::fromStdString(text::localized("見つかりません")));
}

// Accepting the press makes this item the mouse grabber; without it the release below would not
// arrive.
void SearchResultsView::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void SearchResultsView::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) env_.store.dismiss();
}
