/*
 * Walks the accessibility tree for scene items and calls virtual methods for whatever differs
 * between them. Children share one index range, object children first and leaves after them. Text,
 * rectangle and actions depend on isValid(), which needs the item to be in a scene under the
 * launcher's root; otherwise they give nothing or do nothing.
 */
#include "views/accessibility/ItemAccessible.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include "views/LauncherRootView.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

LauncherRootView* ItemAccessible::root() const { return rootOf(item()); }

// Requires a launcher root above the item, which is part of what isValid() checks.
LauncherStore& ItemAccessible::store() const { return root()->environment().store; }

// The object check must come first, because item() is null once the object is destroyed.
bool ItemAccessible::isValid() const { return QAccessibleObject::isValid() && item()->scene() && root(); }

QWindow* ItemAccessible::window() const {
    QGraphicsView* view = viewOf(item());
    return view ? view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ItemAccessible::parent() const { return interfaceOf(parentObject()); }

QAccessibleInterface* ItemAccessible::child(int i) const {
    const auto kids = children();
    if (i < 0) return nullptr;
    if (i < static_cast<int>(kids.size())) return interfaceOf(kids[static_cast<std::size_t>(i)]);
    // With 2 object children and 3 leaves, index 3 is leaf 1, and index 5 is past the end and
    // gives null.
    return i - static_cast<int>(kids.size()) < leafCount() ? leaf(i - static_cast<int>(kids.size())) : nullptr;
}

int ItemAccessible::indexOfChild(const QAccessibleInterface* c) const {
    // Comparing pointers works because Qt caches an object's interface and the leaves stay
    // registered, so repeated calls return the same ones.
    for (int i = 0, n = childCount(); i < n; ++i)
        if (child(i) == c) return i;
    return -1;
}

QAccessibleInterface* ItemAccessible::childAt(int x, int y) const {
    // Looks at direct children only; where rectangles overlap, the one with the lower index wins.
    for (int i = 0, n = childCount(); i < n; ++i)
        if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
}

QRect ItemAccessible::rect() const { return isValid() ? screenRect(item(), bounds()) : QRect(); }

QString ItemAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
    case QAccessible::Name: return name();
    case QAccessible::Description: return description();
    case QAccessible::Value: return value();
    default: return {};
    }
}

QAccessible::State ItemAccessible::state() const {
    QAccessible::State s;
    if (!isValid() || !item()->isVisible()) s.invisible = true;
    QGraphicsView* view = viewOf(item());
    // An empty rectangle intersects nothing, so a hidden item that still has a view is marked off
    // screen too.
    if (view && !rect().intersects(QRect(view->mapToGlobal(QPoint()), view->size()))) s.offscreen = true;
    // Runs last, so a subclass can add to or change the states set above.
    addStates(s);
    return s;
}

void* ItemAccessible::interface_cast(QAccessible::InterfaceType t) {
    return t == QAccessible::ActionInterface && !actions().isEmpty() ? static_cast<QAccessibleActionInterface*>(this)
                                                                      : nullptr;
}

void ItemAccessible::doAction(const QString& action) {
    // The list is asked again at this moment, so an action that has since ceased to apply is
    // ignored.
    if (isValid() && actions().contains(action)) act(action);
}

QObject* ItemAccessible::parentObject() const { return viewOf(item()); }

}  // namespace a11y
