// Keys and the scroll wheel: pages, the search highlight, Return, Escape;
// the keyboard's focus ring over the grid.
#include <algorithm>
#include <cmath>

#include "store/GridGeometry.h"
#include "store/LauncherStore.h"

// Turns keys and scroll events into page flips, moves of the search highlight, launches and steps
// back out, and works out where the focus ring stands. An open folder comes first, then a search,
// then the pages. handleKeyDown returns true when the key is used up and false when it is left to
// the caller. The scroll handler carries its sum and its last flip from one event to the next. The
// ring functions pass keys, not indexes, so a place can be found again after the tiles change.
bool LauncherStore::handleKeyDown(const KeyEvent& event) {
    const auto results = searchResults();
    const int n = static_cast<int>(results.size());
    switch (event.keyCode) {
    case keycode::returnKey:
    case keycode::enter:
        if (openFolderID_->has_value() || !isSearching()) return false;
        // With no result highlighted nothing starts, yet the key still counts as used while
        // searching.
        if (selection_ >= 0 && selection_ < n) launch(results[static_cast<std::size_t>(selection_.get())].path);
        return true;
    case keycode::escape:
        // Each press undoes one layer: the open folder, then the query, then the selection, and
        // only then is the launcher dismissed.
        if (openFolderID_->has_value()) {
            closeFolder();
        } else if (!query_->empty()) {
            query_ = std::string();
        } else if (!selected_->empty()) {
            withAnimation(curves::selectionClear, [&] { clearSelection(); });
        } else {
            dismiss();
        }
        return true;
    case keycode::left:
    case keycode::right:
    case keycode::down:
    case keycode::up: {
        if (openFolderID_->has_value()) return false;
        if (isSearching()) {
            if (n == 0) return true;
            const int columns = metrics_->columns;
            int d = event.keyCode == keycode::left    ? -1
                    : event.keyCode == keycode::right ? 1
                    : event.keyCode == keycode::down  ? columns
                                                      : -columns;
            // Up and down move by a whole row. With 7 columns and 9 results, down from 3 gives 10,
            // which is held at 8. The return for no results above keeps the upper bound from
            // falling below 0.
            selection_ = std::clamp(selection_ + d, 0, n - 1);
            return true;
        }
        if (event.keyCode == keycode::left || event.keyCode == keycode::right) {
            int step = event.keyCode == keycode::left ? -1 : 1;
            withAnimation(pageFlipAnimation, [&] { movePage(step); });
            return true;
        }
        // Up and down have no meaning for pages and are left to the caller.
        return false;
    }
    default: return false;
    }
}

void LauncherStore::handleScrollWheel(const ScrollEvent& event) {
    if (openFolderID_->has_value() || isSearching()) return;
    // Momentum after the fingers lift is ignored, or one swipe could go on to turn further pages.
    if (event.momentumPhase != scrollphase::none) return;
    // An event without a phase belongs to no gesture, so it is judged alone by its size and by the
    // time since the last flip.
    if (event.phase == scrollphase::none) {
        double v = std::abs(event.deltaX) > std::abs(event.deltaY) ? event.deltaX : event.deltaY;
        if (event.inverted) v = -v;
        if (std::abs(v) <= 0.3) return;
        const double now = env_.scheduler.now();
        // Events too soon after a flip are dropped without moving the mark: after a flip at 10.0
        // one at 10.2 is ignored and one at 10.4 flips again.
        if (now - lastWheelFlip_ <= 0.3) return;
        lastWheelFlip_ = now;
        withAnimation(pageFlipAnimation, [&] { movePage(v > 0 ? -1 : 1); });
        return;
    }
    // Sum and flag start afresh only here, so they last through all later events of the same
    // gesture.
    if (event.phase & scrollphase::began) {
        scrollAccumulated_ = 0;
        flippedThisGesture_ = false;
    }
    // A gesture turns one page at most, however far it goes on.
    if (flippedThisGesture_) return;
    double v = std::abs(event.deltaY) <= std::abs(event.deltaX) ? event.deltaX : event.deltaY;
    if (!event.inverted) v = -v;
    scrollAccumulated_ += v;
    // Small movements add up and opposite ones cancel out: three of 15 in one direction reach 45
    // and flip at the third.
    if (std::abs(scrollAccumulated_) <= 40) return;
    flippedThisGesture_ = true;
    withAnimation(pageFlipAnimation, [&] { movePage(scrollAccumulated_ > 0 ? -1 : 1); });
}

namespace {
// Gaps keep their keys here, so an index in the result is also the item's index on its page.
std::vector<std::string> keysOf(const std::vector<LaunchItem>& items) {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const LaunchItem& item : items) keys.push_back(item.id());
    return keys;
}
std::vector<std::string> keysOfApps(const std::vector<std::string>& paths) {
    std::vector<std::string> keys;
    keys.reserve(paths.size());
    for (const std::string& path : paths) keys.push_back(itemkey::forApp(path));
    return keys;
}
bool holds(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
}  // namespace

// The keys the ring can stand on, in the order shown. A page beyond the last one gives an empty
// list.
std::vector<std::string> LauncherStore::ringKeys() const {
    if (auto folder = openedFolder()) return keysOfApps(folder->apps);
    if (isSearching()) {
        std::vector<std::string> keys;
        for (const AppInfo& result : searchResults()) keys.push_back(itemkey::forApp(result.path));
        return keys;
    }
    const auto pages = gridPresentation().pages;
    const auto at = static_cast<std::size_t>(std::max(0, page()));
    return at < pages.size() ? keysOf(pages[at]) : std::vector<std::string>{};
}

LauncherStore::RingMove LauncherStore::moveRing(const std::string& at, RingKey key) {
    // The ring's grid: the open folder as one page, else the pages.
    std::vector<std::vector<std::string>> grid;
    int current = 0;
    if (auto folder = openedFolder()) {
        grid.push_back(keysOfApps(folder->apps));
    } else if (isSearching()) {
        // While searching, the arrows move the highlight instead, so the ring keeps its key.
        return {at, true};
    } else {
        for (const auto& items : gridPresentation().pages) grid.push_back(keysOf(items));
        current = std::clamp(page(), 0, std::max(0, static_cast<int>(grid.size()) - 1));
    }
    std::vector<int> sizes;
    for (const auto& keys : grid) sizes.push_back(static_cast<int>(keys.size()));
    // A key that is not on the current page counts as the first place.
    int index = 0;
    if (current < static_cast<int>(grid.size())) {
        const auto& keys = grid[static_cast<std::size_t>(current)];
        if (auto found = std::find(keys.begin(), keys.end(), at); found != keys.end())
            index = static_cast<int>(found - keys.begin());
    }
    // A folder's rows are as wide as it is drawn, not the page's.
    const int columns = openedFolder() ? geometry::folderColumns(metrics(), sizes.front()) : metrics().columns;
    const RingStep step = stepRing(sizes, columns, {current, index}, key);
    const auto p = static_cast<std::size_t>(step.place.page);
    const auto i = static_cast<std::size_t>(step.place.index);
    // An empty page or a step to a place that does not exist leaves the ring where it was.
    if (p >= grid.size() || i >= grid[p].size()) return {at, true};
    // The page is turned only when the step crossed to another one; an open folder is a single
    // page and never gets here.
    if (step.place.page != current) showPage(step.place.page);
    return {grid[p][i], step.edge};
}

// Finds the ring's key after a change of view; folderBefore is the key of the folder open earlier,
// or empty. Opening a folder puts the ring on its first application, and closing one puts it back
// on the folder's tile. In a search the ring follows the highlight. Otherwise the key stays if it
// is still shown, else the first one is taken.
std::string LauncherStore::settleRing(const std::string& at, const std::string& folderBefore) const {
    const auto folder = openedFolder();
    const std::string folderNow = folder ? itemkey::forFolder(folder->id) : std::string();
    const auto keys = ringKeys();
    const std::string first = keys.empty() ? std::string() : keys.front();
    if (folderNow != folderBefore) return folder ? first : folderBefore;
    if (isSearching() && !folder) {
        const int n = static_cast<int>(keys.size());
        return selection() >= 0 && selection() < n ? keys[static_cast<std::size_t>(selection())] : std::string();
    }
    return holds(keys, at) ? at : first;
}
