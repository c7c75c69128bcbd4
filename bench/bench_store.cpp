// Store benchmarks: reload against a plain walk of the same folders, search
// and pages over a thousand applications.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ManualScheduler.h"
#include "MemoryLog.h"
#include "BenchSupport.h"
#include "model/IconCache.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "store/LauncherStore.h"

namespace fs = std::filesystem;

namespace {

// ---- fixtures ----

const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "zen", "pra", "qu", "dor",
                                 "fel", "gri", "hal", "jo", "ber", "cy", "wex", "yu"};
const char* const categories[] = {"public.app-category.productivity", "public.app-category.developer-tools",
                                  "public.app-category.action-games",  "public.app-category.music",
                                  "public.app-category.photography",   "com.example.unknown"};

// Deterministic, varied application names: Latin words of mixed case,
// numbered variants, accented and Japanese names.
std::vector<std::string> appNames(int count) {
    // The seed is fixed and the standard specifies mt19937's output. Plain remainders are used
    // instead of a distribution, whose results may differ between standard libraries, so figures
    // from different machines rest on the same names.
    std::mt19937 rng(12345);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        int words = 1 + static_cast<int>(rng() % 3);
        for (int w = 0; w < words; ++w) {
            if (w) name += ' ';
            int parts = 2 + static_cast<int>(rng() % 2);
            for (int p = 0; p < parts; ++p) name += syllables[rng() % std::size(syllables)];
            if (rng() % 2) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        }
        // The tenths digit of the run decides the variant: index 23 gets an extra " 6" (23 % 17)
        // before its own number, 26 gets "Café " in front and 28 the Japanese word.
        switch (i % 10) {
        case 3: name += " " + std::to_string(i % 17); break;
        case 6: name = "Café " + name; break;
        case 8: name = "写真 " + name; break;
        default: break;
        }
        // Bundle paths and table keys are made from these names. Without the index two equal draws
        // would share one path, and the fixtures would hold fewer applications than asked for.
        name += " " + std::to_string(i);  // unique
        names.push_back(name);
    }
    return names;
}

// Creates missing parent folders, then replaces the file's content. The stream is a temporary, so
// it is flushed and closed before the function returns and a scan started next sees the whole
// file.
void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// Writes one bundle: an Info.plist, plus a MacOS folder that stays empty, since no executable is
// created. A null category leaves the key out altogether. Every bundle carries the same
// identifier, so only the path tells them apart.
void makeBundle(const fs::path& bundle, const char* category, bool binary) {
    fs::create_directories(bundle / "Contents" / "MacOS");
    plist_t dict = plist_new_dict();
    // The dictionary takes ownership of each node set into it, so the single plist_free at the end
    // releases them all; freeing a value separately would free it twice.
    plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string("run"));
    plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string("com.example.bench"));
    plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string("1.0"));
    if (category) plist_dict_set_item(dict, "LSApplicationCategoryType", plist_new_string(category));
    char* data = nullptr;
    uint32_t length = 0;
    if (binary) {
        plist_to_bin(dict, &data, &length);
        // A binary plist may contain zero bytes, so the string is built from the pointer and
        // length. The buffer belongs to libplist and goes back through the free function that
        // matches its format.
        writeFile(bundle / "Contents" / "Info.plist", std::string(data, length));
        plist_to_bin_free(data);
    } else {
        plist_to_xml(dict, &data, &length);
        writeFile(bundle / "Contents" / "Info.plist", std::string(data, length));
        plist_to_xml_free(data);
    }
    plist_free(dict);
}

// <temp>/Applications with count bundles: most at the top, one in eight in
// one of four sub-folders (depth 2), XML and binary Info.plists, varied categories.
struct BundleTree {
    // The destructor removes everything under base. BM_ReloadVsBaseline also keeps its layout file
    // there, beside root and not inside it, so neither the scan nor the walk comes across it.
    fs::path base;
    fs::path root;

    explicit BundleTree(int count) {
        std::random_device rd;
        base = fs::temp_directory_path() / ("tilora-bench-" + std::to_string(rd()));
        root = base / "Applications";
        const char* const subs[] = {"Utilities", "Games", "Tools", "Office"};
        auto names = appNames(count);
        for (int i = 0; i < count; ++i) {
            // Indexes 0, 8, 16 and 24 go to Utilities, Games, Tools and Office, and 32 starts
            // over. Of 200 bundles, 25 land in sub-folders.
            fs::path folder = i % 8 == 0 ? root / subs[(i / 8) % 4] : root;
            // Index 7 has no category; index 8 takes entry 8 % 6 = 2, the action games. Even
            // indexes get binary plists, so every bundle in a sub-folder is binary, its index
            // being a multiple of 8.
            const char* category = i % 7 == 0 ? nullptr : categories[i % std::size(categories)];
            makeBundle(folder / (names[static_cast<std::size_t>(i)] + ".app"), category, i % 2 == 0);
        }
    }
    ~BundleTree() {
        // The error_code overload reports a failed removal without throwing, because an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

// A store over in-memory seams.
struct BenchStore {
    // Members are built in this order, and the store's initialiser uses all those above it, so
    // store must stay last. It is then also destroyed first, while the others still exist.
    ManualScheduler scheduler;
    ThreadWorkers workers;
    MemoryDefaults defaults;
    IdleWorkspace workspace;
    MemoryLog log;
    IconCache icons{[](const std::string&) { return std::shared_ptr<const IconImage>(); }};
    InstalledApps installed;
    LauncherStore store;

    // With installedApps false the environment keeps its own scanner and the roots are read from
    // disk. With true, the scanner hands out installed.records and ignores the roots. That scanner
    // holds the address of this object's installed member, so a BenchStore must stay where it was
    // built.
    BenchStore(std::optional<fs::path> layoutFile, std::vector<ScanRoot> roots, bool installedApps = false)
        : store([&] {
              StoreEnvironment env{scheduler, workers, defaults, workspace, log, icons, std::move(layoutFile), std::move(roots)};
              if (installedApps) env.scanner = installed.scanner();
              return env;
          }()) {}
};

// ---- the baseline: list the folders and read every Info.plist ----

std::string readWhole(const std::string& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file; walk then
    // gets no plist root from it and does not count the bundle.
    std::string data;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return data;
    char buf[65536];
    // Zero at the end of the file and -1 on an error both stop the loop, so an error midway
    // returns what was read up to then.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return data;
}

// Returns the number of bundles whose Info.plist parses. The depth counts the current folder as a
// level: 2 lists path and its direct sub-folders, 1 lists path alone. Bundles are never descended
// into, and an unreadable folder counts as 0.
int walk(const std::string& path, int depth) {
    int found = 0;
    DIR* dir = opendir(path.c_str());
    if (!dir) return 0;
    // Names are copied out first, because a later readdir may overwrite the entry, and because
    // closing the folder before recursing keeps just one directory handle open at a time.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        std::string full = path + "/" + name;
        if (name.ends_with(".app")) {
            std::string data = readWhole(full + "/Contents/Info.plist");
            plist_t root = nullptr;
            plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
            if (root) {
                ++found;
                plist_free(root);
            }
        } else if (depth >= 2) {
            // The depth test comes first, so at the last level plain files cost no stat call. stat
            // follows symbolic links, so a link to a folder is entered too, within the depth
            // limit.
            struct stat st {};
            if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) found += walk(full, depth - 1);
        }
    }
    return found;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- benchmarks ----

// Runs baseline and reload back to back each iteration, so both see the same
// machine state; the reported time is the reload's. Counters: the baseline's
// and the reload's mean in ms, and "ratio", reload time over baseline time.
template <class Baseline>
void reloadAgainst(benchmark::State& state, LauncherStore& store, const char* baselineName, Baseline baseline) {
    double baselineTotal = 0, reloadTotal = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Using the result keeps the compiler from dropping baseline work whose value nobody
        // reads.
        benchmark::DoNotOptimize(baseline());
        auto t1 = std::chrono::steady_clock::now();
        store.reload();
        auto t2 = std::chrono::steady_clock::now();
        baselineTotal += seconds(t1 - t0);
        reloadTotal += seconds(t2 - t1);
        // Takes effect only for benchmarks registered with UseManualTime; without it the library
        // would time the whole iteration, baseline included.
        state.SetIterationTime(seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[baselineName] = baselineTotal / n * 1e3;
    state.counters["reload_ms"] = reloadTotal / n * 1e3;
    // The iteration count cancels out here: totals of 50 ms for reloads and 20 ms for the baseline
    // give 2.5 however many iterations ran.
    state.counters["ratio"] = reloadTotal / baselineTotal;
}

// The baseline walk against a full reload (scan, reconcile, save).
void BM_ReloadVsBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BundleTree tree(count);
    // The second argument 0 leaves out the layout file, to show the flushed save's share.
    const bool withSave = state.range(1) != 0;
    BenchStore s(withSave ? std::optional<fs::path>(tree.base / "support/Tilora/layout.json") : std::nullopt,
                 {{tree.root.string(), 2}});
    s.store.reload();  // the first start builds and saves the default arrangement
    // Both sides must find every bundle; otherwise the ratio would compare different amounts of
    // work.
    if (static_cast<int>(s.store.apps().size()) != count || walk(tree.root.string(), 2) != count) {
        state.SkipWithError("fixture not found completely");
        return;
    }
    reloadAgainst(state, s.store, "baseline_ms", [&] { return walk(tree.root.string(), 2); });
    state.counters["apps"] = static_cast<double>(count);
}
// Rows with the same number of apps differ only in the layout file, so subtracting their reload_ms
// gives the share of the save.
BENCHMARK(BM_ReloadVsBaseline)
    ->ArgNames({"apps", "save"})
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A show's reload over desktop entries that did not change, against a pass
// that only lists the folder and stats each file: what revalidating by the
// file system's stamps must cost at least. Same iteration, same machine state.
void BM_ReloadUnchangedEntriesVsStat(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::random_device rd;
    const fs::path base = fs::temp_directory_path() / ("tilora-bench-entries-" + std::to_string(rd()));
    const fs::path folder = base / "applications";
    auto names = appNames(count);
    for (int i = 0; i < count; ++i)
        writeFile(folder / ("app" + std::to_string(i) + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + names[static_cast<std::size_t>(i)] +
                      "\nGenericName=Editor\nKeywords=text;write;\nExec=true %U\nIcon=app" + std::to_string(i) +
                      "\nCategories=Utility;\n");
    {
        // The inner block ends the store's life before remove_all deletes the folder that holds
        // its layout file.
        BenchStore s(base / "support/Tilora/layout.json",
                     {{folder.string(), 0, ScanRoot::Kind::desktopEntries}});
        // This untimed reload meets the entries for the first time, so the reloads in the loop all
        // see files that have not changed since.
        s.store.reload();
        if (static_cast<int>(s.store.apps().size()) != count) {
            state.SkipWithError("fixture not found completely");
            return;
        }
        auto statPass = [&folder] {
            int found = 0;
            // fdopendir takes over the descriptor and closedir closes it, so there is no separate
            // close. Until then fstatat uses it to look names up relative to the folder, without
            // building full paths.
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            DIR* dir = fdopendir(fd);
            while (dirent* e = readdir(dir)) {
                struct stat st {};
                if (e->d_name[0] != '.' && fstatat(fd, e->d_name, &st, 0) == 0) ++found;
            }
            closedir(dir);
            return found;
        };
        reloadAgainst(state, s.store, "stat_ms", statPass);
        state.counters["read"] = static_cast<double>(s.store.scanCache().readPaths.size());
    }
    std::error_code ec;
    fs::remove_all(base, ec);
}
BENCHMARK(BM_ReloadUnchangedEntriesVsStat)->ArgNames({"entries"})->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A thousand records installed: a custom arrangement with folders and gaps,
// some hidden, some favourite. Their names' readings are taken as made and
// empty, as the figures have always been taken: the search by what the
// records themselves hold.
void fillThousand(BenchStore& s) {
    std::mt19937 rng(7);
    const char* const labels[] = {"仕事効率化", "開発", "ゲーム", "ミュージック", "写真"};
    std::unordered_map<std::string, AppInfo> table;
    std::vector<LaunchItem> items;
    std::vector<std::string> favorites;
    std::set<std::string> hidden;
    AppFolder folder;
    int i = 0;
    for (const std::string& name : appNames(1000)) {
        std::string path = "/Applications/" + name + ".app";
        std::optional<Date> created;
        // One record in nine has no date. The others fall between 1,500,000,000 and 1,699,999,999
        // seconds, the same in each run because of the fixed seed.
        if (i % 9 != 0) created = Date(std::chrono::seconds(1'500'000'000 + static_cast<long>(rng() % 200'000'000)));
        std::optional<std::string> category;
        // Index 6 has no category, while index 7 takes label 7 % 5 = 2.
        if (i % 6 != 0) category = labels[i % std::size(labels)];
        table.insert_or_assign(path, AppInfo::make(path, name, name, created, category));
        // Indexes 0 to 3 fill "Folder 0", 10 to 13 "Folder 10", and so on up to 390. That puts 160
        // applications in folders and leaves 840 on their own; with 20 gaps the arrangement has
        // 900 entries.
        if (i % 10 < 4 && i < 400) {  // forty folders of four
            if (folder.apps.empty()) folder = AppFolder{Uuid::random(), "Folder " + std::to_string(i), {}};
            folder.apps.push_back(path);
            if (folder.apps.size() == 4) {
                items.push_back(LaunchItem::folder(folder));
                // An empty list is the sign to start a new folder with its own id and name.
                // Without the clear, the list would grow past four and no later folder would be
                // added.
                folder.apps.clear();
            }
        } else {
            items.push_back(LaunchItem::app(path));
        }
        // Below index 400 the gap comes while a folder has just been started, so it stands before
        // that folder; from 400 on it follows the application just added.
        if (i % 50 == 0) items.push_back(LaunchItem::gap(Uuid::random()));
        if (i % 20 == 0) favorites.push_back(path);
        // Gives 25 hidden records, ten of them inside folders. None is also a favourite, as hidden
        // indexes are odd and favourite ones even.
        if (i % 40 == 1) hidden.insert(path);
        ++i;
    }
    // Must come before arrangeStore, which copies the records out of the table; a flag set
    // afterwards would not reach the store.
    for (auto& [path, info] : table) info.readingBuilt = true;
    arrangeStore(s.store, s.installed, table, items, hidden, favorites);
}

void BM_SearchResults(benchmark::State& state) {
    // No generated name contains "zzz", so it times a query that matches no name. DenseRange(0, 4)
    // below indexes this list and must change with its length.
    static const char* const queries[] = {"ka", "mi", "café", "写真", "zzz"};
    ScratchFolder scratch;
    // No roots are needed, as the records come from installed. The scratch folder is declared
    // first so that it outlives the store that writes into it.
    BenchStore s(scratch.path / "layout.json", {}, true);
    fillThousand(s);
    s.store.setQuery(queries[state.range(0)]);
    std::size_t results = 0;
    for (auto _ : state) {
        auto r = s.store.searchResults();
        results = r.size();
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(std::string("query \"") + queries[state.range(0)] + "\"");
    state.counters["results"] = static_cast<double>(results);
}
BENCHMARK(BM_SearchResults)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_Pages(benchmark::State& state) {
    ScratchFolder scratch;
    BenchStore s(scratch.path / "layout.json", {}, true);
    fillThousand(s);
    // The range 0 to 3 indexes allSortOrders directly, so that table must keep at least four
    // entries. The order is set before the loop, leaving only pages() in the timing.
    const SortOrder order = allSortOrders[state.range(0)];
    s.store.setSortOrder(order);
    std::size_t count = 0;
    for (auto _ : state) {
        auto pages = s.store.pages();
        count = pages.size();
        benchmark::DoNotOptimize(pages);
    }
    state.SetLabel(std::string(storedString(order)));
    state.counters["pages"] = static_cast<double>(count);
}
BENCHMARK(BM_Pages)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main and runs every benchmark registered in the program. bench_drag.cpp and
// bench_search.cpp only register theirs, so a program built from them together with this file must
// not define a second main.
BENCHMARK_MAIN();
