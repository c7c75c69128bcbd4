// The icon theme of desktop entries: the folders searched, the theme the
// desktop's settings name, and the fallbacks when it names none.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/linux/IconTheme.h"

using namespace testing_support;

namespace {
// Drives the icon_theme functions against a throwaway folder tree: each case writes index files,
// settings files or pictures under a Tree, then checks the theme name or the path that comes back.
// Tree supplies the Environment naming those folders, indexOf turns Dir records into index text,
// and FixtureTheme says where that text and its pictures go. The tests of the theme's choice build
// up one Tree step by step, so their expectations depend on the order of the installs. The table
// tests of settings files and pictures make a fresh Tree for each case, so nothing carries over.
struct Tree {
    TempDir dir;
    icon_theme::Environment env;
    Tree() {
        env.home = dir.path() / "home";
        // The list holds one absolute and one relative entry; only the absolute one may turn up
        // among the search paths.
        env.dataDirs = (dir.path() / "share").string() + ":relative/ignored";
        env.configDirs = (dir.path() / "etc-xdg").string();
    }
    // Writes nothing but an index.theme, which is enough for chooseTheme and fallbackTheme to
    // count the theme as installed. The folder is relative to the temporary root, so a test can
    // install under the home folder as well as under the shared one.
    void install(const std::string& theme, const std::string& where = "share/icons") {
        writeFile(dir.path() / where / theme / "index.theme", "[Icon Theme]\nName=" + theme + "\n");
    }
};
}  // namespace

TEST(IconTheme, SearchPathsFollowTheDataFolders) {
    // No theme is installed here: the paths are derived from the environment alone, the two under
    // the home folder before the shared one.
    Tree t;
    const auto paths = icon_theme::searchPaths(t.env);
    // The count is asserted first because the lines below index into the vector.
    ASSERT_EQ(paths.size(), 3u) << "relative entries of XDG_DATA_DIRS are ignored";
    EXPECT_EQ(paths[0], *t.env.home / ".icons");
    EXPECT_EQ(paths[1], *t.env.home / ".local/share/icons");
    EXPECT_EQ(paths[2], t.dir.path() / "share/icons");
}

// The second argument of chooseTheme is the toolkit's theme and the third the X settings
// manager's. The steps add one source at a time, so each expectation also shows which weaker
// source it displaced. The toolkit's name is taken without a check that it is installed ("Desk"
// never is), whereas the X and the configured names need an installed theme.
TEST(IconTheme, TheDesktopsThemeThenTheConfiguredOneThenAStandardOneThenHicolor) {
    Tree t;
    // With nothing installed the answer is still a name, never an empty one.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "hicolor");
    // hicolor is installed before breeze, yet breeze is chosen next: hicolor is the last resort
    // even when it is present.
    t.install("hicolor");
    t.install("breeze");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "breeze") << "a standard theme that is installed";
    t.install("Adwaita", "home/.icons");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "Adwaita") << "in the order of the standard themes";

    // Configured in GTK's settings, but not installed: not used.
    writeFile(*t.env.home / ".config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name = Mine\n");
    // configuredTheme only reports what the settings say; whether that theme is installed is
    // checked by chooseTheme, which therefore still answers Adwaita on the next line.
    EXPECT_EQ(icon_theme::configuredTheme(t.env), "Mine");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "Adwaita");
    t.install("Mine", "home/.local/share/icons");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "Mine");

    // The X settings manager's theme comes before GTK's settings, when installed.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt, std::string("FromX")), "Mine") << "not installed";
    t.install("FromX");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt, std::string("FromX")), "FromX");
    // A toolkit answer of "hicolor" is passed over, so the X name decides just as it does with no
    // toolkit name at all.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::string("hicolor"), std::string("FromX")), "FromX");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt, std::string("../share/icons/FromX")), "Mine")
        << "a path is not a theme name";

    // The toolkit's own theme wins; its "hicolor" means it knows none.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::string("Desk"), std::string("FromX")), "Desk");
    // Without an X name, passing over the toolkit's "hicolor" leads on to the theme configured in
    // GTK's settings.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::string("hicolor")), "Mine");
}

// The second argument is the theme already chosen, which the fallback must differ from.
TEST(IconTheme, TheFallbackIsAnotherInstalledStandardTheme) {
    Tree t;
    // "Mine" is not installed either; hicolor comes back although no folder for it exists.
    EXPECT_EQ(icon_theme::fallbackTheme(t.env, "Mine"), "hicolor") << "none installed";
    t.install("breeze");
    t.install("Tango");
    EXPECT_EQ(icon_theme::fallbackTheme(t.env, "Mine"), "breeze");
    // breeze is installed and came first a line earlier, but now it is the chosen theme, so the
    // search goes on to Tango.
    EXPECT_EQ(icon_theme::fallbackTheme(t.env, "breeze"), "Tango") << "not the chosen theme itself";
}

// Each case puts one settings file into an otherwise empty tree, so the result can come from that
// file only. An expected nullopt means the contents were turned down, not that an error was
// raised.
TEST(IconTheme, SettingsFilesAreReadSafely) {
    struct Case {
        const char* label;
        std::string file;
        std::string contents;
        std::optional<std::string> theme;
    };
    // The noise is built with an explicit length of 7 because it starts with a zero byte, which
    // would otherwise end the string at once. The oversized file opens with a well-formed line for
    // "Big", so it is the size of the whole file (24 + 70000 bytes) that rules it out, not its
    // syntax.
    const Case cases[] = {
        {"gtk 2, quoted", "home/.gtkrc-2.0", "gtk-icon-theme-name=\"Old\"\n", "Old"},
        {"system gtk 4", "etc-xdg/gtk-4.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Sys\n", "Sys"},
        {"a path is not a theme name", "home/.config/gtk-3.0/settings.ini", "gtk-icon-theme-name=../../etc\n",
         std::nullopt},
        {"empty value", "home/.config/gtk-3.0/settings.ini", "gtk-icon-theme-name=\n", std::nullopt},
        {"binary noise", "home/.config/gtk-3.0/settings.ini", std::string("\0\xff=\n=\n\x01", 7), std::nullopt},
        {"too large to be settings", "home/.config/gtk-3.0/settings.ini",
         "gtk-icon-theme-name=Big\n" + std::string(70000, '#'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Tree t;
        writeFile(t.dir.path() / c.file, c.contents);
        EXPECT_EQ(icon_theme::configuredTheme(t.env), c.theme);
    }
}

namespace {
// A folder of a fixture theme: its path and the lines of its group.
struct Dir {
    // The fields are the lines of the group, joined by line breaks, and go into the index
    // unchanged under the path as the group's name.
    std::string path, fields;
    // Decides only which list names the folder, ScaledDirectories or Directories. It writes no
    // Scale line; the fields must carry that themselves.
    bool scaled = false;
};
// Builds the text of an index.theme. The lists and the groups are gathered in one pass, since the
// main group with its lists has to come before the groups of the folders.
std::string indexOf(const std::vector<Dir>& dirs, const std::string& inherits = {}) {
    std::string list, scaled, groups;
    for (const Dir& d : dirs) {
        (d.scaled ? scaled : list) += d.path + ",";
        // Every folder gets its group, whichever list it is in. With fixed48 this gives
        // "[48x48/apps]" followed by "Size=48" and "Type=Fixed".
        groups += "\n[" + d.path + "]\n" + d.fields + "\n";
    }
    // Inherits and ScaledDirectories are left out when empty, while Directories is always written.
    // Each path is followed by a comma, so a list that is not empty ends in an empty entry, which
    // the parser has to cope with.
    return "[Icon Theme]\nName=Fixture\n" + (inherits.empty() ? "" : "Inherits=" + inherits + "\n") +
           "Directories=" + list + "\n" + (scaled.empty() ? "" : "ScaledDirectories=" + scaled + "\n") + groups;
}
// Shared folders for the table below. The scalable one covers 8 to 512, so the SVG would suit each
// size the cases ask for.
const Dir fixed48{"48x48/apps", "Size=48\nType=Fixed"}, fixed64{"64x64/apps", "Size=64\nType=Fixed"},
    fixed96{"96x96/apps", "Size=96\nType=Fixed"}, fixed128{"128x128/apps", "Size=128\nType=Fixed"},
    fixed256{"256x256/apps", "Size=256\nType=Fixed"},
    svgDir{"scalable/apps", "Size=128\nMinSize=8\nMaxSize=512\nType=Scalable"};

// One folder of a theme. An empty index means that no index.theme is written, which lets a second
// entry of the same name add pictures in another search path.
struct FixtureTheme {
    std::string name, index;
    std::vector<std::string> files;  // relative to the theme's folder
    std::string where = "share/icons";
};
}  // namespace

// Themes are tried in order: the chosen one, those it inherits, then hicolor. The first that holds
// the icon in any form settles the matter, so an SVG in Mine gives no result even if Parent has a
// PNG of 128. Within that theme a PNG is returned only if it is large enough for the request.
TEST(IconTheme, APngAtLeastAsLargeAsTheIconComesBeforeTheScalablePicture) {
    struct Case {
        const char* label;
        std::vector<FixtureTheme> themes;  // "Mine" is the chosen one
        // The pixels are device pixels, with the ratio already counted in: a request of 96 at
        // scale 2 is met by a folder of Size=48 and Scale=2, since 48 * 2 = 96.
        int pixels, scale;
        std::string expected;  // under the fixture folder; empty: none (Qt's own choice stands)
    };
    // PNGs below, near and above the sizes asked for, plus the SVG; several cases differ only in
    // the size they request.
    const std::vector<std::string> all = {"48x48/apps/x.png", "64x64/apps/x.png", "128x128/apps/x.png",
                                          "256x256/apps/x.png", "scalable/apps/x.svg"};
    // The numbers sit on either side of a limit. For 96 pixels, a Threshold folder of 94 reaches
    // 94 + 2 = 96 and counts, but with a threshold of 1 it stops at 95. A scalable range of 64 to
    // 256 contains 96, so its distance is 0 and it beats the fixed 128, which is 32 away. With
    // MinSize=200 the distance grows to 104 and the fixed folder wins. Two folders of 96 pixels
    // each are told apart by their scale.
    const Case cases[] = {
        {"PNG 128 and SVG, at 96: the PNG",
         {{"Mine", indexOf({fixed48, fixed128, svgDir}), {"48x48/apps/x.png", "128x128/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, "share/icons/Mine/128x128/apps/x.png"},
        {"only PNG 48 and SVG, at 96: the SVG",
         {{"Mine", indexOf({fixed48, fixed128, svgDir}), {"48x48/apps/x.png", "scalable/apps/x.svg"}}}, 96, 1, ""},
        {"the closest of those large enough",
         {{"Mine", indexOf({fixed48, fixed64, fixed128, fixed256, svgDir}), all}}, 96, 1,
         "share/icons/Mine/128x128/apps/x.png"},
        {"exactly the size", {{"Mine", indexOf({fixed48, fixed64, fixed128, fixed256, svgDir}), all}}, 128, 1,
         "share/icons/Mine/128x128/apps/x.png"},
        {"larger than every PNG: the SVG", {{"Mine", indexOf({fixed48, fixed64, fixed128, fixed256, svgDir}), all}},
         300, 1, ""},
        {"a Threshold folder within its threshold",
         {{"Mine", indexOf({{"94x94/apps", "Size=94\nThreshold=2"}, svgDir}), {"94x94/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, "share/icons/Mine/94x94/apps/x.png"},
        {"a Threshold folder past its threshold",
         {{"Mine", indexOf({{"94x94/apps", "Size=94\nThreshold=1"}, svgDir}), {"94x94/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, ""},
        {"a scalable folder's PNG smaller than the icon, its range covering it",
         {{"Mine", indexOf({{"any/apps", "Size=32\nMinSize=16\nMaxSize=256\nType=Scalable"}, svgDir}),
           {"any/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, ""},
        {"a scalable PNG whose range covers the size comes before a fixed one further off",
         {{"Mine", indexOf({fixed128, {"big/apps", "Size=256\nMinSize=64\nMaxSize=256\nType=Scalable"}}),
           {"128x128/apps/x.png", "big/apps/x.png"}}},
         96, 1, "share/icons/Mine/big/apps/x.png"},
        {"... but not when its MinSize is further off",
         {{"Mine", indexOf({fixed128, {"big/apps", "Size=256\nMinSize=200\nMaxSize=256\nType=Scalable"}}),
           {"128x128/apps/x.png", "big/apps/x.png"}}},
         96, 1, "share/icons/Mine/128x128/apps/x.png"},
        {"a folder without a size is not one",
         {{"Mine", indexOf({{"128x128/apps", "Type=Fixed"}, svgDir}), {"128x128/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, ""},
        {"a folder the index does not list is not looked in",
         {{"Mine", indexOf({svgDir}), {"128x128/apps/x.png", "scalable/apps/x.svg"}}}, 96, 1, ""},
        {"the first theme that has the icon decides",
         {{"Mine", indexOf({svgDir}, "Parent"), {"scalable/apps/x.svg"}},
          {"Parent", indexOf({fixed128}), {"128x128/apps/x.png"}}},
         96, 1, ""},
        {"from an inherited theme",
         {{"Mine", indexOf({svgDir}, "Parent"), {"scalable/apps/other.svg"}},
          {"Parent", indexOf({fixed128, svgDir}), {"128x128/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, "share/icons/Parent/128x128/apps/x.png"},
        {"hicolor last, wherever Inherits names it",
         {{"Mine", indexOf({svgDir}, "hicolor,Parent"), {}},
          {"Parent", indexOf({fixed128}), {"128x128/apps/x.png"}},
          {"hicolor", indexOf({fixed128}), {"128x128/apps/x.png"}}},
         96, 1, "share/icons/Parent/128x128/apps/x.png"},
        {"hicolor when no other theme has it, themes inheriting each other",
         {{"Mine", indexOf({fixed128}, "Parent"), {}},
          {"Parent", indexOf({fixed128}, "Mine"), {}},
          {"hicolor", indexOf({fixed128}), {"128x128/apps/x.png"}}},
         96, 1, "share/icons/hicolor/128x128/apps/x.png"},
        {"at a device pixel ratio of 2, the scaled folder of the same pixels",
         {{"Mine", indexOf({fixed96, {"48x48@2/apps", "Size=48\nScale=2\nType=Fixed", true}, svgDir}),
           {"96x96/apps/x.png", "48x48@2/apps/x.png", "scalable/apps/x.svg"}}},
         96, 2, "share/icons/Mine/48x48@2/apps/x.png"},
        {"at a ratio of 1, the folder of scale 1",
         {{"Mine", indexOf({fixed96, {"48x48@2/apps", "Size=48\nScale=2\nType=Fixed", true}, svgDir}),
           {"96x96/apps/x.png", "48x48@2/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, "share/icons/Mine/96x96/apps/x.png"},
        {"a scaled folder counts by its pixels",
         {{"Mine", indexOf({{"64x64@2/apps", "Size=64\nScale=2\nType=Fixed", true}, svgDir}),
           {"64x64@2/apps/x.png", "scalable/apps/x.svg"}}},
         96, 1, "share/icons/Mine/64x64@2/apps/x.png"},
        {"a theme's folders in every search path",
         {{"Mine", indexOf({fixed128, svgDir}), {"scalable/apps/x.svg"}},
          {"Mine", "", {"128x128/apps/x.png"}, "home/.local/share/icons"}},
         96, 1, "home/.local/share/icons/Mine/128x128/apps/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Tree t;
        for (const FixtureTheme& theme : c.themes) {
            const fs::path root = t.dir.path() / theme.where / theme.name;
            // Skipped for the entry that only adds pictures; its folders are described by the
            // index in the other search path.
            if (!theme.index.empty()) writeFile(root / "index.theme", theme.index);
            fs::create_directories(root);
            // The contents are not a real image: the expected results rest on the index and the
            // file names alone.
            for (const std::string& file : theme.files) writeFile(root / file, "picture");
        }
        icon_theme::IconFinder finder(icon_theme::searchPaths(t.env));
        const auto found = finder.largerPng("Mine", "hicolor", "x", c.pixels, c.scale);
        // The path is made relative to the temporary root, whose name differs from run to run, and
        // no result becomes an empty string to match the table.
        EXPECT_EQ(found ? found->lexically_relative(t.dir.path()).string() : std::string(), c.expected);
    }
}

// Checks first what a valid index with awkward entries yields, then that damaged or oversized
// input gives few or no folders instead of an error.
TEST(IconTheme, ThemeIndexesAreReadWithinLimits) {
    using Type = icon_theme::IconDirectory::Type;
    // Windows line ends, spaces around keys and values, and repeated names are mixed in on
    // purpose. The folders that lead out of the theme have groups with a valid Size, so only their
    // paths can be the reason they are dropped; "missing" has no group and "nosize" has no Size.
    const auto one = icon_theme::parseThemeIndex(
        "# comment\r\n[Icon Theme]\r\nInherits = Parent, ../up, Parent,hicolor\r\n"
        "Directories = a, a, ../out, /abs, b/../../c, missing, nosize, d\r\nScaledDirectories=s@2\r\n"
        "[a]\r\n Size = 48 \r\n[nosize]\r\nType=Fixed\r\n[d]\r\nSize=64\r\nType=Scalable\r\nMinSize=16\r\nMaxSize=512\r\n"
        "Threshold=x\r\n[s@2]\r\nSize=32\r\nScale=2\r\nType=Fixed\r\n[../out]\r\nSize=1\r\n[/abs]\r\nSize=1\r\n"
        "[b/../../c]\r\nSize=1\r\n");
    // The repeated Parent is kept once and the entry with a path is dropped; the order of the rest
    // stays.
    EXPECT_EQ(one.inherits, (std::vector<std::string>{"Parent", "hicolor"}));
    ASSERT_EQ(one.directories.size(), 3u) << "each listed folder once; none out of the theme or without a size";
    EXPECT_EQ(one.directories[0].path, "a");
    EXPECT_EQ(one.directories[0].type, Type::threshold) << "the default type";
    // Only Size=48 was given for this folder, so both ends of its range fall back to that size,
    // the threshold to 2 and the scale to 1.
    EXPECT_EQ(one.directories[0].minSize, 48);
    EXPECT_EQ(one.directories[0].maxSize, 48);
    EXPECT_EQ(one.directories[0].threshold, 2);
    EXPECT_EQ(one.directories[0].scale, 1);
    EXPECT_EQ(one.directories[1].path, "d");
    EXPECT_EQ(one.directories[1].type, Type::scalable);
    EXPECT_EQ(one.directories[1].minSize, 16);
    EXPECT_EQ(one.directories[1].maxSize, 512);
    // Entries of ScaledDirectories follow those of Directories in the result.
    EXPECT_EQ(one.directories[2].path, "s@2");
    EXPECT_EQ(one.directories[2].scale, 2);

    struct Case {
        const char* label;
        std::string text;
        std::size_t directories;
    };
    // Ends inside the group of folder "a", so whatever a case appends becomes that folder's
    // fields.
    const std::string head = "[Icon Theme]\nDirectories=a\n[a]\n";
    // An array rather than a pointer, so that sizeof gives the full length past the zero bytes;
    // one is taken off for the terminator.
    const char noise[] = "\0[\xff]\n=\n[Icon Theme]\nDirectories=\0,\n[\0]\nSize=1\n";
    // The overlong line follows a valid "Size=8", so dropping just that line still leaves one
    // folder. The overlong file likewise holds a valid size, yet gives 0, because it is refused as
    // a whole.
    const Case cases[] = {
        {"a negative size", head + "Size=-48\n", 0},
        {"a size past the limit", head + "Size=99999999999\n", 0},
        {"a size with more after it", head + "Size=48px\n", 0},
        {"a scale of 0 is the default one", head + "Size=48\nScale=0\n", 1},
        {"a line over the limit is left out", head + "Size=8\nSize=" + std::string(icon_theme::maxIndexLine, '4') + "\n", 1},
        {"a file over the limit is not read", head + "Size=48\n" + std::string(icon_theme::maxIndexBytes, '#'), 0},
        {"a group never closed", "[Icon Theme\nDirectories=a\n[a\nSize=48\n", 0},
        {"binary noise", std::string(noise, sizeof noise - 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(icon_theme::parseThemeIndex(c.text).directories.size(), c.directories);
    }
    // Past the count of folders, the rest are left out.
    std::string many = "[Icon Theme]\nDirectories=";
    // Ten more names than allowed. This single line must itself stay within maxIndexLine, or it
    // would be left out and the count would be 0.
    for (std::size_t i = 0; i < icon_theme::maxIndexDirectories + 10; ++i) many += "d" + std::to_string(i) + ",";
    many += "\n";
    // The surplus folders get valid groups too, so that only the limit on the count can remove
    // them.
    for (std::size_t i = 0; i < icon_theme::maxIndexDirectories + 10; ++i)
        many += "[d" + std::to_string(i) + "]\nSize=16\n";
    EXPECT_EQ(icon_theme::parseThemeIndex(many).directories.size(), icon_theme::maxIndexDirectories);
}
