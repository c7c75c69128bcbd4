#pragma once
// Helpers for the store tests: a short notation for arrangements, records
// made without a disk, and an observer that counts announcements.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "TestSupport.h"
#include "model/LayoutFile.h"
#include "store/LauncherStore.h"

namespace store_test {

namespace fs = std::filesystem;

// "/x/y/Name.app" -> "Name".
inline std::string bundleName(const std::string& path) {
    std::string last = fs::path(path).filename().string();
    return last.ends_with(".app") ? last.substr(0, last.size() - 4) : last;
}

// One string per entry: "Name" for an application, "_" for a gap and
// "Folder(A,B)" for a folder, applications named by their bundle name.
inline std::vector<std::string> describe(const std::vector<LaunchItem>& items) {
    std::vector<std::string> out;
    for (const LaunchItem& item : items) {
        switch (item.kind()) {
        case LaunchItem::Kind::app: out.push_back(bundleName(item.appPath())); break;
        case LaunchItem::Kind::gap: out.push_back("_"); break;
        case LaunchItem::Kind::folder: {
            std::string s = item.folderValue().name + "(";
            for (std::size_t i = 0; i < item.folderValue().apps.size(); ++i)
                s += (i ? "," : "") + bundleName(item.folderValue().apps[i]);
            out.push_back(s + ")");
            break;
        }
        }
    }
    return out;
}

inline std::vector<std::string> names(const std::vector<AppInfo>& infos) {
    std::vector<std::string> out;
    for (const auto& a : infos) out.push_back(a.name);
    return out;
}

// The reverse of describe: "Name" becomes root/Name.app, "_" a new gap,
// "F(A,B)" a folder named F with a new id.
inline std::vector<LaunchItem> arrangement(const fs::path& root, const std::vector<std::string>& notation) {
    auto pathOf = [&](const std::string& name) { return (root / (name + ".app")).string(); };
    std::vector<LaunchItem> out;
    for (const std::string& entry : notation) {
        if (entry == "_") {
            out.push_back(LaunchItem::gap(Uuid::random()));
        } else if (auto open = entry.find('('); open != std::string::npos) {
            AppFolder folder{Uuid::random(), entry.substr(0, open), {}};
            std::string inner = entry.substr(open + 1, entry.size() - open - 2);
            for (std::size_t start = 0; start <= inner.size();) {
                auto comma = inner.find(',', start);
                if (comma == std::string::npos) comma = inner.size();
                folder.apps.push_back(pathOf(inner.substr(start, comma - start)));
                start = comma + 1;
            }
            out.push_back(LaunchItem::folder(std::move(folder)));
        } else {
            out.push_back(LaunchItem::app(pathOf(entry)));
        }
    }
    return out;
}

// An application record under /Applications, no disk involved.
inline AppInfo appNamed(const std::string& name, std::optional<std::string> category = std::nullopt,
                        std::optional<Date> created = std::nullopt, std::optional<std::string> fileName = std::nullopt) {
    return AppInfo::make("/Applications/" + fileName.value_or(name) + ".app", name, fileName.value_or(name), created,
                         std::move(category));
}

inline std::unordered_map<std::string, AppInfo> table(const std::vector<AppInfo>& infos) {
    std::unordered_map<std::string, AppInfo> out;
    for (const auto& a : infos) out.insert_or_assign(a.path, a);
    return out;
}

inline std::string pathOf(const std::string& name) { return "/Applications/" + name + ".app"; }

// The layout file as written, decoded; fails the test when it does not decode.
inline SavedLayout readLayout(const fs::path& file) {
    auto decoded = decodeLayout(testing_support::readFile(file));
    if (auto* error = std::get_if<LayoutDecodeError>(&decoded)) {
        ADD_FAILURE() << "layout file does not decode: " << error->message;
        return {};
    }
    return std::get<SavedLayout>(decoded);
}

// Counts the announcements of each field while it lives.
class AnnouncementCounter {
public:
    explicit AnnouncementCounter(LauncherStore& store) : store_(store) {
        token_ = store.addObserver([this](StoreField f, const std::optional<Animation>&) { ++counts_[f]; });
    }
    ~AnnouncementCounter() { store_.removeObserver(token_); }
    int operator[](StoreField f) const {
        auto it = counts_.find(f);
        return it == counts_.end() ? 0 : it->second;
    }
    int total() const {
        int n = 0;
        for (const auto& [f, c] : counts_) n += c;
        return n;
    }
    void reset() { counts_.clear(); }

private:
    LauncherStore& store_;
    int token_;
    std::map<StoreField, int> counts_;
};

}  // namespace store_test
