#pragma once
// Lists the installed applications of the application folders.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/DesktopEntry.h"
#include "model/LaunchItem.h"
#include "platform/Files.h"

struct ScanRoot {
    enum class Kind { bundles, desktopEntries };
    std::string path;
    int depth;  // bundles: 1, the folder's own entries; 2, also one level of sub-folders
    Kind kind = Kind::bundles;
};

// "/System/Applications" (1), "/System/Applications/Utilities" (1),
// "/Applications" (2), "<home>/Applications" (2; left out without a home).
// On Linux then the desktop entries: "$XDG_DATA_HOME/applications" (default
// ~/.local/share/applications), then "<dir>/applications" for each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<ScanRoot> defaultScanRoots(const std::optional<std::string>& home);

// What a scan keeps for the next one: for each desktop entry and bundle, the
// stamps of the files it was made from and the record made, so that a file
// whose stamps are unchanged is not read and parsed again. Folders are still
// listed every time: that is how additions and removals are seen.
struct ScanCache {
    struct Made {
        files::FileStamp stamp;                 // the entry file, or the bundle folder
        std::optional<files::FileStamp> info;   // a bundle's Info.plist (nothing: it has none)
        std::optional<AppInfo> record;          // nothing: the file is left out
        std::string tryExec;                    // an entry's TryExec, checked again at every scan
        std::uint64_t scan = 0;                 // the last scan that met the file
    };
    std::unordered_map<std::string, Made> files;  // by the path the scan reached the file at
    std::string context;                          // the desktop context the entries were judged in
    std::uint64_t scans = 0;
    // Of the last scan: the files read (not taken from the cache).
    std::vector<std::string> readPaths;
};

// unlisted, when given, receives the folders that exist but could not be
// listed (no permission, I/O error): their applications are unknown, not gone.
// cache, when given, spares reading the files that did not change since the
// scan that filled it.
std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots,
                                      std::vector<std::string>* unlisted = nullptr, ScanCache* cache = nullptr);
void scanFolder(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                std::vector<AppInfo>& result, std::vector<std::string>* unlisted = nullptr,
                ScanCache* cache = nullptr);

// The state of one scan of desktop-entry folders: the IDs found so far (an
// earlier folder's entry hides a later one of the same ID) and the folders read.
struct EntryScan {
    desktop::Context context;
    std::unordered_set<std::string> ids;
    std::set<std::pair<unsigned long, unsigned long>> visitedFolders;
    ScanCache* cache = nullptr;
};
// The desktop entries of one applications folder and its sub-folders.
void scanEntryFolder(const std::string& path, EntryScan& scan, std::vector<AppInfo>& result,
                     std::vector<std::string>* unlisted = nullptr);

// The Japanese genre label of a declared category, or nothing.
std::optional<std::string> genreLabel(std::string_view declaredCategory);
std::optional<std::string> genreLabelForBundleAt(const std::string& bundlePath);
std::optional<std::string> genreLabelForBundleAt(int folderFd, const std::string& bundleName);
