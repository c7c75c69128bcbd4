/*
 * Draws the page dots and turns a click on one into a page change in the store. sync() copies the
 * page and search state; shape, painting and hit testing then each ask shownDots() for the same
 * rectangles, so what is drawn and what is clicked agree.
 */
#include "views/PageDots.h"
#include "views/Colours.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

PageDots::PageDots(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PageDots::sync(int pageCount, double hintBottom) {
    prepareGeometryChange();
    count_ = pageCount;
    hintBottom_ = hintBottom;
    page_ = env_.store.page();
    searching_ = env_.store.isSearching();
    update();
}

QPainterPath PageDots::shape() const {
    QPainterPath path;
    for (const PageDot& dot : shownDots()) path.addRect(Layouter::dotHitRect(dot.rect));
    return path;
}

void PageDots::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (searching_) return;  // transparent while searching, keeping its space
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    for (const PageDot& dot : shownDots()) {
        p->setBrush(white(dot.page == page_ ? 0.95 : 0.35));
        p->drawEllipse(dot.edge ? dot.rect.adjusted(1.5, 1.5, -1.5, -1.5) : dot.rect);
    }
}

// Dots stand 18 points apart but their click squares are 20 wide, so neighbours overlap by 2
// points; there the first match, the left dot, wins.
int PageDots::dotAt(QPointF pos) const {
    for (const PageDot& dot : shownDots())
        if (Layouter::dotHitRect(dot.rect).contains(pos)) return dot.page;
    return -1;
}

void PageDots::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (dotAt(e->pos()) >= 0) e->accept();
    else e->ignore();
}

void PageDots::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    const int i = dotAt(e->pos());
    if (i < 0 || searching_) return;  // while searching the dots take clicks and do nothing
    env_.store.showPage(i);
}
