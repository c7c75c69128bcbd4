#pragma once
// Helpers for the drag, drop and folder tests: a store arranged by name, a
// counter of layout-file writes, the debug log captured, and the curves the
// store announced its changes with.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "StoreSeed.h"
#include "StoreTestHelpers.h"
#include "TestSupport.h"

namespace drag_test {

using namespace testing_support;
using namespace store_test;
using Names = std::vector<std::string>;

inline std::string keyOf(const std::string& name) { return itemkey::forApp(pathOf(name)); }

// prefix + "1" ... prefix + n.
inline Names numbered(const std::string& prefix, int n) {
    Names out;
    for (int i = 1; i <= n; ++i) {
        std::string name = prefix;
        name += std::to_string(i);
        out.push_back(std::move(name));
    }
    return out;
}

// Counts the writes of the layout file: a temporary file renamed over it, or
// the file itself written and closed, counts as one.
class WriteCounter {
public:
    explicit WriteCounter(const fs::path& file) : name_(file.filename().string()) {
        fs::create_directories(file.parent_path());
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~WriteCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    WriteCounter(const WriteCounter&) = delete;

    // Writes since the counter was made.
    int count() {
        if (fd_ < 0 || watch_ < 0) {
            ADD_FAILURE() << "cannot watch the layout folder";
            return -1;
        }
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                if (event->len > 0 && name_ == event->name) ++count_;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }
    // Forgets the writes so far (those that arranged the test's store).
    void reset() {
        count();
        count_ = 0;
    }

private:
    std::string name_;
    int fd_ = -1;
    int watch_ = -1;
    int count_ = 0;
};

// A store whose arrangement is written in the notation of describe():
// "A" the application /Applications/A.app, "_" a gap, "F(A,B)" a folder.
struct Board {
    StoreFixture f;
    WriteCounter writes{*f.layoutFile};
    LauncherStore& s = f.make();

    Board() = default;
    explicit Board(const Names& notation) { arrange(notation); }

    // Installs every application named in it, then loads the arrangement.
    void arrange(const Names& notation) {
        std::vector<LaunchItem> list = arrangement("/Applications", notation);
        std::vector<AppInfo> infos;
        for (const LaunchItem& item : list) {
            if (item.isApp()) infos.push_back(appNamed(bundleName(item.appPath())));
            if (item.isFolder())
                for (const auto& p : item.folderValue().apps) infos.push_back(appNamed(bundleName(p)));
        }
        store_seed::install(f, std::move(infos));
        store_seed::items(s, list);
        settle();
    }
    // The store starts from what it loaded, and the file is gone: every save
    // after this writes it (the writes so far are forgotten).
    void settle() {
        fs::remove(*f.layoutFile);
        writes.reset();
    }
    Names names() const { return describe(s.items()); }

    // The key of the folder with that name, else of the application.
    std::string key(const std::string& name) const {
        for (const LaunchItem& item : s.items())
            if (item.isFolder() && item.folderValue().name == name) return item.id();
        return keyOf(name);
    }
    Uuid folderId(const std::string& name) const {
        for (const LaunchItem& item : s.items())
            if (item.isFolder() && item.folderValue().name == name) return item.folderValue().id;
        ADD_FAILURE() << "no folder " << name;
        return {};
    }
    std::string keyAt(std::size_t index) const { return s.items().at(index).id(); }

    void select(const Names& names) {
        for (const auto& n : names) s.toggleSelection(key(n));
    }
    void drag(const std::string& name, const Names& selection = {}) {
        select(selection);
        s.beginDrag(key(name));
    }
    void advance(double seconds) { f.scheduler.advance(seconds); }

    // The favourites arrangement: "A" is A's path, "_" a new gap entry.
    void setFavorites(const Names& notation) {
        std::vector<std::string> list;
        for (const auto& n : notation) list.push_back(n == "_" ? itemkey::forGap(Uuid::random()) : pathOf(n));
        store_seed::favorites(s, list);
        settle();
    }
    Names favoriteNames() const {
        Names out;
        for (const auto& e : s.favorites()) out.push_back(itemkey::isGap(e) ? "_" : bundleName(e));
        return out;
    }
    // Favourites arrangement on, custom order.
    void favoritesMode(const Names& notation) {
        setFavorites(notation);
        store_seed::favoritesOnly(s, true);
    }
};

// The debug log written while body runs, one entry per line. value is what
// TILORA_DEBUG is set to; nullptr leaves it unset.
inline Names debugLines(const std::function<void()>& body, const char* value = "") {
    const char* before = std::getenv("TILORA_DEBUG");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    if (value)
        ::setenv("TILORA_DEBUG", value, 1);
    else
        ::unsetenv("TILORA_DEBUG");
    testing::internal::CaptureStderr();
    body();
    const std::string out = testing::internal::GetCapturedStderr();
    if (saved)
        ::setenv("TILORA_DEBUG", saved->c_str(), 1);
    else
        ::unsetenv("TILORA_DEBUG");
    Names lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "last line not terminated";
    return lines;
}

// The animation in force at the last announcement of each field.
class CurveRecorder {
public:
    explicit CurveRecorder(LauncherStore& store) : store_(store) {
        token_ = store.addObserver([this](StoreField f, const std::optional<Animation>& curve) {
            seen_.insert_or_assign(f, curve);
        });
    }
    ~CurveRecorder() { store_.removeObserver(token_); }
    bool announced(StoreField f) const { return seen_.contains(f); }
    // Nothing when the field was not announced or changed without animation.
    std::optional<Animation> last(StoreField f) const {
        auto it = seen_.find(f);
        return it == seen_.end() ? std::nullopt : it->second;
    }

private:
    LauncherStore& store_;
    int token_;
    std::map<StoreField, std::optional<Animation>> seen_;
};

}  // namespace drag_test
