#pragma once
// The sort button of the top strip and its menu of orders.
#include <QGraphicsObject>

#include "views/StoreChanges.h"
#include "views/ViewEnvironment.h"

class SortMenu : public QGraphicsObject {
    Q_OBJECT
public:
    SortMenu(ViewEnvironment& env, QGraphicsItem* parent);
    void sync(const StoreChanges& changes);
    // Natural width of the button for the current order.
    double naturalWidth() const;
    QRectF boundingRect() const override { return {0, 0, naturalWidth(), 30}; }
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    // Opens the menu of orders under the button.
    void openMenu();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
    SortOrder order_ = SortOrder::custom;
};

// The text on the sort button for an order (none for the custom order).
QString sortButtonText(SortOrder order);
