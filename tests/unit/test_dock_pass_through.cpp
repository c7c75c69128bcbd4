// Dock pass-through: when an application drag lets the panel's mouse events
// through to the Dock and when it takes them back, over a fake window list,
// fake screens and a fake pointer.
#include <gtest/gtest.h>

#include "DragTestSupport.h"
#include "FakeDockSystem.h"
#include "summoning/DockPassThrough.h"

using namespace drag_test;
using namespace dock_test;

namespace {

// A 1440 x 900 primary screen with the Dock's window along its bottom:
// (500, 0, 440, 50) in the pointer's coordinates.
const WindowInfo bottomDock = windowRecord("Dock", 500, 850, 440, 50);

struct DockFixture {
    Board b{{"A", "B", "F(C,D)", "_"}};
    FakeDockSystem dock;
    DockPassThrough pass{b.s, dock};

    void dragApp() { b.s.beginDrag(b.key("A")); }
    void tickAt(double x, double y) {
        dock.mouse = {x, y};
        pass.dockTick();
    }
    bool dragging() const { return b.s.dragging().has_value(); }
};

void expectRect(const ScreenRect& actual, const ScreenRect& expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.width, expected.width) << what;
    EXPECT_EQ(actual.height, expected.height) << what;
}

}  // namespace

TEST(DockPassThrough, OnlyAnApplicationDragPassesThroughAndOtherTicksReadOnlyThePointer) {
    for (const std::string kind : {"folder", "gap", "none", "app"}) {
        SCOPED_TRACE(kind);
        DockFixture t;
        t.dock.windows = std::vector<WindowInfo>{bottomDock};
        if (kind == "folder") t.b.s.beginDrag(t.b.key("F"));
        if (kind == "gap") t.b.s.beginDrag(t.b.keyAt(3));
        if (kind == "app") t.dragApp();

        t.tickAt(700, 10);  // over the Dock's window
        t.tickAt(700, 1);   // and at the screen's bottom edge
        EXPECT_EQ(t.dock.pointerReads, 2);
        if (kind == "app") {
            EXPECT_TRUE(t.pass.passingThrough());
            EXPECT_TRUE(t.dock.panelPassingThrough());
            EXPECT_EQ(t.dock.windowListReads, 2);
        } else {
            EXPECT_FALSE(t.pass.passingThrough());
            EXPECT_TRUE(t.dock.panelNormal());
            EXPECT_EQ(t.dock.windowListReads, 0) << "the window list is for application drags only";
        }
    }

    // A drag that stops being an application drag hands the panel back.
    DockFixture t;
    t.dock.buttonDown = true;
    t.dragApp();
    t.dock.windows = std::vector<WindowInfo>{bottomDock};
    t.tickAt(700, 10);
    ASSERT_TRUE(t.pass.passingThrough());
    t.b.s.endDrag();
    t.b.s.beginDrag(t.b.key("F"));
    t.tickAt(700, 10);
    EXPECT_FALSE(t.pass.passingThrough());
    EXPECT_TRUE(t.dock.panelNormal());
}

TEST(DockPassThrough, EdgeBandsFollowTheDocksOrientationWithStrictComparisons) {
    struct Case {
        const char* what;
        std::optional<std::string> orientation;  // nothing: the key is absent
        bool domainOpens;
        // The point at distance d from the Dock's edge, and one as close to another edge.
        std::function<ScreenPoint(double)> atDistance;
        ScreenPoint nearOtherEdge;
    };
    auto bottom = [](double d) { return ScreenPoint{700, d}; };
    const std::vector<Case> cases{
        {"absent", std::nullopt, true, bottom, {1, 450}},
        {"bottom", "bottom", true, bottom, {1439, 450}},
        {"unknown value", "top", true, bottom, {700, 899}},
        {"domain does not open", "left", false, bottom, {1, 450}},
        {"left", "left", true, [](double d) { return ScreenPoint{d, 450}; }, {700, 1}},
        {"right", "right", true, [](double d) { return ScreenPoint{1440 - d, 450}; }, {1, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockFixture t;
        if (c.orientation) t.dock.settings.values["orientation"] = *c.orientation;
        t.dock.settingsOpen = c.domainOpens;
        t.dock.buttonDown = true;  // the drag goes on throughout
        t.dragApp();

        const std::vector<std::pair<double, bool>> steps{
            {4, false},      // not closer than 4
            {3.5, true},     // closer than 4: enter
            {139.5, true},   // held within 140
            {140, false},    // not closer than 140: leave
            {100, false},    // entering again needs 4 points
        };
        for (auto [distance, passing] : steps) {
            const ScreenPoint p = c.atDistance(distance);
            t.tickAt(p.x, p.y);
            EXPECT_EQ(t.pass.passingThrough(), passing) << "at distance " << distance;
            EXPECT_EQ(passing ? t.dock.panelPassingThrough() : t.dock.panelNormal(), true) << "at distance " << distance;
        }
        t.tickAt(c.nearOtherEdge.x, c.nearOtherEdge.y);
        EXPECT_FALSE(t.pass.passingThrough()) << "another edge of the screen is not the Dock's";
        EXPECT_TRUE(t.dragging());
    }

    // Without a Dock on the system no edge is the Dock's.
    DockFixture t;
    t.dock.dockPresent = false;
    t.dragApp();
    t.tickAt(700, 0);
    EXPECT_FALSE(t.pass.passingThrough());
    EXPECT_FALSE(t.pass.isNearDockEdge({700, 0}, 140));
}

TEST(DockPassThrough, OnlyDockWindowsOfUsableSizeCount) {
    auto boundsWith = [](WindowInfoRecord bounds) {
        return WindowInfo{{window_info::ownerName, std::string("Dock")}, {window_info::bounds, std::move(bounds)}};
    };
    const WindowInfoRecord noHeight{{"X", 0.0}, {"Y", 0.0}, {"Width", 300.0}};
    const WindowInfoRecord textX{{"X", std::string("0")}, {"Y", 0.0}, {"Width", 300.0}, {"Height", 300.0}};
    const WindowInfoRecord extraKind{{"X", 0.0}, {"Y", 0.0}, {"Width", 300.0}, {"Height", 300.0}, {"Alpha", {}}};

    DockFixture t;
    // Primary 1440 x 900; a second screen of 1920 x 1200 to its right, tops aligned.
    t.dock.screenFrames = {{0, 0, 1440, 900}, {1440, -300, 1920, 1200}};
    t.dock.windows = std::vector<WindowInfo>{
        windowRecord("Finder", 0, 0, 300, 300),
        WindowInfo{{window_info::bounds, WindowInfoRecord{{"X", 0.0}, {"Y", 0.0}, {"Width", 300.0}, {"Height", 300.0}}}},
        WindowInfo{{window_info::ownerName, 42.0}, {window_info::bounds, WindowInfoRecord{{"X", 0.0}, {"Y", 0.0}, {"Width", 300.0}, {"Height", 300.0}}}},
        WindowInfo{{window_info::ownerName, std::string("Dock")}},
        WindowInfo{{window_info::ownerName, std::string("Dock")}, {window_info::bounds, std::string("{0, 0, 300, 300}")}},
        boundsWith(noHeight),
        boundsWith(textX),
        boundsWith(extraKind),
        windowRecord("Dock", 0, 0, 1440, 900),     // the primary screen's whole frame
        windowRecord("Dock", 0, 0, 1439, 899),     // within a point of it
        windowRecord("Dock", 1440, 0, 1920, 1200), // the second screen's whole frame
        windowRecord("Dock", 0, 0, 19.5, 300),
        windowRecord("Dock", 0, 0, 300, 19),
        windowRecord("Dock", 10, 20, 1439, 898),   // not quite a whole screen
        windowRecord("Dock", 30, 40, 20, 20),
        bottomDock,
    };
    const std::vector<ScreenRect> rects = t.pass.dockWindowRects();
    ASSERT_EQ(rects.size(), 3u);
    expectRect(rects[0], {10, 900 - 20 - 898, 1439, 898}, "nearly full-screen window");
    expectRect(rects[1], {30, 900 - 40 - 20, 20, 20}, "smallest window");
    expectRect(rects[2], {500, 0, 440, 50}, "bottom Dock");

    t.dock.windows = std::nullopt;
    EXPECT_TRUE(t.pass.dockWindowRects().empty()) << "no answer from the window server";
    t.dock.windows = std::vector<WindowInfo>{bottomDock};
    t.dock.screenFrames.clear();
    EXPECT_TRUE(t.pass.dockWindowRects().empty()) << "no screens";
    t.dragApp();
    t.tickAt(700, 1);
    EXPECT_FALSE(t.pass.passingThrough()) << "no screen contains the pointer";
}

TEST(DockPassThrough, DockOnASecondScreenOfAnotherHeightIsPlacedWithThePrimaryHeight) {
    DockFixture t;
    t.dock.screenFrames = {{0, 0, 1440, 900}, {1440, -300, 1920, 1200}};
    // The window server measures from the primary's top-left: the second
    // screen's bottom is at 1200 there, so its Dock's top is at 1140.
    t.dock.windows = std::vector<WindowInfo>{windowRecord("Dock", 2000, 1140, 500, 60)};
    const auto rects = t.pass.dockWindowRects();
    ASSERT_EQ(rects.size(), 1u);
    expectRect(rects[0], {2000, -300, 500, 60}, "Dock of the second screen");

    t.dock.buttonDown = true;
    t.dragApp();
    t.tickAt(2100, -290);  // over that Dock
    EXPECT_TRUE(t.pass.passingThrough());
    t.tickAt(2100, 100);  // above the Dock, 400 points from the second screen's bottom
    EXPECT_FALSE(t.pass.passingThrough());

    // Auto-hidden Dock: the edge band is measured from the bottom of the screen under the pointer.
    t.dock.windows = std::vector<WindowInfo>{};
    t.tickAt(2100, -296);
    EXPECT_FALSE(t.pass.passingThrough());
    t.tickAt(2100, -297);
    EXPECT_TRUE(t.pass.passingThrough());
    t.tickAt(3400, 0);  // outside every screen
    EXPECT_FALSE(t.pass.passingThrough());
}

TEST(DockPassThrough, LeavingWithTheButtonUpEndsTheDragButHidingNeverDoes) {
    for (bool buttonDown : {false, true}) {
        SCOPED_TRACE(buttonDown ? "button down" : "button up");
        DockFixture t;
        t.dock.windows = std::vector<WindowInfo>{bottomDock};
        t.dock.buttonDown = buttonDown;
        t.dragApp();
        t.tickAt(700, 30);
        ASSERT_TRUE(t.pass.passingThrough());
        t.tickAt(700, 120);  // off the Dock's window, but within the stay band
        EXPECT_TRUE(t.pass.passingThrough());
        EXPECT_TRUE(t.dragging()) << "still passing through: the drag is left alone";
        t.tickAt(700, 500);
        EXPECT_FALSE(t.pass.passingThrough());
        EXPECT_TRUE(t.dock.panelNormal());
        EXPECT_EQ(t.dragging(), buttonDown);
    }

    DockFixture t;
    t.dock.windows = std::vector<WindowInfo>{bottomDock};
    t.dragApp();
    t.tickAt(700, 30);
    ASSERT_TRUE(t.pass.passingThrough());
    t.pass.restore();  // the button is up, yet the drag stays
    EXPECT_FALSE(t.pass.passingThrough());
    EXPECT_TRUE(t.dock.panelNormal());
    EXPECT_TRUE(t.dragging());
}

TEST(DockPassThrough, DebugLineIsWrittenOnlyWhenAnApplicationDragChangesTheState) {
    DockFixture t;
    t.dock.windows = std::vector<WindowInfo>{bottomDock, windowRecord("Dock", 0.25, 100, 30.5, 800)};
    const Names lines = debugLines([&] {
        t.dragApp();
        t.tickAt(700, 10.5);   // enters over the Dock
        t.tickAt(700, 20);     // no change, no line
        t.tickAt(1440.0 / 3, 500);  // leaves; the button is up, so the drag ends
        t.dock.windows = std::vector<WindowInfo>{};
        t.dragApp();
        t.tickAt(700, 0.1);    // enters at the edge
        t.b.s.endDrag();
        t.tickAt(700, 0.1);    // leaves because the drag is gone: no line
    });
    const Names expected{
        "beginDrag " + t.b.key("A"),
        "dock passthrough true mouse=(700.0, 10.5) rects=[(500.0, 0.0, 440.0, 50.0), (0.25, 0.0, 30.5, 800.0)]",
        "dock passthrough false mouse=(480.0, 500.0) rects=[(500.0, 0.0, 440.0, 50.0), (0.25, 0.0, 30.5, 800.0)]",
        "endDrag",
        "beginDrag " + t.b.key("A"),
        "dock passthrough true mouse=(700.0, 0.1) rects=[]",
        "endDrag",  // the drag ended by the store
        "endDrag",  // and the pass-through's leaving ends it again
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(DockPassThrough::debugLine(false, {-0.5, 1e-7}, {{1234567.125, -3, 0, 2}}),
              "dock passthrough false mouse=(-0.5, 0.0000001) rects=[(1234567.125, -3.0, 0.0, 2.0)]");

    DockFixture quiet;
    quiet.dock.windows = std::vector<WindowInfo>{bottomDock};
    EXPECT_TRUE(debugLines(
                    [&] {
                        quiet.dragApp();
                        quiet.tickAt(700, 10);
                    },
                    nullptr)
                    .empty());
    EXPECT_TRUE(quiet.pass.passingThrough());
}
