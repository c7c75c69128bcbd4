// The interface probe: dragging, its frames and hovers.
#include "Fixture.h"

namespace ui_bench {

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
    auto window = launcherAtRest(l, size);
    LauncherRootView* root = window->rootView();
    window->show();
    QWidget* viewport = window->viewport();
    FrameTimer frames(viewport);
    pumpUntil([&] { return frames.painted > 0; });
    runLoopFor(1500);  // the queued passes, and the pictures of the pages next to this one made ahead
    const GridMetrics m = store.metrics();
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
    pumpUntil([&] { return !l.animator.runningCount(); });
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
        pumpUntil([&] { return !l.animator.runningCount(); });  // the highlight's 0.15 s
        {
            const double c0 = processCpuMs();
            const auto t0 = Clock::now();
            moveTo(at + QPoint(1, 0));  // the same target: nothing changes
            viewport->repaint();
            still.push_back(msSince(t0));
            stillCpu.push_back(processCpuMs() - c0);
        }
    }
    const bool merged = store.mergeTarget().has_value();
    if (std::getenv("UIBENCH_TRACE"))
        for (std::size_t i = 0; i < hover.size(); ++i) std::fprintf(stderr, "hover %zu: %.2f ms (cpu %.2f), still %.2f ms\n", i, hover[i], hoverCpu[i], still[i]);

    // A reorder of a full page: the dragged tile moves from the first cell to
    // the last and back, every other tile of the page sliding one cell; every
    // frame of the spring as the window paints it.
    if (store.mergeTarget()) store.leaveTile(*store.mergeTarget());
    pumpUntil([&] { return !l.animator.runningCount(); });
    std::vector<double> reorder, reorderCpu;
    for (int i = 0; i < std::max(6, runs); ++i) {
        const auto page = store.pages().front();
        const std::string target = i % 2 == 0 ? page.back().id() : page.front().id();
        TileBase* probe = root->tile(page[10].id());
        store.hoverTile(target, DropZone::edge);
        pumpUntil([&] { return l.animator.isRunning(probe, Channel::position); }, 2000);
        while (l.animator.isRunning(probe, Channel::position)) {
            const int before = frames.painted;
            pumpUntil([&] { return frames.painted > before; }, 1000);
            reorder.push_back(frames.lastMs);
            reorderCpu.push_back(frames.lastCpuMs);
        }
        store.leaveTile(target);
    }
    store.endDrag();
    pumpUntil([&] { return !l.animator.runningCount(); });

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
        l.animator.finishAll();
        viewport->repaint();
    };
    const auto items = store.items();
    for (int i = 0; i < 50; ++i) oneDrag(i);
    malloc_trim(0);
    const long warm = rssKb();
    const auto t0 = Clock::now();
    for (int i = 50; i < 500; ++i) oneDrag(i);
    const double dragsMs = msSince(t0);
    malloc_trim(0);
    const long after = rssKb();
    const bool arranged = store.items() != items;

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

}  // namespace ui_bench
