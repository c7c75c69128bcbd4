// Tile menu commands and item actions: what they change, how they animate,
// and whether they write the layout.
#include <gtest/gtest.h>

#include "StoreSeed.h"
#include "TestSupport.h"
#include "store/TileCommands.h"

using namespace testing_support;

namespace {

// Runs the store's item operations and the tile menus on a small set of made-up applications, then
// checks the lists, the layout file and the announced animations. Actions builds the store, fills
// it and counts dismissals; the store_seed calls put it into a starting state directly, without
// going through the operation under test. To see whether an operation saves, a test deletes the
// layout file just before it and looks for the file afterwards. Menu tests compare titles and then
// run entries by their position.
std::string pathOf(const std::string& name) { return "/Applications/" + name + ".app"; }
// Gaps, selection and dragging work with this key, while favourites and hiding take the bare path;
// the tests have to pass the right one of the two.
std::string keyOf(const std::string& name) { return itemkey::forApp(pathOf(name)); }

struct Actions : StoreFixture {
    // Initialised before the constructor's body runs, so the body can already seed the store
    // through it.
    LauncherStore& s = make();
    int dismissed = 0;

    // Names run from A to Z and then carry their index, which keeps them unique: the item at 26 is
    // "A26" and the one at 35 is "J35". Five applications fit on one page; 40 need two.
    explicit Actions(int count = 5) {
        std::unordered_map<std::string, AppInfo> table;
        std::vector<LaunchItem> list;
        for (int i = 0; i < count; ++i) {
            std::string n = std::string(1, static_cast<char>('A' + i % 26)) + (i >= 26 ? std::to_string(i) : "");
            table.emplace(pathOf(n), AppInfo::make(pathOf(n), n, n, std::nullopt, std::nullopt));
            list.push_back(LaunchItem::app(pathOf(n)));
        }
        store_seed::install(*this, std::move(table));
        store_seed::items(s, std::move(list));
        // Counts the requests to dismiss instead of closing anything.
        s.setDismissHandler([this] { ++dismissed; });
    }
    // Removes the layout file, so that written() tells whether anything saved since.
    void forgetFile() { fs::remove(*layoutFile); }
    bool written() const { return fs::exists(*layoutFile); }
};

// Separators become "-", so the position of each one is compared along with the titles.
std::vector<std::string> titles(const std::vector<TileMenuEntry>& menu) {
    std::vector<std::string> out;
    for (const auto& e : menu) out.push_back(e.isSeparator() ? "-" : e.title);
    return out;
}

}  // namespace

// Starting from A, B, C, the first toggle leaves B, C and the second appends A again: the old
// position is not remembered.
TEST(ItemActions, ToggleFavoriteTwiceMovesPathToEndAndSaves) {
    Actions f;
    store_seed::favorites(f.s, std::vector<std::string>{pathOf("A"), pathOf("B"), pathOf("C")});
    // The list was seeded directly, so the set derived from it is rebuilt by hand before the
    // toggles rely on it.
    f.s.rebuildFavoriteSet();
    f.forgetFile();
    f.s.toggleFavorite(pathOf("A"));
    EXPECT_TRUE(f.written());
    EXPECT_FALSE(f.s.isFavorite(pathOf("A")));
    f.s.toggleFavorite(pathOf("A"));
    EXPECT_EQ(f.s.favorites(), (std::vector<std::string>{pathOf("B"), pathOf("C"), pathOf("A")}));
    EXPECT_TRUE(f.s.isFavorite(pathOf("A")));
}

// A page holds 35 tiles, so the second page starts with the five favourites at indexes 35 to 39.
// Once they are gone only page 0 is left, and the current page has to follow.
TEST(ItemActions, RemovingLastFavouriteOfLastPageMovesPageBack) {
    Actions f(40);
    std::vector<std::string> favs;
    for (const auto& item : f.s.items()) favs.push_back(item.appPath());
    store_seed::favorites(f.s, favs);  // 40 favourites: two pages
    f.s.rebuildFavoriteSet();
    store_seed::favoritesOnly(f.s, true);
    store_seed::page(f.s, 1);
    // The paths come from the local copy, so the indexes stay valid while the store's own list
    // shrinks.
    for (int i = 35; i < 40; ++i) f.s.toggleFavorite(favs[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f.s.page(), 0);
}

TEST(ItemActions, HideKeepsFavouriteAndSaves) {
    Actions f;
    f.s.toggleFavorite(pathOf("B"));
    // Marking the favourite may already have written the file, so it is removed only now; what is
    // found later stems from hiding.
    f.forgetFile();
    f.s.hideApp(pathOf("B"));
    EXPECT_TRUE(f.written());
    EXPECT_TRUE(f.s.hidden().contains(pathOf("B")));
    EXPECT_TRUE(f.s.isFavorite(pathOf("B")));
    EXPECT_EQ(f.s.visibleItems().size(), 4u);
}

// 35 applications fill one page exactly. The gap makes 36 tiles, so the former last one moves to
// the second page alone.
TEST(ItemActions, InsertGapBeforeFirstOfFullPagePushesLastOntoNextPage) {
    Actions f(35);
    // A copy taken before the insertion, because the list it comes from is about to change.
    const LaunchItem last = f.s.items().back();
    f.s.insertGap(keyOf("A"));
    auto pages = f.s.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0][0].isGap());
    EXPECT_EQ(pages[1], std::vector<LaunchItem>{last});
}

// In the favourites a gap is stored as a text key among the paths. The list therefore grows to 3
// entries while favoritePaths, which leaves gaps out, still has 2.
TEST(ItemActions, InsertGapInFavouritesPutsUpperCaseGapKeyBeforePath) {
    Actions f;
    store_seed::favorites(f.s, std::vector<std::string>{pathOf("A"), pathOf("B")});
    f.s.rebuildFavoriteSet();
    store_seed::favoritesOnly(f.s, true);
    f.s.insertGap(keyOf("B"));
    ASSERT_EQ(f.s.favorites().size(), 3u);
    const std::string gap = f.s.favorites().at(1);
    auto id = itemkey::gapUuid(gap);
    ASSERT_TRUE(id);
    // Parsing the key and writing it out again must give the same text, which holds only if it was
    // stored in the canonical upper-case form.
    EXPECT_EQ(gap, "gap:" + id->text());
    EXPECT_EQ(f.s.favorites().at(2), pathOf("B"));
    EXPECT_EQ(f.s.favoritePaths().size(), 2u);
}

// The three gaps lie next to each other, so removing a neighbour or the whole run would show in
// the result.
TEST(ItemActions, RemoveGapRemovesExactlyThatGap) {
    Actions f;
    Uuid g1 = Uuid::random(), g2 = Uuid::random(), g3 = Uuid::random();
    store_seed::items(f.s, std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::gap(g1), LaunchItem::gap(g2),
                                        LaunchItem::gap(g3), LaunchItem::app(pathOf("B"))});
    f.s.removeGap(itemkey::forGap(g2));
    EXPECT_EQ(f.s.items(), (std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::gap(g1),
                                                        LaunchItem::gap(g3), LaunchItem::app(pathOf("B"))}));
}

// Each case names something the store does not have, or has in another form. Besides leaving the
// lists alone, the operation must not save, hence the check for the file.
TEST(ItemActions, KeysThatNameNothingChangeNothingAndDoNotSave) {
    struct Case {
        const char* name;
        std::function<void(LauncherStore&)> act;
    };
    // A random id that no item in the store carries.
    const Uuid stranger = Uuid::random();
    const Case cases[] = {
        {"insertGap", [](LauncherStore& s) { s.insertGap("app:/nowhere.app"); }},
        {"removeGap", [&](LauncherStore& s) { s.removeGap(itemkey::forGap(stranger)); }},
        {"removeGap on an app", [](LauncherStore& s) { s.removeGap("garbage"); }},
        {"takeOutOfFolder", [&](LauncherStore& s) { s.takeOutOfFolder(pathOf("A"), stranger); }},
        {"dissolveFolder", [&](LauncherStore& s) { s.dissolveFolder(stranger); }},
        {"renameFolder", [&](LauncherStore& s) { s.renameFolder(stranger, "x"); }},
        {"hide an application that is not installed", [](LauncherStore& s) { s.hideApp("/nowhere/X.app"); }},
        {"favour an application that is not installed", [](LauncherStore& s) { s.toggleFavorite("/nowhere/X.app"); }},
        {"favourite insertGap on a folder key", [&](LauncherStore& s) {
             // The switch to favourites happens inside the action, since the same call takes
             // another route there than in the main grid.
             store_seed::favoritesOnly(s, true);
             s.insertGap(itemkey::forFolder(stranger));
         }},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, so that a change made by one cannot hide in the next.
        Actions f;
        const auto before = f.s.items();
        f.forgetFile();
        c.act(f.s);
        EXPECT_EQ(f.s.items(), before) << c.name;
        EXPECT_TRUE(f.s.hidden().empty()) << c.name;
        EXPECT_TRUE(f.s.favorites().empty()) << c.name;
        EXPECT_FALSE(f.written()) << c.name;
    }
}

// A gap key stored in lower case names the same gap as the tile that shows it.
TEST(ItemActions, FavouriteGapStoredInLowerCaseCanBeRemoved) {
    Actions f;
    const std::string lower = "gap:0f1e2d3c-4b5a-49c8-87d6-a5b4c3d2e1f0";
    // The file is written by hand because the key has to be in lower case, whereas keys made by
    // the store are in upper case.
    writeFile(*f.layoutFile, "{\"items\":[],\"hidden\":[],\"favorites\":[\"" + pathOf("A") + "\",\"" + lower +
                                 "\",\"" + pathOf("B") + "\"]}");
    f.s.load();
    store_seed::favoritesOnly(f.s, true);
    // The tile shows the id in upper case while the list keeps the text it loaded, so removal has
    // to compare the ids and not the strings.
    const std::string tileKey = f.s.favoriteItems().at(1).id();
    EXPECT_EQ(tileKey, "gap:0F1E2D3C-4B5A-49C8-87D6-A5B4C3D2E1F0");
    f.s.removeGap(tileKey);
    EXPECT_EQ(f.s.favorites(), (std::vector<std::string>{pathOf("A"), pathOf("B")}));
}

TEST(ItemActions, RevealAndOpen) {
    Actions f;
    // Both revealing and opening an application dismiss the launcher, so the counter goes to 1 and
    // then to 2.
    f.s.revealInFinder(pathOf("C"));
    EXPECT_EQ(f.workspace.revealed, std::vector<std::string>{pathOf("C")});
    EXPECT_EQ(f.dismissed, 1);
    f.s.openItem(LaunchItem::app(pathOf("D")));
    EXPECT_EQ(f.workspace.opened, std::vector<std::string>{pathOf("D")});
    EXPECT_EQ(f.dismissed, 2);
    // This folder is not among the store's items; opening it still records its id as the open
    // folder.
    AppFolder folder{Uuid::random(), "F", {pathOf("A"), pathOf("B")}};
    f.s.openItem(LaunchItem::folder(folder));
    EXPECT_EQ(f.s.openFolderID(), folder.id);
}

TEST(TileMenu, CommandsPerContext) {
    Actions f;
    const Uuid folderID = Uuid::random();
    struct Case {
        TileContext context;
        std::vector<std::string> expected;
    };
    // Adding to the selection and inserting a gap are offered only in the main grid and the
    // favourites. Taking an application out of a folder appears only inside one. The remaining
    // commands are common to all five contexts.
    const Case cases[] = {
        {TileContext::of(TileContext::Kind::main),
         {"開く", "選択に追加", "前に空白を入れる", revealTitle, "お気に入りに追加", "-", "このアプリを隠す"}},
        {TileContext::of(TileContext::Kind::favorites),
         {"開く", "選択に追加", "前に空白を入れる", revealTitle, "お気に入りに追加", "-", "このアプリを隠す"}},
        {TileContext::of(TileContext::Kind::search), {"開く", revealTitle, "お気に入りに追加", "-", "このアプリを隠す"}},
        {TileContext::of(TileContext::Kind::flat), {"開く", revealTitle, "お気に入りに追加", "-", "このアプリを隠す"}},
        {TileContext::inFolder(folderID),
         {"開く", revealTitle, "お気に入りに追加", "フォルダから出す", "-", "このアプリを隠す"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(tileMenu(f.s, LaunchItem::app(pathOf("A")), c.context)), c.expected);

    // Titles follow the state at the moment the menu opens.
    f.s.toggleSelection(keyOf("A"));
    // With both toggles on, the same two entries change their wording but keep their positions, 1
    // and 4.
    f.s.toggleFavorite(pathOf("A"));
    auto menu = titles(tileMenu(f.s, LaunchItem::app(pathOf("A")), TileContext::of(TileContext::Kind::main)));
    EXPECT_EQ(menu[1], "選択から外す");
    EXPECT_EQ(menu[4], "お気に入りから外す");

    AppFolder folder{folderID, "F", {pathOf("D"), pathOf("E")}};
    EXPECT_EQ(titles(tileMenu(f.s, LaunchItem::folder(folder), TileContext::of(TileContext::Kind::main))),
              (std::vector<std::string>{"開く", "前に空白を入れる", "フォルダを解除"}));
    // The gap's id is unknown to the store; the menu is built from the key without looking it up.
    EXPECT_EQ(titles(gapMenu(f.s, itemkey::forGap(Uuid::random()))), std::vector<std::string>{"空白を詰める"});
}

// A desktop entry's actions follow "開く" in every context, set apart by a
// separator; an entry without actions has the menu a bundle has.
TEST(TileMenu, AnEntrysActionsFollowOpenAndOtherMenusStayAsTheyAre) {
    Actions f;
    // Sets the language for this test, so that the localised name in the entry below is the one
    // shown, whatever the machine uses.
    ScopedVariable lang("LC_ALL", "ja_JP.UTF-8");
    const fs::path with = f.dir / "with.desktop", without = f.dir / "without.desktop";
    // The Actions key lists b before a, while the groups come in the opposite order; the menu has
    // to follow the key. Only action a has a Japanese name and an icon.
    writeFile(with, "[Desktop Entry]\nType=Application\nName=With\nExec=true\nActions=b;a;\n"
                    "[Desktop Action a]\nName=Alpha\nName[ja]=アルファ\nIcon=alpha-icon\nExec=true --a\n"
                    "[Desktop Action b]\nName=Beta\nExec=true --b\n");
    // Has a group for an action but no Actions key naming it, so the menu must show none.
    writeFile(without, "[Desktop Entry]\nType=Application\nName=Without\nExec=true\n"
                       "[Desktop Action a]\nName=Alpha\nExec=true --a\n");
    for (const TileContext& context : {TileContext::of(TileContext::Kind::main), TileContext::of(TileContext::Kind::favorites),
                                       TileContext::of(TileContext::Kind::search), TileContext::of(TileContext::Kind::flat),
                                       TileContext::inFolder(Uuid::random())}) {
        // The menu of a plain application in the same context serves as the reference, so this
        // test does not repeat the titles of each context.
        const auto bundleMenu = titles(tileMenu(f.s, LaunchItem::app(pathOf("A")), context));
        auto expected = bundleMenu;
        // The two actions and one separator go right after the opening command at index 0, which
        // puts action a at index 2.
        expected.insert(expected.begin() + 1, {"Beta", "アルファ", "-"});
        const auto menu = tileMenu(f.s, LaunchItem::app(with.string()), context);
        EXPECT_EQ(titles(menu), expected);
        EXPECT_EQ(menu[2].icon, "alpha-icon");
        EXPECT_EQ(titles(tileMenu(f.s, LaunchItem::app(without.string()), context)), bundleMenu);
    }
    // Choosing one starts that action.
    auto menu = tileMenu(f.s, LaunchItem::app(with.string()), TileContext::of(TileContext::Kind::search));
    menu[2].action();
    ASSERT_EQ(f.workspace.started.size(), 1u);
    // The last argument tells the two actions apart: a is started with --a and b with --b.
    EXPECT_EQ(f.workspace.started[0].back(), "--a");
    // Building all the menus above dismissed nothing; only running the action did.
    EXPECT_EQ(f.dismissed, 1);
}

TEST(TileMenu, FolderCommandsActAndOpenKeepsSelection) {
    Actions f;
    AppFolder folder{Uuid::random(), "F", {pathOf("D"), pathOf("E")}};
    store_seed::items(f.s, std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::folder(folder),
                                        LaunchItem::app(pathOf("B"))});
    f.s.toggleSelection(keyOf("A"));
    // The entries are built once and used for both steps, so the dissolve command still has to
    // work after the folder was opened.
    auto menu = tileMenu(f.s, LaunchItem::folder(folder), TileContext::of(TileContext::Kind::main));
    menu[0].action();  // open
    EXPECT_EQ(f.s.openFolderID(), folder.id);
    EXPECT_FALSE(f.s.selected().empty());
    f.forgetFile();
    // The applications of the folder take its place in their own order, between A and B. The
    // folder was open, and its id must be cleared as it no longer exists.
    menu[2].action();  // dissolve
    EXPECT_TRUE(f.written());
    EXPECT_FALSE(f.s.openFolderID().has_value());
    EXPECT_EQ(f.s.items(), (std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::app(pathOf("D")),
                                                        LaunchItem::app(pathOf("E")), LaunchItem::app(pathOf("B"))}));
}

// Each animated change reaches observers with its curve.
TEST(Animations, OperationsAnnounceTheirCurves) {
    const Animation ease12 = Animation::easeOut(0.12), ease15 = Animation::easeOut(0.15),
                    ease18 = Animation::easeOut(0.18), reorder = Animation::spring(0.3, 0.82, 0),
                    drop = Animation::spring(0.3, 0.85, 0);
    // The setup brings the store to the point just before the change; only what the act announces
    // for the given field is compared.
    struct Case {
        const char* name;
        StoreField field;
        std::function<void(Actions&)> setup;
        std::function<void(Actions&)> act;
        std::optional<Animation> curve;
    };
    const Uuid folderID = Uuid::random();
    // Places the folder at index 2 and the gap at index 3, the position one case uses to find the
    // gap's key.
    auto withFolder = [folderID](Actions& f) {
        store_seed::items(f.s, std::vector<LaunchItem>{LaunchItem::app(pathOf("A")), LaunchItem::app(pathOf("B")),
                                            LaunchItem::folder({folderID, "F", {pathOf("D"), pathOf("E")}}),
                                            LaunchItem::gap(Uuid::random()), LaunchItem::app(pathOf("C"))});
    };
    // Where a change is delayed, the act also moves the manual clock on, by 0.35 s for the reorder
    // and 0.7 s for the edge flip; without that the field would not change. The last case expects
    // an announcement that carries no animation, which is different from no announcement at all.
    const std::vector<Case> cases = {
        {"merge highlight", StoreField::mergeTarget, [](Actions& f) { f.s.beginDrag(keyOf("A")); },
         [](Actions& f) { f.s.hoverTile(keyOf("B"), DropZone::center); }, ease15},
        {"merge highlight cleared", StoreField::mergeTarget,
         [](Actions& f) {
             f.s.beginDrag(keyOf("A"));
             f.s.hoverTile(keyOf("B"), DropZone::center);
         },
         [](Actions& f) { f.s.leaveTile(keyOf("B")); }, ease15},
        {"gap highlight", StoreField::gapHover, withFolder,
         [](Actions& f) {
             f.s.beginDrag(keyOf("A"));
             f.s.hoverGap(f.s.items().at(3).id());
         },
         ease12},
        {"scheduled reorder", StoreField::items, [](Actions& f) { f.s.beginDrag(keyOf("A")); },
         [](Actions& f) {
             f.s.hoverTile(keyOf("C"), DropZone::edge);
             f.scheduler.advance(0.35);
         },
         reorder},
        {"drop merge", StoreField::items,
         [](Actions& f) {
             f.s.beginDrag(keyOf("A"));
             f.s.hoverTile(keyOf("B"), DropZone::center);
         },
         [](Actions& f) { f.s.dropOnTile(keyOf("B"), TileContext::of(TileContext::Kind::main)); }, drop},
        {"drop on page", StoreField::items, [](Actions& f) { f.s.beginDrag(keyOf("A")); },
         [](Actions& f) { f.s.dropOnPage(0, 20); }, drop},
        {"folder close after dragging out", StoreField::openFolderID,
         [&](Actions& f) {
             withFolder(f);
             f.s.openFolder(folderID);
             f.s.beginDrag(keyOf("D"));
         },
         [&](Actions& f) { f.s.dragOutOfFolder(folderID); }, ease18},
        {"edge flip", StoreField::page, [](Actions& f) { f.s.beginDrag(keyOf("A")); },
         [](Actions& f) {
             f.s.startEdgeFlip(1);
             f.scheduler.advance(0.7);
         },
         pageFlipAnimation},
        {"arrow page", StoreField::page, [](Actions&) {}, [](Actions& f) { f.s.handleKeyDown({keycode::right}); },
         pageFlipAnimation},
        {"insert gap", StoreField::items, [](Actions&) {}, [](Actions& f) { f.s.insertGap(keyOf("B")); }, drop},
        {"dissolve", StoreField::items, withFolder, [&](Actions& f) { f.s.dissolveFolder(folderID); }, drop},
        {"escape clears selection", StoreField::selected, [](Actions& f) { f.s.toggleSelection(keyOf("A")); },
         [](Actions& f) { f.s.handleKeyDown({keycode::escape}); }, ease15},
        {"escape closes folder", StoreField::openFolderID, [&](Actions& f) { f.s.openFolder(folderID); },
         [](Actions& f) { f.s.handleKeyDown({keycode::escape}); }, ease18},
        {"command-click", StoreField::selected, [](Actions&) {},
         [](Actions& f) {
             clickTile(f.s, LaunchItem::app(pathOf("A")), TileContext::of(TileContext::Kind::main), modifier::command);
         },
         ease12},
        {"hide has none", StoreField::hidden, [](Actions&) {}, [](Actions& f) { f.s.hideApp(pathOf("A")); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        // 40 applications give two pages, which the page flips need in order to have somewhere to
        // go.
        Actions f(40);
        c.setup(f);
        std::vector<std::optional<Animation>> seen;
        // Added after the setup, so that changes made there are not taken for the one under test.
        int token = f.s.addObserver([&](StoreField field, const std::optional<Animation>& t) {
            if (field == c.field) seen.push_back(t);
        });
        c.act(f);
        f.s.removeObserver(token);
        // Asserted, because front() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty()) << c.name;
        // Only the first announcement for the field is compared; later ones are not checked.
        EXPECT_EQ(seen.front(), c.curve) << c.name;
    }
}
