// Folder operations: merging into a new or existing folder, taking an
// application out, dissolving, renaming, and the rule that a folder never
// keeps fewer than two applications after losing one.
#include "StoreSeed.h"
#include "DragTestSupport.h"

using namespace drag_test;

// Drives the store's folder operations through a Board, which builds an arrangement from a short
// notation: "F(A,B)" is a folder F holding A and B, and "_" is a gap. Most tests walk a table of
// cases, each with a new Board: they run one operation, then compare the arrangement in the same
// notation and count the writes, and some read the layout file back. Folder ids are random, so
// they are looked up by name before the operation, while the folder is sure to exist.
TEST(FolderMerge, NewFolderIsNamedAfterTheGenreOfTheTargetThenTheDraggedApplication) {
    struct Case {
        const char* label;
        const char* target;
        const char* dragged;
        Names expected;
    };
    // The new folder takes the target's place and lists the target first. In the third case Game
    // leaves index 0 and the folder stands where Office was, between Plain and Plain2.
    const Case cases[] = {
        {"games target", "Game", "Plain", {"ゲーム(Game,Plain)", "Office", "Plain2"}},
        {"dragged application's genre when the target has none", "Plain", "Game", {"ゲーム(Plain,Game)", "Office", "Plain2"}},
        {"the target's genre wins", "Office", "Game", {"Plain", "仕事効率化(Office,Game)", "Plain2"}},
        {"no genre at all", "Plain2", "Plain", {"Game", "Office", "フォルダ(Plain2,Plain)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b;
        const fs::path root = b.f.dir / "Applications";
        makeBundle(root, "Game", "public.app-category.games");
        makeBundle(root, "Plain");
        makeBundle(root, "Office", "public.app-category.productivity");
        makeBundle(root, "Plain2");
        store_seed::items(b.s, arrangement(root, {"Game", "Plain", "Office", "Plain2"}));
        b.settle();
        // The bundles lie under the test's own folder, so the keys must be built from that path.
        auto key = [&](const char* name) { return itemkey::forApp((root / (std::string(name) + ".app")).string()); };

        b.s.mergeIntoTarget({key(c.dragged)}, key(c.target));
        EXPECT_EQ(b.names(), c.expected);
        // Removing the dragged tile and making the folder are one change, saved once. Two writes
        // would put a half-finished arrangement on disk in between.
        EXPECT_EQ(b.writes.count(), 1);
        const SavedLayout saved = readLayout(*b.f.layoutFile);
        EXPECT_EQ(describe(saved.items), c.expected);
    }
}

TEST(FolderMerge, AppendsTheDraggedApplicationsInGroupOrder) {
    struct Case {
        const char* label;
        Names start;
        Names group;  // names; a folder by its name
        const char* target;
        Names expected;
        bool sameFolderId;  // the target folder keeps its id
    };
    // Group order decides, not grid order: {"D", "B"} onto C gives C,D,B although B stands before
    // D. A source folder follows the usual rule: G(P,Q) losing Q leaves P as a plain tile in G's
    // place.
    const Case cases[] = {
        {"selection onto a folder", {"A", "C", "F(X,Y)", "D", "E"}, {"C", "D"}, "F", {"A", "F(X,Y,C,D)", "E"}, true},
        {"folders and the target in the group are ignored",
         {"A", "C", "G(P,Q)", "F(X,Y)"},
         {"C", "G", "F"},
         "F",
         {"A", "G(P,Q)", "F(X,Y,C)"},
         true},
        {"from another folder, which keeps two",
         {"G(P,Q,R)", "F(X,Y)"},
         {"Q"},
         "F",
         {"G(P,R)", "F(X,Y,Q)"},
         true},
        {"from another folder, which dissolves",
         {"A", "G(P,Q)", "F(X,Y)"},
         {"Q"},
         "F",
         {"A", "P", "F(X,Y,Q)"},
         true},
        {"back into its own folder of three goes to the end", {"G(P,Q,R)"}, {"P"}, "G", {"G(Q,R,P)"}, true},
        {"several onto an application", {"A", "B", "C", "D"}, {"D", "B"}, "C", {"A", "フォルダ(C,D,B)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(c.start);
        std::vector<std::string> group;
        for (const auto& n : c.group) group.push_back(b.key(n));
        // Taken before the merge, because the check below looks for an item that still has this
        // very id. Merging onto an application makes a new folder, so that case skips the check.
        const std::string target = b.key(c.target);

        b.s.mergeIntoTarget(group, target);
        EXPECT_EQ(b.names(), c.expected);
        if (c.sameFolderId) {
            EXPECT_TRUE(std::any_of(b.s.items().begin(), b.s.items().end(),
                                    [&](const LaunchItem& i) { return i.id() == target; }));
        }
        EXPECT_EQ(b.writes.count(), 1);
    }
}

TEST(FolderMerge, ChangesAndSavesNothingWithoutApplicationsOrWithoutTarget) {
    struct Case {
        const char* label;
        Names group;
        std::string target;  // a name, or a key when it has a colon
    };
    const Case cases[] = {
        {"empty group", {}, "A"},
        {"only folders and gaps", {"F", "#gap"}, "A"},
        {"only the target", {"A"}, "A"},
        {"target names nothing", {"A"}, "Z"},
        // Detaching P leaves G with one application, so G is gone: everything goes back.
        {"target is the folder of two the application came from", {"P"}, "G"},
        {"target is a gap", {"A"}, "#gap"},
    };
    const Names start = {"A", "_", "G(P,Q)", "B", "F(X,Y)"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(start);
        // Index 1 is where "_" stands in start, so the two have to be changed together.
        auto resolve = [&](const std::string& n) { return n == "#gap" ? b.keyAt(1) : b.key(n); };
        std::vector<std::string> group;
        for (const auto& n : c.group) group.push_back(resolve(n));
        // A copy, not a reference, as the store may alter its items and put them back during the
        // call. Comparing the items themselves is stricter than comparing their names.
        const auto before = b.s.items();

        b.s.mergeIntoTarget(group, resolve(c.target));
        EXPECT_EQ(b.s.items(), before);
        // A merge that comes to nothing must not touch the file either, even when it had already
        // detached an application.
        EXPECT_EQ(b.writes.count(), 0);
    }
}

TEST(FolderMerge, DraggedOutOfOneFolderAndDroppedOnAnother) {
    Board b({"G(A,B)", "X", "F(P,Q)"});
    const Uuid g = b.folderId("G");
    const Uuid f = b.folderId("F");
    b.s.openFolder(g);
    b.s.beginDrag(keyOf("A"));
    // Taking A out leaves B alone, so G turns into the plain tile B at index 0 and A lands right
    // after it. Unlike takeOutOfFolder, this also closes the folder.
    b.s.dragOutOfFolder(g);
    EXPECT_EQ(b.names(), (Names{"B", "A", "X", "F(P,Q)"}));
    EXPECT_EQ(b.s.openFolderID(), std::nullopt);

    // dropOnTile is given no zone, so the center zone, which asks for a merge, has to come from
    // this hover.
    b.s.hoverTile(b.key("F"), DropZone::center);
    b.s.dropOnTile(b.key("F"), TileContext::of(TileContext::Kind::main));
    EXPECT_EQ(b.names(), (Names{"B", "X", "F(P,Q,A)"}));
    EXPECT_EQ(b.folderId("F"), f);
    EXPECT_EQ(b.s.dragging(), std::nullopt);
}

TEST(FolderTakeOut, LandsRightAfterTheFolderWhichSettles) {
    struct Case {
        const char* label;
        Names start;
        const char* taken;
        bool knownFolder;
        Names expected;
    };
    // The application goes to the index after whatever the folder becomes. F(A,B,C) at index 1
    // stays there and B gets index 2; F(A,B) becomes B at index 1 with A at 2; F(A) vanishes, so A
    // itself takes index 1.
    const Case cases[] = {
        {"two or more left: the folder stays", {"P", "F(A,B,C)", "Q"}, "B", true, {"P", "F(A,C)", "B", "Q"}},
        {"one left: it becomes a plain tile", {"P", "F(A,B)", "Q"}, "A", true, {"P", "B", "A", "Q"}},
        {"none left: at the folder's index", {"P", "F(A)", "Q"}, "A", true, {"P", "A", "Q"}},
        {"folder at the end", {"P", "F(A,B)"}, "B", true, {"P", "A", "B"}},
        {"application not in the folder", {"P", "F(A,B)", "Q"}, "Q", true, {"P", "F(A,B)", "Q"}},
        {"unknown folder", {"P", "F(A,B)", "Q"}, "A", false, {"P", "F(A,B)", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(c.start);
        const Uuid id = b.folderId("F");
        b.s.openFolder(id);
        b.s.takeOutOfFolder(pathOf(c.taken), c.knownFolder ? id : Uuid::random());
        EXPECT_EQ(b.names(), c.expected);
        // The open id stays as it was, even where the folder has just become a plain tile. Closing
        // it is not part of this call.
        EXPECT_EQ(b.s.openFolderID(), std::optional(id));
        // In the last two cases start and expected are equal, which stands for a refused call:
        // nothing moved, so nothing may be written.
        const bool changed = c.start != c.expected;
        EXPECT_EQ(b.writes.count(), changed ? 1 : 0);
        if (changed) {
            EXPECT_EQ(describe(readLayout(*b.f.layoutFile).items), c.expected);
        }
    }
}

TEST(FolderDetach, TakesTheFirstTopLevelEntryElseTheFirstFolderAndDoesNotSave) {
    struct Case {
        const char* label;
        Names start;
        Names expected;
    };
    // In the first case the folder comes earlier in the grid, yet the top-level A is the one
    // removed, and only the first of the two. The copy in the folder and the last A stay.
    const Case cases[] = {
        {"top-level entry first", {"F(A,B)", "A", "C", "A"}, {"F(A,B)", "C", "A"}},
        {"else the first folder holding it", {"F(A,B,C)", "G(A,D)"}, {"F(B,C)", "G(A,D)"}},
        {"a folder left with one settles", {"X", "F(B,A)", "G(A,D)"}, {"X", "B", "G(A,D)"}},
        {"nowhere", {"B", "F(C,D)"}, {"B", "F(C,D)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board b(c.start);
        b.s.detachApp(pathOf("A"));
        EXPECT_EQ(b.names(), c.expected);
        // Detaching is one step of a larger change, so saving is left to the caller.
        EXPECT_EQ(b.writes.count(), 0);
    }
}

TEST(FolderIndex, FindsTheFolderByIdAmongFoldersOnly) {
    Board b({"A", "F(X,Y)", "G(P,Q)"});
    const Uuid g = b.folderId("G");
    // A gap with the same UUID is not the folder.
    auto items = b.s.items();
    // Inserting in front moves G from index 2 to 3. A search by UUID alone would stop at the gap
    // and return 0.
    items.insert(items.begin(), LaunchItem::gap(g));
    store_seed::items(b.s, items);
    EXPECT_EQ(b.s.folderIndex(g), std::optional<std::size_t>(3));
    EXPECT_EQ(b.s.folderIndex(Uuid::random()), std::nullopt);
}

TEST(FolderDissolve, ReplacesTheFolderByAllItsApplicationsInPlace) {
    struct Case {
        const char* label;
        bool openThis;   // this folder is open; otherwise another one is
        bool knownFolder;
    };
    for (const Case& c : {Case{"open folder", true, true}, Case{"another folder open", false, true},
                          Case{"unknown folder", true, false}}) {
        SCOPED_TRACE(c.label);
        Board b({"A", "F(B,C,D,E,G)", "H", "I", "K(X,Y)"});
        // Hidden and uninstalled applications come out too.
        store_seed::hidden(b.s, std::set<std::string>{pathOf("C")});
        // D uninstalled: the reload finds it gone, the arrangement loaded still names it.
        const auto arranged = b.s.items();
        auto apps = b.s.apps();
        apps.erase(pathOf("D"));
        store_seed::install(b.f, apps);
        store_seed::items(b.s, arranged);
        b.settle();
        const Uuid f = b.folderId("F");
        const Uuid k = b.folderId("K");
        b.s.openFolder(c.openThis ? f : k);
        // Attached only after the folder was opened, so that the curves read below belong to the
        // dissolving and not to the setup.
        CurveRecorder curves(b.s);

        b.s.dissolveFolder(c.knownFolder ? f : Uuid::random());
        if (!c.knownFolder) {
            EXPECT_EQ(b.names(), (Names{"A", "F(B,C,D,E,G)", "H", "I", "K(X,Y)"}));
            EXPECT_EQ(b.s.openFolderID(), std::optional(f));
            EXPECT_EQ(b.writes.count(), 0);
            continue;
        }
        // H moves from index 2 to 6: four places on.
        EXPECT_EQ(b.names(), (Names{"A", "B", "C", "D", "E", "G", "H", "I", "K(X,Y)"}));
        // Only the dissolved folder is closed; K stays open because its id is still valid.
        EXPECT_EQ(b.s.openFolderID(), c.openThis ? std::nullopt : std::optional(k));
        EXPECT_EQ(curves.last(StoreField::items), Animation::spring(0.3, 0.85, 0));
        if (c.openThis) {
            EXPECT_EQ(curves.last(StoreField::openFolderID), Animation::spring(0.3, 0.85, 0));
        }
        EXPECT_EQ(b.writes.count(), 1);
        EXPECT_EQ(describe(readLayout(*b.f.layoutFile).items), b.names());
    }
}

TEST(FolderRename, KeepsIdPlaceAndOpenState) {
    Board b({"A", "F(X,Y)", "B"});
    const Uuid id = b.folderId("F");
    b.s.openFolder(id);
    b.s.renameFolder(id, "仕事 道具");
    EXPECT_EQ(b.names(), (Names{"A", "仕事 道具(X,Y)", "B"}));
    // The same id at the same index shows that the folder was changed in place, not replaced by a
    // new one.
    EXPECT_EQ(b.s.items().at(1).folderValue().id, id);
    ASSERT_TRUE(b.s.openedFolder().has_value());
    EXPECT_EQ(b.s.openedFolder()->name, "仕事 道具");
    EXPECT_EQ(b.writes.count(), 1);
    EXPECT_EQ(describe(readLayout(*b.f.layoutFile).items), b.names());

    b.s.renameFolder(Uuid::random(), "ほか");
    EXPECT_EQ(b.names(), (Names{"A", "仕事 道具(X,Y)", "B"}));
    // Still the one write from the first rename: an unknown id changes nothing and saves nothing.
    EXPECT_EQ(b.writes.count(), 1);
}
