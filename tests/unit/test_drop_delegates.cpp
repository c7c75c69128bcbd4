// The drop-handler records: tile zones, page cells, which store operation
// each callback reaches, and recovering a drag from its payload text.
#include <thread>

#include "DragTestSupport.h"
#include "store/DropDelegates.h"
#include "store/GridGeometry.h"

using namespace drag_test;

namespace {

// A payload whose load completes only when the test says so.
class LaterPayload : public PayloadProvider {
public:
    // The text is fixed here but handed out only by complete(). An empty optional stands for a
    // load that fails, so one class covers both outcomes.
    explicit LaterPayload(std::optional<std::string> text) : text_(std::move(text)) {}
    // Keeps the completion instead of calling it, so a test can look at the store between the
    // request and the answer. Several requests may wait at once, and one complete() answers them
    // all.
    void loadString(std::function<void(std::optional<std::string>)> completion) override {
        waiting_.push_back(std::move(completion));
    }
    void complete() {
        // The list is moved out before the loop, so a completion that asks for the text again
        // would queue for the next complete() instead of growing the vector being iterated. It
        // also means a second complete() finds nothing to call.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& c : waiting) c(text_);
    }
    // Counts the loads still waiting, not all those ever made; it is back to 0 once complete() has
    // run.
    std::size_t requests() const { return waiting_.size(); }

private:
    std::optional<std::string> text_;
    std::vector<std::function<void(std::optional<std::string>)>> waiting_;
};

// Without a payload the provider list stays empty, which is a drop that carries no plain text at
// all. That differs from a provider whose load yields nothing.
DropInfo at(double x, double y, std::shared_ptr<PayloadProvider> payload = nullptr) {
    DropInfo info{x, y, {}};
    if (payload) info.textProviders.push_back(std::move(payload));
    return info;
}

const TileContext mainContext = TileContext::of(TileContext::Kind::main);

// A 72-point icon in a 150 × 140 cell with 13-point labels: the icon centre
// is at (75, (140 − (16.25 + 72 + 23)) / 2 + 8 + 36) = (75, 58.375).
// A screen whose grid has 72-point icons in 150-point cells, and their icon centre.
constexpr double screen72Width = 1250, screen72Height = 765;
// Taken from the same geometry functions the store's metrics feed, so offsets in the cases below
// are relative to the computed centre and not to a copied coordinate.
const geometry::Point centre72 = geometry::iconCentre(gridMetrics(screen72Width, screen72Height));
const double cx = centre72.x, cy = centre72.y;

}  // namespace

// The half side of the square is a share of the icon size: 0.34 × 72 = 24.48 for an application
// and 0.46 × 72 = 33.12 for a folder. The current merge target gets 1.3 times that, 31.824 and
// 43.056, so a small movement of the pointer does not drop the highlight.
TEST(DropZone, CentreIsASquareAroundTheIconThatGrowsForFoldersAndMergeTargets) {
    struct Case {
        const char* label;
        bool folder;
        bool mergeTarget;
        double dx, dy;
        DropZone zone;
    };
    // Offsets lie about 0.01 on either side of each limit. The corner case tells a square from a
    // circle: (24.4, −24.4) is about 34.5 points from the centre, well beyond 24.48, yet still
    // counts as centre because each axis is compared on its own.
    const Case cases[] = {
        {"application, inside 24.48 to the right", false, false, 24.47, 0, DropZone::center},
        {"application, outside 24.48 to the right", false, false, 24.49, 0, DropZone::edge},
        {"application, outside 24.48 to the left", false, false, -24.49, 0, DropZone::edge},
        {"application, inside 24.48 above", false, false, 0, -24.47, DropZone::center},
        {"application, outside 24.48 below", false, false, 0, 24.49, DropZone::edge},
        {"application, a corner of the square", false, false, 24.4, -24.4, DropZone::center},
        {"folder, inside 33.12", true, false, 33.11, 0, DropZone::center},
        {"folder, outside 33.12", true, false, 0, -33.13, DropZone::edge},
        {"application merge target, inside 31.824", false, true, 31.81, 0, DropZone::center},
        {"application merge target, outside 31.824", false, true, 31.84, 0, DropZone::edge},
        {"folder merge target, inside 43.056", true, true, 0, 43.05, DropZone::center},
        {"folder merge target, outside 43.056", true, true, 43.07, 0, DropZone::edge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "F(X,Y)", "B"});
        // The zone depends on the measured icon size, so the board has to be measured before
        // dropZone is asked; these dimensions give the 72-point icons the limits are worked out
        // for.
        b.s.measureFor(screen72Width, screen72Height);
        const LaunchItem item = b.s.items().at(c.folder ? 1 : 0);
        if (c.mergeTarget) {  // a drag of B hovers this tile's centre
            b.s.beginDrag(b.key("B"));
            b.s.hoverTile(item.id(), DropZone::center);
            // Stops the case if the highlight was not set. Otherwise the zone would be tested at
            // its normal size and the failure would point at the wrong place.
            ASSERT_EQ(b.s.mergeTarget(), item.id());
        }
        TileDropDelegate tile{item, mainContext, b.s};
        EXPECT_EQ(tile.dropZone(cx + c.dx, cy + c.dy), c.zone);
    }
}

TEST(DropZone, PointerExactlyRAwayIsOnTheRim) {
    // A 50-point icon makes r exact: 17 for an application or gap, 23 for a
    // folder; with 12-point labels the icon centre is (75, 59).
    ASSERT_EQ(0.34 * 50, 17.0);
    // Both products have to be exact in floating point. If either were off by one rounding step, a
    // pointer exactly r away could fall on the wrong side and the rim cases would say nothing
    // about the comparison.
    ASSERT_EQ(0.46 * 50, 23.0);
    Board b({"A", "_", "F(X,Y)"});
    b.s.measureFor(1250, 595);
    // With another icon size r would no longer be 17 or 23 and the coordinates below would lose
    // their meaning, so the test stops here.
    ASSERT_EQ(b.s.metrics().iconSize, 50);
    // The cases are written for an icon centred at (75, 59).
    const geometry::Point o = geometry::iconCentre(b.s.metrics());
    struct Case {
        std::size_t index;
        double x, y;
        DropZone zone;
    };
    // A distance equal to r is already the rim, so the comparison is strict. For the application
    // 92 − 75 = 17 is edge, while 91.99 is centre; the gap at index 1 uses the same 17, and the
    // folder at index 2 turns at 98 − 75 = 23.
    const Case cases[] = {
        {0, 92, 59, DropZone::edge},   {0, 58, 59, DropZone::edge},   {0, 75, 42, DropZone::edge},
        {0, 75, 76, DropZone::edge},   {0, 91.99, 75.99, DropZone::center},
        {1, 92, 59, DropZone::edge},   {1, 91.99, 59, DropZone::center},
        {2, 98, 59, DropZone::edge},   {2, 75, 36, DropZone::edge},   {2, 97.99, 36.01, DropZone::center},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.index << " at (" << c.x << ", " << c.y << ")");
        TileDropDelegate tile{b.s.items().at(c.index), mainContext, b.s};
        // Turns the written coordinates into offsets from (75, 59) and adds them to the computed
        // centre, so the cases keep their distance to the icon even if the layout places the
        // centre elsewhere.
        EXPECT_EQ(tile.dropZone(c.x - 75 + o.x, c.y - 59 + o.y), c.zone);
    }
}

// Cells are 150 × 140 in 7 columns and 5 rows, and the index is row × 7 + column. For (75, 350)
// the row is 2 and the column 0, giving 14; the last cell is 4 × 7 + 6 = 34.
TEST(DropCell, RowMajorIndexInsideTheGridRectangle) {
    Board b;
    PageDropDelegate page{b.s, 0, 0};
    struct Case {
        double x, y;
        std::optional<int> cell;
    };
    // Left and top borders belong to the grid, right and bottom ones do not. The −0.01 cases
    // matter because plain truncation towards zero would turn them into column or row 0, a valid
    // cell.
    const Case cases[] = {
        {0, 0, 0},         {149.99, 139.99, 0},     {150, 0, 1},         {1049.99, 0, 6},
        {0, 140, 7},       {75, 350, 14},           {1049.99, 699.99, 34},
        {1050, 0, std::nullopt},  // x equal to columns × cellWidth
        {-0.01, 0, std::nullopt}, {0, -0.01, std::nullopt}, {0, 700, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(page.cellIndex(c.x, c.y), c.cell);
    }
}

// The choice depends on the cell and on how many items the page holds. A cell at or past itemCount
// is empty and takes the dragged tile; an occupied cell, or a point outside the grid on a page
// with items, completes the reorder the hover had scheduled.
TEST(DropPage, EmptyCellsPlaceOccupiedCellsCompleteThePendingReorder) {
    const std::string a = keyOf("N1");
    struct Case {
        const char* label;
        int entries;
        int pageIndex, itemCount;
        double x, y;
        std::string line;  // the drop's debug line
        std::size_t landing;
    };
    // Point (901, 281) is column 6, row 2, so cell 2 × 7 + 6 = 20. On page 1 the landing index
    // adds the 35 cells of page 0: cell 7 gives 42. An empty page has no tile to reorder around,
    // so a point beyond its grid falls back to cell 0.
    const Case cases[] = {
        {"12 items, cell 12", 12, 0, 12, 751, 141, "drop onPage 0 cell 12 dragging=" + a, 12},
        {"12 items, cell 20", 12, 0, 12, 901, 281, "drop onPage 0 cell 20 dragging=" + a, 20},
        {"12 items, cell 5", 12, 0, 12, 751, 1, "dropInGap pending=true", 4},
        {"12 items, outside the grid", 12, 0, 12, -5, 1, "dropInGap pending=true", 4},
        {"empty page, no cell", 35, 1, 0, 1060, 1, "drop onPage 1 cell 0 dragging=" + a, 35},
        {"empty page, cell 7", 35, 1, 0, 1, 141, "drop onPage 1 cell 7 dragging=" + a, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(numbered("N", c.entries));
        b.drag("N1");
        // Leaves a reorder onto N5 pending, since no time passes before the drop. Completing it
        // moves N1 behind N5, to index 4; the placing cases must end on their cell in spite of it.
        b.s.hoverTile(keyOf("N5"), DropZone::edge);
        PageDropDelegate page{b.s, c.pageIndex, c.itemCount};
        bool accepted = false;
        const Names lines = debugLines([&] { accepted = page.performDrop(at(c.x, c.y)); });
        EXPECT_TRUE(accepted);
        // The whole list is compared, so the drop has to reach exactly one store operation and end
        // the drag exactly once.
        EXPECT_EQ(lines, (Names{c.line, "endDrag"}));
        EXPECT_EQ(b.s.visibleItems().at(c.landing).id(), a);
        EXPECT_EQ(b.s.dragging(), std::nullopt);
    }
}

// The context decides what a hover may do: in the main grid a centre hover marks a merge target
// and a rim hover schedules a reorder, favourites and an open folder schedule reorders even from
// the centre, and sorted or searched views do nothing.
TEST(DropTile, HoverReachesTheOperationOfItsContext) {
    struct Case {
        const char* label;
        std::size_t index;  // of the hovered entry
        std::string context;
        const char* dragged;
        bool centre;
        const char* gapHover;  // "gap" or nothing
        const char* merge;
        const char* pending;
    };
    // The gapHover field is just a flag, since the gap sits at index 2 in this board; merge and
    // pending hold the name of the expected tile. A null pointer means that the state has to stay
    // empty, so each row also checks that the other two operations were not reached.
    const Case cases[] = {
        {"gap, main", 2, "main", "A", true, "gap", nullptr, nullptr},
        {"gap, favourites", 2, "favorites", "A", true, "gap", nullptr, nullptr},
        {"application, main, centre", 1, "main", "A", true, nullptr, "B", nullptr},
        {"application, main, rim", 1, "main", "A", false, nullptr, nullptr, "B"},
        {"application, favourites", 1, "favorites", "A", true, nullptr, nullptr, "B"},
        {"folder, main, centre", 3, "main", "A", true, nullptr, "F", nullptr},
        {"application in the open folder", 4, "folder", "P", true, nullptr, nullptr, "Q"},
        {"folder tile in a folder context", 3, "folder", "P", true, nullptr, nullptr, nullptr},
        {"sorted view", 1, "flat", "A", true, nullptr, nullptr, nullptr},
        {"search results", 1, "search", "A", true, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "_", "F(P,Q)", "C"});
        b.setFavorites({"A", "B"});
        b.s.measureFor(screen72Width, screen72Height);
        const Uuid folder = b.folderId("F");
        TileContext context = c.context == "main"        ? mainContext
                              : c.context == "favorites" ? TileContext::of(TileContext::Kind::favorites)
                              : c.context == "flat"      ? TileContext::of(TileContext::Kind::flat)
                              : c.context == "search"    ? TileContext::of(TileContext::Kind::search)
                                                         : TileContext::inFolder(folder);
        // Entry 4 stands for Q inside the open folder.
        const LaunchItem item = c.index == 4 ? LaunchItem::app(pathOf("Q")) : b.s.items().at(c.index);
        // The hover operations need a drag in progress, and here the store already knows it, so no
        // payload is passed and no recovery takes place.
        b.s.beginDrag(keyOf(c.dragged));
        TileDropDelegate tile{item, context, b.s};
        // With 72-point icons (2, 2) is 73 points left of the centre, far outside either square,
        // so it counts as the rim for applications and folders alike.
        const DropInfo info = c.centre ? at(cx, cy) : at(2, 2);

        tile.dropEntered(info);
        auto check = [&] {
            EXPECT_EQ(b.s.gapHover(), c.gapHover ? std::optional(b.keyAt(2)) : std::nullopt);
            EXPECT_EQ(b.s.mergeTarget(), c.merge ? std::optional(b.key(c.merge)) : std::nullopt);
            EXPECT_EQ(b.s.pendingReorderTarget(), c.pending ? std::optional(b.key(c.pending)) : std::nullopt);
        };
        check();
        // Updates repeat the hover: same state, and a move proposal.
        const auto proposal = tile.dropUpdated(info);
        // Checked before the dereference below. The proposal is expected in the sorted and search
        // contexts too, although hovering changes nothing there.
        ASSERT_TRUE(proposal.has_value());
        EXPECT_EQ(proposal->operation, DropOperation::move);
        check();
        EXPECT_TRUE(tile.validateDrop(info));
    }
}

// The exit half sets both highlights by calling the store directly, then leaves one tile at a
// time. The drop half runs two drops in a row on the same board, so the second starts from the
// arrangement the first one left.
TEST(DropTile, DropAndExitReachTheGapOrTileOperation) {
    Board b({"A", "_", "B", "C"});
    // Items are copied out before anything moves. The delegates go on using them after the
    // arrangement has changed, which works because a tile is found by its id and not by its index.
    const LaunchItem gap = b.s.items().at(1), tileB = b.s.items().at(2);
    TileDropDelegate gapTile{gap, mainContext, b.s};
    TileDropDelegate bTile{tileB, mainContext, b.s};

    // Each exit clears only the highlight of its own tile.
    b.s.beginDrag(b.key("A"));
    b.s.hoverGap(gap.id());
    b.s.hoverTile(tileB.id(), DropZone::center);
    gapTile.dropExited(at(0, 0));
    EXPECT_EQ(b.s.gapHover(), std::nullopt);
    EXPECT_EQ(b.s.mergeTarget(), tileB.id());
    bTile.dropExited(at(0, 0));
    EXPECT_EQ(b.s.mergeTarget(), std::nullopt);

    b.drag("C");
    bool accepted = false;
    Names lines = debugLines([&] { accepted = gapTile.performDrop(at(0, 0)); });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(lines, (Names{"drop onGap dragging=" + keyOf("C"), "endDrag"}));
    // C fills the gap and leaves a blank at its old place. That blank is the last entry and is
    // trimmed, so three names remain.
    EXPECT_EQ(b.names(), (Names{"A", "C", "B"}));

    b.drag("A");
    lines = debugLines([&] { accepted = bTile.performDrop(at(0, 0)); });
    EXPECT_TRUE(accepted);
    // Without a hover there is no merge target, hence merge=nil, and the drop reorders at once: A
    // takes the place of B, and B and C close up.
    EXPECT_EQ(lines, (Names{"drop on " + tileB.id() + " merge=nil", "endDrag"}));
    EXPECT_EQ(b.names(), (Names{"C", "B", "A"}));
}

TEST(DropOther, EdgesFolderSurroundingsAndBackgroundOnlyEndTheDrag) {
    struct Case {
        const char* label;
        std::function<bool(Board&, const DropInfo&)> perform;
    };
    // Each delegate is built inside its lambda because it refers to the board, and the folder id
    // exists only once the board for that case has been made.
    const Case cases[] = {
        {"edge zone", [](Board& b, const DropInfo& i) { return EdgeDropDelegate{b.s, 1}.performDrop(i); }},
        {"around the open folder",
         [](Board& b, const DropInfo& i) { return FolderOutsideDelegate{b.s, b.folderId("F")}.performDrop(i); }},
        {"background", [](Board& b, const DropInfo& i) { return EndDragDelegate{b.s}.performDrop(i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "F(X,Y)", "_"});
        b.drag("A");
        // Schedules a reorder onto B, so the case can show that these drops discard it instead of
        // completing it.
        b.s.hoverTile(b.key("B"), DropZone::edge);
        bool accepted = false;
        const Names lines = debugLines([&] { accepted = c.perform(b, at(10, 10)); });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(lines, (Names{"performDrop other", "endDrag"}));
        // Runs the clock past the reorder delay; a task left behind by the drop would move A now.
        b.advance(1);
        // The order is unchanged, but the blank at the end is gone: ending a drag trims trailing
        // blanks, and the result is written once.
        EXPECT_EQ(b.names(), (Names{"A", "B", "F(X,Y)"}));
        EXPECT_EQ(b.s.dragging(), std::nullopt);
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(DropEdge, EnteringTurnsThePageAfterTheIntervalLeavingBeforeTurnsNone) {
    for (bool leaveEarly : {false, true}) {
        SCOPED_TRACE(leaveEarly ? "left after 0.6 s" : "resting");
        // With 35 cells to a page, 50 entries make two pages, so there is a next page to turn to.
        Board b(numbered("N", 50));
        b.drag("N1");
        EdgeDropDelegate right{b.s, 1};
        right.dropEntered(at(5, 5));
        EXPECT_TRUE(right.dropUpdated(at(5, 6)).has_value());
        // The interval ends between 0.6 and 0.7 seconds. At 0.6 the page has not turned yet, so
        // leaving now still has to cancel it; resting for another 0.1 turns exactly one page.
        b.advance(0.6);
        if (leaveEarly) right.dropExited(at(5, 6));
        b.advance(0.1);
        EXPECT_EQ(b.s.page(), leaveEarly ? 0 : 1);
    }
}

TEST(DropFolderOutside, EnteringTakesTheDraggedApplicationOut) {
    Board b({"X", "G(A,B,C)"});
    const Uuid g = b.folderId("G");
    b.s.openFolder(g);
    b.s.beginDrag(keyOf("B"));
    FolderOutsideDelegate outside{b.s, g};
    // Entering is enough, no drop is needed: B leaves the folder and is placed behind it, the
    // folder closes, and the drag goes on so that the tile can be dropped in the main grid.
    outside.dropEntered(at(1, 1));
    EXPECT_EQ(b.names(), (Names{"X", "G(A,C)", "B"}));
    EXPECT_EQ(b.s.openFolderID(), std::nullopt);
    EXPECT_EQ(b.s.dragging(), keyOf("B"));
}

TEST(DropPayload, UnknownDragIsRecoveredOnTheMainQueue) {
    Board b({"A", "B", "C", "D"});
    auto payload = std::make_shared<LaterPayload>(keyOf("A"));
    TileDropDelegate tile{b.s.items().at(2), mainContext, b.s};
    // The answer has to be given before the text is known, so the drop is accepted at once, while
    // the store still has no drag and nothing has moved.
    EXPECT_TRUE(tile.performDrop(at(0, 0, payload)));
    EXPECT_EQ(payload->requests(), 1u);
    EXPECT_EQ(b.s.dragging(), std::nullopt);

    // The load completes on another thread; the store is only touched on the main queue.
    std::thread loader([&] { payload->complete(); });
    // After the join the completion has surely run. That the store is still unchanged shows it did
    // no more than post work to the scheduler.
    loader.join();
    EXPECT_EQ(b.s.dragging(), std::nullopt);
    EXPECT_EQ(b.names(), (Names{"A", "B", "C", "D"}));

    // The posted work runs here, on the test's own thread. It first adopts the dragged key and
    // then carries out the drop as if the drag had been known, so the begin, the drop and the end
    // appear in that order.
    const Names lines = debugLines([&] { b.f.scheduler.runPending(); });
    EXPECT_EQ(lines, (Names{"adopt dragged " + keyOf("A"), "beginDrag " + keyOf("A"),
                            "drop on " + keyOf("C") + " merge=nil", "endDrag"}));
    EXPECT_EQ(b.names(), (Names{"B", "C", "A", "D"}));
    EXPECT_EQ(b.s.dragging(), std::nullopt);
}

TEST(DropPayload, RecoveredHoverAndPageDropUseTheLocationOfTheirCallback) {
    {
        SCOPED_TRACE("hover on an application's centre");
        Board b({"A", "B", "C"});
        b.s.measureFor(screen72Width, screen72Height);
        auto payload = std::make_shared<LaterPayload>(keyOf("A"));
        TileDropDelegate tile{b.s.items().at(1), mainContext, b.s};
        // The location is given only in this call, so the recovered hover has to keep it until the
        // text arrives. With it lost, the centre could not be told from the rim and B would not
        // become the merge target.
        tile.dropEntered(at(cx, cy, payload));
        payload->complete();
        b.f.scheduler.runPending();
        // A recovered hover starts the drag and leaves it open, unlike a recovered drop, which
        // ends it.
        EXPECT_EQ(b.s.dragging(), keyOf("A"));
        EXPECT_EQ(b.s.mergeTarget(), keyOf("B"));
    }
    {
        SCOPED_TRACE("drop on cell 20 of a page of 12");
        Board b(numbered("N", 12));
        auto payload = std::make_shared<LaterPayload>(keyOf("N1"));
        PageDropDelegate page{b.s, 0, 12};
        EXPECT_TRUE(page.performDrop(at(901, 281, payload)));
        payload->complete();
        b.f.scheduler.runPending();
        EXPECT_EQ(b.s.visibleItems().at(20).id(), keyOf("N1"));
        EXPECT_EQ(b.s.dragging(), std::nullopt);
    }
}

TEST(DropPayload, TextThatIsNoItemKeyOrNoTextChangesNothing) {
    struct Case {
        const char* label;
        std::optional<std::string> text;
        bool provider;
    };
    // The rows cover a text without the form of an item key, a key of a gap, which cannot be
    // dragged, a provider that yields nothing, and a drop without a provider. The last one never
    // reaches the payload, so completing it calls nothing.
    const Case cases[] = {
        {"plain path", std::string("/Applications/A.app"), true},
        {"gap key", itemkey::forGap(Uuid::random()), true},
        {"load failed", std::nullopt, true},
        {"no plain-text item", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b({"A", "B", "_", "C"});
        auto payload = std::make_shared<LaterPayload>(c.text);
        const auto info = c.provider ? at(0, 0, payload) : at(0, 0);
        TileDropDelegate tile{b.s.items().at(1), mainContext, b.s};
        TileDropDelegate gapTile{b.s.items().at(2), mainContext, b.s};
        PageDropDelegate page{b.s, 0, 4};
        // All four callbacks share one payload, so a single complete() answers each pending load.
        // The drops still report success, since they return before the text can be judged.
        Names lines = debugLines([&] {
            tile.dropEntered(info);
            EXPECT_TRUE(tile.performDrop(info));
            EXPECT_TRUE(gapTile.performDrop(info));
            EXPECT_TRUE(page.performDrop(info));
            payload->complete();
            b.f.scheduler.runPending();
        });
        // Not even endDrag is logged: with no key recovered, no drag was begun and there is none
        // to end.
        EXPECT_EQ(lines, Names{});
        EXPECT_EQ(b.s.dragging(), std::nullopt);
        EXPECT_EQ(b.names(), (Names{"A", "B", "_", "C"}));
        EXPECT_EQ(b.writes.count(), 0);
    }
}

// The completion and the task it posts can both outlive the store, so each must notice that it is
// gone. The two passes remove the store before and after the step from loader to main queue.
TEST(DropPayload, StoreGoneBeforeTheLoadCompletesMeansNothingHappens) {
    for (bool postedFirst : {false, true}) {
        SCOPED_TRACE(postedFirst ? "gone after the completion was posted" : "gone before the completion");
        Board b({"A", "B"});
        auto payload = std::make_shared<LaterPayload>(keyOf("A"));
        {
            TileDropDelegate tile{b.s.items().at(1), mainContext, b.s};
            // The delegate is destroyed at the end of this block, before the load completes, so
            // the completion must not depend on it either.
            tile.performDrop(at(0, 0, payload));
        }
        if (postedFirst) payload->complete();
        b.f.store.reset();
        const Names lines = debugLines([&] {
            // In the pass that completed earlier nothing is waiting any more, so this call is
            // empty and the posted task is what runPending() exercises.
            payload->complete();
            b.f.scheduler.runPending();
        });
        EXPECT_EQ(lines, Names{});
        EXPECT_EQ(b.f.scheduler.pendingCount(), 0u);
        EXPECT_EQ(b.writes.count(), 0);
    }
}
