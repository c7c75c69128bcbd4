/*
 * Gives launch items and applications their keys, search texts, stored names and hashes.
 * AppInfo::make works out the sort keys and folded names once, so that sorting and searching need
 * not repeat it, and setSearchTerms then adds the keywords, measured against those folded names.
 * The itemkey functions build the text that LaunchItem::id returns, and the hashes at the end
 * share combine.
 */
#include "model/LaunchItem.h"

#include <algorithm>
#include <unordered_map>

#include "formats/base/Text.h"

namespace {
// The old seed is shifted into the result, so the order of calls matters: the same values mixed in
// another order normally give another hash.
void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }
}  // namespace

std::string LaunchItem::id() const {
    switch (kind()) {
    case Kind::app: return itemkey::forApp(appPath());
    case Kind::folder: return itemkey::forFolder(folderValue().id);
    case Kind::gap: return itemkey::forGap(gapId());
    }
    return {};
}

AppInfo AppInfo::make(std::string path, std::string name, std::string fileName, std::optional<Date> created,
                      std::optional<std::string> category) {
    AppInfo a;
    a.path = std::move(path);
    a.name = std::move(name);
    a.fileName = std::move(fileName);
    a.created = created;
    a.category = std::move(category);
    // The keys and folded texts below are derived from name, fileName and category here only;
    // changing one of those fields later leaves them stale.
    a.nameKey = text::sortKey(a.name);
    if (a.category) {
        // Genre labels are few: their keys are made once.
        static std::unordered_map<std::string, std::string> categoryKeys;
        auto it = categoryKeys.find(*a.category);
        if (it == categoryKeys.end()) it = categoryKeys.emplace(*a.category, text::sortKey(*a.category)).first;
        a.categoryKey = it->second;
    }
    a.foldedName = text::foldForSearch(a.name);
    // A bundle's display name is its file name, so the folding is often needed just once.
    a.foldedFileName = a.fileName == a.name ? a.foldedName : text::foldForSearch(a.fileName);
    return a;
}

// Call this after make, since terms are compared with the folded names set there. Each call
// replaces the earlier keywords as a whole, and an empty list clears them.
void AppInfo::setSearchTerms(const std::vector<std::string>& terms) {
    foldedKeywords.clear();
    std::vector<std::string> kept;
    for (const std::string& term : terms) {
        std::string folded = text::foldForSearch(term);
        // One term a line: a line break inside a term would split it.
        std::replace(folded.begin(), folded.end(), '\n', ' ');
        // The names are searched in the first tiers already.
        if (folded.empty() || folded == foldedName || folded == foldedFileName) continue;
        // Duplicates are judged after folding and after line breaks became spaces, so terms that
        // differ only in those count once, and the first keeps its place.
        if (std::find(kept.begin(), kept.end(), folded) != kept.end()) continue;
        if (!foldedKeywords.empty()) foldedKeywords += '\n';
        foldedKeywords += folded;
        kept.push_back(std::move(folded));
    }
    keywordBytes = byteBits(foldedKeywords);
}

// Folds the bytes present into 64 bits by their low six bits. 'a' (97) and '!' (33) both set bit
// 33, so a set bit proves nothing, but a clear bit proves the byte is absent. Empty text gives 0.
std::uint64_t AppInfo::byteBits(std::string_view text) {
    std::uint64_t bits = 0;
    for (char c : text) bits |= std::uint64_t{1} << (static_cast<unsigned char>(c) & 63);
    return bits;
}

std::string_view storedString(SortOrder order) {
    switch (order) {
    case SortOrder::custom: return "custom";
    case SortOrder::name: return "name";
    case SortOrder::created: return "created";
    case SortOrder::genre: return "genre";
    }
    return "custom";
}

// Reads back what storedString wrote, so changing a name there makes values already saved come
// back as custom, as does any unknown text. An order has to be in allSortOrders to be recognized.
SortOrder sortOrderFromStored(std::string_view stored) {
    for (SortOrder o : allSortOrders)
        if (storedString(o) == stored) return o;
    return SortOrder::custom;
}

std::string label(SortOrder order) {
    switch (order) {
    case SortOrder::custom: return text::localized("オリジナル");
    case SortOrder::name: return text::localized("名前");
    case SortOrder::created: return text::localized("作成日（新しい順）");
    case SortOrder::genre: return text::localized("ジャンル");
    }
    return {};
}

namespace itemkey {
std::string forApp(std::string_view path) { return std::string(appPrefix) + std::string(path); }
std::string forGap(const Uuid& id) { return std::string(gapPrefix) + id.text(); }
std::string forFolder(const Uuid& id) { return std::string(folderPrefix) + id.text(); }
// Undoes forGap: a key of another kind gives nothing, otherwise the text after the prefix is
// parsed as the id.
std::optional<Uuid> gapUuid(std::string_view key) {
    if (!isGap(key)) return std::nullopt;
    return Uuid::parse(key.substr(gapPrefix.size()));
}
}  // namespace itemkey

std::size_t std::hash<AppFolder>::operator()(const AppFolder& f) const noexcept {
    std::size_t h = std::hash<Uuid>{}(f.id);
    combine(h, std::hash<std::string>{}(f.name));
    // The applications are mixed in sequence, so rearranging a folder changes its hash.
    for (const auto& p : f.apps) combine(h, std::hash<std::string>{}(p));
    return h;
}

std::size_t std::hash<LaunchItem>::operator()(const LaunchItem& item) const noexcept {
    // Starting from the kind keeps items of different kinds apart even when their contents hash
    // alike.
    std::size_t h = static_cast<std::size_t>(item.kind());
    switch (item.kind()) {
    case LaunchItem::Kind::app: combine(h, std::hash<std::string>{}(item.appPath())); break;
    case LaunchItem::Kind::folder: combine(h, std::hash<AppFolder>{}(item.folderValue())); break;
    case LaunchItem::Kind::gap: combine(h, std::hash<Uuid>{}(item.gapId())); break;
    }
    return h;
}

// The sort keys and folded names follow from the fields mixed here and add nothing. Keywords are
// not mixed in either, so setSearchTerms leaves the hash as it was.
std::size_t std::hash<AppInfo>::operator()(const AppInfo& a) const noexcept {
    std::size_t h = std::hash<std::string>{}(a.path);
    combine(h, std::hash<std::string>{}(a.name));
    combine(h, std::hash<std::string>{}(a.fileName));
    combine(h, a.created ? std::hash<long long>{}(a.created->time_since_epoch().count()) : 0);
    combine(h, a.category ? std::hash<std::string>{}(*a.category) : 0);
    return h;
}
