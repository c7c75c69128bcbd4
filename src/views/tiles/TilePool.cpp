/*
 * Matches the tiles under their parents to a list of placements, keyed by item id. sync() moves
 * the tiles it keeps from tiles_ into a new map, so what remains in the old one is gone from the
 * grid and is faded out or deleted. New tiles of other groups can wait in leftOver_, which
 * makeLeftOver() works off in time slices. Between full passes refreshMarks() updates only marked
 * tiles, relying on marked_ from the last pass.
 */
#include "views/tiles/TilePool.h"

#include <QElapsedTimer>
#include <algorithm>

#include "views/tiles/GapTile.h"
#include "views/tiles/TileView.h"

// ---- TilePool ----

TilePool::~TilePool() { clear(); }

void TilePool::clear() {
    for (auto& [key, tile] : tiles_) delete tile;
    tiles_.clear();
    groups_.clear();
    marked_.clear();
}

TileBase* TilePool::tile(const std::string& key) const {
    auto it = tiles_.find(key);
    return it == tiles_.end() ? nullptr : it->second;
}

// False for an empty change set as well, so that such a pass is not mistaken for one that
// refreshMarks() covers.
bool TilePool::onlyMarksChanged(const StoreChanges& changes) {
    if (changes.everything || changes.fields.empty()) return false;
    for (const auto& [field, curve] : changes.fields)
        if (field != StoreField::mergeTarget && field != StoreField::gapHover && field != StoreField::dragGroup &&
            field != StoreField::selected)
            return false;
    return true;
}

std::set<std::string> TilePool::markedKeys() const {
    const LauncherStore& store = env_.store;
    std::set<std::string> keys(store.selected().begin(), store.selected().end());
    keys.insert(store.dragGroup().begin(), store.dragGroup().end());
    if (store.mergeTarget()) keys.insert(*store.mergeTarget());
    if (store.gapHover()) keys.insert(*store.gapHover());
    return keys;
}

void TilePool::refreshMarks(const StoreChanges& changes) {
    std::set<std::string> now = markedKeys();
    // Both sets are needed: when the selection goes from A to B, A must be refreshed to lose its
    // mark and B to gain it.
    std::set<std::string> touched = now;
    touched.insert(marked_.begin(), marked_.end());
    for (const std::string& key : touched)
        if (TileBase* t = tile(key)) t->refresh(t->state(), changes);
    marked_ = std::move(now);
}

TileBase* TilePool::make(const Placement& placement) {
    const TileState& state = placement.state;
    TileBase* tile = state.item.isGap() ? static_cast<TileBase*>(new GapTile(env_, state.item, state.context))
                                        : new TileView(env_, state.item, state.context);
    tile->setParentItem(parentOf_(placement.group));
    return tile;
}

void TilePool::sync(const std::vector<Placement>& placements, const StoreChanges& changes,
                    const std::optional<Animation>& moveCurve, std::optional<int> makeOnlyGroup,
                    std::pair<int, int> fadeGroups) {
    std::map<std::string, TileBase*> next;
    std::map<std::string, int> nextGroups;
    leftOver_.clear();
    for (const Placement& pl : placements) {
        const std::string key = pl.state.item.id();
        if (next.contains(key)) continue;  // a key is shown once
        TileBase* tile = nullptr;
        bool fresh = false;
        if (auto it = tiles_.find(key); it != tiles_.end()) {
            tile = it->second;
            // The kind behind a key never changes, but a folder item's contents do.
            tiles_.erase(it);
        } else if (makeOnlyGroup && pl.group != *makeOnlyGroup) {
            // Only missing tiles wait; a tile that exists is refreshed and moved above, whatever
            // its group.
            leftOver_.push_back(pl);
            continue;
        } else {
            tile = make(pl);
            fresh = true;
        }
        tile->refresh(pl.state, changes);
        // A fresh tile has no entry in groups_, which still holds the groups of the previous pass
        // until the end of sync().
        const bool changedGroup = !fresh && groups_[key] != pl.group;
        if (changedGroup) tile->setParentItem(parentOf_(pl.group));
        if (fresh || changedGroup || !moveCurve) {
            // A slide still running would move the tile away again after setPos().
            env_.animator.cancel(tile, Channel::position);
            tile->setPos(pl.position);
            // Appears in its new place instead of flying across pages.
            if (moveCurve && (changedGroup || fresh)) tile->fadeIn(moveCurve);
        } else if (tile->pos() != pl.position) {
            // Starts from where the tile is now, even halfway through an earlier slide: from x 0
            // to 120, t = 0.25 puts it at 30.
            const QPointF from = tile->pos(), to = pl.position;
            env_.animator.animate(tile, Channel::position, moveCurve,
                                       [tile, from, to](double t) { tile->setPos(from + (to - from) * t); });
        }
        next.emplace(key, tile);
        nextGroups.emplace(key, pl.group);
    }
    // Gone from the grid: faded out along the change's curve, or at once (and
    // at once when it was out of sight).
    for (auto& [key, tile] : tiles_) {
        const int group = groups_[key];
        // Both bounds are included. A leaving tile is no longer in tiles_ and deletes itself;
        // should its key return meanwhile, a new tile is made beside it.
        if (moveCurve && group >= fadeGroups.first && group <= fadeGroups.second)
            tile->leave(moveCurve);
        else
            delete tile;
    }
    tiles_ = std::move(next);
    groups_ = std::move(nextGroups);
    marked_ = markedKeys();
    // Turned round so that makeLeftOver() can pop from the back and still make the tiles in
    // placement order.
    std::reverse(leftOver_.begin(), leftOver_.end());
}

void TilePool::releaseOutside(int first, int last) {
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        const int group = groups_[it->first];
        if (group >= first && group <= last) {
            ++it;
            continue;
        }
        delete it->second;
        // Both erasures need the key that it points to, so they come before tiles_ lets go of the
        // entry.
        groups_.erase(it->first);
        marked_.erase(it->first);
        it = tiles_.erase(it);
    }
    std::erase_if(leftOver_, [&](const Placement& pl) { return pl.group < first || pl.group > last; });
}

bool TilePool::makeLeftOver(qint64 budgetNs) {
    if (leftOver_.empty()) return false;
    QElapsedTimer clock;
    clock.start();
    // The clock is read before each tile, so the last one may run past the budget; a budget of 0
    // makes none.
    while (!leftOver_.empty() && clock.nsecsElapsed() < budgetNs) {
        const Placement pl = std::move(leftOver_.back());
        leftOver_.pop_back();
        const std::string key = pl.state.item.id();
        // A key placed twice is left over twice, as sync() finds it in neither map; the first one
        // made wins.
        if (tiles_.contains(key)) continue;
        TileBase* tile = make(pl);
        // Made where it stands and as it is: nothing to animate.
        tile->refresh(pl.state, StoreChanges{});
        tile->setPos(pl.position);
        tiles_.emplace(key, tile);
        groups_.emplace(key, pl.group);
    }
    if (!leftOver_.empty()) return true;
    marked_ = markedKeys();
    return false;
}

