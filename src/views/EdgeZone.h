#pragma once
#include <QGraphicsObject>

#include "views/DropTargets.h"
#include "views/ViewEnvironment.h"

// An invisible column at the left or right edge of the grid area that turns
// pages while a drag rests on it. Present only during a drag.
class EdgeZone : public DropTargetItem {
    Q_OBJECT
public:
    static constexpr double width = 70;
    EdgeZone(ViewEnvironment& env, int delta, QGraphicsItem* parent);
    const int delta;
    QRectF boundingRect() const override { return {0, 0, width, env_.layout.pageSize().height()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    ViewEnvironment& env_;
};
