#pragma once
// The applications the launcher knows of: the scan of the roots (or the one
// started ahead of it on a worker), the cache that spares re-reading unchanged
// entries, the last scan's records, and their names' readings made on a worker.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/AppScan.h"
#include "platform/Workers.h"

// A scan of roots (see scanApplications).
using AppScanner = std::function<std::vector<AppInfo>(const std::vector<ScanRoot>& roots,
                                                      std::vector<std::string>* unlisted, ScanCache* cache)>;

class Catalogue {
public:
    Catalogue(Workers& workers, std::vector<ScanRoot> roots, AppScanner scanner);
    Catalogue(const Catalogue&) = delete;

    // Starts the next scan now, on a worker, with the cache lent to it: at
    // start-up it runs while the window is made.
    void scanAhead();
    // Scans the roots, or takes the result of the scan started ahead. Returns
    // the folders that exist but could not be listed this time.
    std::vector<std::string> scan();

    // The last scan's records, and what it read anew.
    const std::vector<AppInfo>& records() const { return records_; }
    const ScanCache& cache() const { return cache_; }

    // Starts reading the names of the records that have no reading yet and
    // none to take from previous, on a worker.
    void startReadings(const std::unordered_map<std::string, AppInfo>& previous);
    // Readings started and not yet taken.
    bool readingsPending() const { return readings_.valid(); }
    // The readings made on the worker, put into the records (waiting for them
    // if need be); nothing when none were pending.
    std::optional<std::vector<AppInfo>> takeReadings();

private:
    struct ScannedAhead {
        std::vector<AppInfo> apps;
        std::vector<std::string> unlisted;
        ScanCache cache;
    };
    Workers& workers_;
    const std::vector<ScanRoot> roots_;
    const AppScanner scanner_;
    std::vector<AppInfo> records_;
    ScanCache cache_;
    Background<ScannedAhead> ahead_;
    Background<std::vector<AppInfo>> readings_;
};
