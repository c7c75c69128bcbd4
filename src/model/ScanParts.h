#pragma once
// The parts of one scan of the application folders, shared by its units:
// the scan pass that records what a full scan saw, the folder listing, and
// the scans of bundles and of desktop entries.
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/DesktopEntry.h"
#include "model/AppScan.h"
#include "formats/base/Files.h"

// One full scan with a cache: what it watches, and what it records for the
// next scan to check instead of listing the folders again.
struct ScanPass {
    ScanCache& cache;
    bool complete = true;  // every folder listed and watched, nothing failed on the way
    std::size_t listed = 0;
    // Where the stamp of the next folder opened goes: a root's, or a folder's
    // reached through a link. The folder listed is the one stamped.
    std::optional<files::FileStamp>* opening = nullptr;

    void watch(int folderFd, const std::string& name = {}) {
        if (cache.watch.watch(folderFd, name) == FolderWatch::Added::failed) complete = false;
    }
    // A folder about to be listed was opened (folderFd < 0: it was not).
    // Watched before it is listed, so that a later change shows as an event.
    void opened(int folderFd) {
        if (folderFd >= 0) {
            if (opening) *opening = files::stampOfOpen(folderFd);
            ++listed;
            watch(folderFd);
        }
        opening = nullptr;
    }
    void restamp(std::string path, std::optional<files::FileStamp> stamp) {
        cache.watched.restamps.push_back({std::move(path), stamp, std::nullopt, false});
    }
    void verdict(const std::string& tryExec, bool found) {
        auto [it, added] = cache.watched.tryExec.emplace(tryExec, found);
        // The program came or went during the scan: entries were judged both ways.
        if (!added && it->second != found) complete = false;
    }
};

// The state of one scan of desktop-entry folders: the IDs found so far (an
// earlier folder's entry hides a later one of the same ID) and the folders read.
struct EntryScan {
    desktop::Context context;
    std::unordered_set<std::string> ids;
    std::set<std::pair<unsigned long, unsigned long>> visitedFolders;
    ScanCache* cache = nullptr;
    ScanPass* pass = nullptr;  // a full scan of scanApplications: what it watches and records
};
// The desktop entries of one applications folder and its sub-folders.
void scanEntryFolder(const std::string& path, EntryScan& scan, std::vector<AppInfo>& result,
                     std::vector<std::string>* unlisted = nullptr);

namespace scan_detail {

struct FolderEntry {
    std::string name;
    unsigned char type;  // DT_* as the listing reports it; DT_UNKNOWN when it cannot tell
};
// Lists an open folder (the descriptor stays open for the caller). failed,
// when given, is set when the listing could not be made or was cut short.
std::vector<FolderEntry> listFolder(int folderFd, bool* failed = nullptr);
std::string resolveSymlinks(const std::string& path);
std::optional<Date> creationDate(int folderFd, const std::string& name);
// Opens a folder to scan. A missing path, a file or a broken link is no
// folder; anything else (no permission, I/O error, too many open files) is
// one we could not read, and goes to unlisted. -1 when not opened.
int openScanFolder(const std::string& path, std::vector<std::string>* unlisted);
bool isFolder(int folderFd, const FolderEntry& entry);
// A symbolic link: what it leads to can change without a change in its folder.
bool isLink(int folderFd, const FolderEntry& entry);

// The stamp of a bundle's Info.plist, where the reader looks for it.
std::optional<files::FileStamp> infoPlistStamp(int folderFd, const std::string& bundleName);
// The application bundles of a folder and its sub-folders down to depth.
void scanBundles(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                 std::vector<AppInfo>& result, std::vector<std::string>* unlisted, ScanCache* cache, ScanPass* pass);

}  // namespace scan_detail
