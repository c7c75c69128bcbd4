#pragma once
// An open folder over the launcher: a dark veil, and a frosted panel with
// the folder's name (edited in place) above a grid of its applications.
#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <memory>

#include "views/tiles/FolderIcon.h"
#include "views/tiles/GapTile.h"
#include "views/tiles/TilePool.h"
#include "views/tiles/TileView.h"

class FolderOverlay : public DropTargetItem {
    Q_OBJECT
public:
    FolderOverlay(ViewEnvironment& env, QGraphicsItem* parent);
    ~FolderOverlay() override;
    // Shows folder (the store's opened folder as it is now).
    void sync(const AppFolder& folder, const StoreChanges& changes);
    // Hides the overlay once its folder has closed and its exit has ended. Its
    // tiles and name field stay: a screen reader still asks about the one that
    // had the focus while it speaks the folder's tile, and a dead object makes
    // it say nothing. The next sync opens a folder afresh.
    void close();
    // Only the tiles' marks changed (merge target, hovered gap, dragged group).
    void syncMarks(const StoreChanges& changes) { pool_->refreshMarks(changes); }
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.viewport()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

    const AppFolder& folder() const { return folder_; }
    QLineEdit* nameField() const { return name_; }
    QGraphicsProxyWidget* nameProxy() const { return nameProxy_; }
    // What holds the folder's tiles (the list of its items), and its overlay back from it.
    QGraphicsObject* itemsList() const { return content_; }
    static FolderOverlay* ofItemsList(const QGraphicsObject* list);
    QRectF panelRect() const { return env_.layout.folderPanel(static_cast<int>(folder_.apps.size())); }
    TileBase* tile(const std::string& key) const { return pool_->tile(key); }
    bool showsScrollIndicator() const;
    double scrollOffset() const { return scroll_; }
    void scrollBy(double dy);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    // The veil: an application dragged onto it leaves the folder.
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    void commitName();
    ViewEnvironment& env_;
    AppFolder folder_;
    bool hasFolder_ = false;
    QGraphicsObject* panel_;
    QGraphicsObject* viewport_;  // clips the grid; scrolls past three rows
    QGraphicsObject* content_;
    std::unique_ptr<TilePool> pool_;
    QLineEdit* name_;
    QGraphicsProxyWidget* nameProxy_;
    double scroll_ = 0;
    friend class FolderPanel;
    friend class FolderGridViewport;
};
