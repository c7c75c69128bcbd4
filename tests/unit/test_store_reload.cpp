// The store's start-up, load, reload (scan and reconcile), save, reset and
// the side effects of its settable properties, over real fixture bundles.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "InlineWorkers.h"
#include "MemoryLog.h"
#include "StoreSeed.h"
#include "StoreTestHelpers.h"
#include "TestSupport.h"
#include "model/Preferences.h"
#include "model/LayoutFile.h"

using namespace testing_support;
using namespace store_test;
using Names = std::vector<std::string>;

namespace {

// A store whose only scan root is <temp>/Applications (depth 2).
struct Installed : StoreFixture {
    // The base class is constructed before this member, so its temp folder already exists when the
    // path is formed.
    fs::path root = dir / "Applications";

    // The folder is created and registered before a store is made, so a test that installs nothing
    // still scans a real, empty folder.
    Installed() {
        fs::create_directories(root);
        roots = {{root.string(), 2}};
    }
    // The second argument is relative to the scan root. Depth 2 reaches one folder down, which is
    // how bundles put in "Utilities" are found.
    void install(const Names& names, const fs::path& sub = {}) {
        for (const auto& n : names) makeBundle(sub.empty() ? root : root / sub, n);
    }
    // Reaches bundles directly under the root, not those installed in a subfolder. A name that was
    // never installed removes nothing and raises no error.
    void uninstall(const std::string& name) { fs::remove_all(root / (name + ".app")); }
    std::string path(const std::string& name) const { return (root / (name + ".app")).string(); }
    // In the notation a bare name is an application, "_" a gap and "F(A,B)" a folder named F, all
    // resolved against the root. Hidden and favourite entries are full paths instead. The layout
    // location must be set, since it is dereferenced here.
    void writeLayout(const Names& notation, const std::set<std::string>& hiddenPaths = {},
                     const Names& favoritePaths = {}) {
        writeFile(*layoutFile, encodeLayout(arrangement(root, notation), hiddenPaths, favoritePaths));
    }
    // The order matters: load settles whether a saved arrangement exists, and reload then either
    // reconciles that one or builds the default. The fixture owns the store, so the reference
    // holds until the fixture makes another or resets it.
    LauncherStore& start() {
        make();
        store->load();
        store->reload();
        return *store;
    }
    // The layout file itself is in the list when it exists. Its folder must exist, or the iterator
    // throws.
    std::vector<fs::path> filesBesideLayout() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(layoutFile->parent_path())) out.push_back(e.path());
        return out;
    }
};

// Each test gets a new instance and with it its own temp folder, store and log.
class StoreReload : public ::testing::Test {
protected:
    Installed f;
};

}  // namespace

// ---- first start ----

TEST_F(StoreReload, FirstStartGroupsUtilitiesInAFolderAndWritesTheFileAtOnce) {
    // The mixed case tells the sort orders apart: by bytes "alpha" would come last, by name it
    // comes before "Beta" and "Zed".
    f.install({"Zed", "alpha", "Beta"});
    f.install({"Terminal", "Console"}, "Utilities");
    LauncherStore& store = f.make();

    // With no file there is nothing to load, which is neither an error nor a reason to write one.
    // The flag stays false, and that makes the next reload build the default arrangement.
    store.load();
    EXPECT_FALSE(store.loadedFromDisk());
    EXPECT_FALSE(fs::exists(*f.layoutFile));

    store.reload();
    // The flag turns true although nothing was read from disk: from here on it says that an
    // arrangement is settled and later reloads must reconcile it.
    EXPECT_TRUE(store.loadedFromDisk());
    EXPECT_EQ(describe(store.items()), (Names{"その他(Console,Terminal)", "alpha", "Beta", "Zed"}));
    EXPECT_EQ(readLayout(*f.layoutFile).items, store.items());
    EXPECT_TRUE(f.log.lines.empty());

    // The default arrangement is built once; later reloads reconcile it.
    ASSERT_TRUE(store.items().front().isFolder());
    // The folder's id is compared because its name and contents would be the same in a folder
    // built anew.
    const Uuid folderId = store.items().front().folderValue().id;
    store.reload();
    ASSERT_TRUE(store.items().front().isFolder());
    EXPECT_EQ(store.items().front().folderValue().id, folderId);
}


// Two fixtures hold the same bundles, one reloaded with its own scan and the other with a scan
// started ahead, and the results are compared.
TEST(StoreScanAhead, GivesTheReloadWhatItsOwnScanWouldAndLendsTheCacheBack) {
    Installed f;
    f.install({"Beta", "Alpha", "Gamma"});
    f.install({"Delta"}, "Utilities");
    LauncherStore& plain = f.start();
    const auto plainItems = plain.items();
    const auto plainApps = plain.apps().size();

    Installed g;
    g.install({"Beta", "Alpha", "Gamma"});
    g.install({"Delta"}, "Utilities");
    g.make();
    g.store->load();
    g.store->scanAhead();
    g.store->reload();
    EXPECT_EQ(g.store->apps().size(), plainApps);
    ASSERT_EQ(g.store->items().size(), plainItems.size());
    // Ids contain the full path, and the two temp folders differ, so the last path component is
    // compared. This works because Delta is a lone utility: it makes no folder, and every item is
    // an application.
    for (std::size_t i = 0; i < plainItems.size(); ++i)
        EXPECT_EQ(fs::path(g.store->items()[i].id()).filename(), fs::path(plainItems[i].id()).filename());

    // The cache lent to the worker came back: the next reload reads only what changed.
    g.install({"Epsilon"});
    // Had the cache stayed with the worker, all five bundles would be read again. With it back,
    // the four known ones are answered from it and Epsilon alone is read.
    g.store->reload();
    EXPECT_TRUE(g.store->apps().contains(g.path("Epsilon")));
    EXPECT_EQ(g.store->scanCache().readPaths, Names{g.path("Epsilon")});
}

TEST(Catalogue, ScansAheadAndReadsNamesOnItsWorkersAndTakesWhatTheyMade) {
    Installed f;
    f.install({"しゃしん"});
    // Holding keeps jobs queued until runHeld, so the test decides when background work happens
    // and can look at the catalogue before and after.
    InlineWorkers workers(/*hold=*/true);
    Catalogue catalogue(workers, f.roots, scanApplications);
    auto names = [&] {
        Names out;
        for (const AppInfo& info : catalogue.records()) out.push_back(info.name);
        return out;
    };

    catalogue.scanAhead();
    // The second request queues nothing while the first is outstanding, so one job is held.
    catalogue.scanAhead();  // one scan ahead at a time
    ASSERT_EQ(workers.heldCount(), 1u);
    workers.runHeld();
    // The scan takes what the scan ahead found, not what is there now.
    f.install({"Later"});
    // "Later" reached the disk after the held scan had run. Its absence from the names shows that
    // the finished result was taken over and the disk was not read again.
    catalogue.scan();
    EXPECT_EQ(names(), Names{"しゃしん"});

    // The job works out readings away from the records, so a record's folded reading stays empty
    // while the job is held.
    catalogue.startReadings({});
    ASSERT_EQ(workers.heldCount(), 1u);
    EXPECT_TRUE(catalogue.readingsPending());
    EXPECT_EQ(catalogue.records().front().foldedReading, "");
    workers.runHeld();
    // Taking the readings is what puts them into the records: one application gives one entry, and
    // its kana name can now be matched as "shashin". A result is handed over once, so the second
    // call returns nothing.
    const auto read = catalogue.takeReadings();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 1u);
    EXPECT_EQ(catalogue.records().front().foldedReading, "shashin");
    EXPECT_FALSE(catalogue.readingsPending());
    EXPECT_FALSE(catalogue.takeReadings().has_value());

    // With nothing started ahead, the scan is its own.
    catalogue.scan();
    // The scan ahead was used up by the earlier scan, so this one reads the disk itself. The cache
    // still answers for the first bundle, which leaves "Later" as the one path read.
    EXPECT_EQ(catalogue.cache().readPaths, Names{f.path("Later")});
    EXPECT_EQ(catalogue.records().size(), 2u);
}

TEST(StoreDefaultItems, SystemAppsThenUtilitiesThenOthersEachByName) {
    struct Case {
        const char* label;
        Names paths;
        Names expected;
    };
    // In the first case Books and Maps come from the system folder and lead by name. Console and
    // Terminal, from two different Utilities folders, share one folder. The rest follow with case
    // ignored and digits read as numbers, so "App 9" precedes "app 10".
    const Case cases[] = {
        {"all three groups",
         {"/Applications/Zoo.app", "/System/Applications/Utilities/Terminal.app", "/System/Applications/Maps.app",
          "/Applications/Utilities/Console.app", "/Applications/app 10.app", "/System/Applications/Books.app",
          "/Applications/App 9.app"},
         {"Books", "Maps", "その他(Console,Terminal)", "App 9", "app 10", "Zoo"}},
        {"a single utility stays an application at the folder's place",
         {"/Applications/Zoo.app", "/System/Applications/Utilities/Terminal.app", "/System/Applications/Maps.app"},
         {"Maps", "Terminal", "Zoo"}},
        {"no utilities, no folder", {"/Applications/Alpha.app", "/System/Applications/Zed.app"}, {"Zed", "Alpha"}},
        {"a path merely containing System is another app",
         {"/Users/me/System/Applications/Mail.app", "/System/Applications/Notes.app"},
         {"Notes", "Mail"}},
        {"nothing scanned", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<AppInfo> records;
        // Records are made from paths alone, with no bundle on disk: the default arrangement
        // depends on the records it is given and nothing else.
        for (const auto& p : c.paths) records.push_back(AppInfo::make(p, bundleName(p), bundleName(p), {}, {}));
        EXPECT_EQ(describe(defaultArrangement(records)), c.expected);
    }
}

// ---- reconcile ----

TEST(StoreReconcile, MergesTheScanIntoTheSavedArrangement) {
    struct Case {
        const char* label;
        Names saved;
        Names installed;
        Names expected;
    };
    // Read together, the cases fix the order of the steps: vanished applications go, new ones are
    // appended, and trailing gaps are trimmed last. From "A _ Gone" the gap ends up last and is
    // cut, whereas from "A _" with B newly installed the gap is an inner one by then and stays.
    const Case cases[] = {
        {"folder with one app left dissolves in place", {"X", "F(A,B)", "Y"}, {"X", "A", "Y"}, {"X", "A", "Y"}},
        {"folder with no app left disappears", {"X", "F(A,B)", "Y"}, {"X", "Y"}, {"X", "Y"}},
        {"folder keeps its remaining apps in order", {"F(C,A,B)", "X"}, {"A", "C", "X"}, {"F(C,A)", "X"}},
        {"vanished application is dropped", {"A", "Gone", "B"}, {"A", "B"}, {"A", "B"}},
        {"new apps go to the end by name, digits as numbers",
         {"Zed"},
         {"Zed", "App 10", "app 9", "beta"},
         {"Zed", "app 9", "App 10", "beta"}},
        {"trailing gaps trimmed, inner gaps kept", {"_", "A", "_", "B", "_", "_"}, {"A", "B"}, {"_", "A", "_", "B"}},
        {"gap left at the end by a vanished app is trimmed", {"A", "_", "Gone"}, {"A"}, {"A"}},
        {"new app placed after a saved trailing gap", {"A", "_"}, {"A", "B"}, {"A", "_", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new fixture for each case, so bundles and layout of the previous case cannot leak into
        // this one.
        Installed disk;
        disk.install(c.installed);
        disk.writeLayout(c.saved);
        LauncherStore& store = disk.start();
        EXPECT_EQ(describe(store.items()), c.expected);
        // The reload saves the reconciled list, so the file must match memory and not the notation
        // written before the start.
        EXPECT_EQ(readLayout(*disk.layoutFile).items, store.items());
    }
}

TEST_F(StoreReload, FilteredFolderKeepsItsIdentityAndName) {
    f.install({"A", "B"});
    // The arrangement is kept in a variable, and encoded here rather than through writeLayout,
    // because the folder's id is needed for comparison afterwards. Two of the three applications
    // remain, so the folder does not dissolve.
    auto saved = arrangement(f.root, {"Games(A,Gone,B)"});
    writeFile(*f.layoutFile, encodeLayout(saved, {}, {}));
    LauncherStore& store = f.start();
    ASSERT_EQ(store.items().size(), 1u);
    ASSERT_TRUE(store.items().front().isFolder());
    EXPECT_EQ(store.items().front().folderValue().id, saved.front().folderValue().id);
    EXPECT_EQ(store.items().front().folderValue().name, "Games");
}

TEST_F(StoreReload, UnplacedHiddenAppIsAppendedAndStaysHidden) {
    f.install({"A", "B"});
    // B is installed and hidden but has no place in the saved list. The reload treats it as new
    // and appends it, and the hidden set then keeps it out of the visible items.
    const std::set<std::string> hidden = {f.path("B"), f.path("Uninstalled")};
    const Names favorites = {f.path("Uninstalled"), f.path("A")};
    f.writeLayout({"A"}, hidden, favorites);
    LauncherStore& store = f.make();
    store.load();
    // The id belongs to no folder in the arrangement. The reload leaves it alone, as it does the
    // selection, so a reload does not disturb what the user has open or marked.
    const Uuid open = Uuid::random();
    store_seed::selected(store, std::set<std::string>{"app:" + f.path("A")});
    store.openFolder(open);

    store.reload();
    EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
    EXPECT_EQ(describe(store.visibleItems()), (Names{"A"}));
    // Hidden and favourite entries of uninstalled apps are never pruned.
    EXPECT_EQ(store.hidden(), hidden);
    EXPECT_EQ(store.favorites(), favorites);
    EXPECT_EQ(store.openFolderID(), open);
    EXPECT_EQ(store.selected().size(), 1u);
}

TEST_F(StoreReload, VanishedAppLeavesTheTablesAndTheIconCache) {
    f.install({"A", "B"});
    LauncherStore& store = f.start();
    // Asking for both icons fills the cache, so the reload has an entry to drop. Without this the
    // final size would prove nothing.
    f.icons.icon(f.path("A"));
    f.icons.icon(f.path("B"));
    ASSERT_EQ(f.icons.size(), 2u);

    f.uninstall("B");
    store.reload();
    EXPECT_EQ(describe(store.items()), (Names{"A"}));
    EXPECT_FALSE(store.apps().contains(f.path("B")));
    ASSERT_EQ(store.scannedApps().size(), 1u);
    EXPECT_EQ(store.scannedApps().front().path, f.path("A"));
    EXPECT_EQ(f.icons.size(), 1u);
}

// A folder that exists but cannot be listed says nothing about its
// applications: their places stay. A folder that is gone takes them along.
TEST(StoreReconcile, AppsOfAFolderThatCannotBeListedKeepTheirPlaces) {
    // The temp folder is opened to other users, since the unprivileged one has to pass through it
    // to reach the applications.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path root = dir / "Applications";
    makeBundle(root, "A");
    makeBundle(root / "Tools", "C");
    makeBundle(root / "Tools", "D");
    const std::string a = (root / "A.app").string(), c = (root / "Tools/C.app").string(),
                      d = (root / "Tools/D.app").string();
    const AppFolder folder{Uuid::random(), "F", {c, d}};
    const std::vector<LaunchItem> arranged{LaunchItem::folder(folder), LaunchItem::app(a)};
    // Mode 0 leaves the folder in place but unlistable. Root is not held back by permission bits,
    // which is why the store then runs as an unprivileged user.
    ASSERT_EQ(::chmod((root / "Tools").c_str(), 0), 0);

    // Codes name the first check that failed.
    int result = asUnprivilegedUser([&] {
        // Built inside the callback, so the fixture's own temp folder is created by the user the
        // store runs as.
        StoreFixture f;
        f.roots = {{root.string(), 2}};
        LauncherStore& store = f.make();
        store_seed::items(store, arranged);
        store.reload();
        // C and D keep their places in the folder although the scan no longer knows them. The
        // table lacks both, and the visible items leave out a folder that has no known application
        // to show.
        if (store.items() != arranged) return 1;
        if (store.apps().contains(c) || !store.apps().contains(a)) return 2;
        if (store.visibleItems() != std::vector<LaunchItem>{LaunchItem::app(a)}) return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);

    ::chmod((root / "Tools").c_str(), 0755);
    // The mode is restored first because removal has to list the folder. Now its absence is
    // certain, so C and D lose their places and the emptied folder goes with them.
    fs::remove_all(root / "Tools");
    StoreFixture f;
    f.roots = {{root.string(), 2}};
    LauncherStore& store = f.make();
    store_seed::items(store, arranged);
    store.reload();
    EXPECT_EQ(store.items(), std::vector<LaunchItem>{LaunchItem::app(a)});
}

// A layout folder that cannot even be entered: the store starts, logs, and
// keeps its arrangement in memory.
TEST(StoreLoad, LayoutFolderThatCannotBeEnteredIsReportedNotFatal) {
    // Opened to other users for the same reason as above: the unprivileged user must get as far as
    // the locked folder.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    makeBundle(dir / "Applications", "A");
    fs::create_directories(dir / "support/Tilora");
    // Written while the folder can still be entered. The content is compared at the end to show
    // that the file was neither set aside nor overwritten.
    writeFile(dir / "support/Tilora/layout.json", "{}");
    ASSERT_EQ(::chmod((dir / "support/Tilora").c_str(), 0), 0);
    int result = asUnprivilegedUser([&] {
        StoreFixture f;
        f.roots = {{(dir / "Applications").string(), 2}};
        f.layoutFile = dir / "support/Tilora/layout.json";
        LauncherStore& store = f.make();
        store.load();
        store.reload();
        // Nothing could be loaded, so the reload builds the default in memory from the one
        // installed application, and the failed save does not take it back.
        if (store.items().size() != 1) return 1;
        if (f.log.lines.size() != 2) return 2;  // one for the load, one for the save
        for (const auto& line : f.log.lines)
            if (!line.starts_with("Tilora: ")) return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
    ::chmod((dir / "support/Tilora").c_str(), 0755);
    EXPECT_EQ(readFile(dir / "support/Tilora/layout.json"), "{}");
}

TEST_F(StoreReload, EmptySavedListCountsAsLoadedAndPageIsClamped) {
    Names expected;
    for (int i = 1; i <= 40; ++i) expected.push_back("App " + std::to_string(i));
    f.install(expected);
    f.install({"Terminal", "Console"}, "Utilities");
    expected.push_back("Console");
    expected.push_back("Terminal");
    // An empty list is still a valid saved arrangement. It counts as loaded, so the reload
    // reconciles instead of building the default, and the two utilities are placed singly.
    f.writeLayout({});

    LauncherStore& store = f.make();
    store.load();
    EXPECT_TRUE(store.loadedFromDisk());
    EXPECT_TRUE(store.items().empty());
    store.reload();
    // Every app placed as new, by name, and no folder for the utilities.
    EXPECT_EQ(describe(store.items()), expected);
    EXPECT_EQ(store.pageCount(), 2u);

    // On the second page, all but a page's worth uninstalled: the page is clamped.
    store_seed::page(store, 1);
    ASSERT_EQ(store.page(), 1);
    // The 42 applications need two pages. Ten fewer leave 32, which fit on one, so page index 1
    // lies past the end and becomes 0.
    for (int i = 1; i <= 10; ++i) f.uninstall("App " + std::to_string(i));
    store.reload();
    EXPECT_EQ(store.pageCount(), 1u);
    EXPECT_EQ(store.page(), 0);
}

// ---- load ----

TEST_F(StoreReload, LoadTakesItemsHiddenAndFavouritesWithDuplicatesOnce) {
    const std::string gap = "gap:" + Uuid::random().text();
    // A repeated favourite keeps its first place: A, gap, A, B, gap becomes A, gap, B. Blanks are
    // told apart by their id, so the same id twice is a duplicate like any other. The set of
    // favourite paths leaves blanks out.
    f.writeLayout({"A", "_", "F(B,C)"}, {f.path("C")}, {f.path("A"), gap, f.path("A"), f.path("B"), gap});
    LauncherStore& store = f.make();
    // No bundle is installed in this test: load takes the file at its word, and comparing it with
    // the disk is left to a reload.
    store.load();
    EXPECT_TRUE(store.loadedFromDisk());
    EXPECT_EQ(describe(store.items()), (Names{"A", "_", "F(B,C)"}));
    EXPECT_EQ(store.hidden(), (std::set<std::string>{f.path("C")}));
    EXPECT_EQ(store.favorites(), (Names{f.path("A"), gap, f.path("B")}));
    EXPECT_EQ(store.favoritePaths(), (std::unordered_set<std::string>{f.path("A"), f.path("B")}));
}

// A file of a great many blanks costs what its applications do: a run longer
// than a page keeps a page of blanks; the reload then trims those at the end.
TEST_F(StoreReload, LoadCutsLongRunsOfBlanksToAPage) {
    // Taken from the default grid and not written as a number, so the cases follow a change of the
    // page size.
    const std::size_t page = static_cast<std::size_t>(GridMetrics{}.pageSize());
    auto blanks = [](std::size_t n) { return Names(n, "_"); };
    auto join = [](std::initializer_list<Names> parts) {
        Names out;
        for (const Names& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        Names file, loaded;
    };
    // The cases put a run at the start, in the middle and at the end, and just at the limit. The
    // length of 300 pages and 7 blanks is no multiple of a page, so a cut that kept the remainder
    // would show up as 7 blanks.
    const std::vector<Case> cases = {
        {"few blanks stay", {"A", "_", "_", "B"}, {"A", "_", "_", "B"}},
        {"a page of blanks stays", join({{"A"}, blanks(page), {"B"}}), join({{"A"}, blanks(page), {"B"}})},
        {"a longer run keeps a page", join({{"A"}, blanks(page * 300 + 7), {"B"}}), join({{"A"}, blanks(page), {"B"}})},
        {"leading run", join({blanks(5000), {"A", "B"}}), join({blanks(page), {"A", "B"}})},
        {"trailing run", join({{"A", "_", "B"}, blanks(20000)}), join({{"A", "_", "B"}, blanks(page)})},
    };
    f.install({"A", "B"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Names favourites = {f.path("A")};
        // Each blank gets its own id, so dropping duplicates cannot shorten the run and the cut to
        // a page is what is measured. The 100 blanks must outnumber a page for that.
        for (int i = 0; i < 100; ++i) favourites.push_back("gap:" + Uuid::random().text());
        favourites.push_back(f.path("B"));
        f.writeLayout(c.file, {}, favourites);
        // The fixture is shared by the cases: each one makes a new store after writeLayout has
        // replaced what the previous reload saved.
        LauncherStore& store = f.make();
        store.load();
        EXPECT_EQ(describe(store.items()), c.loaded);
        // The favourites' blanks: a page between the two.
        ASSERT_EQ(store.favorites().size(), page + 2);
        EXPECT_EQ(store.favorites().back(), f.path("B"));
        // A is at index 0 and the kept blanks at 1 to the page size, so this index is the last
        // kept one. Its id matches the file's, which shows that the run is cut from its end.
        EXPECT_EQ(store.favorites()[page], favourites[page]);
        // Load allows a trailing page of blanks and the reload removes it, so "A _ B" and a page
        // of blanks ends as "A _ B". Leading and inner runs keep their page.
        store.reload();
        Names reloaded = c.loaded;
        while (!reloaded.empty() && reloaded.back() == "_") reloaded.pop_back();
        EXPECT_EQ(describe(store.items()), reloaded);
    }
}

TEST(StoreLoad, UndecodableFileIsKeptAsideAndTheDefaultSaved) {
    // Some of these are well-formed JSON: one unusable item or an absent hidden list is enough to
    // reject the whole file. An empty item list alone is no error, as an earlier test shows with a
    // complete file.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{ this is not json"},
        {"empty item object", R"({"items":[{}],"hidden":[]})"},
        {"missing hidden", R"({"items":[]})"},
        {"empty file", ""},
    };
    for (const auto& [label, content] : cases) {
        SCOPED_TRACE(label);
        Installed f;
        f.install({"A", "B"});
        writeFile(*f.layoutFile, content);
        LauncherStore& store = f.make();

        // The file is renamed and not deleted: its folder then holds one file, under a new name
        // and with the original bytes, so the user's data can still be recovered.
        store.load();
        EXPECT_FALSE(store.loadedFromDisk());
        EXPECT_TRUE(store.items().empty());
        ASSERT_EQ(f.log.lines.size(), 1u);
        EXPECT_TRUE(f.log.lines[0].starts_with("Tilora: ")) << f.log.lines[0];
        auto beside = f.filesBesideLayout();
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_TRUE(beside[0].filename().string().starts_with("layout.json.unreadable-")) << beside[0];
        EXPECT_EQ(readFile(beside[0]), content);

        // The rejected file left the loaded flag false, so the default is built and saved under
        // the usual name. That makes two files side by side, and the successful save adds no line
        // to the log.
        store.reload();
        EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
        EXPECT_EQ(readLayout(*f.layoutFile).items, store.items());
        EXPECT_EQ(f.filesBesideLayout().size(), 2u);
        EXPECT_EQ(f.log.lines.size(), 1u);
    }
}

// A data folder whose path is not UTF-8: its applications are left out with
// one log line, and what is saved reads back at the next start, arrangement kept.
TEST_F(StoreReload, AFolderWhosePathIsNotUtf8IsLeftOutAndTheLayoutReadsBack) {
    f.install({"A", "B"});
    // The byte E9 followed by a slash is not valid UTF-8. The slash also ends the hex escape,
    // since it is no hex digit.
    const fs::path odd = f.dir / "caf\xe9/Applications";
    makeBundle(odd, "Odd");
    // Added before the start, because the store is made from the roots the fixture has at that
    // moment.
    f.roots.push_back({odd.string(), 2});
    LauncherStore& store = f.start();
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_NE(f.log.lines[0].find(odd.string()), std::string::npos) << f.log.lines[0];
    EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
    store_seed::favorites(store, std::vector<std::string>{f.path("B")});
    // An order that differs from the default, with a gap in it, so that the next start can show it
    // was read and not rebuilt.
    store_seed::items(store, arrangement(f.root, {"B", "_", "A"}));
    store.save();

    // The next start.
    f.store.reset();
    f.log.lines.clear();
    f.make();
    f.store->load();
    EXPECT_TRUE(f.store->loadedFromDisk());
    f.store->reload();
    EXPECT_EQ(describe(f.store->items()), (Names{"B", "_", "A"}));
    EXPECT_EQ(f.store->favorites(), (Names{f.path("B")}));
    // The layout file alone in its folder means that nothing was set aside as unreadable. The one
    // log line comes from the second scan meeting the odd folder again.
    EXPECT_EQ(f.filesBesideLayout(), std::vector<fs::path>{*f.layoutFile});
    EXPECT_EQ(f.log.lines.size(), 1u);
}

// ---- save ----

TEST(StoreSave, FailedSaveLogsAndChangesNothingThenTheNextSaveWritesEverything) {
    struct Case {
        const char* label;
        // Each blocker makes saving impossible in its own way, and removing the returned path is
        // all it takes to make saving work again.
        std::function<fs::path(const TempDir&)> block;  // returns what to remove to unblock
    };
    const Case cases[] = {
        {"layout folder path blocked by a regular file",
         [](const TempDir& d) {
             // A folder cannot be created where a regular file has the name, so the layout's
             // parent folders cannot come into being.
             writeFile(d / "support", "not a folder");
             return d / "support";
         }},
        {"layout file path taken by a folder",
         [](const TempDir& d) {
             // A folder at the file's own path can neither be opened for writing nor be replaced
             // by renaming a file over it.
             fs::create_directories(d / "support/Tilora/layout.json/inside");
             return d / "support/Tilora/layout.json";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Installed f;
        f.install({"A", "B"});
        const fs::path blocker = c.block(f.dir);
        MemoryNotifier notifier;
        f.log.setNotifier(&notifier);
        LauncherStore& store = f.make();

        // No load comes first, so the one log line belongs to the save made by the reload. The
        // arrangement counts as settled even though that save failed.
        store.reload();
        ASSERT_EQ(f.log.lines.size(), 1u);
        EXPECT_TRUE(f.log.lines[0].starts_with("Tilora: 並びを保存できませんでした: ")) << f.log.lines[0];
        EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
        EXPECT_TRUE(store.loadedFromDisk());
        // The user hears of it once, not at every save.
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].summary, "並びを保存できません");

        const auto itemsBefore = store.items();
        // A save, failed or not, is no change of state: observers must not be made to draw again
        // for it.
        AnnouncementCounter announced(store);
        store.save();
        EXPECT_EQ(f.log.lines.size(), 2u);
        EXPECT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(announced.total(), 0);
        EXPECT_EQ(store.items(), itemsBefore);

        // Each change's own save fails too, and is logged; the run is told once.
        store.hideApp(f.path("B"));
        store.toggleFavorite(f.path("A"));
        // Two lines were there already, and hiding and marking a favourite add one failed save
        // each.
        EXPECT_EQ(f.log.lines.size(), 4u);
        fs::remove_all(blocker);
        // The changes stayed in memory while saving failed, and a save writes the whole state, so
        // this one brings the file up to date with the hidden B and the favourite A.
        store.save();
        EXPECT_EQ(f.log.lines.size(), 4u);
        EXPECT_EQ(notifier.notices.size(), 1u);
        SavedLayout saved = readLayout(*f.layoutFile);
        EXPECT_EQ(saved.items, store.items());
        EXPECT_EQ(saved.hidden, (Names{f.path("B")}));
        EXPECT_EQ(saved.favorites, (Names{f.path("A")}));
    }
}

// A layout file that is a link into a synced folder not mounted: no save can
// be written. The user is told at the first failure of each run of them (a
// save that works ends a run); every failure is logged; the link stays a link.
TEST(StoreSave, ALayoutFileLinkedIntoAFolderNotMountedIsToldOncePerRunOfFailures) {
    Installed f;
    f.install({"A", "B"});
    const fs::path mount = f.dir / "synced";
    const fs::path target = mount / "Tilora/layout.json";
    fs::create_directories(f.layoutFile->parent_path());
    // A link may point to a target that does not exist. The link's own folder is real, so what
    // fails is reaching the target.
    fs::create_symlink(target, *f.layoutFile);
    MemoryNotifier notifier;
    f.log.setNotifier(&notifier);
    // The load finds no file behind the link and logs nothing, so the first log line and the first
    // notice come from the reload's save.
    LauncherStore& store = f.start();

    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].summary, "並びを保存できません");
    // The notice names the place the link leads to, which is the path the user has to make
    // available.
    EXPECT_NE(notifier.notices[0].body.find(target.string()), std::string::npos) << notifier.notices[0].body;
    store.toggleFavorite(f.path("A"));  // its save fails as well
    store.save();
    store.save();
    // Four failures so far: the reload, the favourite and two plain saves. Each is logged, and the
    // notice count stays at one.
    EXPECT_EQ(f.log.lines.size(), 4u);
    EXPECT_EQ(notifier.notices.size(), 1u);

    // Mounted: the save goes through the link, and ends the run.
    fs::create_directories(target.parent_path());
    store.save();
    EXPECT_EQ(readLayout(target).favorites, (Names{f.path("A")}));
    // Replacing the link with a regular file would cut the layout off from the synced folder, so
    // the save must write to the target and leave the link.
    EXPECT_TRUE(fs::is_symlink(*f.layoutFile));
    EXPECT_EQ(f.log.lines.size(), 4u);

    // Gone again: a new run, told again.
    fs::remove_all(mount);
    store.toggleFavorite(f.path("A"));
    store.toggleFavorite(f.path("B"));
    store.save();
    // Three more failures take the log from 4 to 7. The working save in between ended the first
    // run, so the first of these three gives the second notice and the other two give none.
    EXPECT_EQ(f.log.lines.size(), 7u);
    EXPECT_EQ(notifier.notices.size(), 2u);
}

// A start holds its first save until its first frame: the reload's save and
// any made meanwhile are written once, when released; nothing is lost.
TEST(StoreSave, HeldSavesAreWrittenOnceWhenReleased) {
    Installed f;
    f.install({"A", "B"});
    LauncherStore& store = f.make();
    // Held before the reload, since the reload saves by itself.
    store.holdSaves();
    store.reload();
    EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
    EXPECT_FALSE(fs::exists(*f.layoutFile)) << "written while held";
    store.toggleFavorite(f.path("B"));
    store.save();
    EXPECT_FALSE(fs::exists(*f.layoutFile));

    // What is written is the state at the moment of release, not at the first request: the
    // favourite was marked after the reload's save had been put off, and it is in the file all the
    // same.
    store.releaseSaves();
    ASSERT_TRUE(fs::exists(*f.layoutFile));
    SavedLayout saved = readLayout(*f.layoutFile);
    EXPECT_EQ(saved.items, store.items());
    EXPECT_EQ(saved.favorites, (Names{f.path("B")}));

    // Released again with no save due: the file is not touched; later saves write at once.
    fs::remove(*f.layoutFile);
    store.releaseSaves();
    // The file was removed just before, so a write made without need would bring it back.
    EXPECT_FALSE(fs::exists(*f.layoutFile));
    store_seed::hidden(store, std::set<std::string>{f.path("A")});
    store.save();
    ASSERT_TRUE(fs::exists(*f.layoutFile));
    EXPECT_EQ(readLayout(*f.layoutFile).hidden, (Names{f.path("A")}));
}

TEST_F(StoreReload, WithoutALayoutLocationNothingIsReadOrWritten) {
    f.install({"A"});
    // Cleared before the store is made, so load and reload already run without a location.
    f.layoutFile = std::nullopt;
    LauncherStore& store = f.start();
    EXPECT_EQ(describe(store.items()), (Names{"A"}));
    EXPECT_TRUE(store.loadedFromDisk());
    // Resetting and unhiding each save on their own, which makes them the likeliest to touch the
    // disk; without a location they neither write nor log.
    store.resetLayout();
    store.unhideApps();
    EXPECT_FALSE(fs::exists(f.dir / "support"));
    EXPECT_TRUE(f.log.lines.empty());
}

// ---- reset, unhide ----

TEST_F(StoreReload, ResetLayoutKeepsFavouritesAndDoesNotRescan) {
    f.install({"A", "B"});
    f.writeLayout({"B", "_", "A"}, {f.path("B")}, {f.path("A")});
    LauncherStore& store = f.start();
    store_seed::page(store, 1);
    // Installed after the last scan, so the store does not know it yet.
    f.install({"C"});

    // The default is built from the records of the last scan, which is why C is missing. The gap,
    // the hidden set and the page are given up, the favourites are kept, and the result is saved
    // at once.
    store.resetLayout();
    EXPECT_EQ(describe(store.items()), (Names{"A", "B"}));
    EXPECT_TRUE(store.hidden().empty());
    EXPECT_EQ(store.favorites(), (Names{f.path("A")}));
    EXPECT_EQ(store.page(), 0);
    SavedLayout saved = readLayout(*f.layoutFile);
    EXPECT_EQ(saved.items, store.items());
    EXPECT_TRUE(saved.hidden.empty());
    EXPECT_EQ(saved.favorites, (Names{f.path("A")}));

    // The app installed since the last scan only arrives with the next reload, at the end.
    store.reload();
    EXPECT_EQ(describe(store.items()), (Names{"A", "B", "C"}));
}

TEST_F(StoreReload, UnhideAppsEmptiesHiddenAndSaves) {
    f.install({"A", "B"});
    f.writeLayout({"A", "B"}, {f.path("A"), f.path("B")});
    LauncherStore& store = f.start();
    // Hidden applications keep their places in the arrangement and are filtered out of what is
    // shown, so unhiding brings both back in the saved order.
    ASSERT_TRUE(store.visibleItems().empty());
    store.unhideApps();
    EXPECT_TRUE(store.hidden().empty());
    EXPECT_EQ(describe(store.visibleItems()), (Names{"A", "B"}));
    EXPECT_TRUE(readLayout(*f.layoutFile).hidden.empty());
}

// ---- settings ----

TEST(StoreSettings, InitialValuesComeFromTheDefaults) {
    struct Case {
        const char* label;
        std::map<std::string, DefaultsValue> stored;
        bool favoritesOnly;
        bool badge;
        SortOrder order;
    };
    // A value of the wrong type is ignored and not converted: the text "NO" leaves the badge at
    // its default of true. An unknown order name falls back to custom.
    const Case cases[] = {
        {"nothing stored", {}, false, true, SortOrder::custom},
        {"all stored",
         {{"favoritesOnly", true}, {"showFavoriteBadge", false}, {"sortOrder", std::string("genre")}},
         true,
         false,
         SortOrder::genre},
        {"wrong types and unknown order",
         {{"showFavoriteBadge", std::string("NO")}, {"sortOrder", std::string("Name")}},
         false,
         true,
         SortOrder::custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreFixture f;
        // Set before the store is made, since the test reads the initial values straight after
        // construction.
        f.defaults.values = c.stored;
        LauncherStore& store = f.make();
        EXPECT_EQ(store.favoritesOnly(), c.favoritesOnly);
        EXPECT_EQ(store.showFavoriteBadge(), c.badge);
        EXPECT_EQ(store.sortOrder(), c.order);
        // Falling back to a default does not write it, so wrong stored values stay as they were.
        EXPECT_EQ(f.defaults.writes, 0);
    }
}

namespace {
// Applications enough for three pages, "Safari 1" to "Safari 80".
void installThreePages(StoreFixture& f) {
    // The records go straight into the store, with no bundles and no scan. The tests make the
    // store before calling this.
    std::vector<AppInfo> records;
    for (int i = 1; i <= 80; ++i) records.push_back(appNamed("Safari " + std::to_string(i)));
    store_seed::install(f, records);
}
}  // namespace

TEST(StoreSettings, ChoosingTheOrderAgainOrTurningTheFilterOffWritesAndResetsNavigation) {
    struct Case {
        const char* label;
        std::string key;
        // The first case stores and chooses the same order, to show that choosing again counts as
        // a choice. In the second, the filter starts on and the toggle turns it off.
        DefaultsValue before, after;
        std::function<void(LauncherStore&)> choose;
    };
    const Case cases[] = {
        // Both leave a state a selection can be made in (an arranged order).
        {"sortOrder", "sortOrder", std::string("custom"), std::string("custom"),
         [](LauncherStore& s) { s.setSortOrder(SortOrder::custom); }},
        {"favoritesOnly", "favoritesOnly", true, false, [](LauncherStore& s) { s.toggleFavoritesOnly(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreFixture f;
        f.defaults.values[c.key] = c.before;
        LauncherStore& store = f.make();
        installThreePages(f);
        // Every application a favourite: three pages also in favourites only.
        std::vector<std::string> all;
        for (int i = 1; i <= 80; ++i) all.push_back(pathOf("Safari " + std::to_string(i)));
        store_seed::favorites(store, all);
        // Toggled and not seeded, because toggling also sets the anchor, which the choice has to
        // clear too.
        store.toggleSelection("app:/Applications/A.app");
        ASSERT_EQ(store.selectionAnchor(), "app:/Applications/A.app");
        store_seed::page(store, 2);
        // Confirms that a third page exists and that the seeded value was not clamped; otherwise
        // page 0 at the end would prove nothing.
        ASSERT_EQ(store.page(), 2);
        store.openFolder(Uuid::random());
        const int writesBefore = f.defaults.writes;

        c.choose(store);
        // One write each, also when the order chosen is the one already stored.
        EXPECT_EQ(f.defaults.writes, writesBefore + 1);
        EXPECT_EQ(f.defaults.values[c.key], c.after);
        EXPECT_TRUE(store.selected().empty());
        EXPECT_FALSE(store.selectionAnchor().has_value());
        EXPECT_EQ(store.page(), 0);
        EXPECT_FALSE(store.openFolderID().has_value());
    }
}

TEST(StoreSettings, BadgeOnlyWritesItsDefault) {
    StoreFixture f;
    LauncherStore& store = f.make();
    installThreePages(f);
    store_seed::page(store, 2);
    store_seed::selected(store, std::set<std::string>{"app:/Applications/A.app"});
    ASSERT_EQ(store.page(), 2);
    ASSERT_EQ(store.selected().size(), 1u);
    const int writesBefore = f.defaults.writes;
    // The badge starts as true with nothing stored, so two toggles store false and then true, each
    // with one write. What is shown and where stays the same, so page and selection are left
    // alone, unlike after a change of order or filter.
    store.toggleFavoriteBadge();
    EXPECT_EQ(f.defaults.values["showFavoriteBadge"], DefaultsValue(false));
    store.toggleFavoriteBadge();
    EXPECT_EQ(f.defaults.values["showFavoriteBadge"], DefaultsValue(true));
    EXPECT_EQ(f.defaults.writes, writesBefore + 2);
    EXPECT_EQ(store.page(), 2);
    EXPECT_EQ(store.selected().size(), 1u);
}

TEST(StoreSettings, QueryChangeResetsTheHighlightAndClearsSelectionWhileSearching) {
    struct Case {
        const char* label;
        std::string before, after;
        int selection;
        bool selectedKept;  // a selection is made only outside a search
    };
    // In the first case the highlight stays at 3, but the selection is gone, because setting "saf"
    // beforehand was already a search. In the last, three spaces are a new text and reset the
    // highlight, yet they start no search, so the selection survives.
    const Case cases[] = {
        {"same text does nothing", "saf", "saf", 3, false},
        {"new search text", "", "saf", 0, false},
        {"edited search text", "saf", "safa", 0, false},
        {"cleared text", "saf", "", 0, false},
        {"only spaces is no search", "", "   ", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreFixture f;
        LauncherStore& store = f.make();
        installThreePages(f);
        store_seed::selected(store, std::set<std::string>{"app:/Applications/A.app"});
        store.setQuery(c.before);
        // Seeded after the first query, which would have reset it to 0. The selection is seeded
        // before that query, so it goes through both changes.
        store_seed::selection(store, 3);
        store.setQuery(c.after);
        EXPECT_EQ(store.selection(), c.selection);
        // Clearing the text does not bring a selection back: in the "cleared text" case it was
        // lost when "saf" was set.
        EXPECT_EQ(!store.selected().empty(), c.selectedKept);
    }
}
