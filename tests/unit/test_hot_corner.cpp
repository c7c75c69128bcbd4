// The hot corner: the corner's raw values and labels, the geometry of a
// corner on one or several screens (in the pointer's bottom-left
// coordinates), and the dwell and re-arming of the sampling, timed with the
// manual scheduler over a fake pointer and fake screens.
#include <gtest/gtest.h>

#include <functional>

#include "ManualScheduler.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "summoning/HotCorner.h"

namespace {

class FakePointerScreens : public PointerScreens {
public:
    ScreenPoint mouse;
    std::vector<ScreenRect> frames{{0, 0, 1440, 900}};
    mutable int pointerReads = 0;
    ScreenPoint pointer() const override {
        ++pointerReads;
        return mouse;
    }
    std::vector<ScreenRect> screens() const override { return frames; }
};

struct Watch {
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    FakePointerScreens system;
    int fired = 0;
    std::unique_ptr<HotCornerWatcher> watcher;

    explicit Watch(std::optional<DefaultsValue> stored = std::string("topLeft")) {
        if (stored) defaults.values["hotCorner"] = *stored;
        watcher = std::make_unique<HotCornerWatcher>(scheduler, defaults, system, [this] { ++fired; });
    }
    bool at(ScreenCorner corner, double x, double y) {
        watcher->corner = corner;
        return watcher->isInCorner({x, y});
    }
};

}  // namespace

TEST(ScreenCorner, RawValuesLabelsAndExactMatching) {
    const std::vector<std::tuple<ScreenCorner, std::string, std::string>> table{
        {ScreenCorner::off, "off", "使わない"},
        {ScreenCorner::topLeft, "topLeft", "左上"},
        {ScreenCorner::topRight, "topRight", "右上"},
        {ScreenCorner::bottomLeft, "bottomLeft", "左下"},
        {ScreenCorner::bottomRight, "bottomRight", "右下"},
    };
    ASSERT_EQ(screen_corner::allCases.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& [corner, raw, label] = table[i];
        EXPECT_EQ(screen_corner::allCases[i], corner) << "menu order at " << i;
        EXPECT_EQ(screen_corner::rawValue(corner), raw);
        EXPECT_EQ(screen_corner::label(corner), label);
        EXPECT_EQ(screen_corner::fromRawValue(raw), corner);
        EXPECT_EQ(std::hash<ScreenCorner>{}(corner), std::hash<std::string_view>{}(raw));
    }
    for (const char* other : {"", "TopLeft", "topleft", "topLeft ", "left", "OFF"})
        EXPECT_FALSE(screen_corner::fromRawValue(other).has_value()) << other;
}

TEST(HotCornerWatcher, ConstructionReadsTheStoredCornerAndWatchesOnlyWhenOneIsChosen) {
    const std::vector<std::pair<std::optional<DefaultsValue>, ScreenCorner>> table{
        {std::nullopt, ScreenCorner::off},
        {DefaultsValue(std::string("bottomRight")), ScreenCorner::bottomRight},
        {DefaultsValue(std::string("topLeft")), ScreenCorner::topLeft},
        {DefaultsValue(std::string("off")), ScreenCorner::off},
        {DefaultsValue(std::string("TopLeft")), ScreenCorner::off},
        {DefaultsValue(std::int64_t(1)), ScreenCorner::off},
        {DefaultsValue(true), ScreenCorner::off},
    };
    for (const auto& [stored, expected] : table) {
        Watch w(stored);
        SCOPED_TRACE(std::string(screen_corner::rawValue(expected)));
        EXPECT_EQ(w.watcher->corner, expected);
        const bool watching = expected != ScreenCorner::off;
        EXPECT_EQ(w.watcher->timerRunning(), watching);
        EXPECT_EQ(w.scheduler.pendingCount(), watching ? 1u : 0u);
        EXPECT_TRUE(w.watcher->armed());
        EXPECT_FALSE(w.watcher->enteredAt().has_value());
        // Off: nothing samples the pointer, however long.
        w.scheduler.advance(10);
        EXPECT_EQ(w.system.pointerReads > 0, watching);
        if (watching) {
            EXPECT_EQ(w.system.pointerReads, 200);
        }
    }
}

TEST(HotCornerWatcher, CornerRegionReachesThreePointsInAndOnePointPastTheFrame) {
    Watch w;
    // A screen away from the origin: minX 100, maxX 1380, minY 50, maxY 850.
    w.system.frames = {{100, 50, 1280, 800}};
    struct Case {
        ScreenCorner corner;
        double x, y;
        bool inside;
    };
    const std::vector<Case> table{
        {ScreenCorner::topLeft, 103, 847, true},      // minX + 3, maxY - 3
        {ScreenCorner::topLeft, 103.5, 847, false},   // minX + 3.5
        {ScreenCorner::topLeft, 103, 846.5, false},   // maxY - 3.5
        {ScreenCorner::topLeft, 100, 850, true},      // the very corner
        {ScreenCorner::topLeft, 99, 851, true},       // 1 point outside the frame on both sides
        {ScreenCorner::topLeft, 98.5, 850, false},    // 1.5 points outside
        {ScreenCorner::topLeft, 100, 851.5, false},
        {ScreenCorner::topRight, 1377, 847, true},    // maxX - 3
        {ScreenCorner::topRight, 1376.5, 847, false},
        {ScreenCorner::topRight, 1381, 851, true},
        {ScreenCorner::bottomLeft, 103, 53, true},    // minY + 3
        {ScreenCorner::bottomLeft, 103, 53.5, false},
        {ScreenCorner::bottomLeft, 99, 49, true},
        {ScreenCorner::bottomRight, 1377, 53, true},
        {ScreenCorner::bottomRight, 1381, 49, true},
        {ScreenCorner::bottomRight, 1381.5, 50, false},
        {ScreenCorner::bottomRight, 100, 50, false},  // another corner of the screen
        {ScreenCorner::off, 100, 850, false},
    };
    for (const Case& c : table)
        EXPECT_EQ(w.at(c.corner, c.x, c.y), c.inside)
            << screen_corner::rawValue(c.corner) << " (" << c.x << ", " << c.y << ")";

    w.system.frames.clear();
    EXPECT_FALSE(w.at(ScreenCorner::topLeft, 100, 850)) << "no screens: no corner";
}

TEST(HotCornerWatcher, EveryScreenHasItsOwnCornerIncludingOnesBetweenTwoScreens) {
    Watch w;
    // The primary 1440 x 900, and a taller screen to its right reaching higher:
    // the primary's top-right corner lies between the two.
    w.system.frames = {{0, 0, 1440, 900}, {1440, -100, 1920, 1200}};
    EXPECT_TRUE(w.at(ScreenCorner::topRight, 1438, 898)) << "the primary's top-right, beside the second screen";
    EXPECT_FALSE(w.at(ScreenCorner::topRight, 1436, 898));
    EXPECT_TRUE(w.at(ScreenCorner::topRight, 3358, 1098)) << "the second screen's own top-right";
    EXPECT_TRUE(w.at(ScreenCorner::topLeft, 1441, 1099)) << "the second screen's top-left";
    EXPECT_TRUE(w.at(ScreenCorner::topLeft, 1, 899));
    EXPECT_TRUE(w.at(ScreenCorner::bottomLeft, 1442, -98)) << "the second screen's bottom-left, below the primary";
    EXPECT_FALSE(w.at(ScreenCorner::topLeft, 1445, 899)) << "inside the second screen, not at a corner";
}

TEST(HotCornerWatcher, FiresOnTheFirstSampleAtLeastTheDwellAfterEnteringAndOncePerVisit) {
    Watch w;
    w.system.mouse = {0, 900};
    w.scheduler.advance(0.05);  // first sample inside
    EXPECT_EQ(w.watcher->enteredAt(), 0.05);
    w.scheduler.advance(0.05);
    w.scheduler.advance(0.05);  // 0.10 s after entering
    EXPECT_EQ(w.fired, 0);
    w.scheduler.advance(0.05);  // the third sample after entering: 0.15 s
    EXPECT_EQ(w.fired, 1);
    EXPECT_FALSE(w.watcher->armed());
    w.scheduler.advance(5);  // resting in the corner
    EXPECT_EQ(w.fired, 1);

    // Out and back between two samples: no sample saw it outside.
    w.system.mouse = {700, 400};
    w.system.mouse = {0, 900};
    w.scheduler.advance(1);
    EXPECT_EQ(w.fired, 1);

    // One sample outside re-arms; the next visit fires once more.
    w.system.mouse = {3.5, 900};
    w.scheduler.advance(0.05);
    EXPECT_TRUE(w.watcher->armed());
    EXPECT_FALSE(w.watcher->enteredAt().has_value());
    w.system.mouse = {3, 897};
    w.scheduler.advance(0.15);
    EXPECT_EQ(w.fired, 1);
    w.scheduler.advance(0.05);
    EXPECT_EQ(w.fired, 2);
}

TEST(HotCornerWatcher, DwellIsMeasuredFromTheFirstSampleInsideAndIsInclusive) {
    // Samples taken by hand at chosen moments (no timer: the watcher starts off).
    Watch w(std::nullopt);
    w.watcher->corner = ScreenCorner::bottomRight;
    w.system.mouse = {1440, 0};
    w.watcher->tick();
    w.scheduler.advance(0.1199);
    w.watcher->tick();
    EXPECT_EQ(w.fired, 0);
    w.scheduler.advance(0.0001);
    w.watcher->tick();
    EXPECT_EQ(w.fired, 1) << "exactly 0.12 s fires";

    // Moving within the corner keeps the dwell's start.
    Watch v(std::nullopt);
    v.watcher->corner = ScreenCorner::bottomRight;
    v.system.mouse = {1440, 0};
    v.watcher->tick();
    v.scheduler.advance(0.12);
    v.system.mouse = {1439, 1};
    v.watcher->tick();
    EXPECT_EQ(v.fired, 1);
}

TEST(HotCornerWatcher, StartStopsForOffAndRestartsCleanForAnotherCorner) {
    Watch w;
    w.system.mouse = {0, 900};
    w.scheduler.advance(0.2);
    ASSERT_EQ(w.fired, 1);

    w.watcher->corner = ScreenCorner::off;
    w.watcher->start();
    EXPECT_FALSE(w.watcher->timerRunning());
    EXPECT_EQ(w.scheduler.pendingCount(), 0u);
    const int reads = w.system.pointerReads;
    w.scheduler.advance(2);
    EXPECT_EQ(w.system.pointerReads, reads) << "off: nothing samples";

    // The same corner chosen again, pointer still resting there: armed afresh.
    w.watcher->corner = ScreenCorner::topLeft;
    w.watcher->start();
    EXPECT_TRUE(w.watcher->armed());
    EXPECT_FALSE(w.watcher->enteredAt().has_value());
    EXPECT_EQ(w.scheduler.pendingCount(), 1u);
    w.scheduler.advance(0.2);
    EXPECT_EQ(w.fired, 2);

    // start() while watching replaces the timer instead of adding one.
    w.watcher->start();
    w.watcher->start();
    EXPECT_EQ(w.scheduler.pendingCount(), 1u);

    // A changed corner is read by the next sample, but the state resets only at start().
    w.watcher->corner = ScreenCorner::bottomLeft;
    w.scheduler.advance(0.05);
    EXPECT_TRUE(w.watcher->armed()) << "the pointer is outside the bottom-left corner";

    w.watcher.reset();
    EXPECT_EQ(w.scheduler.pendingCount(), 0u) << "the timer ends with the watcher";
}
