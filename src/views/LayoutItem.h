#pragma once
// A graphics object whose geometry follows the layouter: relayout() tells
// the scene that its rectangle may have changed.
#include <QGraphicsObject>

class LayoutItem : public QGraphicsObject {
public:
    using QGraphicsObject::QGraphicsObject;
    void relayout() {
        prepareGeometryChange();
        update();
    }
};
