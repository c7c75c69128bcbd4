#pragma once
// The notices of the grid area: the favourites empty state, and the
// selection banner or reorder button at the bottom.
#include <QGraphicsObject>

#include "views/ViewEnvironment.h"

// Shown instead of the pages when only favourites are shown and there are
// none; a click on it closes the launcher.
class FavoritesEmptyState : public QGraphicsObject {
public:
    FavoritesEmptyState(ViewEnvironment& env, QGraphicsItem* parent);
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
};

// The selection banner or the reorder button, at the bottom centre of the grid area.
class BottomHint : public QGraphicsObject {
public:
    BottomHint(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {}
    QString text;
    bool isButton = false;

    // Shows text (none: hidden), as a button that turns to the custom order or
    // as a banner, clear of the last row's labels (and genre lines where shown).
    void set(const QString& text, bool button, bool genreLines);
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
};
