// The interface probe: what the hidden launcher costs while idle.
#include "Fixture.h"

namespace ui_bench {

// ---- hidden and idle ----

struct EventCounter : QObject {
    // Keyed by receiver class plus parent class, so two timers of the same class under the same
    // kind of parent add up in one entry.
    std::map<std::string, int> timers;
    int events = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        ++events;
        if (e->type() == QEvent::Timer) {
            std::string name = o->metaObject()->className();
            if (o->parent()) name += std::string(" in ") + o->parent()->metaObject()->className();
            ++timers[name];
        }
        // False passes the event on to its receiver. Returning true would swallow it and stop the
        // very timers being counted.
        return false;
    }
};

// Runs the event loop for ms milliseconds and returns the CPU time used. The filter sits on the
// application object, so it sees events for the main thread's objects. Its own cost falls into the
// baseline and the measured run alike.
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
    // Has to run before the Launcher is constructed, or the launcher's timers would count as
    // baseline.
    const double bare = idleFor(seconds * 1000, bareEvents);

    Launcher l(home);
    auto controller = std::make_unique<LauncherWindowController>(*l.store, l.views(), l.platform.window());
    const QImage screen = fakeScreen(size);
    l.platform.grab.plain = [&screen](QScreen*) { return screen; };
    LauncherWindow* window = controller->window();
    controller->toggle();
    pumpUntil([&] { return l.store->visible(); });
    runLoopFor(500);  // the fade in ends, the search field takes the focus
    controller->toggle();
    runLoopFor(500);  // the 0.18 s fade out and the hide
    // Both states are read before the idle stretch, so the table shows how it began, not how it
    // ended.
    const bool hidden = !window->isVisible();
    const std::size_t running = l.animator.runningCount();
    const double used = idleFor(seconds * 1000, events);

    std::printf("\nhidden and idle, 200 applications, after show and hide, %d s of event loop\n\n", seconds);
    std::printf("| what | figure |\n|---|---|\n");
    row("CPU time (user + system) while hidden", fmt("%.1f ms", used));
    row("CPU time of the bare event loop before the launcher (baseline)", fmt("%.1f ms", bare));
    row("window hidden / animations running", fmt("%s / %zu", hidden ? "yes" : "NO", running));
    row("events delivered while hidden / baseline", fmt("%d / %d", events.events, bareEvents.events));
    printTimers(events);
    // The controller goes while the screen image, which the grab lambda holds by reference, still
    // exists.
    controller.reset();
}

}  // namespace ui_bench
