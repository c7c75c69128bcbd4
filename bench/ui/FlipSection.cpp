// The interface probe: page flips, their frame paints and the pieces of a frame.
#include "Fixture.h"

namespace ui_bench {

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


void sectionFlip(int runs, bool framesOnly) {
    const QSize size(2560, 1440);
    Home home(1000);
    Launcher l(home);
    LauncherStore& store = *l.store;
    auto window = launcherAtRest(l, size);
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
        store.showPage(target);
        // The views' own queued pass starts the slide. (A second pass while
        // the strip moves would end the slide at once: see the README.)
        pumpUntil([&] { return l.animator.isRunning(strip, Channel::pageOffset); }, 1000);
        syncMs.push_back(msSince(t0));
        if (std::getenv("UIBENCH_TRACE")) std::fprintf(stderr, "flip to %d: start %.2f ms running %d\n", target, syncMs.back(), (int)l.animator.isRunning(strip, Channel::pageOffset));
        frames.push_back(paintFrame(window.get(), image));
        cpu[&frames].push_back(lastPaintCpuMs);
        while (l.animator.isRunning(strip, Channel::pageOffset)) {
            const double x = strip->x();
            pumpUntil([&] { return strip->x() != x || !l.animator.isRunning(strip, Channel::pageOffset); }, 1000);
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
    store.showPage(store.page() + 1);
    pumpUntil([&] { return l.animator.isRunning(strip, Channel::pageOffset); }, 1000);
    runLoopFor(100);
    store.toggleFavoriteBadge();
    store.toggleFavoriteBadge();
    runLoopFor(20);
    const bool slideSurvives = l.animator.isRunning(strip, Channel::pageOffset);
    l.animator.finishAll();

    // The same frame still, and without its parts, to see what a frame costs.
    store.movePage(-store.page());
    root->syncNow();
    l.animator.finishAll();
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
    framePieces(store.metrics(), image, l.iconImages.icon(store.items().front().appPath(), 128));
}

}  // namespace ui_bench
