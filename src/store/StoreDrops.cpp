// Where a drop puts the dragged tiles: merged, reordered, poured into a run
// of gaps, or placed on an empty cell with gaps filling the cells between.
#include <algorithm>

#include "store/LauncherStore.h"
#include "store/Reorder.h"
#include "store/StoreSupport.h"

using namespace store_support;
using namespace curves;

namespace {
// Carries out a drop by working out a place for the dragged group and handing the list to the
// reorder functions. Two lists can be rearranged: favorites_, when the custom favorites are shown,
// and items_ otherwise, so the gap and page drops test for the favorites first. Each drop finishes
// with endDrag(). What it needs of dragging_ and group() is read before that call.
bool itemIsGap(const LaunchItem& item) { return item.isGap(); }
LaunchItem newItemGap() { return LaunchItem::gap(Uuid::random()); }

// An entry of favorites_ is its own key: a bare path for an application, a gap key for a gap.
std::string favoriteKey(const std::string& entry) { return entry; }
bool favoriteIsGap(const std::string& entry) { return itemkey::isGap(entry); }
std::string newFavoriteGap() { return itemkey::forGap(Uuid::random()); }

// The group arrives as tile keys, but favorites_ stores applications by path, so membership there
// must be tested against paths.
std::unordered_set<std::string> pathSetOf(const std::vector<std::string>& keys) {
    const auto paths = pathsOfKeys(keys);
    return {paths.begin(), paths.end()};
}
}  // namespace

void LauncherStore::dropOnTile(const std::string& key, const TileContext& context) {
    debugLog("drop on " + key + " merge=" + orNil(mergeTarget_));
    if (dragging_->has_value() && mergeTarget_ == std::optional<std::string>(key)) {
        // Merging happens only when the tile under the drop is the current merge target; a drop on
        // any other tile goes on to the reorder below.
        const auto members = group();
        withAnimation(dropSpring, [&] { mergeIntoTarget(members, key); });
        clearSelection();
        endDrag();
        return;
    }
    // A pending reorder runs now; else the drop moves the group there, unless
    // this drag's last reorder already did.
    if (!drag_.performPendingReorder() && dragging_->has_value() && drag_.reorderedTarget() != key &&
        **dragging_ != key) {
        const auto members = group();
        // A drop on a tile that is itself in the dragged group moves nothing, as the group cannot
        // take the place of one of its own members.
        if (std::find(members.begin(), members.end(), key) == members.end()) {
            const std::string dragged = **dragging_;
            withAnimation(reorderSpring, [&] { applyDropReorder(context, members, key, dragged); });
        }
    }
    endDrag();
}

void LauncherStore::applyDropReorder(const TileContext& context, const std::vector<std::string>& members,
                                     const std::string& target, const std::string& dragged) {
    switch (context.kind) {
    case TileContext::Kind::folder:
        // Inside a folder only the dragged application moves; the other members are not used.
        if (itemkey::isApp(dragged) && itemkey::isApp(target))
            moveAppInFolder(context.folderID, pathOfKey(dragged), pathOfKey(target));
        break;
    case TileContext::Kind::main: items_ = reorder::movingGroup(items_.get(), members, target, itemKey); break;
    case TileContext::Kind::favorites:
        if (itemkey::isApp(dragged) && itemkey::isApp(target)) {
            // Both sides are turned into paths to match the entries of favorites_; with a gap as
            // dragged tile or target the list stays as it is.
            setFavorites(reorder::movingGroup(favorites_.get(), pathsOfKeys(members), pathOfKey(target), favoriteKey));
        }
        break;
    case TileContext::Kind::flat:
    case TileContext::Kind::search: break;
    }
}

void LauncherStore::dropOnGap(const std::string& key) {
    debugLog("drop onGap dragging=" + orNil(dragging_));
    if (isFavoritesCustomMode()) {
        // Gaps are stored in favorites_ under their full key, so the tile's key can be looked up
        // without conversion.
        auto it = std::find(favorites_->begin(), favorites_->end(), key);
        if (dragging_->has_value() && it != favorites_->end()) {
            // Dropped first, so that a reorder still waiting cannot move tiles after g has been
            // taken as the index of the gap.
            cancelPendingReorder();
            auto g = static_cast<std::size_t>(it - favorites_->begin());
            const auto paths = pathSetOf(group());
            withAnimation(dropSpring, [&] {
                setFavorites(reorder::fillGapWithGroup(favorites_.get(), paths, g, favoriteKey, favoriteIsGap,
                                                       newFavoriteGap));
            });
            clearSelection();
        }
        endDrag();
        return;
    }
    if (dragging_->has_value() && !isFlatMode()) {
        // In the arrangement applications, folders and gaps all have an id, so the group's keys
        // are used as they are. A key that is no longer there only ends the drag.
        const auto& list = items_.get();
        auto it = std::find_if(list.begin(), list.end(), [&](const LaunchItem& i) { return i.id() == key; });
        if (it != list.end()) {
            cancelPendingReorder();
            auto g = static_cast<std::size_t>(it - list.begin());
            const auto members = group();
            const std::unordered_set<std::string> keys(members.begin(), members.end());
            withAnimation(dropSpring, [&] {
                items_ = reorder::fillGapWithGroup(items_.get(), keys, g, itemKey, itemIsGap, newItemGap);
            });
            clearSelection();
        }
    }
    endDrag();
}

void LauncherStore::dropOnPage(int pageIndex, int cell) {
    debugLog("drop onPage " + std::to_string(pageIndex) + " cell " + std::to_string(cell) +
             " dragging=" + orNil(dragging_));
    if (!dragging_->has_value()) return;
    cancelPendingReorder();
    const int pageSize = metrics_->pageSize();
    // A cell outside the grid or a page that does not exist places nothing.
    if (cell < 0 || cell >= pageSize || pageIndex < 0 || pageIndex >= static_cast<int>(pageCount())) {
        endDrag();
        return;
    }
    const auto members = group();
    // Cells count on across pages: with 35 cells a page, cell 4 of page 1 is position 39. The
    // range check above keeps both numbers from being negative, so the casts cannot wrap.
    const std::size_t position = static_cast<std::size_t>(pageSize) * static_cast<std::size_t>(pageIndex) +
                                 static_cast<std::size_t>(cell);
    if (isFavoritesCustomMode() && itemkey::isApp(**dragging_)) {
        const std::size_t n = favoriteItems().size();
        const auto paths = pathSetOf(members);
        withAnimation(dropSpring, [&] {
            // A position before n is raised to n, so a drop never lands among the tiles already
            // there: with n = 30, position 12 becomes 30, while 39 stays 39.
            setFavorites(reorder::placeGroupAtCell(favorites_.get(), paths, std::max(position, n), n, favoriteKey,
                                                   newFavoriteGap));
        });
        clearSelection();
        endDrag();
        return;
    }
    // Also reached from the custom favorites when the dragged tile is not an application; in a
    // flat view the drag then ends with nothing moved.
    if (isFlatMode()) {
        endDrag();
        return;
    }
    // n counts visibleItems(), not items_, because position is a cell as shown on the page.
    const std::size_t n = visibleItems().size();
    const std::unordered_set<std::string> keys(members.begin(), members.end());
    withAnimation(dropSpring, [&] {
        items_ = reorder::placeGroupAtCell(items_.get(), keys, std::max(position, n), n, itemKey, newItemGap);
    });
    clearSelection();
    endDrag();
}

// Works out no place of its own: a reorder already pending is carried out, and with none pending
// the drag just ends.
void LauncherStore::dropInGap() {
    debugLog(std::string("dropInGap pending=") + (drag_.hasPendingReorder() ? "true" : "false"));
    drag_.performPendingReorder();
    endDrag();
}
