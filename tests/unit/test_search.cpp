// Search beyond the names: readings in romaji or kana as the third tier, what a desktop
// entry says about itself as the fourth, one page for the whole list; and
// the readings and keywords a reload gives desktop entries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "StoreSeed.h"
#include "StoreTestHelpers.h"
#include "TestSupport.h"
#include "model/Readings.h"

using namespace testing_support;
using namespace store_test;
using Names = std::vector<std::string>;

namespace {

AppInfo described(const std::string& name, const std::vector<std::string>& terms = {}) {
    AppInfo a = appNamed(name);
    a.setSearchTerms(terms);
    return a;
}

// The records with their readings built, as a reload leaves them.
std::unordered_map<std::string, AppInfo> catalogue(std::vector<AppInfo> infos) {
    readings::build(infos);
    return table(infos);
}

class Search : public ::testing::Test {
protected:
    Search() {
        f.make();
    }
    Names results(const std::string& query) {
        f.store->setQuery(query);
        return names(f.store->searchResults());
    }
    StoreFixture f;
};

}  // namespace

TEST_F(Search, NamesThenReadingsThenKeywordsEachPrefixFirstAndByName) {
    store_seed::install(f, catalogue({
        described("ターミナル", {"端末エミュレーター", "shell", "prompt", "Terminal"}),
        described("計算機", {"電卓", "calc", "arithmetic", "Calculator"}),
        described("辞書", {"Dictionary"}),
        described("写真", {"画像ビューアー", "photo", "Photos"}),
        described("とうきょう案内"),
        described("ミナミ"),
        described("ハッピータイマー"),
        described("けいさんドリル"),
        described("Abacus", {"ケイサン"}),
        described("カメラ"),
        described("ｽｸﾘｰﾝｼｮｯﾄ"),
        described("メモ帳"),
        described("Firefox ESR", {"ウェブブラウザー", "Internet", "WWW", "Browser", "Web", "Firefox ESR"}),
        described("Epiphany", {"Web Browser", "web"}),
        described("Text Editor", {"テキストエディター", "editor", "text", "Text Editor"}),
        described("Keisan Pro"),
        described("Calcium"),
        described("Shellcheck"),
    }));
    store_seed::hidden(*f.store, std::set<std::string>{pathOf("ハッピータイマー")});

    struct Case {
        const char* query;
        Names expected;
    };
    const Case cases[] = {
        // Romaji of katakana, the long vowel written three ways, mixed case, full width.
        {"taminaru", {"ターミナル"}},
        {"ta-minaru", {"ターミナル"}},
        {"taaminaru", {"ターミナル"}},
        {"TĀMINARU", {"ターミナル"}},
        {"TaaMinaru", {"ターミナル"}},
        {"ｔａ－ｍｉｎａｒｕ", {"ターミナル"}},
        // Kanji, and hiragana with kanji ("ou" is a long o too).
        {"keisanki", {"計算機"}},
        {"jisho", {"辞書"}},
        {"tokyo", {"とうきょう案内"}},
        {"toukyou", {"とうきょう案内"}},
        {"tōkyō", {"とうきょう案内"}},
        {"annai", {"とうきょう案内"}},
        // Name matches come first, then reading prefix, then reading containment.
        {"KeiSan", {"Keisan Pro", "けいさんドリル", "計算機"}},
        {"sanki", {"計算機"}},
        {"mina", {"ミナミ", "ターミナル"}},
        {"shin", {"写真"}},
        // Keywords, generic names and the untranslated name: prefix before containment.
        {"calc", {"Calcium", "計算機"}},
        {"browser", {"Firefox ESR", "Epiphany"}},
        {"web", {"Epiphany", "Firefox ESR"}},
        {"terminal", {"ターミナル"}},
        {"photo", {"写真"}},
        {"shell", {"Shellcheck", "ターミナル"}},
        {"電卓", {"計算機"}},
        {"ビューア", {"写真"}},
        // A match in two tiers appears once, in the first.
        {"editor", {"Text Editor"}},
        {"text", {"Text Editor"}},
        // Kana queries: hiragana, katakana and half width are one, in names
        // and in the readings in kana of kanji names; the same tiers.
        {"ターミ", {"ターミナル"}},
        {"たーみなる", {"ターミナル"}},
        {"かめら", {"カメラ"}},
        {"ｶﾒﾗ", {"カメラ"}},
        {"すくりーん", {"ｽｸﾘｰﾝｼｮｯﾄ"}},
        {"けいさんき", {"計算機"}},
        {"ケイサンキ", {"計算機"}},
        {"ｹｲｻﾝｷ", {"計算機"}},
        {"しゃしん", {"写真"}},
        {"しやしん", {}},  // a large ya is not the small one
        {"めもちょう", {"メモ帳"}},
        {"ちょう", {"メモ帳"}},
        {"あんない", {"とうきょう案内"}},
        {"とうきょう", {"とうきょう案内"}},
        {"けいさん", {"けいさんドリル", "計算機", "Abacus"}},  // name, reading, keyword
        {"さん", {"けいさんドリル", "計算機", "Abacus"}},
        {"みな", {"ミナミ", "ターミナル"}},
        {"はっぴー", {}},
        // A kanji query meets names and keywords, never a reading.
        {"計算", {"計算機"}},
        // Hidden applications are found in no tier; separators alone find nothing.
        {"happi", {}},
        {"-", {}},
        {"zzz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(results(c.query), c.expected) << c.query;
}

TEST_F(Search, OnePageHoldsTheWholeList) {
    std::vector<AppInfo> infos;
    for (int i = 10; i < 30; ++i) infos.push_back(described("Tool " + std::to_string(i)));
    for (int i = 10; i < 30; ++i) infos.push_back(described("Pad " + std::to_string(i), {"Toolkit"}));
    store_seed::install(f, catalogue(infos));
    Names expected;
    for (int i = 10; i < 30; ++i) expected.push_back("Tool " + std::to_string(i));
    for (int i = 10; i < 25; ++i) expected.push_back("Pad " + std::to_string(i));
    EXPECT_EQ(results("tool"), expected);
}

TEST(SearchReload, DesktopEntriesAreFoundByReadingKeywordsAndEnglishNameAndNothingIsStored) {
    ScopedVariable locale("LC_ALL", "ja_JP.UTF-8");
    StoreFixture f;
    const fs::path entries = f.dir / "applications";
    writeFile(entries / "calc.desktop", "[Desktop Entry]\nType=Application\nExec=true\n"
                                        "Name=Calculator\nName[ja]=計算機\n"
                                        "GenericName=Calculator\nGenericName[ja]=電卓\n"
                                        "Keywords=calculation;arithmetic;\nKeywords[ja]=算数;sansu;\n");
    writeFile(entries / "web.desktop", "[Desktop Entry]\nType=Application\nExec=true\n"
                                       "Name=Web\nGenericName=Web Browser\nKeywords=internet;\n");
    f.roots = {{entries.string(), 0, ScanRoot::Kind::desktopEntries}};
    LauncherStore& store = f.make();
    store.reload();
    // The reading is made on a worker thread; the first search waits for it.
    EXPECT_TRUE(store.readingsPending());

    const std::pair<const char*, Names> cases[] = {
        {"keisanki", {"計算機"}},
        {"calculator", {"計算機"}},  // the untranslated name
        {"電卓", {"計算機"}},         // the generic name in the user's language
        {"sansu", {"計算機"}},        // the keywords in the user's language...
        {"arithmetic", {}},          // ...instead of the untranslated ones
        {"browser", {"Web"}},
        {"internet", {"Web"}},
    };
    for (const auto& [query, expected] : cases) {
        store.setQuery(query);
        EXPECT_EQ(names(store.searchResults()), expected) << query;
    }

    // Derived data: a reload keeps it, the layout file never holds it.
    store.reload();
    EXPECT_EQ(store.apps().at((entries / "calc.desktop").string()).foldedReading, "keisanki");
    const std::string layout = readFile(*f.layoutFile);
    ASSERT_NE(layout.find("calc.desktop"), std::string::npos);
    for (const char* derived : {"keisanki", "電卓", "sansu", "calculator", "browser"})
        EXPECT_EQ(layout.find(derived), std::string::npos) << derived;
}

TEST(SearchReload, AReloadDuringASearchMeetsTheNewNamesReadingsAtOnce) {
    ScopedVariable locale("LC_ALL", "ja_JP.UTF-8");
    StoreFixture f;
    const fs::path entries = f.dir / "applications";
    writeFile(entries / "web.desktop", "[Desktop Entry]\nType=Application\nExec=true\nName=Web\n");
    f.roots = {{entries.string(), 0, ScanRoot::Kind::desktopEntries}};
    LauncherStore& store = f.make();
    store.reload();
    store.setQuery("keisanki");
    EXPECT_TRUE(store.searchResults().empty());

    // Installed while the search stands: the reload's readings are in place
    // before anything reads the results.
    writeFile(entries / "calc.desktop", "[Desktop Entry]\nType=Application\nExec=true\nName=Calculator\n"
                                        "Name[ja]=計算機\n");
    store.reload();
    EXPECT_FALSE(store.readingsPending());
    EXPECT_EQ(names(store.searchResults()), Names{"計算機"});
}
