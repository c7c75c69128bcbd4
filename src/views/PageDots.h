#pragma once
// The page dots under the grid: one per page, the current one lit; a click
// turns to its page. Beyond what fits in the grid's width, a window of dots
// round the current page, its edge dots smaller.
#include <QGraphicsObject>

#include "views/ViewEnvironment.h"

class PageDots : public QGraphicsObject {
    Q_OBJECT
public:
    PageDots(ViewEnvironment& env, QGraphicsItem* parent);
    // pageCount: the pages the grid shows now (read once per change by the pages
    // view); hintBottom: the root y the bottom hint reaches down to (0: none).
    void sync(int pageCount, double hintBottom = 0);
    // The dots drawn now, in root coordinates.
    std::vector<PageDot> shownDots() const { return env_.layout.dots(count_, page_, hintBottom_); }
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
    double hintBottom_ = 0;
    bool searching_ = false;
};
