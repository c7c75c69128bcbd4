// Where a drop puts the dragged tiles: merged, reordered on a tile, poured
// into a run of gaps, placed on an empty cell; and what each drop saves.
#include <regex>

#include "StoreSeed.h"
#include "DragTestSupport.h"
#include "store/Reorder.h"

using namespace drag_test;

namespace {
const TileContext mainContext = TileContext::of(TileContext::Kind::main);

// The names keep the order in which the store yields its selection, and the cases below compare
// them as a list, so a case has to name its tiles in that order.
Names selectedNames(const LauncherStore& s) {
    Names out;
    for (const auto& k : s.selected()) out.push_back(bundleName(k));
    return out;
}

// The drag has ended and the layout on disk is the arrangement.
void expectEndedAndSaved(Board& b) {
    // Besides the cleared drag state this reads the layout file back, so it proves that the
    // arrangement in memory reached the disk and not merely that a write was attempted.
    EXPECT_EQ(b.s.dragging(), std::nullopt);
    EXPECT_TRUE(b.s.dragGroup().empty());
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(describe(readLayout(*b.f.layoutFile).items), b.names());
}
}  // namespace

// A reorder gives the dragged tile the target's place: moving forward it ends behind the target,
// moving back it ends before it. So B on D gives A, C, D, B, while F on B gives A, F, B. The drop
// must produce that move once, whether the scheduled reorder has already run or not.
TEST(DropOnTile, MergesOrReordersOnce) {
    const Names start = {"A", "B", "C", "D", "E", "F(X,Y)"};
    struct Case {
        const char* label;
        Names selection;
        const char* dragged;
        std::function<void(Board&)> hover;  // before the drop
        const char* target;
        Names expected;
        bool merges;  // merges clear the selection, reorders keep it
    };
    // The helpers return a function instead of hovering directly, because each case gets a fresh
    // board and tile keys have to be looked up in it.
    auto rim = [](const char* name) { return [name](Board& b) { b.s.hoverTile(b.key(name), DropZone::edge); }; };
    auto centre = [](const char* name) { return [name](Board& b) { b.s.hoverTile(b.key(name), DropZone::center); }; };
    const Case cases[] = {
        {"no hover: reorders at once", {}, "B", [](Board&) {}, "D", {"A", "C", "D", "B", "E", "F(X,Y)"}, false},
        {"0.1 s into the delay: the scheduled reorder runs now",
         {},
         "B",
         [&](Board& b) {
             rim("D")(b);
             // Still inside the delay, so the reorder is pending when the drop arrives and the
             // drop has to run it itself.
             b.advance(0.1);
         },
         "D",
         {"A", "C", "D", "B", "E", "F(X,Y)"},
         false},
        {"reorder already ran: not moved a second time",
         {},
         "B",
         [&](Board& b) {
             rim("D")(b);
             // Past the delay, so B already stands behind D. Treating the drop as a new reorder
             // would move B again, this time back in front of D.
             b.advance(0.35);
         },
         "D",
         {"A", "C", "D", "B", "E", "F(X,Y)"},
         false},
        // Without a pending task only reorderedTarget stops a second move.
        {"reorder ran, then a highlight elsewhere came and went",
         {},
         "B",
         [&](Board& b) {
             rim("D")(b);
             b.advance(0.35);
             // Highlighting E replaces the hover on D, and leaving it clears the highlight, so the
             // drop finds neither a merge target nor a pending task.
             centre("E")(b);
             b.s.leaveTile(b.key("E"));
         },
         "D",
         {"A", "C", "D", "B", "E", "F(X,Y)"},
         false},
        {"on the dragged tile", {}, "B", [](Board&) {}, "B", start, false},
        {"on another tile of the group", {"B", "D"}, "B", [](Board&) {}, "D", start, false},
        {"selected group reorders and keeps the selection",
         {"A", "C"},
         "A",
         [](Board&) {},
         "B",
         {"B", "A", "C", "D", "E", "F(X,Y)"},
         false},
        {"highlighted application becomes a folder",
         {},
         "B",
         centre("D"),
         "D",
         {"A", "C", "フォルダ(D,B)", "E", "F(X,Y)"},
         true},
        {"highlighted folder takes the selection", {"B", "D"}, "B", centre("F"), "F", {"A", "C", "E", "F(X,Y,B,D)"}, true},
        {"folders only on an application's centre reorder",
         {},
         "F",
         centre("B"),
         "B",
         {"A", "F(X,Y)", "B", "C", "D", "E"},
         false},
        {"folder in the group stays where it is", {"C", "F"}, "C", centre("A"), "A", {"フォルダ(A,C)", "B", "D", "E", "F(X,Y)"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(start);
        // In the group cases the dragged tile is part of the selection, so the whole group moves;
        // with an empty selection just the one tile does.
        b.drag(c.dragged, c.selection);
        c.hover(b);
        b.s.dropOnTile(b.key(c.target), mainContext);
        EXPECT_EQ(b.names(), c.expected);
        // A reorder task that survived the drop would fire within this second and move the tiles
        // again.
        b.advance(1);
        EXPECT_EQ(b.names(), c.expected) << "moved again after the drop";
        // Tiles that went into a folder are no longer selected, while after a reorder the
        // selection stands as it was, which for a single drag is empty.
        EXPECT_EQ(selectedNames(b.s), c.merges ? Names{} : c.selection);
        expectEndedAndSaved(b);
        // The single write is required of reorders; for merges the number of writes is left open
        // here.
        if (!c.merges) {
            EXPECT_EQ(b.writes.count(), 1);
        }
    }
}

TEST(DropOnTile, ReordersTheArrangementOfItsContext) {
    // A folder key that belongs to no board. Favourites hold applications and gaps, so dragging a
    // folder over them must change nothing, whichever folder it is.
    const std::string folderKey = itemkey::forFolder(Uuid::random());
    struct Case {
        const char* label;
        TileContext::Kind kind;
        std::string dragged;  // a key
        const char* target;
        Names items;
        Names favorites;
    };
    // Dragging A onto C in the favourites turns A, gap, B, C into gap, B, C, A: the gap is an
    // entry of its own and keeps its place in the order. Each row states both arrangements, so a
    // move in the wrong one shows up. Sorted and search views have no order of their own to
    // change.
    const Case cases[] = {
        {"favourites", TileContext::Kind::favorites, keyOf("A"), "C", {"A", "B", "C", "F(P,Q)"}, {"_", "B", "C", "A"}},
        {"folder", TileContext::Kind::folder, keyOf("P"), "Q", {"A", "B", "C", "F(Q,P)"}, {"A", "_", "B", "C"}},
        {"favourites, a folder dragged", TileContext::Kind::favorites, folderKey, "C", {"A", "B", "C", "F(P,Q)"},
         {"A", "_", "B", "C"}},
        {"sorted view", TileContext::Kind::flat, keyOf("A"), "C", {"A", "B", "C", "F(P,Q)"}, {"A", "_", "B", "C"}},
        {"search results", TileContext::Kind::search, keyOf("A"), "C", {"A", "B", "C", "F(P,Q)"}, {"A", "_", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "C", "F(P,Q)"});
        b.setFavorites({"A", "_", "B", "C"});
        // The rows hold a kind and not a finished context, since the folder context needs the id
        // of a folder in the board just built.
        TileContext context = c.kind == TileContext::Kind::folder ? TileContext::inFolder(b.folderId("F"))
                                                                  : TileContext::of(c.kind);
        b.s.beginDrag(c.dragged);
        b.s.dropOnTile(keyOf(c.target), context);
        EXPECT_EQ(b.names(), c.items);
        EXPECT_EQ(b.favoriteNames(), c.favorites);
        // The set of favourite paths leaves gaps out and does not depend on order, so a reorder
        // must keep it as it is.
        EXPECT_EQ(b.s.favoritePaths(), (std::unordered_set<std::string>{pathOf("A"), pathOf("B"), pathOf("C")}));
        EXPECT_EQ(b.s.dragging(), std::nullopt);
        // Ending a drag writes once even in the rows where nothing moved.
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(DropWithoutDrag, OnlyEndsTheDrag) {
    // Without a drag nothing moves and nothing is written; the debug log tells whether endDrag ran.
    struct Case {
        const char* label;
        std::function<void(Board&)> drop;
        bool ends;
    };
    // The page drop is the exception: without a drag it returns before endDrag, while the other
    // three still pass through it.
    const Case cases[] = {
        {"on a tile", [](Board& b) { b.s.dropOnTile(b.key("C"), mainContext); }, true},
        {"on a gap", [](Board& b) { b.s.dropOnGap(b.keyAt(1)); }, true},
        {"between tiles", [](Board& b) { b.s.dropInGap(); }, true},
        {"on a page", [](Board& b) { b.s.dropOnPage(0, 20); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "_", "B", "C"});
        const Names lines = debugLines([&] { c.drop(b); });
        EXPECT_EQ(b.names(), (Names{"A", "_", "B", "C"}));
        // The count, and not just the presence, of the line is compared, so a drop that ended the
        // drag twice would fail as well.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "endDrag"), c.ends ? 1 : 0);
        EXPECT_EQ(b.writes.count(), 0);
    }
}

// The old places of the group turn into blanks, then the group is laid into the gaps from the
// target onwards. As long as blanks follow they are used up; whatever is left is inserted and
// pushes the later tiles back.
TEST(DropOnGap, PoursTheGroupIntoTheRunOfGaps) {
    struct Case {
        const char* label;
        Names start;
        Names selection;
        const char* dragged;
        std::size_t gap;  // index of the target gap
        Names expected;
    };
    // With one gap, A fills it while B and C are inserted before E, so 7 entries become 9. With a
    // run of two just C is inserted and 7 become 8; with a run of three the length stays the same.
    // The group lands in the order of the arrangement, whichever of its tiles was dragged.
    const Case cases[] = {
        {"three on a gap followed by an application push the rest",
         {"A", "B", "C", "D", "_", "E", "F"},
         {"A", "B", "C"},
         "A",
         4,
         {"_", "_", "_", "D", "A", "B", "C", "E", "F"}},
        {"three on a run of three blanks push nothing",
         {"A", "B", "C", "D", "_", "_", "_", "E"},
         {"A", "B", "C"},
         "B",
         4,
         {"_", "_", "_", "D", "A", "B", "C", "E"}},
        {"three on a run of two push one",
         {"A", "B", "C", "D", "_", "_", "E"},
         {"A", "B", "C"},
         "C",
         4,
         {"_", "_", "_", "D", "A", "B", "C", "E"}},
        {"into a gap before the dragged tile; the trailing blank is trimmed",
         {"A", "_", "B", "C"},
         {},
         "C",
         1,
         {"A", "C", "B"}},
        {"a group around the gap keeps its order", {"A", "_", "B"}, {"A", "B"}, "B", 1, {"_", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(c.start);
        b.drag(c.dragged, c.selection);
        b.s.hoverGap(b.keyAt(c.gap));
        // A reorder scheduled before the drop does not run afterwards.
        b.s.hoverTile(b.key("D"), DropZone::edge);
        b.s.dropOnGap(b.keyAt(c.gap));
        // Gives the reorder scheduled above the time to run, had the drop not cancelled it.
        b.advance(1);
        EXPECT_EQ(b.names(), c.expected);
        // Pouring into a gap clears the selection, unlike a reorder on a tile, which keeps it.
        EXPECT_TRUE(b.s.selected().empty());
        EXPECT_EQ(b.s.gapHover(), std::nullopt);
        expectEndedAndSaved(b);
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(DropOnGap, ChangesNothingWhereThereIsNoSuchGapOrNoCustomOrder) {
    struct Case {
        const char* label;
        bool sorted;
        bool knownGap;
    };
    // In the first row the gap key is a fresh one that the arrangement does not contain; in the
    // second the gap exists, but the view is sorted, so there is no position that a drop could
    // set.
    for (const Case& c : {Case{"gap not in the arrangement", false, false}, Case{"sorted view", true, true}}) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "_", "C"});
        if (c.sorted) b.s.setSortOrder(SortOrder::name);
        b.drag("A", c.sorted ? Names{} : Names{"A"});
        b.s.dropOnGap(c.knownGap ? b.keyAt(2) : itemkey::forGap(Uuid::random()));
        // The blank between B and C stays, since it is not at the end, where ending the drag would
        // trim it.
        EXPECT_EQ(b.names(), (Names{"A", "B", "_", "C"}));
        EXPECT_EQ(b.s.dragging(), std::nullopt);
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(DropOnGap, FillsAFavouritesGapWithNewUpperCaseGapsBehind) {
    struct Case {
        const char* label;
        Names favorites;
        Names selection;
        const char* dragged;
        std::size_t gap;
        Names expected;
    };
    // A into the gap at index 2 leaves a blank at index 0, giving gap, B, A, C. Index 99 lies
    // beyond the list and stands for a gap the favourites do not contain, so nothing moves.
    const Case cases[] = {
        {"one", {"A", "B", "_", "C"}, {}, "A", 2, {"_", "B", "A", "C"}},
        {"group of two", {"A", "B", "C", "_", "_", "D"}, {"A", "B"}, "A", 3, {"_", "_", "C", "A", "B", "D"}},
        {"gap not in the favourites", {"A", "B", "_", "C"}, {}, "A", 99, {"A", "B", "_", "C"}},
    };
    // The whole entry has to match, with hexadecimal digits in upper case, so a gap written in
    // lower case or with anything after it fails.
    const std::regex newGap("gap:[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "C", "D"});
        b.favoritesMode(c.favorites);
        b.drag(c.dragged, c.selection);
        // The index is checked first because at() would throw for 99; that row gets a random gap
        // key instead.
        const std::string gap =
            c.gap < b.s.favorites().size() ? b.s.favorites().at(c.gap) : itemkey::forGap(Uuid::random());
        b.s.dropOnGap(gap);
        EXPECT_EQ(b.favoriteNames(), c.expected);
        std::unordered_set<std::string> paths;
        for (const auto& e : b.s.favorites()) {
            if (itemkey::isGap(e)) {
                EXPECT_TRUE(std::regex_match(e, newGap)) << e;
            } else {
                paths.insert(e);
            }
        }
        // The path set is kept beside the ordered list, so it is rebuilt here from the entries
        // without gaps to show that the two still agree.
        EXPECT_EQ(b.s.favoritePaths(), paths);
        EXPECT_EQ(b.names(), (Names{"A", "B", "C", "D"}));
        EXPECT_TRUE(b.s.selected().empty());
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(DropOnPage, PlacementFillsTheCellsBetweenWithGaps) {
    // 40 entries, page 2 of a 7 × 5 grid, cell 0: 30 blanks, then the dragged
    // entries from position 70; their old places become blanks.
    const Names list = numbered("k", 40);
    int made = 0;
    // Exactly as many names as gaps are expected: 2 for the old places and 30 for the cells
    // between. A thirty-third request would make at() throw.
    const Names newGaps = numbered("gap", 32);
    auto placed = reorder::placeGroupAtCell(
        list, {"k4", "k8"}, 35 * 2 + 0, 40, [](const std::string& e) { return e; }, [&] { return newGaps.at(made++); });
    // 40 entries, 30 blanks and the two placed ones make 72. This is an assertion because the
    // lines below index the result.
    ASSERT_EQ(placed.size(), 72u);
    EXPECT_EQ(placed[3], "gap1");
    EXPECT_EQ(placed[7], "gap2");
    // gap1 and gap2 went to the old places, so position 40 holds gap3, which is index 2 in the
    // list: 40 − 38.
    for (std::size_t i = 40; i < 70; ++i) EXPECT_EQ(placed[i], newGaps.at(i - 38));
    EXPECT_EQ(placed[70], "k4");
    EXPECT_EQ(placed[71], "k8");
    EXPECT_EQ(made, 32);
}

TEST(DropOnPage, PutsTheDraggedTilesOnTheDroppedCell) {
    struct Case {
        const char* label;
        int entries;
        Names selection;
        const char* dragged;
        int page, cell;
        std::size_t firstLanding;  // shown index of the first dragged tile
        std::size_t shown;         // shown entries afterwards
    };
    // The landing index is page × 35 + cell, so page 1, cell 20 is 55. A cell before the end is
    // the exception: cell 3 of 10 entries appends at index 10. As nothing follows the dragged
    // tiles, the shown count is the landing index plus the size of the group.
    const Case cases[] = {
        {"page 1 of 40 entries", 40, {}, "N1", 1, 20, 55, 56},
        {"page 2, cell 0, of 40 entries: 30 blanks first", 40, {}, "N1", 2, 0, 70, 71},
        {"group of two on the extra page of 35 entries", 35, {"N2", "N4"}, "N4", 1, 2, 37, 39},
        {"cell before the end of the list appends", 10, {}, "N3", 0, 3, 10, 11},
        {"cell right after the last entry", 12, {}, "N1", 0, 12, 12, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(numbered("N", c.entries));
        b.drag(c.dragged, c.selection);
        b.s.dropOnPage(c.page, c.cell);
        const auto shown = b.s.visibleItems();
        // Has to hold before the loop below indexes the list without a bounds check.
        ASSERT_EQ(shown.size(), c.shown);
        const Names draggedNames = c.selection.empty() ? Names{c.dragged} : c.selection;
        for (std::size_t i = 0; i < draggedNames.size(); ++i)
            EXPECT_EQ(shown[c.firstLanding + i].id(), keyOf(draggedNames[i]));
        // Every old place is a blank now, and only blanks fill the cells in between.
        std::size_t blanks = 0;
        for (const auto& item : shown) blanks += item.isGap();
        // The first case shows 56 entries for 40 tiles, so 16 blanks: one at the old place of N1
        // and 15 in the cells 40 to 54.
        EXPECT_EQ(blanks, c.shown - static_cast<std::size_t>(c.entries));
        EXPECT_TRUE(b.s.selected().empty());
        expectEndedAndSaved(b);
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(DropOnPage, GapsGoAfterHiddenEntriesAtTheEndOfTheArrangement) {
    Board b({"A", "B", "C", "H"});
    store_seed::hidden(b.s, std::set<std::string>{pathOf("H")});
    b.drag("A");
    b.s.dropOnPage(0, 6);
    // Cell 6 counts shown entries, and H is not shown. With the blank at the old place, B and C,
    // three cells are taken, so three gaps are added and A is shown at index 6 although it is
    // entry 7 of the arrangement.
    EXPECT_EQ(b.names(), (Names{"_", "B", "C", "H", "_", "_", "_", "A"}));
    EXPECT_EQ(b.s.visibleItems().at(6).id(), keyOf("A"));
}

TEST(DropOnPage, InTheFavouritesArrangementPlacesFavouriteEntries) {
    Board b({"A", "B", "C", "D"});
    b.favoritesMode({"A", "B", "C"});
    b.drag("A");
    b.s.dropOnPage(0, 5);
    // Three favourites occupy cells 0 to 2, so two gaps fill cells 3 and 4 before A lands on 5.
    // The main arrangement is not touched.
    EXPECT_EQ(b.favoriteNames(), (Names{"_", "B", "C", "_", "_", "A"}));
    EXPECT_EQ(b.names(), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(b.writes.count(), 1);
}

TEST(DropOnPage, OnlyEndsTheDragOutsideTheGridOrInASortedView) {
    struct Case {
        const char* label;
        int page, cell;
        bool sorted;
        bool favouritesFolder;  // a folder dragged in the favourites arrangement
    };
    // Page and cell have to be checked separately, since page × 35 + cell alone can look valid:
    // page 0 with cell 35 would be the first cell of page 1, and page 1 with cell −1 would be
    // index 34 on page 0.
    const Case cases[] = {
        // With 40 entries a drag shows three pages: page 3 does not exist.
        {"page past the last", 3, 0, false, false},
        {"negative page", -1, 0, false, false},
        {"cell 35", 0, 35, false, false},
        {"negative cell", 1, -1, false, false},
        {"sorted view", 1, 10, true, false},
        {"folder in the favourites arrangement", 0, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // With the folder there are 40 entries, which fill two pages; a drag adds an empty one
        // behind them, so page 2 would still be accepted.
        Names forty = numbered("N", 39);
        forty.push_back("F(X,Y)");
        Board b(forty);
        b.setFavorites({"N1", "N2"});
        if (c.sorted) b.s.setSortOrder(SortOrder::name);
        if (c.favouritesFolder) store_seed::favoritesOnly(b.s, true);
        b.select({"N2"});
        b.s.beginDrag(c.favouritesFolder ? b.key("F") : keyOf("N2"));
        b.s.dropOnPage(c.page, c.cell);
        EXPECT_EQ(b.names(), forty);
        EXPECT_EQ(b.favoriteNames(), (Names{"N1", "N2"}));
        EXPECT_EQ(b.s.dragging(), std::nullopt);
        EXPECT_EQ(b.writes.count(), 1);
    }
}

// A drop between tiles has no target of its own. It runs a reorder that is already scheduled, here
// A onto C giving B, C, A, D, and otherwise just ends the drag. Either way the selection stays and
// the layout is written once.
TEST(DropInGap, CompletesOnlyThePendingReorder) {
    for (bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "reorder pending" : "nothing pending");
        Board b({"A", "B", "C", "D"});
        b.drag("A", {"A"});
        if (pending) b.s.hoverTile(b.key("C"), DropZone::edge);
        b.s.dropInGap();
        const Names expected = pending ? Names{"B", "C", "A", "D"} : Names{"A", "B", "C", "D"};
        EXPECT_EQ(b.names(), expected);
        EXPECT_EQ(selectedNames(b.s), Names{"A"});
        expectEndedAndSaved(b);
        EXPECT_EQ(b.writes.count(), 1);
    }
}
