// Drag benchmarks over an arrangement of a thousand entries: the hover update
// the views repeat on every pointer movement, and a drop with the end of its
// drag and the layout save.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ManualScheduler.h"
#include "MemoryLog.h"
#include "BenchSupport.h"
#include "model/IconCache.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "store/DropDelegates.h"
#include "store/LauncherStore.h"

namespace fs = std::filesystem;

namespace {

// A store whose arrangement has 1,000 entries: applications, with a folder of
// three every 50 entries and a gap every 97, all installed. The layout file
// lives in a scratch folder.
struct DragBench {
    ScratchFolder scratch;
    ManualScheduler scheduler;
    ThreadWorkers workers;
    MemoryDefaults defaults;
    IdleWorkspace workspace;
    MemoryLog log;
    IconCache icons{[](const std::string&) { return std::shared_ptr<const IconImage>(); }};
    InstalledApps installed;
    LauncherStore store{StoreEnvironment{scheduler, workers, defaults, workspace, log, icons,
                                         scratch.path / "Tilora" / "layout.json", {}, installed.scanner()}};

    DragBench() {
        std::unordered_map<std::string, AppInfo> apps;
        std::vector<LaunchItem> items;
        int next = 0;
        auto newApp = [&] {
            std::string name = "Application " + std::to_string(next++);
            std::string path = "/Applications/" + name + ".app";
            apps.emplace(path, AppInfo::make(path, name, name, std::nullopt, std::nullopt));
            return path;
        };
        for (int i = 0; i < 1000; ++i) {
            if (i % 97 == 96) {
                items.push_back(LaunchItem::gap(Uuid::random()));
            } else if (i % 50 == 25) {
                AppFolder folder{Uuid::random(), "Folder " + std::to_string(i), {}};
                for (int k = 0; k < 3; ++k) folder.apps.push_back(newApp());
                items.push_back(LaunchItem::folder(std::move(folder)));
            } else {
                items.push_back(LaunchItem::app(newApp()));
            }
        }
        arrangeStore(store, installed, apps, items);
    }
    bool ready() const { return !scratch.path.empty() && store.items().size() == 1000; }
};

bool debugLogOn() { return std::getenv("TILORA_DEBUG") != nullptr; }

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Skips the benchmark when its figure would not mean what it says.
bool canMeasure(benchmark::State& state, DragBench& b) {
    if (debugLogOn()) {
        state.SkipWithError("unset TILORA_DEBUG: the debug log would be measured");
        return false;
    }
    if (!b.ready()) {
        state.SkipWithError("fixture not made");
        return false;
    }
    return true;
}

// One hover update on the tile the pointer already rests on, as the drop
// handler repeats it on every movement: 0 the rim of an application (its
// reorder already pending), 1 its centre (already the merge target),
// 2 the rim again but through the tile's drop handler (zone computed too).
// Target: under 20 µs.
void BM_DragHoverSameTarget(benchmark::State& state) {
    DragBench b;
    if (!canMeasure(state, b)) return;
    const LaunchItem target = b.store.items().at(500);
    const std::string key = target.id();
    b.store.beginDrag(b.store.items().at(1).id());
    const int variant = static_cast<int>(state.range(0));
    const DropZone zone = variant == 1 ? DropZone::center : DropZone::edge;
    TileDropDelegate tile{target, TileContext::of(TileContext::Kind::main), b.store};
    const DropInfo rim{2, 2, {}};
    b.store.hoverTile(key, zone);  // the first update schedules or highlights
    for (auto _ : state) {
        if (variant == 2)
            benchmark::DoNotOptimize(tile.dropUpdated(rim));
        else
            b.store.hoverTile(key, zone);
    }
    // Still resting on the same target: nothing was rescheduled or moved.
    const bool steady = variant == 1 ? b.store.mergeTarget() == std::optional(key) : b.store.pendingReorderTarget() == key;
    if (!steady) state.SkipWithError("the hover did not stay on its target");
    state.SetLabel(variant == 0 ? "rim" : variant == 1 ? "centre" : "rim via drop handler");
}
BENCHMARK(BM_DragHoverSameTarget)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A drop on a tile that reorders at once (no hover before it): the dragged
// entry moves past the last entry, endDrag trims and writes the layout file.
// The baseline in the same iteration is a plain save of the same arrangement,
// so "ratio" is the drop over the file write alone. The drag's start is not
// timed. Target: under 5 ms.
void BM_DragDropEndAndSave(benchmark::State& state) {
    DragBench b;
    if (!canMeasure(state, b)) return;
    const TileContext mainContext = TileContext::of(TileContext::Kind::main);
    double saveTotal = 0, dropTotal = 0;
    for (auto _ : state) {
        const auto& items = b.store.items();
        auto first = std::find_if(items.begin(), items.end(), [](const LaunchItem& i) { return !i.isGap(); });
        const std::string dragged = first->id();
        const std::string target = items.back().id();
        b.store.beginDrag(dragged);

        auto t0 = std::chrono::steady_clock::now();
        b.store.save();
        auto t1 = std::chrono::steady_clock::now();
        b.store.dropOnTile(target, mainContext);
        auto t2 = std::chrono::steady_clock::now();
        saveTotal += seconds(t1 - t0);
        dropTotal += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
        if (b.store.items().back().id() != dragged || b.store.dragging().has_value()) {
            state.SkipWithError("the drop did not move the dragged entry to the end");
            break;
        }
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["save_ms"] = saveTotal / n * 1e3;
    state.counters["drop_ms"] = dropTotal / n * 1e3;
    state.counters["ratio"] = saveTotal > 0 ? dropTotal / saveTotal : 0;
    std::error_code ec;
    const auto bytes = fs::file_size(b.scratch.path / "Tilora" / "layout.json", ec);
    state.counters["layout_bytes"] = ec ? 0 : static_cast<double>(bytes);
    if (!b.log.lines.empty()) state.SkipWithError(b.log.lines.front().c_str());
}
BENCHMARK(BM_DragDropEndAndSave)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
