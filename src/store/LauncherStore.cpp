/*
 * Sets up the launcher's shared state and does the basic work on it: restoring the saved
 * arrangement, saving, resetting, and tidying blanks, favourites and selection. Settings are read
 * from the defaults at construction, and their change handlers write them back and reset the
 * navigation that depended on them. load() passes what the layout file held through clean-up
 * before publishing it, and save() hands the current items, hidden set and favourites to the
 * layout unit. The favourites list and its lookup set must change together. The helpers that move
 * or trim entries do not save; that is left to their callers.
 */
#include "store/LauncherStore.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "model/Preferences.h"
#include "formats/base/Console.h"
#include "store/Reorder.h"
#include "store/StoreSupport.h"

// The handlers refer back to this object, which is why it is not copyable. `self_` owns nothing:
// its deleter is empty, and it exists so that weak pointers made from it expire when the
// destructor resets it, before the members are destroyed.
LauncherStore::LauncherStore(StoreEnvironment env)
    : env_(std::move(env)),
      items_(*this, StoreField::items, {}),
      apps_(*this, StoreField::apps, {}),
      hidden_(*this, StoreField::hidden, {}),
      favorites_(*this, StoreField::favorites, {}),
      favoritesOnly_(*this, StoreField::favoritesOnly, prefs::readFavoritesOnly(env_.defaults),
                    [this](const bool&) {
                        env_.defaults.setBool(prefs::favoritesOnly, favoritesOnly_);
                        // Selection, page and open folder refer to the grid as it was before the
                        // switch, so none of them carries over.
                        clearSelection();
                        page_ = 0;
                        openFolderID_ = std::nullopt;
                    }),
      showFavoriteBadge_(*this, StoreField::showFavoriteBadge, prefs::readShowFavoriteBadge(env_.defaults),
                        [this](const bool&) { env_.defaults.setBool(prefs::showFavoriteBadge, showFavoriteBadge_); }),
      sortOrder_(*this, StoreField::sortOrder, prefs::readSortOrder(env_.defaults),
                [this](const SortOrder&) {
                    prefs::writeSortOrder(env_.defaults, sortOrder_);
                    clearSelection();
                    page_ = 0;
                    openFolderID_ = std::nullopt;
                }),
      page_(*this, StoreField::page, 0),
      query_(*this, StoreField::query, {},
            [this](const std::string& old) {
                // Assigning the same text again must not throw the highlight back to the first
                // result.
                if (old == query_.get()) return;
                selection_ = 0;
                if (isSearching()) clearSelection();
            }),
      selection_(*this, StoreField::selection, 0),
      openFolderID_(*this, StoreField::openFolderID, std::nullopt),
      dragging_(*this, StoreField::dragging, std::nullopt),
      selected_(*this, StoreField::selected, {}),
      dragGroup_(*this, StoreField::dragGroup, {}),
      mergeTarget_(*this, StoreField::mergeTarget, std::nullopt),
      gapHover_(*this, StoreField::gapHover, std::nullopt),
      visible_(*this, StoreField::visible, false),
      focusTick_(*this, StoreField::focusTick, 0),
      metrics_(*this, StoreField::metrics, GridMetrics{}),
      catalogue_(env_.workers, env_.scanRoots, env_.scanner),
      layout_(env_.layoutFile, env_.log),
      drag_(*this, *this),
      lastWheelFlip_(-std::numeric_limits<double>::infinity()),
      self_(this, [](LauncherStore*) {}) {
    for (const ScanRoot& root : env_.scanRoots)
        if (!isArrangeableRoot(root))
            env_.log.log("Tilora: パスが UTF-8 でないフォルダのアプリは並びに保存できないため読みません: " + root.path);
}

// Delayed work sees the store gone from here on; the drag engine then cancels its timers.
LauncherStore::~LauncherStore() { self_.reset(); }

namespace {
// Blanks as a person can arrange them: no run longer than a page. A file with
// more (hundreds of thousands of blanks) would otherwise cost a tile each;
// each run keeps its first cells. The reload drops those left at the end,
// after placing new applications.
template <typename Entry, typename IsBlank>
void cutLongRunsOfBlanks(std::vector<Entry>& entries, IsBlank isBlank) {
    // Uses the default grid's 7 × 5 = 35 cells, not the current screen's, so the cut does not
    // depend on the display. In a run of 40 blanks the first 35 stay and 5 go; the next entry that
    // is not a blank starts the count afresh.
    const std::size_t longestRun = static_cast<std::size_t>(GridMetrics{}.pageSize());
    std::size_t run = 0;
    std::erase_if(entries, [&](const Entry& e) {
        run = isBlank(e) ? run + 1 : 0;
        return run > longestRun;
    });
}
}  // namespace

// Without a readable layout the state is left as it was and nothing is published.
void LauncherStore::load() {
    std::optional<SavedLayout> layout = layout_.load();
    if (!layout) return;
    cutLongRunsOfBlanks(layout->items, [](const LaunchItem& item) { return item.isGap(); });
    items_ = std::move(layout->items);
    hidden_ = std::set<std::string>(layout->hidden.begin(), layout->hidden.end());
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (auto& f : layout->favorites) {
        // Gap keys are matched as text later on: keep them in their one canonical form.
        if (auto id = itemkey::gapUuid(f)) f = itemkey::forGap(*id);
        // Duplicates are judged after the gap keys are made canonical, so two spellings of one gap
        // count as one. The first occurrence keeps its place.
        if (seen.insert(f).second) unique.push_back(std::move(f));
    }
    // Cut only after duplicates are gone, since removing one that stood between two runs of blanks
    // joins them into a longer run.
    cutLongRunsOfBlanks(unique, [](const std::string& f) { return itemkey::isGap(f); });
    favorites_ = std::move(unique);
    rebuildFavoriteSet();
}

// Writes the state as it is at release, so however many saves were held, one write covers them.
void LauncherStore::releaseSaves() {
    if (layout_.releaseSaves()) save();
}

void LauncherStore::save() { layout_.save(items_, hidden_, favorites_); }

void LauncherStore::trimTrailingGaps() {
    while (!items_->empty() && items_->back().isGap()) {
        auto next = items_.get();
        next.pop_back();
        items_ = std::move(next);
    }
}

// Favourites are kept; only the arrangement and the hidden set start over. The page returns to 0
// because the new arrangement may have fewer pages.
void LauncherStore::resetLayout() {
    items_ = defaultItems();
    hidden_ = {};
    page_ = 0;
    save();
}

void LauncherStore::unhideApps() {
    hidden_ = {};
    save();
}

void LauncherStore::rebuildFavoriteSet() {
    favoriteSet_.clear();
    for (const auto& f : favorites_.get())
        if (!itemkey::isGap(f)) favoriteSet_.insert(f);
}

// Once loaded, change favourites through here: assigning `favorites_` alone would leave
// isFavorite() answering from the old set.
void LauncherStore::setFavorites(std::vector<std::string> next) {
    favorites_ = std::move(next);
    rebuildFavoriteSet();
}

void LauncherStore::moveGroupInItems(const std::vector<std::string>& group, const std::string& target) {
    items_ = reorder::movingGroup(items_.get(), group, target, store_support::itemKey);
}

void LauncherStore::moveGroupInFavorites(const std::vector<std::string>& paths, const std::string& target) {
    setFavorites(reorder::movingGroup(favorites_.get(), paths, target, [](const std::string& s) { return s; }));
}

void LauncherStore::trimFavoriteGaps() {
    while (!favorites_->empty() && itemkey::isGap(favorites_->back())) {
        auto next = favorites_.get();
        next.pop_back();
        setFavorites(std::move(next));
    }
}

// The anchor goes even when nothing is selected, so that a later shift-click does not start its
// range from an old tile.
void LauncherStore::clearSelection() {
    if (!selected_->empty()) selected_ = {};
    selectionAnchor_ = std::nullopt;
}

void LauncherStore::dismiss() {
    if (onDismiss_) onDismiss_();
}

void LauncherStore::debugLog(const std::string& line) { console::debugLine(line); }
