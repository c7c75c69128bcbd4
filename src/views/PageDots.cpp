/*
 * Draws the page dots and turns to a page when its dot is clicked. sync takes a snapshot of the
 * page count, current page and search state; painting and hit testing then ask the layout for the
 * same list of dots, so index i means page i in both.
 */
#include "views/PageDots.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

PageDots::PageDots(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PageDots::sync(int pageCount) {
    prepareGeometryChange();
    count_ = pageCount;
    page_ = env_.store.page;
    searching_ = env_.store.isSearching();
    update();
}

QPainterPath PageDots::shape() const {
    QPainterPath path;
    for (const QRectF& dot : env_.layout.dots(count_)) path.addRect(Layouter::dotHitRect(dot));
    return path;
}

void PageDots::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (searching_) return;  // transparent while searching, keeping its space
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    const auto dots = env_.layout.dots(count_);
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        p->setBrush(white(i == page_ ? 0.95 : 0.35));
        p->drawEllipse(dots[static_cast<std::size_t>(i)]);
    }
}

int PageDots::dotAt(QPointF pos) const {
    const auto dots = env_.layout.dots(count_);
    // With fewer than two pages the list is empty, so the answer is -1 everywhere.
    for (int i = 0; i < static_cast<int>(dots.size()); ++i)
        if (Layouter::dotHitRect(dots[static_cast<std::size_t>(i)]).contains(pos)) return i;
    return -1;
}

void PageDots::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    // An ignored press goes on to the item beneath, and its release does not come here.
    if (dotAt(e->pos()) >= 0) e->accept();
    else e->ignore();
}

void PageDots::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    // The release position alone picks the page: pressing one dot and letting go on another turns
    // to the second.
    const int i = dotAt(e->pos());
    if (i < 0 || searching_) return;  // while searching the dots take clicks and do nothing
    env_.store.showPage(i);
}
