#pragma once
// What is drawn in one cell: an application or folder with its label
// (TileView) or a blank placeholder (GapTile). One tile object lives per
// item key, so a tile keeps its identity when it moves.
#include <QGraphicsObject>
#include <QPixmap>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "views/Animator.h"
#include "views/DropTargets.h"
#include "views/ViewSupport.h"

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

class GapTile : public TileBase {
    Q_OBJECT
public:
    GapTile(ViewEnvironment& env, const LaunchItem& item, const TileContext& context);
    void refresh(const TileState& state, const StoreChanges& changes) override;
    // The whole cell takes clicks.
    QPainterPath shape() const override;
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

// The icon of a folder: a translucent rounded square with the first nine
// application icons in a 3 × 3 grid.
struct FolderIcon {
    AppFolder folder;
    double size;
    void paint(QPainter& p, const QPointF& topLeft, double devicePixelRatio) const;
    // The icon drawn once into a pixmap of size x devicePixelRatio pixels a side, cached.
    QPixmap picture(double devicePixelRatio) const;
    int miniIconPixels(double devicePixelRatio) const;
};

// Keeps one tile per key under a parent item: makes the missing, moves and
// refreshes the kept, fades out and deletes the gone.
class TilePool {
public:
    struct Placement {
        TileState state;
        QPointF position;
        int group = 0;  // e.g. the page: a tile that changes group fades instead of sliding
    };
    TilePool(ViewEnvironment& env, QGraphicsItem* parent) : env_(env), parent_(parent) {}
    ~TilePool();
    // With makeOnlyGroup, a missing tile of another group is not made now but
    // left over for makeLeftOver() (until the next sync).
    void sync(const std::vector<Placement>& placements, const StoreChanges& changes,
              const std::optional<Animation>& moveCurve, std::optional<int> makeOnlyGroup = std::nullopt);
    // Makes the tiles the last sync left over, in their order, for at most
    // budgetNs nanoseconds. True when some are still left.
    bool makeLeftOver(qint64 budgetNs);
    // A pass for changes that only mark tiles (merge target, hovered gap,
    // dragged group, selection): only the tiles marked before or now are refreshed.
    void refreshMarks(const StoreChanges& changes);
    void clear();
    TileBase* tile(const std::string& key) const;
    const std::map<std::string, TileBase*>& tiles() const { return tiles_; }

    // The fields whose changes refreshMarks() covers.
    static bool onlyMarksChanged(const StoreChanges& changes);

private:
    std::set<std::string> markedKeys() const;
    // A new tile for the state's item, under the pool's parent.
    TileBase* make(const TileState& state);
    ViewEnvironment& env_;
    QGraphicsItem* parent_;
    std::map<std::string, TileBase*> tiles_;
    std::map<std::string, int> groups_;
    std::set<std::string> marked_;  // the keys marked at the last pass
    std::vector<Placement> leftOver_;  // last first: makeLeftOver() takes from the back
};
