/*
 * Splits a page between two drop targets: the child over the framed cells hands drops to the
 * page's delegate, while the page itself takes those on its margins, and also the clicks that no
 * tile took.
 */
#include "views/PageGrid.h"
#include "views/ItemEvents.h"

#include <QGraphicsSceneMouseEvent>

GridDropArea::GridDropArea(PageGrid* page) : DropTargetItem(page->environment().store, page), page_(page) {
    setAcceptedMouseButtons(Qt::NoButton);  // clicks on empty cells are the page's
}

QRectF GridDropArea::boundingRect() const {
    return {QPointF(0, 0), page_->environment().layout.gridFrame().size()};
}

void GridDropArea::handleDrop(DropPhase phase, const DropInfo& info) {
    // The delegate is built for each event, so it carries the page index and item count as the
    // last sync of the pages left them.
    deliverDrop(PageDropDelegate{page_->environment().store, page_->pageIndex, page_->itemCount}, phase, info);
}

PageGrid::PageGrid(ViewEnvironment& env, QGraphicsItem* parent)
    : DropTargetItem(env.store, parent), env_(env), grid_(new GridDropArea(this)) {
    setAcceptedMouseButtons(Qt::LeftButton);
    relayoutPage();
}

void PageGrid::relayoutPage() {
    relayout();
    grid_->relayout();
    grid_->setPos(env_.layout.gridFrame().topLeft());
}

void PageGrid::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }
void PageGrid::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) env_.store.clearSelectionOrDismiss();
}

void PageGrid::handleDrop(DropPhase phase, const DropInfo& info) { deliverDrop(EndDragDelegate{env_.store}, phase, info); }
