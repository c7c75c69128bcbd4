// The desktop-entry scan of 500 entries against a baseline in the same run
// that lists the same folders and reads every file.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "model/AppScan.h"

namespace fs = std::filesystem;

namespace {

// 500 entries as real desktops have them: a few in sub-folders, some
// translated, a few left out.
struct EntryFixture {
    // Parent of the applications folder that gets scanned; the destructor deletes everything below
    // it.
    fs::path root;
    EntryFixture() {
        std::random_device rd;
        // A random number in the name keeps runs that share the temporary folder apart.
        root = fs::temp_directory_path() / ("tilora-bench-entries-" + std::to_string(rd()));
        const char* categories[] = {"GTK;Game;", "Development;IDE;", "Office;", "AudioVideo;Player;", "Network;", "System;"};
        for (int i = 0; i < 500; ++i) {
            // Every tenth entry goes into vendor, so 50 of the 500 can only be reached by
            // descending.
            const fs::path folder = root / "applications" / (i % 10 == 0 ? "vendor" : "");
            fs::create_directories(folder);
            std::ofstream f(folder / ("app" + std::to_string(i) + ".desktop"));
            // Entries whose index divides by 25 get NoDisplay=true, 20 of the 500. The action
            // group at the end repeats the Name and Exec keys, so a reader has to tell groups
            // apart.
            f << "[Desktop Entry]\nType=Application\nName=Application " << i << "\nName[ja]=アプリ " << i
              << "\nName[de]=Anwendung " << i << "\nGenericName=Tool\nComment=Does things number " << i
              << "\nExec=app" << i << " %U\nIcon=app" << i << "\nTerminal=false\nCategories=" << categories[i % 6]
              << "\nKeywords=one;two;three;\nStartupNotify=true\n"
              << (i % 25 == 0 ? "NoDisplay=true\n" : "") << "\n[Desktop Action new]\nName=New\nExec=app" << i
              << " --new\n";
        }
    }
    ~EntryFixture() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Returns the bytes read from the .desktop files under path, sub-folders included. A folder or
// file that cannot be opened adds nothing.
std::size_t readAll(const std::string& path) {
    std::size_t total = 0;
    DIR* dir = opendir(path.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    // Closed before any recursion, so only one directory stream is open at a time, however deep
    // the tree.
    closedir(dir);
    for (const std::string& name : names) {
        const std::string full = path + "/" + name;
        if (name.ends_with(".desktop")) {
            char buf[65536];
            int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            // Both end of file (0) and a read error (negative) end the loop; bytes read before an
            // error still count.
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) total += static_cast<std::size_t>(n);
            close(fd);
        } else if (fs::is_directory(full)) {
            total += readAll(full);
        }
    }
    return total;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Each iteration runs the baseline and the scan back to back; "ratio" is scan over baseline.
void BM_DesktopEntryScanVsBaseline(benchmark::State& state) {
    // Made before the loop, so writing the 500 files is in neither measured interval.
    EntryFixture fixture;
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    const std::vector<ScanRoot> roots = {{(fixture.root / "applications").string(), 0, ScanRoot::Kind::desktopEntries}};
    double baselineTotal = 0, scanTotal = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // DoNotOptimize keeps the otherwise unused total, and so the reading, from being dropped.
        benchmark::DoNotOptimize(readAll((fixture.root / "applications").string()));
        const auto t1 = std::chrono::steady_clock::now();
        // The returned list is a temporary destroyed within this statement, so freeing it is part
        // of the scan's time.
        found = scanApplications(roots).size();
        const auto t2 = std::chrono::steady_clock::now();
        baselineTotal += seconds(t1 - t0);
        scanTotal += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["entries"] = static_cast<double>(found);
    state.counters["baseline_ms"] = baselineTotal / n * 1e3;
    state.counters["scan_ms"] = scanTotal / n * 1e3;
    state.counters["ratio"] = scanTotal / baselineTotal;
}
// UseManualTime makes the library use the scan-only times given to SetIterationTime; without it
// the baseline would be included in the reported time.
BENCHMARK(BM_DesktopEntryScanVsBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
