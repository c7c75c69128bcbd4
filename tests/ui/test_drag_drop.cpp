// Arranging by hand: drags started by pressing and moving on a real tile, and
// Qt's drag events delivered to the real window at places taken from the
// views' geometry. The platform's drag loop is the one seam: a script plays
// the pointer's path through it. The store and the layout file are checked.
#include <QDrag>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "StoreTestHelpers.h"
#include "store/GridGeometry.h"
#include "views/DragSource.h"

using namespace ui_test;
using store_test::readLayout;
using Names = std::vector<std::string>;

namespace {

// Qt's drag events as the platform delivers them to the launcher's window:
// an enter followed by a move, then moves, then a drop or a leave.
class DragDriver {
public:
    // Keeps the payload as a bare pointer, so the mime data must outlive the driver. In dragFrom
    // it belongs to the running QDrag; in the test of foreign drops it is a local of the test.
    DragDriver(LauncherUi& ui, const QMimeData* mime) : ui_(ui), mime_(mime) {}

    // Moves the drag to a point of the window; the action the window answers with.
    Qt::DropAction moveTo(QPoint at) {
        // A scroll-area widget gets its drag events through its viewport, so they are sent there,
        // in viewport coordinates. All three actions are offered, which leaves the choice to the
        // window.
        QWidget* viewport = ui_.window()->viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        Qt::DropAction answer = Qt::IgnoreAction;
        // One enter per stay: drop() and leave() clear the flag, so the next moveTo() enters
        // again, as a pointer coming back into the window would.
        if (!inside_) {
            QDragEnterEvent enter(at, actions, mime_, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &enter);
            inside_ = true;
        }
        QDragMoveEvent move(at, actions, mime_, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        // The answer comes from the move alone; whatever the enter event was told is not looked
        // at. A move nobody accepted counts as IgnoreAction, even if the event still carries a
        // proposed action.
        if (move.isAccepted()) answer = move.dropAction();
        ui_.settle();
        return answer;
    }
    // Goes through moveTo() first, so the window has seen the pointer at this very point before
    // the drop arrives, and an enter has been sent even if the script never moved.
    Qt::DropAction drop(QPoint at) {
        moveTo(at);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, mime_, Qt::LeftButton, {});
        QCoreApplication::sendEvent(ui_.window()->viewport(), &drop);
        inside_ = false;
        ui_.settle();
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // Sends no drop, so the store's drag is still open afterwards; it ends once the script
    // returns, or goes on if the script moves back in.
    void leave() {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(ui_.window()->viewport(), &leave);
        inside_ = false;
        ui_.settle();
    }

private:
    LauncherUi& ui_;
    const QMimeData* mime_;
    bool inside_ = false;
};

// The launcher fixture with pointer places and a scripted drag added. Places are computed from the
// geometry at the moment of the call, so a test that expects tiles to move takes the point
// beforehand and keeps it.
struct DragUi : LauncherUi {
    using LauncherUi::LauncherUi;

    // A point of a tile's cell, in window coordinates.
    QPoint inCell(const std::string& key, QPointF local) {
        TileBase* tile = root()->tile(key);
        if (!tile) {
            // A missing tile fails the test but does not stop it: the caller goes on with the
            // point (0, 0), so later failures may only be consequences of this one.
            ADD_FAILURE() << "no tile for " << key;
            return {};
        }
        return window()->mapFromScene(tile->mapToScene(local));
    }
    // In the tile's own coordinates, where the cell's top left is the origin; inCell() turns it
    // into a window point.
    QPointF iconCentre() { return toQt(geometry::iconCentre(store().metrics())); }
    // On the tile's rim: left of the icon, level with its centre.
    QPoint rimOf(const std::string& key) { return inCell(key, {4, iconCentre().y()}); }
    QPoint centreOfIcon(const std::string& key) { return inCell(key, iconCentre()); }
    // Cell index of the page in view, in window coordinates.
    QPoint pageCell(int index) {
        // The index counts within one page, not through the whole arrangement: with page 1 in
        // view, index 3 is position 35 + 3 = 38. The rectangle is mapped through the pages view
        // itself, not through a page that may be sliding, so the point is where the cell lies at
        // rest.
        const QRectF cell = root()->layout().pageCell(index);
        return window()->mapFromScene(root()->pagesView()->mapToScene(cell.center()));
    }

    // Presses on a tile and moves the pointer past the drag distance; the
    // script then plays the platform's drag loop with the real payload.
    void dragFrom(const std::string& key, const std::function<void(DragDriver&, QDrag&)>& script) {
        bool ran = false;
        // Replaces the platform's drag loop, which would block the test waiting for a real
        // pointer. The whole script runs inside this call, while the launcher is still in the
        // middle of starting its drag; code after the exec call runs only when the script has
        // returned.
        root()->drags().exec = [&](QDrag& drag) {
            ran = true;
            // Copied out here because the drag and its mime data are only sure to exist during the
            // loop, while the tests look at them after dragFrom() has returned.
            payloadText = drag.mimeData()->text().toStdString();
            payloadUrls = drag.mimeData()->urls();
            image = drag.pixmap();
            DragDriver driver(*this, drag.mimeData());
            script(driver, drag);
            // The same result whether the script dropped, left or did nothing. The tests judge by
            // the store and the layout file, so the launcher has to close its drag without relying
            // on this value.
            return Qt::MoveAction;
        };
        const QPoint from = centreOf(key);
        QTest::mousePress(window()->windowHandle(), Qt::LeftButton, {}, from);
        // Two pixels beyond Qt's threshold, so that the move counts as a drag and not as an
        // unsteady click. With a start distance of 10 the pointer moves 12 to the right.
        QTest::mouseMove(window()->windowHandle(), from + QPoint(QApplication::startDragDistance() + 2, 0));
        // Gives a drag that starts from a queued event the chance to run before the check below;
        // without a start the script was never played, and its expectations would be skipped in
        // silence.
        settle();
        EXPECT_TRUE(ran) << "no drag was started from " << key;
        // The button comes up where it went down, on the same tile. That is the hardest case for
        // telling a finished drag from a click, and the press must not open the application.
        QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton, {}, from);
        settle();
    }

    // In the order of the arrangement, with gaps and folders included, so an index here is a
    // position in the grid.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const LaunchItem& item : store().items()) out.push_back(item.id());
        return out;
    }
    // Reads the layout file afresh on each call; comparing it with keys() shows that a change was
    // saved and not just displayed.
    std::vector<std::string> savedKeys() {
        std::vector<std::string> out;
        for (const LaunchItem& item : readLayout(*f.layoutFile).items) out.push_back(item.id());
        return out;
    }

    std::string payloadText;
    QList<QUrl> payloadUrls;
    QPixmap image;
};

// App 100, then a folder "Tools" of App 101 to 103, opened.
void showToolsFolder(DragUi& ui) {
    // The ASSERT at the end only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on to use an overlay that is not there.
    AppFolder folder{Uuid::random(), "Tools", {ui.path("App 101"), ui.path("App 102"), ui.path("App 103")}};
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("App 100")), LaunchItem::folder(folder)});
    ui.show();
    ui.click(ui.centreOf(itemkey::forFolder(folder.id)));
    ASSERT_TRUE(ui.root()->folderOverlay());
}

}  // namespace

TEST(DragDrop, PressingAndMovingStartsADragWhosePayloadIsTheKeyAndTheBundle) {
    DragUi ui(appNames(4));
    ui.show();
    const std::string a = ui.key("App 100");
    std::optional<std::string> draggingDuringLoop;
    // The value is taken inside the loop and checked after it, because the store's drag is over by
    // the time dragFrom() returns.
    ui.dragFrom(a, [&](DragDriver&, QDrag&) { draggingDuringLoop = ui.store().dragging(); });
    EXPECT_EQ(draggingDuringLoop, a) << "the store's drag begins before the platform's";
    EXPECT_EQ(ui.payloadText, a);
    ASSERT_EQ(ui.payloadUrls.size(), 1);
    EXPECT_EQ(ui.payloadUrls.front().toLocalFile().toStdString(), ui.path("App 100"));
    EXPECT_FALSE(ui.image.isNull());
    // A drag the platform ended without a drop ends the store's drag too.
    EXPECT_FALSE(ui.store().dragging().has_value());
    EXPECT_EQ(ui.root()->tile(a)->opacity(), 1.0) << "no tile stays faint";
    EXPECT_TRUE(ui.store().visible()) << "the press and release of a drag is not a click";
    EXPECT_TRUE(ui.f.workspace.opened.empty());
}

TEST(DragDrop, AShortMoveIsStillAClick) {
    DragUi ui(appNames(3));
    ui.show();
    bool dragged = false;
    // Installed directly instead of through dragFrom(), which would report a failure when no drag
    // starts; here that is the wanted outcome.
    ui.root()->drags().exec = [&](QDrag&) {
        dragged = true;
        return Qt::IgnoreAction;
    };
    const QPoint at = ui.centreOf(ui.key("App 101"));
    QTest::mousePress(ui.window()->windowHandle(), Qt::LeftButton, {}, at);
    // Two pixels short of the threshold, then a release one pixel from the press: the pointer
    // wandered but never far enough, so the tile under it still opens, and exactly once.
    QTest::mouseMove(ui.window()->windowHandle(), at + QPoint(QApplication::startDragDistance() - 2, 0));
    QTest::mouseRelease(ui.window()->windowHandle(), Qt::LeftButton, {}, at + QPoint(1, 0));
    ui.settle();
    EXPECT_FALSE(dragged);
    ASSERT_EQ(ui.f.workspace.opened.size(), 1u);
    EXPECT_EQ(ui.f.workspace.opened.front(), ui.path("App 101"));
}

TEST(DragDrop, RimReordersAfterTheDelayCentreMergesIntoAFolderNamedByGenre) {
    DragUi ui(appNames(6));
    ui.show();
    const std::string a = ui.key("App 100"), c = ui.key("App 102"), e = ui.key("App 104");

    // Onto C's rim: nothing before 0.35 s, then A moves after C; the drop keeps it there.
    // The pointer stays where it is: after the reorder the dragged tile lies under it.
    const QPoint rimOfC = ui.rimOf(c);
    ui.dragFrom(a, [&](DragDriver& d, QDrag&) {
        EXPECT_EQ(d.moveTo(rimOfC), Qt::MoveAction);
        // 0.34 + 0.01 adds up to the delay of 0.35 s. The check between the two steps shows that
        // the tile waits; the one after the drop shows that it went. The time spent in moveTo()
        // must not count towards it.
        ui.settle(0.34);
        EXPECT_EQ(ui.keys().front(), a);
        ui.settle(0.01);
        d.drop(rimOfC);
    });
    // From 100, 101, 102, 103, 104, 105: A is taken out and put after C, giving 101, 102, 100,
    // 103, 104, 105.
    std::vector<std::string> expected = {ui.key("App 101"), c, a, ui.key("App 103"), e, ui.key("App 105")};
    EXPECT_EQ(ui.keys(), expected);
    EXPECT_EQ(ui.savedKeys(), expected);

    // Onto E's centre: E is the merge target, and the drop makes a folder named by the genre.
    ui.dragFrom(c, [&](DragDriver& d, QDrag&) {
        // The same tile answers differently by place: the rim asks for a reorder after a delay,
        // while the icon's centre marks a merge target at once, with no waiting here.
        d.moveTo(ui.centreOfIcon(e));
        EXPECT_EQ(ui.store().mergeTarget(), e);
        auto* target = dynamic_cast<TileView*>(ui.root()->tile(e));
        // An ASSERT inside a script only returns from the script. The drop below would then be
        // skipped, the drag would end as if abandoned, and the test would go on to the checks
        // after it.
        ASSERT_TRUE(target);
        EXPECT_LT(ui.root()->tile(c)->opacity(), 0.25) << "the dragged tile is drawn faint";
        d.drop(ui.centreOfIcon(e));
    });
    const auto& items = ui.store().items();
    auto folder = std::find_if(items.begin(), items.end(), [](const LaunchItem& i) { return i.isFolder(); });
    ASSERT_NE(folder, items.end());
    // The order matters: the application that was dropped on comes first, the dragged one after
    // it.
    EXPECT_EQ(folder->folderValue().apps, (std::vector<std::string>{ui.path("App 104"), ui.path("App 102")}));
    EXPECT_EQ(folder->folderValue().name, "ミュージック");
    EXPECT_EQ(readLayout(*ui.f.layoutFile).items, items);
    EXPECT_FALSE(ui.store().mergeTarget().has_value());
}

TEST(DragDrop, GapsShowDuringADragAndADropOnOneFillsIt) {
    const Names names = appNames(3);
    DragUi ui(names);
    const LaunchItem gap = LaunchItem::gap(Uuid::random());
    // The gap sits at position 1 and C at position 3, the last. Dropping C on the gap gives 100,
    // 102, 101 and a blank at the end, which is cut, so four items become three.
    std::vector<LaunchItem> arranged = {LaunchItem::app(ui.path("App 100")), gap, LaunchItem::app(ui.path("App 101")),
                                        LaunchItem::app(ui.path("App 102"))};
    store_seed::items(ui.store(), arranged);
    ui.show();
    auto* gapTile = dynamic_cast<GapTile*>(ui.root()->tile(gap.id()));
    ASSERT_TRUE(gapTile);
    EXPECT_EQ(gapTile->outlineOpacity(), 0) << "gaps are invisible without a drag";
    const std::string c = ui.key("App 102");
    ui.dragFrom(c, [&](DragDriver& d, QDrag&) {
        // Checked before the first move: the start of the drag alone brings the outlines up,
        // wherever the pointer is.
        EXPECT_EQ(gapTile->outlineOpacity(), 1);
        d.moveTo(ui.inCell(gap.id(), {20, 20}));
        // Hovering a gap marks it as gapHover and needs no delay; the drop follows directly.
        EXPECT_EQ(ui.store().gapHover(), gap.id());
        d.drop(ui.inCell(gap.id(), {20, 20}));
    });
    std::vector<std::string> expected = {ui.key("App 100"), c, ui.key("App 101")};
    EXPECT_EQ(ui.keys(), expected) << "C filled the gap; its old place was a trailing blank, trimmed";
    EXPECT_EQ(ui.savedKeys(), expected);
}

TEST(DragDrop, EdgeZoneTurnsThePageAndAnEmptyCellOfTheNextPagePlacesTheTile) {
    DragUi ui(appNames(5));
    ui.show();
    EXPECT_FALSE(ui.root()->pagesView()->edgeZone(+1)->isVisible()) << "edge zones exist only during a drag";
    const std::string b = ui.key("App 101");
    ui.dragFrom(b, [&](DragDriver& d, QDrag&) {
        // The argument is a direction: +1 is the zone that turns forward. It is fetched inside the
        // drag, since it can only be hovered while one is running.
        EdgeZone* right = ui.root()->pagesView()->edgeZone(+1);
        ASSERT_TRUE(right->isVisible());
        // Five applications fill a single page, so the second page is there only because something
        // is being dragged; without it there would be nothing to turn to.
        EXPECT_EQ(ui.root()->pagesView()->pages().size(), 2u) << "a fresh page follows the last one";
        const QPoint edge = ui.window()->mapFromScene(right->mapToScene(right->boundingRect().center()));
        d.moveTo(edge);
        // The turn needs 0.7 s of hovering: still page 0 after 0.69, page 1 once the last 0.01 has
        // passed.
        ui.settle(0.69);
        EXPECT_EQ(ui.store().page(), 0);
        ui.settle(0.01);
        EXPECT_EQ(ui.store().page(), 1);
        d.drop(ui.pageCell(3));
    });
    EXPECT_EQ(ui.store().page(), 1);
    const auto keys = ui.keys();
    // A page holds 35 cells, so positions 0 to 38 make 39 entries. Only five are applications; the
    // others hold the empty cells before the tile in place, and the saved layout must count them
    // too.
    ASSERT_EQ(keys.size(), 35u + 3 + 1);
    EXPECT_EQ(keys.back(), b) << "page 1, cell 3 is position 38";
    EXPECT_EQ(readLayout(*ui.f.layoutFile).items.size(), keys.size());
}

// Two turns at the edge, then the pointer goes back into the grid and drops
// while the fresh page still slides in: the drop is for the page turned to,
// not for a tile of the page sliding out under the pointer (which merged the
// application into a folder there, or left it where it was, as if lost).
TEST(DragDrop, ADropWhileTheTurnedPageStillSlidesInLandsOnThatPage) {
    // Lets the slide run for ms of real time (the animator's clock), the store's clock alongside.
    auto runFor = [](DragUi& ui, int ms) {
        // Real time and the store's clock advance together, about 5 ms a pass. The body runs
        // before the condition is tested, so a delay of 0 still gives one pass of event handling.
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents();
            ui.f.scheduler.advance(0.005);
            QTest::qWait(5);
        } while (clock.elapsed() < ms);
    };
    // Three moments of the slide: straight after the turn, shortly into it, and later on. Each
    // gets a fresh launcher, so that no drag starts from the result of another.
    for (int delayMs : {0, 30, 120}) {
        SCOPED_TRACE(delayMs);
        DragUi ui(appNames(40));  // two pages; a third, fresh one during the drag
        ui.show();
        const std::string b = ui.key("App 101");
        // The events are sent by hand here and not through DragDriver, whose settle() after every
        // event would take the pacing away from runFor(); the drop has to arrive while the page is
        // still moving.
        ui.root()->drags().exec = [&](QDrag& drag) {
            QWidget* viewport = ui.window()->viewport();
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
            // Takes the event by value, so that a temporary can be passed in and still has an
            // address for sendEvent().
            auto send = [&](auto event) { QCoreApplication::sendEvent(viewport, &event); };
            EdgeZone* right = ui.root()->pagesView()->edgeZone(+1);
            const QPoint edge = ui.window()->mapFromScene(right->mapToScene(right->boundingRect().center()));
            send(QDragEnterEvent(edge, actions, drag.mimeData(), Qt::LeftButton, {}));
            send(QDragMoveEvent(edge, actions, drag.mimeData(), Qt::LeftButton, {}));
            // Turns to page 1. The pointer then stays on the edge without a new move, and the
            // second advance turns to page 2. The run between them adds at most about 0.4 s to the
            // store's clock, which with 0.7 stays below the 1.4 s that two further turns would
            // take.
            ui.f.scheduler.advance(0.7);
            runFor(ui, 400);
            ui.f.scheduler.advance(0.7);
            EXPECT_EQ(ui.store().page(), 2);
            runFor(ui, delayMs);
            const QPoint cell = ui.pageCell(3);  // App 138 of page 1 lies here until the slide ends
            send(QDragMoveEvent(cell, actions, drag.mimeData(), Qt::LeftButton, {}));
            runFor(ui, 10);
            // Sent directly after a short run, with no settling, so the target must follow from
            // the page turned to and not from the tiles still passing under the pointer.
            send(QDropEvent(cell, actions, drag.mimeData(), Qt::LeftButton, {}));
            return Qt::MoveAction;
        };
        const QPoint from = ui.centreOf(b);
        QTest::mousePress(ui.window()->windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(ui.window()->windowHandle(), from + QPoint(QApplication::startDragDistance() + 2, 0));
        runFor(ui, 20);
        QTest::mouseRelease(ui.window()->windowHandle(), Qt::LeftButton, {}, from);
        // Long enough for the slide to finish, because the last check asks where the tile really
        // is on the screen.
        runFor(ui, 600);

        const auto keys = ui.keys();
        // Two full pages are 70 positions; cell 3 of page 2 is position 73, which makes 74
        // entries. A merge into a folder, or a tile left at its old place, would give another
        // count or another last key.
        ASSERT_EQ(keys.size(), 2u * 35 + 3 + 1) << "no folder made, the fresh page kept";
        EXPECT_EQ(keys.back(), b) << "page 2, cell 3";
        EXPECT_EQ(ui.store().page(), 2);
        TileBase* tile = ui.root()->tile(b);
        ASSERT_TRUE(tile);
        EXPECT_TRUE(ui.window()->rect().contains(ui.window()->mapFromScene(tile->sceneBoundingRect().center())))
            << "the tile is on the page in view";
    }
}

TEST(DragDrop, AnApplicationDraggedOntoTheVeilLeavesTheFolder) {
    DragUi ui(appNames(4));
    ASSERT_NO_FATAL_FAILURE(showToolsFolder(ui));
    const std::string b = ui.key("App 101"), d3 = ui.key("App 103");

    // Inside the panel, onto another application: the folder reorders after the delay.
    const QPoint rimOfD = ui.rimOf(d3);
    ui.dragFrom(b, [&](DragDriver& d, QDrag&) {
        d.moveTo(rimOfD);
        ui.settle(0.35);
        d.drop(rimOfD);
    });
    EXPECT_EQ(ui.store().openedFolder()->apps,
              (std::vector<std::string>{ui.path("App 102"), ui.path("App 103"), ui.path("App 101")}));

    // Out onto the veil: the application leaves, the folder closes, the drag goes on in the grid.
    ui.dragFrom(b, [&](DragDriver& d, QDrag&) {
        // Copied before the move, because leaving the panel closes the folder and the overlay it
        // was read from. The point 20 above the panel's top edge lies on the veil.
        const QRectF panel = ui.root()->folderOverlay()->panelRect();
        d.moveTo(ui.window()->mapFromScene(QPointF(panel.center().x(), panel.top() - 20)));
        EXPECT_FALSE(ui.store().openFolderID().has_value());
        EXPECT_EQ(ui.store().dragging(), b) << "the drag outlives the tile it started from";
        // The drop hits neither a tile nor a cell, yet the application must not be lost: it stays
        // in the grid as the last item, behind the folder.
        d.drop(ui.sceneToWindow(QPointF(5, 5)));  // the backdrop, beside the top strip
    });
    const auto& items = ui.store().items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].folderValue().apps, (std::vector<std::string>{ui.path("App 102"), ui.path("App 103")}));
    EXPECT_EQ(items[2].id(), b);
    EXPECT_EQ(readLayout(*ui.f.layoutFile).items, items);
}

TEST(DragDrop, ASelectionMovesAsAGroup) {
    DragUi ui(appNames(5));
    ui.show();
    const std::string a = ui.key("App 100"), c = ui.key("App 102"), d4 = ui.key("App 103");
    ui.click(ui.centreOf(a), Qt::ControlModifier);
    ui.click(ui.centreOf(c), Qt::ControlModifier);
    ui.dragFrom(a, [&](DragDriver& d, QDrag&) {
        // Pressing one selected tile takes the whole selection along, in the order of the
        // arrangement; the other tile goes faint as well, although the pointer never touched it.
        EXPECT_EQ(ui.store().dragGroup(), (std::vector<std::string>{a, c}));
        EXPECT_LT(ui.root()->tile(c)->opacity(), 0.25);
        const QPoint rimOfD = ui.rimOf(d4);
        d.moveTo(rimOfD);
        ui.settle(0.35);
        d.drop(rimOfD);
    });
    // Both leave their places and land together after the target, keeping their order: 100, 101,
    // 102, 103, 104 becomes 101, 103, 100, 102, 104.
    EXPECT_EQ(ui.keys(), (std::vector<std::string>{ui.key("App 101"), d4, a, c, ui.key("App 104")}));
    EXPECT_EQ(ui.store().selected().size(), 2u) << "a reorder keeps the selection";
    EXPECT_FALSE(ui.image.isNull());
}

TEST(DragDrop, DropsFromOtherProgramsChangeNothing) {
    DragUi ui(appNames(4));
    ui.show();
    const auto before = ui.store().items();
    const QPoint on = ui.centreOfIcon(ui.key("App 101"));

    // Five payloads: two without plain text, and three with text that names nothing here, namely a
    // million characters, an application that does not exist and a folder with a random id. The
    // last two have the form of a real key, so they must fail at the lookup.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/etc/passwd")});
    QMimeData image;
    image.setImageData(QImage(8, 8, QImage::Format_ARGB32));
    QMimeData huge;
    huge.setText(QString(1024 * 1024, QChar('x')));
    QMimeData gone;
    gone.setText(QStringLiteral("app:/nowhere/Gone.app"));
    QMimeData noFolder;
    noFolder.setText(QString::fromStdString(itemkey::forFolder(Uuid::random())));
    for (const QMimeData* mime : {&files, &image, &huge, &gone, &noFolder}) {
        SCOPED_TRACE(mime->formats().join(',').toStdString());
        DragDriver d(ui, mime);
        const Qt::DropAction answer = d.moveTo(on);
        // Only the file and image payloads are held to a refusal. For the text ones the answer
        // during the move is left open; what counts is that nothing changes after the drop.
        if (!mime->hasFormat("text/plain")) {
            EXPECT_EQ(answer, Qt::IgnoreAction) << "only plain text is taken";
        }
        d.drop(on);
        // A second try on an empty cell, where a drop would place a tile instead of merging. The
        // drop before it cleared the driver's flag, so this begins with a new enter.
        d.moveTo(ui.pageCell(20));
        d.drop(ui.pageCell(20));
        EXPECT_EQ(ui.store().items(), before);
        EXPECT_FALSE(ui.store().dragging().has_value());
    }
}

TEST(DragDrop, ATileDroppedOnATextFieldEndsTheDragAndTypesNothing) {
    // The search field over the grid, and an open folder's name over its panel.
    for (const bool inFolder : {false, true}) {
        SCOPED_TRACE(inFolder ? "the folder's name" : "the search field");
        DragUi ui(appNames(4));
        AppFolder folder{Uuid::random(), "Tools", {ui.path("App 102"), ui.path("App 103")}};
        store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("App 100")),
                                                   LaunchItem::app(ui.path("App 101")), LaunchItem::folder(folder)});
        ui.show();
        if (inFolder) {
            ui.click(ui.centreOf(itemkey::forFolder(folder.id)));
            ASSERT_TRUE(ui.root()->folderOverlay());
        }
        const auto before = ui.store().items();
        QLineEdit* field = inFolder ? ui.root()->folderOverlay()->nameField() : ui.root()->searchField()->lineEdit();
        // The fields are ordinary widgets embedded in the scene. A QLineEdit takes plain text
        // drops by default, and a tile's payload is its key as text, so without special handling
        // the key would be typed into the field.
        QGraphicsProxyWidget* proxy = field->graphicsProxyWidget();
        ASSERT_TRUE(proxy);
        const QPoint onField = ui.window()->mapFromScene(proxy->mapToScene(proxy->boundingRect().center()));
        // The dragged tile has to be one that can be reached: with the folder open that is an
        // application inside it, otherwise one in the grid.
        ui.dragFrom(ui.key(inFolder ? "App 102" : "App 101"), [&](DragDriver& d, QDrag&) { d.drop(onField); });
        EXPECT_EQ(field->text().toStdString(), inFolder ? "Tools" : "");
        EXPECT_EQ(ui.store().query(), "");
        EXPECT_FALSE(ui.store().dragging().has_value());
        EXPECT_EQ(ui.store().items(), before);
        EXPECT_EQ(readLayout(*ui.f.layoutFile).items, before);
    }
}

TEST(DragDrop, HowEverADragEndsTheStoreDragEnds) {
    DragUi ui(appNames(4));
    const LaunchItem gap = LaunchItem::gap(Uuid::random());
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("App 100")), gap,
                                               LaunchItem::app(ui.path("App 101")), LaunchItem::app(ui.path("App 102"))});
    ui.show();
    const std::string a = ui.key("App 100"), c = ui.key("App 102");

    // Left the window and the platform gave up (Escape, a drop elsewhere): hover marks go with it.
    ui.dragFrom(a, [&](DragDriver& d, QDrag&) {
        d.moveTo(ui.centreOfIcon(c));
        ASSERT_EQ(ui.store().mergeTarget(), c);
        d.leave();
        d.moveTo(ui.inCell(gap.id(), {30, 30}));
        d.leave();
    });
    EXPECT_FALSE(ui.store().dragging().has_value());
    EXPECT_FALSE(ui.store().mergeTarget().has_value());
    EXPECT_FALSE(ui.store().gapHover().has_value());
    EXPECT_EQ(dynamic_cast<GapTile*>(ui.root()->tile(gap.id()))->outlineOpacity(), 0);
    EXPECT_EQ(ui.root()->tile(a)->opacity(), 1.0);

    // The launcher hidden in the middle of a drag.
    const auto before = ui.keys();
    // The launcher is hidden from within the running loop, with a reorder over the rim still
    // waiting for its delay. The script then lets time pass before the loop returns.
    ui.dragFrom(a, [&](DragDriver& d, QDrag&) {
        d.moveTo(ui.rimOf(c));
        ui.controller->hide();
        ui.settle(0.2);
    });
    EXPECT_FALSE(ui.panelShown());
    EXPECT_FALSE(ui.store().dragging().has_value());
    EXPECT_EQ(ui.keys(), before) << "no reorder ran after the hide";
}

TEST(DragDrop, AnUnwritableLayoutDuringADropIsLoggedAndTheNextSaveHoldsEverything) {
    DragUi ui(appNames(4));
    ui.show();
    const std::string a = ui.key("App 100"), c = ui.key("App 102");
    const fs::path folder = ui.f.layoutFile->parent_path();
    // The layout's folder replaced by a file: no save can succeed, whoever runs the test.
    fs::remove_all(folder);
    writeFile(folder, "not a folder");
    // Counted after the set-up, so that the check below sees only what the drop itself wrote: one
    // failed save, one line.
    const std::size_t logged = ui.f.log.lines.size();
    const QPoint rimOfC = ui.rimOf(c);
    ui.dragFrom(a, [&](DragDriver& d, QDrag&) {
        d.moveTo(rimOfC);
        ui.settle(0.35);
        d.drop(rimOfC);
    });
    const std::vector<std::string> moved = {ui.key("App 101"), c, a, ui.key("App 103")};
    EXPECT_EQ(ui.keys(), moved) << "the arrangement stays as shown";
    ASSERT_EQ(ui.f.log.lines.size(), logged + 1);
    EXPECT_TRUE(ui.f.log.lines.back().starts_with("Tilora: "));

    fs::remove(folder);
    fs::create_directories(folder);
    // The favourite is only a way to cause another save. It does not touch the order, so the moved
    // order in the file shows that the earlier, failed change was written along with it.
    ui.store().toggleFavorite(ui.path("App 103"));
    EXPECT_EQ(ui.savedKeys(), moved);
}

TEST(PressAndRelease, AReleaseAwayFromThePressedItemDoesNothing) {
    DragUi ui(appNames(3));
    const LaunchItem gap = LaunchItem::gap(Uuid::random());
    AppFolder folder{Uuid::random(), "Tools", {ui.path("App 101"), ui.path("App 102")}};
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("App 100")), gap, LaunchItem::folder(folder)});
    ui.show();
    const std::string a = ui.key("App 100");
    QWindow* w = ui.window()->windowHandle();
    auto pressRelease = [&](QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        ui.settle();
    };
    // The selected tile serves as a witness: if one of the releases below were taken for a click
    // on empty space or on a tile, the selection, the visible launcher or the list of opened
    // applications would show it.
    ui.click(ui.centreOf(a), Qt::ControlModifier);
    ASSERT_EQ(ui.store().selected().size(), 1u);

    // The backdrop (beside the top strip) pressed, released over a tile.
    const QPoint backdrop = ui.sceneToWindow(QPointF(5, 5));
    pressRelease(backdrop, ui.centreOf(a));
    EXPECT_TRUE(ui.store().visible());
    EXPECT_EQ(ui.store().selected().size(), 1u);
    EXPECT_TRUE(ui.f.workspace.opened.empty());

    // A gap pressed, released in another cell.
    pressRelease(ui.inCell(gap.id(), {20, 20}), ui.pageCell(20));
    EXPECT_EQ(ui.store().selected().size(), 1u);

    // The veil pressed, released over the panel.
    ui.click(ui.centreOf(itemkey::forFolder(folder.id)));
    ASSERT_TRUE(ui.store().openFolderID().has_value());
    const QRectF panel = ui.root()->folderOverlay()->panelRect();
    // Starts 20 above the panel and ends 5 inside its lower edge. The plain click on the same veil
    // point afterwards proves that the point does close the folder, so the first result is not due
    // to a badly chosen place.
    pressRelease(ui.sceneToWindow(QPointF(panel.center().x(), panel.top() - 20)),
                 ui.sceneToWindow(QPointF(panel.center().x(), panel.bottom() - 5)));
    EXPECT_TRUE(ui.store().openFolderID().has_value());
    ui.click(ui.sceneToWindow(QPointF(panel.center().x(), panel.top() - 20)));
    EXPECT_FALSE(ui.store().openFolderID().has_value()) << "a click on the veil still closes it";

    // The favourites empty state pressed, released over the top strip.
    store_seed::favoritesOnly(ui.store(), true);
    ui.settle();
    ASSERT_TRUE(ui.root()->pagesView()->showsEmptyState());
    pressRelease(ui.pageCell(17), ui.sceneToWindow(ui.root()->searchField()->mapToScene(QPointF(100, 15))));
    EXPECT_TRUE(ui.store().visible());
    ui.click(ui.pageCell(17));
    EXPECT_FALSE(ui.store().visible()) << "a click on the empty state still closes the launcher";
}

TEST(FolderOverlay, ThePanelsCornersBelongToThePanel) {
    DragUi ui(appNames(4));
    ASSERT_NO_FATAL_FAILURE(showToolsFolder(ui));
    const QRectF panel = ui.root()->folderOverlay()->panelRect();
    // A point just inside each corner, where a radius of 34 would round it off.
    const QPointF corners[] = {panel.topLeft() + QPointF(3, 3), panel.topRight() + QPointF(-4, 3),
                               panel.bottomLeft() + QPointF(3, -4), panel.bottomRight() + QPointF(-4, -4)};
    for (const QPointF& corner : corners) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y()).toStdString());
        ui.click(ui.sceneToWindow(corner));
        EXPECT_TRUE(ui.store().openFolderID().has_value()) << "a click in the corner closed the folder";
        ui.dragFrom(ui.key("App 101"), [&](DragDriver& d, QDrag&) {
            d.moveTo(ui.sceneToWindow(corner));
            EXPECT_TRUE(ui.store().openFolderID().has_value()) << "the corner took the application out";
            d.drop(ui.sceneToWindow(corner));
        });
        // Item 1 is the folder, behind App 100. All three applications must still be in it after
        // each corner, or the next round would start from a different state.
        EXPECT_EQ(ui.store().items()[1].folderValue().apps.size(), 3u);
    }
}

TEST(FolderOverlay, OnlyVerticalWheelMovementScrollsTheFolder) {
    DragUi ui(appNames(20));
    Names inside;
    // App 101 to App 119, nineteen in all, enough to overflow the panel. The check for the scroll
    // indicator below confirms it; with everything in view, an offset of 0 would prove nothing.
    for (int i = 1; i < 20; ++i) inside.push_back(ui.path("App " + std::to_string(100 + i)));
    AppFolder folder{Uuid::random(), "Many", inside};
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("App 100")), LaunchItem::folder(folder)});
    ui.show();
    ui.click(ui.centreOf(itemkey::forFolder(folder.id)));
    FolderOverlay* overlay = ui.root()->folderOverlay();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->showsScrollIndicator());
    const QPointF over = ui.centreOf(ui.key("App 101"));
    auto wheel = [&](QPoint angle) {
        // The pixel delta is left empty, so only the angle counts: 120 is one notch of an ordinary
        // wheel, and a negative vertical value means towards the user, further down the content.
        QWheelEvent e(over, ui.window()->mapToGlobal(over), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ui.window()->viewport(), &e);
        ui.settle();
    };
    wheel({-120, 0});
    EXPECT_EQ(overlay->scrollOffset(), 0) << "a sideways swipe does not scroll the folder";
    wheel({0, -120});
    EXPECT_GT(overlay->scrollOffset(), 0);
}
