// Readings of names in Latin letters: kana through ICU, kanji through MeCab
// and the system's IPA dictionary, the long-vowel folding, and when a name
// is read again.
#include <gtest/gtest.h>

#include <chrono>

#include "TestSupport.h"
#include "formats/DesktopEntry.h"
#include "model/Readings.h"
#include "formats/base/Text.h"

using namespace testing_support;

namespace {

AppInfo app(const std::string& name, const std::string& path = "") {
    return AppInfo::make(path.empty() ? "/apps/" + name : path, name, name, std::nullopt, std::nullopt);
}

std::string readingOf(const std::string& name, const std::vector<std::string>& dictionaries = readings::defaultDictionaries()) {
    std::vector<AppInfo> apps{app(name)};
    readings::build(apps, {}, dictionaries);
    return apps.front().foldedReading;
}

std::string foldQuery(const std::string& q) { return readings::foldRomaji(text::foldForSearch(q)); }

}  // namespace

TEST(Readings, KanaAndKanjiNamesReadInFoldedRomaji) {
    struct Case {
        const char* name;
        const char* reading;
    };
    const Case cases[] = {
        {"ターミナル", "taminaru"},            // long vowel mark
        {"けいさんき", "keisanki"},            // hiragana
        {"計算機", "keisanki"},                // kanji through the dictionary
        {"辞書", "jisho"},
        {"写真", "shashin"},
        {"東京", "tokyo"},                     // トウキョウ: "ou" is a long o
        {"日本語入力", "nihongonyuryoku"},
        {"ｶﾞｲﾄﾞ", "gaido"},                    // half-width katakana
        {"ヴァイオリン", "vaiorin"},            // small kana joined to the one before
        {"ウェブブラウザー", "webuburauza"},
        {"トゥモロー", "tumoro"},
        {"キンエン", "kinen"},                 // ICU's "kin'en"
        {"ビューア・プラス", "byuapurasu"},     // middle dot
        {"LibreOffice 計算", "libreofficekeisan"},  // Latin words kept, spaces dropped
        {"ＧＩＭＰ画像エディタ", "gimpgazoedita"},
        {"Firefox", ""},                       // nothing to read
        {"Café", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(readingOf(c.name), c.reading) << c.name;
}

TEST(Readings, KanjiNamesAlsoReadInKanaFoldedLikeNames) {
    std::vector<AppInfo> apps{app("計算機"), app("写真ビューア"), app("LibreOffice 計算"), app("ターミナル"), app("Files")};
    readings::build(apps);
    const char* const kana[] = {"ケイサンキ", "シャシンビューア", "LibreOfficeケイサン", "", ""};
    for (std::size_t i = 0; i < apps.size(); ++i)
        EXPECT_EQ(apps[i].foldedKanaReading, text::foldForSearch(kana[i])) << apps[i].name;
}

TEST(Readings, LongVowelsCaseWidthAndSeparatorsFoldAlike) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"taminaru", {"tāminaru", "taaminaru", "ta-minaru", "TA-MINARU", "Tāminaru", "ｔａ－ｍｉｎａｒｕ", "ta minaru"}},
        {"tokyo", {"tōkyō", "toukyou", "tookyoo", "to-kyo-", "Tokyo"}},
        {"kinen", {"kin'en", "kinnen", "kin’en", "kinen"}},
        {"keisanki", {"keisanki", "KEISANKI", "kei-sanki", "ｋｅｉｓａｎｋｉ"}},
    };
    for (const auto& [folded, spellings] : groups)
        for (const std::string& s : spellings) EXPECT_EQ(foldQuery(s), folded) << s;
    // Folding a folded text changes nothing.
    EXPECT_EQ(readings::foldRomaji("taminaru"), "taminaru");
    EXPECT_EQ(foldQuery("-"), "");
}

TEST(Readings, KanaOrKanjiInAQuery) {
    for (const char* q : {"けい", "ケイ", "ｹｲ", "計", "ー", "keiサン"}) EXPECT_TRUE(readings::hasKanaOrKanji(q)) << q;
    for (const char* q : {"", "keisanki", "ＡＢＣ", "café", "ta-minaru", "Ω"}) EXPECT_FALSE(readings::hasKanaOrKanji(q)) << q;
}

TEST(Readings, WithoutADictionaryKanjiAreLeftUnreadAndTriedAgain) {
    std::vector<AppInfo> apps{app("計算機"), app("ターミナル"), app("写真ビューア")};
    readings::build(apps, {}, {"/nonexistent/dictionary"});
    EXPECT_EQ(apps[0].foldedReading.find("keisan"), std::string::npos);
    EXPECT_FALSE(apps[0].readingBuilt);
    EXPECT_EQ(apps[0].foldedKanaReading, "");
    EXPECT_EQ(apps[1].foldedReading, "taminaru");
    EXPECT_TRUE(apps[1].readingBuilt);
    // The kana of a mixed name are read all the same.
    EXPECT_NE(apps[2].foldedReading.find("byua"), std::string::npos);
    EXPECT_FALSE(apps[2].readingBuilt);

    // Once a dictionary opens, the unread ones are read; the others are left alone.
    apps[1].foldedReading = "kept";
    readings::build(apps);
    EXPECT_EQ(apps[0].foldedReading, "keisanki");
    EXPECT_EQ(apps[1].foldedReading, "kept");
    EXPECT_EQ(apps[2].foldedReading, "shashinbyua");
    EXPECT_EQ(apps[0].foldedKanaReading, text::foldForSearch("ケイサンキ"));
    for (const AppInfo& a : apps) EXPECT_TRUE(a.readingBuilt) << a.name;
}

TEST(Readings, AnUnchangedNameKeepsItsReadingAndAChangedOneIsReadAgain) {
    // The previous records carry readings no build would make, to tell lent from made.
    AppInfo same = app("計算機", "/apps/a"), renamed = app("辞書", "/apps/b"), unbuilt = app("端末", "/apps/c");
    same.foldedReading = "lent";
    same.foldedKanaReading = "lent kana";
    same.readingBuilt = true;
    renamed.foldedReading = "old";
    renamed.readingBuilt = true;
    unbuilt.foldedReading = "unbuilt";
    const std::unordered_map<std::string, AppInfo> previous = {
        {same.path, same}, {renamed.path, renamed}, {unbuilt.path, unbuilt}};

    std::vector<AppInfo> scanned{app("計算機", "/apps/a"), app("写真", "/apps/b"), app("端末", "/apps/c"),
                                 app("計算機", "/apps/d")};
    readings::build(scanned, previous);
    EXPECT_EQ(scanned[0].foldedReading, "lent");
    EXPECT_EQ(scanned[0].foldedKanaReading, "lent kana");
    EXPECT_EQ(scanned[1].foldedReading, "shashin");
    EXPECT_EQ(scanned[1].foldedKanaReading, text::foldForSearch("シャシン"));
    EXPECT_EQ(scanned[2].foldedReading, "tanmatsu");
    EXPECT_EQ(scanned[3].foldedReading, "keisanki");  // same name, another path
}

TEST(Readings, ReadElsewhereAndPutBackGivesWhatBuildGives) {
    AppInfo lent = app("計算機", "/apps/a");
    lent.foldedReading = "lent";
    lent.readingBuilt = true;
    const std::unordered_map<std::string, AppInfo> previous = {{lent.path, lent}};
    const std::vector<AppInfo> scanned{app("計算機", "/apps/a"), app("写真ビューア", "/apps/b"), app("Files", "/apps/c"),
                                       app("ターミナル", "/apps/d")};

    std::vector<AppInfo> direct = scanned;
    readings::build(direct, previous);
    std::vector<AppInfo> split = scanned;
    std::vector<AppInfo> pending = readings::takePending(split, previous);
    // Only the names still to be read leave; the rest are settled in place.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].path, "/apps/b");
    EXPECT_EQ(pending[1].path, "/apps/d");
    EXPECT_EQ(split[0].foldedReading, "lent");
    EXPECT_TRUE(split[2].readingBuilt);
    EXPECT_FALSE(split[1].readingBuilt);
    readings::build(pending);
    // A record renamed while its reading was made keeps its own.
    std::unordered_map<std::string, AppInfo> table{{"/apps/b", app("写真ビューア", "/apps/b")},
                                                   {"/apps/d", app("端末", "/apps/d")}};
    readings::apply(pending, split);
    readings::apply(pending, table);
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        EXPECT_EQ(split[i].foldedReading, direct[i].foldedReading) << scanned[i].name;
        EXPECT_EQ(split[i].foldedKanaReading, direct[i].foldedKanaReading) << scanned[i].name;
        EXPECT_EQ(split[i].readingBuilt, direct[i].readingBuilt) << scanned[i].name;
    }
    EXPECT_EQ(table.at("/apps/b").foldedReading, direct[1].foldedReading);
    EXPECT_TRUE(table.at("/apps/d").foldedReading.empty());
    EXPECT_FALSE(table.at("/apps/d").readingBuilt);
}

// Hostile names (tests/regressions/readings/, one name a file) and hostile
// desktop entries: readings and search terms are text and come quickly.
TEST(ReadingRegressions, HostileNamesAndEntriesGiveTextQuickly) {
    const fs::path root = fs::path(TILORA_SOURCE_DIR) / "tests" / "regressions";
    std::size_t files = 0;
    for (const auto& file : fs::directory_iterator(root / "readings")) {
        ++files;
        SCOPED_TRACE(file.path().string());
        const auto start = std::chrono::steady_clock::now();
        std::vector<AppInfo> apps{app(readFile(file.path()))};
        readings::build(apps);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        const std::string& reading = apps.front().foldedReading;
        EXPECT_TRUE(text::isValidUtf8(reading));
        EXPECT_EQ(readings::foldRomaji(reading), reading);
        EXPECT_LE(reading.size(), 8 * 1024u);
    }
    EXPECT_GT(files, 0u);
    for (const auto& file : fs::directory_iterator(root / "desktop_entry")) {
        SCOPED_TRACE(file.path().string());
        auto entry = desktop::parse(readFile(file.path()));
        if (!entry) continue;
        for (const std::string& term : desktop::searchTerms(*entry, "ja_JP")) EXPECT_TRUE(text::isValidUtf8(term));
    }
}
