#pragma once
// The value types every part of the launcher exchanges: grid entries,
// folders, scanned applications, orders, tile contexts and item keys.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/Uuid.h"

using Date = std::chrono::system_clock::time_point;

struct AppFolder {
    Uuid id;
    std::string name;
    std::vector<std::string> apps;

    bool operator==(const AppFolder&) const = default;
};

// One grid entry: an application (by bundle path), a folder or a gap.
class LaunchItem {
public:
    enum class Kind { app = 0, folder = 1, gap = 2 };

    static LaunchItem app(std::string path) { return LaunchItem(Value(std::in_place_index<0>, std::move(path))); }
    static LaunchItem folder(AppFolder f) { return LaunchItem(Value(std::in_place_index<1>, std::move(f))); }
    static LaunchItem gap(Uuid id) { return LaunchItem(Value(std::in_place_index<2>, id)); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isApp() const { return value_.index() == 0; }
    bool isFolder() const { return value_.index() == 1; }
    bool isGap() const { return value_.index() == 2; }

    // Payload accessors; only valid for the matching kind.
    const std::string& appPath() const { return std::get<0>(value_); }
    const AppFolder& folderValue() const { return std::get<1>(value_); }
    AppFolder& folderValue() { return std::get<1>(value_); }
    const Uuid& gapId() const { return std::get<2>(value_); }

    // The item key: "app:<path>", "folder:<UUID>" or "gap:<UUID>".
    std::string id() const;

    bool operator==(const LaunchItem&) const = default;

private:
    using Value = std::variant<std::string, AppFolder, Uuid>;
    explicit LaunchItem(Value v) : value_(std::move(v)) {}
    Value value_;
};

// One scanned application. The key fields are derived from name, fileName
// and category once, when the record is made, so that sorting and searching
// a thousand applications needs no collation or folding per call; equality
// covers only the five describing fields.
struct AppInfo {
    std::string path;
    std::string name;
    std::string fileName;
    std::optional<Date> created;
    std::optional<std::string> category;

    std::string nameKey;        // collation key of name
    std::string categoryKey;    // collation key of category (empty when absent)
    std::string foldedName;     // search folding of name
    std::string foldedFileName; // search folding of fileName
    // Derived for search only, never stored: the name's reading in Latin
    // letters (empty when the name has no kana or kanji), its reading in
    // kana folded like the name (only for a name with kanji: a name of kana
    // alone is its own reading), and what the application says about itself
    // (generic name, keywords), one term a line.
    std::string foldedReading;
    std::string foldedKanaReading;
    std::string foldedKeywords;
    std::uint64_t keywordBytes = 0;  // bit b: a byte ≡ b (mod 64) is in foldedKeywords
    bool readingBuilt = false;       // both readings are complete for this name

    static AppInfo make(std::string path, std::string name, std::string fileName,
                        std::optional<Date> created, std::optional<std::string> category);
    // Folds the terms into foldedKeywords, leaving out empty ones, repeats and the names.
    void setSearchTerms(const std::vector<std::string>& terms);
    // The bits of keywordBytes that text needs: a query whose bits the
    // keywords lack cannot occur in them.
    static std::uint64_t byteBits(std::string_view text);

    bool operator==(const AppInfo& o) const {
        return path == o.path && name == o.name && fileName == o.fileName && created == o.created &&
               category == o.category;
    }
};

enum class SortOrder { custom, name, created, genre };

inline constexpr SortOrder allSortOrders[] = {SortOrder::custom, SortOrder::name, SortOrder::created,
                                              SortOrder::genre};

std::string_view storedString(SortOrder order);
SortOrder sortOrderFromStored(std::string_view stored);  // anything unknown is custom
std::string label(SortOrder order);

// Where a tile is shown; decides which drag and drop behaviours apply.
struct TileContext {
    enum class Kind { folder, main, flat, favorites, search };
    Kind kind = Kind::main;
    Uuid folderID;  // only meaningful for Kind::folder

    static TileContext inFolder(Uuid id) { return {Kind::folder, id}; }
    static TileContext of(Kind k) { return {k, Uuid()}; }

    bool operator==(const TileContext& o) const {
        return kind == o.kind && (kind != Kind::folder || folderID == o.folderID);
    }
};

enum class DropZone { center, edge };

namespace itemkey {
inline constexpr std::string_view appPrefix = "app:";
inline constexpr std::string_view folderPrefix = "folder:";
inline constexpr std::string_view gapPrefix = "gap:";

inline bool isApp(std::string_view key) { return key.starts_with(appPrefix); }
inline bool isFolder(std::string_view key) { return key.starts_with(folderPrefix); }
inline bool isGap(std::string_view key) { return key.starts_with(gapPrefix); }
std::string forApp(std::string_view path);
std::string forGap(const Uuid& id);
std::string forFolder(const Uuid& id);
// Parses a gap key ("gap:" and a UUID in either case).
std::optional<Uuid> gapUuid(std::string_view key);
}  // namespace itemkey

template <>
struct std::hash<AppFolder> {
    std::size_t operator()(const AppFolder& f) const noexcept;
};
template <>
struct std::hash<LaunchItem> {
    std::size_t operator()(const LaunchItem& item) const noexcept;
};
template <>
struct std::hash<AppInfo> {
    std::size_t operator()(const AppInfo& a) const noexcept;
};
