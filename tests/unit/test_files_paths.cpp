// Whole-file reads, atomic writes, keeping undecodable files aside, and the
// folders derived from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "formats/base/Files.h"
#include "formats/base/Paths.h"

using namespace testing_support;

namespace {

// Runs the files functions against real folders, each test in a TempDir of its own, and the paths
// functions against environment variables that ScopedEnv changes and restores. A files test builds
// a small tree, makes its calls, then checks both the returned value and what is left on disk,
// since a call could report success and still leave debris or harm a neighbour. Listings go
// through namesIn, which sorts them because directory iteration has no defined order.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Files, WriteAtomicallyReplacesTheWholeFileAndLeavesNothingElse) {
    TempDir dir;
    fs::path file = dir / "layout.json";
    // The returned optional holds an error text, so an empty one means success. The long content
    // goes first: if the second write only overwrote the start, 99995 old bytes would follow
    // "short".
    ASSERT_FALSE(files::writeAtomically(file, std::string(100000, 'x')));
    ASSERT_FALSE(files::writeAtomically(file, "short"));
    EXPECT_EQ(readFile(file), "short");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"layout.json"}) << "no temporary file left behind";

    // The parent folder is not created by the write. The error has to carry the path, so that the
    // message tells which file failed.
    auto err = files::writeAtomically(dir / "missing" / "layout.json", "x");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("missing"), std::string::npos) << *err;
}

TEST(Files, ReadWholeTellsMissingFromUnreadableAndTooLarge) {
    TempDir dir;
    writeFile(dir / "ok", "data");
    fs::create_directories(dir / "folder");
    // The limit is inclusive: four bytes pass with a limit of 4 and are tooLarge with 3.
    EXPECT_EQ(files::readWhole(dir / "ok", 4).status, files::ReadStatus::ok);
    EXPECT_EQ(files::readWhole(dir / "ok", 4).data, "data");
    EXPECT_EQ(files::readWhole(dir / "ok", 3).status, files::ReadStatus::tooLarge);
    EXPECT_EQ(files::readWhole(dir / "none", 10).status, files::ReadStatus::missing);
    // "ok" is a regular file, so the system reports "not a directory" here instead of "no such
    // file". Both must count as missing.
    EXPECT_EQ(files::readWhole(dir / "ok" / "below", 10).status, files::ReadStatus::missing);
    // A folder exists at this path, so the answer must not be missing, which a caller could take
    // for a first start.
    EXPECT_EQ(files::readWhole(dir / "folder", 10).status, files::ReadStatus::unreadable);
}

TEST(Files, KeepAsideNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    fs::path file = dir / "prefs.plist";
    writeFile(file, "first");
    auto a = files::keepAside(file);
    // keepAside has moved the first file away, so this creates a new one under the same name. The
    // second call then needs a name different from the first copy's.
    writeFile(file, "second");
    auto b = files::keepAside(file);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(a->filename().string().starts_with("prefs.plist.unreadable-")) << *a;
    EXPECT_TRUE(b->filename().string().starts_with("prefs.plist.unreadable-")) << *b;
    EXPECT_EQ(readFile(*a), "first");
    EXPECT_EQ(readFile(*b), "second");
    EXPECT_FALSE(fs::exists(file));
    // With no file to move, the result is empty.
    EXPECT_FALSE(files::keepAside(dir / "gone"));
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    void set(const char* name, const char* value) {
        // Only the first call for a name records the old value. XDG_DATA_HOME is set twice in one
        // test, and saving again would record "/data" as the value to restore.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt means the variable was not set at all, which differs from being set to an
            // empty text.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // As a destructor it also runs when a failed ASSERT returns early, so later tests in the
    // process see the former environment.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Files, WritingThroughALinkKeepsTheLinkAndReplacesItsTarget) {
    TempDir dir;
    const fs::path dotfiles = dir / "dotfiles/tilora/layout.json";
    writeFile(dotfiles, "old");
    fs::create_directories(dir / "support");
    // A chain: support/layout.json -> relative link -> the real file.
    fs::create_symlink("dotfiles/tilora/layout.json", dir / "dotfiles-link");
    // The inner link's relative target is resolved from the folder holding that link, not from the
    // working directory or from support.
    fs::create_symlink(dir / "dotfiles-link", dir / "support/layout.json");

    ASSERT_EQ(files::writeAtomically(dir / "support/layout.json", "new"), std::nullopt);
    // Renaming a temporary file onto the path as given would turn this link into a regular file
    // and leave the real one old.
    EXPECT_TRUE(fs::is_symlink(dir / "support/layout.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "dotfiles-link"));
    EXPECT_EQ(readFile(dotfiles), "new");
    // The temporary file was made beside the target and is gone.
    for (const auto& folder : {dir / "support", dir / "dotfiles/tilora"})
        for (const auto& e : fs::directory_iterator(folder)) EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();

    // A link to a file that does not exist yet: the file is made there.
    fs::create_symlink(dir / "elsewhere/fresh.json", dir / "support/fresh.json");
    // The link could be made before its folder, but the write could not succeed without it.
    fs::create_directories(dir / "elsewhere");
    ASSERT_EQ(files::writeAtomically(dir / "support/fresh.json", "x"), std::nullopt);
    EXPECT_EQ(readFile(dir / "elsewhere/fresh.json"), "x");
    EXPECT_TRUE(fs::is_symlink(dir / "support/fresh.json"));

    // A loop of links is an error, not a hang.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    EXPECT_NE(files::writeAtomically(dir / "loop-a", "x"), std::nullopt);
}

TEST(Files, OnlyOurOwnStaleTemporariesAreRemoved) {
    TempDir dir;
    const fs::path layout = dir / "Tilora/layout.json";
    writeFile(layout, "{}");
    for (const char* name : {".layout.json.a1B2c3", ".layout.json.ZZZZZZ"}) writeFile(dir / "Tilora" / name, "copy");
    // A stale temporary is a dot, the file's name, a dot and exactly six letters or digits. These
    // miss by one trait each: three or seven characters, punctuation, no leading dot, another
    // file's name, a longer word.
    const char* kept[] = {".layout.json.abc", ".layout.json.abcdefg", ".layout.json.ab-cd_", "layout.json.abcdef",
                          ".other.json.abcdef", ".layout.json.unreadable"};
    for (const char* name : kept) writeFile(dir / "Tilora" / name, "keep");
    // The name fits the pattern, as does the link's below, so only the kind of entry protects
    // them.
    fs::create_directories(dir / "Tilora/.layout.json.dir123");
    writeFile(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "Tilora/.layout.json.link12");

    // Two is the number of regular files written with a fitting name.
    EXPECT_EQ(files::removeStaleTemporaries(layout), 2u);
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir / "Tilora" / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / "Tilora/.layout.json.dir123"));
    EXPECT_TRUE(fs::is_symlink(dir / "Tilora/.layout.json.link12"));
    EXPECT_EQ(readFile(dir / "victim"), "keep");
    EXPECT_EQ(readFile(layout), "{}");
    // A folder that cannot be listed, or does not exist, removes nothing and throws nothing.
    EXPECT_EQ(files::removeStaleTemporaries(dir / "missing/layout.json"), 0u);
}

TEST(Paths, XdgFoldersWinOnlyWhenAbsolute) {
    ScopedEnv env;
    // HOME is fixed so that the fallback folders below can be written out in full.
    env.set("HOME", "/home/tester");
    env.set("XDG_DATA_HOME", "/data");
    env.set("XDG_CONFIG_HOME", "/conf");
    EXPECT_EQ(paths::homeDirectory(), fs::path("/home/tester"));
#ifndef __APPLE__
    EXPECT_EQ(paths::applicationSupportDirectory(), fs::path("/data"));
#endif
    EXPECT_EQ(paths::configDirectory(), fs::path("/conf"));

    // Relative or empty values are ignored, as the XDG rules say.
    env.set("XDG_DATA_HOME", "relative/data");
    env.set("XDG_CONFIG_HOME", "");
#ifndef __APPLE__
    EXPECT_EQ(paths::applicationSupportDirectory(), fs::path("/home/tester/.local/share"));
#endif
    EXPECT_EQ(paths::configDirectory(), fs::path("/home/tester/.config"));
}

}  // namespace
