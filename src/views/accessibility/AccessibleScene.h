#pragma once
// What the accessible interfaces share: where a scene item lies on the screen,
// the view and root that hold it, and the interface an object has.
#include <QRect>
#include <QRectF>
#include <QString>
#include <string_view>

class LauncherRootView;
class QAccessibleInterface;
class QGraphicsItem;
class QGraphicsView;
class QObject;

namespace a11y {

// On a line edit embedded in the scene: its accessible name, or empty for its placeholder.
constexpr const char* fieldNameProperty = "tiloraFieldName";

QString localizedQ(std::string_view japanese);
// The view that shows item (none once it has left the scene).
QGraphicsView* viewOf(const QGraphicsItem* item);
// The launcher's root view above item, if it is part of the launcher.
LauncherRootView* rootOf(const QGraphicsItem* item);
// A rectangle of an item on the screen, through every transform on the way
// (the launcher's zoom, the pages' strip, the folder's scroll).
QRect screenRect(const QGraphicsItem* item, const QRectF& local);
// The accessible interface of o (none for none).
QAccessibleInterface* interfaceOf(QObject* o);

}  // namespace a11y
