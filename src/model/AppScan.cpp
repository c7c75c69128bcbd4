// One scan of the application folders, or the last one's result while
// nothing it saw changed.
#include "model/AppScan.h"

#include <fcntl.h>

#include <cstdlib>
#include <utility>

#include "model/ScanParts.h"
#include "formats/base/Files.h"
#include "formats/base/Text.h"

using namespace scan_detail;

std::vector<ScanRoot> defaultScanRoots(const std::optional<std::string>& home) {
    std::vector<ScanRoot> roots = {
        {"/System/Applications", 1},
        {"/System/Applications/Utilities", 1},
        {"/Applications", 2},
    };
    if (home) roots.push_back({*home + "/Applications", 2});
#ifndef __APPLE__
    // Relative XDG paths are invalid and ignored, as the base-directory rules say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        roots.push_back({std::string(dataHome) + "/applications", 0, ScanRoot::Kind::desktopEntries});
    else if (home)
        roots.push_back({*home + "/.local/share/applications", 0, ScanRoot::Kind::desktopEntries});
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        auto colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(start, colon - start);
        if (!dir.empty() && dir[0] == '/') {
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            roots.push_back({dir + "/applications", 0, ScanRoot::Kind::desktopEntries});
        }
        start = colon + 1;
    }
#endif
    return roots;
}

bool isArrangeableRoot(const ScanRoot& root) { return text::isValidUtf8(root.path); }

namespace {
// Whether nothing the last full scan saw changed: nothing came from the watch
// (already drained), and what the watch cannot see is as it was.
bool unchangedSinceFullScan(const ScanCache& cache, const std::vector<ScanRoot>& roots,
                            const desktop::Context& context) {
    const ScanCache::Watched& last = cache.watched;
    if (!last.complete || last.roots != roots) return false;
    // A root made, removed, or replaced by another folder or link.
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (files::stampOf(roots[i].path) != last.rootStamps[i]) return false;
    // What links lead to may change anywhere.
    for (const auto& r : last.restamps) {
        if (files::stampOf(r.path) != r.stamp) return false;
        if (r.bundle && infoPlistStamp(AT_FDCWD, r.path) != r.info) return false;
    }
    for (const auto& [program, found] : last.tryExec)
        if (desktop::findExecutable(program, context.path).has_value() != found) return false;
    return true;
}
}  // namespace

std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots, std::vector<std::string>* unlisted,
                                      ScanCache* cache) {
    std::unordered_set<std::string> taken;
    std::vector<AppInfo> result;
    EntryScan entries{desktop::Context::fromEnvironment(), {}, {}, cache};
    std::optional<ScanPass> pass;
    std::vector<std::string> ownUnlisted;
    if (cache) {
        // Entries are judged and named in the desktop's context: another one judges them all anew.
        std::string context;
        for (const auto& d : entries.context.currentDesktops) context += d + ':';
        context += '\n' + entries.context.locale + '\n';
        for (const auto& p : entries.context.path) context += p + ':';
        if (context != cache->context) {
            cache->files.clear();
            cache->context = std::move(context);
            cache->watched.complete = false;
        }
        cache->readPaths.clear();
        // Read at every scan, so that what waits is what changed since the last one.
        const bool changed = cache->watch.drain() == FolderWatch::Changes::some;
        if (!changed && unchangedSinceFullScan(*cache, roots, entries.context)) {
            cache->lastScanWasFull = false;
            cache->foldersListed = 0;
            result.reserve(cache->watched.order.size());
            for (const AppInfo* record : cache->watched.order) result.push_back(*record);
            return result;
        }
        ++cache->scans;
        cache->watched = {};
        cache->watched.roots = roots;
        cache->watched.rootStamps.resize(roots.size());
        cache->watch.beginRound();
        pass.emplace(ScanPass{*cache});
        entries.pass = &*pass;
        if (!unlisted) unlisted = &ownUnlisted;
    }
    const std::size_t unlistedBefore = unlisted ? unlisted->size() : 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const ScanRoot& root = roots[i];
        // A root that cannot be opened keeps this stamp: a root made later differs from it.
        if (pass) cache->watched.rootStamps[i] = files::stampOf(root.path);
        if (!isArrangeableRoot(root)) continue;
        if (pass) pass->opening = &cache->watched.rootStamps[i];
        if (root.kind == ScanRoot::Kind::bundles)
            scanBundles(root.path, root.depth, taken, result, unlisted, cache, pass ? &*pass : nullptr);
        else
            scanEntryFolder(root.path, entries, result, unlisted);
    }
    if (cache) {
        // Files the scan no longer met are forgotten.
        std::erase_if(cache->files, [&](const auto& item) { return item.second.scan != cache->scans; });
        cache->watch.endRound();
        // The next scan gives the records kept in the cache, in this order.
        ScanCache::Watched& watched = cache->watched;
        bool complete = pass->complete && unlisted->size() == unlistedBefore;
        watched.order.reserve(result.size());
        for (const AppInfo& info : result) {
            auto it = complete ? cache->files.find(info.path) : cache->files.end();
            if (it == cache->files.end() || !it->second.record) {
                complete = false;  // a record not kept (its file could not be stamped)
                break;
            }
            watched.order.push_back(&*it->second.record);
        }
        watched.complete = complete;
        if (!complete) watched = {};
        cache->lastScanWasFull = true;
        cache->foldersListed = pass->listed;
    }
    return result;
}
