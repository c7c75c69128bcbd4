#pragma once
// An application or folder in one cell: its icon, with its label and marks.
#include <QPixmap>
#include <optional>

#include "views/tiles/TileBase.h"

class TileView : public TileBase {
    Q_OBJECT
public:
    TileView(ViewEnvironment& env, const LaunchItem& item, const TileContext& context);
    void refresh(const TileState& state, const StoreChanges& changes) override;
    bool prepare(double devicePixelRatio) override;
    void startIcon(double devicePixelRatio) override;
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

    // The rounded block that takes clicks and menus, in tile coordinates.
    QRectF block() const;
    QRectF focusRect() const override { return block(); }
    // The rectangle the icon is drawn in (for tests and pictures).
    QRectF iconRect() const;
    const QString& title() const { return title_; }
    double labelWidth() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* e) override;

private:
    void paintIcon(QPainter* p, const QRectF& rect);
    bool dragStarted_ = false;  // since the last press: the release is not a click
    // Where the label, its shadow and the genre line are drawn, in tile coordinates.
    QRectF labelArea() const;
    QRectF genreRect() const;
    QPixmap labelPicture(double devicePixelRatio) const;
    // Measures the title for the current measures, if not done since it changed.
    void measureLabel() const;
    QString title_;
    mutable QString shownTitle_;  // truncated in the middle to the label's width
    QString genre_;               // empty: no genre line
    double genreWidth_ = 0;
    mutable QString labelKey_;  // of the label's picture in the shared cache; empty: to be made
    mutable double labelKeyRatio_ = 0;
    mutable double labelWidth_ = 0;
    mutable bool labelMeasured_ = false;
    std::optional<GridMetrics> measuredFor_;  // the measures title_ is to be measured for
    bool badge_ = false;
    double selectedT_ = 0;  // 0..1: selection fill and outline
    double mergeT_ = 0;     // 0..1: merge highlight and icon scale
};
