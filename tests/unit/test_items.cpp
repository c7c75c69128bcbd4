// Item value types: UUID text, item keys, equality, sort orders.
#include <gtest/gtest.h>

#include <set>

#include "model/LaunchItem.h"
#include "model/Uuid.h"

namespace {

// The canonical upper-case spelling, so tests can append it to "folder:" and compare the result
// with a key directly.
const char* const folderText = "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F";

// Parses a UUID the test depends on. Bad text records a failure that names it, but the test goes
// on with a default Uuid: the fatal ASSERT macros cannot be used in a function that returns a
// value.
Uuid uuidOf(const char* text) {
    auto u = Uuid::parse(text);
    EXPECT_TRUE(u.has_value()) << text;
    return u.value_or(Uuid());
}

TEST(Uuid, ParsesEitherCaseToTheSameValueAndWritesUpperCase) {
    auto upper = Uuid::parse("6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F");
    auto lower = Uuid::parse("6b1f2c3d-1e2f-4a5b-8c9d-0a1b2c3d4e5f");
    auto mixed = Uuid::parse("6b1F2c3D-1e2F-4a5B-8C9d-0A1b2C3d4E5f");
    // Fatal, because the lines below dereference all three optionals.
    ASSERT_TRUE(upper && lower && mixed);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(*upper, *mixed);
    // This value came from lower-case text, so upper-case output shows that the spelling of the
    // input is not kept.
    EXPECT_EQ(lower->text(), "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F");
    // Bytes follow the order of the text: the first pair 6B is byte 0 and the last pair 5F is byte
    // 15. A layout that swapped the first group would give 3D at byte 0.
    EXPECT_EQ(upper->bytes()[0], 0x6B);
    EXPECT_EQ(upper->bytes()[15], 0x5F);
}

TEST(Uuid, RejectsMalformedText) {
    // Many of these are exactly 36 bytes long (the G, the space, the underscore, the shifted
    // hyphen, the sign and the non-ASCII entry), so a length check alone cannot reject them. The
    // space and the sign matter because number parsers such as strtol accept both in front of
    // digits.
    const char* bad[] = {
        "",
        "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5",    // 35 characters
        "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F0",  // 37 characters
        "6B1F2C3D1E2F4A5B8C9D0A1B2C3D4E5F",       // no hyphens
        "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5G",   // not hex
        "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E 5",   // space
        "6B1F2C3D_1E2F-4A5B-8C9D-0A1B2C3D4E5F",   // wrong separator
        "6B1F2C3-D1E2F-4A5B-8C9D-0A1B2C3D4E5F",   // hyphen out of place
        "{6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5}",  // braces
        "+B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E5F",   // sign
        "6B1F2C3D-1E2F-4A5B-8C9D-0A1B2C3D4E\xC3\xA9",  // non-ASCII, 36 bytes
    };
    for (const char* text : bad) EXPECT_FALSE(Uuid::parse(text).has_value()) << '"' << text << '"';
}

TEST(Uuid, RandomIsVersion4InCanonicalUpperCaseText) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        Uuid u = Uuid::random();
        std::string t = u.text();
        // Must hold before the fixed indexes below are read.
        ASSERT_EQ(t.size(), 36u);
        for (std::size_t k = 0; k < t.size(); ++k) {
            // The groups have 8, 4, 4, 4 and 12 digits, which puts the hyphens at 8, 8+1+4 = 13,
            // 18 and 23.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(t[k], '-') << t;
            else
                EXPECT_TRUE((t[k] >= '0' && t[k] <= '9') || (t[k] >= 'A' && t[k] <= 'F')) << t;
        }
        // Index 14 opens the third group and holds the version digit. Index 19 opens the fourth,
        // whose two top bits are 10, leaving only 8, 9, A or B.
        EXPECT_EQ(t[14], '4') << t;
        EXPECT_NE(std::string("89AB").find(t[19]), std::string::npos) << t;
        auto back = Uuid::parse(t);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, u);
        seen.insert(t);
    }
    // A version 4 UUID has 122 random bits, so a repeat within 64 draws points to a broken
    // generator, not to chance.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(ItemKeys, AreThePrefixAndTheWholePayload) {
    AppFolder folder{uuidOf(folderText), "その他", {"/A.app"}};
    // The space and the second colon go into the key unescaped.
    EXPECT_EQ(LaunchItem::app("/Applications/Edit: Pro.app").id(), "app:/Applications/Edit: Pro.app");
    // Neither the folder's name nor its applications enter the key, so renaming or refilling a
    // folder leaves its key alone.
    EXPECT_EQ(LaunchItem::folder(folder).id(), std::string("folder:") + folderText);
    EXPECT_EQ(LaunchItem::gap(uuidOf("0f1e2d3c-4b5a-49c8-87d6-a5b4c3d2e1f0")).id(),
              "gap:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0");

    // Only the prefix tells the kind, even when the path holds another prefix.
    std::string key = LaunchItem::app("/x/gap:folder:y.app").id();
    EXPECT_TRUE(itemkey::isApp(key));
    EXPECT_FALSE(itemkey::isGap(key));
    EXPECT_FALSE(itemkey::isFolder(key));
    // The payload is recovered by cutting off the prefix's length. Splitting at the last colon
    // would return only "y.app".
    EXPECT_EQ(key.substr(itemkey::appPrefix.size()), "/x/gap:folder:y.app");
}

TEST(ItemKeys, GapKeyParsesInEitherCaseAndRebuildsUpperCase) {
    auto parsed = itemkey::gapUuid("gap:0f1e2d3c-4b5a-49c8-87d6-a5b4c3d2e1f0");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(LaunchItem::gap(*parsed).id(), "gap:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0");

    // The prefix is matched in exact case although the digits after it are not. A valid UUID under
    // another prefix fails, and so does a trailing space, since nothing is trimmed.
    for (const char* bad : {"gap:", "gap:nope", "GAP:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0",
                            "app:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0",
                            "folder:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0",
                            "gap:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0 "})
        EXPECT_FALSE(itemkey::gapUuid(bad).has_value()) << bad;
}

TEST(LaunchItemEquality, ComparesCaseAndEveryPayloadField) {
    Uuid id = uuidOf(folderText);
    AppFolder base{id, "仕事", {"/A.app", "/B.app"}};
    // Shares the id with base and changes one field, as does the next folder, so each inequality
    // below rests on that field alone.
    AppFolder renamed{id, "遊び", {"/A.app", "/B.app"}};
    AppFolder reordered{id, "仕事", {"/B.app", "/A.app"}};

    EXPECT_EQ(LaunchItem::app("/A.app"), LaunchItem::app("/A.app"));
    EXPECT_NE(LaunchItem::app("/A.app"), LaunchItem::app("/a.app"));
    EXPECT_EQ(LaunchItem::folder(base), LaunchItem::folder(AppFolder{id, "仕事", {"/A.app", "/B.app"}}));
    EXPECT_NE(LaunchItem::folder(base), LaunchItem::folder(renamed));
    EXPECT_NE(LaunchItem::folder(base), LaunchItem::folder(reordered));
    // Same identity, different values: the key is the same, the items are not.
    EXPECT_EQ(LaunchItem::folder(base).id(), LaunchItem::folder(renamed).id());
    // A gap and a folder with the same UUID are different items with different keys.
    EXPECT_NE(LaunchItem::gap(id), LaunchItem::folder(AppFolder{id, "", {}}));
    EXPECT_NE(LaunchItem::gap(id).id(), LaunchItem::folder(AppFolder{id, "", {}}).id());

    // Only equal hashes for equal items are checked. Different items may legally collide, so no
    // test should demand different hashes.
    std::hash<LaunchItem> hash;
    EXPECT_EQ(hash(LaunchItem::folder(base)), hash(LaunchItem::folder(AppFolder{id, "仕事", {"/A.app", "/B.app"}})));
    EXPECT_EQ(hash(LaunchItem::app("/A.app")), hash(LaunchItem::app(std::string("/A") + ".app")));
}

TEST(AppInfoEquality, CoversAllFiveDescribingFields) {
    Date when = Date(std::chrono::seconds(1'700'000'000));
    AppInfo a = AppInfo::make("/A.app", "A", "A", when, "写真");
    EXPECT_EQ(a, AppInfo::make("/A.app", "A", "A", when, "写真"));
    EXPECT_EQ(std::hash<AppInfo>{}(a), std::hash<AppInfo>{}(AppInfo::make("/A.app", "A", "A", when, "写真")));
    // From here each line changes a single argument. The second and third arguments of the
    // original are both "A", so they are varied separately to show that each one counts.
    EXPECT_NE(a, AppInfo::make("/B.app", "A", "A", when, "写真"));
    EXPECT_NE(a, AppInfo::make("/A.app", "B", "A", when, "写真"));
    EXPECT_NE(a, AppInfo::make("/A.app", "A", "B", when, "写真"));
    EXPECT_NE(a, AppInfo::make("/A.app", "A", "A", std::nullopt, "写真"));
    EXPECT_NE(a, AppInfo::make("/A.app", "A", "A", when + std::chrono::seconds(1), "写真"));
    EXPECT_NE(a, AppInfo::make("/A.app", "A", "A", when, std::nullopt));
}

TEST(TileContextEquality, FolderContextsDifferByUuidOnly) {
    Uuid a = uuidOf(folderText), b = Uuid::random();
    EXPECT_EQ(TileContext::inFolder(a), TileContext::inFolder(a));
    EXPECT_NE(TileContext::inFolder(a), TileContext::inFolder(b));
    EXPECT_NE(TileContext::inFolder(a), TileContext::of(TileContext::Kind::main));
    // The UUID carries no meaning outside the folder case.
    EXPECT_EQ((TileContext{TileContext::Kind::flat, a}), TileContext::of(TileContext::Kind::flat));
    EXPECT_NE(TileContext::of(TileContext::Kind::favorites), TileContext::of(TileContext::Kind::search));
}

TEST(SortOrder, StoredStringsAndLabels) {
    struct Row {
        SortOrder order;
        const char* stored;
        const char* label;
    };
    const Row rows[] = {
        {SortOrder::custom, "custom", "オリジナル"},
        {SortOrder::name, "name", "名前"},
        {SortOrder::created, "created", "作成日（新しい順）"},
        {SortOrder::genre, "genre", "ジャンル"},
    };
    // Fatal, so the loop cannot index past the shorter array. It also makes a newly added sort
    // order fail here until it gets a row.
    ASSERT_EQ(std::size(allSortOrders), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allSortOrders[i], rows[i].order) << "menu order at " << i;
        EXPECT_EQ(storedString(rows[i].order), rows[i].stored);
        EXPECT_EQ(sortOrderFromStored(rows[i].stored), rows[i].order);
        EXPECT_EQ(label(rows[i].order), rows[i].label);
    }
}

TEST(SortOrder, AnyOtherStoredStringIsCustom) {
    // Matching is on the whole string in exact case: "Name", " name" and "nam" all miss "name" and
    // fall back to custom instead of failing.
    for (const char* stored : {"", "Name", "NAME", "Genre", "created ", " name", "date", "nam"})
        EXPECT_EQ(sortOrderFromStored(stored), SortOrder::custom) << '"' << stored << '"';
}

}  // namespace
