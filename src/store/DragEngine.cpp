/*
 * Carries one drag from begin() to end(). A hover either highlights a tile as merge target at once
 * or puts a reorder in the single pending slot, where a newer target replaces the older one. The
 * reorder runs after a delay, or earlier through performPendingReorder(). The dragged key, group
 * and highlights live in the store and are changed through writes_; the engine itself keeps the
 * pending task, its target, the last reordered target and the edge timer.
 */
#include "store/DragEngine.h"

#include <algorithm>

#include "store/LauncherStore.h"
#include "store/StoreSupport.h"

using namespace store_support;
using namespace curves;

namespace {
constexpr double reorderDelay = 0.35;
constexpr double folderReorderDelay = 0.6;
constexpr double edgeFlipInterval = 0.7;
}  // namespace

// The pending task holds a bare pointer to this engine, so it must not outlive it.
DragEngine::~DragEngine() {
    if (pendingReorder_) pendingReorder_->cancel();
    if (edgeTimer_) edgeTimer_->cancel();
}

// Falls back to the dragged key alone when no group is set; empty means that no drag is on.
std::vector<std::string> DragEngine::group() const {
    if (!store_.dragGroup().empty()) return store_.dragGroup();
    if (store_.dragging().has_value()) return {*store_.dragging()};
    return {};
}

void DragEngine::begin(const std::string& key) {
    LauncherStore::debugLog("beginDrag " + key);
    cancelPendingReorder();
    // end() leaves this value in place, so it has to be reset here or the new drag would start
    // with the last one's target.
    reorderedTarget_ = std::nullopt;
    writes_.setMergeTarget(std::nullopt);
    writes_.setDragging(key);
    // Dragging a tile from outside the selection drops the selection. This comes before
    // groupFor(), which reads it.
    if (store_.canSelect() && !store_.selected().contains(key)) store_.clearSelection();
    writes_.setDragGroup(groupFor(key));
}

std::vector<std::string> DragEngine::groupFor(const std::string& key) const {
    if (!store_.canSelect() || !store_.selected().contains(key)) return {key};
    // The selection in display order, when the dragged tile is part of it.
    std::vector<std::string> members;
    // Walking the displayed keys gives the order: with A, B, C, D shown and D, B selected,
    // dragging D yields B, D.
    for (const auto& k : store_.selectableKeys())
        if (store_.selected().contains(k)) members.push_back(k);
    // A selected key that is not among the selectable ones is dragged alone, so the group always
    // contains the dragged key.
    if (std::find(members.begin(), members.end(), key) == members.end()) return {key};
    return members;
}

bool DragEngine::canDrag(const LaunchItem& item, const TileContext& context) {
    if (item.isGap()) return false;
    switch (context.kind) {
    case TileContext::Kind::main:
    case TileContext::Kind::favorites:
    case TileContext::Kind::folder: return true;
    case TileContext::Kind::flat:
    case TileContext::Kind::search: return false;
    }
    return false;
}

void DragEngine::adoptPayload(const std::optional<std::string>& text, const std::function<void()>& continuation) {
    // The text comes from a drag payload and may be anything; without a known prefix the
    // continuation does not run either.
    if (!text || !(itemkey::isApp(*text) || itemkey::isFolder(*text))) return;
    // Only a key that names an installed application or an existing folder
    // can start a drag here; anything else after the prefix is ignored.
    bool named;
    if (itemkey::isApp(*text)) {
        named = store_.apps().contains(text->substr(itemkey::appPrefix.size()));
    } else {
        auto id = Uuid::parse(std::string_view(*text).substr(itemkey::folderPrefix.size()));
        named = id && store_.folderIndex(*id).has_value();
    }
    if (!named) return;
    LauncherStore::debugLog("adopt dragged " + *text);
    // A payload can arrive after the drag has become known; beginning again would throw away its
    // pending reorder and highlight. The continuation runs in both cases.
    if (!store_.dragging().has_value()) begin(*text);
    if (continuation) continuation();
}

void DragEngine::cancelPendingReorder() {
    if (pendingReorder_) pendingReorder_->cancel();
    pendingReorder_ = nullptr;
    pendingTarget_ = std::nullopt;
}

void DragEngine::schedulePendingReorder(const std::string& target, std::function<void()> action) {
    // Hovers repeat while the pointer rests on a tile. Restarting the delay each time would keep
    // the reorder from ever coming due.
    if (pendingTarget_ == target) return;
    cancelPendingReorder();
    pendingTarget_ = target;
    // The engine lives as long as its store: the store's lifetime guards both.
    std::weak_ptr<LauncherStore> weak = store_.weakSelf();
    // A folder tile waits 0.6 before it gives way, other tiles 0.35.
    double delay = itemkey::isFolder(target) ? folderReorderDelay : reorderDelay;
    pendingReorder_ =
        PerformableTask::schedule(store_.scheduler(), delay, [weak, engine = this, target, action = std::move(action)] {
            auto store = weak.lock();
            // A task that comes due after the target was changed or cancelled does nothing.
            if (!store || engine->pendingTarget_ != target) return;
            // Cleared before the action runs, so that a later hover over the same tile can
            // schedule again.
            engine->pendingTarget_ = std::nullopt;
            engine->reorderedTarget_ = target;
            store->withAnimation(reorderSpring, action);
        });
}

bool DragEngine::performPendingReorder() {
    // Held here: performing it may replace the engine's own handle.
    auto task = pendingReorder_;
    if (!task) return false;
    task->perform();
    return true;
}

void DragEngine::hoverTile(const std::string& key, DropZone zone) {
    LauncherStore::debugLog("hover " + key + " " + (zone == DropZone::center ? "center" : "edge") +
                            " dragging=" + orNil(store_.dragging()));
    // Hovering the dragged tile itself changes nothing, not even a reorder already pending.
    if (!store_.dragging().has_value() || *store_.dragging() == key) return;
    const std::vector<std::string> members = group();
    // Only applications merge. A group of folders alone has none, so it reorders even over a
    // tile's centre.
    const bool mergeable = std::any_of(members.begin(), members.end(),
                                       [&](const std::string& k) { return itemkey::isApp(k) && k != key; });
    const bool inGroup = std::find(members.begin(), members.end(), key) != members.end();
    auto highlight = [&] {
        // Merging and reordering exclude each other: a reorder left pending could move the
        // highlighted tile away from under the pointer.
        cancelPendingReorder();
        // Repeated hovers over the same centre start no new animation.
        if (store_.mergeTarget() != std::optional<std::string>(key))
            store_.withAnimation(mergeHighlight, [&] { writes_.setMergeTarget(key); });
    };
    if (!inGroup) {
        if (zone == DropZone::edge || !mergeable) {
            // Moving from the centre to the edge takes back this tile's highlight before its
            // reorder is scheduled.
            if (store_.mergeTarget() == std::optional<std::string>(key))
                store_.withAnimation(mergeHighlight, [&] { writes_.setMergeTarget(std::nullopt); });
            Writes& writes = writes_;
            // The group and key are captured by value because the action runs after this call has
            // returned.
            schedulePendingReorder(key, [&writes, members, key] { writes.moveGroupInItems(members, key); });
        } else {
            highlight();
        }
        return;
    }
    // A tile of the group never becomes a reorder target. A folder among them can still be
    // highlighted when the group also holds an application.
    if (zone == DropZone::edge || !mergeable || !itemkey::isFolder(key)) return;
    highlight();
}

void DragEngine::hoverGap(const std::string& key) {
    if (!store_.dragging().has_value()) return;
    // A gap is only highlighted, with no delay; the reorder or merge of the tile hovered before is
    // dropped.
    cancelPendingReorder();
    if (store_.mergeTarget().has_value())
        store_.withAnimation(mergeHighlight, [&] { writes_.setMergeTarget(std::nullopt); });
    if (store_.gapHover() != std::optional<std::string>(key))
        store_.withAnimation(gapHighlight, [&] { writes_.setGapHover(key); });
}

void DragEngine::leaveGap(const std::string& key) {
    // Clears only its own highlight, so a late leave does not wipe out that of a gap entered
    // meanwhile.
    if (store_.gapHover() == std::optional<std::string>(key))
        store_.withAnimation(gapHighlight, [&] { writes_.setGapHover(std::nullopt); });
}

void DragEngine::leaveTile(const std::string& key) {
    if (store_.mergeTarget() == std::optional<std::string>(key))
        store_.withAnimation(mergeHighlight, [&] { writes_.setMergeTarget(std::nullopt); });
    // The reorder of another tile, entered before this leave arrived, stays pending.
    if (pendingTarget_ == key) cancelPendingReorder();
}

void DragEngine::hoverFolderApp(const Uuid& folderID, const std::string& path) {
    if (!store_.dragging().has_value() || !itemkey::isApp(*store_.dragging())) return;
    // Inside a folder just the dragged application moves, whatever else is in the group.
    std::string moving = pathOfKey(*store_.dragging());
    if (moving == path) return;
    LauncherStore& store = store_;
    // The slot takes a tile key, not a bare path: the key's prefix decides the delay, and
    // leaveTile() compares keys.
    schedulePendingReorder(itemkey::forApp(path),
                           [&store, folderID, moving, path] { store.moveAppInFolder(folderID, moving, path); });
}

void DragEngine::hoverFavorite(const std::string& key) {
    if (!store_.dragging().has_value() || *store_.dragging() == key) return;
    const std::vector<std::string> members = group();
    if (std::find(members.begin(), members.end(), key) != members.end()) return;
    // Favourites are reordered by application path, so both the dragged tile and the target must
    // be applications.
    if (!itemkey::isApp(*store_.dragging()) || !itemkey::isApp(key)) return;
    const std::vector<std::string> paths = pathsOfKeys(members);
    std::string target = pathOfKey(key);
    Writes& writes = writes_;
    schedulePendingReorder(key, [&writes, paths, target] { writes.moveGroupInFavorites(paths, target); });
}

void DragEngine::dragOutOfFolder(const Uuid& folderID) {
    if (!store_.dragging().has_value() || !itemkey::isApp(*store_.dragging())) return;
    std::string path = pathOfKey(*store_.dragging());
    auto open = store_.openedFolder();
    // An application dragged from elsewhere, or already taken out, leaves the open folder as it
    // is.
    if (!open || std::find(open->apps.begin(), open->apps.end(), path) == open->apps.end()) return;
    // A reorder inside the folder must not run once the application has left it.
    cancelPendingReorder();
    store_.takeOutOfFolder(path, folderID);
    store_.withAnimation(folderClose, [&] { writes_.setOpenFolder(std::nullopt); });
}

void DragEngine::startEdgeFlip(int step) {
    // Replacing the timer keeps a second enter from turning pages at double speed.
    if (edgeTimer_) edgeTimer_->cancel();
    std::weak_ptr<LauncherStore> weak = store_.weakSelf();
    edgeTimer_ = store_.scheduler().every(edgeFlipInterval, [weak, step] {
        auto store = weak.lock();
        // The timer runs on until it is stopped; ticks without a drag turn no page.
        if (!store || !store->dragging().has_value()) return;
        store->withAnimation(pageFlipAnimation, [&] { store->movePage(step); });
    });
}

void DragEngine::stopEdgeFlip() {
    if (edgeTimer_) edgeTimer_->cancel();
    edgeTimer_ = nullptr;
}

void DragEngine::end() {
    LauncherStore::debugLog("endDrag");
    // Both are stopped before the early return, so a drop without a known drag leaves no timer or
    // reorder behind.
    cancelPendingReorder();
    stopEdgeFlip();
    if (!store_.dragging().has_value() && !store_.mergeTarget().has_value()) return;
    store_.trimTrailingGaps();
    writes_.trimFavoriteGaps();
    writes_.setGapHover(std::nullopt);
    writes_.setDragging(std::nullopt);
    writes_.setDragGroup({});
    writes_.setMergeTarget(std::nullopt);
    // The fresh page that followed the last one goes with the drag: a view
    // left on it would show an empty grid.
    const int lastPage = static_cast<int>(store_.pageCount()) - 1;
    // The page count is taken after the drag is cleared. With 3 pages left the last index is 2, so
    // a view on page 3 moves back to 2.
    if (store_.page() > lastPage) store_.withAnimation(pageFlipAnimation, [&] { writes_.setPage(lastPage); });
    // The store is saved here once, after trimming, rather than at each reorder during the drag.
    store_.save();
}
