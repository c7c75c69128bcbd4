// The icon theme of desktop entries: the folders searched, the theme the
// desktop's settings name, and the fallbacks when it names none.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/linux/IconTheme.h"

using namespace testing_support;

namespace {
// A private home, data and configuration folder inside one temporary folder. The environment
// points only there, so the themes and settings of the machine running the tests don't influence
// the results.
struct Tree {
    TempDir dir;
    icon_theme::Environment env;
    Tree() {
        env.home = dir.path() / "home";
        env.dataDirs = (dir.path() / "share").string() + ":relative/ignored";
        env.configDirs = (dir.path() / "etc-xdg").string();
    }
    // Writes a minimal index.theme, enough for the theme to count as installed. `where` is an
    // icons folder relative to the temporary folder: "home/.icons" installs for the user, the
    // default for the system.
    void install(const std::string& theme, const std::string& where = "share/icons") {
        writeFile(dir.path() / where / theme / "index.theme", "[Icon Theme]\nName=" + theme + "\n");
    }
};
}  // namespace

TEST(IconTheme, SearchPathsFollowTheDataFolders) {
    Tree t;
    const auto paths = icon_theme::searchPaths(t.env);
    ASSERT_EQ(paths.size(), 3u) << "relative entries of XDG_DATA_DIRS are ignored";
    EXPECT_EQ(paths[0], *t.env.home / ".icons");
    EXPECT_EQ(paths[1], *t.env.home / ".local/share/icons");
    EXPECT_EQ(paths[2], t.dir.path() / "share/icons");
}

// The steps build on one another in one tree: most add a candidate that outranks the previous
// winner, so their order matters.
TEST(IconTheme, TheDesktopsThemeThenTheConfiguredOneThenAStandardOneThenHicolor) {
    Tree t;
    // With nothing installed at all the answer is still a name, never an empty one.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "hicolor");
    t.install("hicolor");
    t.install("breeze");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "breeze") << "a standard theme that is installed";
    t.install("Adwaita", "home/.icons");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "Adwaita") << "in the order of the standard themes";

    // Configured in GTK's settings, but not installed: not used.
    writeFile(*t.env.home / ".config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name = Mine\n");
    // configuredTheme only reports the name in the settings; chooseTheme is the one that checks
    // whether it is installed. That is why the two differ here until Mine is installed below.
    EXPECT_EQ(icon_theme::configuredTheme(t.env), "Mine");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "Adwaita");
    t.install("Mine", "home/.local/share/icons");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt), "Mine");

    // The X settings manager's theme comes before GTK's settings, when installed.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt, std::string("FromX")), "Mine") << "not installed";
    t.install("FromX");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt, std::string("FromX")), "FromX");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::string("hicolor"), std::string("FromX")), "FromX");
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::nullopt, std::string("../share/icons/FromX")), "Mine")
        << "a path is not a theme name";

    // The toolkit's own theme wins; its "hicolor" means it knows none.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::string("Desk"), std::string("FromX")), "Desk");
    // "hicolor" from the toolkit falls through to the next source, here GTK's settings. Any other
    // name is taken at once: Desk above was never installed.
    EXPECT_EQ(icon_theme::chooseTheme(t.env, std::string("hicolor")), "Mine");
}

TEST(IconTheme, TheFallbackIsAnotherInstalledStandardTheme) {
    Tree t;
    EXPECT_EQ(icon_theme::fallbackTheme(t.env, "Mine"), "hicolor") << "none installed";
    t.install("breeze");
    t.install("Tango");
    EXPECT_EQ(icon_theme::fallbackTheme(t.env, "Mine"), "breeze");
    // breeze comes before Tango, as the line above shows, but it is the theme to fall back from
    // and so is skipped.
    EXPECT_EQ(icon_theme::fallbackTheme(t.env, "breeze"), "Tango") << "not the chosen theme itself";
}

TEST(IconTheme, SettingsFilesAreReadSafely) {
    struct Case {
        const char* label;
        std::string file;
        std::string contents;
        std::optional<std::string> theme;
    };
    // The binary case passes its length of 7 because the text begins with a NUL and would
    // otherwise end up empty. The oversized case has a well-formed name in its first line, so it
    // is the 70,024 bytes in total that must rule it out.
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
        // A new tree per case, so that no settings file of an earlier case can supply the name.
        Tree t;
        writeFile(t.dir.path() / c.file, c.contents);
        EXPECT_EQ(icon_theme::configuredTheme(t.env), c.theme);
    }
}
