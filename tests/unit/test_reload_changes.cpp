// A reload at every show reads only what changed on disk, yet sees every
// change: entries and bundles added, removed, edited in place, renamed,
// replaced by a link; an unchanged layout is not written again. Between two
// reloads the folders are watched, and an unchanged catalogue is not listed:
// the changes a folder's watch cannot see (roots, links' targets, TryExec
// programs) are seen all the same.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "TestSupport.h"
#include "model/AppScan.h"

using namespace testing_support;

namespace {

std::string entry(const std::string& name, const std::string& more = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + more;
}

// The modification time of a file, to set back after an edit.
timespec modified(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtim;
}
void setModified(const fs::path& p, timespec t) {
    const timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}
// Replaces from with to in the file's text, keeping its size and modification time.
void editInPlace(const fs::path& p, const std::string& from, const std::string& to) {
    const timespec t = modified(p);
    std::string text = readFile(p);
    text.replace(text.find(from), from.size(), to);
    writeFile(p, text);
    setModified(p, t);
}
void makeExecutable(const fs::path& p) {
    writeFile(p, "#!/bin/sh\n");
    fs::permissions(p, fs::perms::owner_all);
}

struct Fixture : StoreFixture {
    fs::path entries = dir / "applications";
    fs::path bundles = dir / "Applications";
    fs::path missing = dir / "more";  // a root that is not there yet
    fs::path linked = dir / "linked";  // a root that is a link to a folder
    Fixture() {
        writeFile(entries / "alpha.desktop", entry("Alpha"));
        writeFile(entries / "beta.desktop", entry("Beta"));
        writeFile(entries / "tool.desktop", entry("Tool", "TryExec=" + (dir / "bin/tool").string() + "\n"));
        makeExecutable(dir / "bin/tool");
        // Left out until its program is there.
        writeFile(entries / "later.desktop", entry("Later", "TryExec=" + (dir / "bin/later").string() + "\n"));
        writeFile(entries / "sub/deep.desktop", entry("Deep"));
        // An entry that is a link to a file in a folder that is not scanned.
        writeFile(dir / "outside/target.desktop", entry("Target"));
        fs::create_symlink(dir / "outside/target.desktop", entries / "link.desktop");
        // And one that has another name there (a hard link).
        writeFile(dir / "outside/twin.desktop", entry("Twin"));
        fs::create_hard_link(dir / "outside/twin.desktop", entries / "twin.desktop");
        writeFile(dir / "setA/a.desktop", entry("Aye"));
        fs::create_directory_symlink(dir / "setA", linked);
        makeBundle(bundles, "Delta", std::string("public.app-category.music"));
        roots = {{bundles.string(), 2},
                 {entries.string(), 0, ScanRoot::Kind::desktopEntries},
                 {missing.string(), 0, ScanRoot::Kind::desktopEntries},
                 {linked.string(), 0, ScanRoot::Kind::desktopEntries}};
        make();
    }
    // name of each application, by path relative to the fixture folder
    std::map<std::string, std::string> names() const {
        std::map<std::string, std::string> out;
        for (const auto& [path, info] : store->apps())
            out[fs::path(path).lexically_relative(dir.path()).string()] = info.name + (info.category ? "/" + *info.category : "");
        return out;
    }
};

TEST(ReloadChanges, EveryChangeOnDiskIsSeenAtTheNextReload) {
    using Names = std::map<std::string, std::string>;
    const Names before{{"Applications/Delta.app", "Delta/ミュージック"},
                       {"applications/alpha.desktop", "Alpha"},
                       {"applications/beta.desktop", "Beta"},
                       {"applications/link.desktop", "Target"},
                       {"applications/sub/deep.desktop", "Deep"},
                       {"applications/tool.desktop", "Tool"},
                       {"applications/twin.desktop", "Twin"},
                       {"linked/a.desktop", "Aye"}};
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        std::function<void(Names&)> expect;
    };
    const Case cases[] = {
        {"entry added", [](Fixture& f) { writeFile(f.entries / "sub/new.desktop", entry("New")); },
         [](Names& n) { n["applications/sub/new.desktop"] = "New"; }},
        {"entry removed", [](Fixture& f) { fs::remove(f.entries / "beta.desktop"); },
         [](Names& n) { n.erase("applications/beta.desktop"); }},
        {"entry edited in place: same size, modification time set back",
         [](Fixture& f) { editInPlace(f.entries / "alpha.desktop", "Alpha", "Omega"); },
         [](Names& n) { n["applications/alpha.desktop"] = "Omega"; }},
        {"entry in a sub-folder edited in place",
         [](Fixture& f) { editInPlace(f.entries / "sub/deep.desktop", "Deep", "Dope"); },
         [](Names& n) { n["applications/sub/deep.desktop"] = "Dope"; }},
        {"the target of an entry that is a link edited in place, in a folder not scanned",
         [](Fixture& f) { editInPlace(f.dir / "outside/target.desktop", "Target", "Tarpit"); },
         [](Names& n) { n["applications/link.desktop"] = "Tarpit"; }},
        {"an entry edited in place through its other name, in a folder not scanned",
         [](Fixture& f) { editInPlace(f.dir / "outside/twin.desktop", "Twin", "Pair"); },
         [](Names& n) { n["applications/twin.desktop"] = "Pair"; }},
        {"entry renamed",
         [](Fixture& f) { fs::rename(f.entries / "beta.desktop", f.entries / "gamma.desktop"); },
         [](Names& n) {
             n.erase("applications/beta.desktop");
             n["applications/gamma.desktop"] = "Beta";
         }},
        {"entry replaced by a link",
         [](Fixture& f) {
             writeFile(f.dir / "elsewhere/linked.desktop", entry("Linked"));
             fs::remove(f.entries / "alpha.desktop");
             fs::create_symlink(f.dir / "elsewhere/linked.desktop", f.entries / "alpha.desktop");
         },
         [](Names& n) { n["applications/alpha.desktop"] = "Linked"; }},
        {"the program an unchanged entry tries is removed", [](Fixture& f) { fs::remove(f.dir / "bin/tool"); },
         [](Names& n) { n.erase("applications/tool.desktop"); }},
        {"the program a left-out entry tries appears", [](Fixture& f) { makeExecutable(f.dir / "bin/later"); },
         [](Names& n) { n["applications/later.desktop"] = "Later"; }},
        {"a root that did not exist is made",
         [](Fixture& f) { writeFile(f.missing / "extra.desktop", entry("Extra")); },
         [](Names& n) { n["more/extra.desktop"] = "Extra"; }},
        {"a root that is a link is led to another folder",
         [](Fixture& f) {
             writeFile(f.dir / "setB/b.desktop", entry("Bee"));
             fs::create_directory_symlink(f.dir / "setB", f.dir / "linked.new");
             fs::rename(f.dir / "linked.new", f.linked);
         },
         [](Names& n) {
             n.erase("linked/a.desktop");
             n["linked/b.desktop"] = "Bee";
         }},
        {"a root folder replaced by a link to another folder",
         [](Fixture& f) {
             makeBundle(f.dir / "otherApps", "Echo");
             fs::rename(f.bundles, f.dir / "Applications.old");
             fs::create_directory_symlink(f.dir / "otherApps", f.bundles);
         },
         [](Names& n) {
             n.erase("Applications/Delta.app");
             n["Applications/Echo.app"] = "Echo";
         }},
        {"bundle's Info.plist edited in place: same size, modification time set back",
         [](Fixture& f) {
             editInPlace(f.bundles / "Delta.app/Contents/Info.plist", "public.app-category.music",
                         "public.app-category.games");
         },
         [](Names& n) { n["Applications/Delta.app"] = "Delta/ゲーム"; }},
        {"bundle's Info.plist replaced",
         [](Fixture& f) {
             fs::remove_all(f.dir / "tmp");
             makeBundle(f.dir / "tmp", "Delta", std::string("public.app-category.games"));
             fs::rename(f.dir / "tmp/Delta.app/Contents/Info.plist", f.bundles / "Delta.app/Contents/Info.plist");
         },
         [](Names& n) { n["Applications/Delta.app"] = "Delta/ゲーム"; }},
        {"bundle removed", [](Fixture& f) { fs::remove_all(f.bundles / "Delta.app"); },
         [](Names& n) { n.erase("Applications/Delta.app"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.store->reload();
        ASSERT_EQ(f.names(), before) << "before the change";
        // Unchanged, the catalogue is not listed again: the watch is armed.
        f.store->reload();
        ASSERT_FALSE(f.store->scanCache().lastScanWasFull);
        ASSERT_EQ(f.names(), before);
        for (const auto& info : f.store->scannedApps()) f.icons.icon(info.path);
        const std::size_t iconRequests = f.workspace.iconRequests.size();

        c.change(f);
        f.store->reload();
        Names expected = before;
        c.expect(expected);
        EXPECT_EQ(f.names(), expected);
        // Only what changed is read again, and only its icon is asked for again.
        EXPECT_LE(f.store->scanCache().readPaths.size(), 2u);
        for (const auto& info : f.store->scannedApps()) f.icons.icon(info.path);
        EXPECT_LE(f.workspace.iconRequests.size() - iconRequests, 1u);
        // The arrangement follows.
        std::size_t placed = 0;
        for (const auto& item : f.store->items()) placed += item.isApp() ? 1 : item.isFolder() ? item.folderValue().apps.size() : 0;
        EXPECT_EQ(placed, expected.size());
    }
}

TEST(ReloadChanges, AnUnchangedReloadReadsNothingAndWritesNothing) {
    Fixture f;
    f.store->reload();
    const fs::path layout = *f.layoutFile;
    ASSERT_TRUE(fs::exists(layout));
    const auto written = files::stampOf(layout.string());
    const auto apps = f.store->apps();

    f.store->reload();
    EXPECT_EQ(f.store->scanCache().readPaths.size(), 0u);
    EXPECT_EQ(f.store->apps(), apps);
    EXPECT_EQ(files::stampOf(layout.string()), written) << "the same layout was written again";

    // A real change is saved; the file changed by someone else is written again.
    f.store->hideApp(f.store->scannedApps().front().path);
    const auto afterHide = files::stampOf(layout.string());
    EXPECT_NE(afterHide, written);
    writeFile(layout, "{}");
    f.store->reload();
    EXPECT_NE(readFile(layout), "{}");
}

}  // namespace
