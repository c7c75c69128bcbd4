/*
 * Sets up the store's published state, reads and writes the layout file, and holds the small
 * operations on the arrangement and selection. Loading fills the items, hidden apps and favourites
 * and remembers the file's bytes and stamp; saving compares against these and skips a write that
 * would change nothing. Changes made while saves are held are written once on release. Assigning
 * some fields has side effects, given as callbacks in the constructor.
 */
#include "store/LauncherStore.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include "model/Preferences.h"
#include "model/LayoutFile.h"
#include "platform/Files.h"

// env_ is declared before the published fields, so their initial values can be read from its
// defaults. self_ points to this object with a deleter that does nothing: it exists only to hand
// out weak pointers and does not own the store.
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
                // Assigning the same text again must not move the selection back to the first
                // result.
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
      lastWheelFlip(-std::numeric_limits<double>::infinity()),
      self_(this, [](LauncherStore*) {}) {}

LauncherStore::~LauncherStore() {
    // Weak pointers from weakSelf() expire here, before the tasks are cancelled.
    self_.reset();
    if (pendingReorder) pendingReorder->cancel();
    if (edgeTimer) edgeTimer->cancel();
}

void LauncherStore::load() {
    if (!env_.layoutFile) return;
    const auto& file = *env_.layoutFile;
    // Stamped before reading: if the file changes in between, the old stamp no longer matches and
    // a later save writes instead of skipping.
    const auto stamp = files::stampOf(file.string());
    auto read = files::readWhole(file, maxLayoutFileBytes);
    // No file yet is not an error; loadedFromDisk simply stays false.
    if (read.status == files::ReadStatus::missing) return;
    std::string problem;
    std::optional<SavedLayout> layout;
    if (read.status == files::ReadStatus::ok) {
        auto decoded = decodeLayout(read.data);
        if (auto* l = std::get_if<SavedLayout>(&decoded))
            layout = std::move(*l);
        else
            problem = std::get<LayoutDecodeError>(decoded).message;
    } else {
        problem = read.error;
    }
    if (!layout) {
        // The default arrangement will be saved in its place: keep the old file beside.
        if (auto aside = files::keepAside(file))
            env_.log.log("Tilora: 並びのファイルを読めないため退避しました: " + aside->string() + " (" + problem + ")");
        else
            env_.log.log("Tilora: 並びのファイルを読めませんでした: " + file.string() + " (" + problem + ")");
        return;
    }
    items = std::move(layout->items);
    hidden = std::set<std::string>(layout->hidden.begin(), layout->hidden.end());
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (auto& f : layout->favorites) {
        // Gap keys are matched as text later on: keep them in their one canonical form.
        if (auto id = itemkey::gapUuid(f)) f = itemkey::forGap(*id);
        // The first of equal keys keeps its place: a, b, a becomes a, b.
        if (seen.insert(f).second) unique.push_back(std::move(f));
    }
    favorites = std::move(unique);
    // Must follow the assignment of favorites, which it reads.
    rebuildFavoriteSet();
    loadedFromDisk = true;
    layoutOnDisk = std::move(read.data);
    layoutStamp = stamp;
    // The arrangement was tidied above and may encode to other bytes than the file's, so the next
    // save has to encode it.
    layoutSaved.reset();
}

void LauncherStore::releaseSaves() {
    // Cleared first, or the save below would only note itself as due again.
    savesHeld_ = false;
    if (std::exchange(saveDue_, false)) save();
}

void LauncherStore::save() {
    if (!env_.layoutFile) return;
    if (savesHeld_) {
        saveDue_ = true;
        return;
    }
    const auto& file = *env_.layoutFile;
    // The same bytes as the file holds, unchanged since: nothing to write.
    const bool sameState = layoutSaved && layoutSaved->items == items.get() && layoutSaved->hidden == hidden.get() &&
                           layoutSaved->favorites == favorites.get();
    // An equal arrangement reuses the known bytes and spares the encoding. They are still written
    // if the file's stamp has changed.
    std::string bytes = sameState ? layoutOnDisk : encodeLayout(items, hidden, favorites);
    // Without a stamp, as before the first save of a new file, this never skips.
    if (layoutStamp && bytes == layoutOnDisk && files::stampOf(file.string()) == layoutStamp) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        env_.log.log("Tilora: 並びを保存できませんでした: " + ec.message() + " (" + file.parent_path().string() + ")");
        return;
    }
    if (auto err = files::writeAtomically(file, bytes)) {
        env_.log.log("Tilora: 並びを保存できませんでした: " + *err);
        // After a failed write the file's state is not known. Forgetting the stamp makes the next
        // save write even the same bytes.
        layoutStamp.reset();
        layoutSaved.reset();
        return;
    }
    layoutOnDisk = std::move(bytes);
    // Taken after the write, so that it describes the new file and not the replaced one.
    layoutStamp = files::stampOf(file.string());
    layoutSaved = SavedState{items.get(), hidden.get(), favorites.get()};
}

// Removes gaps from the end only: app, gap, app, gap, gap becomes app, gap, app. It does not save;
// that is left to the caller.
void LauncherStore::trimTrailingGaps() {
    while (!items->empty() && items->back().isGap()) {
        // The list is changed in a copy and assigned back, so the change goes through the
        // published field.
        auto next = items.get();
        next.pop_back();
        items = std::move(next);
    }
}

// Favourites are kept. The save comes last, so one write holds both changes.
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
    favoriteSet.clear();
    for (const auto& f : favorites.get())
        if (!itemkey::isGap(f)) favoriteSet.insert(f);
}

// Empties the set of selected tiles and the anchor of a range; the index in selection is left
// alone. An empty set is not assigned again.
void LauncherStore::clearSelection() {
    if (!selected->empty()) selected = {};
    selectionAnchor = std::nullopt;
}
