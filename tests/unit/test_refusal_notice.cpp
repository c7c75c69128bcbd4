// The notice of a refused Alt+Space: once per change, remembered across
// starts, kept back while the launcher is shown; the advice fits the desktop.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MemoryLog.h"
#include "platform/Defaults.h"
#include "platform/ShortcutAdvice.h"
#include "platform/SystemLog.h"
#include "summoning/RefusalNotice.h"

namespace {

struct NoticeFixture {
    MemoryDefaults defaults;  // the settings file, kept from one start to the next
    MemoryLog log;
    MemoryNotifier notifier;
    bool shown = false;
    NoticeFixture() { log.setNotifier(&notifier); }
    RefusalNotice start() { return RefusalNotice(defaults, log, [this] { return shown; }, "ADVICE"); }
};

const HotKey::Refusal held{10, "ほかのプログラムが使っています"};

TEST(RefusalNotice, TellsOnceAndNotAgainAtTheNextStartUntilTheKeyWasHeld) {
    NoticeFixture f;
    {
        RefusalNotice notice = f.start();
        notice.refused(held);
        ASSERT_EQ(f.notifier.notices.size(), 1u);
        EXPECT_NE(f.notifier.notices[0].summary.find("Alt+Space"), std::string::npos);
        EXPECT_NE(f.notifier.notices[0].body.find(held.reason), std::string::npos) << "the reason is not named";
        EXPECT_NE(f.notifier.notices[0].body.find("ADVICE"), std::string::npos);
    }
    // A login start, the key held by the same program: told already.
    RefusalNotice later = f.start();
    later.refused(held);
    EXPECT_EQ(f.notifier.notices.size(), 1u);
    // Another reason is news.
    later.refused({-12, "デスクトップのポータルがショートカットを断りました"});
    EXPECT_EQ(f.notifier.notices.size(), 2u);
    // The key was Tilora's for a while, then taken again: a change, told.
    later.keyHeld();
    later.refused({-12, "デスクトップのポータルがショートカットを断りました"});
    EXPECT_EQ(f.notifier.notices.size(), 3u);
    EXPECT_TRUE(f.log.lines.empty()) << "the log line is the hot key's, not the notice's";
}

TEST(RefusalNotice, ARefusalWhileShownIsToldOnceTheLauncherHides) {
    NoticeFixture f;
    RefusalNotice notice = f.start();
    f.shown = true;
    notice.refused(held);
    EXPECT_TRUE(f.notifier.notices.empty()) << "a notice over the search field";
    f.shown = false;
    notice.launcherHidden();
    EXPECT_EQ(f.notifier.notices.size(), 1u);
    notice.launcherHidden();
    EXPECT_EQ(f.notifier.notices.size(), 1u);
}

TEST(ShortcutAdvice, SwayGetsTheLineForItsFileOthersTheCommandForTheirSettings) {
    static std::map<std::string, std::string> env;
    auto lookup = [](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    };
    for (const Case& c : {Case{{{"SWAYSOCK", "/run/user/1/sway-ipc.sock"}}, "bindsym Mod1+space exec tilora --toggle"},
                          Case{{{"XDG_CURRENT_DESKTOP", "sway"}}, "bindsym Mod1+space exec tilora --toggle"},
                          Case{{{"XDG_CURRENT_DESKTOP", "XFCE"}}, "コマンド tilora --toggle"},
                          Case{{}, "コマンド tilora --toggle"}}) {
        env = c.env;
        const std::string advice = shortcutAdvice(lookup);
        EXPECT_NE(advice.find(c.expected), std::string::npos) << advice;
    }
}

}  // namespace
