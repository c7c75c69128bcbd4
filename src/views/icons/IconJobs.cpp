#include "views/icons/IconJobs.h"

#include <QPainter>

#include "platform/LowPriority.h"
#include "platform/Workers.h"
#include "views/icons/IconFiles.h"
#include "views/icons/IconThemeLookup.h"

MadeIcon makeIconPicture(const std::string& path, const std::shared_ptr<const IconImage>& image, int edge,
                         const IconDressing* dressing) {
    MadeIcon made;
    QImage source;
    if (const auto* fileImage = dynamic_cast<const IconFileImage*>(image.get()); fileImage && !fileImage->file.empty()) {
        made.file = fileImage->file;
        source = icon_files::load(made.file, path);
    } else if (const auto* themed = dynamic_cast<const ThemeIconImage*>(image.get()); themed && !themed->icon.empty()) {
        if (themed->icon.front() == '/') made.file = themed->icon;
        source = icon_theme_lookup::themeIcon(themed->icon, edge, made.again);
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

bool IconJob::claim() {
    int expected = queued;
    return state.compare_exchange_strong(expected, running);
}

void IconJob::run() {
    made = makeIconPicture(path, from, edge, dressing ? &*dressing : nullptr);
    {
        const std::lock_guard<std::mutex> hold(lock);
        state = done;
    }
    finished.notify_all();
}

MadeIcon IconJob::finish() {
    if (claim()) {
        run();
    } else {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [this] { return state == done; });
    }
    return std::move(made);
}

IconJobQueue::IconJobQueue(Workers& workers) : workers_(workers) {}

IconJobQueue::~IconJobQueue() {
    const std::lock_guard<std::mutex> hold(list_->lock);
    list_->jobs.clear();
}

void IconJobQueue::add(std::shared_ptr<IconJob> job) {
    {
        const std::lock_guard<std::mutex> hold(list_->lock);
        list_->jobs.push_back(std::move(job));
        if (list_->draining) return;
        list_->draining = true;
    }
    workers_.start([list = list_] { drain(*list); });
}

void IconJobQueue::drain(List& list) {
    // Second to the main thread and the display server while the window is
    // shown: a picture not made in time is made by the paint that needs it.
    // The thread may be a shared one (Qt's pool): lowered only while this runs.
    const LowPriority low(LowPriority::Thread::shared);
    for (;;) {
        std::shared_ptr<IconJob> next;
        {
            const std::lock_guard<std::mutex> hold(list.lock);
            if (list.jobs.empty()) {
                list.draining = false;
                return;
            }
            next = std::move(list.jobs.front());
            list.jobs.pop_front();
        }
        // A job the main thread took meanwhile is skipped.
        if (next->claim()) next->run();
    }
}
