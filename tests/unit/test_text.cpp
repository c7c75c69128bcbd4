// Localised comparison and search folding.
#include <gtest/gtest.h>

#include <vector>

#include "formats/base/Text.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(LocalizedStandardCompare, OrdersLikeAFileBrowser) {
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    const Row rows[] = {
        {"Item 2", "Item 10", -1},   // digit runs compare as numbers
        {"Item 10", "Item 9", 1},
        {"file1", "file02", -1},
        {"apple", "Banana", -1},     // case does not decide the order...
        {"Zebra", "apple", 1},
        {"safari", "Safari", 0},     // ...nor equality
        {"TextEdit", "textedit", 0},
        {"Cafe", "Café", -1},        // accents still count
        {"", "a", -1},
        {"あいう", "あいう", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        EXPECT_EQ(sign(text::localizedStandardCompare(row.a, row.b)), row.expected);
        EXPECT_EQ(sign(text::localizedStandardCompare(row.b, row.a)), -row.expected);
        // The precomputed sort key orders the same way.
        EXPECT_EQ(sign(text::sortKey(row.a).compare(text::sortKey(row.b))), row.expected);
    }
}

TEST(FoldForSearch, IgnoresCaseDiacriticsAndWidth) {
    struct Row {
        const char* input;
        const char* folded;
    };
    const Row rows[] = {
        {"Safari", "safari"},
        {"CAFÉ", "cafe"},
        {"Ångström Naïve", "angstrom naive"},
        {"ＡＢＣ１２３", "abc123"},         // full-width letters and digits
        {"Straße", "strasse"},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(text::foldForSearch(row.input), row.folded) << row.input;

    // Half-width katakana meet their full-width forms, voicing marks included.
    EXPECT_EQ(text::foldForSearch("ﾃｷｽﾄ"), text::foldForSearch("テキスト"));
    EXPECT_EQ(text::foldForSearch("ｶﾞｲﾄﾞ"), text::foldForSearch("ガイド"));
    // Voicing marks are combining marks like accents: they are dropped too.
    EXPECT_EQ(text::foldForSearch("ガイド"), text::foldForSearch("カイト"));
    EXPECT_EQ(text::foldForSearch("パン"), text::foldForSearch("ハン"));
}

TEST(FoldForSearch, HiraganaKatakanaAndHalfWidthAreOne) {
    // Each group folds to one text.
    const std::vector<std::vector<const char*>> groups = {
        {"かめら", "カメラ", "ｶﾒﾗ", "かメら"},
        {"たーみなる", "ターミナル", "ﾀｰﾐﾅﾙ"},                 // the long-vowel mark, full and half width
        {"しゃしん", "シャシン", "ｼｬｼﾝ"},                     // small kana
        {"すくりーんしょっと", "スクリーンショット", "ｽｸﾘｰﾝｼｮｯﾄ"},
        {"ゔぁいおりん", "ヴァイオリン", "ｳﾞｧｲｵﾘﾝ"},          // voiced, then voicing dropped as before
        {"ゕゖ", "ヵヶ"},
        {"いすゞ", "イスヾ"},                                // iteration marks
        {"メモ帳", "めも帳"},                                // kanji left as they are
    };
    for (const auto& group : groups)
        for (const char* spelling : group)
            EXPECT_EQ(text::foldForSearch(spelling), text::foldForSearch(group.front())) << spelling;
    EXPECT_EQ(text::foldForSearch("けいさんき"), "ケイサンキ");
    // What a reading needs stays apart: small from large kana, a long vowel from none.
    const std::pair<const char*, const char*> apart[] = {
        {"しゃしん", "しやしん"}, {"ｼｬｼﾝ", "シヤシン"}, {"たーみなる", "たみなる"}, {"きって", "きつて"}};
    for (const auto& [a, b] : apart) EXPECT_NE(text::foldForSearch(a), text::foldForSearch(b)) << a << " " << b;
}

TEST(Utf8, ValidityCheck) {
    for (const char* ok : {"", "plain", "日本語", "\xF0\x9F\x98\x80", "caf\xC3\xA9"})
        EXPECT_TRUE(text::isValidUtf8(ok)) << ok;
    for (const char* bad : {"\xFF", "caf\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xE3\x81", "a\x80z", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(text::isValidUtf8(bad));
}

}  // namespace
