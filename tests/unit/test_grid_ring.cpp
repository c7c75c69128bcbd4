// The keyboard's focus ring over the grid: its plain rules, and the store
// applying them to its pages, its open folder and its search results.
#include <gtest/gtest.h>

#include "StoreTestHelpers.h"
#include "StoreSeed.h"
#include "TestSupport.h"

using namespace testing_support;
using namespace store_test;

// Checks the focus ring at two levels. stepRing is plain arithmetic on the number of tiles per
// page, a column count, a place and a key. The store's moveRing and settleRing work with item keys
// instead, choosing the list that is on show: the current page, the open folder or the search
// results. Moving can turn the store's page, so the store tests follow the page along with the
// returned key, and their steps depend on the ones before.
TEST(GridRing, StepsOverPagesOfSevenColumns) {
    // Two full pages of 35 and a last one of 3; then a page with nothing on it.
    const std::vector<int> pages{35, 35, 3};
    // The flag edge means the key led nowhere, and then the place comes back unchanged.
    struct Case {
        const char* what;
        std::vector<int> pages;
        RingPlace at;
        RingKey key;
        RingPlace to;
        bool edge;
    };
    // An index is row times 7 plus column. Up from 10 gives 3; 30 is in the last row (28 to 34),
    // so down has nowhere to go; down from 0 on the page of three would be 7, which that page
    // lacks. In the last case 9 is first cut to 4, the last of five tiles, and left then gives 3.
    const Case cases[] = {
        {"right within the page", pages, {0, 5}, RingKey::right, {0, 6}, false},
        {"right off a row's end goes on to the next row", pages, {0, 6}, RingKey::right, {0, 7}, false},
        {"right off the page's last tile: the next page's first", pages, {0, 34}, RingKey::right, {1, 0}, false},
        {"left off the page's first tile: the previous page's last", pages, {1, 0}, RingKey::left, {0, 34}, false},
        {"left at the grid's first tile", pages, {0, 0}, RingKey::left, {0, 0}, true},
        {"right at the grid's last tile", pages, {2, 2}, RingKey::right, {2, 2}, true},
        {"up a row", pages, {0, 10}, RingKey::up, {0, 3}, false},
        {"up from the top row does not turn the page", pages, {1, 3}, RingKey::up, {1, 3}, true},
        {"down a row", pages, {0, 3}, RingKey::down, {0, 10}, false},
        {"down from the bottom row", pages, {0, 30}, RingKey::down, {0, 30}, true},
        {"down onto a cell the short page lacks", pages, {2, 0}, RingKey::down, {2, 0}, true},
        {"home", pages, {0, 12}, RingKey::home, {0, 0}, false},
        {"home on the first tile", pages, {1, 0}, RingKey::home, {1, 0}, true},
        {"end", pages, {1, 3}, RingKey::end, {1, 34}, false},
        {"end on a short page", pages, {2, 0}, RingKey::end, {2, 2}, false},
        {"end on the last tile", pages, {0, 34}, RingKey::end, {0, 34}, true},
        {"page down keeps the cell", pages, {0, 20}, RingKey::pageDown, {1, 20}, false},
        {"page down onto a shorter page: its last tile", pages, {1, 20}, RingKey::pageDown, {2, 2}, false},
        {"page down on the last page", pages, {2, 1}, RingKey::pageDown, {2, 1}, true},
        {"page up keeps the cell", pages, {2, 2}, RingKey::pageUp, {1, 2}, false},
        {"page up on the first page", pages, {0, 8}, RingKey::pageUp, {0, 8}, true},
        {"a page without tiles is not turned to", {7, 0}, {0, 6}, RingKey::right, {0, 6}, true},
        {"nor paged to", {7, 0}, {0, 2}, RingKey::pageDown, {0, 2}, true},
        {"no tiles at all", {0}, {0, 0}, RingKey::home, {0, 0}, true},
        {"a place past the page's end counts as its last tile", {5}, {0, 9}, RingKey::left, {0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RingStep step = stepRing(c.pages, 7, c.at, c.key);
        EXPECT_EQ(step.place.page, c.to.page);
        EXPECT_EQ(step.place.index, c.to.index);
        EXPECT_EQ(step.edge, c.edge);
    }
}

namespace {
// A store of 40 applications "A00".."A39" (two pages of 35 and 5), the
// first of which is a folder "F" of three.
struct RingStore : StoreFixture {
    // Made before the constructor body runs, which seeds the store through this reference.
    LauncherStore& s = make();
    std::string key(int i) { return itemkey::forApp(appPath(i)); }
    static std::string name(int i) { return std::string("A") + (i < 10 ? "0" : "") + std::to_string(i); }
    static std::string appPath(int i) { return "/Applications/" + name(i) + ".app"; }
    std::string folderKey;
    Uuid folderID;

    // The folder takes index 0 and A01 to A39 follow, so for 1 to 39 the number in a name is also
    // its index in the grid. A40 to A42 exist only inside the folder, and A00 is installed but has
    // no place in this arrangement.
    RingStore() {
        std::unordered_map<std::string, AppInfo> table;
        std::vector<std::string> notation{"F(A40,A41,A42)"};
        for (int i = 0; i < 43; ++i) table.emplace(appPath(i), appNamed(name(i)));
        for (int i = 1; i < 40; ++i) notation.push_back(name(i));
        store_seed::install(*this, table);
        store_seed::items(s, arrangement("/Applications", notation));
        // Read back from the store, since the folder's id is not known until the arrangement has
        // been built.
        folderKey = s.items()[0].id();
        folderID = s.items()[0].folderValue().id;
    }
};
}  // namespace

TEST(GridRing, TheStoreTurnsThePageWhenTheRingLeavesIt) {
    RingStore f;
    // Index 34 is the last of the first 35 tiles, so one step right is index 35, the first tile of
    // page 1.
    auto move = f.s.moveRing(f.key(34), RingKey::right);
    EXPECT_EQ(move.key, f.key(35));
    EXPECT_FALSE(move.edge);
    EXPECT_EQ(f.s.page(), 1);
    EXPECT_EQ(f.s.ringKeys().front(), f.key(35));

    move = f.s.moveRing(f.key(35), RingKey::left);
    EXPECT_EQ(move.key, f.key(34));
    EXPECT_EQ(f.s.page(), 0);

    // Page Down from the 21st cell: page 2 holds five tiles, the ring on its last.
    move = f.s.moveRing(f.key(20), RingKey::pageDown);
    // Cell 20 does not exist among the five tiles of page 1, so the ring goes to the last one,
    // index 39.
    EXPECT_EQ(move.key, f.key(39));
    EXPECT_EQ(f.s.page(), 1);
    move = f.s.moveRing(f.key(39), RingKey::pageDown);
    EXPECT_TRUE(move.edge);
    EXPECT_EQ(move.key, f.key(39));
    EXPECT_EQ(f.s.page(), 1);

    // A ring on no tile of the page moves from the page's first.
    move = f.s.moveRing("app:/nowhere.app", RingKey::right);
    // The unknown key is taken as the page's first tile, 35, and the step right is still carried
    // out from there.
    EXPECT_EQ(move.key, f.key(36));
}

TEST(GridRing, InAFolderTheRingStaysInItAndInTheResultsTheStoreKeepsItsKeys) {
    RingStore f;
    f.s.openFolder(f.folderID);
    ASSERT_TRUE(f.s.openFolderID().has_value());
    // End means the last item of the folder, not the last tile of the page behind it.
    EXPECT_EQ(f.s.moveRing(f.key(40), RingKey::end).key, f.key(42));
    const auto edge = f.s.moveRing(f.key(42), RingKey::right);
    EXPECT_TRUE(edge.edge) << "the folder's end does not turn the pages behind it";
    EXPECT_EQ(edge.key, f.key(42));
    // An open folder counts as a single page, so there is nothing to page to and the store's page
    // stays 0.
    EXPECT_TRUE(f.s.moveRing(f.key(41), RingKey::pageDown).edge);
    EXPECT_EQ(f.s.page(), 0);
    f.s.closeFolder();

    f.s.setQuery("A0");
    ASSERT_TRUE(f.s.isSearching());
    const auto inResults = f.s.moveRing(f.key(1), RingKey::end);
    // While searching, moveRing hands back the key it was given and leaves the highlighted result
    // alone, so neither the ring nor the selection moves.
    EXPECT_EQ(inResults.key, f.key(1));
    EXPECT_EQ(f.s.selection(), 0);
}

// A folder of each size shown, its items "A00".. from index 0; the ring
// walks it in the columns it is drawn in (3 up to 6), not the page's 7.
TEST(GridRing, InAFolderTheRingMovesInTheFoldersOwnColumns) {
    struct Case {
        int items;
        int at;
        RingKey key;
        int to;
        bool edge;
    };
    // Up to six items stand in one row, so up and down are edges there. Seven or more use six
    // columns: from 0 down is 6, from 7 up is 1, and from 1 down would be 7, which a folder of
    // seven lacks. With the page's seven columns, 0 down in a folder of seven would be an edge
    // instead.
    const Case cases[] = {
        {1, 0, RingKey::down, 0, true},
        {1, 0, RingKey::right, 0, true},
        {3, 0, RingKey::right, 1, false},
        {3, 2, RingKey::right, 2, true},
        {3, 0, RingKey::down, 0, true},  // one row of 3
        {4, 3, RingKey::up, 3, true},    // one row of 4
        {4, 3, RingKey::left, 2, false},
        {6, 5, RingKey::down, 5, true},  // one row of 6
        {7, 0, RingKey::down, 6, false},  // 6 columns: the 7th item alone on the second row
        {7, 6, RingKey::up, 0, false},
        {7, 1, RingKey::down, 1, true},   // nothing drawn below the second item
        {7, 5, RingKey::right, 6, false},  // a row's end goes on to the next row
        {7, 6, RingKey::left, 5, false},
        {8, 0, RingKey::down, 6, false},
        {8, 1, RingKey::down, 7, false},
        {8, 2, RingKey::down, 2, true},
        {8, 7, RingKey::up, 1, false},
        {8, 6, RingKey::up, 0, false},
        {12, 5, RingKey::down, 11, false},
        {12, 11, RingKey::down, 11, true},
        {12, 8, RingKey::up, 2, false},
        {12, 11, RingKey::right, 11, true},
        {12, 0, RingKey::left, 0, true},
    };
    for (const Case& c : cases) {
        // Indexed by the enum's value, so the names must follow its order, and a case with another
        // key needs its name added here.
        const char* keyNames[] = {"left", "right", "up", "down"};
        SCOPED_TRACE(std::to_string(c.items) + " items, " + keyNames[static_cast<int>(c.key)] + " from " +
                     std::to_string(c.at));
        // A new store for each case, so that no open folder or page carries over.
        StoreFixture f;
        LauncherStore& s = f.make();
        std::unordered_map<std::string, AppInfo> table;
        std::string folder = "F(";
        std::vector<std::string> keys;
        for (int i = 0; i < c.items; ++i) {
            const std::string name = std::string("A") + (i < 10 ? "0" : "") + std::to_string(i);
            const std::string path = "/Applications/" + name + ".app";
            table.emplace(path, appNamed(name));
            keys.push_back(itemkey::forApp(path));
            // Every name but the first gets a comma before it; three items give "F(A00,A01,A02)"
            // once the bracket is closed below.
            folder += (i ? "," : "") + name;
        }
        // A tile beside the folder: stepping right from the last item must report an edge and not
        // go on to Z.
        table.emplace("/Applications/Z.app", appNamed("Z"));
        store_seed::install(f, table);
        store_seed::items(s, arrangement("/Applications", {folder + ")", "Z"}));
        s.openFolder(s.items()[0].folderValue().id);
        ASSERT_TRUE(s.openedFolder());
        const auto move = s.moveRing(keys[static_cast<std::size_t>(c.at)], c.key);
        EXPECT_EQ(move.key, keys[static_cast<std::size_t>(c.to)]);
        EXPECT_EQ(move.edge, c.edge);
    }
}

TEST(GridRing, TheRingSettlesWhereTheGridChanged) {
    RingStore f;
    // The second argument names the folder the ring may fall back to; it is empty where there is
    // none. A key that is still on show wins over any fallback.
    EXPECT_EQ(f.s.settleRing(f.key(7), ""), f.key(7)) << "its tile is still there";
    // Index 36 belongs to page 1 while page 0 is on show, so the ring falls back to the tile at
    // index 0, the folder.
    EXPECT_EQ(f.s.settleRing(f.key(36), ""), f.folderKey) << "its tile went to another page: the page's first";

    f.s.openFolder(f.folderID);
    EXPECT_EQ(f.s.settleRing(f.folderKey, ""), f.key(40)) << "into a folder: its first item";
    // Inside the folder A41 is on show, so it is kept although a fallback is given.
    EXPECT_EQ(f.s.settleRing(f.key(41), f.folderKey), f.key(41));
    f.s.closeFolder();
    // With the folder closed A41 is no longer on show, and now the fallback key decides.
    EXPECT_EQ(f.s.settleRing(f.key(41), f.folderKey), f.folderKey) << "out of it: back on the folder";

    f.s.setQuery("A0");
    // In the results the ring follows the selection: index 2 gives the third key, whatever key is
    // passed in.
    store_seed::selection(f.s, 2);
    EXPECT_EQ(f.s.settleRing(f.key(30), ""), f.s.ringKeys()[2]) << "in the results: the highlighted one";
}
