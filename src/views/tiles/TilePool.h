#pragma once
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "views/tiles/TileBase.h"

// Keeps one tile per key under a parent item (or one per group, e.g. each
// page its own, so that making and deleting tiles touches short lists of
// children): makes the missing, moves and refreshes the kept, fades out and
// deletes the gone.
class TilePool {
public:
    struct Placement {
        TileState state;
        QPointF position;  // in its parent's frame
        int group = 0;  // e.g. the page: a tile that changes group fades instead of sliding
    };
    using ParentOfGroup = std::function<QGraphicsItem*(int group)>;
    TilePool(ViewEnvironment& env, QGraphicsItem* parent)
        : env_(env), parentOf_([parent](int) { return parent; }) {}
    TilePool(ViewEnvironment& env, ParentOfGroup parentOf) : env_(env), parentOf_(std::move(parentOf)) {}
    ~TilePool();
    // With makeOnlyGroup, a missing tile of another group is not made now but
    // left over for makeLeftOver() (until the next sync). A gone tile fades
    // out only when its group was within fadeGroups (in sight).
    void sync(const std::vector<Placement>& placements, const StoreChanges& changes,
              const std::optional<Animation>& moveCurve, std::optional<int> makeOnlyGroup = std::nullopt,
              std::pair<int, int> fadeGroups = {INT_MIN, INT_MAX});
    // Deletes at once the tiles of groups outside first..last, and forgets
    // those left over there.
    void releaseOutside(int first, int last);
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
    // A new tile for the placement's item, under its group's parent.
    TileBase* make(const Placement& placement);
    ViewEnvironment& env_;
    ParentOfGroup parentOf_;
    std::map<std::string, TileBase*> tiles_;
    std::map<std::string, int> groups_;
    std::set<std::string> marked_;  // the keys marked at the last pass
    std::vector<Placement> leftOver_;  // last first: makeLeftOver() takes from the back
};
