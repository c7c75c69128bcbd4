/*
 * Connects scene items to Qt's accessibility tree: it finds the view and root above an item and
 * turns an item's local rectangle into a screen rectangle. A null item, an item outside a scene or
 * a null object yields null or an empty rectangle, so the results can be passed on from one helper
 * to the next.
 */
#include "views/accessibility/AccessibleScene.h"

#include <QAccessible>
#include <QGraphicsScene>
#include <QGraphicsView>

#include "formats/base/Text.h"
#include "views/LauncherRootView.h"

namespace a11y {

QString localizedQ(std::string_view japanese) { return QString::fromStdString(text::localized(japanese)); }

QGraphicsView* viewOf(const QGraphicsItem* item) {
    const QGraphicsScene* scene = item ? item->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

LauncherRootView* rootOf(const QGraphicsItem* item) {
    if (!item) return nullptr;
    // toGraphicsObject() gives null for a plain item and qobject_cast passes null through, so a
    // top-level item of another kind yields null.
    QGraphicsObject* top = item->topLevelItem()->toGraphicsObject();
    return qobject_cast<LauncherRootView*>(top);
}

QRect screenRect(const QGraphicsItem* item, const QRectF& local) {
    QGraphicsView* view = viewOf(item);
    if (!view || !item->isVisible()) return {};
    // A transformed item maps to a polygon, so what gets reported is the upright rectangle around
    // it.
    const QRect inView = view->mapFromScene(item->mapToScene(local)).boundingRect();
    // mapFromScene() gives viewport coordinates, so the viewport has to map them to the screen,
    // not the view with its frame.
    return {view->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
}

QAccessibleInterface* interfaceOf(QObject* o) { return o ? QAccessible::queryAccessibleInterface(o) : nullptr; }

}  // namespace a11y
