#include "views/IconImages.h"

#include "platform/linux/IconTheme.h"

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

#include "model/IconCache.h"
#include "platform/Files.h"
#include "platform/LowPriority.h"
#include "views/DesktopXSettings.h"
#include "views/Symbols.h"

namespace fs = std::filesystem;

namespace {

// Decoding may allocate at most this much (a 4096 x 4096 image at 16 bits a
// channel); the limit also holds for the readers an .icns file uses inside.
constexpr int allocationLimitMB = 128;
constexpr int qtPixmapCacheKB = 1024;

// The pixel edge of the images in an .icns file, by element type; 0 when the
// type does not say.
int icnsEdge(const QByteArray& type) {
    static const std::pair<const char*, int> edges[] = {
        {"is32", 16},  {"icp4", 16},  {"ic04", 16},  {"ics#", 16},  {"ics4", 16},  {"ics8", 16},
        {"il32", 32},  {"icp5", 32},  {"ic05", 32},  {"ic11", 32},  {"ICN#", 32},  {"icl4", 32},
        {"icl8", 32},  {"ih32", 48},  {"ich#", 48},  {"ich4", 48},  {"ich8", 48},  {"icp6", 64},
        {"ic12", 64},  {"it32", 128}, {"ic07", 128}, {"ic08", 256}, {"ic13", 256}, {"ic09", 512},
        {"ic14", 512}, {"ic10", 1024},
    };
    for (const auto& [name, edge] : edges)
        if (type == name) return edge;
    return 0;
}

bool withinLimits(const QSize& size) {
    return size.width() <= IconImages::maxPixels && size.height() <= IconImages::maxPixels;
}

// Picks the image of an .icns file to decode: the largest of at most
// maxIcnsEdge. Images whose type does not give a size are decoded to learn it.
int bestIcnsImage(QImageReader& reader) {
    const int count = reader.imageCount();
    int best = -1, bestEdge = 0;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) continue;
        int edge = icnsEdge(reader.subType());
        if (edge == 0) {
            QImage probe = reader.read();
            if (probe.isNull()) continue;
            edge = std::max(probe.width(), probe.height());
        }
        if (edge <= IconImages::maxIcnsEdge && edge > bestEdge) {
            best = i;
            bestEdge = edge;
        }
    }
    return best;
}

// Qt's icon themes are not safe to use from two threads at once: every use
// of them here holds this lock.
std::mutex& themeLock() {
    static std::mutex lock;
    return lock;
}

bool onMainThread() { return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(); }

bool inside(const fs::path& file, const fs::path& folder) {
    auto [f, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return f == folder.end() && file != folder;
}

}  // namespace

IconImages& IconImages::shared() {
    static IconImages instance;
    return instance;
}

QImage IconImages::loadIconFile(const std::string& file, const std::string& bundlePath) {
    if (file.empty() || bundlePath.empty()) return {};
    std::error_code ec;
    const fs::path realBundle = fs::canonical(bundlePath, ec);
    if (ec) return {};
    const fs::path realFile = fs::canonical(file, ec);
    if (ec || !inside(realFile, realBundle)) return {};

    // Read once, then decode from memory: what was checked is what is decoded.
    // The read refuses pipes, devices and folders and checks the size first.
    auto read = files::readWhole(realFile, maxFileBytes);
    if (read.status != files::ReadStatus::ok || read.data.empty()) return {};

    static std::once_flag limited;
    std::call_once(limited, [] { QImageReader::setAllocationLimit(allocationLimitMB); });
    QByteArray bytes = QByteArray::fromStdString(read.data);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray suffix = QByteArray::fromStdString(realFile.extension().string()).mid(1).toLower();
    QImageReader reader(&buffer, suffix);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return {};

    if (reader.format() == "icns") {
        const int best = bestIcnsImage(reader);
        if (best < 0 || !reader.jumpToImage(best)) return {};
    } else if (const QSize declared = reader.size(); declared.isValid() && !withinLimits(declared)) {
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || !withinLimits(image.size())) return {};
    return image;
}

void IconImages::useDesktopIconTheme(bool again) {
    const std::lock_guard<std::mutex> lock(themeLock());
    static bool done = false;
    if (done && !again) return;
    if (!done) {
        // Qt's icon loader keeps what it loads and scales in the pixmap cache
        // too, a copy of what icon() keeps: a small cache is enough for it.
        QPixmapCache::setCacheLimit(qtPixmapCacheKB);
    }
    done = true;
    // The same folders and theme whatever the platform plugin (the headless
    // picture's offscreen platform has none of its own): what the window shows.
    const icon_theme::Environment env = icon_theme::Environment::current();
    QStringList paths;
    for (const auto& dir : icon_theme::searchPaths(env)) paths << QString::fromStdString(dir.string());
    for (const QString& path : QIcon::themeSearchPaths())
        if (!paths.contains(path)) paths << path;
    QIcon::setThemeSearchPaths(paths);
    static const QString platformTheme = QIcon::themeName();  // the desktop's, before we set any
    const std::optional<std::string> desktop =
        platformTheme.isEmpty() ? std::nullopt : std::optional(platformTheme.toStdString());
    // Without a platform theme that knows the desktop's (a bare X session, the
    // generic theme's "hicolor"), the X settings manager may name it.
    std::optional<std::string> xsettings;
    if (!desktop || *desktop == "hicolor") xsettings = desktop_xsettings::iconThemeName();
    const std::string chosen = icon_theme::chooseTheme(env, desktop, xsettings);
    QIcon::setThemeName(QString::fromStdString(chosen));
    // Qt looks in the fallback theme (and the themes it inherits) after the
    // chosen theme's own chain and hicolor.
    QIcon::setFallbackThemeName(QString::fromStdString(icon_theme::fallbackTheme(env, chosen)));
}

QImage IconImages::themeIcon(const std::string& icon, int edge) {
    bool again = false;
    return themeIcon(icon, edge, again);
}

QImage IconImages::themeIcon(const std::string& icon, int edge, bool& again) {
    // An absolute path names an image file of the entry's choosing: any
    // folder, with the same limits on size as a bundle's icon.
    if (icon.starts_with('/')) return loadIconFile(icon, "/");
    const QString name = QString::fromStdString(icon);
    // A name with a slash or an extension is not a theme name.
    if (icon.find('/') != std::string::npos) return {};
    useDesktopIconTheme();
    {
        const std::lock_guard<std::mutex> lock(themeLock());
        QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull()) {
            // Qt keeps up to a hundred looked-up icons, each holding the image it
            // loaded for them. A copy of our own (detached, nothing else changes)
            // loads the image for itself and drops it when it goes.
            themed.setIsMask(themed.isMask());
            const QPixmap pm = themed.pixmap(QSize(edge, edge));
            if (!pm.isNull()) return pm.toImage();
            // A platform without pixmaps off the main thread: the main thread looks again.
            if (!onMainThread()) {
                again = true;
                return {};
            }
        }
    }
    // Old entries name a file in the shared pixmaps folder.
    for (const char* ext : {".png", ".svg", ".xpm", ""}) {
        const std::string file = "/usr/share/pixmaps/" + icon + ext;
        QImage found = loadIconFile(file, "/usr/share/pixmaps");
        if (!found.isNull()) return found;
    }
    return {};
}

bool IconImages::stillCurrent(Kept& kept, const std::shared_ptr<const IconImage>& from) {
    if (kept.from != from) return false;
    if (kept.file.empty() || kept.checked == showing_) return true;
    kept.checked = showing_;
    return files::stampOf(kept.file) == kept.stamp;
}

// What make() gives: the picture (null: the generic icon is drawn instead),
// the image file it was read from and that file's stamps.
struct IconImages::Made {
    QImage picture;
    std::string file;
    std::optional<files::FileStamp> stamp;
    bool again = false;  // this thread could not make it: the main thread makes it
};

// An icon being made on a worker thread. Whoever moves it from queued to
// running makes it; the others wait for done.
struct IconImages::Job {
    enum State { queued, running, done };
    std::string path;
    std::shared_ptr<const IconImage> from;
    int edge = 0;
    std::optional<Dressing> dressing;
    std::atomic<int> state{queued};
    std::mutex lock;
    std::condition_variable finished;
    Made made;

    bool claim() {
        int expected = queued;
        return state.compare_exchange_strong(expected, running);
    }
    void run() {
        made = IconImages::make(path, from, edge, dressing ? &*dressing : nullptr);
        {
            const std::lock_guard<std::mutex> hold(lock);
            state = done;
        }
        finished.notify_all();
    }
};

namespace {

// The icons to make ahead, made one at a time in the order asked for (the page
// in view first) by one task of the application's thread pool, which the
// application waits for before it ends. One worker leaves the other cores to
// the main thread and the display server while the window is shown.
struct AheadQueue {
    std::mutex lock;
    std::deque<std::shared_ptr<IconImages::Job>> jobs;
    bool draining = false;
};

}  // namespace

QString IconImages::keyOf(const std::string& path, int edge, const Dressing* dressing) {
    QString key = QString::number(edge);
    if (dressing) key += QLatin1Char('/') + QString::number(dressing->id);
    key += QLatin1Char('\n') + QString::fromStdString(path);
    return key;
}

IconImages::Made IconImages::make(const std::string& path, const std::shared_ptr<const IconImage>& image, int edge,
                                  const Dressing* dressing) {
    Made made;
    QImage source;
    if (const auto* fileImage = dynamic_cast<const IconFileImage*>(image.get()); fileImage && !fileImage->file.empty()) {
        made.file = fileImage->file;
        source = loadIconFile(made.file, path);
    } else if (const auto* themed = dynamic_cast<const ThemeIconImage*>(image.get()); themed && !themed->icon.empty()) {
        if (themed->icon.front() == '/') made.file = themed->icon;
        source = themeIcon(themed->icon, edge, made.again);
        if (made.again) return made;
    }
    // Stamped before use: a change while it is read shows at the next look.
    if (!made.file.empty()) made.stamp = files::stampOf(made.file);
    if (source.isNull()) return made;
    const QImage scaled = source.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(edge, edge, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.drawImage((edge - scaled.width()) / 2, (edge - scaled.height()) / 2, scaled);
    p.end();
    made.picture = dressing ? dressing->make(square) : std::move(square);
    return made;
}

IconImages::Made IconImages::finish(Job& job) {
    if (job.claim()) {
        job.run();
    } else {
        std::unique_lock<std::mutex> hold(job.lock);
        job.finished.wait(hold, [&job] { return job.state == Job::done; });
    }
    return std::move(job.made);
}

bool IconImages::prefetch(const std::string& path, int edge, const Dressing* dressing) {
    if (edge <= 0) return false;
    const QString key = keyOf(path, edge, dressing);
    const auto image = IconCache::shared().icon(path);
    if (auto it = jobs_.find(key); it != jobs_.end()) {
        const std::shared_ptr<Job> job = *it;
        if (job->from == image && job->state != Job::done) return true;
        jobs_.erase(it);
        if (job->from == image) {
            // Made: kept now, within the budget, like any icon asked for (one
            // this thread must make waits for a paint to ask for it).
            if (!job->made.again) keep(key, image, finish(*job), edge, dressing);
            return false;
        }
    }
    if (Kept* kept = icons_.object(key); kept && stillCurrent(*kept, image)) return false;
    // Set up here, on the main thread, before any worker looks at a theme.
    useDesktopIconTheme();
    auto job = std::make_shared<Job>();
    job->path = path;
    job->from = image;
    job->edge = edge;
    if (dressing) job->dressing = *dressing;
    // Made pictures nobody asked for are dropped past a few pages' worth.
    if (static_cast<std::size_t>(jobs_.size()) >= maxPending)
        for (auto it = jobs_.begin(); it != jobs_.end();)
            it = (*it)->state == Job::done ? jobs_.erase(it) : std::next(it);
    jobs_.insert(key, job);
    static AheadQueue queue;
    const std::lock_guard<std::mutex> hold(queue.lock);
    queue.jobs.push_back(std::move(job));
    if (queue.draining) return true;
    queue.draining = true;
    QThreadPool::globalInstance()->start([] {
        // Second to the main thread and the display server while the window
        // is shown: a picture not made in time is made by the paint that needs it.
        const LowPriority low;
        for (;;) {
            std::shared_ptr<Job> next;
            {
                const std::lock_guard<std::mutex> hold(queue.lock);
                if (queue.jobs.empty()) {
                    queue.draining = false;
                    return;
                }
                next = std::move(queue.jobs.front());
                queue.jobs.pop_front();
            }
            // A job the main thread took meanwhile is skipped.
            if (next->claim()) next->run();
        }
    });
    return true;
}

QPixmap IconImages::icon(const std::string& path, int edge, const Dressing* dressing) {
    if (edge <= 0) return {};
    const QString key = keyOf(path, edge, dressing);
    const auto image = IconCache::shared().icon(path);
    if (Kept* kept = icons_.object(key)) {
        if (stillCurrent(*kept, image)) return kept->pixmap;
        icons_.remove(key);
    }

    std::optional<Made> made;
    if (auto it = jobs_.find(key); it != jobs_.end()) {
        const std::shared_ptr<Job> job = *it;
        jobs_.erase(it);
        if (job->from == image) made = finish(*job);
    }
    if (!made || made->again) made = make(path, image, edge, dressing);
    return keep(key, image, std::move(*made), edge, dressing);
}

QPixmap IconImages::iconIfReady(const std::string& path, int edge, const Dressing* dressing, bool& pending) {
    pending = false;
    if (firstShowing_ && edge > 0) {
        if (auto it = jobs_.find(keyOf(path, edge, dressing));
            it != jobs_.end() && (*it)->state != Job::done && (*it)->from == IconCache::shared().icon(path)) {
            pending = true;
            return {};
        }
    }
    return icon(path, edge, dressing);
}

QPixmap IconImages::keep(const QString& key, const std::shared_ptr<const IconImage>& image, Made made, int edge,
                         const Dressing* dressing) {
    QPixmap pixmap = made.picture.isNull() ? QPixmap() : QPixmap::fromImage(std::move(made.picture));
    // The generic icon and its dressings are shared by every entry using them:
    // they count for little in the budget.
    const bool shared = pixmap.isNull();
    if (shared) {
        if (!dressing) {
            pixmap = genericIcon(edge);
        } else if (QPixmap& dressed = genericDressed_[qint64(edge) << 32 | dressing->id]; !dressed.isNull()) {
            pixmap = dressed;
        } else {
            pixmap = dressed = QPixmap::fromImage(dressing->make(genericIcon(edge).toImage()));
        }
    }

    if (static_cast<std::size_t>(icons_.size()) >= maxEntries) icons_.clear();
    const qsizetype kb =
        shared ? 1 : std::max<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4 / 1024);
    icons_.insert(key, new Kept{pixmap, image, std::move(made.file), made.stamp, showing_}, kb);
    return pixmap;
}

QPixmap IconImages::genericIcon(int edge) {
    if (edge <= 0) return {};
    if (auto it = generic_.find(edge); it != generic_.end()) return it->second;

    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The proportions of a desktop application icon: a little margin, then a
    // rounded square in a neutral grey that reads on a dark background.
    const double margin = edge * 0.06;
    const QRectF body(margin, margin, edge - 2 * margin, edge - 2 * margin);
    const double radius = body.width() * 0.225;
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(142, 142, 147));
    fill.setColorAt(1, QColor(99, 99, 102));
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(255, 255, 255, 60), std::max(1.0, edge / 128.0)));
    p.drawPath(shape);
    symbols::draw(p, body, "app", body.width() * 0.58, QColor(255, 255, 255, 230));
    p.end();

    QPixmap pixmap = QPixmap::fromImage(image);
    if (generic_.size() >= maxEntries) generic_.clear();
    generic_.emplace(edge, pixmap);
    return pixmap;
}

void IconImages::keepAtLeast(std::size_t bytes) {
    const auto kb = static_cast<qsizetype>(bytes / 1024);
    if (icons_.maxCost() < kb) icons_.setMaxCost(kb);
}

void IconImages::clear() {
    // Work under way is left to finish; its result is not taken.
    jobs_.clear();
    icons_.clear();
    generic_.clear();
    genericDressed_.clear();
}
