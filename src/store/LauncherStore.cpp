#include "store/LauncherStore.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "model/Preferences.h"
#include "formats/base/Console.h"

LauncherStore::LauncherStore(StoreEnvironment env)
    : env_(std::move(env)),
      items(*this, StoreField::items, {}),
      apps(*this, StoreField::apps, {}),
      hidden(*this, StoreField::hidden, {}),
      favorites(*this, StoreField::favorites, {}),
      favoritesOnly(*this, StoreField::favoritesOnly, prefs::readFavoritesOnly(env_.defaults),
                    [this](const bool&) {
                        env_.defaults.setBool(prefs::favoritesOnly, favoritesOnly);
                        clearSelection();
                        page = 0;
                        openFolderID = std::nullopt;
                    }),
      showFavoriteBadge(*this, StoreField::showFavoriteBadge, prefs::readShowFavoriteBadge(env_.defaults),
                        [this](const bool&) { env_.defaults.setBool(prefs::showFavoriteBadge, showFavoriteBadge); }),
      sortOrder(*this, StoreField::sortOrder, prefs::readSortOrder(env_.defaults),
                [this](const SortOrder&) {
                    prefs::writeSortOrder(env_.defaults, sortOrder);
                    clearSelection();
                    page = 0;
                    openFolderID = std::nullopt;
                }),
      page(*this, StoreField::page, 0),
      query(*this, StoreField::query, {},
            [this](const std::string& old) {
                if (old == query.get()) return;
                selection = 0;
                if (isSearching()) clearSelection();
            }),
      selection(*this, StoreField::selection, 0),
      openFolderID(*this, StoreField::openFolderID, std::nullopt),
      dragging(*this, StoreField::dragging, std::nullopt),
      selected(*this, StoreField::selected, {}),
      dragGroup(*this, StoreField::dragGroup, {}),
      mergeTarget(*this, StoreField::mergeTarget, std::nullopt),
      gapHover(*this, StoreField::gapHover, std::nullopt),
      visible(*this, StoreField::visible, false),
      focusTick(*this, StoreField::focusTick, 0),
      metrics(*this, StoreField::metrics, GridMetrics{}),
      catalogue_(env_.workers, env_.scanRoots),
      layout_(env_.layoutFile, env_.log),
      drag_(*this),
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
    const std::size_t longestRun = static_cast<std::size_t>(GridMetrics{}.pageSize());
    std::size_t run = 0;
    std::erase_if(entries, [&](const Entry& e) {
        run = isBlank(e) ? run + 1 : 0;
        return run > longestRun;
    });
}
}  // namespace

void LauncherStore::load() {
    std::optional<SavedLayout> layout = layout_.load();
    if (!layout) return;
    cutLongRunsOfBlanks(layout->items, [](const LaunchItem& item) { return item.isGap(); });
    items = std::move(layout->items);
    hidden = std::set<std::string>(layout->hidden.begin(), layout->hidden.end());
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (auto& f : layout->favorites) {
        // Gap keys are matched as text later on: keep them in their one canonical form.
        if (auto id = itemkey::gapUuid(f)) f = itemkey::forGap(*id);
        if (seen.insert(f).second) unique.push_back(std::move(f));
    }
    cutLongRunsOfBlanks(unique, [](const std::string& f) { return itemkey::isGap(f); });
    favorites = std::move(unique);
    rebuildFavoriteSet();
}

void LauncherStore::releaseSaves() {
    if (layout_.releaseSaves()) save();
}

void LauncherStore::save() { layout_.save(items, hidden, favorites); }

void LauncherStore::trimTrailingGaps() {
    while (!items->empty() && items->back().isGap()) {
        auto next = items.get();
        next.pop_back();
        items = std::move(next);
    }
}

void LauncherStore::resetLayout() {
    items = defaultItems();
    hidden = {};
    page = 0;
    save();
}

void LauncherStore::unhideApps() {
    hidden = {};
    save();
}

void LauncherStore::rebuildFavoriteSet() {
    favoriteSet_.clear();
    for (const auto& f : favorites.get())
        if (!itemkey::isGap(f)) favoriteSet_.insert(f);
}

void LauncherStore::setFavorites(std::vector<std::string> next) {
    favorites = std::move(next);
    rebuildFavoriteSet();
}

void LauncherStore::clearSelection() {
    if (!selected->empty()) selected = {};
    selectionAnchor_ = std::nullopt;
}

void LauncherStore::dismiss() {
    if (onDismiss_) onDismiss_();
}

void LauncherStore::debugLog(const std::string& line) { console::debugLine(line); }
