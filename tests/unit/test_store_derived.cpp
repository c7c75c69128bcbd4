// What the grid shows: the arrangement as shown, favourites, sorted lists,
// pages, search results, titles and page moves. No disk: the tables are set
// directly.
#include <gtest/gtest.h>

#include "StoreSeed.h"
#include "DragTestSupport.h"
#include "StoreTestHelpers.h"
#include "TestSupport.h"

using namespace testing_support;
using namespace store_test;
using Names = std::vector<std::string>;

namespace {

// Midnight UTC at the start of the given day, as sys_days counts whole days from the system
// clock's epoch.
Date day(int y, unsigned m, unsigned d) {
    return Date(std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d)));
}

// GoogleTest builds a new fixture for each test, so no store state passes from one test to the
// next. Inside a test the loops share one store, so a case has to set again whatever an earlier
// case changed.
class StoreDerived : public ::testing::Test {
protected:
    // store() dereferences f.store, so the store is made here, before a test body can call it.
    StoreDerived() {
        f.make();
    }
    LauncherStore& store() { return *f.store; }
    // Installs the records and places them, in this order, as the arrangement.
    void arrange(const std::vector<AppInfo>& infos) {
        // Arrangement entries carry just a path. Names, genres and dates come from the installed
        // records, so both have to be set from the same list.
        store_seed::install(f, table(infos));
        std::vector<LaunchItem> items;
        for (const auto& a : infos) items.push_back(LaunchItem::app(a.path));
        store_seed::items(store(), std::move(items));
    }
    // The numbers are not padded, so number order and plain text order differ: as text, "App 10"
    // comes before "App 2". A count of 0 gives an empty list.
    static std::vector<AppInfo> numbered(int count) {
        std::vector<AppInfo> out;
        for (int i = 1; i <= count; ++i) out.push_back(appNamed("App " + std::to_string(i)));
        return out;
    }
    StoreFixture f;
};

// An empty page counts as 0, which lets {35, 0} be told apart from {35}.
std::vector<std::size_t> sizes(const std::vector<std::vector<LaunchItem>>& pages) {
    std::vector<std::size_t> out;
    for (const auto& p : pages) out.push_back(p.size());
    return out;
}

}  // namespace

TEST_F(StoreDerived, PagesHoldThirtyFiveAndADragAddsAnEmptyPage) {
    struct Case {
        int entries;
        bool dragging;
        std::vector<std::size_t> pageSizes;
    };
    // 36 entries split into 35 + 1, and 71 into 35 + 35 + 1. A drag adds an empty page at the end
    // even when the last page has room, as with 34. An empty grid is one empty page, dragging or
    // not.
    const Case cases[] = {
        {0, false, {0}},      {0, true, {0}},      {35, false, {35}},          {36, false, {35, 1}},
        {35, true, {35, 0}},  {34, true, {34, 0}}, {70, true, {35, 35, 0}},    {71, true, {35, 35, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + (c.dragging ? " entries, dragging" : " entries"));
        arrange(numbered(c.entries));
        // The drag begun by one case is still recorded when the next starts. Without this, {35,
        // false}, which follows {0, true}, could show the extra page.
        store().endDrag();
        if (c.dragging) store().beginDrag("app:" + pathOf("App 1"));
        auto pages = store().pages();
        EXPECT_EQ(sizes(pages), c.pageSizes);
        EXPECT_EQ(store().pageCount(), pages.size());
        // With no entries the first page is empty, and calling front() on it would be undefined.
        if (c.entries > 0) {
            EXPECT_EQ(bundleName(pages.front().front().appPath()), "App 1");
        }
    }
}

TEST_F(StoreDerived, FolderOfHiddenAppsIsNotShownButKept) {
    store_seed::install(f, table({appNamed("A"), appNamed("B"), appNamed("C"), appNamed("D")}));
    store_seed::items(store(), arrangement("/Applications", {"A", "F(B,C)", "D"}));
    // The id is read back from the store because arrangement() is given folder names and contents
    // but no ids. Index 1 is F(B,C).
    const Uuid folderId = store().items()[1].folderValue().id;
    store().openFolder(folderId);

    // This replaces the whole hidden set rather than adding to it, which is why the later call
    // with B alone makes C visible again.
    store_seed::hidden(store(), std::set<std::string>{pathOf("B"), pathOf("C")});
    EXPECT_EQ(describe(store().visibleItems()), (Names{"A", "D"}));
    EXPECT_EQ(describe(store().items()), (Names{"A", "F(B,C)", "D"}));
    EXPECT_FALSE(store().openedFolder().has_value());

    // One app unhidden: the folder is back, still a folder, with just that app.
    store_seed::hidden(store(), std::set<std::string>{pathOf("B")});
    EXPECT_EQ(describe(store().visibleItems()), (Names{"A", "F(C)", "D"}));
    // openFolder() is not called a second time. The opened folder is worked out from the
    // remembered id and the apps now visible, so it comes back by itself.
    ASSERT_TRUE(store().openedFolder().has_value());
    EXPECT_EQ(store().openedFolder()->apps, (Names{pathOf("C")}));
    EXPECT_EQ(store().openedFolder()->id, folderId);
}

TEST_F(StoreDerived, FavouriteItemsKeepGapsAndDropUninstalledOrHiddenApps) {
    store_seed::install(f, table({appNamed("A"), appNamed("B"), appNamed("H")}));
    const Uuid lowerGap = Uuid::random();
    std::string lower = lowerGap.text();
    // The gap's id is stored in lower case and must still read back as the same Uuid. The cast to
    // unsigned char is needed because std::tolower is undefined for negative values.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Traced in order: A stays, the first gap stays, Gone has no record and drops out, the
    // lower-case gap stays, H is hidden, the malformed gap is dropped, B stays. That leaves A, _,
    // _, B.
    store_seed::favorites(store(), std::vector<std::string>{pathOf("A"), "gap:" + Uuid::random().text(), pathOf("Gone"), "gap:" + lower,
                         pathOf("H"), "gap:not-a-uuid", pathOf("B")});
    store().rebuildFavoriteSet();
    store_seed::hidden(store(), std::set<std::string>{pathOf("H")});

    auto favs = store().favoriteItems();
    EXPECT_EQ(describe(favs), (Names{"A", "_", "_", "B"}));
    EXPECT_EQ(favs[2].gapId(), lowerGap);
    // The paths still include the uninstalled and the hidden application: A, Gone, H and B. The
    // three gap entries are left out.
    EXPECT_EQ(store().favoritePaths().size(), 4u);
}

TEST_F(StoreDerived, EachModeOrdersItsList) {
    const Date older = day(2020, 1, 1), newest = day(2022, 1, 1), oldest = day(2019, 6, 1);
    const std::string games = "ゲーム", business = "ビジネス";
    // The records are chosen to force ties and missing values: Bravo and Delta share a date, two
    // apps have no date, two have no genre, and "Echo 9" against "Echo 10" tells number order from
    // text order.
    store_seed::install(f, table({
        appNamed("alpha", business, older),
        appNamed("Bravo", std::nullopt, newest),
        appNamed("charlie", games, std::nullopt),
        appNamed("Delta", business, newest),
        appNamed("Echo 10", std::nullopt, std::nullopt),
        appNamed("Echo 9", games, oldest),
        appNamed("Hidden", business, day(2030, 1, 1)),
    }));
    store_seed::hidden(store(), std::set<std::string>{pathOf("Hidden")});
    store_seed::items(store(), arrangement("/Applications", {"Delta", "_", "Fo(Bravo,alpha)", "Echo 10", "charlie", "Echo 9", "Hidden"}));
    store_seed::favorites(store(), std::vector<std::string>{pathOf("Echo 9"), "gap:" + Uuid::random().text(), pathOf("Delta"), pathOf("Hidden"),
                         pathOf("Gone"), pathOf("alpha")});
    store().rebuildFavoriteSet();

    struct Case {
        bool favoritesOnly;
        SortOrder order;
        Names flat;
        Names grid;  // empty: the flat list as app entries
    };
    // Custom order opens folders in place and skips gaps in the flat list. Names ignore case and
    // compare numbers by value. Created runs newest first, with ties by name and undated apps
    // last: Bravo and Delta (2022), alpha (2020), Echo 9 (2019), then charlie and Echo 10. Genre
    // puts ゲーム before ビジネス and apps without one last, by name within a genre.
    const Case cases[] = {
        {false, SortOrder::custom,
         {"Delta", "Bravo", "alpha", "Echo 10", "charlie", "Echo 9"},
         {"Delta", "_", "Fo(Bravo,alpha)", "Echo 10", "charlie", "Echo 9"}},
        {false, SortOrder::name, {"alpha", "Bravo", "charlie", "Delta", "Echo 9", "Echo 10"}, {}},
        {false, SortOrder::created, {"Bravo", "Delta", "alpha", "Echo 9", "charlie", "Echo 10"}, {}},
        {false, SortOrder::genre, {"charlie", "Echo 9", "alpha", "Delta", "Bravo", "Echo 10"}, {}},
        {true, SortOrder::custom, {"Echo 9", "Delta", "alpha"}, {"Echo 9", "_", "Delta", "alpha"}},
        {true, SortOrder::name, {"alpha", "Delta", "Echo 9"}, {}},
        {true, SortOrder::created, {"Delta", "alpha", "Echo 9"}, {}},
        {true, SortOrder::genre, {"Echo 9", "alpha", "Delta"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(storedString(c.order)) + (c.favoritesOnly ? ", favourites only" : ""));
        store_seed::favoritesOnly(store(), c.favoritesOnly);
        store().setSortOrder(c.order);
        EXPECT_EQ(names(store().flatApps()), c.flat);
        EXPECT_EQ(describe(store().gridItems()), c.grid.empty() ? c.flat : c.grid);
        // The first page can stand for the whole grid because these lists are far shorter than 35
        // entries.
        EXPECT_EQ(describe(store().pages().front()), c.grid.empty() ? c.flat : c.grid);
        const auto grid = store().gridPresentation();
        EXPECT_FALSE(grid.emptyFavorites);
        EXPECT_EQ(grid.pages, store().pages());
        // The sort order is tested first: a sorted list is flat even when it shows favourites
        // alone. The other two kinds arise in custom order.
        const auto kind = c.order != SortOrder::custom ? TileContext::Kind::flat
                          : c.favoritesOnly             ? TileContext::Kind::favorites
                                                        : TileContext::Kind::main;
        EXPECT_EQ(grid.context, TileContext::of(kind));
    }
}

TEST_F(StoreDerived, FavouritesOnlyWithoutAFavouriteApplicationPresentsNoPages) {
    arrange(numbered(3));
    // A gap alone, or an application no longer installed, is no favourite to show.
    store_seed::favorites(store(), std::vector<std::string>{"gap:" + Uuid::random().text(), pathOf("Gone")});
    store().rebuildFavoriteSet();
    store_seed::favoritesOnly(store(), true);
    // Custom order matters here because it normally shows favourite gaps, yet a lone gap must not
    // produce a page.
    for (SortOrder order : {SortOrder::custom, SortOrder::name}) {
        SCOPED_TRACE(storedString(order));
        store().setSortOrder(order);
        const auto grid = store().gridPresentation();
        EXPECT_TRUE(grid.emptyFavorites);
        EXPECT_TRUE(grid.pages.empty());
    }
    store_seed::favoritesOnly(store(), false);
    EXPECT_FALSE(store().gridPresentation().emptyFavorites);
}

TEST_F(StoreDerived, TheViewsIntentsClampAnimateAndGiveTheKeyboardBack) {
    arrange(numbered(71));  // three pages
    drag_test::CurveRecorder curves(store());
    // 71 entries fill pages 0 to 2, so 7 is clamped to 2 and, below, -1 to 0.
    store().showPage(7);
    EXPECT_EQ(store().page(), 2);
    EXPECT_EQ(curves.last(StoreField::page), pageFlipAnimation);
    store().showPage(-1);
    EXPECT_EQ(store().page(), 0);

    const int ticks = store().focusTick();
    store().closeFolder();
    EXPECT_EQ(store().focusTick(), ticks) << "no open folder: nothing to close";
    // No folder has this random id. Closing goes by the recorded id, so it still clears it,
    // animates and raises the focus tick by one.
    store().openFolder(Uuid::random());
    store().closeFolder();
    EXPECT_FALSE(store().openFolderID().has_value());
    EXPECT_EQ(curves.last(StoreField::openFolderID), curves::folderClose);
    EXPECT_EQ(store().focusTick(), ticks + 1);

    store().toggleFavoritesOnly();
    EXPECT_TRUE(store().favoritesOnly());
    EXPECT_EQ(curves.last(StoreField::favoritesOnly), Animation::easeOut(0.18));
}

TEST_F(StoreDerived, SearchRanksPrefixMatchesFirstAndIgnoresCaseAccentsAndWidth) {
    // The last argument is the bundle's name where it differs from the shown name: this app lives
    // at pathOf("Code").
    store_seed::install(f, table({
        appNamed("Mail"),
        appNamed("Maps"),
        appNamed("Automator"),
        appNamed("Image Capture"),
        appNamed("Mango"),
        appNamed("Codex"),
        appNamed("Xcode"),
        appNamed("Zed Code Editor", std::nullopt, std::nullopt, "Code"),
        appNamed("Café Menu"),
        appNamed("Cafeteria"),
        appNamed("ＡＢＣ Reader"),
    }));
    // Apps in folders, or nowhere in the arrangement, are found all the same.
    store_seed::items(store(), arrangement("/Applications", {"F(Mail,Maps)"}));
    store_seed::hidden(store(), std::set<std::string>{pathOf("Mango")});
    // No app here has a genre, so genre order would list Automator before Mail. The results below
    // put Mail first, so search ranking does not follow the chosen sort order.
    store().setSortOrder(SortOrder::genre);

    struct Case {
        const char* query;
        Names expected;
    };
    // For "ma", Mail and Maps start with it, while Automator and Image Capture contain it further
    // in; Mango is hidden. For "cod", Zed Code Editor comes before Xcode because its bundle name
    // Code starts with the query. Within a rank the order is by name.
    const Case cases[] = {
        {"ma", {"Mail", "Maps", "Automator", "Image Capture"}},
        {"  ma\t", {"Mail", "Maps", "Automator", "Image Capture"}},
        {"ＭＡ", {"Mail", "Maps", "Automator", "Image Capture"}},
        {"cod", {"Codex", "Zed Code Editor", "Xcode"}},
        {"cafe", {"Café Menu", "Cafeteria"}},
        {"CAFÉ", {"Café Menu", "Cafeteria"}},
        {"abc", {"ＡＢＣ Reader"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        store().setQuery(c.query);
        EXPECT_TRUE(store().isSearching());
        EXPECT_EQ(names(store().searchResults()), c.expected);
    }
    // Spaces and tabs alone count as no search, and the result is an empty list rather than all
    // the apps.
    for (const char* blank : {"", "   ", "\t \t"}) {
        SCOPED_TRACE("blank query");
        store().setQuery(blank);
        EXPECT_FALSE(store().isSearching());
        EXPECT_TRUE(store().searchResults().empty());
    }
}

TEST_F(StoreDerived, SearchKeepsOnePageOfResults) {
    arrange(numbered(40));
    store().setQuery("app");
    auto results = store().searchResults();
    // All 40 names match, but the results stop at one page of 35. They are in number order before
    // the cut; in text order App 10 would follow App 1 and the last result would not be App 35.
    ASSERT_EQ(results.size(), 35u);
    EXPECT_EQ(results.front().name, "App 1");
    EXPECT_EQ(results.back().name, "App 35");
}

TEST_F(StoreDerived, TitleOfEachKindOfEntry) {
    store_seed::install(f, table({appNamed("Zed Code Editor", std::nullopt, std::nullopt, "Code")}));
    AppFolder folder{Uuid::random(), "仕事", {pathOf("Code")}};
    EXPECT_EQ(store().title(LaunchItem::app(pathOf("Code"))), "Zed Code Editor");
    // With no record to supply a name, the title falls back to the last part of the path,
    // extension included.
    EXPECT_EQ(store().title(LaunchItem::app("/Applications/Sub/Gone.app")), "Gone.app");
    EXPECT_EQ(store().title(LaunchItem::folder(folder)), "仕事");
    EXPECT_EQ(store().title(LaunchItem::gap(Uuid::random())), "");
}

TEST_F(StoreDerived, MovePageClampsAndAnnouncesOnlyARealChange) {
    arrange(numbered(71));  // three pages
    struct Case {
        int from, delta, to;
    };
    // The target is from + delta, clamped to 0..2: 1 + 5 = 6 becomes 2, and 2 - 9 = -7 becomes 0.
    // In the first two cases the clamp leads back to the starting page, so no announcement is
    // expected.
    const Case cases[] = {{2, 1, 2}, {0, -1, 0}, {1, 5, 2}, {2, -9, 0}, {0, 1, 1}, {2, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.delta));
        // The starting page is set before the counter exists, so that the count covers movePage()
        // alone.
        store_seed::page(store(), c.from);
        AnnouncementCounter announced(store());
        store().movePage(c.delta);
        EXPECT_EQ(store().page(), c.to);
        EXPECT_EQ(announced[StoreField::page], c.from == c.to ? 0 : 1);
    }

    // An empty arrangement still has one page, so page 0 is also the last and there is nowhere to
    // move.
    arrange({});
    store_seed::page(store(), 0);
    store().movePage(1);
    EXPECT_EQ(store().page(), 0);
}
