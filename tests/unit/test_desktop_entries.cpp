// Desktop entries: what is shown, under which name and genre, and the
// command line each one runs; the scan over XDG folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "TestSupport.h"
#include "model/AppScan.h"
#include "model/DesktopLaunch.h"
#include "model/Genres.h"
#include "formats/DesktopEntry.h"
#include "platform/Workspace.h"

using namespace testing_support;
using Strings = std::vector<std::string>;

namespace {
// Builds a context by hand instead of through fromEnvironment, so the results do not depend on the
// locale, desktop or PATH of the machine running the tests. The fixed path still has to lead to
// sh, because the TryExec=sh case looks for the real program there.
desktop::Context context(std::string locale = "", Strings desktops = {"GNOME"}) {
    desktop::Context c;
    c.locale = std::move(locale);
    c.currentDesktops = std::move(desktops);
    c.path = {"/usr/bin", "/bin"};
    return c;
}

// The keys are appended as they stand, so each needs its own newline. Text added after them
// continues the main group until a new [group] line; the action tests rely on this to add Actions=
// and then further groups.
std::string entry(const std::string& keys) { return "[Desktop Entry]\nType=Application\n" + keys; }

}  // namespace

TEST(DesktopEntry, WhatIsShownAndWhy) {
    struct Case {
        const char* label;
        std::string file;
        std::optional<std::string> reason;  // nothing: shown
    };
    // The reason is compared as exact text, so rewording one in exclusionReason breaks its row.
    // KDE;GNOME; shows that one match in the OnlyShowIn list is enough, and NoDisplay=false that
    // the value counts, not the mere presence of the key.
    const Case cases[] = {
        {"plain application", entry("Name=Edit\nExec=edit\n"), std::nullopt},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nName=x\nURL=http://x\n", "not an application"},
        {"no type", "[Desktop Entry]\nName=x\nExec=x\n", "not an application"},
        {"NoDisplay", entry("Name=x\nExec=x\nNoDisplay=true\n"), "NoDisplay"},
        {"NoDisplay false", entry("Name=x\nExec=x\nNoDisplay=false\n"), std::nullopt},
        {"Hidden", entry("Name=x\nExec=x\nHidden=true\n"), "Hidden"},
        {"only on KDE", entry("Name=x\nExec=x\nOnlyShowIn=KDE;\n"), "OnlyShowIn"},
        {"only on GNOME", entry("Name=x\nExec=x\nOnlyShowIn=KDE;GNOME;\n"), std::nullopt},
        {"not on GNOME", entry("Name=x\nExec=x\nNotShowIn=GNOME;\n"), "NotShowIn"},
        {"TryExec missing", entry("Name=x\nExec=x\nTryExec=/nonexistent/tool\n"), "TryExec"},
        {"TryExec found in PATH", entry("Name=x\nExec=x\nTryExec=sh\n"), std::nullopt},
        {"no Name", entry("Exec=x\n"), "no Name"},
        {"no Exec", entry("Name=x\n"), "no Exec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = desktop::parse(c.file);
        // An excluded entry must still parse: exclusion is a separate, later decision, and parse
        // fails only for files that are not entries at all. The assertion also guards the
        // dereference below.
        ASSERT_TRUE(e);
        EXPECT_EQ(desktop::exclusionReason(*e, context()), c.reason);
    }
}

TEST(DesktopEntry, BrokenFilesAreNotEntries) {
    // The NUL case gives its length, 16 for the group line plus 9 for the bytes Name=a, NUL, b and
    // newline, because a plain literal would stop at the NUL and leave a valid entry. In the UTF-8
    // case C3 opens a two-byte sequence that 28 cannot continue. The last case is nothing but a
    // group line and a comment, so its size, 16 bytes over maxEntryBytes, is what rejects it.
    const std::string cases[] = {
        "",
        "Name=x\n",                                          // no group
        "[Other]\nName=x\n[Desktop Entry]\nName=y\n",        // not the first group
        "[Desktop Entry]\nthis line has no equals sign\n",  // not key=value
        "[Desktop Entry\nName=x\n",                         // broken group line
        "[Desktop Entry]\nName\xC3\x28=x\n",                // invalid UTF-8
        std::string("[Desktop Entry]\nName=a\0b\n", 25),     // NUL
        "[Desktop Entry]\nNa me=x\n",                        // invalid key
        "[Desktop Entry]\n" + std::string(desktop::maxEntryBytes, '#'),
    };
    // The text is cut to 40 bytes so that a failure of the oversized case does not print the whole
    // file.
    for (const std::string& file : cases) EXPECT_FALSE(desktop::parse(file)) << file.substr(0, 40);
    // Comments, blank lines, unknown keys and later groups are fine; the first value of a key counts.
    auto e = desktop::parse("# c\n\n[Desktop Entry]\nX-Unknown=1\nName=First\nName=Second\n[Desktop Action new]\nName=z\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->string("Name"), std::optional<std::string>("First"));
}

TEST(DesktopEntry, NameInTheUsersLanguage) {
    auto e = desktop::parse(entry("Name=Text Editor\nName[ja]=テキストエディタ\nName[ja_JP]=テキスト エディタ\n"
                                  "Name[sr@latin]=Uređivač\nName[de]=Texteditor\nExec=x\n"));
    ASSERT_TRUE(e);
    struct Case {
        const char* locale;
        const char* name;
    };
    // The lookup goes from the exact locale to less specific ones. ja_JP has its own key; ja_KR
    // has none and drops its country to reach ja; sr_RS@latin drops the country but keeps the
    // modifier to reach sr@latin; fr_FR finds nothing and ends at the plain Name, as does an empty
    // locale.
    const Case cases[] = {{"ja_JP", "テキスト エディタ"}, {"ja", "テキストエディタ"},   {"ja_KR", "テキストエディタ"},
                          {"sr_RS@latin", "Uređivač"},    {"de_AT", "Texteditor"},       {"fr_FR", "Text Editor"},
                          {"", "Text Editor"}};
    for (const Case& c : cases) EXPECT_EQ(e->localized("Name", c.locale), std::optional<std::string>(c.name)) << c.locale;

    // The locale is taken from the environment without its encoding.
    ScopedVariable all("LC_ALL", "ja_JP.UTF-8");
    // LC_ALL is the variable to set because it overrides LC_MESSAGES and LANG, whatever the test
    // machine has in those.
    EXPECT_EQ(desktop::Context::fromEnvironment().locale, "ja_JP");
}

// Terms come in a fixed order: GenericName, then each keyword, then the untranslated Name. The
// translated Name is left out of the list; for ja_JP テキストエディタ does not appear.
TEST(DesktopEntry, SearchTermsInTheUsersLanguageAndTheUntranslatedName) {
    auto e = desktop::parse(entry("Name=Text Editor\nName[ja]=テキストエディタ\nExec=x\n"
                                  "GenericName=Editor\nGenericName[ja]=エディター\n"
                                  "Keywords=text;plain\\;rich;\nKeywords[ja]=テキスト;編集;\n"
                                  "Keywords[de]=\xff;\n"));
    ASSERT_TRUE(e);
    struct Case {
        const char* locale;
        Strings terms;
    };
    // GenericName and Keywords fall back separately. For de there is no GenericName[de] and
    // Keywords[de] is unreadable, so both use the plain keys. In the file, plain\;rich is one
    // keyword, as the escaped semicolon does not split the list.
    const Case cases[] = {
        {"ja_JP", {"エディター", "テキスト", "編集", "Text Editor"}},
        {"fr", {"Editor", "text", "plain;rich", "Text Editor"}},
        {"de", {"Editor", "text", "plain;rich", "Text Editor"}},  // not UTF-8: as if absent
    };
    // A value with bad UTF-8 costs only that key: the file with Keywords[de] set to the byte FF
    // parsed above, whereas bad bytes in a key name reject the whole file.
    for (const Case& c : cases) EXPECT_EQ(desktop::searchTerms(*e, c.locale), c.terms) << c.locale;

    auto bare = desktop::parse(entry("Name=x\nExec=x\n"));
    ASSERT_TRUE(bare);
    // Absent GenericName and Keywords add no empty terms, so the name alone remains.
    EXPECT_EQ(desktop::searchTerms(*bare, "ja_JP"), Strings{"x"});
}

TEST(DesktopEntry, CommandLines) {
    using Fault = desktop::ExecFault;
    struct Case {
        const char* exec;  // nothing: no Exec key
        std::variant<Strings, Fault> argv;
    };
    // Two layers of escaping apply, the entry's string value and then Exec's quoting, on top of
    // the C++ literal. The row for app and a backslashed s holds two backslashes in the file and
    // yields one in the argument. File codes such as %U and %f vanish because no files are passed,
    // while %i expands to two arguments, --icon and the icon. A lone %f is unreadable rather than
    // missing: something was written, but no program is left once the code is dropped.
    const Case cases[] = {
        {"gedit %U", Strings{"gedit"}},
        {"gedit --new-window %f", Strings{"gedit", "--new-window"}},
        {"vlc --started-from-file %F", Strings{"vlc", "--started-from-file"}},
        {"app %i --name %c --entry %k", Strings{"app", "--icon", "editor", "--name", "Edit", "--entry", "/e/edit.desktop"}},
        {"app --percent 100%%", Strings{"app", "--percent", "100%"}},
        {"\"/opt/My App/run\" \"a \\\"quoted\\\" word\"", Strings{"/opt/My App/run", "a \"quoted\" word"}},
        {"sh -c \"echo \\$HOME; rm -rf x\"", Strings{"sh", "-c", "echo $HOME; rm -rf x"}},
        {"app \\\\s", Strings{"app", "\\s"}},
        {"app %d %D %n %N %v %m", Strings{"app"}},
        // Written but not readable: not the same as no Exec at all.
        {"app \"unterminated", Fault::unreadable},
        {"app %z", Fault::unreadable},
        {"app 100%", Fault::unreadable},
        {"%f", Fault::unreadable},
        {"app \xff", Fault::unreadable},
        {"", Fault::missing},
        {"   ", Fault::missing},
        {nullptr, Fault::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec ? c.exec : "(no Exec)");
        // A null exec leaves the Exec line out, while an empty string writes Exec= with no value;
        // both must give Fault::missing. Name and Icon are there to feed %c and %i.
        auto e = desktop::parse(entry(std::string("Name=Edit\nIcon=editor\n") + (c.exec ? std::string("Exec=") + c.exec + "\n" : "")));
        ASSERT_TRUE(e);
        // Comparing variants checks the alternative as well as the value, so a fault can never
        // pass for an argument list. The path is only text for %k here; no such file has to exist.
        EXPECT_EQ(desktop::commandLine(*e, "/e/edit.desktop", context()), c.argv);
    }
}

// The actions an entry keeps: those its Actions= list names whose group is
// in the file, in the list's order, read like the entry's own keys.
TEST(DesktopEntry, ActionsListedWithAGroup) {
    // The head stays open in the main group, so Actions= must be appended before the first action
    // group; placed after one it would become that action's key.
    const std::string head = entry("Name=Browser\nName[ja]=ブラウザ\nIcon=browser\nExec=browser %u\n");
    const std::string window = "[Desktop Action window]\nName=New Window\nName[ja]=新しいウィンドウ\nExec=browser --new-window %u\n";
    const std::string priv = "[Desktop Action private]\nName=Private\nIcon=private-icon\nExec=browser --private %i %c %k\n";
    struct Case {
        const char* label;
        std::string file;
        Strings ids;
    };
    std::string many = head + "Actions=";
    std::string manyGroups;
    // The bound is inclusive on purpose, giving one more action than the limit. If maxActions were
    // 3, a0 to a3 would be listed, each with a group, and only a0 to a2 expected back, so the last
    // is dropped for the limit and not for a missing group.
    for (std::size_t i = 0; i <= desktop::maxActions; ++i) {
        many += "a" + std::to_string(i) + ";";
        manyGroups += "[Desktop Action a" + std::to_string(i) + "]\nName=A\nExec=a\n";
    }
    // An action with a broken line costs only itself, while a broken line in the main group fails
    // the whole parse, as the last check of this test shows. Duplicates in the list and repeated
    // groups both collapse to one id.
    const Case cases[] = {
        {"listed, in the list's order", head + "Actions=private;window;\n" + window + priv, {"private", "window"}},
        {"listed without a group", head + "Actions=window;gone;\n" + window, {"window"}},
        {"a group not listed", head + "Actions=window;\n" + window + priv, {"window"}},
        {"no Actions key", head + window + priv, {}},
        {"listed twice", head + "Actions=window;window;\n" + window, {"window"}},
        {"a group given twice: the first", head + "Actions=window;\n" + window + "[Desktop Action window]\nName=Other\nExec=x\n",
         {"window"}},
        {"a broken group is left out", head + "Actions=window;private;\n" + window + "[Desktop Action private]\nName=P\nno equals\n",
         {"window"}},
        {"after another group", head + "Actions=window;\n[X-Other]\nKey=1\n" + window, {"window"}},
        {"at most maxActions", many + "\n" + manyGroups, [] {
             Strings ids;
             // Built at run time from maxActions, so changing the limit needs no change to the
             // expected ids.
             for (std::size_t i = 0; i < desktop::maxActions; ++i) ids.push_back("a" + std::to_string(i));
             return ids;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = desktop::parse(c.file);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->string("Name"), std::optional<std::string>("Browser"));  // the entry's keys stay its own
        Strings ids;
        for (const desktop::Action& a : e->actions) ids.push_back(a.id);
        EXPECT_EQ(ids, c.ids);
    }

    // Names in the user's language; the field codes name the entry's Icon and Name.
    auto e = desktop::parse(head + "Actions=window;private;\n" + window + priv);
    ASSERT_TRUE(e);
    const desktop::Action* w = e->action("window");
    const desktop::Action* p = e->action("private");
    ASSERT_TRUE(w && p);
    EXPECT_EQ(w->keys.localized("Name", "ja_JP"), std::optional<std::string>("新しいウィンドウ"));
    // The private action has no Name[ja], so its own plain Name is used; the lookup does not reach
    // over to the entry's ブラウザ.
    EXPECT_EQ(p->keys.localized("Name", "ja_JP"), std::optional<std::string>("Private"));
    EXPECT_EQ(p->keys.string("Icon"), std::optional<std::string>("private-icon"));
    // Passing an action makes its Exec replace the entry's. The expected value stands in
    // parentheses because the macro would otherwise split its arguments at the comma inside the
    // template's angle brackets.
    EXPECT_EQ(desktop::commandLine(*e, "/e/browser.desktop", context("ja_JP"), w),
              (std::variant<Strings, desktop::ExecFault>(Strings{"browser", "--new-window"})));
    // The action has an icon of its own, private-icon, yet %i gives browser, and %c gives ブラウザ
    // rather than Private. This makes the row able to tell the two sources apart.
    EXPECT_EQ(desktop::commandLine(*e, "/e/browser.desktop", context("ja_JP"), p),
              (std::variant<Strings, desktop::ExecFault>(
                  Strings{"browser", "--private", "--icon", "browser", "ブラウザ", "/e/browser.desktop"})));
    // A broken line in the entry's own group still breaks the file.
    EXPECT_FALSE(desktop::parse(head + "no equals\nActions=window;\n" + window));
}

TEST(DesktopEntry, GenresFromCategories) {
    struct Case {
        const char* categories;
        std::optional<std::string> genre;
    };
    // Three rules decide in order: an additional category with its own genre, then Audio or Video
    // over AudioVideo, then the first main category listed. Education;Maps; gives 旅行 although
    // Education comes first and has a genre, while Utility;Game; holds two main categories and so
    // takes the first. Unknown names such as GTK are skipped and do not count as first.
    const Case cases[] = {
        // every main category
        {"AudioVideo;", "エンターテインメント"},       {"Audio;", "ミュージック"},
        {"Video;", "ビデオ"},                         {"Development;IDE;", "開発"},
        {"Education;", "教育"},                       {"GTK;Game;ArcadeGame;", "ゲーム"},
        {"Graphics;2DGraphics;", "グラフィック＆デザイン"}, {"Network;WebBrowser;", "ユーティリティ"},
        {"Office;WordProcessor;", "仕事効率化"},       {"Science;Math;", "教育"},
        {"Settings;", "ユーティリティ"},               {"GTK;System;Monitor;", "ユーティリティ"},
        {"Utility;", "ユーティリティ"},
        // the specific one wins over AudioVideo, wherever it is listed
        {"AudioVideo;Video;", "ビデオ"},              {"AudioVideo;Audio;Player;", "ミュージック"},
        {"Video;AudioVideo;Recorder;", "ビデオ"},      {"AudioVideo;Player;", "エンターテインメント"},
        // additional categories with a genre of their own win over their main one
        {"Network;InstantMessaging;", "ソーシャル"},   {"Network;Chat;", "ソーシャル"},
        {"Network;IRCClient;", "ソーシャル"},          {"AudioVideo;VideoConference;", "ソーシャル"},
        {"Network;Telephony;", "ソーシャル"},          {"Office;Network;Email;", "仕事効率化"},
        {"Network;News;", "ニュース"},                 {"Network;Feed;", "ニュース"},
        {"Graphics;Photography;", "写真"},             {"Office;Finance;", "ファイナンス"},
        {"Office;Dictionary;", "辞書／辞典／その他"},   {"Education;Maps;", "旅行"},
        {"Science;MedicalSoftware;", "医療"},
        // additional categories without one leave the main category's genre
        {"Network;FileTransfer;P2P;", "ユーティリティ"}, {"Network;RemoteAccess;", "ユーティリティ"},
        {"Development;TextEditor;", "開発"},
        // among main categories the first listed wins; nothing known, no genre
        {"Utility;Game;", "ユーティリティ"},           {"GTK;Qt;", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto e = desktop::parse(entry(std::string("Name=x\nExec=x\nCategories=") + c.categories + "\n"));
        ASSERT_TRUE(e);
        // An empty Categories= and a list of unknown names both end as no genre at all, not as an
        // empty label.
        EXPECT_EQ(desktop::genreLabel(e->list("Categories")), c.genre) << c.categories;
    }
}

TEST(DesktopEntryScan, XdgFoldersInOrderFirstIdWinsAndInfoFromTheEntry) {
    TempDir dir;
    // Both folders end in applications because the scan adds that part itself to the XDG_DATA_HOME
    // and XDG_DATA_DIRS values set below.
    const fs::path home = dir / "data-home/applications", shared = dir / "shared/applications";
    writeFile(home / "editor.desktop", entry("Name=My Editor\nName[ja]=マイエディタ\nExec=edit\nCategories=Development;\n"));
    writeFile(shared / "editor.desktop", entry("Name=System Editor\nExec=edit\n"));
    // An entry in a subfolder takes its id from the path below the root with the slash turned into
    // a dash: kde/konsole.desktop becomes kde-konsole.
    writeFile(shared / "kde/konsole.desktop", entry("Name=Konsole\nExec=konsole\nCategories=System;\n"));
    writeFile(home / "hidden-game.desktop", entry("Name=x\nExec=x\nHidden=true\n"));
    writeFile(shared / "hidden-game.desktop", entry("Name=Game\nExec=game\n"));  // hidden by the user's entry
    writeFile(shared / "broken.desktop", "not an entry");
    writeFile(shared / "README", "not a desktop file");
    // A folder link that loops back, for a scan that must end.
    fs::create_directory_symlink(shared, shared / "loop");

    ScopedVariable dataHome("XDG_DATA_HOME", (dir / "data-home").string());
    // The XDG rules accept only absolute paths in this list, so the second element must not
    // produce a root.
    ScopedVariable dataDirs("XDG_DATA_DIRS", (dir / "shared").string() + ":relative/ignored");
    ScopedVariable lang("LC_ALL", "ja_JP.UTF-8");
    auto roots = defaultScanRoots(std::nullopt);
    // Three other roots come before the XDG ones, hence the indexes 3 and 4. A sixth root would
    // mean the relative folder had been taken. It is an assertion because the lines below index
    // the vector.
    ASSERT_EQ(roots.size(), 5u);
    EXPECT_EQ(roots[3].path, home.string());
    EXPECT_EQ(roots[4].path, shared.string());
    EXPECT_EQ(roots[4].kind, ScanRoot::Kind::desktopEntries);

    const auto apps = scanApplications(roots);
    // Only two of the files survive: the shared editor loses to the user's file with the same id,
    // the hidden game stays hidden, the broken entry and the README are passed over, and the
    // looping link adds no second copies under other ids.
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].path, (home / "editor.desktop").string());
    EXPECT_EQ(apps[0].name, "マイエディタ");
    EXPECT_EQ(apps[0].fileName, "editor");
    // The category comes from the user's file; the shared editor has none. The winning file
    // therefore supplies everything, with no merging of the two.
    EXPECT_EQ(apps[0].category, std::optional<std::string>("開発"));
    EXPECT_TRUE(apps[0].created.has_value());
    EXPECT_EQ(apps[1].path, (shared / "kde/konsole.desktop").string());
    EXPECT_EQ(apps[1].fileName, "kde-konsole");
    EXPECT_EQ(apps[1].category, std::optional<std::string>("ユーティリティ"));
    // The genre of an entry path, as a new folder's name takes it.
    EXPECT_EQ(genreLabelForBundleAt((shared / "kde/konsole.desktop").string()), std::optional<std::string>("ユーティリティ"));
}

// A desktop entry started as the launcher starts one: the model works out
// the program, the workspace starts it; the error of either.
namespace {
std::optional<std::string> startEntry(LinuxWorkspace& workspace, const fs::path& entryFile) {
    auto program = desktop_launch::programFor(entryFile.string());
    if (auto* failure = std::get_if<std::string>(&program)) return *failure;
    // This value comes back if the callback never runs, so that a start without an answer is not
    // taken for success, which is nullopt. The callback writes to this local variable and
    // therefore has to run before startProgram returns.
    std::optional<std::string> error = "not called";
    workspace.startProgram(std::get<ProgramStart>(program), [&](const std::optional<std::string>& e) { error = e; });
    return error;
}
}  // namespace

TEST(DesktopEntryLaunch, RunsExecWithoutAShellInItsFolder) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path marker = dir / "marker";
    const fs::path script = dir / "bin/tool";
    // The script records the folder it runs in and then its second argument, one line each, so the
    // marker shows both the working directory and the exact text that arrived.
    writeFile(script, "#!/bin/sh\npwd > \"$1\"\necho \"$2\" >> \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    fs::create_directories(dir / "work");
    const fs::path file = dir / "tool.desktop";
    // The quoted argument would create the file injected if a shell ever expanded it. The trailing
    // %U must disappear without leaving an empty argument.
    writeFile(file, entry("Name=Tool\nPath=" + (dir / "work").string() + "\nExec=tool " + marker.string() +
                          " \"$(touch " + (dir / "injected").string() + ")\" %U\n"));
    // The system folders stay on PATH next to the test's own bin, which is searched first.
    ScopedVariable path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");

    LinuxWorkspace workspace;
    std::optional<std::string> error = startEntry(workspace, file);
    EXPECT_EQ(error, std::nullopt);
    // The start does not wait for the program to finish, so the test polls, at most 100 times 20
    // ms, or 2 seconds. The first and last newline are at the same position while there is one
    // line or none, so the loop goes on until the second line is there.
    for (int i = 0; i < 100 && readFile(marker).find('\n') == readFile(marker).rfind('\n'); ++i) ::usleep(20000);
    EXPECT_EQ(readFile(marker), (dir / "work").string() + "\n$(touch " + (dir / "injected").string() + ")\n");
    EXPECT_FALSE(fs::exists(dir / "injected")) << "nothing in an entry runs through a shell";

    // A missing program is an error that names it.
    writeFile(file, entry("Name=Tool\nExec=no-such-program-anywhere\n"));
    error = startEntry(workspace, file);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("プログラムが見つかりません: no-such-program-anywhere"), std::string::npos) << *error;
}

// An entry that cannot start says what is wrong with it; a relative program
// is refused wherever it is looked for (the launcher's own folder holds one
// here, as does the entry's Path), so what is checked is what would run.
TEST(DesktopEntryLaunch, WhatIsWrongWithAnEntryThatCannotStart) {
    TempDir dir;
    writeFile(dir / "bin/tool", "#!/bin/sh\n");
    ::chmod((dir / "bin/tool").c_str(), 0755);
    // An existing path that is not a folder has to be refused with the same message as a missing
    // one.
    writeFile(dir / "a-file", "");
    const std::string folder = dir.path().string(), file = (dir / "tool.desktop").string();
    ScopedVariable path("PATH", folder + "/bin");
    const fs::path before = fs::current_path();
    // With the process in this folder, ./bin/tool and bin/tool do name an executable file, so
    // those rows are refused for being relative and not for being absent.
    fs::current_path(dir.path());
    struct Case {
        const char* label;
        std::string keys;
        std::string reason;  // empty: it starts
    };
    const Case cases[] = {
        {"plain", "Exec=tool\nPath=" + folder + "\n", ""},
        {"an unterminated quote", "Exec=tool \"--x\n", "Exec を読めません: " + file},
        {"an unknown field code", "Exec=tool %z\n", "Exec を読めません: " + file},
        {"only a field code", "Exec=%U\n", "Exec を読めません: " + file},
        {"no Exec", "", "Exec がありません: " + file},
        {"a Path folder that does not exist", "Exec=tool\nPath=" + folder + "/gone\n", "作業フォルダがありません: " + folder + "/gone"},
        {"a Path that is a file", "Exec=tool\nPath=" + folder + "/a-file\n", "作業フォルダがありません: " + folder + "/a-file"},
        {"a relative program", "Exec=bin/tool\nPath=" + folder + "\n", "Exec のプログラムが相対パスです: bin/tool"},
        {"a relative program from here", "Exec=./bin/tool\n", "Exec のプログラムが相対パスです: ./bin/tool"},
        {"a program not on PATH", "Exec=no-such-tool\n", "プログラムが見つかりません: no-such-tool"},
        {"an action not in the entry", "Exec=tool\n", "デスクトップエントリにこのアクションがありません: gone"},
        {"a broken action", "Exec=tool\nActions=new;\n[Desktop Action new]\nName=New\nExec=tool %z\n", "Exec を読めません: " + file},
        {"an action's relative program", "Exec=tool\nActions=new;\n[Desktop Action new]\nName=New\nExec=bin/tool\n",
         "Exec のプログラムが相対パスです: bin/tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(file, entry("Name=Tool\n" + c.keys));
        // An empty action means the entry itself. The order of the two checks matters: "an
        // action's relative program" also starts with "an action", but its keys hold a group and
        // it must ask for new. Only the row without a group asks for gone.
        const std::string action = c.keys.find("Desktop Action") != std::string::npos ? "new"
                                   : std::string(c.label).starts_with("an action") ? "gone" : "";
        auto program = desktop_launch::programFor(file, action);
        const auto* reason = std::get_if<std::string>(&program);
        EXPECT_EQ(reason ? *reason : "", c.reason);
        // The bare name has been resolved to the full path by now, so what is started no longer
        // depends on a later PATH lookup. This branch is reached by the plain row only.
        if (!reason) EXPECT_EQ(std::get<ProgramStart>(program).argv, Strings{folder + "/bin/tool"});
    }
    // The scan's TryExec check refuses a relative program the same way.
    EXPECT_EQ(desktop::findExecutable("bin/tool", {folder}), std::nullopt);
    EXPECT_EQ(desktop::findExecutable("tool", {folder + "/bin"}), std::optional<std::string>(folder + "/bin/tool"));
    // The old folder is put back before TempDir removes the current one, and so that later tests
    // in the process do not start from a deleted folder.
    fs::current_path(before);

    // A folder gone between the check and the start is told as the folder.
    ProgramStart gone;
    // The ProgramStart is filled in by hand because programFor would already refuse the missing
    // folder. The program itself exists, so the folder is the only possible cause.
    gone.argv = {"/bin/true"};
    gone.workingDirectory = folder + "/gone";
    std::optional<std::string> error;
    LinuxWorkspace().startProgram(gone, [&](const std::optional<std::string>& e) { error = e; });
    ASSERT_TRUE(error);
    // Only the beginning is compared; the text inside the parentheses is left open.
    EXPECT_TRUE(error->starts_with("作業フォルダに移れません: " + folder + "/gone (")) << *error;
}

TEST(DesktopEntryLaunch, StartsInTheHomeFolderWithNothingOfTheLaunchersProcess) {
    TempDir dir;
    const fs::path home = dir / "home", marker = dir / "marker", script = dir / "bin/probe";
    fs::create_directories(home);
    // A descriptor the launcher holds open without close-on-exec, a blocked and an ignored signal.
    const int held = ::open("/dev/null", O_RDONLY);
    // The number must lie above the standard streams 0 to 2. Those are open in the child anyway,
    // so the probe could not tell a leaked descriptor from them.
    ASSERT_GE(held, 3);
    // The signal lines are read first, by the shell's own builtins: around a
    // fork the shell blocks every signal for a moment, which a child reading
    // its status could catch.
    writeFile(script, "#!/bin/sh\n"
                      "signals=\n"
                      "while IFS= read -r line; do case $line in Sig[BI][lg][kn]:*) signals=\"$signals$line\n\";; esac; done < /proc/$$/status\n"
                      "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
                      "{ pwd; echo \"$out\"; echo \"$err\";\n"
                      "  [ -e /proc/$$/fd/" + std::to_string(held) + " ] && echo leaked || echo closed;\n"
                      "  printf '%s' \"$signals\"; echo \"id=${DESKTOP_STARTUP_ID-unset}\"; } > \"$1.tmp\"\n"
                      "mv \"$1.tmp\" \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    const fs::path file = dir / "probe.desktop";
    // There is no Path key, which is what makes the home folder the expected working directory.
    writeFile(file, entry("Name=Probe\nExec=probe " + marker.string() + "\n"));
    ScopedVariable path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    ScopedVariable homeVar("HOME", home.string());
    // If this value reached the program, it would claim the launcher's own startup id. The probe
    // prints unset only when the variable is absent; an empty one would print nothing after id=.
    ScopedVariable ownId("DESKTOP_STARTUP_ID", "the-launchers-own-start");
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // Blocked and ignored signals survive both fork and exec, so the child has a clean state only
    // if the start resets them. The old mask is kept for the restore below.
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    auto oldUsr2 = ::signal(SIGUSR2, SIG_IGN);

    LinuxWorkspace workspace;
    std::optional<std::string> error = startEntry(workspace, file);
    // The process-wide state is restored straight after the start and before any check, so a
    // failing check cannot leave it changed for later tests.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::signal(SIGUSR2, oldUsr2);
    ::close(held);
    EXPECT_EQ(error, std::nullopt);
    // Waiting for the file to exist is enough here: the probe writes to a .tmp name and renames it
    // when done, so the marker never shows half its content. The limit is 150 times 20 ms, or 3
    // seconds.
    for (int i = 0; i < 150 && !fs::exists(marker); ++i) ::usleep(20000);
    // In order: the folder, the targets of stdout and stderr, the held descriptor, the two signal
    // masks and the startup id. On x86, where SIGUSR1 is signal 10, an inherited block would show
    // as 0000000000000200 instead of zeros.
    EXPECT_EQ(readFile(marker), home.string() + "\n/dev/null\n/dev/null\nclosed\n"
                                "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\nid=unset\n");
}

TEST(DesktopEntryLaunch, TheTerminalIsTheDesktopsChoiceElseAKnownOne) {
    struct Case {
        std::vector<std::string> installed;
        std::optional<std::vector<std::string>> prefix;
    };
    // xterm is listed first wherever another terminal is present, so a search following the
    // installed order would fail. The second element is the option each terminal needs before the
    // command; xdg-terminal-exec and kitty take the command directly.
    const Case cases[] = {
        {{"xterm", "x-terminal-emulator", "xdg-terminal-exec"}, std::vector<std::string>{"/bin/xdg-terminal-exec"}},
        {{"xterm", "x-terminal-emulator"}, std::vector<std::string>{"/bin/x-terminal-emulator", "-e"}},
        {{"xterm", "gnome-terminal"}, std::vector<std::string>{"/bin/gnome-terminal", "--"}},
        {{"xterm", "xfce4-terminal"}, std::vector<std::string>{"/bin/xfce4-terminal", "-x"}},
        {{"kitty"}, std::vector<std::string>{"/bin/kitty"}},
        {{"xterm"}, std::vector<std::string>{"/bin/xterm", "-e"}},
        {{"not-a-terminal"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Stands in for the PATH search, so the choice can be tested without any of these
        // terminals on the machine.
        auto find = [&](const std::string& name) -> std::optional<std::string> {
            if (std::find(c.installed.begin(), c.installed.end(), name) == c.installed.end()) return std::nullopt;
            return "/bin/" + name;
        };
        EXPECT_EQ(desktop_launch::terminalPrefix(find), c.prefix) << c.installed.front();
    }

    // An entry that asks for a terminal where there is none says so.
    TempDir dir;
    writeFile(dir / "bin/tool", "#!/bin/sh\n");
    ::chmod((dir / "bin/tool").c_str(), 0755);
    writeFile(dir / "tool.desktop", entry("Name=Tool\nTerminal=true\nExec=tool\n"));
    // PATH holds only the test's folder. With the system folders added, a terminal installed on
    // the machine would be found and the case would not arise.
    ScopedVariable path("PATH", (dir / "bin").string());
    auto command = desktop_launch::programFor((dir / "tool.desktop").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(command));
    EXPECT_NE(std::get<std::string>(command).find("端末が見つかりません"), std::string::npos);
}

// What the desktop's startup feedback is given comes from the entry; a
// Terminal=true entry's program runs inside the terminal.
TEST(DesktopEntryLaunch, TheProgramCarriesItsEntrysStartupFields) {
    TempDir dir;
    // Both are dummies that are looked up but never run. With this folder alone on PATH, xterm is
    // the one terminal that can be found, which fixes the expected prefix.
    for (const char* name : {"tool", "xterm"}) {
        writeFile(dir / "bin" / name, "#!/bin/sh\n");
        ::chmod((dir / "bin" / name).c_str(), 0755);
    }
    ScopedVariable path("PATH", (dir / "bin").string());
    ScopedVariable lang("LC_ALL", "ja_JP.UTF-8");
    const std::string tool = (dir / "bin/tool").string(), xterm = (dir / "bin/xterm").string();
    struct Case {
        const char* keys;
        bool notify;
        const char* wmClass;
        Strings argv;
    };
    // Naming a window class is enough to turn notification on without StartupNotify. With neither
    // key, as in the Terminal row, it stays off.
    const Case cases[] = {
        {"StartupNotify=true\n", true, "", {tool}},
        {"StartupWMClass=ToolWindow\n", true, "ToolWindow", {tool}},
        {"StartupNotify=false\n", false, "", {tool}},
        {"Terminal=true\n", false, "", {xterm, "-e", tool}},
    };
    for (const Case& c : cases) {
        // The keys of the case go before the first action group; after it they would belong to the
        // action and the entry would not see them.
        writeFile(dir / "my-tool.desktop",
                  entry(std::string("Name=Tool\nName[ja]=ツール\nIcon=tool-icon\nExec=tool\nActions=new;plain;\n") + c.keys +
                        "[Desktop Action new]\nName=New\nIcon=new-icon\nExec=tool --new %c\n"
                        "[Desktop Action plain]\nName=Plain\nExec=tool --plain\n"));
        auto program = desktop_launch::programFor((dir / "my-tool.desktop").string());
        // The streamed text is evaluated only when the assertion fails. On success the variant
        // holds no string, and reading one would throw.
        ASSERT_TRUE(std::holds_alternative<ProgramStart>(program)) << std::get<std::string>(program);
        const ProgramStart& p = std::get<ProgramStart>(program);
        EXPECT_EQ(p.argv, c.argv) << c.keys;
        EXPECT_EQ(p.startupNotify, c.notify) << c.keys;
        EXPECT_EQ(p.wmClass, c.wmClass) << c.keys;
        EXPECT_EQ(p.name, "ツール");
        EXPECT_EQ(p.icon, "tool-icon");
        // The id is the file's name without .desktop, not the Name key, and an action keeps the id
        // of its entry.
        EXPECT_EQ(p.applicationId, "my-tool");

        // An action starts as its entry does: its own command and icon, all else the entry's.
        auto action = desktop_launch::programFor((dir / "my-tool.desktop").string(), "new");
        ASSERT_TRUE(std::holds_alternative<ProgramStart>(action)) << std::get<std::string>(action);
        const ProgramStart& a = std::get<ProgramStart>(action);
        Strings argv = c.argv;
        // The action's arguments follow the entry's whole prefix, so the terminal case expects
        // xterm -e tool --new ツール. The %c gives the entry's translated name and not New.
        argv.insert(argv.end(), {"--new", "ツール"});
        EXPECT_EQ(a.argv, argv) << c.keys;
        EXPECT_EQ(a.workingDirectory, p.workingDirectory);
        EXPECT_EQ(a.startupNotify, c.notify) << c.keys;
        EXPECT_EQ(a.wmClass, c.wmClass) << c.keys;
        EXPECT_EQ(a.name, "ツール");
        EXPECT_EQ(a.icon, "new-icon");
        EXPECT_EQ(a.applicationId, "my-tool");
        auto plain = desktop_launch::programFor((dir / "my-tool.desktop").string(), "plain");
        ASSERT_TRUE(std::holds_alternative<ProgramStart>(plain));
        EXPECT_EQ(std::get<ProgramStart>(plain).icon, "tool-icon");  // an action without an icon: the entry's
    }
}

// The feedback a start begins is ended when the program cannot be started.
TEST(DesktopEntryLaunch, AFailedStartEndsTheFeedbackItBegan) {
    // Replaces the two startup hooks with recorders, while startProgram itself remains the real
    // one, so the test sees which requests it makes and in what order they are answered.
    struct Recording : LinuxWorkspace {
        std::vector<StartupRequest> begun;
        std::vector<std::string> cancelled;
        std::optional<StartupIdentity> beginStartup(const StartupRequest& r) override {
            begun.push_back(r);
            // The request is stored first, so the ids count from id-1 and each cancellation can be
            // matched to the start it belongs to.
            return StartupIdentity{"DESKTOP_STARTUP_ID", "id-" + std::to_string(begun.size())};
        }
        void cancelStartup(const StartupIdentity& identity) override { cancelled.push_back(identity.value); }
    } workspace;
    TempDir dir;
    ProgramStart program;
    // An absolute path to a file that does not exist gets as far as beginning the feedback and
    // fails only at the start itself.
    program.argv = {(dir / "gone/tool").string()};
    program.startupNotify = true;
    program.applicationId = "tool";
    std::optional<std::string> error;
    workspace.startProgram(program, [&](const std::optional<std::string>& e) { error = e; });
    ASSERT_TRUE(error);
    ASSERT_EQ(workspace.begun.size(), 1u);
    // The binary is the last part of argv[0], without its folder: the path ending in gone/tool
    // gives tool.
    EXPECT_EQ(workspace.begun[0].binary, "tool");
    EXPECT_EQ(workspace.begun[0].applicationId, "tool");
    EXPECT_EQ(workspace.cancelled, Strings{"id-1"});

    // A start that works keeps its feedback: the program ends it when it is up.
    program.argv = {"/bin/true"};
    // Reset so that the next check proves the callback ran again; a leftover error from the first
    // start, or no call at all, both differ from nullopt.
    error = "not called";
    workspace.startProgram(program, [&](const std::optional<std::string>& e) { error = e; });
    EXPECT_EQ(error, std::nullopt);
    // The second start did begin feedback of its own, so the unchanged cancelled list means it was
    // left running and not that it was never begun.
    EXPECT_EQ(workspace.begun.size(), 2u);
    EXPECT_EQ(workspace.cancelled, Strings{"id-1"});
}
