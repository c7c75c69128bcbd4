// What the window's frames draw: the backdrop stays put while the launcher
// zooms, labels follow their text and the pages next to the one in view are
// ready before their first frame.
#include <QBackingStore>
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
#include "views/icons/TilePictures.h"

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

// The screen's picture (the grab's memory, kept for the next grab) is only
// read: the material kept is its small blurred copy, and every frame draws it
// scaled up to what a blur at the screen's size gives.
TEST(Frames, TheBackdropIsASmallCopyDrawnOverTheScreenAndTheGrabIsOnlyRead) {
    std::vector<uchar> memory;  // the grab's memory, outlives the views reading it
    LauncherUi ui({"Alpha"});
    ui.show();
    const QSize size = ui.window()->size();
    const QImage screen = screenWithABlock(size);
    memory.resize(static_cast<std::size_t>(screen.sizeInBytes()));
    std::memcpy(memory.data(), screen.constBits(), memory.size());
    ui.root()->setBackdrop(QImage(memory.data(), size.width(), size.height(), screen.bytesPerLine(), QImage::Format_RGB32));

    const QImage first = frame(ui);
    EXPECT_EQ(std::memcmp(memory.data(), screen.constBits(), memory.size()), 0) << "nothing written to the grab";
    const QImage& material = ui.root()->background()->material();
    EXPECT_LE(material.width(), size.width() / 10 + 1);
    EXPECT_LE(material.height(), size.height() / 10 + 1);
    // Below the grid, where only the backdrop is drawn.
    const QRect bottom(0, size.height() - 8, size.width(), 8);
    EXPECT_LE(largestDifference(first, expectedMaterial(screen), bottom), 1);
    expectLaterFramesSettleOnTheBlur(ui, first);
}

// A start's backdrop can be a copy of the screen the server reduced four
// times: its material is as small as a full picture's and looks the same.
TEST(Frames, AReducedBackdropGivesTheMaterialOfTheFullPicture) {
    LauncherUi ui({"Alpha"});
    ui.show();
    const QSize size = ui.window()->size();
    const QImage screen = screenWithABlock(size);
    ui.root()->setBackdrop(screen);
    const QImage full = frame(ui);
    const QSize fullMaterial = ui.root()->background()->material().size();
    // As for a screen 3 pixels wider and taller than a multiple of 4: the server's copy leaves them out.
    QImage reduced = screen.scaled(size / 4 - QSize(1, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reduced.setDevicePixelRatio(0.25);
    ui.root()->setBackdrop(reduced);

    const QImage first = frame(ui);
    const QSize reducedMaterial = ui.root()->background()->material().size();
    EXPECT_LE(std::abs(reducedMaterial.width() - fullMaterial.width()), 1);
    EXPECT_LE(std::abs(reducedMaterial.height() - fullMaterial.height()), 1);
    const QRect bottom(0, size.height() - 8, size.width(), 8);
    EXPECT_LE(largestDifference(first, full, bottom), 12);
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

// A start makes the tiles of the page in view before its first frame and its
// neighbour's on the turns after it, each where a full pass puts it. A pass
// meanwhile (here a page flip) makes whatever is still missing at once.
TEST(Frames, AStartMakesThePageInViewFirstAndTheOtherPagesSoonAfter) {
    std::vector<std::string> names;
    for (int i = 0; i < 80; ++i) names.push_back("App " + std::to_string(100 + i));
    LauncherUi reference(names);
    reference.show();
    store_seed::page(reference.store(), 1);  // every page in sight: 0, 1 and 2
    reference.settle();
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
        const int inSight = flipSoon ? 80 : 70;  // the third page is no neighbour of the first
        turnUntil([&] { return counts(ui).first == inSight; });
        ui.settle();
        EXPECT_EQ(counts(ui), std::pair(inSight, inSight));
        if (!flipSoon) {
            EXPECT_EQ(ui.root()->tile(ui.key("App 170")), nullptr);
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

// Tiles exist for the pages in sight only: a far page's are let go once the
// strip is at rest elsewhere and made again, in their cells, when it comes
// back; a tile that moves between pages in sight keeps its identity.
TEST(Frames, FarPagesLetTheirTilesGoAndMakeThemAgainWhenShown) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("App " + std::to_string(100 + i));  // six pages
    LauncherUi ui(names);
    ui.store().setSortOrder(SortOrder::custom);
    ui.show();
    ui.settle();
    const std::vector<LaunchItem> items = ui.store().items();
    const std::string first = items[0].id(), onThird = items[2 * 35 + 4].id(), onFourth = items[3 * 35].id();
    ASSERT_NE(ui.root()->tile(first), nullptr);
    EXPECT_EQ(ui.root()->tile(onThird), nullptr) << "the third page is not in sight from the first";
    const QPointF firstCell = ui.root()->tile(first)->scenePos();

    for (int i = 0; i < 5; ++i) ui.key(Qt::Key_Right);  // to the last page, in one slide
    ui.settle(1);
    ASSERT_EQ(ui.store().page(), 5);
    EXPECT_EQ(ui.root()->tile(first), nullptr) << "the first page's tiles went once the slide ended";
    EXPECT_EQ(ui.root()->tile(onThird), nullptr);
    // The labels kept are three pages' and an eighth.
    EXPECT_LE(tile_pictures::labelPictures().size(), tile_pictures::threePagesOfLabels(35));
    TileBase* moving = ui.root()->tile(items[4 * 35].id());
    ASSERT_NE(moving, nullptr);

    // From the fifth page to the sixth: both in sight, the same tile.
    std::vector<LaunchItem> moved = items;
    std::rotate(moved.begin() + 4 * 35, moved.begin() + 4 * 35 + 1, moved.begin() + 5 * 35 + 1);
    store_seed::items(ui.store(), moved);
    ui.settle(1);
    EXPECT_EQ(ui.root()->tile(items[4 * 35].id()), moving);
    EXPECT_EQ(moving->parentItem(), ui.root()->pagesView()->pages()[5]);

    for (int i = 0; i < 5; ++i) ui.key(Qt::Key_Left);
    ui.settle(1);
    ASSERT_EQ(ui.store().page(), 0);
    // The second page's icons are being made ahead; a jump to the fifth leaves
    // them out of sight before they are drawn, and lets them go.
    IconImages& icons = ui.root()->environment().icons;
    icons.clear();
    ui.root()->pagesView()->schedulePrefetch();
    QCoreApplication::processEvents();
    ASSERT_GT(icons.pendingCount(), 0u);
    std::vector<std::string> secondPage;
    for (int i = 35; i < 2 * 35; ++i) {
        secondPage.push_back(items[static_cast<std::size_t>(i)].appPath());
        ASSERT_TRUE(icons.madeAheadFor(secondPage.back())) << i;
    }
    ui.store().showPage(4);
    ui.settle(1);
    for (const std::string& path : secondPage) EXPECT_FALSE(icons.madeAheadFor(path)) << path;
    ui.store().showPage(0);
    ui.settle(1);
    ASSERT_NE(ui.root()->tile(first), nullptr) << "made again when its page came back";
    EXPECT_EQ(ui.root()->tile(first)->scenePos(), firstCell);
    EXPECT_TRUE(ui.root()->tile(first)->isVisible());
    EXPECT_EQ(ui.root()->tile(onFourth), nullptr);
}

// Only what changed is drawn again, so what the window keeps after each
// change must be what a whole new frame draws: no item draws outside its
// bounding rectangle, none is left behind where it was.
TEST(Frames, WhatTheWindowKeepsAfterEachChangeIsAWholeFrame) {
    std::vector<std::string> names = appNames(80);
    names.push_back("An application whose name is far too long for its cell");
    LauncherUi ui(names);
    ui.show();
    ui.root()->setBackdrop(screenWithABlock(ui.window()->size()));
    ui.settle();
    QImage* kept = dynamic_cast<QImage*>(ui.window()->backingStore()->paintDevice());
    ASSERT_NE(kept, nullptr) << "a raster backing store";
    ui.window()->viewport()->repaint();
    auto key = [&](Qt::Key k) { QTest::keyClick(ui.window()->windowHandle(), k); };
    const std::vector<LaunchItem> items = ui.store().items();
    // Everything but the search field: a rendered frame draws its caret a pixel longer than the window does.
    const QRect field = ui.window()->mapFromScene(ui.root()->searchField()->sceneBoundingRect()).boundingRect();
    // As the program runs: the views' own queued passes, animations brought to
    // their end, store timers due; no pass forced on the views.
    auto turn = [&](double seconds = 0) {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ui.f.scheduler.advance(i == 0 ? seconds : 0);
            ui.views.animator.finishAll();
        }
        QCoreApplication::processEvents();  // the last frame's paint
    };
    // How much of the window each paint draws.
    struct PaintedArea : QObject {
        qint64 area = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                const QRect r = static_cast<QPaintEvent*>(e)->region().boundingRect();
                area = std::max(area, qint64(r.width()) * r.height());
            }
            return false;
        }
    } painted;
    ui.window()->viewport()->installEventFilter(&painted);
    int partial = 0;
    auto check = [&](const char* what) {
        painted.area = 0;
        turn();
        partial += painted.area > 0 && painted.area < qint64(ui.window()->width()) * ui.window()->height();
        const QImage whole = frame(ui), shown = kept->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect all(QPoint(0, 0), whole.size());
        const QRect parts[] = {{0, 0, all.width(), field.top()},
                               {0, field.bottom() + 1, all.width(), all.height() - field.bottom() - 1},
                               {0, field.top(), field.left(), field.height()},
                               {field.right() + 1, field.top(), all.width() - field.right() - 1, field.height()}};
        for (const QRect& part : parts)
            if (part.isValid()) EXPECT_LE(largestDifference(shown, whole, part), 1) << what;
    };
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    check("the focus ring moved");
    ui.store().toggleSelection(items[3].id());
    ui.store().toggleSelection(items[9].id());
    check("two tiles selected");
    ui.store().beginDrag(items[3].id());
    turn();
    for (int target : {5, 20, 6}) {
        ui.store().hoverTile(items[static_cast<std::size_t>(target)].id(), DropZone::center);
        check("a merge target marked");
    }
    ui.store().endDrag();
    check("the drag ended");
    key(Qt::Key_Escape);
    ui.store().showPage(1);
    check("the next page");
    ui.store().showPage(2);
    check("the last page");
    ui.store().showPage(0);
    check("back to the first page");
    for (char c : std::string("app 1")) QTest::keyClick(ui.window()->windowHandle(), c);
    check("searching");
    key(Qt::Key_Escape);
    check("the search cleared");
    ui.store().setSortOrder(SortOrder::genre);
    check("the genre order, with genre lines");
    ui.store().setSortOrder(SortOrder::custom);
    AppFolder folder{Uuid::random(), "Tools", {items[1].appPath(), items[2].appPath()}};
    std::vector<LaunchItem> arranged(items.begin() + 3, items.end());
    arranged.insert(arranged.begin(), LaunchItem::folder(folder));
    store_seed::items(ui.store(), arranged);
    check("a folder made");
    ui.store().openFolder(folder.id);
    check("the folder open");
    ui.store().toggleSelection(items[2].id());
    check("a tile selected in the folder");
    ui.store().closeFolder();
    check("the folder closed");
    EXPECT_GE(partial, 4) << "hovers and highlights draw part of the window";
}
