#pragma once
// A blank placeholder in one cell: outlined while a drag is under way.
#include "views/tiles/TileBase.h"

class GapTile : public TileBase {
    Q_OBJECT
public:
    GapTile(ViewEnvironment& env, const LaunchItem& item, const TileContext& context);
    void refresh(const TileState& state, const StoreChanges& changes) override;
    // The whole cell takes clicks.
    QPainterPath shape() const override;
    QRectF focusRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    double outlineOpacity() const { return outline_; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* e) override;

private:
    double outline_ = 0;  // 1 while a drag is in progress
    double hoverT_ = 0;
};
