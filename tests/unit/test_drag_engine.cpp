// The drag engine: delayed reorders, merge highlights, group drags, moves
// inside a folder and the favourites, page turning at the edges, adopting a
// payload, the end of a drag and the debug log.
#include "StoreSeed.h"
#include "DragTestSupport.h"

using namespace drag_test;

namespace {
// Starting order shared by the reorder cases. Positions count from 0, so C is index 2 and F is
// index 5. It also serves as the expected order where nothing may move.
const Names eight = {"A", "B", "C", "D", "E", "F", "G", "H"};
}

// The group is taken out and put back as one block beside the target. If its first member stood
// before the target, the block goes after it, otherwise before it. For [B, G] onto E, B (1)
// precedes E (4), so A C D E F H without the block becomes A C D E B G F H. For [D, H] onto B, D
// (3) follows B (1), so the block goes in front of B.
TEST(DragReorder, RestingOnARimMovesTheGroupToTheTargetsPlaceWithoutSaving) {
    struct Case {
        const char* label;
        Names selection;
        const char* dragged;
        const char* target;
        Names expected;
    };
    const Case cases[] = {
        {"index 2 onto index 5 lands at 5", {}, "C", "F", {"A", "B", "D", "E", "F", "C", "G", "H"}},
        {"index 5 onto index 2 lands at 2", {}, "F", "C", {"A", "B", "F", "C", "D", "E", "G", "H"}},
        {"neighbour to the right", {}, "A", "B", {"B", "A", "C", "D", "E", "F", "G", "H"}},
        {"group [A, C] onto B keeps A before C", {"A", "C"}, "A", "B", {"B", "A", "C", "D", "E", "F", "G", "H"}},
        // The group's first member decides the side, not the tile under the pointer.
        {"group [A, C] dragged by C onto B", {"A", "C"}, "C", "B", {"B", "A", "C", "D", "E", "F", "G", "H"}},
        {"group [B, G] onto E closes up after E", {"G", "B"}, "B", "E", {"A", "C", "D", "E", "B", "G", "F", "H"}},
        {"group [D, H] onto B lands before B", {"D", "H"}, "H", "B", {"A", "D", "H", "B", "C", "E", "F", "G"}},
        {"target that is no longer there", {}, "C", "Z", eight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(eight);
        b.drag(c.dragged, c.selection);
        b.s.hoverTile(b.key(c.target), DropZone::edge);
        // Each target in the table that exists is an application, and 0.35 s is exactly the delay
        // for applications.
        b.advance(0.35);
        EXPECT_EQ(b.names(), c.expected);
        // The move is only a preview of the drop: the drag goes on, and it still names the tile
        // that was picked up, even where another member leads the group.
        EXPECT_EQ(b.s.dragging(), b.key(c.dragged));
        EXPECT_EQ(b.writes.count(), 0);
    }
}

// The delay depends on what is hovered: 0.35 s for an application, 0.6 s for a folder. Cases just
// below and exactly at each limit pin both values, so a change to either delay must be matched
// here.
TEST(DragReorder, DelayRunsOnTheManualClock) {
    // A is dragged; C is an application, F a folder, the gap sits before E.
    const Names start = {"A", "B", "C", "D", "F(X,Y)", "_", "E"};
    // A leaves index 0 and lands behind C, since it came from the left. The gap before E is an
    // entry like the others and keeps its place.
    const Names ontoC = {"B", "C", "A", "D", "F(X,Y)", "_", "E"};
    const Names ontoF = {"B", "C", "D", "F(X,Y)", "A", "_", "E"};
    struct Case {
        const char* label;
        std::function<void(Board&)> run;
        Names expected;
        // A null pointer means that no reorder ran, so reorderedTarget must be empty.
        const char* reordered;  // reorderedTarget afterwards
    };
    auto rim = [](Board& b, const char* name) { b.s.hoverTile(b.key(name), DropZone::edge); };
    // The returned step runs long after this call has ended, so it captures the name, the seconds
    // and the helper by value. References to them would dangle.
    auto rest = [rim](const char* name, double seconds) {
        return [=](Board& b) {
            rim(b, name);
            b.advance(seconds);
        };
    };
    const Case cases[] = {
        {"0.34 s on an application changes nothing", rest("C", 0.34), start, nullptr},
        {"0.35 s on an application moves", rest("C", 0.35), ontoC, "C"},
        {"0.35 s on a folder changes nothing", rest("F", 0.35), start, nullptr},
        {"0.59 s on a folder changes nothing", rest("F", 0.59), start, nullptr},
        {"0.6 s on a folder moves", rest("F", 0.6), ontoF, "F"},
        {"repeated updates keep the first deadline",
         [&](Board& b) {
             // The second hover of the same rim must not restart the wait: 0.2 + 0.15 reaches 0.35
             // s counted from the first hover. A restarted timer would have only 0.15 s behind it
             // and A would not move.
             rim(b, "C");
             b.advance(0.2);
             rim(b, "C");
             b.advance(0.15);
         },
         ontoC, "C"},
        {"leaving before the delay cancels",
         [&](Board& b) {
             // The tile is left with 0.05 s still to wait. The further second is longer than
             // either delay, so a timer that survived would show up as a changed order.
             rim(b, "C");
             b.advance(0.3);
             b.s.leaveTile(b.key("C"));
             b.advance(1);
         },
         start, nullptr},
        {"leaving another tile does not cancel",
         [&](Board& b) {
             // Leaving cancels only when it names the tile that is waiting. D is not that tile, so
             // the wait on C runs on and completes at 0.1 + 0.25 s.
             rim(b, "C");
             b.advance(0.1);
             b.s.leaveTile(b.key("D"));
             b.advance(0.25);
         },
         ontoC, "C"},
        {"a new target starts its own delay",
         [&](Board& b) {
             // Together the two hovers last 0.6 s, but neither tile gets its 0.35 s. D's timer has
             // to go when C is hovered, or it would fire 0.05 s later, and C starts again from
             // zero.
             rim(b, "D");
             b.advance(0.3);
             rim(b, "C");
             b.advance(0.3);
         },
         start, nullptr},
        {"a gap hover cancels",
         [&](Board& b) {
             rim(b, "C");
             b.advance(0.1);
             b.s.hoverGap(b.keyAt(5));
             b.advance(1);
         },
         start, nullptr},
        {"the centre of the same tile cancels",
         [&](Board& b) {
             // The same tile stays under the pointer, yet its centre asks for a merge instead of a
             // move, so the wait begun on the rim has to end.
             rim(b, "C");
             b.advance(0.1);
             b.s.hoverTile(b.key("C"), DropZone::center);
             b.advance(1);
         },
         start, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(start);
        b.drag("A");
        c.run(b);
        EXPECT_EQ(b.names(), c.expected);
        if (c.reordered) {
            EXPECT_EQ(b.s.reorderedTarget(), b.key(c.reordered));
            // A reorder that has run is no longer pending. Without this, one hover could count
            // both as done and as still to come.
            EXPECT_EQ(b.s.pendingReorderTarget(), std::nullopt);
        } else {
            // The pending target is not checked here, because the cases differ: after 0.34 s the
            // reorder is still waiting, after a cancel it is gone.
            EXPECT_EQ(b.s.reorderedTarget(), std::nullopt);
        }
    }
}

// A centre hover highlights a merge if the group can put an application into the hovered tile. If
// it has none to give, as with a dragged folder over B, the hover counts as a rim hover and a
// reorder is left pending. Tiles of the group itself never become reorder targets, but A may still
// be merged into folder F when both are dragged.
TEST(DragHover, CentreMergesOnlyWhenTheGroupHasAnotherApplication) {
    const Names start = {"A", "B", "C", "F(X,Y)", "G(P,Q)", "D"};
    struct Case {
        const char* label;
        Names selection;
        const char* dragged;  // nullptr: no drag
        const char* hovered;
        DropZone zone;
        const char* merge;    // mergeTarget afterwards
        const char* pending;  // pendingTarget afterwards
    };
    const Case cases[] = {
        {"application on an application's centre", {}, "A", "B", DropZone::center, "B", nullptr},
        {"application on an application's rim", {}, "A", "B", DropZone::edge, nullptr, "B"},
        {"application on a folder's centre", {}, "A", "F", DropZone::center, "F", nullptr},
        {"folder on an application's centre", {}, "F", "B", DropZone::center, nullptr, "B"},
        {"folders only on an application's centre", {"F", "G"}, "F", "B", DropZone::center, nullptr, "B"},
        {"group's own folder, centre", {"A", "F"}, "A", "F", DropZone::center, "F", nullptr},
        {"group's own folder, rim", {"A", "F"}, "A", "F", DropZone::edge, nullptr, nullptr},
        {"group's own application, centre", {"A", "C"}, "A", "C", DropZone::center, nullptr, nullptr},
        {"group of folders over its own folder", {"F", "G"}, "F", "G", DropZone::center, nullptr, nullptr},
        {"the dragged tile itself", {}, "A", "A", DropZone::center, nullptr, nullptr},
        {"no drag in progress", {}, nullptr, "B", DropZone::center, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(start);
        if (c.dragged) b.drag(c.dragged, c.selection);
        b.s.hoverTile(b.key(c.hovered), c.zone);
        // The null pointer of a case becomes an empty optional, so one comparison covers both the
        // highlight and its absence.
        EXPECT_EQ(b.s.mergeTarget(), c.merge ? std::optional(b.key(c.merge)) : std::nullopt);
        EXPECT_EQ(b.s.pendingReorderTarget(), c.pending ? std::optional(b.key(c.pending)) : std::nullopt);
        b.advance(1);
        // One second is enough for a pending reorder to run, so the order is compared only where
        // none was expected. It also shows that a merge highlight alone changes nothing.
        if (!c.pending) {
            EXPECT_EQ(b.names(), start);
        }
    }
}

// The steps build on each other within a single drag, so each expectation depends on the hovers
// before it. Inserting or moving a step changes what the later ones start from.
TEST(DragHover, HighlightsFollowThePointerAcrossTilesAndGaps) {
    Board b({"A", "B", "C", "_", "D"});
    const std::string gap = b.keyAt(3);
    b.drag("A");

    b.s.hoverTile(b.key("B"), DropZone::center);
    EXPECT_EQ(b.s.mergeTarget(), b.key("B"));
    // Moving from the centre to the rim of one tile swaps the two states: the highlight goes and a
    // reorder starts to wait. Going back to the centre swaps them again.
    b.s.hoverTile(b.key("B"), DropZone::edge);
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(b.s.pendingReorderTarget(), b.key("B"));
    b.s.hoverTile(b.key("B"), DropZone::center);
    EXPECT_EQ(b.s.mergeTarget(), b.key("B"));
    EXPECT_EQ(b.s.pendingReorderTarget(), std::nullopt);

    // A rim hover elsewhere leaves the highlight of B alone; leaving B clears it.
    b.s.hoverTile(b.key("C"), DropZone::edge);
    EXPECT_EQ(b.s.mergeTarget(), b.key("B"));
    EXPECT_EQ(b.s.pendingReorderTarget(), b.key("C"));
    // Only the state that belongs to B is cleared. The reorder waiting on C stays, which matters
    // when the leave of the old tile arrives after the hover of the new one.
    b.s.leaveTile(b.key("B"));
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(b.s.pendingReorderTarget(), b.key("C"));

    b.s.hoverTile(b.key("D"), DropZone::center);
    // Hovering a gap takes over from tiles altogether: neither a highlight nor a waiting reorder
    // may remain beside it.
    b.s.hoverGap(gap);
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(b.s.pendingReorderTarget(), std::nullopt);
    EXPECT_EQ(b.s.gapHover(), gap);
    // A leave that names another key is ignored, so a late one cannot wipe the gap now under the
    // pointer.
    b.s.leaveGap(b.key("D"));
    EXPECT_EQ(b.s.gapHover(), gap);
    b.s.leaveGap(gap);
    EXPECT_EQ(b.s.gapHover(), std::nullopt);

    // No timer from the earlier rim hovers of B and C may still be alive. If one were, A would
    // move during this second.
    b.advance(1);
    EXPECT_EQ(b.names(), (Names{"A", "B", "C", "_", "D"}));
    EXPECT_EQ(b.writes.count(), 0);
}

TEST(DragHover, GapHoverNeedsADrag) {
    Board b({"A", "_", "B"});
    b.s.hoverGap(b.keyAt(1));
    EXPECT_EQ(b.s.gapHover(), std::nullopt);
}

TEST(DragHover, ChangesAreAnimatedWithTheirCurves) {
    Board b({"A", "B", "C", "_", "D"});
    // The recorder is in place before the drag starts, so it sees the changes that the hovers
    // below make.
    CurveRecorder curves(b.s);
    b.drag("A");

    b.s.hoverTile(b.key("B"), DropZone::center);
    EXPECT_EQ(curves.last(StoreField::mergeTarget), Animation::easeOut(0.15));
    // One hover changes two fields with different curves: the old highlight fades over 0.15 s
    // while the gap's own mark takes 0.12 s.
    b.s.hoverGap(b.keyAt(3));
    EXPECT_EQ(curves.last(StoreField::mergeTarget), Animation::easeOut(0.15));
    EXPECT_EQ(curves.last(StoreField::gapHover), Animation::easeOut(0.12));
    b.s.hoverTile(b.key("C"), DropZone::edge);
    // The items change only when the delay has run out, so the spring can be read only after this
    // step.
    b.advance(0.35);
    EXPECT_EQ(curves.last(StoreField::items), Animation::spring(0.3, 0.82, 0));
}

// The whole selection is dragged only if the dragged tile is selected and visible and no folder is
// open. Otherwise the tile goes alone. Dragging an unselected tile also clears the selection, but
// not while a folder is open. Hidden members stay selected without joining the group: B, E, D with
// E hidden drags B and D.
TEST(DragBegin, GroupIsTheSelectionInDisplayOrderWhenTheDraggedTileIsSelected) {
    struct Case {
        const char* label;
        Names selection;
        const char* dragged;
        bool folderOpen;
        Names group;
        Names selectedAfter;
    };
    const Case cases[] = {
        {"selected tile drags the selection", {"D", "B"}, "D", false, {"B", "D"}, {"B", "D"}},
        {"unselected tile drags alone and clears", {"B", "D"}, "C", false, {"C"}, {}},
        {"hidden selected tile drags alone", {"B", "E"}, "E", false, {"E"}, {"B", "E"}},
        {"hidden member is left out", {"B", "E", "D"}, "B", false, {"B", "D"}, {"B", "D", "E"}},
        {"no selection possible: alone, selection kept", {"B", "D"}, "C", true, {"C"}, {"B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "C", "D", "E", "F(X,Y)"});
        b.select(c.selection);
        // E is hidden after the selection has been made, so a hidden tile can be among the
        // selected ones.
        store_seed::hidden(b.s, std::set<std::string>{pathOf("E")});
        if (c.folderOpen) b.s.openFolder(b.folderId("F"));
        b.s.beginDrag(b.key(c.dragged));
        Names group;
        for (const auto& k : b.s.dragGroup()) group.push_back(bundleName(k));
        EXPECT_EQ(group, c.group);
        Names selected;
        // The selection {B, E, D} is expected back as B, D, E, so the expected lists must not
        // follow the order in which the tiles were selected.
        for (const auto& k : b.s.selected()) selected.push_back(bundleName(k));
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_EQ(b.s.dragging(), b.key(c.dragged));
    }
}

// All three kinds of hover state are set up at once: a finished reorder at C, a highlight on B and
// a reorder waiting on E. The rim hover of E has to come last, since it leaves B's highlight
// standing.
TEST(DragBegin, ForgetsThePreviousDragsHoverState) {
    Board b({"A", "B", "C", "D", "E"});
    b.drag("A");
    b.s.hoverTile(b.key("C"), DropZone::edge);
    b.advance(0.35);
    b.s.hoverTile(b.key("B"), DropZone::center);
    b.s.hoverTile(b.key("E"), DropZone::edge);
    ASSERT_EQ(b.s.reorderedTarget(), b.key("C"));
    ASSERT_EQ(b.s.mergeTarget(), b.key("B"));
    ASSERT_EQ(b.s.pendingReorderTarget(), b.key("E"));
    const Names arranged = b.names();

    // The new drag starts without an end to the first one, so beginDrag has to do the clearing
    // itself.
    b.s.beginDrag(b.key("D"));
    EXPECT_EQ(b.s.reorderedTarget(), std::nullopt);
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(b.s.pendingReorderTarget(), std::nullopt);
    // The timer set on E must be gone too. If it still fired, it would move a tile within this
    // second, now on behalf of a different drag.
    b.advance(1);
    EXPECT_EQ(b.names(), arranged);
}

// Inside a folder the same delay and direction rules hold as on the grid: A from index 0 onto C at
// 2 gives B C A D, and D from 3 onto B at 1 gives A D B C. The hover is ignored unless both
// applications are in the folder and the folder exists.
TEST(DragInFolder, RestingOnAnotherApplicationMovesTheDraggedOneToItsIndex) {
    struct Case {
        const char* label;
        std::string dragged;  // a key
        const char* hovered;
        bool knownFolder;
        Names expected;
    };
    const Case cases[] = {
        {"forwards", keyOf("A"), "C", true, {"P", "F(B,C,A,D)"}},
        {"backwards", keyOf("D"), "B", true, {"P", "F(A,D,B,C)"}},
        {"over itself", keyOf("A"), "A", true, {"P", "F(A,B,C,D)"}},
        {"over an application outside the folder", keyOf("A"), "P", true, {"P", "F(A,B,C,D)"}},
        {"a folder is dragged", itemkey::forFolder(Uuid::random()), "B", true, {"P", "F(A,B,C,D)"}},
        {"the folder is gone", keyOf("A"), "C", false, {"P", "F(A,B,C,D)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"P", "F(A,B,C,D)"});
        const Uuid id = b.folderId("F");
        b.s.openFolder(id);
        b.s.beginDrag(c.dragged);
        // The folder is named by its id and the application by its path, not by an item key. A
        // random id stands for a folder that has disappeared.
        b.s.hoverFolderApp(c.knownFolder ? id : Uuid::random(), pathOf(c.hovered));
        // The two steps add up to 0.35 s, so the move is caught between 0.34 s and the limit.
        b.advance(0.34);
        EXPECT_EQ(b.names(), (Names{"P", "F(A,B,C,D)"}));
        b.advance(0.01);
        EXPECT_EQ(b.names(), c.expected);
        // The folder keeps its identity when its contents change order, so whatever refers to it
        // by id, such as the open folder, still finds it.
        EXPECT_EQ(b.folderId("F"), id);
        EXPECT_EQ(b.writes.count(), 0);
    }
}

// The favourites list has its own order, in which gaps count as entries. A onto C in A _ B C gives
// _ B C A: the gap is neither filled nor removed. With A and B dragged together, both land behind
// C in their old order.
TEST(DragFavorites, RestingOnAFavouriteMovesTheGroupInTheFavouritesList) {
    struct Case {
        const char* label;
        Names selection;
        std::string dragged;  // a key
        std::string hovered;  // a key
        Names expected;
    };
    const std::string gapKey = itemkey::forGap(Uuid::random());
    const Case cases[] = {
        {"forwards", {}, keyOf("A"), keyOf("C"), {"_", "B", "C", "A"}},
        {"backwards", {}, keyOf("C"), keyOf("A"), {"C", "A", "_", "B"}},
        {"selected group", {"A", "B"}, keyOf("A"), keyOf("C"), {"_", "C", "A", "B"}},
        {"over a member of the group", {"A", "B"}, keyOf("A"), keyOf("B"), {"A", "_", "B", "C"}},
        {"a folder is dragged", {}, itemkey::forFolder(Uuid::random()), keyOf("B"), {"A", "_", "B", "C"}},
        {"over a non-application key", {}, keyOf("A"), gapKey, {"A", "_", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "C", "D"});
        b.favoritesMode({"A", "_", "B", "C"});
        b.select(c.selection);
        b.s.beginDrag(c.dragged);
        b.s.hoverFavorite(c.hovered);
        b.advance(0.35);
        EXPECT_EQ(b.favoriteNames(), c.expected);
        // The set of paths holds applications only, without the gap, and a change of order must
        // leave it as it was.
        EXPECT_EQ(b.s.favoritePaths(), (std::unordered_set<std::string>{pathOf("A"), pathOf("B"), pathOf("C")}));
        // The same applications are also on the main grid, whose order must not follow the
        // favourites.
        EXPECT_EQ(b.names(), (Names{"A", "B", "C", "D"}));
    }
}

// The application lands directly behind its folder. A folder left with one application dissolves
// and that application takes its place: X G(A,B) Y without A becomes X B A Y. With three, the
// folder stays with the other two.
TEST(DragOutOfFolder, TakesTheApplicationOutAfterTheFolderAndClosesIt) {
    struct Case {
        const char* label;
        Names start;
        std::string dragged;  // a key; empty: no drag
        bool open;
        Names expected;
    };
    const Case cases[] = {
        {"folder of two", {"X", "G(A,B)", "Y"}, keyOf("A"), true, {"X", "B", "A", "Y"}},
        {"folder of three", {"X", "G(A,B,C)", "Y"}, keyOf("B"), true, {"X", "G(A,C)", "B", "Y"}},
        {"no folder open", {"X", "G(A,B)", "Y"}, keyOf("A"), false, {"X", "G(A,B)", "Y"}},
        {"application not in the folder", {"X", "G(A,B)", "Y"}, keyOf("X"), true, {"X", "G(A,B)", "Y"}},
        {"a folder is dragged", {"X", "G(A,B)", "Y"}, itemkey::forFolder(Uuid::random()), true, {"X", "G(A,B)", "Y"}},
        {"no drag", {"X", "G(A,B)", "Y"}, "", true, {"X", "G(A,B)", "Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(c.start);
        const Uuid id = b.folderId("G");
        if (c.open) b.s.openFolder(id);
        if (!c.dragged.empty()) b.s.beginDrag(c.dragged);
        // A case whose start and expected order are equal is one in which the call must be
        // refused. The checks on the open folder and on saving follow from this flag.
        const bool takes = c.start != c.expected;
        // A reorder pending inside the folder does not survive leaving it.
        b.s.hoverFolderApp(id, pathOf("B"));
        b.s.dragOutOfFolder(id);
        // In a refused case the clock stands still, because the reorder begun above may rightly be
        // waiting and would change the order inside the folder.
        if (takes) b.advance(1);
        EXPECT_EQ(b.names(), c.expected);
        EXPECT_EQ(b.s.openFolderID(), takes || !c.open ? std::nullopt : std::optional(id));
        // Unlike a reorder by resting, taking an application out is saved at once, although the
        // drag goes on.
        EXPECT_EQ(b.writes.count(), takes ? 1 : 0);
        if (!c.dragged.empty()) {
            EXPECT_EQ(b.s.dragging(), c.dragged);
        }
    }
}

// Pages count from 0 and turn once for every full 0.7 s. The count starts at startEdgeFlip, and a
// second call starts it afresh.
TEST(DragEdgeFlip, TurnsAPageEveryIntervalWhileTheDragRests) {
    struct Case {
        const char* label;
        int startPage;
        bool dragging;
        std::function<void(Board&)> run;
        int page;
    };
    // The step is +1 for the right edge and -1 for the left. Both values are copied into the
    // returned function, which runs after this call has ended.
    auto flip = [](int step, double seconds) {
        return [=](Board& b) {
            b.s.startEdgeFlip(step);
            b.advance(seconds);
        };
    };
    const Case cases[] = {
        {"0.69 s turns nothing", 0, true, flip(1, 0.69), 0},
        {"0.7 s turns one page", 0, true, flip(1, 0.7), 1},
        {"1.4 s turns two", 0, true, flip(1, 1.4), 2},
        // 80 entries are three pages; the drag adds an empty fourth to drop on.
        {"stops at the last page", 0, true, flip(1, 3.5), 3},
        {"left edge", 2, true, flip(-1, 0.7), 1},
        {"leaving before the interval",
         0,
         true,
         [](Board& b) {
             b.s.startEdgeFlip(1);
             b.advance(0.6);
             b.s.stopEdgeFlip();
             b.advance(3);
         },
         0},
        {"entering again restarts the interval",
         0,
         true,
         [](Board& b) {
             // The two waits make 1 s in all, more than one interval, but the second start drops
             // the first 0.5 s and no page turns.
             b.s.startEdgeFlip(1);
             b.advance(0.5);
             b.s.startEdgeFlip(1);
             b.advance(0.5);
         },
         0},
        {"the end of the drag stops it",
         0,
         true,
         [](Board& b) {
             b.s.startEdgeFlip(1);
             b.advance(0.5);
             // The end of the drag has to stop the timer as well, since no separate call to
             // stopEdgeFlip follows it.
             b.s.endDrag();
             b.advance(3);
         },
         0},
        {"no drag: ticks do nothing", 0, false, flip(1, 2.1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(numbered("App ", 80));
        store_seed::page(b.s, c.startPage);
        if (c.dragging) b.drag("App 1");
        // The recorder is created after the starting page is set, so the curve it reports comes
        // from the turning itself.
        CurveRecorder curves(b.s);
        c.run(b);
        EXPECT_EQ(b.s.page(), c.page);
        if (c.page != c.startPage) {
            EXPECT_EQ(curves.last(StoreField::page), pageFlipAnimation);
        }
    }
}

// Only the gaps after the last tile are removed. The one between A and B is part of the
// arrangement and stays, both on the grid and in the favourites.
TEST(DragEnd, TrimsTrailingGapsResetsTheDragAndSavesOnce) {
    Board b({"A", "_", "B", "_", "_"});
    b.favoritesMode({"A", "_", "B", "_", "_"});
    // The favourites are filled first and the mode is then switched off. The drag therefore runs
    // on the main grid, while the favourites still hold trailing gaps to be trimmed.
    store_seed::favoritesOnly(b.s, false);
    b.drag("A");
    // These three calls leave a gap hover, a highlight and a running page timer for endDrag to
    // deal with.
    b.s.hoverGap(b.keyAt(1));
    b.s.hoverTile(b.key("B"), DropZone::center);
    b.s.startEdgeFlip(1);
    ASSERT_EQ(b.writes.count(), 0);

    b.s.endDrag();
    EXPECT_EQ(b.names(), (Names{"A", "_", "B"}));
    EXPECT_EQ(b.favoriteNames(), (Names{"A", "_", "B"}));
    EXPECT_EQ(b.s.favoritePaths(), (std::unordered_set<std::string>{pathOf("A"), pathOf("B")}));
    EXPECT_EQ(b.s.dragging(), std::nullopt);
    EXPECT_TRUE(b.s.dragGroup().empty());
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(b.s.gapHover(), std::nullopt);
    EXPECT_EQ(b.writes.count(), 1);
    const SavedLayout saved = readLayout(*b.f.layoutFile);
    EXPECT_EQ(describe(saved.items), (Names{"A", "_", "B"}));
    // The saved favourites include the inner gap: A, gap and B make three.
    EXPECT_EQ(saved.favorites.size(), 3u);

    // With no drag and no highlight left, a second end must not write the file again.
    b.s.endDrag();
    EXPECT_EQ(b.writes.count(), 1);
}

// When the extra page goes, a view resting on it would point past the end, so page 3 becomes page
// 2. A drop on its first cell fills the page, which then stays, and so does the view. A page that
// exists anyway is not changed.
TEST(DragEnd, ThePageReturnsFromTheFreshPageThatGoesWithTheDrag) {
    // 80 entries are three pages; during the drag a fourth, empty one follows.
    struct Case {
        const char* label;
        int pageInDrag;
        std::function<void(Board&)> end;
        int page;
    };
    const Case cases[] = {
        {"ended on the fresh page", 3, [](Board& b) { b.s.endDrag(); }, 2},
        {"dropped on the backdrop from the fresh page", 3, [](Board& b) { b.s.dropInGap(); }, 2},
        {"dropped on the fresh page's first cell", 3, [](Board& b) { b.s.dropOnPage(3, 0); }, 3},
        {"ended on a page that stays", 1, [](Board& b) { b.s.endDrag(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(numbered("App ", 80));
        b.drag("App 1");
        ASSERT_EQ(b.s.pageCount(), 4u);
        // The page is set only once the drag has begun, because page 3 does not exist before that.
        store_seed::page(b.s, c.pageInDrag);
        CurveRecorder curves(b.s);
        c.end(b);
        EXPECT_EQ(b.s.page(), c.page);
        // Whatever the way of ending, the current page must be one that still exists.
        EXPECT_LT(b.s.page(), static_cast<int>(b.s.pageCount()));
        if (c.page != c.pageInDrag) {
            EXPECT_EQ(curves.last(StoreField::page), pageFlipAnimation);
        }
    }
}

TEST(DragEnd, WithoutADragCleansOnlyAStrayHighlight) {
    // No drag and no highlight: the trailing gap is left alone and nothing is
    // written, but a pending reorder still stops.
    Board b({"A", "B", "C", "_"});
    bool ran = false;
    // The reorder is scheduled directly, since a hover would need a drag to start one.
    b.s.schedulePendingReorder(b.key("C"), [&] { ran = true; });
    b.s.endDrag();
    b.advance(1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(b.names(), (Names{"A", "B", "C", "_"}));
    EXPECT_EQ(b.writes.count(), 0);

    // A highlight left behind is cleaned as after a drag.
    b.drag("A");
    b.s.hoverTile(b.key("B"), DropZone::center);
    ASSERT_EQ(b.s.mergeTarget(), b.key("B"));
    b.s.endDrag();
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);
    EXPECT_EQ(b.s.gapHover(), std::nullopt);
    EXPECT_EQ(b.names(), (Names{"A", "B", "C"}));
    EXPECT_EQ(b.writes.count(), 1);
}

// What was last reordered can still be asked for after the drag has ended. It is the next
// beginDrag that clears it, not endDrag.
TEST(DragEnd, ReorderedTargetSurvivesUntilTheNextDrag) {
    Board b({"A", "B", "C"});
    b.drag("A");
    b.s.hoverTile(b.key("C"), DropZone::edge);
    b.advance(0.35);
    b.s.endDrag();
    EXPECT_EQ(b.s.reorderedTarget(), b.key("C"));
    b.drag("B");
    EXPECT_EQ(b.s.reorderedTarget(), std::nullopt);
}

// A payload is accepted only if its text is the key of an installed application or an existing
// folder. It then starts a drag, unless one is already known, which wins over the text. The
// waiting step runs in both cases and is dropped for any other text.
TEST(DragAdopt, PayloadTextStartsAnUnknownDragAndRunsTheWaitingStep) {
    using Text = std::function<std::optional<std::string>(Board&)>;
    // Texts are functions of the board because a folder's key exists only once its board is built.
    // This helper wraps the texts that do not depend on it.
    auto fixed = [](std::optional<std::string> t) -> Text { return [t](Board&) { return t; }; };
    const Text folderKey = [](Board& b) { return std::optional<std::string>(b.key("F")); };
    struct Case {
        const char* label;
        Text text;
        std::optional<std::string> alreadyDragging;
        bool runs;
        Text dragging;  // afterwards
    };
    const Case cases[] = {
        {"application key", fixed(keyOf("A")), std::nullopt, true, fixed(keyOf("A"))},
        {"folder key", folderKey, std::nullopt, true, folderKey},
        {"known drag is kept", fixed(keyOf("A")), keyOf("B"), true, fixed(keyOf("B"))},
        {"application that is not installed", fixed("app:/nowhere/Thing.app"), std::nullopt, false, fixed(std::nullopt)},
        {"prefix alone", fixed("app:"), std::nullopt, false, fixed(std::nullopt)},
        {"folder prefix with rubbish", fixed("folder:XYZ"), std::nullopt, false, fixed(std::nullopt)},
        {"folder that does not exist", fixed(itemkey::forFolder(Uuid::random())), std::nullopt, false,
         fixed(std::nullopt)},
        {"gap key is ignored", fixed(itemkey::forGap(Uuid::random())), std::nullopt, false, fixed(std::nullopt)},
        {"plain text is ignored", fixed("/Applications/A.app"), std::nullopt, false, fixed(std::nullopt)},
        {"prefix in the wrong case is ignored", fixed("App:/Applications/A.app"), std::nullopt, false,
         fixed(std::nullopt)},
        {"no text", fixed(std::nullopt), std::nullopt, false, fixed(std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "F(X,Y)"});
        const auto before = b.s.items();
        if (c.alreadyDragging) b.s.beginDrag(*c.alreadyDragging);
        std::optional<std::string> seenDragging;
        bool ran = false;
        // The step notes what is being dragged at the moment it runs: the drag must be in place
        // before the step, not after it. As the clock is not advanced, it has to run within the
        // call.
        b.s.adoptDraggedPayload(c.text(b), [&] {
            ran = true;
            seenDragging = b.s.dragging();
        });
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(b.s.dragging(), c.dragging(b));
        if (c.runs) {
            EXPECT_EQ(seenDragging, c.dragging(b));
        }
        // Adopting a payload only starts a drag. The items must not change, whether the text is
        // accepted or not.
        EXPECT_EQ(b.s.items(), before);
    }
}

// The log is compared line by line, so wording, order and number of lines are all fixed here. A
// new or changed message needs the same change in the expected list.
TEST(DragDebugLog, WritesExactlyTheseLinesWhileTheVariableIsPresent) {
    const std::string a = keyOf("A"), b_ = keyOf("B");
    std::string folderKey;
    auto scenario = [&](Board& b) {
        folderKey = b.key("F");
        b.s.beginDrag(a);
        b.s.hoverTile(b_, DropZone::edge);
        // The clock never moves in this scenario, so the reorder from the rim hover is still
        // waiting and the line says pending=true. The last dropInGap has no such hover before it
        // and says false.
        b.s.dropInGap();
        // The first drag has ended, so this centre hover is logged with nil and sets no highlight.
        // The drop after it therefore reports merge=nil, while the same two calls within the next
        // drag report B.
        b.s.hoverTile(b_, DropZone::center);
        b.s.dropOnTile(b_, TileContext::of(TileContext::Kind::main));
        b.s.beginDrag(a);
        b.s.hoverTile(b_, DropZone::center);
        b.s.dropOnTile(b_, TileContext::of(TileContext::Kind::main));
        b.s.dropOnGap(b.keyAt(0));
        // Without a drag, this drop logs its own line but no endDrag, unlike the drop on a gap
        // just before it.
        b.s.dropOnPage(1, 3);
        b.s.adoptDraggedPayload(folderKey, [] {});
        // Text that is not a key is passed over without any line, so nothing stands for it in the
        // expected list.
        b.s.adoptDraggedPayload(std::string("Safari"), [] {});
        b.s.dropInGap();
    };
    // Built after the scenario, which learns the folder's key.
    auto expected = [&]() -> Names {
        return {
        "beginDrag " + a,
        "hover " + b_ + " edge dragging=" + a,
        "dropInGap pending=true",
        "endDrag",
        "hover " + b_ + " center dragging=nil",
        "drop on " + b_ + " merge=nil",
        "endDrag",
        "beginDrag " + a,
        "hover " + b_ + " center dragging=" + a,
        "drop on " + b_ + " merge=" + b_,
        "endDrag",
        "drop onGap dragging=nil",
        "endDrag",
        "drop onPage 1 cell 3 dragging=nil",
        "adopt dragged " + folderKey,
        "beginDrag " + folderKey,
        "dropInGap pending=false",
        "endDrag",
        };
    };
    struct Case {
        const char* label;
        const char* value;
        bool on;
    };
    // What counts is whether the variable is present, not what it holds: an empty value and 0 both
    // switch the log on. The null pointer leaves it unset.
    for (const Case& c : {Case{"empty value", "", true}, Case{"value 0", "0", true}, Case{"unset", nullptr, false}}) {
        SCOPED_TRACE(c.label);
        Board b({"A", "_", "B", "C", "F(X,Y)"});
        const Names lines = debugLines([&] { scenario(b); }, c.value);
        // The expected lines are built only now, after this case's scenario has stored the key of
        // its own board's folder.
        EXPECT_EQ(lines, c.on ? expected() : Names{});
    }
}
