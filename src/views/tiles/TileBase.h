#pragma once
// What every tile is: one object per item key under a pool, so a tile keeps
// its identity when it moves, with the cell behind it that takes its drops.
#include <QGraphicsObject>
#include <map>
#include <optional>
#include <string>

#include "views/Animator.h"
#include "views/DropTargets.h"
#include "views/StoreChanges.h"
#include "views/ViewEnvironment.h"

// What a tile is told on every pass.
struct TileState {
    LaunchItem item;
    TileContext context;
    bool highlighted = false;
};

class TileBase;

// The cell behind a tile: it takes the drops meant for the tile (none in the
// flat views and the search results).
class DropTargetLayer : public DropTargetItem {
public:
    explicit DropTargetLayer(TileBase* tile);
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    // Accepts drops exactly while the tile's context does.
    void sync();

protected:
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    TileBase* tile_;
};

class TileBase : public QGraphicsObject {
    Q_OBJECT
public:
    TileBase(ViewEnvironment& env, const LaunchItem& item, const TileContext& context);
    const std::string& key() const { return key_; }
    const LaunchItem& item() const { return state_.item; }
    const TileContext& context() const { return state_.context; }
    const TileState& state() const { return state_; }
    ViewEnvironment& environment() const { return env_; }
    // Reads what the tile shows from the store and animates to it.
    virtual void refresh(const TileState& state, const StoreChanges& changes) = 0;
    // Makes and caches the pictures a paint at this pixel ratio will need.
    // True while a picture it asked for is still being made on a worker.
    virtual bool prepare(double /*devicePixelRatio*/) { return false; }
    // Starts the costly part of its picture on a worker thread, if it has one.
    virtual void startIcon(double /*devicePixelRatio*/) {}
    QRectF boundingRect() const override;
    DropTargetLayer* dropTarget() const { return dropLayer_; }
    // What the tile shows as itself (its block), in tile coordinates: the focus
    // ring's place, the menu's anchor, the bounds a screen reader is told.
    virtual QRectF focusRect() const { return boundingRect(); }

    // Fades in from nothing where it stands (a tile that came from another page).
    void fadeIn(const std::optional<Animation>& curve);
    // Fades out and then deletes itself; it takes no clicks or drops meanwhile.
    void leave(const std::optional<Animation>& curve);
    bool isLeaving() const { return leaving_; }

protected:
    ViewEnvironment& env_;
    TileState state_;
    std::string key_;
    DropTargetLayer* dropLayer_;
    double dragOpacity_ = 1;  // 0.2 while dragged
    double fadeOpacity_ = 1;  // fading in or out across pages
    bool leaving_ = false;
    std::map<Channel, double> targets_;  // where each animated quantity is or is going
    void applyOpacity() { setOpacity(dragOpacity_ * fadeOpacity_); }
    void refreshDragOpacity(const StoreChanges& changes);
    // Moves a drawn quantity to target along the curve of field's change (or at once), redrawing.
    void animateTo(double& value, double target, Channel channel, const StoreChanges& changes, StoreField field);
};
