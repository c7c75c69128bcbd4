// The drag engine: one drag's state, hovers turned into merge highlights or
// delayed reorders, page turning at the screen edges, and the end of a drag.
#include "store/LauncherStore.h"
#include "store/Reorder.h"
#include "store/StoreSupport.h"
#include "platform/Console.h"

using namespace store_support;
using namespace curves;

namespace {
constexpr double reorderDelay = 0.35;
// Folders wait longer than other tiles, which leaves more time to reach their centre, where a
// merge highlight cancels the pending reorder.
constexpr double folderReorderDelay = 0.6;
constexpr double edgeFlipInterval = 0.7;
}  // namespace

// The keys being moved: the group, or the dragged key alone when no group is set, or nothing
// without a drag.
std::vector<std::string> LauncherStore::group() const {
    if (!dragGroup->empty()) return dragGroup;
    if (dragging->has_value()) return {**dragging};
    return {};
}

void LauncherStore::debugLog(const std::string& line) {
    console::debugLine(line);
}

// The order matters: a reorder left waiting is cancelled before the new drag starts, and the
// selection is cleared before the group is worked out. Dragging a tile outside the selection thus
// drops the selection and moves that tile alone.
void LauncherStore::beginDrag(const std::string& key) {
    debugLog("beginDrag " + key);
    cancelPendingReorder();
    reorderedTarget = std::nullopt;
    mergeTarget = std::nullopt;
    dragging = key;
    if (canSelect() && !selected->contains(key)) clearSelection();
    dragGroup = dragGroupFor(key);
}

std::vector<std::string> LauncherStore::dragGroupFor(const std::string& key) const {
    if (!canSelect() || !selected->contains(key)) return {key};
    // The selection in display order, when the dragged tile is part of it.
    std::vector<std::string> members;
    for (const auto& k : selectableKeys())
        if (selected->contains(k)) members.push_back(k);
    // A selected key may be absent from the keys selectable now; the tile is then dragged alone,
    // so the group always contains it.
    if (std::find(members.begin(), members.end(), key) == members.end()) return {key};
    return members;
}

bool LauncherStore::canDrag(const LaunchItem& item, const TileContext& context) const {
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

void LauncherStore::adoptDraggedPayload(const std::optional<std::string>& text,
                                        const std::function<void()>& continuation) {
    if (!text || !(itemkey::isApp(*text) || itemkey::isFolder(*text))) return;
    // Only a key that names an installed application or an existing folder
    // can start a drag here; anything else after the prefix is ignored.
    bool named;
    if (itemkey::isApp(*text)) {
        // Looks only at the application table, so a hidden application is accepted too.
        named = apps->contains(text->substr(itemkey::appPrefix.size()));
    } else {
        auto id = Uuid::parse(std::string_view(*text).substr(itemkey::folderPrefix.size()));
        named = id && folderIndex(*id).has_value();
    }
    if (!named) return;
    debugLog("adopt dragged " + *text);
    // A drag already under way keeps its key and group; the continuation runs in either case.
    if (!dragging->has_value()) beginDrag(*text);
    if (continuation) continuation();
}

// Also clears the target, which a delayed task compares with its own before acting. Harmless when
// nothing is pending.
void LauncherStore::cancelPendingReorder() {
    if (pendingReorder) pendingReorder->cancel();
    pendingReorder = nullptr;
    pendingTarget = std::nullopt;
}

void LauncherStore::schedulePendingReorder(const std::string& target, std::function<void()> action) {
    // Repeated hovers over one tile keep the first timer and its action; restarting the delay each
    // time would put the reorder off for as long as the pointer moves.
    if (pendingTarget == target) return;
    cancelPendingReorder();
    pendingTarget = target;
    std::weak_ptr<LauncherStore> weak = weakSelf();
    double delay = itemkey::isFolder(target) ? folderReorderDelay : reorderDelay;
    // Holds the store weakly, so a waiting task does not keep it alive. The actions passed in
    // capture a plain this; the locked pointer keeps the store in being while they run.
    pendingReorder = PerformableTask::schedule(env_.scheduler, delay, [weak, target, action = std::move(action)] {
        auto store = weak.lock();
        if (!store || store->pendingTarget != target) return;
        // Cleared before the action, so a later hover over the same tile can schedule again.
        store->pendingTarget = std::nullopt;
        store->reorderedTarget = target;
        store->withAnimation(reorderSpring, action);
    });
}

// Over a tile outside the group, the edge schedules a reorder and the centre highlights a merge; a
// group without another application reorders in both zones. Over a member of the group, only the
// centre of a folder reacts, with the highlight.
void LauncherStore::hoverTile(const std::string& key, DropZone zone) {
    debugLog("hover " + key + " " + (zone == DropZone::center ? "center" : "edge") + " dragging=" + orNil(dragging));
    if (!dragging->has_value() || **dragging == key) return;
    const std::vector<std::string> members = group();
    const bool mergeable = std::any_of(members.begin(), members.end(),
                                       [&](const std::string& k) { return itemkey::isApp(k) && k != key; });
    const bool inGroup = std::find(members.begin(), members.end(), key) != members.end();
    auto highlight = [&] {
        // The reorder must not fire now, or the tile would move away from under the pointer.
        cancelPendingReorder();
        if (mergeTarget != std::optional<std::string>(key))
            withAnimation(mergeHighlight, [&] { mergeTarget = key; });
    };
    if (!inGroup) {
        if (zone == DropZone::edge || !mergeable) {
            if (mergeTarget == std::optional<std::string>(key))
                withAnimation(mergeHighlight, [&] { mergeTarget = std::nullopt; });
            schedulePendingReorder(key, [this, members, key] {
                // Reads the arrangement when the delay is over, not when the hover began. Moving A
                // to C in A, B, C, D gives B, C, A, D; if the target has gone by then, the list
                // stays as it is.
                items = reorder::movingGroup(items.get(), members, key, itemKey);
            });
        } else {
            highlight();
        }
        return;
    }
    if (zone == DropZone::edge || !mergeable || !itemkey::isFolder(key)) return;
    highlight();
}

void LauncherStore::hoverGap(const std::string& key) {
    if (!dragging->has_value()) return;
    cancelPendingReorder();
    // A gap takes the drop itself, so the highlight of a tile and any waiting reorder end here.
    if (mergeTarget->has_value()) withAnimation(mergeHighlight, [&] { mergeTarget = std::nullopt; });
    if (gapHover != std::optional<std::string>(key)) withAnimation(gapHighlight, [&] { gapHover = key; });
}

void LauncherStore::leaveGap(const std::string& key) {
    // Clears only its own highlight: when the next gap was entered before this one was left, the
    // new highlight stays.
    if (gapHover == std::optional<std::string>(key)) withAnimation(gapHighlight, [&] { gapHover = std::nullopt; });
}

void LauncherStore::leaveTile(const std::string& key) {
    if (mergeTarget == std::optional<std::string>(key))
        withAnimation(mergeHighlight, [&] { mergeTarget = std::nullopt; });
    // A reorder waiting for another tile goes on.
    if (pendingTarget == key) cancelPendingReorder();
}

void LauncherStore::hoverFolderApp(const Uuid& folderID, const std::string& path) {
    if (!dragging->has_value() || !itemkey::isApp(**dragging)) return;
    std::string moving = pathOfKey(**dragging);
    if (moving == path) return;
    // Moves only the dragged application, not its group. The folder is given by id because the
    // action runs later and must find it again.
    schedulePendingReorder(itemkey::forApp(path),
                           [this, folderID, moving, path] { moveAppInFolder(folderID, moving, path); });
}

void LauncherStore::moveAppInFolder(const Uuid& folderID, const std::string& moving, const std::string& target) {
    auto index = folderIndex(folderID);
    if (!index) return;
    AppFolder folder = items->at(*index).folderValue();
    auto i = std::find(folder.apps.begin(), folder.apps.end(), moving);
    auto j = std::find(folder.apps.begin(), folder.apps.end(), target);
    if (i == folder.apps.end() || j == folder.apps.end()) return;
    // Taken as an index before the erase, which invalidates the iterators, and not adjusted after
    // it. Going forward the application lands after the target: a to c in a, b, c, d gives b, c,
    // a, d. Going back it lands before it: d to b gives a, d, b, c.
    auto jIndex = j - folder.apps.begin();
    folder.apps.erase(i);
    folder.apps.insert(folder.apps.begin() + jIndex, moving);
    auto next = items.get();
    next[*index] = LaunchItem::folder(std::move(folder));
    items = std::move(next);
}

void LauncherStore::hoverFavorite(const std::string& key) {
    if (!dragging->has_value() || **dragging == key) return;
    const std::vector<std::string> members = group();
    if (std::find(members.begin(), members.end(), key) != members.end()) return;
    if (!itemkey::isApp(**dragging) || !itemkey::isApp(key)) return;
    // Favourites are stored as plain paths while tiles carry keys, so both the group and the
    // target are converted first.
    const std::vector<std::string> paths = pathsOfKeys(members);
    std::string target = pathOfKey(key);
    schedulePendingReorder(key, [this, paths, target] {
        setFavorites(reorder::movingGroup(favorites.get(), paths, target, [](const std::string& s) { return s; }));
    });
}

void LauncherStore::dragOutOfFolder(const Uuid& folderID) {
    if (!dragging->has_value() || !itemkey::isApp(**dragging)) return;
    std::string path = pathOfKey(**dragging);
    auto open = openedFolder();
    // Repeated calls in one drag stop here: once the folder is closed there is no open one to take
    // from.
    if (!open || std::find(open->apps.begin(), open->apps.end(), path) == open->apps.end()) return;
    cancelPendingReorder();
    // The application leaves the folder before the folder closes, and the drag itself goes on.
    takeOutOfFolder(path, folderID);
    withAnimation(folderClose, [&] { openFolderID = std::nullopt; });
}

void LauncherStore::startEdgeFlip(int step) {
    // One timer at a time; a second one would turn the pages twice as often.
    if (edgeTimer) edgeTimer->cancel();
    std::weak_ptr<LauncherStore> weak = weakSelf();
    edgeTimer = env_.scheduler.every(edgeFlipInterval, [weak, step] {
        auto store = weak.lock();
        if (!store || !store->dragging->has_value()) return;
        store->withAnimation(pageFlipAnimation, [&] { store->movePage(step); });
    });
}

void LauncherStore::stopEdgeFlip() {
    if (edgeTimer) edgeTimer->cancel();
    edgeTimer = nullptr;
}

void LauncherStore::endDrag() {
    debugLog("endDrag");
    cancelPendingReorder();
    stopEdgeFlip();
    // Without a drag or a merge target there is nothing to finish or save, but the timers above
    // are stopped regardless.
    if (!dragging->has_value() && !mergeTarget->has_value()) return;
    trimTrailingGaps();
    // Gaps between favourites stay, those at the end go: a, gap, b, gap, gap becomes a, gap, b.
    while (!favorites->empty() && itemkey::isGap(favorites->back())) {
        auto next = favorites.get();
        next.pop_back();
        setFavorites(std::move(next));
    }
    gapHover = std::nullopt;
    // Must be cleared before the page count below, which includes the extra page for as long as a
    // drag is set.
    dragging = std::nullopt;
    dragGroup = {};
    mergeTarget = std::nullopt;
    // The fresh page that followed the last one goes with the drag: a view
    // left on it would show an empty grid.
    const int lastPage = static_cast<int>(pageCount()) - 1;
    if (page > lastPage) withAnimation(pageFlipAnimation, [&] { page = lastPage; });
    // Last, so that the arrangement is saved with its trailing gaps already removed.
    save();
}

// The set is rebuilt from the new list, so the assignment comes first. Assigning the field
// directly would leave the set out of date.
void LauncherStore::setFavorites(std::vector<std::string> next) {
    favorites = std::move(next);
    rebuildFavoriteSet();
}
