// The window controller's Dock timer: it samples while the launcher is shown
// and stops, restoring the panel, when it hides. And the panel's own switches
// on this system, where there is no Dock.
#include <QCursor>
#include <QScreen>

#include "FakeDockSystem.h"
#include "LauncherUi.h"

using namespace ui_test;
using namespace dock_test;

TEST(DockTimer, RunsWhileShownAndHidingRestoresThePanelWithoutEndingTheDrag) {
    LauncherUi ui({"Alpha", "Beta"});
    auto fake = std::make_unique<FakeDockSystem>();
    // The controller takes ownership below, so the test keeps a reference to go on steering and
    // reading the fake.
    FakeDockSystem& dock = *fake;
    ui.controller->setDockSystem(std::move(fake));
    dock.windows = std::vector<WindowInfo>{windowRecord("Dock", 500, 850, 440, 50)};
    // The pointer's y counts upwards from the bottom of the screen, so 10 is close to the lower
    // edge, and x 700 lies within the Dock's 500 to 940. That puts a dragged application over the
    // Dock.
    dock.mouse = {700, 10};

    ui.settle(0.2);
    EXPECT_EQ(dock.pointerReads, 0) << "no sampling while hidden";
    ui.show();
    EXPECT_TRUE(ui.controller->dockTimerRunning());
    // Showing may already have sampled, so the count is compared with this value and not with
    // zero. Time moves by the scheduler's advance(), which makes 0.05 s exactly one sample.
    const int before = dock.pointerReads;
    ui.f.scheduler.advance(0.05);
    EXPECT_EQ(dock.pointerReads, before + 1) << "one sample every 0.05 s";

    ui.store().beginDrag(ui.key("Alpha"));
    // The drag alone switches nothing here; the next sample sees it together with the pointer's
    // place.
    ui.f.scheduler.advance(0.05);
    EXPECT_TRUE(ui.controller->passingThrough());
    EXPECT_TRUE(dock.panelPassingThrough());

    ui.controller->hide();
    EXPECT_FALSE(ui.controller->dockTimerRunning());
    EXPECT_FALSE(ui.controller->passingThrough());
    EXPECT_TRUE(dock.panelNormal());
    EXPECT_TRUE(ui.store().dragging().has_value()) << "hiding restores the panel, the drag is the store's to end";
    const int afterHide = dock.pointerReads;
    // Half a second would be ten samples if the timer still ran.
    ui.settle(0.5);
    EXPECT_EQ(dock.pointerReads, afterHide);
}

TEST(DockTimer, WithoutADockAnApplicationDragNeverPassesThrough) {
    LauncherUi ui({"Alpha"});
    ui.show();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect frame = screen->geometry();
    ui.store().beginDrag(ui.key("Alpha"));
    // The bottom edge, where a Dock would usually be, the middle and the top; each place gets one
    // sample before the check.
    for (QPoint p : {frame.bottomLeft(), frame.center(), frame.topLeft()}) {
        QCursor::setPos(p);
        ui.f.scheduler.advance(0.05);
        EXPECT_FALSE(ui.controller->passingThrough());
    }
    // The native window's flags are read too, since they decide whether clicks reach the panel.
    EXPECT_TRUE(ui.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(ui.window()->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
}

TEST(DockTimer, QtPanelSwitchesAndCoordinates) {
    LauncherUi ui({"Alpha"});
    ui.show();
    // The loader's backend for this system.
    const std::unique_ptr<DockSystem> made = ui.platform.platform->makeDockSystem(*ui.window());
    DockSystem& system = *made;
    const QRect frame = QGuiApplication::primaryScreen()->geometry();

    // The pointer's coordinates grow upwards from the primary screen's bottom-left.
    QCursor::setPos(frame.topLeft() + QPoint(100, 50));
    const ScreenPoint p = system.pointer();
    // The offset is taken from the screen's own corner, so x is 100 wherever the screen lies. 50
    // points below the top is height minus 50 from the bottom: 750 on a screen 800 high.
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, frame.height() - 50);
    ASSERT_FALSE(system.screens().empty());
    const ScreenRect primary = system.screens().front();
    EXPECT_EQ(primary.x, 0);
    EXPECT_EQ(primary.y, 0);
    EXPECT_EQ(primary.width, frame.width());
    EXPECT_EQ(primary.height, frame.height());

    // Kept from before the switches: a recreated native window would be a different QWindow, which
    // the comparison below would show.
    QWindow* window = ui.window()->windowHandle();
    // The two switches map to separate flags: ignoring the mouse to WindowTransparentForInput, the
    // level to WindowStaysOnTopHint.
    system.setIgnoresMouseEvents(true);
    system.setLevel(DockSystem::PanelLevel::passThrough);
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(ui.panelShown()) << "switching must not recreate or hide the panel";
    EXPECT_EQ(ui.window()->windowHandle(), window);

    system.setIgnoresMouseEvents(false);
    system.setLevel(DockSystem::PanelLevel::normal);
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget holds flags of its own beside the native window's, and these must still ask for
    // staying on top after the round trip.
    EXPECT_TRUE(ui.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(ui.panelShown());
}
