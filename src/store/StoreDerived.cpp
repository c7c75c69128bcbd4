// What the grid shows, derived afresh on every read: the arrangement as
// shown, the favourites, the sorted lists, the pages and the search results.
#include <algorithm>

#include "model/Readings.h"
#include "formats/base/Text.h"
#include "store/LauncherStore.h"

namespace {

// Strips only spaces and tabs, so a line break at either end stays. The result is a view into the
// caller's text and is valid only as long as that text lives and is unchanged; " \tab c " gives
// "ab c".
std::string_view trimmed(std::string_view s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool byName(const AppInfo* a, const AppInfo* b) { return a->nameKey < b->nameKey; }

}  // namespace

// Needs both: an entry in the application table and no entry among the hidden. Callers that pass
// this test may therefore look the path up in the table without checking again.
bool LauncherStore::isShown(const std::string& path) const { return apps_->contains(path) && !hidden_->contains(path); }

// Trims as searchResults does, so a query of blanks alone counts as no search in both places.
bool LauncherStore::isSearching() const { return !trimmed(query_.get()).empty(); }
bool LauncherStore::isFlatMode() const { return favoritesOnly_ || sortOrder_ != SortOrder::custom; }
bool LauncherStore::isFavoritesCustomMode() const { return favoritesOnly_ && sortOrder_ == SortOrder::custom; }

// Builds a filtered copy and leaves the stored arrangement as it is: hidden or absent applications
// keep their place there. Since entries can drop out, an index into this list is not an index into
// items_.
std::vector<LaunchItem> LauncherStore::visibleItems() const {
    std::vector<LaunchItem> out;
    out.reserve(items_->size());
    for (const LaunchItem& item : items_.get()) {
        switch (item.kind()) {
        case LaunchItem::Kind::app:
            if (isShown(item.appPath())) out.push_back(item);
            break;
        case LaunchItem::Kind::folder: {
            // A copy, because the filter below erases from it; the stored folder must keep the
            // paths that are not shown now.
            AppFolder folder = item.folderValue();
            std::erase_if(folder.apps, [&](const std::string& p) { return !isShown(p); });
            // A folder with nothing left to show is left out here, though it stays in the
            // arrangement.
            if (!folder.apps.empty()) out.push_back(LaunchItem::folder(std::move(folder)));
            break;
        }
        case LaunchItem::Kind::gap: out.push_back(item); break;
        }
    }
    return out;
}

// Walks the favourites in their own order and keeps their gaps as gap items. A gap entry that
// yields no id is skipped, as is an application that is not shown.
std::vector<LaunchItem> LauncherStore::favoriteItems() const {
    std::vector<LaunchItem> out;
    for (const std::string& entry : favorites_.get()) {
        if (itemkey::isGap(entry)) {
            if (auto id = itemkey::gapUuid(entry)) out.push_back(LaunchItem::gap(*id));
        } else if (isShown(entry)) {
            out.push_back(LaunchItem::app(entry));
        }
    }
    return out;
}

// Gathers pointers into the application table, sorts those, and copies the records only at the
// end. The source depends on the mode: the favourites in their order, the whole table for a sorted
// list, or the arrangement with its folders opened out in place.
std::vector<AppInfo> LauncherStore::flatApps() const {
    const auto& table = apps_.get();
    std::vector<const AppInfo*> base;
    if (isFavoritesCustomMode()) {
        for (const std::string& entry : favorites_.get()) {
            auto it = table.find(entry);
            if (it != table.end() && !hidden_->contains(entry)) base.push_back(&it->second);
        }
    } else if (sortOrder_ != SortOrder::custom) {
        base.reserve(table.size());
        for (const auto& [path, info] : table)
            if (!hidden_->contains(path)) base.push_back(&info);
    } else {
        for (const LaunchItem& item : visibleItems()) {
            if (item.isApp()) {
                // at() throws on an unknown path. Both lookups in this loop rely on visibleItems
                // having let through only paths that are in the table.
                base.push_back(&table.at(item.appPath()));
            } else if (item.isFolder()) {
                for (const auto& p : item.folderValue().apps) base.push_back(&table.at(p));
            }
        }
    }
    // Matters when a sort order is combined with favourites only: the base was then taken from the
    // whole table and is narrowed here.
    if (favoritesOnly_) std::erase_if(base, [&](const AppInfo* a) { return !isFavorite(a->path); });

    switch (sortOrder_.get()) {
    case SortOrder::custom: break;
    case SortOrder::name: std::sort(base.begin(), base.end(), byName); break;
    case SortOrder::created:
        std::sort(base.begin(), base.end(), [](const AppInfo* a, const AppInfo* b) {
            // Newest first. A missing date counts as the smallest one, so applications without a
            // date come last, ordered among themselves by name.
            Date da = a->created.value_or(Date::min()), db = b->created.value_or(Date::min());
            if (da != db) return da > db;
            return a->nameKey < b->nameKey;
        });
        break;
    case SortOrder::genre:
        std::sort(base.begin(), base.end(), [](const AppInfo* a, const AppInfo* b) {
            // Applications with a category come before those without. Past this line both have one
            // or neither has, so the next test needs to check only one side; without categories
            // the name decides.
            if (a->category.has_value() != b->category.has_value()) return a->category.has_value();
            if (a->category && a->categoryKey != b->categoryKey) return a->categoryKey < b->categoryKey;
            return a->nameKey < b->nameKey;
        });
        break;
    }
    std::vector<AppInfo> out;
    out.reserve(base.size());
    for (const AppInfo* a : base) out.push_back(*a);
    return out;
}

std::vector<LaunchItem> LauncherStore::gridItems() const {
    // Must be tested before isFlatMode, which is true here as well: the flat branch goes through
    // flatApps, which returns applications only, and the gaps between favourites would be lost.
    if (isFavoritesCustomMode()) return favoriteItems();
    if (isFlatMode()) {
        std::vector<LaunchItem> out;
        for (const AppInfo& a : flatApps()) out.push_back(LaunchItem::app(a.path));
        return out;
    }
    return visibleItems();
}

std::vector<std::vector<LaunchItem>> LauncherStore::pages() const { return paginate(gridItems()); }

LauncherStore::GridPresentation LauncherStore::gridPresentation() const {
    GridPresentation out;
    out.context = TileContext::of(isFavoritesCustomMode() ? TileContext::Kind::favorites
                                  : isFlatMode()          ? TileContext::Kind::flat
                                                          : TileContext::Kind::main);
    // Holds at least one page, even for an empty list, so taking the front page below is valid.
    out.pages = pages();
    // Favourites in their own order may be gaps alone: no application to show.
    if (favoritesOnly_)
        out.emptyFavorites = isFavoritesCustomMode() ? flatApps().empty() : out.pages.front().empty();
    // With no favourites to show the caller gets no pages at all, not the single empty page
    // paginate makes.
    if (out.emptyFavorites) out.pages.clear();
    return out;
}

// Takes the list by value and moves its items into the pages. With 7 items and a page size of 3
// the pages hold 3, 3 and 1; during a drag an empty fourth follows.
std::vector<std::vector<LaunchItem>> LauncherStore::paginate(std::vector<LaunchItem> list) const {
    // At least 1: with a step of 0 the loop below would not advance.
    const std::size_t size = static_cast<std::size_t>(std::max(1, metrics_->pageSize()));
    std::vector<std::vector<LaunchItem>> result;
    for (std::size_t start = 0; start < list.size(); start += size) {
        auto end = std::min(list.size(), start + size);
        result.emplace_back(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(start)),
                            std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    // An empty list still gives one empty page, and the test below then adds no second one during
    // a drag.
    if (result.empty()) result.emplace_back();
    // While dragging, a fresh page to drop on follows the last one.
    if (dragging_->has_value() && !result.back().empty()) result.emplace_back();
    return result;
}

// Counts without building the pages and must stay in step with paginate. For 7 items and a size of
// 3, (7 + 2) / 3 gives 3, or 4 during a drag; no items give 1 either way.
std::size_t LauncherStore::pageCount() const {
    const std::size_t size = static_cast<std::size_t>(std::max(1, metrics_->pageSize()));
    std::size_t n = gridItems().size();
    std::size_t count = n == 0 ? 1 : (n + size - 1) / size;
    if (dragging_->has_value() && n > 0) ++count;
    return count;
}

// Searches the items as shown, so the folder returned lacks its hidden applications. Nothing is
// returned when the id matches no folder or the folder has nothing to show, even though the id is
// still set.
std::optional<AppFolder> LauncherStore::openedFolder() const {
    if (!openFolderID_->has_value()) return std::nullopt;
    for (const LaunchItem& item : visibleItems())
        if (item.isFolder() && item.folderValue().id == *openFolderID_.get()) return item.folderValue();
    return std::nullopt;
}

std::vector<AppInfo> LauncherStore::searchResults() const {
    std::string_view q = trimmed(query_.get());
    if (q.empty()) return {};
    const std::string needle = text::foldForSearch(q);
    // A query in kana or kanji meets the readings in kana (folded as names
    // are: hiragana and katakana alike); any other the readings in romaji.
    const bool kanaQuery = readings::hasKanaOrKanji(q);
    const std::string romaji = kanaQuery ? std::string() : readings::foldRomaji(needle);
    // Refers to one of the two local strings above, so both must outlive the loop.
    const std::string& readingNeedle = kanaQuery ? needle : romaji;
    // Keywords are one term a line, so a line break in the query meets none.
    const bool searchKeywords = needle.find('\n') == std::string::npos;
    // A cheap test before the text search: keywords lacking one of these bits cannot contain the
    // needle. Having them all proves nothing, so the search still runs.
    const std::uint64_t needleBits = AppInfo::byteBits(needle);
    // Tiers, each prefix before containment: names and file names, then
    // readings, then what the application says about itself. The new tiers
    // scan their text once: the first occurrence tells prefix from containment.
    std::vector<std::pair<int, const AppInfo*>> scored;
    for (const auto& [path, info] : apps_.get()) {
        if (hidden_->contains(path)) continue;
        // Negative means no match yet. Later tiers are tried only while it stays so, which gives
        // each application the best tier it reaches; lower is better.
        int score = -1;
        if (info.foldedName.starts_with(needle) || info.foldedFileName.starts_with(needle))
            score = 0;
        else if (info.foldedName.find(needle) != std::string::npos ||
                 info.foldedFileName.find(needle) != std::string::npos)
            score = 1;
        const std::string& reading = kanaQuery ? info.foldedKanaReading : info.foldedReading;
        // An empty needle would be found at position 0 of any reading and put every application in
        // tier 2.
        if (score < 0 && !readingNeedle.empty() && !reading.empty()) {
            if (auto at = reading.find(readingNeedle); at != std::string::npos) score = at == 0 ? 2 : 3;
        }
        if (score < 0 && searchKeywords && (info.keywordBytes & needleBits) == needleBits &&
            !info.foldedKeywords.empty()) {
            const std::string& terms = info.foldedKeywords;
            // A hit inside a term gives 5, but the search goes on, since a later term may start
            // with the needle. In "photo editor\neditor", "edit" is met first at 6 (tier 5), then
            // at 13 just after the line break (tier 4).
            for (auto at = terms.find(needle); at != std::string::npos; at = terms.find(needle, at + 1)) {
                if (at == 0 || terms[at - 1] == '\n') {
                    score = 4;
                    break;
                }
                score = 5;
            }
        }
        if (score < 0) continue;
        scored.emplace_back(score, &info);
    }
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->nameKey < b.second->nameKey;
    });
    // Only one page of results is kept, the best ones, as the list is sorted by now. A page size
    // of 0 or less gives none.
    const std::size_t keep = static_cast<std::size_t>(std::max(0, metrics_->pageSize()));
    std::vector<AppInfo> out;
    for (std::size_t i = 0; i < scored.size() && i < keep; ++i) out.push_back(*scored[i].second);
    return out;
}

std::string LauncherStore::title(const LaunchItem& item) const {
    switch (item.kind()) {
    case LaunchItem::Kind::app: {
        // An application missing from the table is titled by the last part of its path:
        // "/x/Foo.app" gives "Foo.app".
        if (auto it = apps_->find(item.appPath()); it != apps_->end()) return it->second.name;
        const std::string& p = item.appPath();
        auto slash = p.find_last_of('/');
        return slash == std::string::npos ? p : p.substr(slash + 1);
    }
    case LaunchItem::Kind::folder: return item.folderValue().name;
    case LaunchItem::Kind::gap: return {};
    }
    return {};
}

void LauncherStore::movePage(int delta) {
    int last = static_cast<int>(pageCount()) - 1;
    int next = std::max(std::min(page_ + delta, last), 0);
    // Assigning a published field announces it even when the value is equal, so a step past either
    // end is dropped here and observers hear nothing.
    if (next != page_) page_ = next;
}

void LauncherStore::openFolder(const Uuid& id) { openFolderID_ = id; }

void LauncherStore::closeFolder() {
    if (!openFolderID_->has_value()) return;
    withAnimation(curves::folderClose, [&] { openFolderID_ = std::nullopt; });
    // Raised after the animated block, so this change is announced without the closing curve. With
    // no folder open the early return leaves it alone.
    focusTick_ = focusTick_ + 1;
}

void LauncherStore::showPage(int index) {
    const int last = std::max(0, static_cast<int>(pageCount()) - 1);
    // Unlike movePage this assigns even when the page stays the same, so the change is announced
    // each time. An index outside the range goes to the nearest page.
    withAnimation(pageFlipAnimation, [&] { page_ = std::clamp(index, 0, last); });
}

void LauncherStore::setQuery(std::string text) {
    // A search meets the readings: those still made on a worker are waited
    // for first, so the results are the same as if they were not.
    if (!trimmed(text).empty()) awaitReadings();
    query_ = std::move(text);
}

void LauncherStore::toggleFavoritesOnly() {
    withAnimation(Animation::easeOut(0.18), [&] { favoritesOnly_ = !favoritesOnly_; });
}

void LauncherStore::setSortOrder(SortOrder order) { sortOrder_ = order; }

void LauncherStore::showCustomOrder() {
    withAnimation(Animation::easeOut(0.18), [&] { sortOrder_ = SortOrder::custom; });
}

void LauncherStore::toggleFavoriteBadge() { showFavoriteBadge_ = !*showFavoriteBadge_; }

void LauncherStore::setVisible(bool shown) { visible_ = shown; }
