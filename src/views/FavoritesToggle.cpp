/*
 * Draws a round star switch and, on a left click, asks the store to toggle its favourites filter.
 * The click leaves on_ alone: the star and the tooltip change only when sync reads the state back
 * from the store, so paint shows what held at the last sync.
 */
#include "views/FavoritesToggle.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "views/Symbols.h"
#include "views/Colours.h"
#include "views/Painting.h"
#include "formats/base/Text.h"

FavoritesToggle::FavoritesToggle(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void FavoritesToggle::sync(const StoreChanges&) {
    on_ = env_.store.favoritesOnly();
    setToolTip(QString::fromStdString(on_ ? text::localized("すべてのアプリを表示") : text::localized("お気に入りだけを表示")));
    update();
}

QPainterPath FavoritesToggle::shape() const {
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

void FavoritesToggle::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = boundingRect();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(white(on_ ? 0.24 : 0.14));
    p->drawEllipse(r);
    p->setPen(QPen(white(0.22), 0.5));
    p->setBrush(Qt::NoBrush);
    // Inset by half of the 0.5 pen width, so the rim's outer edge stays within the bounding
    // rectangle.
    p->drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
    symbols::draw(*p, r, on_ ? "star.fill" : "star", 14 * 1.2, on_ ? QColor(255, 204, 0) : white(0.75));
    if (env_.keyFocus.target == KeyTarget::star) focusRing(p, r, r.height() / 2);
}

// Accepting the press makes this item the mouse grabber, without which no release would follow.
void FavoritesToggle::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void FavoritesToggle::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    // The grab delivers the release even from outside the circle; letting go there cancels the
    // click.
    if (!shape().contains(e->pos())) return;
    env_.store.toggleFavoritesOnly();
}
