#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "views/tiles/TileBase.h"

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
