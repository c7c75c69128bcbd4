/*
 * Answers requests for scaled icon pixmaps from a cost-bounded cache, filling it with pictures a
 * worker made ahead or with ones made on the calling thread. The pointer sourceImage() returns
 * acts as a version mark: a kept pixmap or a job counts only while it was made from that same
 * pointer. Results of either origin pass through keep(), which turns the image into a pixmap and
 * stores it. The maps have no lock, so calls belong on one thread; workers share only the IconJob
 * objects.
 */
#include "views/icons/IconImages.h"

#include <algorithm>

#include "model/IconCache.h"
#include "views/icons/GenericIcon.h"

IconImages::IconImages(IconCache& source, Workers& workers)
    : source_(source), sourceGeneration_(source.generation()), ahead_(workers) {}

void IconImages::newShowing(bool firstOfProcess) {
    ++showing_;
    firstShowing_ = firstOfProcess;
    // With false, only changed stamps of the theme folders give true, so an ordinary showing keeps
    // its pixmaps.
    if (icon_theme_lookup::refreshThemes(false)) clear();
}

std::shared_ptr<const IconImage> IconImages::sourceImage(const std::string& path) {
    if (source_.generation() != sourceGeneration_) {
        sourceGeneration_ = source_.generation();
        icon_theme_lookup::refreshThemes(true);
    }
    return source_.icon(path);
}

bool IconImages::stillCurrent(Kept& kept, const std::shared_ptr<const IconImage>& from) {
    // Compares pointers, not pictures: a new answer object from the source outdates the entry even
    // if it looks the same.
    if (kept.from != from) return false;
    if (kept.file.empty() || kept.checked == showing_) return true;
    kept.checked = showing_;
    return files::stampOf(kept.file) == kept.stamp;
}

QString IconImages::keyOf(const std::string& path, int edge, const Dressing* dressing) {
    // Edge 64 with dressing 2 gives "64/2", a newline, then the path. The newline ends the
    // numbers, so slashes in the path cannot be mistaken for a dressing.
    QString key = QString::number(edge);
    if (dressing) key += QLatin1Char('/') + QString::number(dressing->id);
    key += QLatin1Char('\n') + QString::fromStdString(path);
    return key;
}

bool IconImages::prefetch(const std::string& path, int edge, const Dressing* dressing) {
    if (edge <= 0) return false;
    const QString key = keyOf(path, edge, dressing);
    const auto image = sourceImage(path);
    if (auto it = jobs_.find(key); it != jobs_.end()) {
        // A copy of the pointer, because the erase below destroys the one in the map.
        const std::shared_ptr<IconJob> job = *it;
        if (job->from == image && job->state != IconJob::done) return true;
        jobs_.erase(it);
        if (job->from == image) {
            // Made: kept now, within the budget, like any icon asked for (one
            // this thread must make waits for a paint to ask for it).
            if (!job->made.again) keep(key, image, job->finish(), edge, dressing);
            return false;
        }
    }
    if (Kept* kept = icons_.object(key); kept && stillCurrent(*kept, image)) return false;
    // Set up here, on the main thread, before any worker looks at a theme.
    useDesktopIconTheme();
    auto job = std::make_shared<IconJob>();
    job->path = path;
    job->from = image;
    job->edge = edge;
    // Copied, since the worker may run after the caller's dressing is gone.
    if (dressing) job->dressing = *dressing;
    // Made pictures nobody asked for are dropped past a few pages' worth.
    if (static_cast<std::size_t>(jobs_.size()) >= maxPending)
        for (auto it = jobs_.begin(); it != jobs_.end();)
            it = (*it)->state == IconJob::done ? jobs_.erase(it) : std::next(it);
    jobs_.insert(key, job);
    ahead_.add(std::move(job));
    return true;
}

void IconImages::letGoMadeAhead(const std::function<bool(const std::string& path)>& keep) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        IconJob& job = **it;
        if (keep(job.path)) {
            ++it;
            continue;
        }
        // Claimed here, a job not begun is never made: the workers skip it.
        (void)job.claim();
        // A worker busy with the job holds its own reference, so erasing it here is harmless.
        it = jobs_.erase(it);
    }
}

bool IconImages::madeAheadFor(const std::string& path) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const std::shared_ptr<IconJob>& job) { return job->path == path; });
}

QPixmap IconImages::icon(const std::string& path, int edge, const Dressing* dressing) {
    if (edge <= 0) return {};
    const QString key = keyOf(path, edge, dressing);
    const auto image = sourceImage(path);
    if (Kept* kept = icons_.object(key)) {
        if (stillCurrent(*kept, image)) return kept->pixmap;
        icons_.remove(key);
    }

    std::optional<MadeIcon> made;
    if (auto it = jobs_.find(key); it != jobs_.end()) {
        const std::shared_ptr<IconJob> job = *it;
        jobs_.erase(it);
        // A job made from an older answer is dropped without waiting for it.
        if (job->from == image) made = job->finish();
    }
    if (!made || made->again) made = makeIconPicture(path, image, edge, dressing);
    return keep(key, image, std::move(*made), edge, dressing);
}

QPixmap IconImages::iconIfReady(const std::string& path, int edge, const Dressing* dressing, bool& pending) {
    pending = false;
    if (firstShowing_ && edge > 0) {
        // The source is asked last, only for an unfinished job. One made from an outdated answer
        // falls through to icon(), which replaces it.
        if (auto it = jobs_.find(keyOf(path, edge, dressing));
            it != jobs_.end() && (*it)->state != IconJob::done && (*it)->from == sourceImage(path)) {
            pending = true;
            return {};
        }
    }
    return icon(path, edge, dressing);
}

QPixmap IconImages::keep(const QString& key, const std::shared_ptr<const IconImage>& image, MadeIcon made, int edge,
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
            // Fills the map's own slot through the reference; genericIcon() touches only the other
            // map, so the reference stays valid.
            pixmap = dressed = QPixmap::fromImage(dressing->make(genericIcon(edge).toImage()));
        }
    }

    if (static_cast<std::size_t>(icons_.size()) >= maxEntries) icons_.clear();
    // Four bytes a pixel, in kB: 64 x 64 costs 16, while 8 x 8 would round to 0 and is raised to
    // 1.
    const qsizetype kb =
        shared ? 1 : std::max<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4 / 1024);
    // QCache owns the entry and deletes it at once if its cost exceeds the whole budget, hence the
    // local pixmap is returned.
    icons_.insert(key, new Kept{pixmap, image, std::move(made.file), made.stamp, showing_}, kb);
    return pixmap;
}

QPixmap IconImages::genericIcon(int edge) {
    if (edge <= 0) return {};
    if (auto it = generic_.find(edge); it != generic_.end()) return it->second;
    QPixmap pixmap = drawGenericIcon(edge);
    if (generic_.size() >= maxEntries) generic_.clear();
    generic_.emplace(edge, pixmap);
    return pixmap;
}

void IconImages::keepAtLeast(std::size_t bytes) {
    // Rounds down to whole kB: 3000000 bytes become 2929.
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
