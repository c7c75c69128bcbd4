// The application scan, on fixture folders: Info.plist forms, genres,
// depth rules, hidden entries, symbolic links and unreadable folders; with a
// cache, an unchanged catalogue that is not listed again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "model/AppScan.h"
#include "model/Genres.h"

using namespace testing_support;

namespace {

// Ends right after the opening plist tag, so the caller adds the body and decides whether to close
// the document: the Array and Number bundles below close it, Malformed breaks off inside a string.
const std::string xmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">";

// A bundle whose Info.plist is exactly the given bytes.
fs::path makeBundleWithInfo(const fs::path& folder, const std::string& name, const std::string& info) {
    // Only Contents/Info.plist is made, with no MacOS folder as in makeBundle; writeFile creates
    // the parent folders, which is what brings the bundle itself into being.
    fs::path bundle = folder / (name + ".app");
    writeFile(bundle / "Contents" / "Info.plist", info);
    return bundle;
}

// Keeps the order and any repeats of the scan, so this is the form to use where the order of roots
// or a double listing matters; pathSet below loses both.
std::vector<std::string> pathsOf(const std::vector<AppInfo>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.path);
    return out;
}

std::set<std::string> pathSet(const std::vector<AppInfo>& apps) {
    auto v = pathsOf(apps);
    return {v.begin(), v.end()};
}

// A path found twice would collapse into one entry holding the later category, so a comparison
// with this map cannot show a double listing. The caller has to check the number of records as
// well.
std::map<std::string, std::optional<std::string>> categoriesByPath(const std::vector<AppInfo>& apps) {
    std::map<std::string, std::optional<std::string>> out;
    for (const auto& a : apps) out[a.path] = a.category;
    return out;
}

// rel must not begin with a slash: joining an absolute path with the / operator drops the left
// side, and the result would lie outside the temporary folder.
std::string under(const TempDir& dir, const std::string& rel) { return (dir / rel).string(); }

TEST(GenreLabel, MapsTheDeclaredCategory) {
    struct Row {
        const char* declared;
        std::optional<std::string> label;
    };
    // Two rows show how the prefix is removed. "public.app-category.public.app-category.news"
    // loses both prefixes and becomes "news", which has a label. "public.app-category.video
    // public.app-category." becomes "video " with its trailing space, and since the lookup is
    // exact it finds nothing.
    const Row rows[] = {
        {"public.app-category.productivity", "仕事効率化"},
        {"public.app-category.utilities", "ユーティリティ"},
        {"public.app-category.developer-tools", "開発"},
        {"public.app-category.graphics-design", "グラフィック＆デザイン"},
        {"public.app-category.photography", "写真"},
        {"public.app-category.video", "ビデオ"},
        {"public.app-category.music", "ミュージック"},
        {"public.app-category.entertainment", "エンターテインメント"},
        {"public.app-category.social-networking", "ソーシャル"},
        {"public.app-category.education", "教育"},
        {"public.app-category.business", "ビジネス"},
        {"public.app-category.finance", "ファイナンス"},
        {"public.app-category.lifestyle", "ライフスタイル"},
        {"public.app-category.news", "ニュース"},
        {"public.app-category.reference", "辞書／辞典／その他"},
        {"public.app-category.travel", "旅行"},
        {"public.app-category.weather", "天気"},
        {"public.app-category.healthcare-fitness", "ヘルスケア＆フィットネス"},
        {"public.app-category.medical", "医療"},
        {"public.app-category.sports", "スポーツ"},
        // Every category ending in "games" is a game.
        {"public.app-category.games", "ゲーム"},
        {"public.app-category.action-games", "ゲーム"},
        {"public.app-category.Word-games", "ゲーム"},
        {"games", "ゲーム"},
        {"minigames", "ゲーム"},
        // The prefix is optional and removed wherever it occurs.
        {"music", "ミュージック"},
        {"public.app-category.public.app-category.news", "ニュース"},
        {"public.app-category.video public.app-category.", std::nullopt},
        // Exact, case-sensitive lookup.
        {"public.app-category.Games", std::nullopt},
        {"public.app-category.GAMES", std::nullopt},
        {"public.app-category.Music", std::nullopt},
        {"Public.App-Category.music", std::nullopt},
        {"public.app-category.music ", std::nullopt},
        {"public.app-category.games-extra", std::nullopt},
        {"public.app-category.", std::nullopt},
        {"", std::nullopt},
    };
    // The declared text is printed in quotes so that a failing row with a trailing space, or the
    // empty one, can be recognised.
    for (const auto& row : rows) EXPECT_EQ(genreLabel(row.declared), row.label) << '"' << row.declared << '"';
}

TEST(AppScan, ReadsNamesAndCategoriesFromEveryInfoPlistForm) {
    TempDir dir;
    fs::path root = dir / "Applications";
    makeBundle(root, "Editor", "public.app-category.productivity", PlistForm::xml);
    makeBundle(root, "Arcade", "public.app-category.action-games", PlistForm::binary);
    makeBundle(root, "My.Tool: Pro", "public.app-category.developer-tools");
    makeBundle(root, "NoCategory");
    // A well-formed category that has no label gives no category at all; the raw text is not
    // passed on.
    makeBundle(root, "Unknown", "public.app-category.cooking");
    fs::create_directories(root / "NoPlist.app" / "Contents");
    // The value breaks off at "public.app" and no tag is closed, so the document does not parse,
    // yet the bundle must still be listed.
    makeBundleWithInfo(root, "Malformed", xmlHead + "<dict><key>LSApplicationCategoryType</key><string>public.app");
    makeBundleWithInfo(root, "Empty", "");
    // This one and the next parse without error but have the wrong shape: here the top level is an
    // array instead of a dictionary, there the category is an integer instead of a string.
    makeBundleWithInfo(root, "Array", xmlHead + "<array><string>public.app-category.music</string></array></plist>");
    makeBundleWithInfo(root, "Number",
                       xmlHead + "<dict><key>LSApplicationCategoryType</key><integer>7</integer></dict></plist>");
    // Begins with the eight bytes that mark a binary property list, so looking at the start of the
    // file is not enough to know that it can be read.
    makeBundleWithInfo(root, "Garbage", "bplist00 a truncated binary property list");
    // Expected in the result like the bundles: the ending of the name makes an entry an
    // application, not its being a folder.
    writeFile(root / "File.app", "a plain file whose name ends in .app");

    auto apps = scanApplications({{root.string(), 1}});

    const std::map<std::string, std::optional<std::string>> expected = {
        {under(dir, "Applications/Editor.app"), "仕事効率化"},
        {under(dir, "Applications/Arcade.app"), "ゲーム"},
        {under(dir, "Applications/My.Tool: Pro.app"), "開発"},
        {under(dir, "Applications/NoCategory.app"), std::nullopt},
        {under(dir, "Applications/Unknown.app"), std::nullopt},
        {under(dir, "Applications/NoPlist.app"), std::nullopt},
        {under(dir, "Applications/Malformed.app"), std::nullopt},
        {under(dir, "Applications/Empty.app"), std::nullopt},
        {under(dir, "Applications/Array.app"), std::nullopt},
        {under(dir, "Applications/Number.app"), std::nullopt},
        {under(dir, "Applications/Garbage.app"), std::nullopt},
        {under(dir, "Applications/File.app"), std::nullopt},
    };
    // Map equality catches missing, extra and wrongly labelled applications. The size check after
    // it catches a path listed twice, which the map would hide; being an assertion, it also ends
    // the test before the names are compared.
    EXPECT_EQ(categoriesByPath(apps), expected);
    ASSERT_EQ(apps.size(), expected.size()) << "each bundle once";

    for (const auto& a : apps) {
        std::string entry = fs::path(a.path).filename().string();
        // Cuts exactly the four characters of ".app". "My.Tool: Pro.app" must give "My.Tool: Pro",
        // whereas cutting at the first dot would leave "My".
        EXPECT_EQ(a.fileName, entry.substr(0, entry.size() - 4));
        EXPECT_EQ(a.name, a.fileName) << "the display name of a bundle is its name without .app";
    }
}

TEST(AppScan, DepthOneSeesOnlyItsOwnEntriesDepthTwoOneLevelMore) {
    TempDir dir;
    fs::path system = dir / "System";
    fs::path apps = dir / "Apps";
    makeBundle(system, "Calendar");
    makeBundle(system / "Utilities", "Terminal");  // depth 1: not descended
    makeBundle(apps, "Editor");
    makeBundle(apps / "Utilities", "Console");
    // Lies in Apps/Utilities/Deeper, one level below what depth 2 reaches: the root's own entries
    // are the first level, those of Utilities the second.
    makeBundle(apps / "Utilities" / "Deeper", "TooDeep");  // two levels down
    fs::create_directories(apps / "EmptyFolder");
    // A folder named like a bundle is listed itself and never descended.
    fs::create_directories(apps / "Suite.app" / "Contents");
    // Helper and Inner lie inside Suite.app. Helper would be within reach of depth 2 if the scan
    // treated Suite.app as an ordinary folder, so its absence shows that a bundle ends the
    // descent.
    makeBundle(apps / "Suite.app", "Helper");
    makeBundle(apps / "Suite.app" / "Tools", "Inner");
    // Hidden entries are skipped at every level.
    makeBundle(apps, ".Secret");
    // The bundle has a visible name and only its folder is hidden, so this checks that hidden
    // folders are not entered, while the dotted bundles around it check the entries themselves.
    makeBundle(apps / ".hidden", "Invisible");
    makeBundle(apps / "Utilities", ".Quiet");
    makeBundle(system, ".Private");

    auto found = scanApplications({{system.string(), 1}, {apps.string(), 2}});

    EXPECT_EQ(pathSet(found), (std::set<std::string>{
                                  under(dir, "System/Calendar.app"),
                                  under(dir, "Apps/Editor.app"),
                                  under(dir, "Apps/Utilities/Console.app"),
                                  under(dir, "Apps/Suite.app"),
                              }));
    // The set above cannot show repeats, so the count is checked too. It must be an assertion,
    // because front() on an empty result would be undefined.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.front().path, under(dir, "System/Calendar.app")) << "roots are scanned in order";

    // The utilities folder is reached when it is a root of its own.
    auto utilities = scanApplications({{system.string(), 1}, {(system / "Utilities").string(), 1}});
    // Compared as a list, not as a set, so the order of the two roots is part of the expectation.
    EXPECT_EQ(pathsOf(utilities),
              (std::vector<std::string>{under(dir, "System/Calendar.app"), under(dir, "System/Utilities/Terminal.app")}));
}

TEST(AppScan, SameBundleUnderTwoPathsIsListedOnceUnderTheFirstRootScanned) {
    TempDir dir;
    fs::path system = dir / "System";
    fs::path apps = dir / "Apps";
    makeBundle(system, "Notes", "public.app-category.productivity");
    fs::create_directories(apps / "Links");
    fs::create_directory_symlink(system / "Notes.app", apps / "Notes.app");
    // A relative target is resolved from the folder that holds the link: from Apps/Links, two
    // levels up is the temporary folder, and System/Notes.app is found from there.
    fs::create_directory_symlink("../../System/Notes.app", apps / "Links" / "Alias.app");  // relative link
    // Depth 2 lets the scan enter this link and meet Notes.app once more, so Apps offers three
    // paths to the one bundle: Notes.app, Links/Alias.app and SystemMirror/Notes.app.
    fs::create_directory_symlink(system, apps / "SystemMirror");  // a folder link to a whole root

    auto systemFirst = scanApplications({{system.string(), 1}, {apps.string(), 2}});
    ASSERT_EQ(pathsOf(systemFirst), std::vector<std::string>{under(dir, "System/Notes.app")});
    EXPECT_EQ(systemFirst[0].category, "仕事効率化");

    // With the roots the other way round, a link path is kept: the stored
    // path is the one found, not the resolved one.
    auto appsFirst = scanApplications({{apps.string(), 2}, {system.string(), 1}});
    ASSERT_EQ(appsFirst.size(), 1u);
    // Only the root is checked, not the full path. Three links under Apps lead to the bundle, and
    // the test leaves open which of them is met first.
    EXPECT_TRUE(appsFirst[0].path.starts_with(under(dir, "Apps/"))) << appsFirst[0].path;
    EXPECT_EQ(appsFirst[0].category, "仕事効率化") << "the Info.plist is read through the link";
}

TEST(AppScan, DanglingAndCyclicLinksDoNotStopTheScanOrRepeatEntries) {
    TempDir dir;
    fs::path apps = dir / "Apps";
    makeBundle(apps, "Real");
    // The target is never created. A link can be made without one, and the entry is still expected
    // in the result by its name.
    fs::create_directory_symlink(dir / "nowhere" / "Gone.app", apps / "Gone.app");
    // Resolving this link fails with an error instead of giving a path, so the scan has to tell
    // entries apart without relying on a resolved path for each of them.
    fs::create_symlink("Self.app", apps / "Self.app");  // points at itself
    fs::create_directory_symlink(".", apps / "Loop");     // the root again, one level down
    // Neither name ends in .app, so the scan has to find out whether they are folders to enter,
    // and following them never arrives anywhere. Neither may appear in the result.
    fs::create_symlink("B", apps / "A");                  // A -> B -> A
    fs::create_symlink("A", apps / "B");

    auto found = scanApplications({{apps.string(), 2}});

    auto paths = pathsOf(found);
    // Counts against the unreduced list, because pathSet would swallow a repeat. Real.app can be
    // reached as Apps/Real.app and as Apps/Loop/Real.app; the set below requires the direct path.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "no path twice";
    EXPECT_EQ(pathSet(found), (std::set<std::string>{under(dir, "Apps/Real.app"), under(dir, "Apps/Gone.app"),
                                                     under(dir, "Apps/Self.app")}))
        << "a link is an entry ending in .app, whatever it points at; reached again through Loop it is the same entry";
}

TEST(AppScan, SkipsNamesThatAreNotUtf8AndKeepsUnusualValidOnes) {
    TempDir dir;
    fs::path apps = dir / "Apps";
    // The byte FF occurs nowhere in UTF-8. The next name fails differently: E3 81 are the first
    // two bytes of a three-byte character whose last byte is missing.
    makeBundle(apps, "Bad\xFF");
    makeBundle(apps, "Half\xE3\x81");
    makeBundle(apps, "Colon:Name");
    makeBundle(apps, "日本語 アプリ");
    // Inside.app has a valid name of its own, but its full path would contain the bad byte of the
    // folder.
    makeBundle(apps / "Sub\xFE", "Inside");  // a folder with a bad name is not descended either

    auto found = scanApplications({{apps.string(), 2}});

    EXPECT_EQ(pathSet(found), (std::set<std::string>{under(dir, "Apps/Colon:Name.app"),
                                                     under(dir, "Apps/日本語 アプリ.app")}));
    for (const auto& a : found) {
        if (a.path.ends_with("Colon:Name.app")) {
            EXPECT_EQ(a.name, "Colon:Name");
        }
    }
}

// A root whose path is not UTF-8 (a data folder or a home folder with such a
// byte) gives nothing: its applications' paths could not be kept in the
// layout. The same with the cache, at a full scan and at one that is not.
TEST(AppScan, RootsWhosePathIsNotUtf8AreLeftOut) {
    TempDir dir;
    const std::string desktopEntry = "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/true\n";
    std::vector<ScanRoot> roots;
    std::set<std::string> expected;
    // The surrogate row has the right number of bytes for a three-byte character, but ED A0 80
    // would decode to U+D800, which UTF-8 forbids. The last row shows that a non-ASCII name is
    // fine when it is encoded properly.
    const struct {
        const char* folder;
        bool arrangeable;
    } cases[] = {
        {"caf\xe9", false},           // Latin-1
        {"half\xE3\x81", false},      // a sequence cut short
        {"overlong\xC0\xAF", false},  // an overlong "/"
        {"surrogate\xED\xA0\x80", false},
        {"café", true},
    };
    for (const auto& c : cases) {
        const fs::path base = dir / c.folder;
        makeBundle(base / "Applications", "Editor");
        writeFile(base / "share/applications/editor.desktop", desktopEntry);
        // Every case adds a bundle root and a desktop-entry root, each holding one application, so
        // both kinds of root are tested against the same folder name.
        roots.push_back({(base / "Applications").string(), 2});
        roots.push_back({(base / "share/applications").string(), 0, ScanRoot::Kind::desktopEntries});
        // back() is the desktop-entry root just added. The bundle root of the same case is covered
        // by the scans below, whose result must lack its application when the folder name is bad.
        EXPECT_EQ(isArrangeableRoot(roots.back()), c.arrangeable) << c.folder;
        if (c.arrangeable) {
            expected.insert((base / "Applications/Editor.app").string());
            expected.insert((base / "share/applications/editor.desktop").string());
        }
    }
    EXPECT_EQ(pathSet(scanApplications(roots)), expected);
    // The cache starts empty, so the first of these scans has to go through the folders, while the
    // second may answer from what the first one stored. The bad roots must stay out both times.
    ScanCache cache;
    EXPECT_EQ(pathSet(scanApplications(roots, nullptr, &cache)), expected);
    EXPECT_EQ(pathSet(scanApplications(roots, nullptr, &cache)), expected);
}

TEST(AppScan, MissingRootsAndRootsThatAreFilesContributeNothing) {
    TempDir dir;
    makeBundle(dir / "Apps", "Editor");
    writeFile(dir / "NotAFolder", "x");

    // Unusable roots stand before and after the good one, so giving up at the first of them would
    // lose Editor.app.
    auto found = scanApplications({
        {under(dir, "Missing"), 2},
        {under(dir, "NotAFolder"), 2},
        {under(dir, "Apps"), 2},
        {under(dir, "Home/Applications"), 2},
    });
    EXPECT_EQ(pathsOf(found), std::vector<std::string>{under(dir, "Apps/Editor.app")});
    EXPECT_TRUE(scanApplications({}).empty());
}

// Runs the scan as an unprivileged user when the tests run as root, where
// permission bits do not stop reads. Returns "path|category" lines.
std::set<std::string> scanAsUnprivilegedUser(const std::vector<ScanRoot>& roots) {
    // The records are flattened to text because the result may have to cross a process boundary. A
    // line ends at the newline and "-" stands for no category, so fixture names must not contain a
    // newline.
    auto describe = [](const std::vector<AppInfo>& apps) {
        std::set<std::string> out;
        for (const auto& a : apps) out.insert(a.path + "|" + a.category.value_or("-"));
        return out;
    };
    if (geteuid() != 0) return describe(scanApplications(roots));

    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group is changed first: once the user id has been given up, the process may no
        // longer change its group. Exit status 2 reports that this step failed, 3 that the result
        // was not written in full.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        std::string text;
        for (const auto& line : describe(scanApplications(roots))) text += line + "\n";
        ssize_t written = write(fds[1], text.data(), text.size());
        // _exit leaves without running exit handlers or flushing streams copied from the parent,
        // so the child does not act as a second test run.
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    // The parent has to close its own writing end before it reads. While any writing end is open,
    // read waits for more data instead of reporting the end, and the loop below would never
    // finish.
    close(fds[1]);
    std::string text;
    char buf[4096];
    // Reading comes before waitpid. A result larger than the pipe can hold would block the child
    // in write, and a parent already waiting for its exit would never empty the pipe.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Without this check a child that failed early would look like a scan that found nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.insert(line);
    return out;
}

TEST(AppScan, UnreadableFoldersAndInfoPlistsAreSilentlySkipped) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    fs::path apps = dir / "Apps";
    makeBundle(apps, "Open", "public.app-category.music");
    // Inside.app must be missing from the result, while After.app in the sibling folder Later must
    // be there: a folder that cannot be opened costs its own contents and no others.
    makeBundle(apps / "Locked", "Inside");
    makeBundle(apps / "Later", "After", "public.app-category.news");
    fs::path sealed = makeBundle(apps, "Sealed", "public.app-category.music");
    makeBundle(dir / "LockedRoot", "Nope");
    // These are assertions because the test would prove nothing if the permissions stayed as they
    // were. The destructor of TempDir makes the folders accessible again before removing them.
    ASSERT_EQ(::chmod((apps / "Locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod((sealed / "Contents" / "Info.plist").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir / "LockedRoot").c_str(), 0), 0);

    // The locked root comes first, so the scan has to get past it to reach Apps. Sealed.app is
    // still expected, without a category, because only its Info.plist is closed to the reader.
    auto found = scanAsUnprivilegedUser({{under(dir, "LockedRoot"), 2}, {apps.string(), 2}});

    EXPECT_EQ(found, (std::set<std::string>{
                         under(dir, "Apps/Open.app") + "|ミュージック",
                         under(dir, "Apps/Later/After.app") + "|ニュース",
                         under(dir, "Apps/Sealed.app") + "|-",
                     }));
}

// A named pipe where a file should be never stalls the scan.
TEST(AppScan, InfoPlistThatIsAPipeIsSkippedWithoutWaiting) {
    TempDir dir;
    fs::create_directories(dir / "Apps/Odd.app/Contents");
    // Opening a named pipe for reading normally waits until someone opens it for writing, and
    // nobody does here, so a plain open would hang.
    ASSERT_EQ(::mkfifo((dir / "Apps/Odd.app/Contents/Info.plist").c_str(), 0644), 0);
    makeBundle(dir / "Apps", "Even", "public.app-category.music");
    ::alarm(10);  // a hang ends the run instead of blocking it forever
    auto found = scanApplications({{under(dir, "Apps"), 1}});
    ::alarm(0);
    ASSERT_EQ(found.size(), 2u);
    // Both bundles must be listed, and the category is present exactly for Even: for Odd both
    // sides of the comparison are false.
    for (const auto& a : found) EXPECT_EQ(a.category.has_value(), a.name == "Even") << a.name;
}

TEST(AppScan, CreationDateIsTheBundlesOwnWhenTheFileSystemReportsOne) {
    TempDir dir;
    // Birth times are kept in whole or fractional seconds; allow for that.
    auto before = std::chrono::system_clock::now() - std::chrono::seconds(2);
    makeBundle(dir / "Apps", "Fresh");
    auto after = std::chrono::system_clock::now() + std::chrono::seconds(2);

    auto first = scanApplications({{under(dir, "Apps"), 1}});
    ASSERT_EQ(first.size(), 1u);
    // Not every file system reports a creation time. Without one the range is not checked, but the
    // comparison of the two scans below still applies, since two absent dates are equal.
    if (first[0].created) {
        EXPECT_GE(*first[0].created, before);
        EXPECT_LE(*first[0].created, after);
    }
    // The date belongs to the bundle, not to the moment of the scan.
    auto second = scanApplications({{under(dir, "Apps"), 1}});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].created, first[0].created);
    EXPECT_EQ(second[0], first[0]);
}

TEST(AppScan, DefaultRootsInOrder) {
    // The bundle folders first, then (on Linux) the desktop-entry folders of the XDG defaults.
    const char* saved[] = {std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS")};
    // The values are copied because changing the environment may invalidate the pointers getenv
    // returned. From here on the pointers serve only to tell a variable that was set from one that
    // was not.
    const std::string savedHome = saved[0] ? saved[0] : "", savedDirs = saved[1] ? saved[1] : "";
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    auto roots = defaultScanRoots(std::string("/home/u"));
    const std::tuple<const char*, int, ScanRoot::Kind> expected[] = {
        {"/System/Applications", 1, ScanRoot::Kind::bundles},
        {"/System/Applications/Utilities", 1, ScanRoot::Kind::bundles},
        {"/Applications", 2, ScanRoot::Kind::bundles},
        {"/home/u/Applications", 2, ScanRoot::Kind::bundles},
        {"/home/u/.local/share/applications", 0, ScanRoot::Kind::desktopEntries},
        {"/usr/local/share/applications", 0, ScanRoot::Kind::desktopEntries},
        {"/usr/share/applications", 0, ScanRoot::Kind::desktopEntries},
    };
    // An assertion, so that the loop cannot index past the expected rows when there are more roots
    // than those.
    ASSERT_EQ(roots.size(), std::size(expected));
    for (std::size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i].path, std::get<0>(expected[i]));
        EXPECT_EQ(roots[i].depth, std::get<1>(expected[i]));
        EXPECT_EQ(roots[i].kind, std::get<2>(expected[i]));
    }
    // Without a home: no ~/Applications and no default data home.
    EXPECT_EQ(defaultScanRoots(std::nullopt).size(), 5u);
    // A variable that was not set before needs no action, since it was removed above and stays
    // that way.
    if (saved[0]) ::setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    if (saved[1]) ::setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
}

// Bundles at both depths, entries in a sub-folder, an entry that is a link,
// entries whose TryExec program is there and not, a missing root and a root
// that is a link.
struct Catalogue {
    TempDir dir;
    std::vector<ScanRoot> roots;
    // Makes eight applications, of which a scan finds seven: Editor, Inner, A, B, C, Found and D.
    // Absent is left out because its TryExec program does not exist. Tests that count results or
    // listed folders depend on these numbers.
    Catalogue() {
        makeBundle(dir / "Apps", "Editor", "public.app-category.productivity");
        makeBundle(dir / "Apps/Sub", "Inner");
        writeFile(dir / "entries/a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=true\n");
        writeFile(dir / "entries/sub/b.desktop", "[Desktop Entry]\nType=Application\nName=B\nExec=true\n");
        writeFile(dir / "outside/c.desktop", "[Desktop Entry]\nType=Application\nName=C\nExec=true\n");
        // The target lies in a folder that is not a root, so C can be found through this link
        // alone.
        fs::create_symlink(dir / "outside/c.desktop", dir / "entries/c.desktop");
        writeFile(dir / "entries/found.desktop",
                  "[Desktop Entry]\nType=Application\nName=Found\nExec=true\nTryExec=/bin/sh\n");
        writeFile(dir / "entries/absent.desktop",
                  "[Desktop Entry]\nType=Application\nName=Absent\nExec=true\nTryExec=" + under(dir, "nowhere") + "\n");
        writeFile(dir / "setA/d.desktop", "[Desktop Entry]\nType=Application\nName=D\nExec=true\n");
        fs::create_directory_symlink(dir / "setA", dir / "linked");
        roots = {{under(dir, "Apps"), 2},
                 {under(dir, "entries"), 0, ScanRoot::Kind::desktopEntries},
                 {under(dir, "missing"), 0, ScanRoot::Kind::desktopEntries},
                 {under(dir, "linked"), 0, ScanRoot::Kind::desktopEntries}};
    }
};

TEST(ScanWatch, AnUnchangedCatalogueIsNotListedAgain) {
    Catalogue c;
    // Fixes the locale while the cache is being filled, because a changed locale forces a full
    // scan, as the end of this test shows.
    const ScopedVariable locale("LC_ALL", "C");
    ScanCache cache;
    std::vector<std::string> unlisted;
    const auto first = scanApplications(c.roots, &unlisted, &cache);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_TRUE(cache.lastScanWasFull);
    EXPECT_EQ(cache.foldersListed, 5u) << "Apps, Apps/Sub, entries, entries/sub and the linked root";

    // Repeated, so that a scan answered from the cache is also shown to leave the cache fit for
    // the next one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto again = scanApplications(c.roots, &unlisted, &cache);
        EXPECT_FALSE(cache.lastScanWasFull);
        EXPECT_EQ(cache.foldersListed, 0u);
        EXPECT_TRUE(cache.readPaths.empty());
        EXPECT_TRUE(unlisted.empty());
        EXPECT_EQ(again, first);
        EXPECT_EQ(pathsOf(again), pathsOf(first)) << "the same order";
    }

    // The next full scan still knows every unchanged file: only the new one
    // is read, and the entry left out for its TryExec, which always is.
    writeFile(c.dir / "entries/sub/new.desktop", "[Desktop Entry]\nType=Application\nName=New\nExec=true\n");
    const auto changed = scanApplications(c.roots, &unlisted, &cache);
    EXPECT_TRUE(cache.lastScanWasFull);
    EXPECT_EQ(changed.size(), first.size() + 1);
    // Six of the seven applications are unchanged files or bundles...
    EXPECT_EQ(std::set<std::string>(cache.readPaths.begin(), cache.readPaths.end()),
              (std::set<std::string>{under(c.dir, "entries/sub/new.desktop"), under(c.dir, "entries/absent.desktop")}));
    scanApplications(c.roots, &unlisted, &cache);
    EXPECT_FALSE(cache.lastScanWasFull);

    // Other roots, or another desktop context, are scanned in full.
    const std::vector<ScanRoot> fewer(c.roots.begin(), c.roots.begin() + 1);
    EXPECT_EQ(scanApplications(fewer, &unlisted, &cache).size(), 2u);
    EXPECT_TRUE(cache.lastScanWasFull);
    scanApplications(fewer, &unlisted, &cache);
    EXPECT_FALSE(cache.lastScanWasFull);
    // The folders no longer scanned are no longer watched: a change there is none.
    writeFile(c.dir / "entries/sub/newer.desktop", "[Desktop Entry]\nType=Application\nName=Newer\nExec=true\n");
    scanApplications(fewer, &unlisted, &cache);
    EXPECT_FALSE(cache.lastScanWasFull);
    // Neither the roots nor their files change after this, so the full scan that follows can come
    // only from the locale. At the end of the test this object is destroyed before the earlier
    // one, which puts "C" back first and then the original value.
    const ScopedVariable otherLocale("LC_ALL", "ja_JP.UTF-8");
    scanApplications(fewer, &unlisted, &cache);
    EXPECT_TRUE(cache.lastScanWasFull);
}

TEST(ScanWatch, AFolderThatCannotBeListedMakesEveryScanFull) {
    Catalogue c;
    ::chmod(c.dir.path().c_str(), 0755);
    fs::create_directories(c.dir / "entries/locked");
    ASSERT_EQ(::chmod((c.dir / "entries/locked").c_str(), 0), 0);
    // Exit codes say which check failed.
    const int code = asUnprivilegedUser([&] {
        // When the tests run as root this body runs in a forked child, where a failed expectation
        // would not reach the parent's results. The checks therefore return numbers, and the cache
        // is made here so that it belongs to the process that scans.
        ScanCache cache;
        std::vector<std::string> unlisted;
        const auto first = scanApplications(c.roots, &unlisted, &cache);
        if (unlisted != std::vector<std::string>{under(c.dir, "entries/locked")}) return 1;
        // Emptied so that the size of 1 checked below proves the second scan reported the locked
        // folder again, instead of leaving the first report in place.
        unlisted.clear();
        const auto second = scanApplications(c.roots, &unlisted, &cache);
        if (!cache.lastScanWasFull || cache.foldersListed == 0) return 2;
        if (unlisted.size() != 1 || second != first) return 3;
        return 0;
    });
    // Besides the numbers above, the helper itself gives 90 when the change of user fails and 99
    // when the child does not exit normally.
    EXPECT_EQ(code, 0);
}

// The watch's descriptors: the inotify queues open in this process.
std::set<int> watchDescriptors() {
    std::set<int> out;
    // The folder's entries are links named by descriptor number. The iterator's own descriptor
    // shows up among them too, but its link names a folder and so is filtered out.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // With the error code given, a link that cannot be read yields an empty path, which does
        // not match, instead of throwing.
        if (fs::read_symlink(e.path(), ec).string() == "anon_inode:inotify")
            out.insert(std::stoi(e.path().filename().string()));
    }
    return out;
}

TEST(ScanWatch, TheWatchMovesWithTheCacheIsNotInheritedAndClosesWithIt) {
    Catalogue c;
    // Taken first because the process may hold other inotify queues; the cache's own descriptor is
    // found as the difference between the two sets.
    const auto before = watchDescriptors();
    // Held in an optional so that the test can end the cache's life at a chosen moment with
    // reset().
    std::optional<ScanCache> cache(std::in_place);
    const auto first = scanApplications(c.roots, nullptr, &*cache);
    auto now = watchDescriptors();
    ASSERT_EQ(now.size(), before.size() + 1);
    int fd = -1;
    for (int d : now)
        if (!before.contains(d)) fd = d;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "applications started must not inherit it";

    // Moved (the store may be made on another thread), it keeps watching.
    std::optional<ScanCache> moved(std::move(*cache));
    // Destroys the cache that was moved from. If it still held the descriptor, this would close
    // the queue under the new owner, and the set compared next would have shrunk.
    cache.reset();
    EXPECT_EQ(watchDescriptors(), now);
    EXPECT_EQ(scanApplications(c.roots, nullptr, &*moved), first);
    EXPECT_FALSE(moved->lastScanWasFull);
    // Rewrites an existing file in place, so no name in the folder changes and the watch has to
    // notice the write itself.
    writeFile(c.dir / "entries/a.desktop", "[Desktop Entry]\nType=Application\nName=Changed\nExec=true\n");
    scanApplications(c.roots, nullptr, &*moved);
    EXPECT_TRUE(moved->lastScanWasFull);

    moved.reset();
    EXPECT_EQ(watchDescriptors(), before);
}

}  // namespace
