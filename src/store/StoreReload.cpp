// Reload: scan, reconcile the arrangement with the scan, clamp the page, save.
#include <algorithm>

#include "model/Readings.h"
#include "store/LauncherStore.h"
#include "formats/base/Text.h"
#include "formats/base/Trace.h"

namespace {
void sortByName(std::vector<const AppInfo*>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const AppInfo* a, const AppInfo* b) { return a->nameKey < b->nameKey; });
}
}  // namespace

void LauncherStore::awaitReadings() {
    // No view shows readings: the table changes without a redraw.
    if (auto read = catalogue_.takeReadings()) readings::apply(*read, apps_.unannounced());
}

void LauncherStore::scanAhead() { catalogue_.scanAhead(); }

void LauncherStore::reload() {
    // The last reload's readings are lent to this one's records.
    awaitReadings();
    const std::vector<std::string> unlisted = catalogue_.scan();
    const std::vector<AppInfo>& scanned = catalogue_.records();
    const ScanCache& scanCache = catalogue_.cache();
    trace::mark("reload: scanned");
    // Nothing read anew and the same applications: the table stands as it is,
    // and nothing that depends on it is redrawn.
    const bool sameApplications =
        scanCache.readPaths.empty() && scanned.size() == apps_->size() &&
        std::all_of(scanned.begin(), scanned.end(), [this](const AppInfo& info) { return apps_->contains(info.path); });
    // Names are read on a worker; only a search waits for them.
    catalogue_.startReadings(apps_.get());
    trace::mark("reload: readings");
    // An application in a folder that exists but could not be listed this time
    // is unknown, not uninstalled: its place in the arrangement is kept.
    auto unknown = [&unlisted](const std::string& path) {
        return std::any_of(unlisted.begin(), unlisted.end(), [&](const std::string& folder) {
            return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
        });
    };
    if (!sameApplications) {
        std::unordered_map<std::string, AppInfo> table;
        table.reserve(scanned.size());
        for (const auto& info : scanned) table.insert_or_assign(info.path, info);
        apps_ = std::move(table);
        // Icons of applications gone or read anew are fetched again.
        const std::unordered_set<std::string> reread(scanCache.readPaths.begin(), scanCache.readPaths.end());
        env_.icons.prune([this, &reread](const std::string& path) {
            return apps_->contains(path) && !reread.contains(path);
        });
    }

    // A search in force meets these records' readings at once.
    if (isSearching()) awaitReadings();

    if (layout_.loadedFromDisk() || !items_->empty()) {
        const auto& table = apps_.get();
        auto known = [&](const std::string& path) { return table.contains(path) || unknown(path); };
        std::vector<LaunchItem> next;
        next.reserve(items_->size() + scanned.size());
        std::unordered_set<std::string> placed;
        for (const LaunchItem& item : items_.get()) {
            switch (item.kind()) {
            case LaunchItem::Kind::app:
                if (known(item.appPath())) {
                    placed.insert(item.appPath());
                    next.push_back(item);
                }
                break;
            case LaunchItem::Kind::folder: {
                AppFolder folder = item.folderValue();
                std::erase_if(folder.apps, [&](const std::string& p) { return !known(p); });
                for (const auto& p : folder.apps) placed.insert(p);
                if (folder.apps.size() >= 2)
                    next.push_back(LaunchItem::folder(std::move(folder)));
                else if (folder.apps.size() == 1)
                    next.push_back(LaunchItem::app(folder.apps.front()));
                break;
            }
            case LaunchItem::Kind::gap: next.push_back(item); break;
            }
        }
        std::vector<const AppInfo*> fresh;
        for (const auto& info : scanned)
            if (!placed.contains(info.path)) fresh.push_back(&info);
        sortByName(fresh);
        for (const AppInfo* info : fresh) {
            // The same path found twice is still placed once.
            if (placed.insert(info->path).second) next.push_back(LaunchItem::app(info->path));
        }
        while (!next.empty() && next.back().isGap()) next.pop_back();
        if (next != items_.get()) items_ = std::move(next);
    } else {
        items_ = defaultItems();
        layout_.markLoaded();
    }
    const int lastPage = static_cast<int>(pageCount()) - 1;
    if (page_ > lastPage) page_ = lastPage;
    trace::mark("reload: reconciled");
    save();
    trace::mark("reload: saved");
}

std::vector<LaunchItem> defaultArrangement(const std::vector<AppInfo>& records) {
    std::vector<const AppInfo*> system, utilities, other;
    for (const auto& info : records) {
        bool inUtilities = info.path.find("/Utilities/") != std::string::npos;
        if (inUtilities)
            utilities.push_back(&info);
        else if (info.path.starts_with("/System/Applications/"))
            system.push_back(&info);
        else
            other.push_back(&info);
    }
    sortByName(system);
    sortByName(utilities);
    sortByName(other);
    std::vector<LaunchItem> result;
    for (const AppInfo* info : system) result.push_back(LaunchItem::app(info->path));
    if (utilities.size() >= 2) {
        AppFolder folder{Uuid::random(), text::localized("その他"), {}};
        for (const AppInfo* info : utilities) folder.apps.push_back(info->path);
        result.push_back(LaunchItem::folder(std::move(folder)));
    } else if (utilities.size() == 1) {
        result.push_back(LaunchItem::app(utilities.front()->path));
    }
    for (const AppInfo* info : other) result.push_back(LaunchItem::app(info->path));
    return result;
}
