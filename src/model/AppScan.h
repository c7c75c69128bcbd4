#pragma once
// Lists the installed applications of the application folders.
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/LaunchItem.h"

struct ScanRoot {
    std::string path;
    int depth;  // 1: the folder's own entries; 2: also one level of sub-folders
};

// "/System/Applications" (1), "/System/Applications/Utilities" (1),
// "/Applications" (2), "<home>/Applications" (2; left out without a home).
std::vector<ScanRoot> defaultScanRoots(const std::optional<std::string>& home);

// unlisted, when given, receives the folders that exist but could not be
// listed (no permission, I/O error): their applications are unknown, not gone.
std::vector<AppInfo> scanApplications(const std::vector<ScanRoot>& roots,
                                      std::vector<std::string>* unlisted = nullptr);
void scanFolder(const std::string& path, int depth, std::unordered_set<std::string>& taken,
                std::vector<AppInfo>& result, std::vector<std::string>* unlisted = nullptr);

// The Japanese genre label of a declared category, or nothing.
std::optional<std::string> genreLabel(std::string_view declaredCategory);
std::optional<std::string> genreLabelForBundleAt(const std::string& bundlePath);
std::optional<std::string> genreLabelForBundleAt(int folderFd, const std::string& bundleName);
