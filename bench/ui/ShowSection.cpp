// The interface probe: show latency.
#include "Fixture.h"

namespace ui_bench {

// ---- show latency ----

void sectionShow(int runs) {
    const QSize size(1920, 1080);
    Home home(200);
    Launcher l(home);
    auto controller = std::make_unique<LauncherWindowController>(*l.store, l.views(), l.platform.window());
    const QImage screen = fakeScreen(size);
    // Each grab returns the one picture made above, so the cost of generating it stays out of the
    // show times.
    l.platform.grab.plain = [&screen](QScreen*) { return screen; };
    LauncherWindow* window = controller->window();
    LauncherRootView* root = window->rootView();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const bool screenFits = primary && primary->geometry().size() == size;
    if (!screenFits) std::printf("note: the offscreen screen is not %dx%d; toggle() lays out for its own size\n", size.width(), size.height());

    // Brings the launcher back to hidden between measurements. toggle() would otherwise hide a
    // window that is still shown. The extra 30 ms lets leftover posted work run before the next
    // clock starts.
    auto hideFully = [&] {
        controller->hide();
        pumpUntil([&] { return !window->isVisible(); });
        runLoopFor(30);
    };
    // Wall clock from toggle() to the end of the first paint holding the grid,
    // on the real event loop (posted work, the fade's first frame).
    auto wallShow = [&](bool cold) {
        // The caches are dropped before the clock starts, so only refilling them is timed.
        if (cold) dropIconCaches(l);
        // The watch has to exist before toggle(), so that a grid paint during the call itself is
        // noticed too.
        PaintWatch watch(window->viewport(), root);
        const auto t0 = Clock::now();
        controller->toggle();
        const double toggleMs = msSince(t0);
        if (!pumpUntil([&] { return watch.gridPainted; })) std::printf("note: no frame with the grid within 3 s\n");
        // Uses the moment the watch recorded, not the time now, so any delay until pumpUntil
        // notices the paint is left out. The toggle() time is contained in this total.
        const double total = std::chrono::duration<double, std::milli>(watch.gridPaintedAt - t0).count();
        if (std::getenv("UIBENCH_TRACE")) std::fprintf(stderr, "%s show: toggle %.2f ms, grid frame done %.2f ms\n", cold ? "cold" : "warm", toggleMs, total);
        // Lets the fade finish first, so hiding starts from a window at rest.
        pumpUntil([&] { return l.animator.runningCount() == 0; });
        hideFully();
        return std::pair(total, toggleMs);
    };
    // The same work without waiting for timers: toggle(), the posted work, the
    // fade brought to its end, one full frame painted.
    QImage image = frameImage(window->size().isValid() ? window->size() : size);
    // Keyed by the cold flag: true holds the cold runs, false the warm ones.
    std::map<bool, std::vector<double>> workCpu;
    auto workShow = [&](bool cold) {
        if (cold) dropIconCaches(l);
        const double c0 = processCpuMs();
        const auto t0 = Clock::now();
        controller->toggle();
        pumpUntil([&] { return l.store->visible(); });
        root->syncNow();
        // Takes the fade to its end after the sync, so the frame is painted in its final state and
        // no animation time enters the total.
        l.animator.finishAll();
        paintFrame(window, image);
        const double total = msSince(t0);
        workCpu[cold].push_back(processCpuMs() - c0);
        // Both clocks have been read by now, so hiding is not part of the result.
        hideFully();
        return total;
    };

    // First show of the process: nothing cached anywhere.
    const auto first = wallShow(true);
    std::vector<double> reloadMs, coldWall, warmWall, coldToggle, warmToggle, coldWork, warmWork;
    std::vector<double> reloadCpu;
    // The order within a round matters: each warm show relies on the cold show just before it to
    // have filled the icon caches. The medians are then taken over all the rounds.
    for (int i = 0; i < runs; ++i) {
        const double c0 = processCpuMs();
        auto t0 = Clock::now();
        // Timed alone because a show includes a reload; the rows below subtract this median to
        // leave the rest of the show.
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
    // The second figure is a difference of two medians, not a median of differences. A cold median
    // of 42.0 with a reload median of 10.0 prints "42.0 ms = reload + 32.0 ms".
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
        // Cold comes first on purpose: the warm pass reuses what the cold pass has just loaded.
        for (bool cold : {true, false}) {
            if (cold) dropIconCaches(l);
            const std::string tag = cold ? "cold " : "warm ";
            auto t = Clock::now();
            // The material is requested inside the timed step, so a blur put off until first use
            // is charged here and not to a later frame paint.
            root->setBackdrop(screen);
            (void)root->background()->material();
            parts[tag + "backdrop blur"].push_back(msSince(t));
            // The clock restarts for each step, so the figures are separate costs and not running
            // totals.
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
            l.store->setVisible(true);
            root->syncNow();
            l.animator.finishAll();
            parts[tag + "visible + sync"].push_back(msSince(t));
            parts[tag + "frame paint"].push_back(paintFrame(window, image));
            // Nothing changes between these two paints, so the gap between them shows what only
            // the first one had to prepare.
            parts[tag + "second frame paint"].push_back(paintFrame(window, image));
            t = Clock::now();
            // repaint() draws before it returns, which lets the call be timed directly; update()
            // would only queue the paint.
            window->repaint();
            parts[tag + "window repaint() (backing store, flush)"].push_back(msSince(t));
            // The fade's first step as the animator's first tick leaves it (16 ms into 0.18 s).
            const double step = Animator::progress(Animation::easeOut(0.18), 0.016);
            // The zoom shrinks from 1.06 to 1.0 as the fade advances: a step of 0.25 would give
            // 1.045. The frames below keep this scale and opacity until each is reset.
            root->setScale(lerp(1.06, 1.0, step));
            root->setOpacity(step);
            parts[tag + "frame paint at the fade's first step"].push_back(paintFrame(window, image));
            // The same without the top strip (a line edit and symbols drawn through the zoom).
            for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(root->searchField()), static_cast<QGraphicsItem*>(root->sortMenu()),
                                        static_cast<QGraphicsItem*>(root->favoritesToggle())})
                item->setVisible(false);
            parts[tag + "the same without the top strip"].push_back(paintFrame(window, image));
            // The top strip returns before the pages are hidden, so each variant leaves out one
            // part only and can be compared with the full fade frame.
            for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(root->searchField()), static_cast<QGraphicsItem*>(root->sortMenu()),
                                        static_cast<QGraphicsItem*>(root->favoritesToggle())})
                item->setVisible(true);
            root->pagesView()->setVisible(false);
            parts[tag + "the same without the pages"].push_back(paintFrame(window, image));
            root->pagesView()->setVisible(true);
            // Back to full size with the opacity still at the fade's step, which separates the
            // cost of translucency from that of the zoom.
            root->setScale(1.0);
            parts[tag + "frame paint, translucent only"].push_back(paintFrame(window, image));
            // Restores full opacity, or the next pass would paint its plain frames translucent.
            root->setOpacity(1.0);
            // Shown by hand, past the controller: taken away the same way.
            l.store->setVisible(false);
            // The window must be hidden before the next pass: show() on a visible window does
            // nothing, and that step would then time only the posted work.
            window->hide();
            l.store->prepareForHide();
            // Runs what hiding has queued now, so it is not charged to the first step of the next
            // pass.
            runLoopFor(30);
        }
    }
    std::printf("\nshow, step by step (medians, ms)\n\n| step | cold | warm |\n|---|---|---|\n");
    // Lists the steps in the order they run, which the map would sort by name. Each text must
    // match the one used when recording: the lookup with [] creates an empty list for an unknown
    // name instead of failing.
    for (const char* step : {"backdrop blur", "prepareForShow (reload)", "cover + syncNow", "window show + posted work",
                             "visible + sync", "frame paint", "second frame paint",
                             "window repaint() (backing store, flush)", "frame paint at the fade's first step",
                             "the same without the top strip", "the same without the pages",
                             "frame paint, translucent only"})
        std::printf("| %s | %.2f | %.2f |\n", step, median(parts[std::string("cold ") + step]),
                    median(parts[std::string("warm ") + step]));
    // Destroys the controller while the screen picture used by the grab lambda is still alive.
    controller.reset();
}

}  // namespace ui_bench
