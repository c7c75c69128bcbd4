/*
 * Keeps the last scan's records and has their names read in the background. A scan may be started
 * early with scanAhead(); scan() then collects that result instead of scanning itself.
 * startReadings() works on the records as they stand, so it follows scan(), and takeReadings()
 * puts what the worker read back into them.
 */
#include "store/Catalogue.h"

#include <algorithm>

#include "model/Readings.h"
#include "platform/LowPriority.h"

Catalogue::Catalogue(Workers& workers, std::vector<ScanRoot> roots, AppScanner scanner)
    : workers_(workers), roots_(std::move(roots)), scanner_(std::move(scanner)) {}

void Catalogue::scanAhead() {
    // The scan under way holds the cache, so no second one starts until scan() has collected the
    // first.
    if (ahead_.valid()) return;
    ahead_ = workers_.run([roots = roots_, scanner = scanner_, cache = std::move(cache_)]() mutable {
        ScannedAhead result;
        result.apps = scanner(roots, &result.unlisted, &cache);
        result.cache = std::move(cache);
        return result;
    });
    // The worker owns the old cache now; this leaves a defined, empty one until scan() brings the
    // other back.
    cache_ = ScanCache();
}

std::vector<std::string> Catalogue::scan() {
    std::vector<std::string> unlisted;
    if (ahead_.valid()) {
        ScannedAhead ahead = ahead_.get();
        records_ = std::move(ahead.apps);
        unlisted = std::move(ahead.unlisted);
        cache_ = std::move(ahead.cache);
    } else {
        records_ = scanner_(roots_, &unlisted, &cache_);
    }
    return unlisted;
}

void Catalogue::startReadings(const std::unordered_map<std::string, AppInfo>& previous) {
    std::vector<AppInfo> pending = readings::takePending(records_, previous);
    if (pending.empty()) return;
    // Reading names (ICU's transliterators, MeCab's dictionary) costs tens of
    // milliseconds on a first reload; only a search waits for it.
    readings_ = workers_.run([batch = std::move(pending)]() mutable {
        // Second to the window being made and shown.
        const LowPriority low;
        readings::build(batch);
        return std::move(batch);
    });
}

std::optional<std::vector<AppInfo>> Catalogue::takeReadings() {
    if (!readings_.valid()) return std::nullopt;
    std::vector<AppInfo> read = readings_.get();
    readings::apply(read, records_);
    return read;
}
