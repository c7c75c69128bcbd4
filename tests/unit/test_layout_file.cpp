// The layout file: its exact written form, round trips, and which inputs
// reject the whole file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/LayoutFile.h"

namespace {

// Checks encodeLayout and decodeLayout as conversions between a layout and text, with no file on
// disk. The encoding tests compare the written text with an exact literal, then send awkward
// strings and broken bytes through the writer and read them back with decoded(). The decoding
// tests go from differing texts that must give the same layout to texts that must give a
// LayoutDecodeError instead of a partial layout. The literal and the accepted texts both spell out
// exampleItems(), so a change to that layout or to these two ids has to be made in them too.
const char* const folderId = "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F";
const char* const gapId = "0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0";

// For ids the tests write themselves: value() takes for granted that the text parsed, so malformed
// ids are tested through decodeLayout instead.
Uuid uuid(const char* text) { return Uuid::parse(text).value(); }

// Unwraps a result that must be a layout. ADD_FAILURE does not stop the test, so after a rejection
// the caller goes on with an empty layout and its own comparisons may fail too; the message with
// the reader's reason is the one to read first.
SavedLayout decoded(const std::string& json) {
    auto result = decodeLayout(json);
    if (auto* err = std::get_if<LayoutDecodeError>(&result)) {
        ADD_FAILURE() << "rejected: " << err->message << "\n" << json;
        return {};
    }
    return std::get<SavedLayout>(result);
}

// The small layout used throughout: one application, one folder, one gap,
// one hidden application and one favourite.
std::vector<LaunchItem> exampleItems() {
    return {
        LaunchItem::app("/Applications/Editor.app"),
        LaunchItem::folder(AppFolder{uuid(folderId),
                                     "その他",
                                     {"/System/Applications/Utilities/Console.app",
                                      "/System/Applications/Utilities/Terminal.app"}}),
        LaunchItem::gap(uuid(gapId)),
    };
}

TEST(LayoutFileEncode, WritesTheExampleInThePlatformPrettyForm) {
    std::string out = encodeLayout(exampleItems(), {"/Applications/Viewer.app"}, {"/Applications/Editor.app"});
    // In a raw string the backslash stands for itself, so \/ here is two characters of the file.
    // The blanks on both sides of each colon, the two-space indent and the member order are part
    // of the comparison.
    const std::string expected = R"({
  "items" : [
    {
      "app" : {
        "_0" : "\/Applications\/Editor.app"
      }
    },
    {
      "folder" : {
        "_0" : {
          "id" : "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F",
          "name" : "その他",
          "apps" : [
            "\/System\/Applications\/Utilities\/Console.app",
            "\/System\/Applications\/Utilities\/Terminal.app"
          ]
        }
      }
    },
    {
      "gap" : {
        "_0" : "0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0"
      }
    }
  ],
  "hidden" : [
    "\/Applications\/Viewer.app"
  ],
  "favorites" : [
    "\/Applications\/Editor.app"
  ]
})";
    // A single final newline is allowed; nothing else may differ.
    if (out.ends_with('\n')) out.pop_back();
    EXPECT_EQ(out, expected);
}

// The set compares strings as unsigned bytes, and byte order in UTF-8 is code point order, so
// hidden already iterates as expected: B (42), a (61), b (62), then the lead bytes C3, EF and F0.
// Comparing UTF-16 units would put U+1F600 first of the last two, because its leading unit D83D is
// below FF21.
TEST(LayoutFileEncode, HiddenIsSortedByCodePointWhileItemsAndFavoritesKeepTheirOrder) {
    // U+FF21 sorts before U+1F600 by code point, after it by UTF-16 unit.
    std::set<std::string> hidden = {"/b.app", "/\xF0\x9F\x98\x80.app", "/B.app", "/\xEF\xBC\xA1.app", "/a.app",
                                    "/\xC3\xA9.app"};
    // Neither list is in sorted order, so a writer that sorted them as it does hidden would fail
    // the comparisons below.
    std::vector<LaunchItem> items = {LaunchItem::app("/z.app"), LaunchItem::app("/a.app"), LaunchItem::app("/m.app")};
    // To the file a favourite is plain text. The gap key names no gap among these items and still
    // has to come back.
    std::vector<std::string> favorites = {"/z.app", std::string("gap:") + gapId, "/a.app"};

    SavedLayout back = decoded(encodeLayout(items, hidden, favorites));
    EXPECT_EQ(back.hidden, (std::vector<std::string>{"/B.app", "/a.app", "/b.app", "/\xC3\xA9.app",
                                                     "/\xEF\xBC\xA1.app", "/\xF0\x9F\x98\x80.app"}));
    EXPECT_EQ(back.items, items);
    EXPECT_EQ(back.favorites, favorites);
}

TEST(LayoutFileEncode, RoundTripsAwkwardStrings) {
    // The blank after \x07 is needed: a hex escape takes in as many hex digits as follow, so a c
    // directly behind it would become part of the number.
    const std::string path = "/Apps/quote\" back\\slash tab\t nl\n bell\x07 colon: 日本語 \xF0\x9F\x98\x80.app";
    // The same path goes through an app item, a folder's apps, hidden and favourites, so each
    // place that writes a path has to escape it. The folder with an empty name and no apps must
    // survive as well, since the reader rejects a folder where those members are missing.
    std::vector<LaunchItem> items = {
        LaunchItem::app(path),
        LaunchItem::folder(AppFolder{Uuid::random(), "名前 \"引用\" / \\", {path, "/b.app"}}),
        LaunchItem::folder(AppFolder{Uuid::random(), "", {}}),
        LaunchItem::gap(Uuid::random()),
    };
    std::string json = encodeLayout(items, {path}, {path});
    // pos - 1 cannot wrap: the text opens with a brace, so no slash stands at index 0.
    for (auto pos = json.find('/'); pos != std::string::npos; pos = json.find('/', pos + 1))
        ASSERT_EQ(json[pos - 1], '\\') << "unescaped '/' at " << pos;
    // The pretty form indents with spaces, so a raw tab could only have come out of the path or
    // the name.
    EXPECT_EQ(json.find('\t'), std::string::npos) << "control characters are escaped";

    SavedLayout back = decoded(json);
    EXPECT_EQ(back.items, items);
    EXPECT_EQ(back.hidden, std::vector<std::string>{path});
    EXPECT_EQ(back.favorites, std::vector<std::string>{path});
}

// Whatever bytes reach the writer, the file reads back: each sequence that is
// not UTF-8 is written as U+FFFD, the rest as it was.
TEST(LayoutFileEncode, BytesThatAreNotUtf8NeverMakeAnUnreadableFile) {
    // The first three rows show how many marks a bad run gives. A lone E9 gives one, E3 81 is the
    // cut-off start of a three-byte sequence and gives one for both bytes, and FF FE gives two
    // because neither byte can start a sequence. The last row is valid and must stay unchanged.
    const struct {
        std::string given, written;
    } cases[] = {
        {"/caf\xe9/share/applications/a.desktop", "/caf\xEF\xBF\xBD/share/applications/a.desktop"},
        {"/half\xE3\x81.app", "/half\xEF\xBF\xBD.app"},
        {"/two\xFF\xFE.app", "/two\xEF\xBF\xBD\xEF\xBF\xBD.app"},
        {"/caf\xC3\xA9/ok.app", "/caf\xC3\xA9/ok.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Kept in a variable because the expected folder below must carry the same id as the
        // written one.
        const Uuid id = Uuid::random();
        const std::string json = encodeLayout({LaunchItem::app(c.given), LaunchItem::folder(AppFolder{id, c.given, {c.given}})},
                                              {c.given}, {c.given});
        SavedLayout back = decoded(json);
        EXPECT_EQ(back.items, (std::vector<LaunchItem>{LaunchItem::app(c.written),
                                                       LaunchItem::folder(AppFolder{id, c.written, {c.written}})}));
        EXPECT_EQ(back.hidden, std::vector<std::string>{c.written});
        EXPECT_EQ(back.favorites, std::vector<std::string>{c.written});
    }
}

TEST(LayoutFileEncode, EmptyLayoutStillWritesAllThreeArrays) {
    // Parsed with the JSON library and not with decodeLayout, which takes a missing favorites
    // member as an empty list and so could not show that it was left out.
    auto json = nlohmann::json::parse(encodeLayout({}, {}, {}));
    for (const char* member : {"items", "hidden", "favorites"}) {
        // Checked before the lookup, because operator[] on a non-const json object inserts a null
        // for a missing key.
        ASSERT_TRUE(json.contains(member)) << member;
        EXPECT_EQ(json[member], nlohmann::json::array()) << member;
    }
}

TEST(LayoutFileDecode, AcceptsOtherSpellingsOfTheSameLayout) {
    const std::vector<LaunchItem> items = exampleItems();
    struct Case {
        const char* what;
        std::string json;
    };
    const Case cases[] = {
        {"compact, unescaped slashes",
         R"({"items":[{"app":{"_0":"/Applications/Editor.app"}},{"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"その他","apps":["/System/Applications/Utilities/Console.app","/System/Applications/Utilities/Terminal.app"]}}},{"gap":{"_0":"0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0"}}],"hidden":["/Applications/Viewer.app"],"favorites":["/Applications/Editor.app"]})"},
        {"members in another order, tabs and CRLF, lower-case UUIDs, mixed escaping",
         "\r\n{\t\"favorites\" :[\"\\/Applications/Editor.app\"],\r\n\"hidden\":[ \"/Applications\\/Viewer.app\" ],"
         "\"items\":[ {\"app\":{\"_0\":\"\\/Applications\\/Editor.app\"}},"
         "{\"folder\":{\"_0\":{\"apps\":[\"/System/Applications/Utilities/Console.app\","
         "\"/System/Applications/Utilities/Terminal.app\"],\"name\":\"\\u305d\\u306e\\u4ed6\","
         "\"id\":\"6b1f2c3d-1e2f-4a5b-8c9d-0a1b2c3d4e5f\"}}},"
         "{\"gap\":{\"_0\":\"0f1e2d3c-4b5a-49c8-87d6-a5b4c3d2e1f0\"}}]}\n\n"},
        {"unknown members at every level",
         R"({"version":3,"items":[{"app":{"_0":"/Applications/Editor.app","_1":true},"note":"x"},{"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"その他","colour":"red","apps":["/System/Applications/Utilities/Console.app","/System/Applications/Utilities/Terminal.app"]}}},{"gap":{"_0":"0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0"},"extra":[1,2]}],"hidden":["/Applications/Viewer.app"],"favorites":["/Applications/Editor.app"],"other":{"a":null}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SavedLayout got = decoded(c.json);
        EXPECT_EQ(got.items, items);
        EXPECT_EQ(got.hidden, std::vector<std::string>{"/Applications/Viewer.app"});
        EXPECT_EQ(got.favorites, std::vector<std::string>{"/Applications/Editor.app"});
    }
}

TEST(LayoutFileDecode, MissingFavoritesMeansNone) {
    // Of the three top-level members favorites alone may be absent; the rejection table below has
    // a row for a missing items and one for a missing hidden.
    SavedLayout got = decoded(R"({"items":[{"app":{"_0":"/A.app"}}],"hidden":[]})");
    EXPECT_EQ(got.items, std::vector<LaunchItem>{LaunchItem::app("/A.app")});
    EXPECT_TRUE(got.favorites.empty());
}

TEST(LayoutFileDecode, RejectsTheWholeFileOnAnyError) {
    const std::string okFolder = R"({"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"n","apps":[]})";
    // Puts a valid app in front of the item under test, so a reader that returned what it had read
    // so far would yield a layout and fail the row.
    auto withItem = [](const std::string& item) { return R"({"items":[{"app":{"_0":"/A.app"}},)" + item + R"(],"hidden":[]})"; };
    struct Case {
        const char* what;
        std::string json;
    };
    // The frame of the table is itself a valid file.
    EXPECT_EQ(decoded(withItem(R"({"folder":{"_0":)" + okFolder + "}}")).items.size(), 2u);

    // Absent and null are different things: favorites may be left out, but a null inside it, or
    // null for items or hidden, is an error. The two UTF-8 rows are why the writer replaces bad
    // bytes: left as they were, they would make its own file unreadable. The last row checks that
    // a good item after a bad one does not win the file back.
    const Case cases[] = {
        {"empty input", ""},
        {"not JSON", "items: []"},
        {"truncated", R"({"items":[],"hidden":[)"},
        {"trailing garbage", R"({"items":[],"hidden":[]} x)"},
        {"top level is an array", R"([{"items":[],"hidden":[]}])"},
        {"top level is a string", R"("layout")"},
        {"top level is null", "null"},
        {"items missing", R"({"hidden":[]})"},
        {"hidden missing", R"({"items":[]})"},
        {"items is an object", R"({"items":{},"hidden":[]})"},
        {"items is null", R"({"items":null,"hidden":[]})"},
        {"hidden is a string", R"({"items":[],"hidden":"/A.app"})"},
        {"hidden holds a number", R"({"items":[],"hidden":["/A.app",1]})"},
        {"hidden is null", R"({"items":[],"hidden":null})"},
        {"favorites is a string", R"({"items":[],"hidden":[],"favorites":"/A.app"})"},
        {"favorites holds null", R"({"items":[],"hidden":[],"favorites":[null]})"},
        {"item is a string", withItem(R"("/B.app")")},
        {"case value is not an object", withItem(R"({"app":"/B.app"})")},
        {"payload missing", withItem(R"({"app":{}})")},
        {"app payload is a number", withItem(R"({"app":{"_0":5}})")},
        {"gap UUID invalid", withItem(R"({"gap":{"_0":"not-a-uuid"}})")},
        {"gap UUID one digit short", withItem(R"({"gap":{"_0":"0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F"}})")},
        {"gap UUID is a number", withItem(R"({"gap":{"_0":12}})")},
        {"folder payload is an array", withItem(R"({"folder":{"_0":[]}})")},
        {"folder id missing", withItem(R"({"folder":{"_0":{"name":"n","apps":[]}}})")},
        {"folder name missing", withItem(R"({"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","apps":[]}}})")},
        {"folder apps missing", withItem(R"({"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"n"}}})")},
        {"folder id invalid", withItem(R"({"folder":{"_0":{"id":"6B1F2C3D","name":"n","apps":[]}}})")},
        {"folder name is a number", withItem(R"({"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":1,"apps":[]}}})")},
        {"folder apps hold an object", withItem(R"({"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"n","apps":[{}]}}})")},
        {"invalid UTF-8 in a string", "{\"items\":[],\"hidden\":[\"/\xFF.app\"]}"},
        {"truncated UTF-8 sequence", "{\"items\":[],\"hidden\":[\"/\xE3\x81.app\"]}"},
        {"valid folder after a bad item", withItem(R"({"gap":{"_0":"x"}},{"folder":{"_0":)" + okFolder + "}}")},
    };
    for (const auto& c : cases) {
        auto result = decodeLayout(c.json);
        EXPECT_TRUE(std::holds_alternative<LayoutDecodeError>(result)) << c.what << "\n" << c.json;
    }
}

TEST(LayoutFileDecode, ItemWithoutExactlyOneCaseMemberFailsWithTheCaseCountMessage) {
    // The first two items have no case member, since an unknown name such as other is not counted,
    // and the last two have two. An unknown member beside one case member is accepted, as the test
    // of other spellings shows.
    const char* const items[] = {
        R"({})",
        R"({"other":{"_0":"/A.app"}})",
        R"({"app":{"_0":"/A.app"},"gap":{"_0":"0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0"}})",
        R"({"app":{"_0":"/A.app"},"folder":{"_0":{"id":"6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F","name":"n","apps":[]}}})",
    };
    for (const char* item : items) {
        auto result = decodeLayout(std::string(R"({"items":[)") + item + R"(],"hidden":[]})");
        // err points into result, so result has to be a named variable that lives as long as err
        // is used.
        auto* err = std::get_if<LayoutDecodeError>(&result);
        ASSERT_NE(err, nullptr) << item;
        EXPECT_EQ(err->message, "Invalid number of keys found, expected one.") << item;
    }
}

// Blanks past the longest run are dropped as they are read; a bad one among
// them still rejects the file, and the run counts only the items' blanks.
TEST(LayoutFileDecode, RunsOfBlanksPastTheLongestAreDropped) {
    // The number fills the last group as twelve upper-case hex digits, so gap 12 ends in
    // 00000000000C. The id is 24 + 12 = 36 characters and a terminator, which fits the 40 bytes.
    auto gap = [](int i) {
        char id[40];
        std::snprintf(id, sizeof id, "0F1E2D3C-4B5A-49C8-87D6-%012X", i);
        return std::string(R"({"gap":{"_0":")") + id + R"("}})";
    };
    std::string items = R"({"app":{"_0":"\/A.app"}})";
    for (int i = 0; i < 10; ++i) items += "," + gap(i);
    items += R"(,{"app":{"_0":"\/B.app"}})";
    for (int i = 10; i < 13; ++i) items += "," + gap(i);
    // hidden and favorites stand before items here, so the reader meets their strings before any
    // blank is counted.
    const std::string json = R"({"hidden":["\/C.app"],"favorites":[],"items":[)" + items + "]}";
    // The second argument is the longest run of blanks to keep, here 4.
    auto result = decodeLayout(json, 4);
    ASSERT_TRUE(std::holds_alternative<SavedLayout>(result));
    const SavedLayout& layout = std::get<SavedLayout>(result);
    // Two apps, 4 of the first run's 10 blanks, and the whole second run of 3, which is counted
    // afresh after B.
    ASSERT_EQ(layout.items.size(), 2u + 4 + 3);
    EXPECT_EQ(layout.items[0], LaunchItem::app("/A.app"));
    // Index 0 is the app and 1 to 4 are gaps 0 to 3, so the start of a long run is kept and its
    // end dropped.
    EXPECT_EQ(layout.items[4].gapId(), uuid("0F1E2D3C-4B5A-49C8-87D6-000000000003"));
    EXPECT_EQ(layout.items[5], LaunchItem::app("/B.app"));
    EXPECT_EQ(layout.items[8].gapId(), uuid("0F1E2D3C-4B5A-49C8-87D6-00000000000C"));
    EXPECT_EQ(layout.hidden, std::vector<std::string>{"/C.app"});
    // Without a second argument this file keeps all 13 blanks, so the drop above comes from the
    // limit of 4.
    EXPECT_EQ(std::get<SavedLayout>(decodeLayout(json)).items.size(), 2u + 13);

    // With a limit of 1 the second gap is already surplus, and so is the bad one behind it. Its id
    // must be checked before it is dropped.
    const std::string bad = R"({"hidden":[],"items":[)" + gap(0) + "," + gap(1) + R"(,{"gap":{"_0":"x"}}]})";
    EXPECT_TRUE(std::holds_alternative<LayoutDecodeError>(decodeLayout(bad, 1)));
}

}  // namespace
