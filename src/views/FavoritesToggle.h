/*
 * Declares a fixed-size graphics item that keeps a copy of the store's favourites filter for
 * drawing and sends clicks back to the store.
 */
#pragma once
// The favourites switch of the top strip: a star in a circle.
#include <QGraphicsObject>

#include "views/StoreChanges.h"
#include "views/ViewEnvironment.h"

class FavoritesToggle : public QGraphicsObject {
    Q_OBJECT
public:
    FavoritesToggle(ViewEnvironment& env, QGraphicsItem* parent);
    void sync(const StoreChanges& changes);
    QRectF boundingRect() const override { return {0, 0, 30, 30}; }
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
    // The filter as of the last sync; paint reads this copy, not the store.
    bool on_ = false;
};
