#pragma once
// The page dots under the grid: one per page, the current one lit; a click turns to its page.
#include <QGraphicsObject>

#include "views/ViewSupport.h"

class PageDots : public QGraphicsObject {
    Q_OBJECT
public:
    PageDots(ViewEnvironment& env, QGraphicsItem* parent);
    // pageCount: the pages the grid shows now (read once per change by the pages view).
    void sync(int pageCount);
    QRectF boundingRect() const override { return env_.layout.dotsStrip(); }
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    int count() const { return count_; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    int dotAt(QPointF pos) const;
    ViewEnvironment& env_;
    int count_ = 0;
    int page_ = 0;
    bool searching_ = false;
};
