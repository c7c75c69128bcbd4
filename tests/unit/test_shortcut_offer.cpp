// The offer of Alt+Space in the desktop's settings: the notice that asks, the
// tray's dialog, what a yes, a no and the user's own shortcut leave in the
// settings; GNOME's, Cinnamon's and MATE's keys written through the real
// gsettings command on a private keyfile store.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "MemoryLog.h"
#include "TestSupport.h"
#include "app/Menus.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "platform/linux/DesktopShortcutCinnamon.h"
#include "platform/linux/DesktopShortcutGnome.h"
#include "platform/linux/DesktopShortcutMate.h"
#include "platform/linux/GSettings.h"
#include "platform/linux/RunCommand.h"
#include "summoning/RefusalNotice.h"
#include "summoning/ShortcutOffer.h"

namespace {

// The desktop's settings: who holds the key, and every change asked for.
struct FakeDesktop : DesktopShortcut {
    // Holder text made up for the fake; the tests look for it in the notice and in the dialog.
    std::string holding = "xfwm4 (ウィンドウメニュー)";
    bool ownShortcut = false;
    bool fails = false;
    int changes = 0;
    std::string holder() override { return holding; }
    bool startsTilora() override { return ownShortcut; }
    Change giveAltSpace() override {
        // Counted before the failure check, so a change that fails counts as asked for too.
        ++changes;
        if (fails) return {false, "", "", "書けません"};
        return {true, "CHANGED", "UNDO", ""};
    }
};

// The settings, log and notifier are declared before the offer and the notice that use them, and
// so are destroyed after them.
struct OfferFixture {
    MemoryDefaults defaults;  // kept from one start to the next
    MemoryLog log;
    MemoryNotifier notifier;
    // Not owned: it points at the fake inside the current offer and changes with each start().
    FakeDesktop* desktop = nullptr;
    std::unique_ptr<ShortcutOffer> offer;
    std::unique_ptr<RefusalNotice> notice;
    OfferFixture() { log.setNotifier(&notifier); }
    // One start of the program: a fresh offer over the same settings.
    FakeDesktop& start() {
        auto fake = std::make_unique<FakeDesktop>();
        // The pointer is taken before the move, since the offer owns the fake from the next line
        // on.
        desktop = fake.get();
        offer = std::make_unique<ShortcutOffer>(defaults, std::move(fake));
        // "ADVICE" is a marker that the tests look for in a notice's body.
        notice = std::make_unique<RefusalNotice>(defaults, log, [] { return false; }, "ADVICE");
        // This is what a yes to the notice runs: the change is made at once and its outcome is
        // sent as a second notice.
        notice->offerDesktopShortcut(offer.get(), [this] {
            const auto outcome = offer->accept();
            log.notify(outcome.summary, outcome.body);
        });
        return *desktop;
    }
};

// The tests refuse a first start with this one and a later start with the portal's, so the two
// starts differ in their reason.
const HotKey::Refusal held{10, "ほかのプログラムが使っています"};
const HotKey::Refusal portal{-12, "デスクトップのポータルがショートカットを断りました"};

TEST(ShortcutOffer, TheNoticeNamesTheHolderAndItsYesChangesTheDesktopOnce) {
    OfferFixture f;
    f.start();
    f.notice->refused(held);
    ASSERT_EQ(f.notifier.questions.size(), 1u);
    EXPECT_EQ(f.notifier.notices[0].summary, "Alt+Space は xfwm4 (ウィンドウメニュー) が使っています");
    EXPECT_EQ(f.notifier.questions[0].yes, "Alt+Space を Tilora に割り当てる");
    EXPECT_EQ(f.desktop->changes, 0) << "changed before the yes";
    // Runs the action handed over in start(), as a click on the notice's yes would.
    f.notifier.questions[0].accepted();
    EXPECT_EQ(f.desktop->changes, 1);
    ASSERT_EQ(f.notifier.notices.size(), 2u);
    EXPECT_EQ(f.notifier.notices[1].body, "CHANGED\nUNDO") << "what changed and how to undo it";
    EXPECT_TRUE(f.offer->given());
    // The next login: the desktop's own binding holds the key now; nothing is told or asked.
    f.start();
    f.notice->refused(portal);
    EXPECT_EQ(f.notifier.notices.size(), 2u);
    EXPECT_FALSE(f.offer->worthAsking());
    // A start after the user took the shortcut back in the desktop's settings: a no.
    f.start().ownShortcut = true;
    f.offer->reviewGiven();
    EXPECT_TRUE(f.offer->given()) << "a shortcut still there taken for undone";
    f.start().ownShortcut = false;
    // A given shortcut that the desktop no longer has turns the yes into a no: given() goes false,
    // and worthAsking() stays false so the user is not asked again.
    f.offer->reviewGiven();
    EXPECT_FALSE(f.offer->given()) << "the tray would show a key the desktop no longer gives";
    EXPECT_FALSE(f.offer->worthAsking());
}

TEST(ShortcutOffer, ANoOrTheUsersOwnShortcutIsNotAskedAgainAtLaterStarts) {
    struct Case {
        const char* name;
        bool ownShortcut;
        bool sayNo;
    };
    for (const Case c : {Case{"a no", false, true}, Case{"the user's own shortcut", true, false}}) {
        SCOPED_TRACE(c.name);
        OfferFixture f;
        f.start().ownShortcut = c.ownShortcut;
        // In the second case the desktop already starts Tilora, so this refusal asks nothing, but
        // the fact is remembered.
        f.notice->refused(held);
        if (c.sayNo) {
            ASSERT_EQ(f.notifier.questions.size(), 1u);
            f.notifier.questions[0].declined();
        } else {
            EXPECT_TRUE(f.notifier.questions.empty()) << "asked although the desktop starts Tilora already";
        }
        // A later start, refused for another reason: told, not asked; nothing changed.
        f.start();
        f.notice->refused(portal);
        // The count is that of the first start: one question after the no, none where the user had
        // a shortcut.
        EXPECT_EQ(f.notifier.questions.size(), c.sayNo ? 1u : 0u);
        // Where nothing is asked, the notice carries the advice text.
        EXPECT_EQ(f.notifier.notices.back().body.find("ADVICE") != std::string::npos, true);
        EXPECT_EQ(f.desktop->changes, 0);
        EXPECT_FALSE(f.offer->given());
    }
}

TEST(ShortcutOffer, AFailedChangeIsToldAndNotTakenForAYes) {
    OfferFixture f;
    f.start().fails = true;
    const auto outcome = f.offer->accept();
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.summary, "ショートカットを設定できませんでした");
    // The body is the desktop's own error text, passed on as it came.
    EXPECT_EQ(outcome.body, "書けません");
    EXPECT_FALSE(f.offer->given());
    // A failure is not stored as an answer, so the offer may be made again.
    EXPECT_TRUE(f.offer->worthAsking());
}

// Plays the user at the dialogs: keeps each alert for checking and gives back the prepared
// answers.
struct Host : menus::MenuHost {
    std::vector<int> answers;  // of the alerts in turn
    std::vector<menus::Alert> alerts;
    void showLauncher() override {}
    void hideLauncher() override {}
    int runAlert(const menus::Alert& a) override {
        alerts.push_back(a);
        // Answers are used front to back, each being the index of a button. With none left the
        // result is -1, which is no button's index.
        const int answer = answers.empty() ? -1 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    void showError(const std::string&) override {}
    void applyDockIcon(bool) override {}
    bool launcherFullyShown() const override { return false; }
    void hideApplication() override {}
    void quit() override {}
};

// The store's defaults go to the menu commands, while the offer remembers its answers in the
// separate defaults inside offers.
struct MenuOffer : ::testing::Test, testing_support::StoreFixture {
    Host host;
    testing_support::FakeWorkspace links;
    struct NoLogin : LoginItem {
        bool enabled() const override { return false; }
        std::optional<std::string> setEnabled(bool) override { return std::nullopt; }
    } login;
    OfferFixture offers;
    std::unique_ptr<menus::MenuCommands> commands;
    int given = 0;
    menus::MenuCommands& make() {
        // The base's make() is named in full because this method hides it; a plain make() would
        // call itself. It has to run first, as the environment below dereferences store.
        StoreFixture::make();
        commands = std::make_unique<menus::MenuCommands>(
            menus::MenuCommands::Environment{*store, defaults, links, login, host, [] { return nullptr; }, "1", "1", false});
        // Builds the offer whose raw pointer the commands receive two lines below.
        offers.start();
        // Tilora never holds the key itself here, so a shortcut shown in the menu can come only
        // from the offer.
        commands->hotKeyHeld = [] { return false; };
        commands->shortcutOffer = offers.offer.get();
        // Counts how often the commands report a shortcut given; a no must leave it at 0.
        commands->shortcutGiven = [this] { ++given; };
        return *commands;
    }
};

TEST_F(MenuOffer, TheTrayCommandAsksWithADialogAndOnlyItsYesChangesTheDesktop) {
    auto& m = make();
    auto items = m.buildMenu(true).items;
    // The items are read by index below, so the test stops if the menu is too short.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].key, menus::KeyEquivalent{}) << "Alt+Space shown while the key is not Tilora's";
    EXPECT_EQ(items[1].title, "ショートカットを設定…");
    // No (or the dialog closed): nothing written, the no remembered.
    host.answers = {1};
    m.perform(items[1]);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_NE(host.alerts[0].informative.find("xfwm4 (ウィンドウメニュー)"), std::string::npos);
    EXPECT_EQ(host.alerts[0].buttons[0], "割り当てる");
    EXPECT_EQ(offers.desktop->changes, 0);
    // The no keeps the notice from asking again, yet the tray's command still works, as the next
    // step shows.
    EXPECT_FALSE(offers.offer->worthAsking());
    EXPECT_EQ(given, 0);
    // Yes from the tray after all: written, told, and the first item shows the desktop's shortcut.
    host.answers = {0, 0};
    m.perform(items[1]);
    EXPECT_EQ(offers.desktop->changes, 1);
    // One alert from the no, then the question and the result, which makes the result index 2.
    ASSERT_EQ(host.alerts.size(), 3u);
    EXPECT_EQ(host.alerts[2].informative, "CHANGED\nUNDO");
    EXPECT_EQ(host.alerts[2].kind, menus::Alert::Kind::information);
    EXPECT_EQ(given, 1);
    // The menu is built anew, because the items from the first build still describe the state
    // before the yes.
    items = m.buildMenu(true).items;
    // hotKeyHeld still says false, so this Alt+Space comes from the offer having been accepted.
    EXPECT_EQ(items[0].key, (menus::KeyEquivalent{" ", false, true}));
    EXPECT_NE(items[1].title, "ショートカットを設定…") << "offered again after the yes";
}

// The GSettings desktops' keys through the real gsettings command, on a
// keyfile store of its own, with the schemas their packages install
// (gsettings-desktop-schemas and gnome-settings-daemon-common, cinnamon-desktop-data, marco-common).
struct GSettingsKeys : ::testing::Test {
    testing_support::TempDir dir;
    std::filesystem::path config = dir.path();
    void SetUp() override {
        // The keyfile backend keeps its values in a file under XDG_CONFIG_HOME, here the temporary
        // directory, so the settings of whoever runs the tests stay as they are.
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("GSETTINGS_BACKEND");
        unsetenv("XDG_CONFIG_HOME");
    }
    // Returns the value as gsettings prints it, in GVariant text without the line end. A string
    // keeps its quotes, which is why expected values read like 'Tilora' in quotes.
    static std::string get(const std::string& schema, const std::string& key) {
        auto out = runCommand({"gsettings", "get", schema, key}).output;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // The value has to be GVariant text as well; false means that gsettings refused it, for
    // instance for an unknown schema or key.
    static bool set(const std::string& schema, const std::string& key, const std::string& value) {
        return runCommand({"gsettings", "set", schema, key, value}).status == 0;
    }
};

using Keys = std::vector<std::array<std::string, 3>>;  // schema, key, value
const std::string gnomeMedia = "org.gnome.settings-daemon.plugins.media-keys";
// A schema without a fixed place is addressed as schema:path, and the path has to begin and end
// with a slash.
const std::string gnomeOwn = gnomeMedia + ".custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tilora/";
const std::string cinnamonKeys = "org.cinnamon.desktop.keybindings";
// The name becomes the last part of the path, so "custom0" gives .../custom-keybindings/custom0/.
std::string cinnamonCustom(const std::string& name) {
    return cinnamonKeys + ".custom-keybinding:/org/cinnamon/desktop/keybindings/custom-keybindings/" + name + "/";
}
const std::string marcoKeys = "org.mate.Marco.global-keybindings";
const std::string marcoCommands = "org.mate.Marco.keybinding-commands";

// One desktop's row: what is written before the yes and what must be read back after the first and
// the second one.
struct GSettingsDesktop {
    const char* name;
    std::function<std::unique_ptr<DesktopShortcut>()> make;
    std::string schema;  // one the desktop's package installs
    Keys before;         // the window menu on Alt+Space, and a shortcut of the user's
    std::string holder;
    Keys given;          // read back after the yes
    Keys givenAgain;     // after a second yes: no second shortcut
    std::string readError;
};

const std::vector<GSettingsDesktop>& gsettingsDesktops() {
    // In each row the user's own shortcut survives. GNOME and Cinnamon keep '<Super>m' and drop
    // only '<Alt>space' from the window menu's list; MATE has a single value there, which becomes
    // 'disabled'. Tilora goes into an entry of its own: a path ending in tilora, custom1 after
    // custom0, command-2 after command-1.
    static const std::vector<GSettingsDesktop> desktops = {
        {"GNOME", [] { return std::make_unique<DesktopShortcutGnome>(runCommand); }, gnomeMedia,
         {{gnomeMedia, "custom-keybindings", "['/mine/']"},
          {"org.gnome.desktop.wm.keybindings", "activate-window-menu", "['<Alt>space', '<Super>m']"}},
         "GNOME のウィンドウメニュー",
         {{"org.gnome.desktop.wm.keybindings", "activate-window-menu", "['<Super>m']"},
          {gnomeMedia, "custom-keybindings",
           "['/mine/', '/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tilora/']"},
          {gnomeOwn, "command", "'tilora --toggle'"},
          {gnomeOwn, "binding", "'<Alt>space'"},
          {gnomeOwn, "name", "'Tilora'"}},
         {{gnomeMedia, "custom-keybindings",
           "['/mine/', '/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tilora/']"}},
         "GNOME のキーボード設定 (GSettings) を読めませんでした"},
        {"Cinnamon", [] { return std::make_unique<DesktopShortcutCinnamon>(runCommand); }, cinnamonKeys,
         {{cinnamonKeys, "custom-list", "['custom0']"},
          {cinnamonCustom("custom0"), "command", "'xterm'"},
          {cinnamonCustom("custom0"), "binding", "['<Super>t']"},
          {cinnamonKeys + ".wm", "activate-window-menu", "['<Alt>space', '<Super>m']"}},
         "Cinnamon のウィンドウメニュー",
         {{cinnamonKeys + ".wm", "activate-window-menu", "['<Super>m']"},
          {cinnamonKeys, "custom-list", "['custom0', 'custom1']"},
          {cinnamonCustom("custom1"), "command", "'tilora --toggle'"},
          {cinnamonCustom("custom1"), "binding", "['<Alt>space']"},
          {cinnamonCustom("custom1"), "name", "'Tilora'"},
          {cinnamonCustom("custom0"), "binding", "['<Super>t']"}},
         // The list changes, so Cinnamon reads it again, but gains no shortcut.
         {{cinnamonKeys, "custom-list", "['custom0', 'custom1', '__dummy__']"},
          {cinnamonCustom("custom1"), "binding", "['<Alt>space']"}},
         "Cinnamon のキーボード設定 (GSettings) を読めませんでした"},
        {"MATE", [] { return std::make_unique<DesktopShortcutMate>(runCommand); }, marcoKeys,
         {{marcoCommands, "command-1", "'xterm'"},
          {marcoKeys, "run-command-1", "'<Super>t'"},
          {"org.mate.Marco.window-keybindings", "activate-window-menu", "'<Alt>space'"}},
         "MATE のウィンドウメニュー",
         {{"org.mate.Marco.window-keybindings", "activate-window-menu", "'disabled'"},
          {marcoCommands, "command-2", "'tilora --toggle'"},
          {marcoKeys, "run-command-2", "'<Alt>space'"},
          {marcoCommands, "command-1", "'xterm'"},
          {marcoKeys, "run-command-1", "'<Super>t'"}},
         {{marcoCommands, "command-3", "' '"}, {marcoKeys, "run-command-3", "'disabled'"}},
         "MATE のキーボード設定 (GSettings) を読めませんでした"},
    };
    return desktops;
}

// Compares text with text, so spacing and quotes in the expected values must match what gsettings
// prints.
void expectKeys(const Keys& keys) {
    for (const auto& [schema, key, value] : keys) EXPECT_EQ(GSettingsKeys::get(schema, key), value) << schema << " " << key;
}

TEST_F(GSettingsKeys, TheYesAddsTheDesktopsShortcutAndMovesTheWindowMenuOffAltSpace) {
    for (const auto& d : gsettingsDesktops()) {
        SCOPED_TRACE(d.name);
        // Each desktop starts from the schemas' defaults; values written for the one before it
        // must not remain.
        std::filesystem::remove_all(config / "glib-2.0");
        // Checked first so that a schema that is not installed is named as the cause, rather than
        // showing up as a failed write.
        ASSERT_EQ(runCommand({"gsettings", "list-keys", d.schema}).status, 0) << d.schema << " is not installed";
        for (const auto& [schema, key, value] : d.before) ASSERT_TRUE(set(schema, key, value)) << schema << " " << key;
        auto desktop = d.make();
        EXPECT_EQ(desktop->holder(), d.holder);
        // The user's xterm shortcut, or GNOME's '/mine/' entry, must not be taken for one that
        // starts Tilora.
        EXPECT_FALSE(desktop->startsTilora());
        const auto change = desktop->giveAltSpace();
        ASSERT_TRUE(change.done) << change.error;
        // Only part of the sentence is looked for; the whole text is printed if it is absent.
        EXPECT_NE(change.changed.find("ウィンドウメニューを Alt+Space から外し"), std::string::npos) << change.changed;
        EXPECT_NE(change.undo.find("Alt+Space を割り当ててください"), std::string::npos) << change.undo;
        expectKeys(d.given);
        EXPECT_TRUE(desktop->startsTilora());
        // Alt+Space is bound at this point, but to Tilora itself, and that counts as nobody
        // holding it.
        EXPECT_EQ(desktop->holder(), "") << "Tilora's own shortcut named as the holder";
        const auto again = desktop->giveAltSpace();
        ASSERT_TRUE(again.done) << again.error;
        // The window menu lost the key the first time, so the second report must not claim to have
        // moved it.
        EXPECT_EQ(again.changed.find("ウィンドウメニューを Alt+Space から外し"), std::string::npos)
            << "the window menu told as moved twice";
        expectKeys(d.givenAgain);
    }
}

TEST_F(GSettingsKeys, SettingsThatCannotBeReadAreToldAndLeftAlone) {
    // No schemas where gsettings looks for them: every read fails, as where the desktop's are missing.
    const testing_support::TempDir empty;
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // Copied at once, because the setenv below may invalidate the pointer. After that dataDirs
    // only tells whether the variable was set.
    const std::string savedDataDirs = dataDirs ? dataDirs : "";
    // GLib searches both the data directories and the data home for schemas, so both have to point
    // at the empty directory.
    setenv("XDG_DATA_DIRS", empty.str().c_str(), 1);
    setenv("XDG_DATA_HOME", empty.str().c_str(), 1);
    for (const auto& d : gsettingsDesktops()) {
        SCOPED_TRACE(d.name);
        auto desktop = d.make();
        // Settings that cannot be read name no holder and no shortcut; the failure is told only
        // when a change is asked for.
        EXPECT_EQ(desktop->holder(), "");
        EXPECT_FALSE(desktop->startsTilora());
        const auto change = desktop->giveAltSpace();
        EXPECT_FALSE(change.done);
        EXPECT_EQ(change.error, d.readError);
    }
    unsetenv("XDG_DATA_HOME");
    if (dataDirs) {
        // Puts back the former value, or removes the variable if there was none, since an empty
        // value is not the same as an unset one.
        setenv("XDG_DATA_DIRS", savedDataDirs.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_DIRS");
    }
}

// Cinnamon and MATE: a shortcut of the user's that runs Tilora without a key
// gains Alt+Space, rather than a second one being added.
TEST_F(GSettingsKeys, AShortcutRunningTiloraAlreadyGainsTheKey) {
    // The numbers leave a gap: a newly added shortcut would go to custom1, which is checked below
    // to have stayed empty.
    ASSERT_TRUE(set(cinnamonKeys, "custom-list", "['custom0', 'custom3']"));
    ASSERT_TRUE(set(cinnamonCustom("custom3"), "name", "'Launcher'"));
    // The command has a full path, unlike the 'tilora --toggle' that the offer writes, and must
    // still be recognised as Tilora.
    ASSERT_TRUE(set(cinnamonCustom("custom3"), "command", "'/usr/bin/tilora --toggle'"));
    ASSERT_TRUE(set(cinnamonCustom("custom3"), "binding", "['<Super>space']"));
    // An empty array needs its type written out, as it has no element to take it from. The window
    // menu then has no key to lose.
    ASSERT_TRUE(set(cinnamonKeys + ".wm", "activate-window-menu", "@as []"));
    DesktopShortcutCinnamon cinnamon(runCommand);
    auto change = cinnamon.giveAltSpace();
    ASSERT_TRUE(change.done) << change.error;
    EXPECT_NE(change.changed.find("「Launcher」"), std::string::npos) << change.changed;
    // The user's '<Super>space' stays and Alt+Space is added behind it.
    EXPECT_EQ(get(cinnamonCustom("custom3"), "binding"), "['<Super>space', '<Alt>space']");
    // No entry is added for a shortcut; '__dummy__' only makes the list differ, as in the second
    // yes of the table above.
    EXPECT_EQ(get(cinnamonKeys, "custom-list"), "['custom0', 'custom3', '__dummy__']");
    EXPECT_EQ(get(cinnamonCustom("custom1"), "command"), "''") << "a second shortcut added";

    ASSERT_TRUE(set(marcoCommands, "command-1", "'xterm'"));  // bound to nothing: still the user's
    // Slots 2 and 3 are left free, so a wrongly added shortcut would show up in slot 2.
    ASSERT_TRUE(set(marcoCommands, "command-4", "'tilora --toggle'"));
    DesktopShortcutMate mate(runCommand);
    EXPECT_FALSE(mate.startsTilora()) << "a command without a key taken for a shortcut";
    change = mate.giveAltSpace();
    ASSERT_TRUE(change.done) << change.error;
    // The key goes to the slot that already has the command, not to the first free one.
    EXPECT_EQ(get(marcoKeys, "run-command-4"), "'<Alt>space'");
    EXPECT_EQ(get(marcoKeys, "run-command-2"), "'disabled'");
    // The xterm command had no key before and must not be given one.
    EXPECT_EQ(get(marcoKeys, "run-command-1"), "'disabled'");
    // The undo text has to name slot 4, as that is where the user must go to take the key away.
    EXPECT_NE(change.undo.find("run-command-4"), std::string::npos) << change.undo;
    EXPECT_TRUE(mate.startsTilora());
}

TEST(GVariantText, StringArraysReadAndWritten) {
    using gvariant::parseStrings;
    // An empty list is a valid value and differs from the missing result that malformed text
    // gives.
    EXPECT_EQ(parseStrings("@as []"), std::vector<std::string>{});
    // GVariant text allows both kinds of quotes, even mixed within one array.
    EXPECT_EQ(parseStrings("['<Alt>space', \"<Super>m\"]"), (std::vector<std::string>{"<Alt>space", "<Super>m"}));
    EXPECT_EQ(parseStrings("['it\\'s']"), std::vector<std::string>{"it's"});
    // Empty text, a missing bracket, a missing comma, a number and a trailing comma each give no
    // value, rather than the part read so far.
    for (const char* bad : {"", "[", "['a'", "['a' 'b']", "5", "['a',]"}) EXPECT_FALSE(parseStrings(bad)) << bad;
    // Quotes and backslashes are escaped: the text it's becomes 'it\'s', and a\b becomes 'a\\b'.
    EXPECT_EQ(gvariant::quote(std::vector<std::string>{"it's", "a\\b"}), "['it\\'s', 'a\\\\b']");
    // What quote() writes parseStrings() must read back unchanged, or a rewritten list would
    // damage the user's other entries.
    EXPECT_EQ(parseStrings(gvariant::quote(std::vector<std::string>{"it's", "a\\b"})),
              (std::vector<std::string>{"it's", "a\\b"}));
}

}  // namespace
