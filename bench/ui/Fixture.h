#pragma once
// What every section of the interface probe shares: fixture homes, the
// program's seams and services, the event loop, clocks and frame painting.
#include <spawn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MemoryLog.h"
#include "model/IconCache.h"
#include "platform/Defaults.h"
#include "platform/Workers.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "platform/qt/QtPoolWorkers.h"
#include "platform/qt/QtScheduler.h"
#include "store/GridGeometry.h"
#include "store/LauncherStore.h"
#include "views/Animator.h"
#include "views/DragSource.h"
#include "views/backdrop/Backdrop.h"
#include "views/Fonts.h"
#include "views/icons/IconImages.h"
#include "views/ViewServices.h"
#include "TestPlatform.h"
#include "window/LauncherWindowController.h"

namespace fs = std::filesystem;

namespace ui_bench {

using Clock = std::chrono::steady_clock;
inline double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

inline double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}
inline double median(const std::vector<double>& v) { return percentile(v, 0.5); }

inline void row(const char* what, const std::string& figure) { std::printf("| %s | %s |\n", what, figure.c_str()); }
inline std::string fmt(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// A home folder of count bundles with PNG icons, made by the tests' fixture script.
struct Home {
    fs::path dir;
    explicit Home(int count) {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tilora-uibench-" + std::to_string(rd()));
        fs::create_directories(dir);
        const std::string cmd = std::string("python3 '") + TILORA_SOURCE_DIR "/tests/fixtures/make_home.py' '" +
                                dir.string() + "' " + std::to_string(count);
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "fixture script failed: %s\n", cmd.c_str());
            std::exit(2);
        }
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The program's own seams (Qt timers, the Linux workspace and its icon files)
// with settings and log in memory.
struct Launcher {
    QtScheduler scheduler;
    MemoryDefaults defaults;
    LinuxWorkspace workspace;
    MemoryLog log;
    ThreadWorkers workers;
    QtPoolWorkers drawingWorkers;  // the icons', as in the program
    IconCache icons{[this](const std::string& path) { return workspace.iconForFile(path); }};
    IconImages iconImages{icons, drawingWorkers};
    Animator animator;
    testing_support::TestPlatform platform;  // its grab answers a stand-in screen where a section sets one
    std::unique_ptr<LauncherStore> store;

    ViewServices views() { return {animator, iconImages, workers}; }

    explicit Launcher(const Home& home) {
        store = std::make_unique<LauncherStore>(StoreEnvironment{scheduler, workers, defaults, workspace, log, icons,
                                                                 home.dir / "support/Tilora/layout.json",
                                                                 {{(home.dir / "Applications").string(), 2}}});
        store->load();
        store->reload();
    }
};

// A stand-in for the screen behind the launcher (a grab needs a real screen):
// a gradient with some shapes.
inline QImage fakeScreen(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(40, 80, 160));
    g.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 12; ++i)
        p.fillRect(QRect(i * size.width() / 12, (i % 3) * size.height() / 3, size.width() / 10, size.height() / 4),
                   QColor::fromHsv(i * 30, 160, 220));
    return image;
}

inline void runLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes events (waiting for them) until done() or the time limit.
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 3000) {
    const auto t0 = Clock::now();
    while (!done()) {
        if (msSince(t0) > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Notes the end of the first paint of the window's viewport that draws the
// grid (the root view no longer fully transparent).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* viewport, QGraphicsItem* root) : viewport_(viewport), root_(root) {
        viewport_->installEventFilter(this);
    }
    ~PaintWatch() override { viewport_->removeEventFilter(this); }
    bool gridPainted = false;
    Clock::time_point started = Clock::now();
    Clock::time_point gridPaintedAt;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || inside_) return false;
        const bool grid = root_->isVisible() && root_->effectiveOpacity() > 0;
        if (std::getenv("UIBENCH_TRACE"))
            std::fprintf(stderr, "  paint at %.2f ms, opacity %.3f\n", msSince(started), root_->effectiveOpacity());
        // Deliver the paint now, to see when it ends.
        inside_ = true;
        QCoreApplication::sendEvent(watched, e);
        inside_ = false;
        if (std::getenv("UIBENCH_TRACE")) std::fprintf(stderr, "    ends at %.2f ms\n", msSince(started));
        if (grid && !gridPainted) {
            gridPainted = true;
            gridPaintedAt = Clock::now();
        }
        return true;
    }

private:
    QWidget* viewport_;
    QGraphicsItem* root_;
    bool inside_ = false;
};

inline void dropIconCaches(Launcher& l) {
    l.iconImages.clear();
    l.icons.prune([](const std::string&) { return false; });
}

inline long rssKb(const char* field = "VmRSS:") {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// Resident memory by kind, in kB, from /proc/self/smaps: the main heap, the
// rest of the anonymous memory (worker threads' arenas, large blocks, stacks),
// shared memory (a display server's segments) and files (libraries, fonts).
struct ResidentParts {
    long heap = 0, otherAnon = 0, shared = 0, files = 0;
};
inline ResidentParts residentParts() {
    ResidentParts parts;
    std::ifstream in("/proc/self/smaps");
    std::string line, name;
    bool anonymous = true;
    while (std::getline(in, line)) {
        // A mapping's header: "start-end perms offset dev inode [name]".
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            std::istringstream header(line);
            std::string range, perms, offset, dev, inode;
            header >> range >> perms >> offset >> dev >> inode;
            name.clear();
            std::getline(header >> std::ws, name);
            anonymous = inode == "0";
            continue;
        }
        if (line.rfind("Rss:", 0) != 0) continue;
        const long kb = std::strtol(line.c_str() + 4, nullptr, 10);
        if (name == "[heap]") parts.heap += kb;
        else if (anonymous && (name.empty() || name[0] == '[')) parts.otherAnon += kb;
        else if (name.rfind("/SYSV", 0) == 0 || name.rfind("/memfd:", 0) == 0 || name.rfind("/dev/shm", 0) == 0) parts.shared += kb;
        else parts.files += kb;
    }
    return parts;
}
// What the allocator hands out now, every arena and its large blocks, in kB.
inline long heapInUseKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}
inline std::string residentRow(const ResidentParts& p) {
    char text[160];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f / %.1f MB", p.heap / 1024.0, p.otherAnon / 1024.0,
                  p.shared / 1024.0, p.files / 1024.0);
    return text;
}

inline double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

inline QImage frameImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// CPU time of the process (every thread), in ms: on a busy machine it shows
// the work itself where wall time also holds the waits for a core.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
inline double lastPaintCpuMs = 0;

// One frame of the window as the raster engine paints it, in ms of wall time
// (its CPU time in lastPaintCpuMs).
inline double paintFrame(QWidget* window, QImage& image) {
    const double c0 = processCpuMs();
    const auto t0 = Clock::now();
    QPainter p(&image);
    window->render(&p);
    p.end();
    const double wall = msSince(t0);
    lastPaintCpuMs = processCpuMs() - c0;
    return wall;
}

// The launcher's window over a screen of size, prepared as a showing does,
// visible and at rest (not shown on the platform).
inline std::unique_ptr<LauncherWindow> launcherAtRest(Launcher& l, QSize size) {
    LauncherStore& store = *l.store;
    WindowHints& hints = *l.platform.platform->windowHints;
    auto window = std::make_unique<LauncherWindow>(store, l.views(), hints, QRect(QPoint(0, 0), size), hints.windowsAreComposited());
    LauncherRootView* root = window->rootView();
    root->setBackdrop(fakeScreen(size));
    store.prepareForShow(size.width(), size.height());
    window->cover(QRect(QPoint(0, 0), size));
    store.setVisible(true);
    root->syncNow();
    l.animator.finishAll();
    return window;
}

// The sections, each run in a process of its own.
void sectionShow(int runs);
void sectionFlip(int runs, bool framesOnly);
void sectionMemory();
void sectionChurn(int runs);
void sectionDrag(int runs);
void sectionIdle(int seconds);

}  // namespace ui_bench
