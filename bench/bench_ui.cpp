// Interface probe: show latency, page-flip frame paints, resident memory and
// hidden idle cost of the real launcher window on Qt's offscreen platform,
// over fixture bundles with PNG icons. Each section runs in a fresh process
// (the program starts itself again) and prints its own table rows.
//
//   tilora_ui_bench [--runs N]            every section
//   tilora_ui_bench --section show|flip|memory|idle|drag [--runs N] [--frames-only]
// UIBENCH_TRACE=1 prints the paints of each show and the start of each flip on stderr.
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/IconCache.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "store/GridGeometry.h"
#include "store/LauncherStore.h"
#include "views/Animator.h"
#include "views/DragSource.h"
#include "views/Backdrop.h"
#include "views/Fonts.h"
#include "views/IconImages.h"
#include "window/DesktopHints.h"
#include "window/LauncherWindowController.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}
double median(const std::vector<double>& v) { return percentile(v, 0.5); }

void row(const char* what, const std::string& figure) { std::printf("| %s | %s |\n", what, figure.c_str()); }
std::string fmt(const char* format, auto... args) {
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
    std::unique_ptr<LauncherStore> store;

    explicit Launcher(const Home& home) {
        IconCache::shared().setProvider([this](const std::string& path) { return workspace.iconForFile(path); });
        store = std::make_unique<LauncherStore>(StoreEnvironment{scheduler, processWorkers(), defaults, workspace, log, IconCache::shared(),
                                                                 home.dir / "support/Tilora/layout.json",
                                                                 {{(home.dir / "Applications").string(), 2}}});
        store->load();
        store->reload();
    }
};

// A stand-in for the screen behind the launcher (a grab needs a real screen):
// a gradient with some shapes.
QImage fakeScreen(QSize size) {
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

void runLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes events (waiting for them) until done() or the time limit.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 3000) {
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

void dropIconCaches() {
    IconImages::shared().clear();
    IconCache::shared().prune([](const std::string&) { return false; });
}

long rssKb(const char* field = "VmRSS:") {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

QImage frameImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// CPU time of the process (every thread), in ms: on a busy machine it shows
// the work itself where wall time also holds the waits for a core.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double lastPaintCpuMs = 0;

// One frame of the window as the raster engine paints it, in ms of wall time
// (its CPU time in lastPaintCpuMs).
double paintFrame(QWidget* window, QImage& image) {
    const double c0 = processCpuMs();
    const auto t0 = Clock::now();
    QPainter p(&image);
    window->render(&p);
    p.end();
    const double wall = msSince(t0);
    lastPaintCpuMs = processCpuMs() - c0;
    return wall;
}

// ---- show latency ----

void sectionShow(int runs) {
    const QSize size(1920, 1080);
    Home home(200);
    Launcher l(home);
    auto controller = std::make_unique<LauncherWindowController>(*l.store);
    const QImage screen = fakeScreen(size);
    controller->grabBackdrop = [&screen](QScreen*) { return screen; };
    LauncherWindow* window = controller->window();
    LauncherRootView* root = window->rootView();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const bool screenFits = primary && primary->geometry().size() == size;
    if (!screenFits) std::printf("note: the offscreen screen is not %dx%d; toggle() lays out for its own size\n", size.width(), size.height());

    auto hideFully = [&] {
        controller->hide();
        pumpUntil([&] { return !window->isVisible(); });
        runLoopFor(30);
    };
    // Wall clock from toggle() to the end of the first paint holding the grid,
    // on the real event loop (posted work, the fade's first frame).
    auto wallShow = [&](bool cold) {
        if (cold) dropIconCaches();
        PaintWatch watch(window->viewport(), root);
        const auto t0 = Clock::now();
        controller->toggle();
        const double toggleMs = msSince(t0);
        if (!pumpUntil([&] { return watch.gridPainted; })) std::printf("note: no frame with the grid within 3 s\n");
        const double total = std::chrono::duration<double, std::milli>(watch.gridPaintedAt - t0).count();
        if (std::getenv("UIBENCH_TRACE")) std::fprintf(stderr, "%s show: toggle %.2f ms, grid frame done %.2f ms\n", cold ? "cold" : "warm", toggleMs, total);
        pumpUntil([&] { return Animator::shared().runningCount() == 0; });
        hideFully();
        return std::pair(total, toggleMs);
    };
    // The same work without waiting for timers: toggle(), the posted work, the
    // fade brought to its end, one full frame painted.
    QImage image = frameImage(window->size().isValid() ? window->size() : size);
    std::map<bool, std::vector<double>> workCpu;
    auto workShow = [&](bool cold) {
        if (cold) dropIconCaches();
        const double c0 = processCpuMs();
        const auto t0 = Clock::now();
        controller->toggle();
        pumpUntil([&] { return l.store->visible.get(); });
        root->syncNow();
        Animator::shared().finishAll();
        paintFrame(window, image);
        const double total = msSince(t0);
        workCpu[cold].push_back(processCpuMs() - c0);
        hideFully();
        return total;
    };

    // First show of the process: nothing cached anywhere.
    const auto first = wallShow(true);
    std::vector<double> reloadMs, coldWall, warmWall, coldToggle, warmToggle, coldWork, warmWork;
    std::vector<double> reloadCpu;
    for (int i = 0; i < runs; ++i) {
        const double c0 = processCpuMs();
        auto t0 = Clock::now();
        l.store->reload();
        reloadMs.push_back(msSince(t0));
        reloadCpu.push_back(processCpuMs() - c0);
        auto [cw, ct] = wallShow(true);
        coldWall.push_back(cw);
        coldToggle.push_back(ct);
        auto [ww, wt] = wallShow(false);
        warmWall.push_back(ww);
        warmToggle.push_back(wt);
        coldWork.push_back(workShow(true));
        warmWork.push_back(workShow(false));
    }
    const double r = median(reloadMs);
    std::printf("\nshow, 200 applications with PNG icons, %dx%d, %d runs (medians)\n\n", window->width(), window->height(), runs);
    std::printf("| what | figure |\n|---|---|\n");
    row("`reload()` alone (baseline)", fmt("%.1f ms", r));
    row("first show of the process, toggle() to first frame with the grid", fmt("%.1f ms", first.first));
    row("cold show (icon caches dropped): toggle() to first frame with the grid", fmt("%.1f ms = reload + %.1f ms", median(coldWall), median(coldWall) - r));
    row("warm show: toggle() to first frame with the grid", fmt("%.1f ms = reload + %.1f ms", median(warmWall), median(warmWall) - r));
    row("toggle() call alone, cold / warm", fmt("%.1f / %.1f ms", median(coldToggle), median(warmToggle)));
    row("cold show without timer waits (toggle, posted work, fade ended, one frame)", fmt("%.1f ms = reload + %.1f ms", median(coldWork), median(coldWork) - r));
    row("warm show without timer waits", fmt("%.1f ms = reload + %.1f ms", median(warmWork), median(warmWork) - r));
    const double rc = median(reloadCpu);
    row("CPU time: reload / cold show / warm show, without timer waits",
        fmt("%.1f / %.1f (reload + %.1f) / %.1f (reload + %.1f) ms", rc, median(workCpu[true]), median(workCpu[true]) - rc,
            median(workCpu[false]), median(workCpu[false]) - rc));

    // Where the time goes: the steps of show() one by one, after a cold drop.
    std::map<std::string, std::vector<double>> parts;
    for (int i = 0; i < runs; ++i) {
        for (bool cold : {true, false}) {
            if (cold) dropIconCaches();
            const std::string tag = cold ? "cold " : "warm ";
            auto t = Clock::now();
            root->setBackdrop(screen);
            (void)root->background()->material();
            parts[tag + "backdrop blur"].push_back(msSince(t));
            t = Clock::now();
            l.store->prepareForShow(size.width(), size.height());
            parts[tag + "prepareForShow (reload)"].push_back(msSince(t));
            t = Clock::now();
            window->cover(QRect(QPoint(0, 0), size));
            root->syncNow();
            parts[tag + "cover + syncNow"].push_back(msSince(t));
            t = Clock::now();
            window->show();
            QCoreApplication::processEvents();
            parts[tag + "window show + posted work"].push_back(msSince(t));
            t = Clock::now();
            l.store->visible = true;
            root->syncNow();
            Animator::shared().finishAll();
            parts[tag + "visible + sync"].push_back(msSince(t));
            parts[tag + "frame paint"].push_back(paintFrame(window, image));
            parts[tag + "second frame paint"].push_back(paintFrame(window, image));
            t = Clock::now();
            window->repaint();
            parts[tag + "window repaint() (backing store, flush)"].push_back(msSince(t));
            // The fade's first step as the animator's first tick leaves it (16 ms into 0.18 s).
            const double step = Animator::progress(Animation::easeOut(0.18), 0.016);
            root->setScale(lerp(1.06, 1.0, step));
            root->setOpacity(step);
            parts[tag + "frame paint at the fade's first step"].push_back(paintFrame(window, image));
            // The same without the top strip (a line edit and symbols drawn through the zoom).
            for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(root->searchField()), static_cast<QGraphicsItem*>(root->sortMenu()),
                                        static_cast<QGraphicsItem*>(root->favoritesToggle())})
                item->setVisible(false);
            parts[tag + "the same without the top strip"].push_back(paintFrame(window, image));
            for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(root->searchField()), static_cast<QGraphicsItem*>(root->sortMenu()),
                                        static_cast<QGraphicsItem*>(root->favoritesToggle())})
                item->setVisible(true);
            root->pagesView()->setVisible(false);
            parts[tag + "the same without the pages"].push_back(paintFrame(window, image));
            root->pagesView()->setVisible(true);
            root->setScale(1.0);
            parts[tag + "frame paint, translucent only"].push_back(paintFrame(window, image));
            root->setOpacity(1.0);
            controller->hide();
            pumpUntil([&] { return !window->isVisible(); });
            runLoopFor(30);
        }
    }
    std::printf("\nshow, step by step (medians, ms)\n\n| step | cold | warm |\n|---|---|---|\n");
    for (const char* step : {"backdrop blur", "prepareForShow (reload)", "cover + syncNow", "window show + posted work",
                             "visible + sync", "frame paint", "second frame paint",
                             "window repaint() (backing store, flush)", "frame paint at the fade's first step",
                             "the same without the top strip", "the same without the pages",
                             "frame paint, translucent only"})
        std::printf("| %s | %.2f | %.2f |\n", step, median(parts[std::string("cold ") + step]),
                    median(parts[std::string("warm ") + step]));
    controller.reset();
}

// ---- page flip ----

// Microseconds per call of work, median of rounds of n calls.
double usPer(int n, const std::function<void()>& work) {
    std::vector<double> v;
    for (int round = 0; round < 7; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) work();
        v.push_back(msSince(t0) * 1e3 / n);
    }
    return median(v);
}

// What the drawing operations of one tile and of the backdrop cost on their
// own, done as a tile and the root view do them (same fonts, sizes, flags).
void framePieces(const GridMetrics& m, QImage& image, const QPixmap& icon) {
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QString title = QStringLiteral("App 0421");
    const QRectF label(200.5, 400, m.cellWidth - 14, m.labelLineHeight());
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    const QFont f = uiFont(m.labelSize, QFont::Medium);
    p.setFont(f);
    const double elide = usPer(200, [&] { (void)QFontMetricsF(f).elidedText(title, Qt::ElideMiddle, label.width()); });
    const double text1 = usPer(200, [&] { p.drawText(label, flags, title); });
    const double text5 = usPer(200, [&] {
        for (QPointF d : {QPointF(-0.5, 1), QPointF(0.5, 1), QPointF(0, 1.5), QPointF(0, 0.5), QPointF(0, 0)})
            p.drawText(label.translated(d), flags, title);
    });
    QPixmap shadow(icon.width() + 16, icon.height() + 16);
    shadow.fill(QColor(0, 0, 0, 90));
    auto drawIcon = [&](QPointF at) {
        p.setOpacity(0.25);
        p.drawPixmap(QRectF(at - QPointF(8, 6), QSizeF(shadow.size())), shadow, shadow.rect());
        p.setOpacity(1);
        p.drawPixmap(QRectF(at, QSizeF(icon.size())), icon, icon.rect());
    };
    // What a tile draws now: the icon over its shadow as one pixmap, the label as another.
    QPixmap shadowed(icon.width() + 16, icon.height() + 18);
    shadowed.fill(QColor(0, 0, 0, 60));
    QPixmap labelPicture(static_cast<int>(label.width()) + 4, static_cast<int>(label.height()) + 4);
    labelPicture.fill(QColor(255, 255, 255, 30));
    auto drawTile = [&](QPointF at) {
        p.drawPixmap(QRectF(at, QSizeF(shadowed.size())), shadowed, QRectF(shadowed.rect()));
        p.drawPixmap(QRectF(at + QPointF(-20, 140), QSizeF(labelPicture.size())), labelPicture, QRectF(labelPicture.rect()));
    };
    const double tileSmooth = usPer(200, [&] { drawTile(QPointF(300.5, 200.25)); });
    const double tileScaled = usPer(200, [&] {
        p.save();
        p.scale(1.05, 1.05);
        drawTile(QPointF(300, 200));
        p.restore();
    });
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);  // as a tile draws when not zoomed
    const double tilePlain = usPer(200, [&] { drawTile(QPointF(300.5, 200.25)); });
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double iconFrac = usPer(200, [&] { drawIcon(QPointF(300.5, 200)); });
    const double iconWhole = usPer(200, [&] { drawIcon(QPointF(300, 200)); });
    const QRectF all(QPointF(0, 0), QSizeF(image.size()));
    const QImage material = backdrop::blurred(fakeScreen(image.size()), 0.3);
    const double clear = usPer(10, [&] {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(all, Qt::transparent);
        p.restore();
    });
    const double blit = usPer(10, [&] { p.drawImage(all, material); });
    const double veil = usPer(10, [&] { p.fillRect(all, QColor::fromRgbF(0, 0, 0, 0.22f)); });
    QPixmap page(image.width(), static_cast<int>(m.rows * m.cellHeight + 20));
    page.fill(QColor(255, 255, 255, 40));
    const double pageBlit = usPer(10, [&] { p.drawPixmap(QPointF(-1000.5, 110), page); });
    std::printf("\nwhat the pieces of a frame cost on their own (label %g px, icon %d px)\n\n", m.labelSize, icon.width());
    std::printf("| piece | cost |\n|---|---|\n");
    row("`elidedText` of the title, once a tile paint", fmt("%.1f µs", elide));
    row("label with its shadow: 5 × drawText / 1 × drawText", fmt("%.1f / %.1f µs", text5, text1));
    row("icon + shadow pixmaps at a half-pixel x (the grid's) / at a whole pixel", fmt("%.1f / %.1f µs", iconFrac, iconWhole));
    row("a tile's two pictures (shadowed icon, label): plain blits as drawn at rest / with the smooth hint / zoomed by 1.05",
        fmt("%.1f / %.1f / %.1f µs", tilePlain, tileSmooth, tileScaled));
    row("a page kept as one translucent pixmap, drawn half on screen (what a slide frame would blit twice)",
        fmt("%.2f ms", pageBlit / 1e3));
    row("clear the frame / blit the backdrop image / the veil fill, full screen", fmt("%.2f / %.2f / %.2f ms", clear / 1e3, blit / 1e3, veil / 1e3));
}

// The launcher's window over a screen of size, prepared as a showing does,
// visible and at rest (not shown on the platform).
std::unique_ptr<LauncherWindow> launcherAtRest(LauncherStore& store, QSize size) {
    auto window = std::make_unique<LauncherWindow>(store, QRect(QPoint(0, 0), size), desktop_hints::windowsAreComposited());
    LauncherRootView* root = window->rootView();
    root->setBackdrop(fakeScreen(size));
    store.prepareForShow(size.width(), size.height());
    window->cover(QRect(QPoint(0, 0), size));
    store.visible = true;
    root->syncNow();
    Animator::shared().finishAll();
    return window;
}

void sectionFlip(int runs, bool framesOnly) {
    const QSize size(2560, 1440);
    Home home(1000);
    Launcher l(home);
    LauncherStore& store = *l.store;
    auto window = launcherAtRest(store, size);
    LauncherRootView* root = window->rootView();
    QImage image = frameImage(size);
    paintFrame(window.get(), image);
    runLoopFor(100);  // the views' queued pass of the set-up runs before the first flip
    QGraphicsObject* strip = root->pagesView()->strip();
    const int pages = static_cast<int>(store.pageCount());

    // Flips to page target and paints every frame of the slide at the
    // position the spring has reached when the animator's timer fires.
    std::vector<double> syncMs;
    std::map<std::vector<double>*, std::vector<double>> cpu;  // CPU time of each list's frames
    auto flip = [&](int target, std::vector<double>& frames) {
        const auto t0 = Clock::now();
        store.withAnimation(pageFlipAnimation, [&] { store.page = target; });
        // The views' own queued pass starts the slide. (A second pass while
        // the strip moves would end the slide at once: see the README.)
        pumpUntil([&] { return Animator::shared().isRunning(strip, Channel::pageOffset); }, 1000);
        syncMs.push_back(msSince(t0));
        if (std::getenv("UIBENCH_TRACE")) std::fprintf(stderr, "flip to %d: start %.2f ms running %d\n", target, syncMs.back(), (int)Animator::shared().isRunning(strip, Channel::pageOffset));
        frames.push_back(paintFrame(window.get(), image));
        cpu[&frames].push_back(lastPaintCpuMs);
        while (Animator::shared().isRunning(strip, Channel::pageOffset)) {
            const double x = strip->x();
            pumpUntil([&] { return strip->x() != x || !Animator::shared().isRunning(strip, Channel::pageOffset); }, 1000);
            frames.push_back(paintFrame(window.get(), image));
            cpu[&frames].push_back(lastPaintCpuMs);
        }
    };
    const int span = std::min(pages - 1, std::max(2, runs));
    std::vector<double> firstVisit, revisit;
    for (int p = 1; p <= span; ++p) flip(p, firstVisit);
    const std::size_t firstSyncs = syncMs.size();
    for (int p = span - 1; p >= 0; --p) flip(p, revisit);
    for (int p = 1; p <= span; ++p) flip(p, revisit);
    if (framesOnly) return;

    // Does a slide survive an unrelated store change half-way (the views pass again)?
    store.withAnimation(pageFlipAnimation, [&] { store.page = store.page + 1; });
    pumpUntil([&] { return Animator::shared().isRunning(strip, Channel::pageOffset); }, 1000);
    runLoopFor(100);
    store.focusTick = store.focusTick + 1;
    runLoopFor(20);
    const bool slideSurvives = Animator::shared().isRunning(strip, Channel::pageOffset);
    Animator::shared().finishAll();

    // The same frame still, and without its parts, to see what a frame costs.
    store.page = 0;
    root->syncNow();
    Animator::shared().finishAll();
    auto still = [&] {
        std::vector<double> v;
        for (int i = 0; i < 15; ++i) v.push_back(paintFrame(window.get(), image));
        return median(v);
    };
    const double full = still();
    root->pagesView()->setVisible(false);
    const double noPages = still();
    root->pagesView()->setVisible(true);
    root->setBackdrop(QImage());
    const double noBackdrop = still();

    std::printf("\npage flip, 1,000 applications (%d pages), %dx%d, %d flips of %zu + %zu frames\n\n", pages,
                size.width(), size.height(), 3 * span, firstVisit.size(), revisit.size());
    std::printf("| what | p50 | p95 | max |\n|---|---|---|---|\n");
    std::printf("| frame paint, pages seen before | %.2f ms | %.2f ms | %.2f ms |\n", percentile(revisit, 0.5),
                percentile(revisit, 0.95), percentile(revisit, 1));
    std::printf("| frame paint, first visit of each page | %.2f ms | %.2f ms | %.2f ms |\n", percentile(firstVisit, 0.5),
                percentile(firstVisit, 0.95), percentile(firstVisit, 1));
    std::printf("| the same, CPU time: pages seen before / first visit | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f ms |\n",
                percentile(cpu[&revisit], 0.5), percentile(cpu[&firstVisit], 0.5), percentile(cpu[&revisit], 0.95),
                percentile(cpu[&firstVisit], 0.95), percentile(cpu[&revisit], 1), percentile(cpu[&firstVisit], 1));
    std::vector<double> firstSync(syncMs.begin(), syncMs.begin() + static_cast<long>(firstSyncs)),
        laterSync(syncMs.begin() + static_cast<long>(firstSyncs), syncMs.end());
    std::printf("| page change + syncNow (start of a flip), first visit / revisit | %.2f / %.2f ms | %.2f / %.2f ms | |\n",
                median(firstSync), median(laterSync), percentile(firstSync, 0.95), percentile(laterSync, 0.95));
    std::printf("| still frame: whole / without the pages / without the backdrop image | %.2f / %.2f / %.2f ms | | |\n",
                full, noPages, noBackdrop);
    std::printf("| a slide goes on when the views pass again half-way (another store change) | %s | | |\n",
                slideSurvives ? "yes" : "no: the strip jumps to the page");
    // Experiment: each tile kept as a pixmap in device coordinates, so that a
    // slide frame blits tiles instead of drawing them.
    // Qt's pixmap cache holds 10 MB by default, less than two pages of tiles at this size.
    const int cacheLimit = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(96 * 1024);
    for (QGraphicsItem* t : strip->childItems())
        if (dynamic_cast<TileView*>(t)) t->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    std::vector<double> cached, cachedWarm;
    for (int p = 1; p <= span; ++p) flip(p, cached);
    for (int p = span - 1; p >= 0; --p) flip(p, cachedWarm);
    for (int p = 1; p <= span; ++p) flip(p, cachedWarm);
    for (QGraphicsItem* t : strip->childItems()) t->setCacheMode(QGraphicsItem::NoCache);
    QPixmapCache::setCacheLimit(cacheLimit);
    std::printf("| experiment, a device-coordinate cache on every tile (pixmap cache 96 MB): frame paint, first pass / tiles cached | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f ms |\n",
                percentile(cached, 0.5), percentile(cachedWarm, 0.5), percentile(cached, 0.95),
                percentile(cachedWarm, 0.95), percentile(cached, 1), percentile(cachedWarm, 1));
    std::printf("| the same, CPU time | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f ms |\n",
                percentile(cpu[&cached], 0.5), percentile(cpu[&cachedWarm], 0.5), percentile(cpu[&cached], 0.95),
                percentile(cpu[&cachedWarm], 0.95), percentile(cpu[&cached], 1), percentile(cpu[&cachedWarm], 1));
    int painted = 0;
    const QRectF screenRect(QPointF(0, 0), QSizeF(size));
    for (QGraphicsItem* t : strip->childItems())
        if (t->isVisible() && dynamic_cast<TileView*>(t) && t->sceneBoundingRect().intersects(screenRect)) ++painted;
    std::printf("| tiles on screen at rest | %d | | |\n", painted);
    framePieces(store.metrics.get(), image, IconImages::shared().icon(store.items->front().appPath(), 128));
}

// ---- resident memory ----

void sectionMemory() {
    const QSize size(1920, 1080);
    Home home(500);
    const long before = rssKb();
    Launcher l(home);
    LauncherStore& store = *l.store;
    auto controller = std::make_unique<LauncherWindowController>(store);
    controller->grabBackdrop = [size](QScreen*) { return fakeScreen(size); };
    LauncherWindow* window = controller->window();
    LauncherRootView* root = window->rootView();
    controller->show();
    window->cover(QRect(QPoint(0, 0), size));
    pumpUntil([&] { return store.visible.get(); });
    root->syncNow();
    Animator::shared().finishAll();
    QImage image = frameImage(size);
    const int pages = static_cast<int>(store.pageCount());
    for (int p = 0; p < pages; ++p) {
        store.page = p;
        root->syncNow();
        Animator::shared().finishAll();
        paintFrame(window, image);
        QCoreApplication::processEvents();
    }
    image = QImage();  // the probe's own frame: not part of the launcher
    runLoopFor(300);
    const long after = rssKb();
    const long anon = rssKb("RssAnon:"), file = rssKb("RssFile:");
    const std::size_t icons = IconImages::shared().cachedCount();
    const int edge = static_cast<int>(std::lround(store.metrics->iconSize));
    // What the scaled icons hold: give the free heap back, then drop them and again.
    malloc_trim(0);
    const long trimmed = rssKb();
    IconImages::shared().clear();
    malloc_trim(0);
    const long withoutIcons = rssKb();
    std::printf("\nresident memory, 500 applications shown, every page (%d) painted once at %dx%d\n\n", pages,
                size.width(), size.height());
    std::printf("| what | figure |\n|---|---|\n");
    row("VmRSS, launcher shown and every page painted", fmt("%.1f MB", after / 1024.0));
    row("VmRSS of the same process before the store (Qt, fonts, fixture)", fmt("%.1f MB", before / 1024.0));
    row("RssAnon / RssFile", fmt("%.1f / %.1f MB", anon / 1024.0, file / 1024.0));
    row("icon pixmaps cached", fmt("%zu of %d × %d px", icons, edge, edge));
    row("VmRSS drop when the icon pixmaps are dropped", fmt("%.1f MB", (trimmed - withoutIcons) / 1024.0));
    row("their shadows (one per icon, kept by the tiles' cache), by their size",
        fmt("%.1f MB", static_cast<double>(icons) * (edge + 16) * (edge + 16) * 4 / 1048576.0));
    std::fflush(stdout);
    controller.reset();
}

// ---- dragging ----

// Times every paint of a widget as the window system asks for it: the frames
// a person sees.
class FrameTimer : public QObject {
public:
    explicit FrameTimer(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~FrameTimer() override { widget_->removeEventFilter(this); }
    int painted = 0;
    double lastMs = 0, lastCpuMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || inside_) return false;
        const double c0 = processCpuMs();
        const auto t0 = Clock::now();
        inside_ = true;
        QCoreApplication::sendEvent(watched, e);
        inside_ = false;
        lastMs = msSince(t0);
        lastCpuMs = processCpuMs() - c0;
        ++painted;
        return true;
    }

private:
    QWidget* widget_;
    bool inside_ = false;
};

// A drag over the shown launcher: Qt's drag-move events delivered to the
// window as the platform delivers them, and the frames they cause painted by
// the window's own paint events.
void sectionDrag(int runs) {
    const QSize size(2560, 1440);
    Home home(1000);
    Launcher l(home);
    LauncherStore& store = *l.store;
    auto window = launcherAtRest(store, size);
    LauncherRootView* root = window->rootView();
    window->show();
    QWidget* viewport = window->viewport();
    FrameTimer frames(viewport);
    pumpUntil([&] { return frames.painted > 0; });
    runLoopFor(1500);  // the queued passes, and the pictures of the pages next to this one made ahead
    const GridMetrics m = store.metrics;
    const auto firstPage = store.pages().front();
    auto pointIn = [&](const std::string& key, geometry::Point local) {
        TileBase* tile = root->tile(key);
        return window->mapFromScene(tile->mapToScene(QPointF(local.x, local.y)));
    };
    const geometry::Point centre = geometry::iconCentre(m), rim{4, centre.y};
    QMimeData mime;
    const std::string dragged = firstPage.front().id();
    mime.setText(QString::fromStdString(dragged));
    store.beginDrag(dragged);
    pumpUntil([&] { return !Animator::shared().runningCount(); });
    runLoopFor(100);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    auto moveTo = [&](QPoint at) {
        QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
    };
    {
        // Enters over a tile the measured moves do not start on.
        const QPoint at = pointIn(firstPage[33].id(), centre);
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        moveTo(at);
        runLoopFor(300);
    }

    // From the move event to the end of the frame it causes: over the centres
    // of tiles in turn (each move changes the merge target and so two tiles).
    // Beside it, in the same run, a move that changes nothing followed by a
    // frame of the same window.
    std::vector<double> hover, still, hoverCpu, stillCpu;
    const int samples = std::max(60, runs * 20);
    for (int i = 0; i < samples; ++i) {
        const std::string& over = firstPage[static_cast<std::size_t>(1 + i % 30)].id();
        const QPoint at = pointIn(over, centre);
        {
            const double c0 = processCpuMs();
            const int before = frames.painted;
            const auto t0 = Clock::now();
            moveTo(at);
            pumpUntil([&] { return frames.painted > before; }, 1000);
            hover.push_back(msSince(t0));
            hoverCpu.push_back(processCpuMs() - c0);
        }
        pumpUntil([&] { return !Animator::shared().runningCount(); });  // the highlight's 0.15 s
        {
            const double c0 = processCpuMs();
            const auto t0 = Clock::now();
            moveTo(at + QPoint(1, 0));  // the same target: nothing changes
            viewport->repaint();
            still.push_back(msSince(t0));
            stillCpu.push_back(processCpuMs() - c0);
        }
    }
    const bool merged = store.mergeTarget->has_value();
    if (std::getenv("UIBENCH_TRACE"))
        for (std::size_t i = 0; i < hover.size(); ++i) std::fprintf(stderr, "hover %zu: %.2f ms (cpu %.2f), still %.2f ms\n", i, hover[i], hoverCpu[i], still[i]);

    // A reorder of a full page: the dragged tile moves from the first cell to
    // the last and back, every other tile of the page sliding one cell; every
    // frame of the spring as the window paints it.
    store.withAnimation(curves::mergeHighlight, [&] { store.mergeTarget = std::nullopt; });
    pumpUntil([&] { return !Animator::shared().runningCount(); });
    std::vector<double> reorder, reorderCpu;
    for (int i = 0; i < std::max(6, runs); ++i) {
        const auto page = store.pages().front();
        const std::string target = i % 2 == 0 ? page.back().id() : page.front().id();
        TileBase* probe = root->tile(page[10].id());
        store.hoverTile(target, DropZone::edge);
        pumpUntil([&] { return Animator::shared().isRunning(probe, Channel::position); }, 2000);
        while (Animator::shared().isRunning(probe, Channel::position)) {
            const int before = frames.painted;
            pumpUntil([&] { return frames.painted > before; }, 1000);
            reorder.push_back(frames.lastMs);
            reorderCpu.push_back(frames.lastCpuMs);
        }
        store.leaveTile(target);
    }
    store.endDrag();
    pumpUntil([&] { return !Animator::shared().runningCount(); });

    // Many drags in a row, each started by pressing and moving on a tile and
    // ended by a drop that reorders: what stays behind.
    QWindow* handle = window->windowHandle();
    auto oneDrag = [&](int i) {
        const auto page = store.pages().front();
        const std::string from = page[static_cast<std::size_t>(i % 7)].id();
        const std::string onto = page[static_cast<std::size_t>(7 + i % 7)].id();
        const QPoint start = pointIn(from, centre), over = pointIn(onto, rim);
        root->drags().exec = [&](QDrag& drag) {
            QDragEnterEvent enter(over, actions, drag.mimeData(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(over, actions, drag.mimeData(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &move);
            QCoreApplication::processEvents();
            QDropEvent drop(over, actions, drag.mimeData(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &drop);
            return Qt::MoveAction;
        };
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start + QPoint(30, 0));
        QCoreApplication::processEvents();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(30, 0));
        QCoreApplication::processEvents();
        Animator::shared().finishAll();
        viewport->repaint();
    };
    const auto items = store.items.get();
    for (int i = 0; i < 50; ++i) oneDrag(i);
    malloc_trim(0);
    const long warm = rssKb();
    const auto t0 = Clock::now();
    for (int i = 50; i < 500; ++i) oneDrag(i);
    const double dragsMs = msSince(t0);
    malloc_trim(0);
    const long after = rssKb();
    const bool arranged = store.items.get() != items;

    std::printf("\ndragging, 1,000 applications, %dx%d\n\n", size.width(), size.height());
    std::printf("| what | p50 | p95 | max |\n|---|---|---|---|\n");
    std::printf("| drag-move event to the end of the frame it causes, the merge target changing (%zu moves) | %.2f ms | %.2f ms | %.2f ms |\n",
                hover.size(), percentile(hover, 0.5), percentile(hover, 0.95), percentile(hover, 1));
    std::printf("| a move that changes nothing, then a frame (baseline, same run) | %.2f ms | %.2f ms | %.2f ms |\n",
                percentile(still, 0.5), percentile(still, 0.95), percentile(still, 1));
    std::printf("| CPU time of both: changing / nothing changing | %.2f / %.2f ms | %.2f / %.2f ms | |\n",
                percentile(hoverCpu, 0.5), percentile(stillCpu, 0.5), percentile(hoverCpu, 0.95),
                percentile(stillCpu, 0.95));
    std::printf("| reorder of a full page, every frame of the spring (%zu frames) | %.2f ms | %.2f ms | %.2f ms |\n",
                reorder.size(), percentile(reorder, 0.5), percentile(reorder, 0.95), percentile(reorder, 1));
    std::printf("| the same, CPU time | %.2f ms | %.2f ms | %.2f ms |\n", percentile(reorderCpu, 0.5),
                percentile(reorderCpu, 0.95), percentile(reorderCpu, 1));
    std::printf("| 450 drags after 50 (press, move, hover, drop that reorders, save, frame): VmRSS growth | %+.1f MB (%.1f to %.1f MB), %.1f ms a drag | | |\n",
                (after - warm) / 1024.0, warm / 1024.0, after / 1024.0, dragsMs / 450);
    std::printf("| checks: the last hover marked a merge target / the drags changed the arrangement | %s / %s | | |\n",
                merged ? "yes" : "no", arranged ? "yes" : "no");
    std::fflush(stdout);
}

// ---- hidden and idle ----

struct EventCounter : QObject {
    std::map<std::string, int> timers;
    int events = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        ++events;
        if (e->type() == QEvent::Timer) {
            std::string name = o->metaObject()->className();
            if (o->parent()) name += std::string(" in ") + o->parent()->metaObject()->className();
            ++timers[name];
        }
        return false;
    }
};

double idleFor(int ms, EventCounter& counter) {
    qApp->installEventFilter(&counter);
    const double c0 = cpuMs();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = cpuMs() - c0;
    qApp->removeEventFilter(&counter);
    return used;
}

void printTimers(const EventCounter& c) {
    for (const auto& [name, n] : c.timers) std::printf("|   timer events to %s | %d |\n", name.c_str(), n);
}

void sectionIdle(int seconds) {
    const QSize size(1920, 1080);
    Home home(200);
    // Baseline: the bare event loop of the same process, before the launcher exists.
    EventCounter bareEvents, events;
    const double bare = idleFor(seconds * 1000, bareEvents);

    Launcher l(home);
    auto controller = std::make_unique<LauncherWindowController>(*l.store);
    const QImage screen = fakeScreen(size);
    controller->grabBackdrop = [&screen](QScreen*) { return screen; };
    LauncherWindow* window = controller->window();
    controller->toggle();
    pumpUntil([&] { return l.store->visible.get(); });
    runLoopFor(500);  // the fade in ends, the search field takes the focus
    controller->toggle();
    runLoopFor(500);  // the 0.18 s fade out and the hide
    const bool hidden = !window->isVisible();
    const std::size_t running = Animator::shared().runningCount();
    const double used = idleFor(seconds * 1000, events);

    std::printf("\nhidden and idle, 200 applications, after show and hide, %d s of event loop\n\n", seconds);
    std::printf("| what | figure |\n|---|---|\n");
    row("CPU time (user + system) while hidden", fmt("%.1f ms", used));
    row("CPU time of the bare event loop before the launcher (baseline)", fmt("%.1f ms", bare));
    row("window hidden / animations running", fmt("%s / %zu", hidden ? "yes" : "NO", running));
    row("events delivered while hidden / baseline", fmt("%d / %d", events.events, bareEvents.events));
    printTimers(events);
    controller.reset();
}

// Runs this program again for one section, in a fresh process.
int runChild(const char* self, const std::string& section, const std::string& runs) {
    std::vector<std::string> args = {self, "--section", section, "--runs", runs};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The offscreen platform with one screen of the given size.
void useOffscreenScreen(QSize size) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    const fs::path config = fs::temp_directory_path() / ("tilora-uibench-screen-" + std::to_string(getpid()) + ".json");
    std::ofstream(config) << "{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":" << size.width()
                          << ",\"height\":" << size.height() << ",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}";
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string section;
    int runs = 0;
    bool framesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--section" && i + 1 < argc) section = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--frames-only") framesOnly = true;
    }
    if (section.empty()) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        int failed = 0;
        for (const char* s : {"show", "flip", "memory", "idle", "drag"})
            failed += runChild(argv[0], s, std::to_string(runs)) != 0;
        return failed;
    }
    useOffscreenScreen(section == "flip" || section == "drag" ? QSize(2560, 1440) : QSize(1920, 1080));
    // The offscreen platform warns on every raise(): keep the tables readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("does not support raise")) &&
            !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (section == "show") sectionShow(runs > 0 ? runs : 9);
    else if (section == "flip") sectionFlip(runs > 0 ? runs : 8, framesOnly);
    else if (section == "memory") sectionMemory();
    else if (section == "idle") sectionIdle(10);
    else if (section == "drag") sectionDrag(runs);
    else {
        std::fprintf(stderr, "unknown section %s\n", section.c_str());
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
