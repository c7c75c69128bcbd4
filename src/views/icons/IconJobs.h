#pragma once
// Making an icon's picture (load, scale, dress), on the main thread or ahead
// on a worker, and the one list of pictures made ahead.
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "formats/base/Files.h"
#include "platform/Workspace.h"

class Workers;

// A picture made from a scaled icon. id (positive) tells dressings apart;
// make must give the same picture for the same icon, and may run on a worker thread.
struct IconDressing {
    int id = 1;
    std::function<QImage(const QImage& icon)> make;
};

// A made picture (null: the generic icon is drawn instead), the image file it
// was read from and that file's stamps.
struct MadeIcon {
    QImage picture;
    std::string file;
    std::optional<files::FileStamp> stamp;
    bool again = false;  // this thread could not make it: the main thread makes it
};

// The icon of the application at path from the platform's image, scaled with
// smooth interpolation to edge x edge pixels (aspect kept, centred) and
// dressed; any thread.
MadeIcon makeIconPicture(const std::string& path, const std::shared_ptr<const IconImage>& image, int edge,
                         const IconDressing* dressing);

// An icon being made ahead. Whoever moves it from queued to running makes
// it; the others wait for done.
struct IconJob {
    enum State { queued, running, done };
    std::string path;
    std::shared_ptr<const IconImage> from;
    int edge = 0;
    std::optional<IconDressing> dressing;
    std::atomic<int> state{queued};
    std::mutex lock;
    std::condition_variable finished;
    MadeIcon made;

    bool claim();
    void run();
    // Its picture: made here when no worker has begun it, else waited for.
    MadeIcon finish();
};

// The icons to make ahead, made one at a time in the order asked for (the
// page in view first) by one job of the workers at a time, at low priority.
// One worker leaves the other cores to the main thread and the display
// server while the window is shown. Added to from one thread.
class IconJobQueue {
public:
    explicit IconJobQueue(Workers& workers);
    // Jobs not begun are dropped; one under way ends on its own.
    ~IconJobQueue();
    IconJobQueue(const IconJobQueue&) = delete;
    IconJobQueue& operator=(const IconJobQueue&) = delete;

    void add(std::shared_ptr<IconJob> job);

private:
    struct List {
        std::mutex lock;
        std::deque<std::shared_ptr<IconJob>> jobs;
        bool draining = false;
    };
    static void drain(List& list);
    Workers& workers_;
    std::shared_ptr<List> list_ = std::make_shared<List>();  // shared with the draining job
};
