// The interface probe: resident memory with every page painted.
#include "Fixture.h"
#include "views/icons/TilePictures.h"

namespace ui_bench {

// ---- resident memory ----

void sectionMemory() {
    const QSize size(1920, 1080);
    Home home(500);
    // The fixture already exists here but the launcher does not, so the fixture's memory is part
    // of this figure.
    const long before = rssKb();
    Launcher l(home);
    LauncherStore& store = *l.store;
    auto controller = std::make_unique<LauncherWindowController>(store, l.views(), l.platform.window());
    // Builds a picture for each grab, so the probe itself keeps no full-screen image that would
    // count as resident memory.
    l.platform.grab.plain = [size](QScreen*) { return fakeScreen(size); };
    LauncherWindow* window = controller->window();
    LauncherRootView* root = window->rootView();
    controller->show();
    window->cover(QRect(QPoint(0, 0), size));
    pumpUntil([&] { return store.visible(); });
    root->syncNow();
    l.animator.finishAll();
    QImage image = frameImage(size);
    const int pages = static_cast<int>(store.pageCount());
    for (int p = 0; p < pages; ++p) {
        // movePage takes a step relative to the current page: going from page 2 to page 3 passes
        // 1, and the first round returns to page 0 from wherever the store stands.
        store.movePage(p - store.page());
        root->syncNow();
        // Ends the slide at once, so the frame below shows the page at rest.
        l.animator.finishAll();
        paintFrame(window, image);
        QCoreApplication::processEvents();
    }
    image = QImage();  // the probe's own frame: not part of the launcher
    // The program gives freed pages back 0.3 s after the interface settles.
    runLoopFor(500);
    const long after = rssKb();
    const long anon = rssKb("RssAnon:"), file = rssKb("RssFile:");
    const ResidentParts parts = residentParts();
    const long inUse = heapInUseKb();
    // Counted before the cache is cleared below; the shadow estimate also uses this number.
    const std::size_t icons = l.iconImages.cachedCount();
    const int edge = static_cast<int>(std::lround(store.metrics().iconSize));
    // What the scaled icons hold: give the free heap back, then drop them and again.
    malloc_trim(0);
    const long trimmed = rssKb();
    // The heap was trimmed just before, so the drop measured next belongs to the icons. If
    // trimming takes 60 MB to 55 and clearing takes it to 40, the icons account for 15 MB, not 20.
    l.iconImages.clear();
    malloc_trim(0);
    const long withoutIcons = rssKb();
    std::printf("\nresident memory, 500 applications shown, every page (%d) painted once at %dx%d\n\n", pages,
                size.width(), size.height());
    std::printf("| what | figure |\n|---|---|\n");
    row("VmRSS, launcher shown and every page painted", fmt("%.1f MB", after / 1024.0));
    row("VmRSS of the same process before the store (Qt, fonts, fixture)", fmt("%.1f MB", before / 1024.0));
    row("RssAnon / RssFile", fmt("%.1f / %.1f MB", anon / 1024.0, file / 1024.0));
    row("main heap / other anonymous (worker arenas, large blocks, stacks) / shared / files", residentRow(parts));
    row("the allocator's blocks in use (every arena)", fmt("%.1f MB", inUse / 1024.0));
    row("label pictures kept", fmt("%lld", static_cast<long long>(tile_pictures::labelPictures().size())));
    row("icon pixmaps cached", fmt("%zu of %d × %d px", icons, edge, edge));
    row("VmRSS drop when the icon pixmaps are dropped", fmt("%.1f MB", (trimmed - withoutIcons) / 1024.0));
    // Computed, not measured: 4 bytes a pixel with 16 pixels added to each side length. For 500
    // icons of 96 px that is 500 × 112 × 112 × 4 bytes, or 23.9 MB.
    row("their shadows (one per icon, kept by the tiles' cache), by their size",
        fmt("%.1f MB", static_cast<double>(icons) * (edge + 16) * (edge + 16) * 4 / 1048576.0));
    std::fflush(stdout);
    controller.reset();
}

}  // namespace ui_bench
