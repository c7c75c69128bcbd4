// The status menu's model and every command's effect on the store, the
// settings, the login item and the web links; the main menu's key
// equivalents; the autostart entry on disk.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <algorithm>

#include "MemoryLog.h"
#include "StoreSeed.h"
#include "TestSupport.h"
#include "model/DesktopLaunch.h"
#include "formats/DesktopEntry.h"
#include "formats/base/Files.h"
#include "platform/SystemLog.h"
#include "platform/linux/AutostartLoginItem.h"
#include "app/Menus.h"
#include "formats/base/Translations.h"
#include "platform/Workspace.h"

using namespace testing_support;
using menus::Command;

namespace {

// Drives the menu model, its commands and the autostart entry with no desktop behind them.
// MenusTest gives MenuCommands recording fakes for the host, the login item, the web links and the
// Dock's settings, next to a store that scans two bundles. A test calls make(), looks an item up
// by its title, performs it and reads the effect from the fakes, the store or the settings. A
// built menu is a snapshot, so tests build it again to see a change. The AutostartEntry tests use
// AutostartLoginItem itself in temporary folders and read its entry back with the program's own
// parsers.
struct RecordingHost : menus::MenuHost {
    // Index into the alert's buttons. In the reset alert 1 is キャンセル, so a test that sets nothing
    // declines.
    int alertAnswer = 1;
    std::vector<menus::Alert> alerts;
    // calls holds show, hide, hideApplication and quit in the order they came. Errors, alerts and
    // Dock icon changes have lists of their own, so a test can compare calls exactly without
    // listing those.
    std::vector<std::string> errors, calls;
    std::vector<bool> dockIcon;
    // Set by the test; showLauncher and hideLauncher do not change it.
    bool fullyShown = false;
    void showLauncher() override { calls.push_back("show"); }
    void hideLauncher() override { calls.push_back("hide"); }
    int runAlert(const menus::Alert& a) override {
        alerts.push_back(a);
        return alertAnswer;
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    void applyDockIcon(bool shown) override { dockIcon.push_back(shown); }
    bool launcherFullyShown() const override { return fullyShown; }
    void hideApplication() override { calls.push_back("hideApplication"); }
    void quit() override { calls.push_back("quit"); }
};

struct FakeLoginItem : LoginItem {
    bool on = false;
    std::optional<std::string> failure;
    bool enabled() const override { return on; }
    // Success is nullopt and a failure is its text. A set failure returns before on is touched, so
    // enabled() still gives the old state, as for a real item that could not be switched.
    std::optional<std::string> setEnabled(bool value) override {
        if (failure) return failure;
        on = value;
        return std::nullopt;
    }
};

struct UrlWorkspace : FakeWorkspace {
    std::vector<std::string> urls;
    void openURL(const std::string& url) override { urls.push_back(url); }
};

// commands is declared last so that it is destroyed first: it refers to the fakes above it and to
// the store. The store belongs to the StoreFixture base, which is destroyed after the members.
struct MenusTest : ::testing::Test, StoreFixture {
    UrlWorkspace links;
    RecordingHost host;
    FakeLoginItem login;
    // Stands for the Dock's own settings; defaults holds the settings of the application under
    // test.
    MemoryDefaults dock;
    // Read inside the callback given to MenuCommands, so a test can change it after make() and the
    // next built menu follows.
    bool dockAvailable = true;
    std::unique_ptr<menus::MenuCommands> commands;

    // The bundles must be on disk before make(), whose load and reload bring them into the store.
    MenusTest() {
        makeBundle(dir / "apps", "Alpha");
        makeBundle(dir / "apps", "Beta");
        roots = {ScanRoot{(dir / "apps").string(), 1}};
    }
    // Hides the base's make() and calls it first, because *store is needed for the environment. It
    // must run before find() or choose(), which go through commands.
    menus::MenuCommands& make(std::optional<std::string> version = "1.2", std::optional<std::string> build = "34") {
        StoreFixture::make();
        store->load();
        store->reload();
        commands = std::make_unique<menus::MenuCommands>(menus::MenuCommands::Environment{
            *store, defaults, links, login, host, [this]() -> const Defaults* { return dockAvailable ? &dock : nullptr; },
            version, build});
        return *commands;
    }
    // Searches the top level of a freshly built menu that includes the quit item; submenu entries
    // are reached through the result's submenu. A title that is not there records a failure and
    // returns an empty item, and the test goes on.
    menus::MenuItem find(const std::string& title) const {
        // The loop's reference to items keeps the temporary menu alive until the loop ends. The
        // match is returned as a copy because the menu does not outlive this function.
        for (const auto& i : commands->buildMenu(true).items)
            if (i.title == title) return i;
        ADD_FAILURE() << "no item " << title;
        return {};
    }
    // Builds the menu again for each choice, so the item performed reflects the state at that
    // moment. Tests that need an altered item call perform() directly.
    void choose(const std::string& title) { commands->perform(find(title)); }
    std::string alphaPath() const { return (dir / "apps" / "Alpha.app").string(); }
};

// A separator becomes "-", so comparing two lists checks where the separators stand as well as the
// titles.
std::vector<std::string> titles(const std::vector<menus::MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.separator ? "-" : i.title);
    return out;
}

TEST_F(MenusTest, StatusMenuTitlesOrderKeysAndSubmenus) {
    auto& m = make();
    bool held = false;
    // Asked at each build: changing held between two builds is enough to make the key appear.
    m.hotKeyHeld = [&] { return held; };
    // Alt+Space beside the first item only while the key is Tilora's.
    EXPECT_EQ(m.buildMenu(true).items[0].key, menus::KeyEquivalent{});
    held = true;
    const auto full = m.buildMenu(true).items;
    // The numbers used below and in other tests are positions in this list: 6 is the hot corner
    // submenu, 11 the other applications and 12 the version line. A new item shifts them.
    const std::vector<std::string> expected = {
        "Tilora を開く", "-", "アプリを読み込み直す", "隠したアプリを元に戻す", "並びを最初の状態に戻す…", "-",
        "ホットコーナー", "お気に入りの★を表示", "Dock にアイコンを表示", "ログイン時に起動", "-", "ほかのアプリ",
        "バージョン 1.2 (34)", "アップデートの確認・ほかのアプリはこちら", "-", "Tilora を終了"};
    EXPECT_EQ(titles(full), expected);
    // The Dock menu: the same without the closing separator and quit item.
    EXPECT_EQ(titles(m.buildMenu(false).items), std::vector<std::string>(expected.begin(), expected.end() - 2));

    EXPECT_EQ(full[0].key, (menus::KeyEquivalent{" ", false, true}));
    EXPECT_EQ(full[0].action, Command::showLauncher);
    EXPECT_EQ(full.back().key, (menus::KeyEquivalent{"q", true, false}));
    EXPECT_EQ(full.back().action, Command::quit);
    EXPECT_TRUE(full[6].hasSubmenu);
    EXPECT_EQ(titles(full[6].submenu), (std::vector<std::string>{"使わない", "左上", "右上", "左下", "右下"}));
    // represented carries the value that goes into the hotCorner setting, so these five strings
    // must stay as they are even when the titles change.
    std::vector<std::string> raws;
    for (const auto& c : full[6].submenu) raws.push_back(c.represented);
    EXPECT_EQ(raws, (std::vector<std::string>{"off", "topLeft", "topRight", "bottomLeft", "bottomRight"}));
    ASSERT_TRUE(full[11].hasSubmenu);
    ASSERT_FALSE(full[11].submenu.empty());
    EXPECT_EQ(full[11].submenu[0].title, "Orvale — 以前のアプリケーションランチャー");
    // The version line is there to be read, so it is disabled and has no command.
    EXPECT_FALSE(full[12].enabled);
    EXPECT_EQ(full[12].action, Command::none);
}

TEST_F(MenusTest, VersionLineWritesMissingValuesAsQuestionMarks) {
    EXPECT_EQ(menus::versionLine("1.2", "34"), "バージョン 1.2 (34)");
    // Each part falls back by itself: a missing version leaves the build number in place, and the
    // other way round.
    EXPECT_EQ(menus::versionLine(std::nullopt, "34"), "バージョン ? (34)");
    EXPECT_EQ(menus::versionLine("0.1.0", std::nullopt), "バージョン 0.1.0 (?)");
    auto& m = make(std::nullopt, std::nullopt);
    EXPECT_EQ(m.buildMenu(true).items[12].title, "バージョン ? (?)");
}

TEST_F(MenusTest, TheVersionLineIsOneTextOfTheTable) {
    // The key is the whole pattern with its %1 and %2, so the text is looked up before the values
    // are put in. That lets a translation place the numbers where its language wants them.
    translations::use({{"バージョン %1 (%2)", "Version %1 (%2)"}});
    // The table is shared by the whole process. A destructor clears it even if the test leaves
    // early, so later tests find the Japanese titles again.
    struct Restore {
        ~Restore() { translations::use({}); }
    } restore;
    EXPECT_EQ(menus::versionLine("1.2", "34"), "Version 1.2 (34)");
    auto& m = make("0.1.0", "218");
    EXPECT_EQ(m.buildMenu(true).items[12].title, "Version 0.1.0 (218)");
}

TEST(Menus, TheBuildGivesItsVersionAndBuildNumber) {
    // The built program's line never has a question mark.
    ASSERT_TRUE(menus::builtVersion() && menus::builtNumber());
    // MatchesRegex must match the whole text: a version of three numbers and a build number of
    // digits, with nothing before or after.
    EXPECT_THAT(menus::versionLine(menus::builtVersion(), menus::builtNumber()),
                testing::MatchesRegex("バージョン [0-9]+\\.[0-9]+\\.[0-9]+ \\([0-9]+\\)"));
}

TEST_F(MenusTest, WithoutADockItsIconItemIsNotOffered) {
    make();
    // The closing false is what says there is no Dock. make() leaves that member at its default,
    // with which the icon item is offered.
    auto env = menus::MenuCommands::Environment{*store, defaults, links, login, host, nullptr, "1.2", "34", false};
    menus::MenuCommands noDock(env);
    for (bool quit : {true, false}) {
        auto items = titles(noDock.buildMenu(quit).items);
        EXPECT_EQ(std::count(items.begin(), items.end(), "Dock にアイコンを表示"), 0);
        EXPECT_EQ(std::count(items.begin(), items.end(), "ログイン時に起動"), 1);
        // One fewer than the fixture's menu, so no other item or separator went with it, whether
        // or not the quit item is included.
        EXPECT_EQ(items.size(), titles(commands->buildMenu(quit).items).size() - 1);
    }
}

TEST_F(MenusTest, UnhideIsAvailableOnlyWithHiddenAppsAndSavesTheLayout) {
    make();
    auto unhide = find("隠したアプリを元に戻す");
    EXPECT_FALSE(unhide.enabled);
    // A disabled item carries no command, so performing it anyway has nothing to run.
    EXPECT_EQ(unhide.action, Command::none);

    store_seed::hidden(*store, std::set<std::string>{alphaPath()});
    // Removed so that the file found after the command can only have been written by it.
    fs::remove(*layoutFile);
    // The earlier copy was built before there was a hidden application and would still be
    // disabled.
    unhide = find("隠したアプリを元に戻す");
    EXPECT_TRUE(unhide.enabled);
    commands->perform(unhide);
    EXPECT_TRUE(store->hidden().empty());
    EXPECT_TRUE(fs::exists(*layoutFile));
    EXPECT_FALSE(find("隠したアプリを元に戻す").enabled);
}

TEST_F(MenusTest, ReloadPicksUpANewApplication) {
    make();
    makeBundle(dir / "apps", "Gamma");
    // The bundle is on disk but the store still holds the last scan; it is the command that looks
    // again.
    EXPECT_FALSE(store->apps().contains((dir / "apps" / "Gamma.app").string()));
    choose("アプリを読み込み直す");
    EXPECT_TRUE(store->apps().contains((dir / "apps" / "Gamma.app").string()));
}

TEST_F(MenusTest, ResetAsksFirstAndOnlyTheFirstButtonResets) {
    make();
    store_seed::favorites(*store, std::vector<std::string>{itemkey::forApp(alphaPath())});
    // An arrangement with Beta alone differs from the initial one, so both a kept and a reset
    // layout can be told apart.
    const auto arranged = std::vector<LaunchItem>{LaunchItem::app((dir / "apps" / "Beta.app").string())};
    store_seed::items(*store, arranged);
    host.alertAnswer = 1;  // キャンセル
    choose("並びを最初の状態に戻す…");
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0].message, "並びを最初の状態に戻しますか？");
    EXPECT_EQ(host.alerts[0].informative, "作ったフォルダと並べ替えはなくなります。アプリそのものは消えません。");
    EXPECT_EQ(host.alerts[0].buttons, (std::vector<std::string>{"戻す", "キャンセル"}));
    // The answer was 1, キャンセル, so the arrangement must be untouched even though the command ran.
    EXPECT_EQ(store->items(), arranged);

    host.alertAnswer = 0;  // 戻す
    choose("並びを最初の状態に戻す…");
    // Alpha is back beside Beta: a reset lays out the scanned applications again.
    EXPECT_EQ(store->items().size(), 2u);
    // The favourite was set before the reset and outlives it.
    EXPECT_EQ(store->favorites(), std::vector<std::string>{itemkey::forApp(alphaPath())});
}

TEST_F(MenusTest, OverlapNoteFollowsTheDocksOwnCorners) {
    // Top left is 2, top right 1, bottom right the text "13", and bottom left is not set. The note
    // is expected for 2 and for "13", so a number stored as text counts, while 1 and a missing
    // value give no overlap.
    dock.values = {{"wvous-tl-corner", DefaultsValue(std::int64_t{2})},
                   {"wvous-tr-corner", DefaultsValue(std::int64_t{1})},
                   {"wvous-br-corner", DefaultsValue(std::string("13"))}};
    make();
    const std::string note = "（macOS のホットコーナーと重なっています）";
    EXPECT_EQ(titles(find("ホットコーナー").submenu),
              (std::vector<std::string>{"使わない", "左上" + note, "右上", "左下", "右下" + note}));
    // Without the Dock's settings no title has the note.
    dockAvailable = false;
    // The same commands object is asked again; the callback now returns null, and the titles must
    // come out plain instead of failing.
    EXPECT_EQ(titles(find("ホットコーナー").submenu),
              (std::vector<std::string>{"使わない", "左上", "右上", "左下", "右下"}));
}

TEST_F(MenusTest, ChoosingACornerWritesItThenTellsTheWatcher) {
    defaults.values["hotCorner"] = std::string("topRight");
    auto& m = make();
    // Collects each checked entry and not just the first, so two check marks at once would show up
    // in the comparison.
    auto checkedCorners = [&] {
        std::vector<std::string> out;
        for (const auto& c : find("ホットコーナー").submenu)
            if (c.checked) out.push_back(c.represented);
        return out;
    };
    // No watcher: no check marks, and choosing changes nothing.
    EXPECT_TRUE(checkedCorners().empty());
    // Entry 1 is topLeft. With no hotCornerChosen set the command must leave topRight in the
    // settings, since a corner that nobody watches would be a false promise.
    m.perform(find("ホットコーナー").submenu[1]);
    EXPECT_EQ(defaults.values["hotCorner"], DefaultsValue(std::string("topRight")));

    std::vector<std::string> told;
    // The check runs inside the callback because it is about order: a watcher that reads the
    // setting when told must find the new value there.
    m.hotCornerChosen = [&](std::string raw) {
        // The setting is already written when the watcher hears of it.
        EXPECT_EQ(defaults.values["hotCorner"], DefaultsValue(raw));
        told.push_back(raw);
    };
    EXPECT_EQ(checkedCorners(), std::vector<std::string>{"topRight"});
    // Entry 3 is bottomLeft, after off, topLeft and topRight.
    m.perform(find("ホットコーナー").submenu[3]);
    EXPECT_EQ(checkedCorners(), std::vector<std::string>{"bottomLeft"});
    // The corner already chosen: written again, and the watcher restarts.
    const int writes = defaults.writes;
    m.perform(find("ホットコーナー").submenu[3]);
    EXPECT_EQ(defaults.writes, writes + 1);
    EXPECT_EQ(told, (std::vector<std::string>{"bottomLeft", "bottomLeft"}));
    // Not a corner: nothing.
    menus::MenuItem bogus = find("ホットコーナー").submenu[0];
    // The item keeps its action and differs only in its value, so this reaches the check of the
    // value itself. The setting stays at bottomLeft and the watcher is not told.
    bogus.represented = "middle";
    m.perform(bogus);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(defaults.values["hotCorner"], DefaultsValue(std::string("bottomLeft")));

    // Where no corner can be watched: every corner disabled and unchecked, a
    // line saying why, and choosing one writes nothing.
    m.hotCornerUnavailable = true;
    const std::vector<menus::MenuItem> corners = find("ホットコーナー").submenu;
    // Guards the size() - 2 below: the sizes are unsigned and would wrap round on a shorter list.
    ASSERT_GE(corners.size(), 3u);
    // Leaves out the last two entries, the separator and the line with the reason. Written as i +
    // 2 so that nothing is subtracted from an unsigned size.
    for (std::size_t i = 0; i + 2 < corners.size(); ++i) {
        EXPECT_FALSE(corners[i].enabled) << corners[i].title;
        EXPECT_FALSE(corners[i].checked) << corners[i].title;
    }
    EXPECT_TRUE(corners[corners.size() - 2].separator);
    EXPECT_FALSE(corners.back().enabled);
    // Looks for one word of the reason, so the rest of the sentence can be reworded.
    EXPECT_NE(corners.back().title.find("Wayland"), std::string::npos);
    const int before = defaults.writes;
    // perform() is called with a disabled corner on purpose: the command itself must refuse,
    // without relying on the menu to block the click.
    m.perform(corners[1]);
    EXPECT_EQ(defaults.writes, before);
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(MenusTest, FavouriteBadgeTogglesTheStoreAndItsSetting) {
    make();
    // The test has stored nothing for the badge, so this is its default.
    EXPECT_TRUE(find("お気に入りの★を表示").checked);
    choose("お気に入りの★を表示");
    EXPECT_FALSE(store->showFavoriteBadge());
    // The store and the saved setting are checked separately, because the command has to change
    // both.
    EXPECT_EQ(defaults.values["showFavoriteBadge"], DefaultsValue(false));
    EXPECT_FALSE(find("お気に入りの★を表示").checked);
}

TEST_F(MenusTest, DockIconWritesTheNewStateAndHidesTheAppWhenTurnedOnWhileHidden) {
    defaults.values["showInDock"] = std::string("no");  // not a Boolean: shown
    make();
    EXPECT_TRUE(find("Dock にアイコンを表示").checked);
    choose("Dock にアイコンを表示");
    EXPECT_EQ(defaults.values["showInDock"], DefaultsValue(false));
    EXPECT_FALSE(find("Dock にアイコンを表示").checked);
    // Switching the icon off does not hide the application; that belongs to switching it on.
    EXPECT_TRUE(host.calls.empty());

    choose("Dock にアイコンを表示");  // on, launcher hidden
    EXPECT_EQ(defaults.values["showInDock"], DefaultsValue(true));
    EXPECT_EQ(host.calls, std::vector<std::string>{"hideApplication"});
    choose("Dock にアイコンを表示");
    // Set while the icon is off, so the next choice switches it on with the launcher in front.
    host.fullyShown = true;
    choose("Dock にアイコンを表示");  // on, launcher shown: stays in front
    EXPECT_EQ(host.calls, std::vector<std::string>{"hideApplication"});
    // Four choices, four calls: the host hears of each change, whether or not the application is
    // hidden with it.
    EXPECT_EQ(host.dockIcon, (std::vector<bool>{false, true, false, true}));
}

TEST_F(MenusTest, LoginItemCheckMarkFollowsTheItemAndAFailureIsShown) {
    make();
    EXPECT_FALSE(find("ログイン時に起動").checked);
    choose("ログイン時に起動");
    EXPECT_TRUE(login.on);
    EXPECT_TRUE(find("ログイン時に起動").checked);
    // From here on the fake refuses each change and stays on.
    login.failure = "autostart: Permission denied";
    choose("ログイン時に起動");
    EXPECT_EQ(host.errors, std::vector<std::string>{"autostart: Permission denied"});
    // The choice asked for off and failed, so the mark must come from the item's real state and
    // not from what was asked.
    EXPECT_TRUE(find("ログイン時に起動").checked);
}

TEST_F(MenusTest, WebLinksCarryTheQueryAndShowAndQuitReachTheHost) {
    make();
    choose("アップデートの確認・ほかのアプリはこちら");
    commands->perform(find("ほかのアプリ").submenu[0]);
    menus::MenuItem empty = find("ほかのアプリ").submenu[0];
    // An entry without an address must open nothing; the list below has two addresses and no
    // third, empty one.
    empty.represented.clear();
    commands->perform(empty);
    EXPECT_EQ(links.urls, (std::vector<std::string>{"https://tilora.example/?utm_source=tilora&utm_medium=app",
                                                    "https://tilora.example/orvale/?utm_source=tilora&utm_medium=app"}));
    choose("Tilora を開く");
    choose("Tilora を終了");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show", "quit"}));
}

TEST(MainMenu, KeyEquivalentsWithCtrl) {
    // Modifiers must match exactly: Ctrl+Q quits, but Q alone, Ctrl+Alt+Q and Ctrl+Shift+Z give
    // none, as does Ctrl+K, which has no command.
    struct Case {
        std::string key;
        bool command, option, shift;
        Command expected;
    } cases[] = {
        {"w", true, false, false, Command::hideLauncher}, {"h", true, false, false, Command::hideApplication},
        {"q", true, false, false, Command::quit},         {"z", true, false, false, Command::undo},
        {"x", true, false, false, Command::cut},          {"c", true, false, false, Command::copy},
        {"v", true, false, false, Command::paste},        {"a", true, false, false, Command::selectAll},
        {"w", false, false, false, Command::none},        {"q", true, true, false, Command::none},
        {"z", true, false, true, Command::none},          {"k", true, false, false, Command::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menus::mainMenuCommand(c.key, c.command, c.option, c.shift), c.expected) << c.key;
    const auto bar = menus::mainMenu();
    // Stops the test here if a menu is missing, since the lines below index up to 2.
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(titles(bar[0].items), (std::vector<std::string>{"Tilora について", "-", "Tilora を隠す", "Tilora を終了"}));
    EXPECT_EQ(bar[1].title, "編集");
    EXPECT_EQ(titles(bar[1].items),
              (std::vector<std::string>{"取り消す", "-", "カット", "コピー", "ペースト", "すべてを選択"}));
    EXPECT_EQ(bar[2].title, "ウインドウ");
    EXPECT_EQ(titles(bar[2].items), std::vector<std::string>{"閉じる"});
}

TEST(AutostartEntry, WrittenRemovedAndRunsTheProgramInTheBackground) {
    TempDir dir;
    // A path that needs quoting, escaping and a doubled percent sign.
    const fs::path program = dir / "my apps/Ti\"lo$ra `100%` \\x";
    writeFile(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    AutostartLoginItem item(dir / "config", program.string());
    EXPECT_FALSE(item.enabled());
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(item.entryFile(), dir / "config/autostart/tilora.desktop");
    // The entry is read back by the code that launches desktop entries, so quoting and escaping
    // are checked by their result: the odd path has to come out as one argument, unchanged.
    auto command = desktop_launch::programFor(item.entryFile().string());
    // The streamed std::get runs only when the check fails. The variant then holds the reason as a
    // string; on success the same call would throw.
    ASSERT_TRUE(std::holds_alternative<ProgramStart>(command)) << std::get<std::string>(command);
    EXPECT_EQ(std::get<ProgramStart>(command).argv,
              (std::vector<std::string>{program.string(), "--background"}));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "config/autostart"), fs::directory_iterator()), 1);
    // Session managers show its icon: the one installed as "tilora" in the hicolor theme.
    auto text = files::readWhole(item.entryFile(), desktop::maxEntryBytes);
    auto entry = desktop::parse(text.data);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string("Icon"), "tilora");

    // Switching off deletes the entry instead of marking it hidden.
    ASSERT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(item.enabled());
    EXPECT_FALSE(fs::exists(item.entryFile()));
    EXPECT_EQ(item.setEnabled(false), std::nullopt);  // already gone
}

// A program whose path is not UTF-8 cannot be named in a desktop entry
// (UTF-8 text): the login item is refused with its reason, nothing written.
TEST(AutostartEntry, AProgramPathThatIsNotUtf8IsRefused) {
    TempDir dir;
    // Three ways not to be UTF-8: a lone E9 with no continuation bytes, the surrogate U+D800
    // written as ED A0 80, and C0 AF, an overlong form of the slash. The last two look like
    // sequences, so checking only the lead and continuation bits would let them through.
    for (const std::string folder : {"caf\xe9", "surrogate\xED\xA0\x80", "overlong\xC0\xAF"}) {
        const fs::path program = dir / folder / "tilora";
        // The program exists and can be run, so the refusal can only be about its path.
        writeFile(program, "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_all);
        AutostartLoginItem item(dir / "config", program.string());
        const auto error = item.setEnabled(true);
        ASSERT_TRUE(error.has_value()) << folder;
        EXPECT_TRUE(error->starts_with("起動するプログラムのパスが使えません")) << *error;
        EXPECT_FALSE(fs::exists(item.entryFile())) << folder;
    }
}

// The launcher runs from libexec/tilora/, started by the tilora command: a
// session starts the command, which hands over to a running launcher.
TEST(AutostartEntry, StartsTheCommandForTheLauncherItStarts) {
    TempDir dir;
    // The two places belong together: from prefix/libexec/tilora/tilora the command is looked for
    // at prefix/bin/tilora.
    const fs::path launcher = dir / "prefix/libexec/tilora/tilora", command = dir / "prefix/bin/tilora";
    writeFile(launcher, "#!/bin/sh\n");
    fs::permissions(launcher, fs::perms::owner_all);
    EXPECT_EQ(AutostartLoginItem::commandFor(launcher.string()), launcher.string()) << "no command beside it";
    writeFile(command, "#!/bin/sh\n");
    // permissions() replaces the mode, so the command is now readable but not executable, and the
    // launcher's own path has to be used.
    fs::permissions(command, fs::perms::owner_read);
    EXPECT_EQ(AutostartLoginItem::commandFor(launcher.string()), launcher.string()) << "a command it cannot run";
    fs::permissions(command, fs::perms::owner_all);
    EXPECT_EQ(AutostartLoginItem::commandFor(launcher.string()), command.string());
    // None of these has the form libexec/tilora/tilora, so each comes back as given. The last two
    // differ from it in one part, the folder or the file name.
    for (const char* other : {"/usr/bin/tilora", "/opt/libexec/other/tilora", "/opt/libexec/tilora/other"})
        EXPECT_EQ(AutostartLoginItem::commandFor(other), other);

    // The item is given the launcher's path and finds the command itself; the entry must name the
    // command.
    AutostartLoginItem item(dir / "config", launcher.string());
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    auto entry = desktop_launch::programFor(item.entryFile().string());
    ASSERT_TRUE(std::holds_alternative<ProgramStart>(entry)) << std::get<std::string>(entry);
    EXPECT_EQ(std::get<ProgramStart>(entry).argv,
              (std::vector<std::string>{command.string(), "--background"}));
}

// The entry names the command of the prefix it runs from, with TryExec; one
// written from a build tree says so in the log.
TEST(AutostartEntry, NamesTheRunningPrefixsCommandAndTellsOfABuildFolder) {
    // Both rounds build the same prefix; the second adds CMakeCache.txt, which is what marks it as
    // a build tree.
    for (bool buildTree : {false, true}) {
        TempDir dir;
        const fs::path launcher = dir / "prefix/libexec/tilora/tilora", command = dir / "prefix/bin/tilora";
        for (const fs::path& p : {launcher, command}) {
            writeFile(p, "#!/bin/sh\n");
            fs::permissions(p, fs::perms::owner_all);
        }
        if (buildTree) writeFile(dir / "prefix/CMakeCache.txt", "");
        // The marker lies in prefix and the question is about prefix/bin/tilora, so the folders
        // above the program are looked at too.
        EXPECT_EQ(AutostartLoginItem::inBuildTree(command.string()), buildTree);
        MemoryLog log;
        AutostartLoginItem item(dir / "config", launcher.string(), &log);
        // A build tree does not stop the entry from being written; it adds a line to the log.
        ASSERT_EQ(item.setEnabled(true), std::nullopt);
        auto entry = desktop::parse(readFile(item.entryFile()));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->string("TryExec"), command.string());
        // An ASSERT, since lines[0] is read next and exists only in the build tree round.
        ASSERT_EQ(log.lines.size(), buildTree ? 1u : 0u);
        if (buildTree) EXPECT_NE(log.lines[0].find(command.string()), std::string::npos) << log.lines[0];
    }
}

// At a start, an entry whose program is gone is written again for the running
// program (or removed when that cannot be used), with one log line; anything
// else stays as it is.
TEST(AutostartEntry, AnEntryWhoseProgramIsGoneIsMendedAtTheNextStart) {
    using M = AutostartLoginItem::Mending;
    struct Case {
        const char* what;
        std::string entry;  // empty: no entry
        bool runningUsable;  // else the running program's path is relative
        M expected;
    };
    const std::string gone = "[Desktop Entry]\nType=Application\nName=Tilora\nExec=/gone/build/bin/tilora --background\n";
    // Either program decides: in the third row Exec is there but TryExec is gone, and the entry is
    // rewritten. A bare name such as tilora is left alone. So is a hidden entry whose program is
    // gone, because mending it would switch the login item on again.
    const std::vector<Case> cases = {
        {"no entry", "", true, M::none},
        {"program gone", gone, true, M::rewritten},
        {"TryExec gone", "[Desktop Entry]\nType=Application\nExec=/bin/sh\nTryExec=/gone/tilora\n", true,
         M::rewritten},
        {"program there", "[Desktop Entry]\nType=Application\nExec=/bin/sh --background\n", true, M::none},
        {"found through PATH", "[Desktop Entry]\nType=Application\nExec=tilora --background\n", true,
         M::none},
        {"hidden", gone + "Hidden=true\n", true, M::none},
        {"running program unusable", gone, false, M::removed},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path installed = dir / "usr/bin/tilora";
        writeFile(installed, "#!/bin/sh\n");
        fs::permissions(installed, fs::perms::owner_all);
        // A bare name is a relative path, which cannot be written into an entry, so the dead entry
        // can only be removed.
        const std::string running = c.runningUsable ? installed.string() : "tilora";
        MemoryLog log;
        AutostartLoginItem item(dir / "config", running, &log);
        if (!c.entry.empty()) writeFile(item.entryFile(), c.entry);
        EXPECT_EQ(item.mend(), c.expected) << c.what;
        // One line for a rewritten or removed entry and none for one left as it was.
        EXPECT_EQ(log.lines.size(), c.expected == M::none ? 0u : 1u) << c.what;
        if (c.expected == M::rewritten) {
            auto entry = desktop::parse(readFile(item.entryFile()));
            ASSERT_TRUE(entry) << c.what;
            // The new entry names the running program. That path exists, so a second mend() finds
            // nothing to do, which keeps starts from rewriting the file and logging again and
            // again.
            EXPECT_EQ(entry->string("TryExec"), running) << c.what;
            EXPECT_EQ(item.mend(), M::none) << c.what << ": mended once";
        }
        if (c.expected == M::removed) EXPECT_FALSE(fs::exists(item.entryFile())) << c.what;
        // Compared as a whole, so an entry that needs no mending is not even reformatted.
        if (c.expected == M::none && !c.entry.empty()) EXPECT_EQ(readFile(item.entryFile()), c.entry) << c.what;
    }
}

TEST(AutostartEntry, WhatIsOnDiskDecidesAndFailuresAreReported) {
    TempDir dir;
    AutostartLoginItem item(dir.path(), "/usr/bin/tilora");
    // A hidden entry does not start; a damaged one is kept beside when replaced.
    writeFile(item.entryFile(), "[Desktop Entry]\nType=Application\nExec=tilora\nHidden=true\n");
    EXPECT_FALSE(item.enabled());
    // The length is given because a plain literal would end at the zero byte: garbage is 7
    // characters, and the zero and FF make 9.
    writeFile(item.entryFile(), std::string("garbage\0\xff", 9));
    EXPECT_FALSE(item.enabled());
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.enabled());
    // Two files: the new entry and the damaged one, kept under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "autostart"), fs::directory_iterator()), 2);

    // The autostart folder is a file: both directions fail with a text.
    TempDir other;
    writeFile(other / "autostart", "not a folder");
    AutostartLoginItem blocked(other.path(), "/usr/bin/tilora");
    auto error = blocked.setEnabled(true);
    ASSERT_TRUE(error.has_value());
    // The text has to name the place that failed, since the menu shows it to the user as it is.
    EXPECT_NE(error->find("autostart"), std::string::npos);
    EXPECT_FALSE(blocked.enabled());
    // The entry's place is a folder: removing fails.
    TempDir third;
    // An empty folder is something a plain filesystem remove would delete without an error. The
    // checks below ask for a failure and for the folder to be left in place.
    fs::create_directories(third / "autostart/tilora.desktop");
    AutostartLoginItem folder(third.path(), "/usr/bin/tilora");
    EXPECT_TRUE(folder.setEnabled(false).has_value());
    EXPECT_TRUE(fs::is_directory(third / "autostart/tilora.desktop"));
    // A relative program path is refused.
    EXPECT_TRUE(AutostartLoginItem(dir.path(), "tilora").setEnabled(true).has_value());
}

}  // namespace
