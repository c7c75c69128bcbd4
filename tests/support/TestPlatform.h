#pragma once
// The system the ui tests and the interface benchmarks run on: the platform
// loader's backends for the toolkit's platform (offscreen), with a screen
// grab whose answers the test gives.
#include <QImage>
#include <functional>
#include <memory>

#include "InlineWorkers.h"
#include "app/PlatformLoader.h"
#include "platform/ScreenGrab.h"
#include "platform/Workers.h"

namespace testing_support {

// `plain` answers the plain grab (none: the screen cannot be read, so no
// backdrop is grabbed); `shared` the faster one (none: the system has none).
struct FakeScreenGrab : ScreenGrab {
    std::function<QImage(QScreen*)> plain;
    std::function<Grabbing(QScreen*)> shared;

    bool readsScreen() const override { return bool(plain); }
    QImage grab(QScreen* screen) override { return plain ? plain(screen) : QImage(); }
    bool offersShared() const override { return bool(shared); }
    Grabbing startShared(QScreen* screen) override { return shared ? shared(screen) : nullptr; }
    Grabbing startReduced(QScreen*, int) override { return nullptr; }
    void prepareShared(QScreen*) override {}
};

struct TestPlatform {
    InlineWorkers workers;
    std::unique_ptr<Platform> platform = platform_loader::load(workers);
    FakeScreenGrab grab;

    WindowPlatform window() { return WindowPlatform{grab, *platform->windowHints, platform->makeDockSystem}; }
};

}  // namespace testing_support
