#pragma once
// A workspace that opens nothing, for stores measured without a desktop; the
// applications a bench store's scan finds, and its arrangement loaded from a
// layout file, as a start arranges the store.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/LayoutFile.h"
#include "platform/Workspace.h"
#include "store/LauncherStore.h"

class IdleWorkspace : public Workspace {
public:
    void openApplication(const std::string&, Completion completion) override {
        if (completion) completion(std::nullopt);
    }
    void startProgram(const ProgramStart&, Completion completion) override {
        if (completion) completion(std::nullopt);
    }
    void revealInFileManager(const std::string&) override {}
    std::shared_ptr<const IconImage> iconForFile(const std::string&) override { return nullptr; }
};

// A folder under the system's temporary folder, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilora-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// What a bench store's scan finds in place of the disk's applications: each
// record read anew.
struct InstalledApps {
    std::vector<AppInfo> records;
    AppScanner scanner() {
        return [this](const std::vector<ScanRoot>&, std::vector<std::string>*, ScanCache* cache) {
            if (cache) {
                cache->readPaths.clear();
                for (const AppInfo& info : records) cache->readPaths.push_back(info.path);
            }
            return records;
        };
    }
};

// The table installed (the store reloads), then the arrangement written to
// the store's layout file and loaded.
inline void arrangeStore(LauncherStore& store, InstalledApps& installed,
                         const std::unordered_map<std::string, AppInfo>& table, const std::vector<LaunchItem>& items,
                         const std::set<std::string>& hidden = {}, const std::vector<std::string>& favorites = {}) {
    installed.records.clear();
    for (const auto& [path, info] : table) installed.records.push_back(info);
    store.reload();
    const std::filesystem::path file = *store.layoutFileURL();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << encodeLayout(items, hidden, favorites);
    store.load();
}
