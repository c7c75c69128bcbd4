// The interface probe: a showing after thousands of applications came or went
// while hidden, against a showing after no change, in the same process.
#include "Fixture.h"

namespace ui_bench {

void sectionChurn(int runs) {
    const QSize size(1920, 1080);
    const int total = 10000, moved = 5000;
    Home home(total);
    const fs::path apps = home.dir / "Applications", aside = home.dir / "aside";
    fs::create_directories(aside);
    std::vector<fs::path> bundles;
    for (const auto& e : fs::directory_iterator(apps)) bundles.push_back(e.path().filename());
    std::sort(bundles.begin(), bundles.end());
    bundles.resize(std::min<std::size_t>(bundles.size(), moved));
    Launcher l(home);
    auto controller = std::make_unique<LauncherWindowController>(*l.store, l.views(), l.platform.window());
    const QImage screen = fakeScreen(size);
    l.platform.grab.plain = [&screen](QScreen*) { return screen; };
    LauncherWindow* window = controller->window();
    LauncherRootView* root = window->rootView();
    // toggle() to the end of the first paint that holds the grid, then hidden again.
    auto show = [&] {
        PaintWatch watch(window->viewport(), root);
        const auto t0 = Clock::now();
        controller->toggle();
        pumpUntil([&] { return watch.gridPainted; }, 20000);
        const double ms = std::chrono::duration<double, std::milli>(watch.gridPaintedAt - t0).count();
        pumpUntil([&] { return l.animator.runningCount() == 0; });
        controller->hide();
        pumpUntil([&] { return !window->isVisible(); });
        runLoopFor(400);  // the fade, and the tiles made on idle turns
        return ms;
    };
    auto moveAll = [&](const fs::path& from, const fs::path& to) {
        for (const fs::path& b : bundles) fs::rename(from / b, to / b);
    };
    show();
    std::vector<double> same, removed, added;
    for (int i = 0; i < runs; ++i) {
        same.push_back(show());
        moveAll(apps, aside);
        removed.push_back(show());
        moveAll(aside, apps);
        added.push_back(show());
    }
    std::printf("\nshowing after %d of %d applications came or went while hidden, %dx%d, %d runs (medians)\n\n", moved,
                total, size.width(), size.height(), runs);
    std::printf("| what | figure |\n|---|---|\n");
    const double base = median(same);
    row("no change", fmt("%.1f ms", base));
    row("5,000 removed", fmt("%.1f ms, %.2f× no change", median(removed), median(removed) / base));
    row("5,000 added back", fmt("%.1f ms, %.2f× no change", median(added), median(added) / base));
    row("VmRSS at the end", fmt("%.1f MB", rssKb() / 1024.0));
    std::fflush(stdout);
    controller.reset();
}

}  // namespace ui_bench
