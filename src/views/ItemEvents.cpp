/*
 * Works out for scene items where a point lies on screen, which modifier bits are set and whether
 * a release completes a click.
 */
#include "views/ItemEvents.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>

#include "store/InputEvents.h"

QPoint screenPoint(const QGraphicsItem* item, QPointF local) {
    if (!item->scene() || item->scene()->views().isEmpty()) return QPoint();
    QGraphicsView* view = item->scene()->views().first();
    return view->viewport()->mapToGlobal(view->mapFromScene(item->mapToScene(local)));
}

unsigned modifierBits(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= modifier::command;
    if (modifiers & Qt::ShiftModifier) bits |= modifier::shift;
    return bits;
}

bool releasedOnItself(const QGraphicsItem* item, const QGraphicsSceneMouseEvent* event) {
    const QGraphicsScene* scene = item->scene();
    if (!scene) return false;
    // The event's widget is a viewport, whose parent is the view. Without one, the hit test uses
    // the identity transform.
    const QGraphicsView* view = event->widget() ? qobject_cast<const QGraphicsView*>(event->widget()->parentWidget()) : nullptr;
    const QTransform deviceTransform = view ? view->viewportTransform() : QTransform();
    const auto under = scene->items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, deviceTransform);
    for (const QGraphicsItem* candidate : under) {
        // Topmost comes first, and items that are disabled, hidden or deaf to this button are
        // passed over, so a purely decorative item above does not spoil the click.
        if (!candidate->isEnabled() || !candidate->isVisible() || !(candidate->acceptedMouseButtons() & event->button()))
            continue;
        return candidate == item;
    }
    return false;
}
