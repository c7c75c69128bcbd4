// A reload at every show reads only what changed on disk, yet sees every
// change: entries and bundles added, removed, edited in place, renamed,
// replaced by a link; an unchanged layout is not written again.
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

struct Fixture : StoreFixture {
    fs::path entries = dir / "applications";
    fs::path bundles = dir / "Applications";
    Fixture() {
        writeFile(entries / "alpha.desktop", entry("Alpha"));
        writeFile(entries / "beta.desktop", entry("Beta"));
        writeFile(entries / "tool.desktop", entry("Tool", "TryExec=" + (dir / "bin/tool").string() + "\n"));
        writeFile(dir / "bin/tool", "#!/bin/sh\n");
        fs::permissions(dir / "bin/tool", fs::perms::owner_all);
        makeBundle(bundles, "Delta", std::string("public.app-category.music"));
        roots = {{bundles.string(), 2}, {entries.string(), 0, ScanRoot::Kind::desktopEntries}};
        make();
    }
    // name of each application, by path relative to the fixture folder
    std::map<std::string, std::string> names() const {
        std::map<std::string, std::string> out;
        for (const auto& [path, info] : store->apps.get())
            out[fs::path(path).lexically_relative(dir.path()).string()] = info.name + (info.category ? "/" + *info.category : "");
        return out;
    }
};

TEST(ReloadChanges, EveryChangeOnDiskIsSeenAtTheNextReload) {
    using Names = std::map<std::string, std::string>;
    const Names before{{"Applications/Delta.app", "Delta/ミュージック"},
                       {"applications/alpha.desktop", "Alpha"},
                       {"applications/beta.desktop", "Beta"},
                       {"applications/tool.desktop", "Tool"}};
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
         [](Fixture& f) {
             const fs::path p = f.entries / "alpha.desktop";
             const timespec t = modified(p);
             std::string text = readFile(p);
             text.replace(text.find("Alpha"), 5, "Omega");
             writeFile(p, text);
             setModified(p, t);
         },
         [](Names& n) { n["applications/alpha.desktop"] = "Omega"; }},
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
        for (const auto& info : f.store->scanned) f.icons.icon(info.path);
        const std::size_t iconRequests = f.workspace.iconRequests.size();

        c.change(f);
        f.store->reload();
        Names expected = before;
        c.expect(expected);
        EXPECT_EQ(f.names(), expected);
        // Only what changed is read again, and only its icon is asked for again.
        EXPECT_LE(f.store->scanCache.readPaths.size(), 2u);
        for (const auto& info : f.store->scanned) f.icons.icon(info.path);
        EXPECT_LE(f.workspace.iconRequests.size() - iconRequests, 1u);
        // The arrangement follows.
        std::size_t placed = 0;
        for (const auto& item : f.store->items.get()) placed += item.isApp() ? 1 : item.isFolder() ? item.folderValue().apps.size() : 0;
        EXPECT_EQ(placed, expected.size());
    }
}

TEST(ReloadChanges, AnUnchangedReloadReadsNothingAndWritesNothing) {
    Fixture f;
    f.store->reload();
    const fs::path layout = *f.layoutFile;
    ASSERT_TRUE(fs::exists(layout));
    const auto written = files::stampOf(layout.string());
    const auto apps = f.store->apps.get();

    f.store->reload();
    EXPECT_EQ(f.store->scanCache.readPaths.size(), 0u);
    EXPECT_EQ(f.store->apps.get(), apps);
    EXPECT_EQ(files::stampOf(layout.string()), written) << "the same layout was written again";

    // A real change is saved; the file changed by someone else is written again.
    f.store->hideApp(f.store->scanned.front().path);
    const auto afterHide = files::stampOf(layout.string());
    EXPECT_NE(afterHide, written);
    writeFile(layout, "{}");
    f.store->reload();
    EXPECT_NE(readFile(layout), "{}");
}

}  // namespace
