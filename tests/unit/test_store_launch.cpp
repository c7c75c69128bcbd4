// Launching an application and the store's hooks around each showing.
#include <gtest/gtest.h>

#include "MemoryLog.h"
#include "StoreSeed.h"
#include "StoreTestHelpers.h"
#include "TestSupport.h"

using namespace testing_support;
using namespace store_test;
using Names = std::vector<std::string>;

TEST(StoreLaunch, OpensTheAppDismissesAndLogsOnlyFailures) {
    struct Case {
        const char* label;
        bool fails;
        bool withDismiss;
    };
    const Case cases[] = {
        {"success", false, true},
        {"failure", true, true},
        {"no dismiss handler installed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreFixture f;
        LauncherStore& store = f.make();
        int dismissed = 0;
        if (c.withDismiss) store.setDismissHandler([&] { ++dismissed; });
        // Nothing checks that the path is installed: the workspace reports that.
        const std::string path = "/Applications/Gone.app";
        if (c.fails) f.workspace.failing.insert(path);
        MemoryNotifier notifier;
        f.log.setNotifier(&notifier);
        AnnouncementCounter announced(store);

        store.launch(path);
        EXPECT_EQ(f.workspace.opened, (Names{path}));
        EXPECT_EQ(dismissed, c.withDismiss ? 1 : 0);
        if (c.fails) {
            ASSERT_EQ(f.log.lines.size(), 1u);
            EXPECT_EQ(f.log.lines[0], "Tilora: 起動できませんでした: cannot open " + path);
            // The user is told once, with the application's name and the cause.
            EXPECT_EQ(notifier.notices,
                      (std::vector<MemoryNotifier::Notice>{{"「Gone」を起動できませんでした", "cannot open " + path}}));
        } else {
            EXPECT_TRUE(f.log.lines.empty());
            EXPECT_TRUE(notifier.notices.empty());
        }
        EXPECT_EQ(announced.total(), 0);
    }
}

// A desktop entry's program is worked out before the workspace starts it:
// the entry's command line, the program found on PATH; a broken entry is
// told like any failed start, and nothing is started.
TEST(StoreLaunch, ADesktopEntryStartsTheProgramItNamesAndABrokenOneIsTold) {
    StoreFixture f;
    LauncherStore& store = f.make();
    const fs::path tool = f.dir / "bin/tool";
    writeFile(tool, "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    ScopedVariable path("PATH", (f.dir / "bin").string());
    const fs::path good = f.dir / "tool.desktop", broken = f.dir / "broken.desktop";
    writeFile(good, "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool --new-window %U\n");
    writeFile(broken, "[Desktop Entry]\nType=Application\nName=Broken\nExec=no-such-tool\n");
    MemoryNotifier notifier;
    f.log.setNotifier(&notifier);

    store.launch(good.string());
    EXPECT_EQ(f.workspace.started, (std::vector<Names>{{tool.string(), "--new-window"}}));
    EXPECT_TRUE(f.workspace.opened.empty());
    EXPECT_TRUE(f.log.lines.empty());

    store.launch(broken.string());
    EXPECT_EQ(f.workspace.started.size(), 1u);
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.log.lines[0], "Tilora: 起動できませんでした: プログラムが見つかりません: no-such-tool");
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].summary, "「broken」を起動できませんでした");

    // A program the workspace cannot start is told the same way.
    f.workspace.failing.insert(tool.string());
    store.launch(good.string());
    ASSERT_EQ(f.log.lines.size(), 2u);
    EXPECT_EQ(f.log.lines[1], "Tilora: 起動できませんでした: cannot start " + tool.string());
}

// An entry's actions, for its tile's menu, and starting one: its command,
// the launcher dismissed, a failure told naming the action.
TEST(StoreLaunch, AnEntrysActionStartsItsOwnCommandAndAFailureNamesIt) {
    StoreFixture f;
    LauncherStore& store = f.make();
    int dismissed = 0;
    store.setDismissHandler([&] { ++dismissed; });
    const fs::path tool = f.dir / "bin/tool";
    writeFile(tool, "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    ScopedVariable path("PATH", (f.dir / "bin").string());
    ScopedVariable lang("LC_ALL", "ja_JP.UTF-8");
    const fs::path file = f.dir / "tool.desktop";
    writeFile(file, "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nActions=new;nameless;noexec;broken;\n"
                    "[Desktop Action new]\nName=New Window\nName[ja]=新しいウィンドウ\nIcon=window-new\nExec=tool --new %U\n"
                    "[Desktop Action nameless]\nExec=tool --nameless\n"
                    "[Desktop Action noexec]\nName=No Exec\n"
                    "[Desktop Action broken]\nName=Broken\nExec=tool \"--open\n");
    // Only what can be started is offered; a bundle offers none.
    EXPECT_EQ(store.actionsOf(file.string()),
              (std::vector<desktop_launch::ActionChoice>{{"new", "新しいウィンドウ", "window-new"}, {"broken", "Broken", ""}}));
    EXPECT_TRUE(store.actionsOf("/Applications/Gone.app").empty());
    MemoryNotifier notifier;
    f.log.setNotifier(&notifier);

    store.launchAction(file.string(), "new");
    EXPECT_EQ(f.workspace.started, (std::vector<Names>{{tool.string(), "--new"}}));
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(notifier.notices.empty());

    store.launchAction(file.string(), "broken");
    EXPECT_EQ(f.workspace.started.size(), 1u);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(notifier.notices, (std::vector<MemoryNotifier::Notice>{
                                    {"「tool」の「Broken」を起動できませんでした", "Exec を読めません: " + file.string()}}));
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.log.lines[0], "Tilora: 起動できませんでした: Exec を読めません: " + file.string());
}

TEST(StorePrepareForShow, AssignsMetricsOnlyWhenTheyChangeRescansAndAsksForFocus) {
    StoreFixture f;
    const fs::path root = f.dir / "Applications";
    makeBundle(root, "A");
    f.roots = {{root.string(), 2}};
    LauncherStore& store = f.make();
    AnnouncementCounter announced(store);

    store.prepareForShow(1440, 900);
    EXPECT_EQ(announced[StoreField::metrics], 1);
    EXPECT_EQ(store.metrics().cellWidth, 172);
    EXPECT_EQ(store.metrics().cellHeight, 140);
    EXPECT_EQ(store.metrics().iconSize, 89);
    EXPECT_EQ(store.metrics().labelSize, 12);
    EXPECT_EQ(store.focusTick(), 1);
    EXPECT_EQ(describe(store.items()), (Names{"A"}));
    EXPECT_TRUE(fs::exists(*f.layoutFile));

    makeBundle(root, "B");
    store.prepareForShow(1440, 900);
    EXPECT_EQ(announced[StoreField::metrics], 1);
    EXPECT_EQ(store.focusTick(), 2);
    EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));

    store.prepareForShow(1920, 1080);
    EXPECT_EQ(announced[StoreField::metrics], 2);
    EXPECT_EQ(store.metrics().cellWidth, 230);
    EXPECT_EQ(store.focusTick(), 3);
    EXPECT_EQ(announced[StoreField::focusTick], 3);

    // A reload made for the showing that follows stands for that showing only.
    store.reload();
    makeBundle(root, "C");
    store.prepareForShow(1920, 1080, true);
    EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
    EXPECT_EQ(store.focusTick(), 4);
    store.prepareForShow(1920, 1080);
    EXPECT_EQ(describe(store.items()), (Names{"A", "B", "C"}));
}

TEST(StorePrepareForHide, ClearsSearchFolderSelectionAndDragButKeepsPageAndOrder) {
    StoreFixture f;
    const fs::path root = f.dir / "Applications";
    // A, B, C and 35 more: sorted by name, the second page holds the last three.
    for (const char* n : {"A", "B", "C"}) makeBundle(root, n);
    for (int i = 10; i < 45; ++i) makeBundle(root, "App " + std::to_string(i));
    f.roots = {{root.string(), 2}};
    LauncherStore& store = f.make();
    store.reload();
    store.measureFor(1920, 1080);
    auto key = [&](const std::string& n) { return "app:" + (root / (n + ".app")).string(); };
    const std::string keyA = key("A");

    // A drag left recorded: a trailing gap, a pending reorder, merge and gap hovers.
    auto items = store.items();
    const LaunchItem gap = LaunchItem::gap(Uuid::random());
    items.push_back(gap);
    store_seed::items(store, items);
    store.setSortOrder(SortOrder::name);
    store_seed::page(store, 1);
    store.beginDrag(keyA);
    store.hoverGap(gap.id());
    store.hoverTile(key("B"), DropZone::center);
    store.hoverTile(key("C"), DropZone::edge);
    ASSERT_EQ(store.pendingReorderTarget(), key("C"));
    // A search with its third result highlighted, in a folder.
    store.setQuery("a");
    store_seed::selection(store, 2);
    store.openFolder(Uuid::random());
    ASSERT_EQ(store.page(), 1);
    ASSERT_EQ(store.selection(), 2);
    ASSERT_TRUE(store.mergeTarget().has_value());
    ASSERT_TRUE(store.gapHover().has_value());
    fs::remove(*f.layoutFile);

    store.prepareForHide();
    EXPECT_EQ(store.query(), "");
    EXPECT_EQ(store.selection(), 0);
    EXPECT_FALSE(store.openFolderID().has_value());
    EXPECT_TRUE(store.selected().empty());
    EXPECT_FALSE(store.dragging().has_value());
    EXPECT_TRUE(store.dragGroup().empty());
    EXPECT_FALSE(store.mergeTarget().has_value());
    EXPECT_FALSE(store.gapHover().has_value());
    EXPECT_EQ(store.items().size(), 38u);
    EXPECT_FALSE(store.items().back().isGap());
    EXPECT_EQ(readLayout(*f.layoutFile).items, store.items());
    // The pending reorder went with the drag.
    EXPECT_FALSE(store.pendingReorderTarget().has_value());
    const auto arranged = store.items();
    f.scheduler.advance(1);
    EXPECT_EQ(store.items(), arranged);
    EXPECT_EQ(store.page(), 1);
    EXPECT_EQ(store.sortOrder(), SortOrder::name);

    // Hiding again with no drag recorded writes nothing.
    fs::remove(*f.layoutFile);
    store.prepareForHide();
    EXPECT_FALSE(fs::exists(*f.layoutFile));
}

TEST(StorePrepareForHide, ForgetsTheSelectionAnchor) {
    StoreFixture f;
    const fs::path root = f.dir / "Applications";
    for (const char* n : {"A", "B", "C"}) makeBundle(root, n);
    f.roots = {{root.string(), 2}};
    LauncherStore& store = f.make();
    store.reload();
    auto key = [&](const char* n) { return "app:" + (root / (std::string(n) + ".app")).string(); };
    store.toggleSelection(key("A"));
    ASSERT_EQ(store.selectionAnchor(), key("A"));

    store.prepareForHide();
    EXPECT_TRUE(store.selected().empty());
    EXPECT_FALSE(store.selectionAnchor().has_value());
    // With no anchor a shift-click selects the one tile, not a range from A.
    store.extendSelection(key("C"));
    EXPECT_EQ(store.selected(), (std::set<std::string>{key("C")}));
}
