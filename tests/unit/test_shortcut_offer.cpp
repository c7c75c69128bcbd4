// The offer of Alt+Space in the desktop's settings: the notice that asks, the
// tray's dialog, what a yes, a no and the user's own shortcut leave in the
// settings; GNOME's keys written through the real gsettings command on a
// private keyfile store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "app/Menus.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "platform/linux/DesktopShortcutGnome.h"
#include "platform/linux/RunCommand.h"
#include "summoning/RefusalNotice.h"
#include "summoning/ShortcutOffer.h"

namespace {

// The desktop's settings: who holds the key, and every change asked for.
struct FakeDesktop : DesktopShortcut {
    std::string holding = "xfwm4 (ウィンドウメニュー)";
    bool ownShortcut = false;
    bool fails = false;
    int changes = 0;
    std::string holder() override { return holding; }
    bool startsTilora() override { return ownShortcut; }
    Change giveAltSpace() override {
        ++changes;
        if (fails) return {false, "", "", "書けません"};
        return {true, "CHANGED", "UNDO", ""};
    }
};

struct OfferFixture {
    MemoryDefaults defaults;  // kept from one start to the next
    MemoryLog log;
    MemoryNotifier notifier;
    FakeDesktop* desktop = nullptr;
    std::unique_ptr<ShortcutOffer> offer;
    std::unique_ptr<RefusalNotice> notice;
    OfferFixture() { log.setNotifier(&notifier); }
    // One start of the program: a fresh offer over the same settings.
    FakeDesktop& start() {
        auto fake = std::make_unique<FakeDesktop>();
        desktop = fake.get();
        offer = std::make_unique<ShortcutOffer>(defaults, std::move(fake));
        notice = std::make_unique<RefusalNotice>(defaults, log, [] { return false; }, "ADVICE");
        notice->offerDesktopShortcut(offer.get(), [this] {
            const auto outcome = offer->accept();
            log.notify(outcome.summary, outcome.body);
        });
        return *desktop;
    }
};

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
        EXPECT_EQ(f.notifier.questions.size(), c.sayNo ? 1u : 0u);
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
    EXPECT_EQ(outcome.body, "書けません");
    EXPECT_FALSE(f.offer->given());
    EXPECT_TRUE(f.offer->worthAsking());
}

struct Host : menus::MenuHost {
    std::vector<int> answers;  // of the alerts in turn
    std::vector<menus::Alert> alerts;
    void showLauncher() override {}
    void hideLauncher() override {}
    int runAlert(const menus::Alert& a) override {
        alerts.push_back(a);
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
        StoreFixture::make();
        commands = std::make_unique<menus::MenuCommands>(
            menus::MenuCommands::Environment{*store, defaults, links, login, host, [] { return nullptr; }, "1", "1", false});
        offers.start();
        commands->hotKeyHeld = [] { return false; };
        commands->shortcutOffer = offers.offer.get();
        commands->shortcutGiven = [this] { ++given; };
        return *commands;
    }
};

TEST_F(MenuOffer, TheTrayCommandAsksWithADialogAndOnlyItsYesChangesTheDesktop) {
    auto& m = make();
    auto items = m.buildMenu(true).items;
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
    EXPECT_FALSE(offers.offer->worthAsking());
    EXPECT_EQ(given, 0);
    // Yes from the tray after all: written, told, and the first item shows the desktop's shortcut.
    host.answers = {0, 0};
    m.perform(items[1]);
    EXPECT_EQ(offers.desktop->changes, 1);
    ASSERT_EQ(host.alerts.size(), 3u);
    EXPECT_EQ(host.alerts[2].informative, "CHANGED\nUNDO");
    EXPECT_EQ(host.alerts[2].kind, menus::Alert::Kind::information);
    EXPECT_EQ(given, 1);
    items = m.buildMenu(true).items;
    EXPECT_EQ(items[0].key, (menus::KeyEquivalent{" ", false, true}));
    EXPECT_NE(items[1].title, "ショートカットを設定…") << "offered again after the yes";
}

// GNOME's settings through the real gsettings command, on a keyfile store of
// its own (the schemas of gsettings-desktop-schemas and gnome-settings-daemon-common).
struct GnomeKeys : ::testing::Test {
    testing_support::TempDir dir;
    std::filesystem::path config = dir.path();
    void SetUp() override {
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ASSERT_EQ(runCommand({"gsettings", "list-keys", "org.gnome.settings-daemon.plugins.media-keys"}).status, 0)
            << "the media-keys schema is not installed (gnome-settings-daemon-common)";
    }
    void TearDown() override {
        unsetenv("GSETTINGS_BACKEND");
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string get(const std::string& schema, const std::string& key) {
        auto out = runCommand({"gsettings", "get", schema, key}).output;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

TEST_F(GnomeKeys, TheYesAddsTheCustomKeybindingAndMovesTheWindowMenuOffAltSpace) {
    const std::string wm = "org.gnome.desktop.wm.keybindings";
    const std::string media = "org.gnome.settings-daemon.plugins.media-keys";
    const std::string own = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tilora/";
    const std::string custom = media + ".custom-keybinding:" + own;
    // The user's own custom keybinding stays in the list.
    ASSERT_EQ(runCommand({"gsettings", "set", media, "custom-keybindings", "['/mine/']"}).status, 0);
    ASSERT_EQ(runCommand({"gsettings", "set", wm, "activate-window-menu", "['<Alt>space', '<Super>m']"}).status, 0);
    DesktopShortcutGnome gnome(runCommand);
    EXPECT_EQ(gnome.holder(), "GNOME のウィンドウメニュー");
    EXPECT_FALSE(gnome.startsTilora());
    const auto change = gnome.giveAltSpace();
    ASSERT_TRUE(change.done) << change.error;
    EXPECT_NE(change.changed.find("ウィンドウメニューを Alt+Space から外し"), std::string::npos);
    EXPECT_EQ(get(wm, "activate-window-menu"), "['<Super>m']");
    EXPECT_EQ(get(media, "custom-keybindings"), "['/mine/', '" + own + "']");
    EXPECT_EQ(get(custom, "command"), "'tilora --toggle'");
    EXPECT_EQ(get(custom, "binding"), "'<Alt>space'");
    EXPECT_EQ(get(custom, "name"), "'Tilora'");
    EXPECT_TRUE(gnome.startsTilora());
    EXPECT_EQ(gnome.holder(), "") << "Tilora's own binding named as the holder";
    // A second yes leaves one entry.
    ASSERT_TRUE(gnome.giveAltSpace().done);
    EXPECT_EQ(get(media, "custom-keybindings"), "['/mine/', '" + own + "']");
}

TEST(GVariantText, StringArraysReadAndWritten) {
    using gvariant::parseStrings;
    EXPECT_EQ(parseStrings("@as []"), std::vector<std::string>{});
    EXPECT_EQ(parseStrings("['<Alt>space', \"<Super>m\"]"), (std::vector<std::string>{"<Alt>space", "<Super>m"}));
    EXPECT_EQ(parseStrings("['it\\'s']"), std::vector<std::string>{"it's"});
    for (const char* bad : {"", "[", "['a'", "['a' 'b']", "5", "['a',]"}) EXPECT_FALSE(parseStrings(bad)) << bad;
    EXPECT_EQ(gvariant::quote(std::vector<std::string>{"it's", "a\\b"}), "['it\\'s', 'a\\\\b']");
    EXPECT_EQ(parseStrings(gvariant::quote(std::vector<std::string>{"it's", "a\\b"})),
              (std::vector<std::string>{"it's", "a\\b"}));
}

}  // namespace
