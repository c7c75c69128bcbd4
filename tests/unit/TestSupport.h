#pragma once
// Shared fixtures: temporary folders, fixture bundles, a store on in-memory seams.
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "ManualScheduler.h"
#include "MemoryLog.h"
#include "model/IconCache.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "store/LauncherStore.h"

namespace testing_support {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("tilora-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Unreadable fixture folders must be made readable again to be removed.
        chmodAll(path_);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    static void chmodAll(const fs::path& p) {
        std::error_code ec;
        if (fs::is_symlink(p, ec)) return;
        ::chmod(p.c_str(), 0755);
        if (fs::is_directory(p, ec))
            for (auto& e : fs::directory_iterator(p, ec)) chmodAll(e.path());
    }
    fs::path path_;
};

// Runs body as an unprivileged user when the tests run as root (permission
// bits do not stop root); returns body's result.
inline int asUnprivilegedUser(const std::function<int()>& body) {
    if (geteuid() != 0) return body();
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Sets an environment variable for the life of the object.
struct ScopedVariable {
    std::string name;
    std::optional<std::string> old;
    ScopedVariable(std::string n, const std::string& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

inline void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class PlistForm { xml, binary };

// Makes <folder>/<name>.app with Contents/Info.plist holding the given
// category (when set) and executable name, in XML or binary form.
inline fs::path makeBundle(const fs::path& folder, const std::string& name,
                           std::optional<std::string> category = std::nullopt, PlistForm form = PlistForm::xml,
                           const std::string& executable = "run") {
    fs::path bundle = folder / (name + ".app");
    fs::create_directories(bundle / "Contents" / "MacOS");
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string(executable.c_str()));
    if (category) plist_dict_set_item(dict, "LSApplicationCategoryType", plist_new_string(category->c_str()));
    char* data = nullptr;
    uint32_t length = 0;
    if (form == PlistForm::xml) {
        plist_to_xml(dict, &data, &length);
        writeFile(bundle / "Contents" / "Info.plist", std::string(data, length));
        plist_to_xml_free(data);
    } else {
        plist_to_bin(dict, &data, &length);
        writeFile(bundle / "Contents" / "Info.plist", std::string(data, length));
        plist_to_bin_free(data);
    }
    plist_free(dict);
    return bundle;
}

// Records the paths it was asked to open and the programs it was asked to
// start; fails the ones listed in failing.
class FakeWorkspace : public Workspace {
public:
    void openApplication(const std::string& path, Completion completion) override {
        opened.push_back(path);
        if (completion) completion(failing.contains(path) ? std::optional<std::string>("cannot open " + path) : std::nullopt);
    }
    // Fails a program whose argv[0] is listed in failing.
    void startProgram(const ProgramStart& program, Completion completion) override {
        started.push_back(program.argv);
        const std::string name = program.argv.empty() ? std::string() : program.argv.front();
        if (completion) completion(failing.contains(name) ? std::optional<std::string>("cannot start " + name) : std::nullopt);
    }
    void revealInFileManager(const std::string& path) override { revealed.push_back(path); }
    std::shared_ptr<const IconImage> iconForFile(const std::string& path) override {
        iconRequests.push_back(path);
        return std::make_shared<IconFileImage>(path);
    }
    std::vector<std::string> opened, revealed, iconRequests;
    std::vector<std::vector<std::string>> started;  // the programs' argument lists
    std::set<std::string> failing;
};

// A store over in-memory seams, scanning the given roots and keeping its
// layout in a temporary folder.
struct StoreFixture {
    TempDir dir;
    ManualScheduler scheduler;
    // Real threads, as the program's: the scan ahead and the readings run beside the test.
    ThreadWorkers workers;
    MemoryDefaults defaults;
    FakeWorkspace workspace;
    MemoryLog log;
    IconCache icons{[this](const std::string& p) { return workspace.iconForFile(p); }};
    std::vector<ScanRoot> roots;
    std::optional<fs::path> layoutFile = dir / "support/Tilora/layout.json";
    // While set, what a scan finds instead of the roots' applications: each
    // record read anew (see store_seed::install).
    std::optional<std::vector<AppInfo>> installed;
    std::unique_ptr<LauncherStore> store;

    LauncherStore& make() {
        StoreEnvironment env{scheduler, workers, defaults, workspace, log, icons, layoutFile, roots};
        env.scanner = [this](const std::vector<ScanRoot>& scanRoots, std::vector<std::string>* unlisted,
                             ScanCache* cache) {
            if (!installed) return scanApplications(scanRoots, unlisted, cache);
            if (cache) {
                cache->readPaths.clear();
                for (const AppInfo& info : *installed) cache->readPaths.push_back(info.path);
            }
            return *installed;
        };
        store = std::make_unique<LauncherStore>(std::move(env));
        return *store;
    }
};

}  // namespace testing_support
