// Multi-selection, the tile click, keys and the scroll wheel.
#include <gtest/gtest.h>

#include "StoreSeed.h"
#include "TestSupport.h"
#include "store/TileCommands.h"

using namespace testing_support;

namespace {

// The same string serves as table key, AppInfo path and LaunchItem path, so "A" is
// "/Applications/A.app" wherever a test needs it.
std::string pathOf(const std::string& name) { return "/Applications/" + name + ".app"; }
// Expected keys go through itemkey::forApp, so the tests do not spell out the key format
// themselves.
std::string keyOf(const std::string& name) { return itemkey::forApp(pathOf(name)); }

// A store whose arrangement is the named applications, in order.
struct Arranged : StoreFixture {
    // The store comes from the StoreFixture base, which is constructed first, so the constructor
    // body can already use s.
    LauncherStore& s = make();
    int dismissed = 0;

    explicit Arranged(const std::vector<std::string>& names = {"A", "B", "C", "D", "E"}) {
        std::unordered_map<std::string, AppInfo> table;
        std::vector<LaunchItem> list;
        for (const auto& n : names) {
            table.emplace(pathOf(n), AppInfo::make(pathOf(n), n, n, std::nullopt, std::nullopt));
            list.push_back(LaunchItem::app(pathOf(n)));
        }
        // The application table goes in before the items that refer to it, both built from the
        // same paths in the order of names.
        store_seed::install(*this, std::move(table));
        store_seed::items(s, std::move(list));
        // The handler captures this and counts dismissals in this very object, so a copied fixture
        // would still count in the first one.
        s.setDismissHandler([this] { ++dismissed; });
    }
    // Builds a set to compare with selected(), so the order in which a test lists the names does
    // not matter.
    std::set<std::string> keys(const std::vector<std::string>& names) {
        std::set<std::string> out;
        for (const auto& n : names) out.insert(keyOf(n));
        return out;
    }
};

}  // namespace

TEST(Selection, CommandThenShiftSelectsRangeFromAnchor) {
    Arranged f;
    clickTile(f.s, LaunchItem::app(pathOf("A")), TileContext::of(TileContext::Kind::main), modifier::command);
    // Shift takes the range from the anchor A to the clicked D in arrangement order, which brings
    // in B and C though neither was clicked.
    clickTile(f.s, LaunchItem::app(pathOf("D")), TileContext::of(TileContext::Kind::main), modifier::shift);
    EXPECT_EQ(f.s.selected(), f.keys({"A", "B", "C", "D"}));
    // The range is recomputed from the anchor, not added to.
    clickTile(f.s, LaunchItem::app(pathOf("B")), TileContext::of(TileContext::Kind::main), modifier::shift);
    EXPECT_EQ(f.s.selected(), f.keys({"A", "B"}));
    EXPECT_EQ(f.s.selectionAnchor(), keyOf("A"));
    // None of the three modifier clicks may launch anything.
    EXPECT_TRUE(f.workspace.opened.empty());
}

TEST(Selection, ShiftWithoutAnchorTogglesAndAnchors) {
    Arranged f;
    // With no anchor there is no range to span, so the call acts as a first toggle: C is selected
    // and becomes the anchor for the next shift click.
    f.s.extendSelection(keyOf("C"));
    EXPECT_EQ(f.s.selected(), f.keys({"C"}));
    EXPECT_EQ(f.s.selectionAnchor(), keyOf("C"));
}

TEST(Selection, CommandClickOnSelectedDeselectsAndAnchors) {
    Arranged f;
    f.s.toggleSelection(keyOf("A"));
    f.s.toggleSelection(keyOf("B"));
    // The third toggle takes A out again, yet A becomes the anchor. The anchor may therefore be a
    // key that is not in the selection.
    f.s.toggleSelection(keyOf("A"));
    EXPECT_EQ(f.s.selected(), f.keys({"B"}));
    EXPECT_EQ(f.s.selectionAnchor(), keyOf("A"));
}

TEST(Selection, CommandWinsOverShift) {
    Arranged f;
    f.s.toggleSelection(keyOf("A"));
    // With both modifiers held the click toggles D alone. Had shift won, the range from the anchor
    // A would have given A, B, C and D.
    clickTile(f.s, LaunchItem::app(pathOf("D")), TileContext::of(TileContext::Kind::main),
              modifier::command | modifier::shift);
    EXPECT_EQ(f.s.selected(), f.keys({"A", "D"}));
}

TEST(Selection, NotPossibleInSortedSearchOrFolderViews) {
    struct Case {
        const char* name;
        std::function<void(LauncherStore&)> setup;
    };
    const Case cases[] = {
        {"sorted", [](LauncherStore& s) { s.setSortOrder(SortOrder::name); }},
        {"search", [](LauncherStore& s) { s.setQuery(std::string("a")); }},
        {"folder open", [](LauncherStore& s) { s.openFolder(Uuid::random()); }},
        {"favourites sorted", [](LauncherStore& s) {
             // Favourites alone can be selected, as FavouritesArrangementSelectsFavouriteApps
             // shows; it is the sort order on top that rules it out here.
             store_seed::favoritesOnly(s, true);
             s.setSortOrder(SortOrder::created);
         }},
    };
    for (const auto& c : cases) {
        Arranged f;
        c.setup(f.s);
        EXPECT_FALSE(f.s.canSelect()) << c.name;
        // Both calls go straight to the store, past clickTile, so the store itself has to refuse
        // them when canSelect() is false.
        f.s.toggleSelection(keyOf("A"));
        f.s.extendSelection(keyOf("B"));
        EXPECT_TRUE(f.s.selected().empty()) << c.name;
    }
}

TEST(Selection, ModifierClickOpensOutsideSelectableContexts) {
    for (auto kind : {TileContext::Kind::search, TileContext::Kind::flat}) {
        Arranged f;
        // The store is in its plain arrangement and could select. The tile's context alone makes
        // the shift click open the application and dismiss the launcher.
        clickTile(f.s, LaunchItem::app(pathOf("B")), TileContext::of(kind), modifier::shift);
        EXPECT_EQ(f.workspace.opened, std::vector<std::string>{pathOf("B")});
        EXPECT_EQ(f.dismissed, 1);
    }
    Arranged f;
    // The folder id belongs to no folder in the store; being a tile inside a folder is enough to
    // turn a command click into an open.
    clickTile(f.s, LaunchItem::app(pathOf("B")), TileContext::inFolder(Uuid::random()), modifier::command);
    EXPECT_EQ(f.workspace.opened, std::vector<std::string>{pathOf("B")});
}

TEST(Selection, PlainClickClearsSelectionAndOpens) {
    Arranged f;
    AppFolder folder{Uuid::random(), "F", {pathOf("D"), pathOf("E")}};
    // Replaces the five applications with A and the folder, so that the clicked folder is really
    // part of the arrangement.
    store_seed::items(f.s, std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::folder(folder)});
    f.s.toggleSelection(keyOf("A"));
    std::vector<std::optional<Animation>> curves;
    // Keeps the animation of openFolderID changes only, since the click also clears the selection
    // and other fields may report too.
    f.s.addObserver([&](StoreField field, const std::optional<Animation>& t) {
        if (field == StoreField::openFolderID) curves.push_back(t);
    });
    clickTile(f.s, LaunchItem::folder(folder), TileContext::of(TileContext::Kind::main), 0);
    EXPECT_TRUE(f.s.selected().empty());
    EXPECT_EQ(f.s.openFolderID(), folder.id);
    // Stops here unless the folder opened in exactly one change, because the next line reads
    // curves[0].
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0], Animation::spring(0.3, 0.85, 0));
}

TEST(Selection, BackgroundClickClearsOrDismisses) {
    Arranged f;
    f.s.toggleSelection(keyOf("A"));
    // The first background click only clears the selection. The launcher is dismissed by the next
    // one, when nothing is selected any more.
    f.s.clearSelectionOrDismiss();
    EXPECT_TRUE(f.s.selected().empty());
    EXPECT_EQ(f.dismissed, 0);
    f.s.clearSelectionOrDismiss();
    EXPECT_EQ(f.dismissed, 1);
    // A gap tile counts as background: with no selection left, a click on it dismisses as well.
    clickGapTile(f.s);
    EXPECT_EQ(f.dismissed, 2);
}

TEST(Selection, GroupDragKeepsDisplayOrderAndSelection) {
    Arranged f;
    f.s.toggleSelection(keyOf("D"));
    f.s.toggleSelection(keyOf("B"));
    f.s.beginDrag(keyOf("D"));
    // D was selected first, but the group comes out as B, D: it follows the arrangement, not the
    // order of the clicks.
    EXPECT_EQ(f.s.dragGroup(), (std::vector<std::string>{keyOf("B"), keyOf("D")}));
    EXPECT_EQ(f.s.selected(), f.keys({"B", "D"}));
    f.s.endDrag();
    // Dragging an unselected tile clears the selection and moves it alone.
    f.s.beginDrag(keyOf("C"));
    EXPECT_EQ(f.s.dragGroup(), std::vector<std::string>{keyOf("C")});
    EXPECT_TRUE(f.s.selected().empty());
}

TEST(Selection, FavouritesArrangementSelectsFavouriteApps) {
    Arranged f;
    // Four entries give two keys: the gap is no application and "Gone" is not in the table. C
    // stays before A because the favourites' own order counts, not that of the arrangement.
    store_seed::favorites(f.s, std::vector<std::string>{pathOf("C"), "gap:" + Uuid::random().text(), pathOf("A"), pathOf("Gone")});
    f.s.rebuildFavoriteSet();
    store_seed::favoritesOnly(f.s, true);
    EXPECT_EQ(f.s.selectableKeys(), (std::vector<std::string>{keyOf("C"), keyOf("A")}));
}

// ---- keys ----

namespace {
// Ten names that all match "al", giving results with indices 0 to 9 for the highlight tests.
struct Searching : Arranged {
    Searching() : Arranged({"Alpha", "Alpine", "Altair", "Alto", "Alum", "Alva", "Alwin", "Alder", "Alex", "Alfa"}) {
        s.setQuery(std::string("al"));
    }
};
}  // namespace

TEST(Keys, ReturnLaunchesHighlightedResult) {
    Searching f;
    ASSERT_EQ(f.s.searchResults().size(), 10u);
    store_seed::selection(f.s, 2);
    EXPECT_TRUE(f.s.handleKeyDown({keycode::returnKey}));
    // The expected path is read from searchResults(), so the test does not depend on how the
    // matches are ranked.
    EXPECT_EQ(f.workspace.opened, std::vector<std::string>{f.s.searchResults()[2].path});
    EXPECT_EQ(f.dismissed, 1);
    // The last result highlighted, then a reload leaves three: out of range,
    // handled, nothing happens.
    store_seed::selection(f.s, 9);
    // Makes sure the highlight really stands at 9; otherwise the reload to three results would not
    // leave it out of range.
    ASSERT_EQ(f.s.selection(), 9);
    store_seed::install(f, {f.s.apps().at(pathOf("Alpha")), f.s.apps().at(pathOf("Alto")), f.s.apps().at(pathOf("Alva"))});
    ASSERT_EQ(f.s.searchResults().size(), 3u);
    EXPECT_TRUE(f.s.handleKeyDown({keycode::enter}));
    // Still the one launch from the first return key.
    EXPECT_EQ(f.workspace.opened.size(), 1u);
}

TEST(Keys, ReturnPassedOnWithoutSearchOrWithFolder) {
    Arranged f;
    EXPECT_FALSE(f.s.handleKeyDown({keycode::returnKey}));
    Searching g;
    // The search has results, but an open folder takes precedence, so the key is passed on and
    // nothing is launched.
    g.s.openFolder(Uuid::random());
    EXPECT_FALSE(g.s.handleKeyDown({keycode::enter}));
    EXPECT_TRUE(g.workspace.opened.empty());
}

TEST(Keys, ArrowsMoveSearchHighlightClamped) {
    struct Case {
        int from, key, to;
    };
    // Up and down move by a row of seven, left and right by one, within 0 to 9. Up from 8 gives 1;
    // down from 5 would give 12 and stops at 9; up from 3 would give -4 and stops at 0.
    const Case cases[] = {
        {5, keycode::down, 9}, {3, keycode::up, 0}, {0, keycode::left, 0},
        {9, keycode::right, 9}, {2, keycode::right, 3}, {8, keycode::up, 1},
    };
    for (const auto& c : cases) {
        Searching f;
        store_seed::selection(f.s, c.from);
        EXPECT_TRUE(f.s.handleKeyDown({c.key}));
        EXPECT_EQ(f.s.selection(), c.to) << c.from << " key " << c.key;
    }
}

TEST(Keys, EscapeLadderDoesOneThingPerPress) {
    Arranged f;
    AppFolder folder{Uuid::random(), "F", {pathOf("D"), pathOf("E")}};
    store_seed::items(f.s, std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::app(pathOf("B")),
                                        LaunchItem::folder(folder)});
    // The selection has to be made before the folder is opened, because an open folder makes
    // selecting impossible.
    f.s.toggleSelection(keyOf("A"));
    f.s.openFolder(folder.id);
    f.s.setQuery(std::string(" "));  // spaces count as text here
    const int tick = f.s.focusTick();

    EXPECT_TRUE(f.s.handleKeyDown({keycode::escape}));
    EXPECT_FALSE(f.s.openFolderID().has_value());
    // Closing the folder asks for the focus exactly once and leaves the query for the next press.
    EXPECT_EQ(f.s.focusTick(), tick + 1);
    EXPECT_EQ(f.s.query(), " ");

    EXPECT_TRUE(f.s.handleKeyDown({keycode::escape}));
    EXPECT_EQ(f.s.query(), "");
    // Clearing the query uses up the second press, so the selection is still there for the third.
    EXPECT_FALSE(f.s.selected().empty());

    EXPECT_TRUE(f.s.handleKeyDown({keycode::escape}));
    EXPECT_TRUE(f.s.selected().empty());
    EXPECT_EQ(f.dismissed, 0);

    EXPECT_TRUE(f.s.handleKeyDown({keycode::escape}));
    EXPECT_EQ(f.dismissed, 1);
}

TEST(Keys, PageArrowsOutsideSearch) {
    std::vector<std::string> names;
    // Eighty applications need more than one page, so the right arrow has somewhere to go.
    for (int i = 0; i < 80; ++i) names.push_back("App" + std::to_string(i));
    Arranged f(names);
    EXPECT_TRUE(f.s.handleKeyDown({keycode::right}));
    EXPECT_EQ(f.s.page(), 1);
    EXPECT_TRUE(f.s.handleKeyDown({keycode::left}));
    EXPECT_EQ(f.s.page(), 0);
    // Outside a search up and down have no highlight to move and are reported as not handled.
    EXPECT_FALSE(f.s.handleKeyDown({keycode::up}));
    EXPECT_FALSE(f.s.handleKeyDown({keycode::down}));
    EXPECT_FALSE(f.s.handleKeyDown({49}));  // space goes on to the search field
    f.s.openFolder(Uuid::random());
    EXPECT_FALSE(f.s.handleKeyDown({keycode::right}));
    EXPECT_EQ(f.s.page(), 0);
}

// ---- scroll wheel and swipes ----

namespace {
struct Paged : Arranged {
    // Static, because the constructor calls it for the base's argument before any part of the
    // object exists.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < 140; ++i) out.push_back("App" + std::to_string(i));  // four pages
        return out;
    }
    Paged() : Arranged(names()) {}
    // A wheel click has neither a gesture phase nor a momentum phase, and its movement is
    // vertical.
    void wheel(double dy, bool inverted = false) { s.handleScrollWheel({scrollphase::none, scrollphase::none, 0, dy, inverted}); }
    // A swipe carries a gesture phase and horizontal movement; the momentum phase stays none.
    void swipe(unsigned phase, double dx, bool inverted = false) { s.handleScrollWheel({phase, scrollphase::none, dx, 0, inverted}); }
};
}  // namespace

TEST(Scroll, WheelThresholdAndPause) {
    struct Case {
        double delta;
        double pause;
        int pagesAfterTwo;
    };
    const Case cases[] = {
        {-0.3, 1.0, 0},   // not past the threshold
        {-0.31, 1.0, 2},  // past it
        {-1.0, 0.2, 1},   // two clicks 0.2 s apart turn one page
        {-1.0, 0.35, 2},  // 0.35 s apart, two
        {-1.0, 0.3, 1},   // exactly 0.3 s is still too soon
    };
    for (const auto& c : cases) {
        Paged f;
        f.wheel(c.delta);
        // The manual clock makes the pause exact, which the 0.3 s case depends on.
        f.scheduler.advance(c.pause);
        f.wheel(c.delta);
        EXPECT_EQ(f.s.page(), c.pagesAfterTwo) << c.delta << " / " << c.pause;
    }
}

TEST(Scroll, WheelDirectionAndInversion) {
    Paged f;
    f.wheel(-1);
    EXPECT_EQ(f.s.page(), 1);
    // Waits out the pause that follows a page turn, so that only the direction decides the next
    // one.
    f.scheduler.advance(1);
    f.wheel(1);
    EXPECT_EQ(f.s.page(), 0);
    f.scheduler.advance(1);
    f.wheel(1, /*inverted=*/true);
    EXPECT_EQ(f.s.page(), 1);
}

TEST(Scroll, SwipeTurnsOnePagePastFortyOncePerGesture) {
    Paged f;
    // Fingers moving left (positive delta, not inverted) go to the next page.
    f.swipe(scrollphase::began, 20);
    f.swipe(scrollphase::changed, 19);  // 39 in all: nothing yet
    EXPECT_EQ(f.s.page(), 0);
    // The sum is now 20 + 19 + 2 = 41, past the 40 that turns a page.
    f.swipe(scrollphase::changed, 2);
    EXPECT_EQ(f.s.page(), 1);
    f.swipe(scrollphase::changed, 100);  // the rest of the swipe turns no more
    EXPECT_EQ(f.s.page(), 1);
    // A new began drops the old sum and allows another turn. The clock has not moved, so the
    // wheel's pause does not hold swipes back.
    f.swipe(scrollphase::began, 50);  // a new gesture
    EXPECT_EQ(f.s.page(), 2);
    // Inversion flips the sign: -50 counts as 50 and goes forward to page 3, while the same -50
    // without it goes back to page 2.
    f.swipe(scrollphase::began, -50, /*inverted=*/true);
    EXPECT_EQ(f.s.page(), 3);
    f.swipe(scrollphase::began, -50);
    EXPECT_EQ(f.s.page(), 2);
}

TEST(Scroll, IgnoredWhileSearchingInFolderOrWithMomentum) {
    Paged f;
    // A delta of -5 is far past the wheel's threshold; only the momentum phase keeps it from
    // turning the page.
    f.s.handleScrollWheel({scrollphase::none, scrollphase::changed, 0, -5, false});
    f.s.setQuery(std::string("App"));
    f.wheel(-5);
    // The query is emptied first, so that the open folder alone has to stop the swipe.
    f.s.setQuery(std::string());
    f.s.openFolder(Uuid::random());
    f.swipe(scrollphase::began, 80);
    // All three movements point to the next page, so two wrong turns could not cancel out to 0.
    EXPECT_EQ(f.s.page(), 0);
}
