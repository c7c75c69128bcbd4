#pragma once
// Lists the installed applications of the application folders.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/DesktopEntry.h"
#include "model/LaunchItem.h"
#include "platform/FolderWatch.h"
#include "formats/base/Files.h"

struct ScanRoot {
    enum class Kind { bundles, desktopEntries };
    std::string path;
    int depth;  // bundles: 1, the folder's own entries; 2, also one level of sub-folders
    Kind kind = Kind::bundles;
    bool operator==(const ScanRoot&) const = default;
};

// "/System/Applications" (1), "/System/Applications/Utilities" (1),
// "/Applications" (2), "<home>/Applications" (2; left out without a home).
// On Linux then the desktop entries: "$XDG_DATA_HOME/applications" (default
// ~/.local/share/applications), then "<dir>/applications" for each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<ScanRoot> defaultScanRoots(const std::optional<std::string>& home);

// Whether a root's applications can be arranged: their paths are kept in the
// layout file as they are, and it is JSON, UTF-8 text. A root whose path is
// not UTF-8 (a data folder such as ".../caf\xe9/share", or such a home
// folder) is left out of the scan; the names below a root are checked as
// they are listed.
bool isArrangeableRoot(const ScanRoot& root);

// What a scan keeps for the next one: for each desktop entry and bundle, the
// stamps of the files it was made from and the record made, so that a file
// whose stamps are unchanged is not read and parsed again.
//
// Where the system reports changes (inotify), every folder a full scan lists
// is watched, and while nothing changed the next scan gives the same result
// without listing a folder. What a folder's watch cannot see is checked
// instead: the roots themselves, what was reached through a symbolic link
// (the link's target may change anywhere), files that had other names (hard
// links) at the last full scan, and the programs TryExec names. Not seen: a
// hard link made elsewhere after that scan and an edit through it, until any
// other change in the folders brings a full scan.
// Anything the watch could not cover (a folder not listed or not watched,
// events lost) makes every scan a full one until one covers everything.
// Movable, not copyable (it owns the watch).
struct ScanCache {
    struct Made {
        files::FileStamp stamp;                 // the entry file, or the bundle folder
        std::optional<files::FileStamp> info;   // a bundle's Info.plist (nothing: it has none)
        std::optional<AppInfo> record;          // nothing: the file is left out
        std::string tryExec;                    // an entry's TryExec, checked again at every scan
        std::uint64_t scan = 0;                 // the last full scan that met the file
        bool otherNames = false;                // hard links elsewhere: an edit there is not seen here
    };
    std::unordered_map<std::string, Made> files;  // by the path the scan reached the file at
    std::string context;                          // the desktop context the entries were judged in
    std::uint64_t scans = 0;                      // full scans
    // Of the last scan: the files read (not taken from the cache).
    std::vector<std::string> readPaths;

    // What the last full scan leaves for the next scan to check.
    struct Restamp {
        std::string path;
        std::optional<files::FileStamp> stamp;  // the file or folder, links followed; nothing: none there
        std::optional<files::FileStamp> info;   // a bundle's Info.plist
        bool bundle = false;
    };
    struct Watched {
        bool complete = false;  // everything listed was watched, nothing failed
        std::vector<ScanRoot> roots;
        std::vector<std::optional<files::FileStamp>> rootStamps;  // links followed; nothing: none there
        std::vector<Restamp> restamps;                  // entries and folders reached through links
        std::unordered_map<std::string, bool> tryExec;  // TryExec → whether its program was found
        // The result, in order: the records in files (a map's elements stay
        // where they are, moved with it, until a full scan changes them).
        std::vector<const AppInfo*> order;
    };
    Watched watched;
    FolderWatch watch;
    // Of the last scan: whether it listed the folders, and how many it listed.
    bool lastScanWasFull = false;
    std::size_t foldersListed = 0;
};

// Roots that are not arrangeable (isArrangeableRoot) give nothing.
// unlisted, when given, receives the folders that exist but could not be
// listed (no permission, I/O error): their applications are unknown, not gone.
// cache, when given, spares reading the files that did not change since the
// scan that filled it and, while its watch reports no change, listing the
// folders at all.
std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots,
                                      std::vector<std::string>* unlisted = nullptr, ScanCache* cache = nullptr);
