#pragma once
// Readings of application names, so that a name in kana or kanji is found by
// typing its romaji, and a name in kanji by typing its reading in kana. Kana
// become romaji through ICU's transliterators; kanji are first read into
// kana by MeCab with the IPA dictionary, which is opened only while a batch
// is read and closed after.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/LaunchItem.h"

namespace readings {

// The folders where a UTF-8 IPA dictionary is looked for, in this order.
std::vector<std::string> defaultDictionaries();

// Fills foldedReading and foldedKanaReading of every record whose reading is not built yet. A
// record of previous with the same path and name lends its reading, so an
// unchanged application is read once. Where no dictionary opens, names with
// kanji keep the reading of their kana alone and are tried again next time.
void build(std::vector<AppInfo>& apps, const std::unordered_map<std::string, AppInfo>& previous = {},
           const std::vector<std::string>& dictionaries = defaultDictionaries());

// The cheap half of build(): lends readings from previous and settles the
// names without kana or kanji, and returns copies (path and name) of the
// records still to be read. build() on those copies, on any thread, then
// gives what build() on apps would have given; apply() puts it back.
std::vector<AppInfo> takePending(std::vector<AppInfo>& apps, const std::unordered_map<std::string, AppInfo>& previous);

// Copies the readings of read into the records of apps with the same path
// and name (a record renamed since keeps its own).
template <typename Records>
void apply(const std::vector<AppInfo>& read, Records& apps);

// The folding that makes long vowels written ā, aa, a- or ou, a doubled n
// and separators (space, hyphen, apostrophe, middle dot) compare equal.
// Applied to readings and to queries, after text::foldForSearch.
std::string foldRomaji(std::string_view folded);

// Whether s holds kana or kanji: such a query meets the readings in kana,
// not the ones in romaji.
bool hasKanaOrKanji(std::string_view s);

template <typename Records>
void apply(const std::vector<AppInfo>& read, Records& apps) {
    std::unordered_map<std::string_view, const AppInfo*> byPath;
    byPath.reserve(read.size());
    for (const AppInfo& r : read) byPath.emplace(r.path, &r);
    auto put = [&byPath](AppInfo& app) {
        auto it = byPath.find(app.path);
        if (it == byPath.end() || it->second->name != app.name) return;
        app.foldedReading = it->second->foldedReading;
        app.foldedKanaReading = it->second->foldedKanaReading;
        app.readingBuilt = it->second->readingBuilt;
    };
    for (auto& entry : apps) {
        if constexpr (requires { entry.second; }) put(entry.second);
        else put(entry);
    }
}

}  // namespace readings
