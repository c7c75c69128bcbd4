// What the window's frames draw: the backdrop stays put while the launcher
// zooms, labels follow their text and the pages next to the one in view are
// ready before their first frame.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <functional>
#include <QPainter>
#include <cstring>
#include <vector>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "views/backdrop/Backdrop.h"
#include "views/icons/IconImages.h"

using namespace ui_test;

namespace {
QImage frame(LauncherUi& ui) {
    QImage image(ui.window()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ui.window()->render(&p);
    return image;
}

// The largest difference of a channel between an area of a and the same area of b, moved by shift.
int largestDifference(const QImage& a, const QImage& b, QRect area, QPoint shift = {}) {
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x + shift.x(), y + shift.y());
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}
// A screen picture: orange with a green block left of the centre.
QImage screenWithABlock(QSize size) {
    QImage screen(size, QImage::Format_RGB32);
    screen.fill(QColor(200, 100, 50));
    QPainter(&screen).fillRect(QRect(size.width() / 3, size.height() / 4, size.width() / 5, size.height() / 2), QColor(30, 200, 90));
    return screen;
}

// The material a screen picture should give: blurred and darkened by the material and the veil.
QImage expectedMaterial(const QImage& screen) {
    return backdrop::blurred(screen, 1 - 0.7 * 0.78).convertToFormat(QImage::Format_RGB32);
}

// A later frame draws what the first drew (within 1), and it is the blurred
// picture with its block, not a flat fill.
void expectLaterFramesSettleOnTheBlur(LauncherUi& ui, const QImage& first) {
    const QSize size = ui.window()->size();
    const QImage later = frame(ui);
    EXPECT_LE(largestDifference(first, later, QRect(QPoint(0, 0), size)), 1);
    EXPECT_GT(largestDifference(later, later, QRect(size.width() / 3 - 30, size.height() / 2, 60, 1), QPoint(20, 0)), 5)
        << "the frames show the blurred picture, not a flat fill";
}

// Turns the event loop until done() or 5 s have passed.
void turnUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace

TEST(Frames, TheBackdropStaysPutWhileTheLauncherZoomsAndCarriesTheVeil) {
    LauncherUi ui({"Alpha"});
    ui.show();
    const QSize size = ui.window()->size();
    // A screen with a colour edge a quarter of the way across, where a zoom about the centre moves things most.
    QImage screen(size, QImage::Format_RGB32);
    screen.fill(QColor(200, 100, 50));
    QPainter(&screen).fillRect(QRect(size.width() / 4, 0, size.width(), size.height()), QColor(40, 60, 200));
    ui.root()->setBackdrop(screen);

    const QImage still = frame(ui);
    // Far from the edge: the screen blurred, darkened by the material (0.3) and the veil (0.22).
    const QColor corner = still.pixelColor(3, size.height() - 3);
    EXPECT_NEAR(corner.red(), 200 * 0.7 * 0.78, 3);
    EXPECT_NEAR(corner.green(), 100 * 0.7 * 0.78, 3);
    EXPECT_NEAR(corner.blue(), 50 * 0.7 * 0.78, 3);
    EXPECT_EQ(corner.alpha(), 255);

    ui.root()->setScale(1.06);
    const QImage zoomed = frame(ui);
    const QRect acrossTheEdge(size.width() / 4 - 40, size.height() - 6, 80, 4);
    EXPECT_GT(largestDifference(still, still, acrossTheEdge, QPoint(8, 0)), 5)
        << "the blurred edge is a gradient a shift would show";
    EXPECT_LE(largestDifference(still, zoomed, acrossTheEdge), 1);
    ui.root()->setScale(1.0);
}

// The first picture after a start lies in memory the process has not touched:
// its first frame draws the small blurred copy scaled, and the full-size
// picture made after it, in the grab's own memory, draws the same pixels.
TEST(Frames, TheFirstBackdropIsDrawnFromItsSmallCopyAndSettlesOnTheSamePixels) {
    std::vector<uchar> memory;  // the grab's memory, outlives the views reading it
    LauncherUi ui({"Alpha"});
    ui.show();
    const QSize size = ui.window()->size();
    const QImage screen = screenWithABlock(size);
    memory.resize(static_cast<std::size_t>(screen.sizeInBytes()));
    std::memcpy(memory.data(), screen.constBits(), memory.size());
    ui.root()->setBackdrop(QImage(memory.data(), size.width(), size.height(), screen.bytesPerLine(), QImage::Format_RGB32),
                           {}, true);

    const QImage first = frame(ui);
    EXPECT_EQ(std::memcmp(memory.data(), screen.constBits(), memory.size()), 0)
        << "the first frame made no full-size picture: it drew the small copy";
    const QImage& material = ui.root()->background()->material();
    ASSERT_EQ(material.size(), size);
    EXPECT_EQ(material.constBits(), memory.data()) << "made in the grab's own memory";
    EXPECT_EQ(material, expectedMaterial(screen));
    expectLaterFramesSettleOnTheBlur(ui, first);
}

// A start's backdrop can be a copy of the screen the server reduced four
// times: its material is made at the screen's size in memory of its own, and
// looks like the material of the full picture.
TEST(Frames, AReducedFirstBackdropGivesAMaterialOfTheScreensSize) {
    LauncherUi ui({"Alpha"});
    ui.show();
    const QSize size = ui.window()->size();
    const QImage screen = screenWithABlock(size);
    // As for a screen 3 pixels wider and taller than a multiple of 4: the server's copy leaves them out.
    QImage reduced = screen.scaled(size / 4 - QSize(1, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reduced.setDevicePixelRatio(0.25);
    ui.root()->setBackdrop(reduced, size, true);

    const QImage first = frame(ui);
    const QImage& material = ui.root()->background()->material();
    ASSERT_EQ(material.size(), size);
    EXPECT_EQ(material.devicePixelRatio(), 1);
    EXPECT_LE(largestDifference(material, expectedMaterial(screen), QRect(QPoint(0, 0), size)), 12);
    expectLaterFramesSettleOnTheBlur(ui, first);
}

// Without a compositing manager the window is opaque: its backdrop is drawn
// whole from the first frame and only what lies on it fades. By default it
// fades with the rest, leaving the window clear at opacity 0.
TEST(Frames, TheBackdropFadesWithTheLauncherOnlyWhenTheWindowIsTranslucent) {
    LauncherUi ui({"Alpha"});
    ui.show();
    const QSize size = ui.window()->size();
    QImage screen(size, QImage::Format_RGB32);
    screen.fill(QColor(200, 100, 50));
    ui.root()->setBackdrop(screen);
    const QPoint corner(3, size.height() - 3);
    const double opacity = ui.root()->opacity();

    ui.root()->setOpacity(0);
    EXPECT_EQ(frame(ui).pixelColor(corner).alpha(), 0) << "a translucent window shows nothing at opacity 0";
    ui.root()->background()->setFadesWithLauncher(false);
    const QColor whole = frame(ui).pixelColor(corner);
    EXPECT_EQ(whole.alpha(), 255);
    EXPECT_NEAR(whole.red(), 200 * 0.7 * 0.78, 3);
    EXPECT_NEAR(whole.blue(), 50 * 0.7 * 0.78, 3);
    ui.root()->setOpacity(opacity);
}

TEST(Frames, ALabelIsRedrawnWhenItsTextChanges) {
    LauncherUi ui({"Alpha", "Beta", "Gamma"});
    const Uuid id = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{
        LaunchItem::folder(AppFolder{id, "Tools", {ui.path("Alpha"), ui.path("Beta")}}), LaunchItem::app(ui.path("Gamma"))});
    ui.show();
    auto* tile = dynamic_cast<TileView*>(ui.root()->tile(itemkey::forFolder(id)));
    ASSERT_NE(tile, nullptr);
    const QRect label = tile->mapRectToScene(ui.root()->layout().labelRect(tile->labelWidth())).toAlignedRect();

    const QImage tools = frame(ui);
    ui.store().renameFolder(id, "Games");
    ui.settle();
    const QImage games = frame(ui);
    EXPECT_GT(largestDifference(tools, games, label), 100);
    ui.store().renameFolder(id, "Tools");
    ui.settle();
    EXPECT_LE(largestDifference(tools, frame(ui), label), 1);
}

TEST(Frames, TheGenreLineComesAndGoesWithTheGenreOrder) {
    LauncherUi ui({"Alpha", "Beta"});
    ui.show();
    auto* tile = dynamic_cast<TileView*>(ui.root()->tile(ui.key("Alpha")));
    ASSERT_NE(tile, nullptr);
    const GridMetrics& m = ui.root()->layout().metrics();
    const QRectF label = ui.root()->layout().labelRect(tile->labelWidth());
    const QRect under = tile->mapRectToScene(QRectF(label.left(), label.top() + 1.35 * m.labelSize + 2, label.width(),
                                                    m.labelLineHeight() - 4))
                            .toAlignedRect();
    const QImage custom = frame(ui);
    ui.store().setSortOrder(SortOrder::genre);
    ui.settle();
    EXPECT_GT(largestDifference(custom, frame(ui), under), 60) << "the genre's name under the label";
    ui.store().setSortOrder(SortOrder::custom);
    ui.settle();
    EXPECT_LE(largestDifference(custom, frame(ui), under), 1);
}

TEST(Frames, PassesWithoutChangesLeaveATilesAnimationAlone) {
    LauncherUi ui({"Alpha", "Beta"});
    const Uuid gapId = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("Alpha")), LaunchItem::gap(gapId),
                                               LaunchItem::app(ui.path("Beta"))});
    ui.show();
    auto* gap = dynamic_cast<GapTile*>(ui.root()->tile(itemkey::forGap(gapId)));
    ASSERT_NE(gap, nullptr);
    ui.store().withAnimation(Animation::easeOut(0.3), [&] { ui.store().beginDrag(ui.key("Alpha")); });
    ui.root()->syncNow();
    const double first = gap->outlineOpacity();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1);
    for (int i = 0; i < 10; ++i) {
        // A drag's mouse moves over another tile announce the drag's state again.
        ui.store().hoverTile(ui.key("Beta"), DropZone::center);
        ui.store().leaveTile(ui.key("Beta"));
        ui.root()->syncNow();
    }
    EXPECT_DOUBLE_EQ(gap->outlineOpacity(), first);
}

// A start makes the tiles of the page in view before its first frame and the
// other pages' on the turns after it, each where a full pass puts it. A pass
// meanwhile (here a page flip) makes whatever is still missing at once.
TEST(Frames, AStartMakesThePageInViewFirstAndTheOtherPagesSoonAfter) {
    std::vector<std::string> names;
    for (int i = 0; i < 80; ++i) names.push_back("App " + std::to_string(100 + i));
    LauncherUi reference(names);
    reference.show();
    auto counts = [&](LauncherUi& ui) {
        int made = 0, placedAsInAFullPass = 0;
        for (const std::string& name : names)
            if (TileBase* tile = ui.root()->tile(ui.key(name))) {
                ++made;
                TileBase* full = reference.root()->tile(reference.key(name));
                if (full && tile->pos() == full->pos() && tile->isVisible()) ++placedAsInAFullPass;
            }
        return std::pair{made, placedAsInAFullPass};
    };
    ASSERT_EQ(counts(reference), std::pair(80, 80));

    for (const bool flipSoon : {false, true}) {
        SCOPED_TRACE(flipSoon ? "flipped before the other pages were made" : "left to the idle turns");
        LauncherUi ui(names);
        // As at a start: the window is made before the applications are known.
        const std::vector<LaunchItem> items = ui.store().items();
        store_seed::items(ui.store(), std::vector<LaunchItem>{});
        ui.root()->syncNow();
        ASSERT_EQ(counts(ui).first, 0);
        ui.root()->pagesView()->makeOtherPagesLater();
        store_seed::items(ui.store(), items);
        ui.controller->show();
        EXPECT_EQ(counts(ui), std::pair(35, 35)) << "only the page in view before the first frame";
        EXPECT_EQ(ui.root()->tile(ui.key("App 135")), nullptr);
        if (flipSoon) {
            store_seed::page(ui.store(), 1);
            ui.root()->syncNow();
            EXPECT_EQ(counts(ui).first, 80);
        }
        turnUntil([&] { return counts(ui).first == 80; });
        ui.settle();
        if (flipSoon) {
            EXPECT_EQ(counts(ui).first, 80);
        } else {
            EXPECT_EQ(counts(ui), std::pair(80, 80));
        }
    }
}

TEST(Frames, TheNextPageIsReadyBeforeItsFirstFrame) {
    std::vector<std::string> names;
    for (int i = 0; i < 80; ++i) names.push_back("App " + std::to_string(100 + i));
    LauncherUi ui(names);
    ui.views.icons.clear();
    ui.show();
    // Nothing painted yet; the event loop's idle turns make the pictures of pages 0 and 1.
    // Icons are made on a worker thread: wait by the clock, not by turns of the loop.
    turnUntil([&] { return ui.views.icons.cachedCount() >= 70; });
    EXPECT_EQ(ui.views.icons.cachedCount(), 70u) << "the 35 icons of the page in view and of the next";
    store_seed::page(ui.store(), 1);
    ui.settle();
    turnUntil([&] { return ui.views.icons.cachedCount() >= 80; });
    EXPECT_EQ(ui.views.icons.cachedCount(), 80u) << "and the third page's ten once page 1 is in view";
}
