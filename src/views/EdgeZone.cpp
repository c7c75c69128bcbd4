#include "views/EdgeZone.h"
#include "views/Colours.h"

#include <QPainter>

EdgeZone::EdgeZone(ViewEnvironment& env, int d, QGraphicsItem* parent)
    : DropTargetItem(env.store, parent), delta(d), env_(env) {
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

void EdgeZone::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    // Next to invisible: the zone only has to be there for the drag.
    p->fillRect(boundingRect(), white(0.001));
}

void EdgeZone::handleDrop(DropPhase phase, const DropInfo& info) {
    deliverDrop(EdgeDropDelegate{env_.store, delta}, phase, info);
}
