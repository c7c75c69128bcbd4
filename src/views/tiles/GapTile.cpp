/*
 * Draws an empty cell: a dashed outline while a drag is under way, brighter and filled when the
 * drag hovers over it. refresh() animates outline_ and hoverT_ towards 0 or 1 as the store says,
 * and paint() turns them into opacity, line width and colour. Clicks and the context menu are
 * handed on with the store.
 */
#include "views/tiles/GapTile.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "views/icons/TilePictures.h"
#include "views/Colours.h"
#include "views/Painting.h"
#include "views/ItemEvents.h"

using tile_pictures::blockRadius;

// ---- GapTile ----

GapTile::GapTile(ViewEnvironment& env, const LaunchItem& item, const TileContext& context)
    : TileBase(env, item, context) {}

void GapTile::refresh(const TileState& s, const StoreChanges& changes) {
    // Compared before state_ is overwritten; the drop layer is synced after that, as it reads the
    // context from state_.
    const bool newContext = !(s.context == state_.context);
    state_ = s;
    if (newContext) dropLayer_->sync();
    animateTo(outline_, env_.store.dragging().has_value() ? 1 : 0, Channel::outline, changes, StoreField::dragging);
    animateTo(hoverT_, env_.store.gapHover() == std::optional<std::string>(key_) ? 1 : 0, Channel::gapHover, changes,
              StoreField::gapHover);
    refreshDragOpacity(changes);
    update();
}

QRectF GapTile::focusRect() const {
    const GridMetrics& m = env_.layout.metrics();
    return QRectF(0, 0, m.cellWidth, m.cellHeight).adjusted(10, 10, -10, -10);
}

void GapTile::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const GridMetrics& m = env_.layout.metrics();
    // Drawn before the early return, so that a focused gap shows its ring without a drag.
    if (env_.keyFocus.ringsTile(key_)) focusRing(p, focusRect(), blockRadius);
    if (outline_ <= 0) return;
    p->setRenderHint(QPainter::Antialiasing);
    p->setOpacity(p->opacity() * outline_);
    const double width = lerp(1, 2, hoverT_);
    // The border lies inside the shape's edge.
    const QRectF shape = QRectF(0, 0, m.cellWidth, m.cellHeight).adjusted(10, 10, -10, -10);
    // Half the pen falls on each side of its path: at full hover the width is 2, so the path moves
    // in by 1 and its radius is 17 instead of 18.
    const QRectF inner = shape.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (hoverT_ > 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(white(0.14 * hoverT_));
        p->drawRoundedRect(shape, blockRadius, blockRadius);
    }
    QPen pen(white(lerp(0.16, 0.7, hoverT_)), width);
    // Dash lengths count in pen widths; dividing by the width keeps dashes and gaps 5 points long
    // as the pen grows.
    pen.setDashPattern({5 / width, 5 / width});
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(inner, blockRadius - width / 2, blockRadius - width / 2);
}

QPainterPath GapTile::shape() const {
    QPainterPath path;
    path.addRect(env_.layout.cellRect());
    return path;
}

// The scene sends the release only to an item that accepted the press.
void GapTile::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void GapTile::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) clickGapTile(env_.store);
}

void GapTile::contextMenuEvent(QGraphicsSceneContextMenuEvent* e) { env_.popUp(gapMenu(env_.store, key_), e->screenPos()); }

