// Search over a thousand applications with readings and keywords, against
// the search by names alone in the same run; and the building of readings
// for a thousand applications, fresh and at a reload where none changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ManualScheduler.h"
#include "MemoryLog.h"
#include "BenchSupport.h"
#include "model/IconCache.h"
#include "model/Readings.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "formats/base/Text.h"
#include "store/LauncherStore.h"

namespace {

// Words of Japanese application names (kanji, katakana, hiragana) and of Latin ones.
const char* const japaneseWords[] = {
    "計算", "写真", "辞書", "地図", "天気", "時計", "設定", "翻訳", "連絡先", "端末", "画像", "音楽", "動画",
    "文書", "表計算", "描画", "日記", "予定", "管理", "編集", "再生", "録音", "検索", "電話", "日本語入力",
    "メール", "カメラ", "ノート", "ビューア", "エディター", "プレーヤー", "マネージャー", "ターミナル",
    "ブラウザー", "モニター", "ヴァイオリン", "ウェブ", "ゲーム", "パズル", "ふせん", "かんたん", "おえかき"};
const char* const latinSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "zen", "pra",
                                      "qu", "dor", "fel", "gri", "hal", "jo", "ber", "cy", "wex", "yu"};
const char* const keywordWords[] = {"web", "browser", "internet", "editor", "text", "office", "spreadsheet",
                                    "image", "photo", "viewer", "music", "player", "video", "terminal",
                                    "shell", "calculator", "dictionary", "mail", "chat", "game", "system",
                                    "monitor", "settings", "ウェブブラウザー", "テキストエディター", "端末"};

// A thousand records as a Japanese desktop has them: four in ten named in
// Japanese, every one with a generic name, keywords and an English name.
std::vector<AppInfo> thousandApps() {
    std::mt19937 rng(2024);
    std::vector<AppInfo> out;
    for (int i = 0; i < 1000; ++i) {
        std::string name;
        if (i % 10 < 4) {
            name = japaneseWords[rng() % std::size(japaneseWords)];
            if (rng() % 2) name += japaneseWords[rng() % std::size(japaneseWords)];
        } else {
            for (int p = 0, parts = 2 + static_cast<int>(rng() % 3); p < parts; ++p)
                name += latinSyllables[rng() % std::size(latinSyllables)];
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        }
        name += " " + std::to_string(i);
        const std::string path = "/usr/share/applications/app" + std::to_string(i) + ".desktop";
        AppInfo a = AppInfo::make(path, name, "app" + std::to_string(i), std::nullopt, std::nullopt);
        std::vector<std::string> terms = {std::string("Generic ") + keywordWords[rng() % std::size(keywordWords)]};
        for (int k = 0, n = 3 + static_cast<int>(rng() % 4); k < n; ++k)
            terms.emplace_back(keywordWords[rng() % std::size(keywordWords)]);
        terms.push_back("Application " + std::to_string(i));
        a.setSearchTerms(terms);
        out.push_back(std::move(a));
    }
    return out;
}

struct SearchStore {
    ManualScheduler scheduler;
    ThreadWorkers workers;
    MemoryDefaults defaults;
    IdleWorkspace workspace;
    MemoryLog log;
    IconCache icons{[](const std::string&) { return std::shared_ptr<const IconImage>(); }};
    ScratchFolder scratch;
    InstalledApps installed;
    LauncherStore store{StoreEnvironment{scheduler, workers, defaults, workspace, log, icons,
                                         scratch.path / "layout.json", {}, installed.scanner()}};

    SearchStore() {
        std::vector<AppInfo> apps = thousandApps();
        readings::build(apps);
        std::unordered_map<std::string, AppInfo> table;
        std::set<std::string> hidden;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            if (i % 40 == 1) hidden.insert(apps[i].path);
            table.insert_or_assign(apps[i].path, std::move(apps[i]));
        }
        std::vector<LaunchItem> items;
        for (const auto& [path, info] : table) items.push_back(LaunchItem::app(path));
        arrangeStore(store, installed, table, items, hidden);
    }
};

// The search by names and file names alone, as it was before readings and
// keywords: the baseline every query is measured against.
std::vector<AppInfo> namesOnlySearch(const LauncherStore& store) {
    std::string_view q = store.query();
    while (!q.empty() && (q.front() == ' ' || q.front() == '\t')) q.remove_prefix(1);
    while (!q.empty() && (q.back() == ' ' || q.back() == '\t')) q.remove_suffix(1);
    if (q.empty()) return {};
    const std::string needle = text::foldForSearch(q);
    std::vector<std::pair<int, const AppInfo*>> scored;
    for (const auto& [path, info] : store.apps()) {
        if (store.hidden().contains(path)) continue;
        int score;
        if (info.foldedName.starts_with(needle) || info.foldedFileName.starts_with(needle))
            score = 0;
        else if (info.foldedName.find(needle) != std::string::npos ||
                 info.foldedFileName.find(needle) != std::string::npos)
            score = 1;
        else
            continue;
        scored.emplace_back(score, &info);
    }
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->nameKey < b.second->nameKey;
    });
    const std::size_t keep = static_cast<std::size_t>(std::max(0, store.metrics().pageSize()));
    std::vector<AppInfo> out;
    for (std::size_t i = 0; i < scored.size() && i < keep; ++i) out.push_back(*scored[i].second);
    return out;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

const char* const queries[] = {"ka", "keisan", "ta-minaru", "browser", "写真", "zzz", "けいさん", "かめら", "ｹｲｻﾝ"};

// Each iteration runs the baseline and the full search back to back on the
// same store; the reported time is the full search's, "ratio" is full over
// baseline. Results: how many each found.
void BM_SearchVsNamesOnly(benchmark::State& state) {
    SearchStore s;
    s.store.setQuery(queries[state.range(0)]);
    std::size_t results = 0, baselineResults = 0;
    double baselineTotal = 0, searchTotal = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto base = namesOnlySearch(s.store);
        benchmark::DoNotOptimize(base);
        const auto t1 = std::chrono::steady_clock::now();
        auto full = s.store.searchResults();
        benchmark::DoNotOptimize(full);
        const auto t2 = std::chrono::steady_clock::now();
        baselineTotal += seconds(t1 - t0);
        searchTotal += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
        results = full.size();
        baselineResults = base.size();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(std::string("query \"") + queries[state.range(0)] + "\"");
    state.counters["search_us"] = searchTotal / n * 1e6;
    state.counters["names_only_us"] = baselineTotal / n * 1e6;
    state.counters["ratio"] = searchTotal / baselineTotal;
    state.counters["results"] = static_cast<double>(results);
    state.counters["names_only_results"] = static_cast<double>(baselineResults);
}
BENCHMARK(BM_SearchVsNamesOnly)->DenseRange(0, static_cast<int>(std::size(queries)) - 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Readings of a thousand fresh records (argument 0): the dictionary opened,
// every Japanese name read, the dictionary closed. At a reload where nothing
// changed (argument 1), every record finds its reading in the previous table.
// The one-time cost of ICU's transliterators is paid before the loop and
// reported as "first_use_ms".
void BM_BuildReadings(benchmark::State& state) {
    const bool unchanged = state.range(0) == 1;
    static double firstUseMs = [] {
        std::vector<AppInfo> one{AppInfo::make("/a", "ターミナル", "a", std::nullopt, std::nullopt)};
        const auto t0 = std::chrono::steady_clock::now();
        readings::build(one);
        return seconds(std::chrono::steady_clock::now() - t0) * 1e3;
    }();
    const std::vector<AppInfo> fresh = thousandApps();
    std::unordered_map<std::string, AppInfo> previous;
    {
        std::vector<AppInfo> built = fresh;
        readings::build(built);
        for (AppInfo& a : built) previous.insert_or_assign(a.path, std::move(a));
    }
    const std::unordered_map<std::string, AppInfo> none;
    const auto& lender = unchanged ? previous : none;
    std::vector<AppInfo> apps;
    std::size_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        apps = fresh;
        state.ResumeTiming();
        readings::build(apps, lender);
        benchmark::DoNotOptimize(apps);
        read = static_cast<std::size_t>(
            std::count_if(apps.begin(), apps.end(), [](const AppInfo& a) { return !a.foldedReading.empty(); }));
    }
    state.SetLabel(unchanged ? "unchanged, previous table" : "fresh");
    state.counters["with_reading"] = static_cast<double>(read);
    state.counters["first_use_ms"] = firstUseMs;
}
BENCHMARK(BM_BuildReadings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
