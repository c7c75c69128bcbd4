#pragma once
// Lists the installed applications of the application folders.
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/DesktopEntry.h"
#include "model/LaunchItem.h"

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

// unlisted, when given, receives the folders that exist but could not be
// listed (no permission, I/O error): their applications are unknown, not gone.
std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots,
                                      std::vector<std::string>* unlisted = nullptr);
void scanFolder(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                std::vector<AppInfo>& result, std::vector<std::string>* unlisted = nullptr);

// The state of one scan of desktop-entry folders: the IDs found so far (an
// earlier folder's entry hides a later one of the same ID) and the folders read.
struct EntryScan {
    desktop::Context context;
    std::unordered_set<std::string> ids;
    std::set<std::pair<unsigned long, unsigned long>> visitedFolders;
};
// The desktop entries of one applications folder and its sub-folders.
void scanEntryFolder(const std::string& path, EntryScan& scan, std::vector<AppInfo>& result,
                     std::vector<std::string>* unlisted = nullptr);

// The Japanese genre label of a declared category, or nothing.
std::optional<std::string> genreLabel(std::string_view declaredCategory);
std::optional<std::string> genreLabelForBundleAt(const std::string& bundlePath);
std::optional<std::string> genreLabelForBundleAt(int folderFd, const std::string& bundleName);
