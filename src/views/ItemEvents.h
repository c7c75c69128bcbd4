#pragma once
// Pointer and keyboard events as the scene's items read them.
#include <QGraphicsSceneMouseEvent>
#include <QPoint>
#include <QPointF>

class QGraphicsItem;

// The point on screen under a point of an item, for menus.
QPoint screenPoint(const QGraphicsItem* item, QPointF local);

// Qt's modifiers as the tile commands expect them (Command is Control on
// Linux and Qt's Control on the Mac).
unsigned modifierBits(Qt::KeyboardModifiers modifiers);

// Whether a release ends the click that item's press began: the pointer is
// still over it, and no other item that takes clicks lies above it there.
bool releasedOnItself(const QGraphicsItem* item, const QGraphicsSceneMouseEvent* event);
