// The translation tables: which language a locale asks for, reading .mo
// files (whole, damaged, either byte order), and what localized() shows.
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "formats/base/Files.h"
#include "formats/base/Text.h"
#include "formats/base/Translations.h"

using namespace testing_support;

namespace {

// A .mo file as msgfmt writes it (no hash table), in either byte order.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false) {
    // The bytes run in a fixed order: a 28-byte header of seven words, a table of key lengths and
    // offsets, the same for the texts, then the strings. The damaged files further down are made
    // by changing bytes at fixed positions, so they depend on this order.
    std::string out;
    auto put = [&](std::uint32_t w) {
        // Big-endian sends the top byte first, with shifts of 24, 16, 8 and 0; little-endian takes
        // them the other way round.
        for (int i = 0; i < 4; ++i) out += static_cast<char>((w >> (bigEndian ? 8 * (3 - i) : 8 * i)) & 0xff);
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28, translated = originals + 8 * n;
    // Offsets count from the start of the file, not of the pool: with three entries the tables
    // begin at 28 and 52, the strings at 76.
    std::uint32_t strings = translated + 8 * n;
    put(0x950412de); put(0); put(n); put(originals); put(translated); put(0); put(0);
    std::string pool;
    std::vector<std::uint32_t> keyAt, textAt;
    // The offset is taken before the key is appended, while the pool's size is still the key's
    // start. A NUL follows the key, but the stored length leaves it out.
    for (const auto& [key, text] : entries) { keyAt.push_back(strings + static_cast<std::uint32_t>(pool.size())); pool += key + '\0'; }
    for (const auto& [key, text] : entries) { textAt.push_back(strings + static_cast<std::uint32_t>(pool.size())); pool += text + '\0'; }
    for (std::uint32_t i = 0; i < n; ++i) { put(static_cast<std::uint32_t>(entries[i].first.size())); put(keyAt[i]); }
    for (std::uint32_t i = 0; i < n; ++i) { put(static_cast<std::uint32_t>(entries[i].second.size())); put(textAt[i]); }
    return out + pool;
}

const std::vector<std::pair<std::string, std::string>> english = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"検索", "Search"}, {"フォルダ", "Folder"}};

// Restores the identity after a test that sets a table.
struct TableGuard {
    // Runs even when an ASSERT leaves the test early, so the table cannot leak into later tests of
    // the same process.
    ~TableGuard() { translations::use({}); }
};

std::vector<std::string> languagesFor(std::map<std::string, std::string> env) {
    // Answers as getenv does, with null for an unset variable. The pointers lead into env, this
    // function's own copy, so they hold until it returns.
    return translations::languages([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

}  // namespace

TEST(Translations, LanguagesFollowTheLocaleVariablesInGettextsOrder) {
    using L = std::vector<std::string>;
    // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE goes in front of the locale so chosen,
    // and a name with a region is followed by the bare language. Japanese ends the list, since the
    // texts are already written in it: "de::ja" with en_US skips the empty item, keeps de, stops
    // at ja and never reaches en_US.
    const std::vector<std::pair<std::map<std::string, std::string>, L>> cases = {
        {{}, {}},
        {{{"LANG", "C"}}, {}},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, {}},            // C ignores LANGUAGE, as gettext does
        {{{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}}, {}},
        {{{"LANG", "en_GB.UTF-8"}}, {"en_GB", "en"}},
        {{{"LANG", "de_DE.UTF-8@euro"}}, {"de_DE", "de"}},
        {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, {"en_US", "en"}},
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, {}},
        {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "pt_BR:en"}}, {"pt_BR", "pt", "en", "fr_FR", "fr"}},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, {}},  // Japanese first: the texts as written
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de::ja"}}, {"de"}},
    };
    for (const auto& [env, expected] : cases) {
        std::string described;
        for (const auto& [k, v] : env) described += k + "=" + v + " ";
        EXPECT_EQ(languagesFor(env), expected) << described;
    }
}

TEST(Translations, ReadsMoFilesInEitherByteOrderAndRejectsDamagedOnes) {
    for (bool big : {false, true}) {
        auto table = translations::parseMo(moFile(english, big));
        ASSERT_TRUE(table) << big;
        EXPECT_EQ(table->size(), 2u);  // the header is not an entry
        EXPECT_EQ(table->at("検索"), "Search");
    }
    const std::string whole = moFile(english);
    std::string badMagic = whole;
    badMagic[0] = 'x';
    std::string farOffset = whole;
    // The key table starts at byte 28 with a length, so bytes 32 to 35 hold the first offset, low
    // byte first. Changing the last one turns 76 into 0x7f00004c. That key is empty, so its offset
    // must be checked even for a length of zero.
    farOffset[35] = '\x7f';  // the first key's offset points past the end
    std::string hugeCount = whole;
    // The count fills bytes 8 to 11; its high byte makes 3 into 0x7f000003, far more entries than
    // the file has room for.
    hugeCount[11] = '\x7f';
    // Twenty bytes end inside the header, and dropping three from the end takes the last text's
    // NUL and two of its letters.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""}, {"header only", whole.substr(0, 20)}, {"cut short", whole.substr(0, whole.size() - 3)},
        {"bad magic", badMagic}, {"offset past the end", farOffset}, {"count past the end", hugeCount}};
    for (const auto& [what, bytes] : damaged) EXPECT_FALSE(translations::parseMo(bytes)) << what;
}

TEST(Translations, LocalizedShowsTheTableOfTheUsersLanguageElseTheJapanese) {
    TableGuard guard;
    TempDir dir;
    // An ASSERT in here leaves just the lambda, not the test, and needs it to return void.
    auto tableFor = [&](const std::string& lang, const std::string& bytes) {
        fs::create_directories(dir / (lang + "/LC_MESSAGES"));
        ASSERT_FALSE(files::writeAtomically(dir / (lang + "/LC_MESSAGES/tilora.mo"), bytes));
    };
    tableFor("en", moFile(english));
    // The right little-endian magic, then plain text: 16 bytes, shorter than the header. The file
    // is found but cannot be parsed, which has to be told apart from a language without a file.
    tableFor("fr", "\xde\x12\x04\x95 not a table");
    struct Case {
        std::map<std::string, std::string> env;
        std::string search, folder;
        bool problem;
    };
    const std::vector<Case> cases = {
        {{{"LANG", "ja_JP.UTF-8"}}, "検索", "フォルダ", false},
        {{{"LANG", "C"}}, "検索", "フォルダ", false},
        {{{"LANG", "en_US.UTF-8"}}, "Search", "Folder", false},
        {{{"LANG", "de_DE.UTF-8"}}, "検索", "フォルダ", false},        // no table
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:en"}}, "Search", "Folder", false},
        {{{"LANG", "fr_FR.UTF-8"}}, "検索", "フォルダ", true},          // a damaged table
    };
    for (const auto& c : cases) {
        std::string problem;
        // Each case replaces the table of the one before. A missing de table is passed over
        // without a problem, so "de:en" goes on to the English one.
        translations::use(translations::load(dir.path(), languagesFor(c.env), &problem));
        // The map is sorted and LANG comes before LANGUAGE, so this is the value of LANG.
        const std::string described = c.env.begin()->second;
        EXPECT_EQ(text::localized("検索"), c.search) << described;
        EXPECT_EQ(text::localized("フォルダ"), c.folder) << described;
        EXPECT_EQ(text::localized("表にない"), "表にない") << described;
        EXPECT_EQ(!problem.empty(), c.problem) << described;
    }
}

TEST(Translations, TheTablesLieInTheShareFolderOfTheLaunchersPrefix) {
    // The file name and two folders, tilora and libexec, come off to give the prefix; share/locale
    // is then added to it.
    EXPECT_EQ(translations::localeDirFor("/usr/libexec/tilora/tilora"), fs::path("/usr/share/locale"));
    EXPECT_EQ(translations::localeDirFor("/home/u/build/libexec/tilora/tilora"), fs::path("/home/u/build/share/locale"));
    // As the tilora command in bin/ names the launcher beside it.
    EXPECT_EQ(translations::localeDirFor("/opt/t/bin/../libexec/tilora/tilora"), fs::path("/opt/t/share/locale"));
}

TEST(Translations, PatternsTakeTheirValuesWhereverTheTranslationPlacesThem) {
    struct Case {
        const char* pattern;
        const char* first;
        const char* second;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"バージョン %1 (%2)", "0.1.0", "218", "バージョン 0.1.0 (218)"},
        {"%2 then %1", "a", "b", "b then a"},           // a language's own order
        {"%1: %2", "100%2", "x", "100%2: x"},           // a value's own "%2" is kept
        {"%1 %1 %3 %", "a", "b", "a a %3 %"},           // every %1; nothing else is touched
    };
    // The pattern has to be read in one pass. Replacing %1 and then %2 over the whole text would
    // turn "100%2: x" into "100x: x".
    for (const auto& c : cases) EXPECT_EQ(text::filledIn(c.pattern, c.first, c.second), c.expected) << c.pattern;
}
