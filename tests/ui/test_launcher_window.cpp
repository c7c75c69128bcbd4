// The launcher as a person uses it: clicks, keys, menus and the wheel go to
// the real window; the store and the fake workspace are checked afterwards.
#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QWheelEvent>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "store/TileCommands.h"

using namespace ui_test;
using Names = std::vector<std::string>;

TEST(LauncherWindow, ShowCoversTheScreenAndHideTakesThePanelAwayAfterTheFade) {
    LauncherUi ui({"Alpha", "Beta"});
    EXPECT_FALSE(ui.panelShown());
    ui.controller->show();
    // Shown, but visible only one turn of the main queue later.
    EXPECT_TRUE(ui.panelShown());
    EXPECT_FALSE(ui.store().visible());
    EXPECT_TRUE(ui.controller->monitorsInstalled());
    ui.settle();
    EXPECT_TRUE(ui.store().visible());
    EXPECT_EQ(ui.window()->geometry(), QGuiApplication::primaryScreen()->geometry());

    ui.controller->hide();
    EXPECT_FALSE(ui.store().visible());
    EXPECT_FALSE(ui.controller->monitorsInstalled());
    ui.settle(0.17);
    EXPECT_TRUE(ui.panelShown()) << "the panel stays for the 0.18 s fade";
    ui.settle(0.02);
    EXPECT_FALSE(ui.panelShown());

    // Toggling during the fade shows it again, and the pending end of hiding
    // does not take the panel away.
    ui.show();
    ui.controller->hide();
    ui.controller->toggle();
    ui.settle(0.3);
    EXPECT_TRUE(ui.panelShown());
    EXPECT_TRUE(ui.store().visible());

    // A show that comes when the end of hiding is already due (a busy main
    // queue, or a second start handled first) is not undone by it.
    ASSERT_TRUE(ui.store().visible());
    ui.store().scheduler().after(0.18, [&] { ui.controller->show(); });
    ui.controller->hide();
    ui.settle(0.18);
    ui.settle(0.3);
    EXPECT_TRUE(ui.store().visible());
    EXPECT_TRUE(ui.panelShown()) << "the end of the earlier hide took the shown panel away";

    // A hide before the appearance step has run closes the launcher for good.
    ui.controller->hide();
    ui.settle(0.2);
    ui.controller->show();
    ui.controller->hide();
    ui.settle(0.2);
    EXPECT_FALSE(ui.store().visible());
    EXPECT_FALSE(ui.panelShown());
}

// Where the desktop sizes the panel itself (a tiling compositor, a panel it
// keeps), the grid is measured and laid out for the size it gives.
TEST(LauncherWindow, TheGridFollowsTheSizeTheDesktopGivesThePanel) {
    LauncherUi ui({"Alpha", "Beta"});
    ui.show();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(ui.store().metrics(), gridMetrics(screen.width(), screen.height()));
    const QSize given(screen.width() / 2, screen.height() - 48);
    ui.window()->resize(given);
    ui.settle();
    EXPECT_EQ(ui.window()->laidOutSize(), given);
    EXPECT_EQ(ui.store().metrics(), gridMetrics(given.width(), given.height()));
    EXPECT_EQ(ui.window()->sceneRect(), QRectF(QPointF(0, 0), QSizeF(given)));
    // The next showing covers the screen again.
    ui.controller->hide();
    ui.settle(0.3);
    ui.show();
    EXPECT_EQ(ui.window()->laidOutSize(), screen);
    EXPECT_EQ(ui.store().metrics(), gridMetrics(screen.width(), screen.height()));
}

TEST(LauncherWindow, TheShownPanelsFirstExposeStartsItsAppearanceBeforeItsPaint) {
    LauncherUi ui({"Alpha", "Beta"});
    ui.controller->show();
    ASSERT_FALSE(ui.store().visible());
    // The server reports the mapped panel before the next turn: its first paint must show the grid.
    QExposeEvent expose{QRegion(ui.window()->rect())};
    QCoreApplication::sendEvent(ui.window()->windowHandle(), &expose);
    EXPECT_TRUE(ui.store().visible());
    ui.settle();
    EXPECT_TRUE(ui.store().visible());

    // Hidden before the expose: the expose does not show it again.
    ui.controller->hide();
    ui.settle(0.2);
    ui.controller->show();
    ui.controller->hide();
    QCoreApplication::sendEvent(ui.window()->windowHandle(), &expose);
    EXPECT_FALSE(ui.store().visible());
    ui.settle(0.2);
    EXPECT_FALSE(ui.store().visible());
    EXPECT_FALSE(ui.panelShown());
}

// At a start the screen grab runs in the server while the views are made: the
// backing picture exists before them, and the search field's native window
// (round trips that would wait for the grab) is made only at the show.
TEST(LauncherWindow, AStartMakesTheBackingPictureFirstAndTheSearchFieldsWindowAtTheShow) {
    LauncherUi ui({"Alpha", "Beta"});
    const QRect frame(0, 0, 800, 600);
    QSize pictureBeforeViews;
    bool viewsMadeBefore = true;
    auto made = std::make_unique<LauncherWindow>(ui.store(), ui.views.services(), *ui.platform.platform->windowHints, frame, false, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<LauncherWindow*>(widget); window && window != ui.window()) {
                viewsMadeBefore = window->rootView() != nullptr;
                if (window->backingStore()) pictureBeforeViews = window->backingStore()->size();
            }
    }, true);
    EXPECT_FALSE(viewsMadeBefore);
    EXPECT_EQ(pictureBeforeViews, frame.size());
    QLineEdit* field = made->rootView()->searchField()->lineEdit();
    EXPECT_EQ(field->graphicsProxyWidget(), nullptr);
    EXPECT_FALSE(field->testAttribute(Qt::WA_WState_Created)) << "the field's native window was made before the show";
    made->show();
    EXPECT_NE(field->graphicsProxyWidget(), nullptr);
    made->rootView()->searchField()->focus();
    QTest::keyClicks(made.get(), "al");
    EXPECT_EQ(ui.store().query(), "al");
    made.reset();

    // Without a start to hurry (a picture, a test), the field is in the scene at once.
    EXPECT_NE(ui.root()->searchField()->lineEdit()->graphicsProxyWidget(), nullptr);
}

// A start in the foreground: its showing takes the reload made after the
// window for its own, and the layout save that reload called for waits for
// the first frame; the next showing reads the applications again.
TEST(LauncherWindow, AStartsShowingTakesTheStartsReloadAndItsSaveWaitsForTheFirstFrame) {
    LauncherUi ui({"Alpha"});
    ui.controller.reset();
    const fs::path layout = *ui.f.layoutFile;
    ASSERT_TRUE(fs::exists(layout));
    ui.controller = std::make_unique<LauncherWindowController>(ui.store(), ui.views.services(), ui.platform.window(),
                                                               ShowingPlan::coldStart());
    makeBundle(ui.f.dir / "Applications", "Beta");
    ui.store().reload();
    EXPECT_EQ(readFile(layout).find("Beta"), std::string::npos) << "the save is held";
    makeBundle(ui.f.dir / "Applications", "Gamma");
    ui.show();
    EXPECT_EQ(ui.root()->tile(ui.key("Gamma")), nullptr) << "the start's reload stood for the showing's";
    EXPECT_NE(ui.root()->tile(ui.key("Beta")), nullptr);
    // The first frame is painted, and the write comes a little after the appearance's zoom.
    ui.window()->repaint();
    ui.settle(0.2);
    EXPECT_EQ(readFile(layout).find("Beta"), std::string::npos) << "not before the appearance's zoom";
    ui.settle(0.1);
    EXPECT_NE(readFile(layout).find("Beta"), std::string::npos) << "written once the first frame was on its way";

    ui.controller->hide();
    ui.settle(0.2);
    ui.show();
    EXPECT_NE(ui.root()->tile(ui.key("Gamma")), nullptr) << "a later showing reloads";
}

// Where a showing's backdrop comes from: the shared grab started before the
// launcher gets ready, the plain grab when that failed or the system has
// none, and nothing when grabs are turned off.
TEST(LauncherWindow, AShowingsBackdropComesFromTheSharedGrabElseThePlainOne) {
    enum class Shared { answers, fails, none };
    const struct {
        const char* what;
        Shared shared;
        bool plain;
        QColor expected;  // the screen's dominant colour in the material; invalid: no material
    } cases[] = {
        {"the shared grab answers", Shared::answers, true, Qt::blue},
        {"the shared grab fails", Shared::fails, true, Qt::red},
        {"no shared grab on this system", Shared::none, true, Qt::red},
        {"grabs turned off", Shared::answers, false, QColor()},
    };
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    auto screenOf = [size](QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherUi ui({"Alpha"});
        FakeScreenGrab& grabs = ui.platform.grab;
        if (c.plain) grabs.plain = [&](QScreen*) { return screenOf(Qt::red); };
        grabs.shared = [&, shared = c.shared](QScreen*) -> ScreenGrab::Grabbing {
            if (shared == Shared::none) return nullptr;
            return [&, shared] { return shared == Shared::fails ? QImage() : screenOf(Qt::blue); };
        };
        ui.show();
        const QImage& material = ui.root()->background()->material();
        if (!c.expected.isValid()) {
            EXPECT_TRUE(material.isNull());
            continue;
        }
        ASSERT_FALSE(material.isNull());
        const QColor middle = material.pixelColor(material.width() / 2, material.height() / 2);
        EXPECT_NEAR(middle.red(), c.expected.red() * 0.7 * 0.78, 3);
        EXPECT_NEAR(middle.blue(), c.expected.blue() * 0.7 * 0.78, 3);
    }
}

TEST(LauncherWindow, ClickingAnApplicationLaunchesItAndHides) {
    LauncherUi ui({"Alpha", "Beta", "Gamma"});
    ui.show();
    ui.click(ui.centreOf(ui.key("Beta")));
    EXPECT_EQ(ui.f.workspace.opened, Names{ui.path("Beta")});
    EXPECT_FALSE(ui.store().visible());
    ui.settle(0.2);
    EXPECT_FALSE(ui.panelShown());
}

// Summoned again within the 0.18 s fade (a second start, the hot key): the
// showing starts afresh as after a full hide, whatever the last one left.
TEST(LauncherWindow, AShowingDuringTheLastHidesFadeStartsWithAnEmptyFieldAndThePages) {
    LauncherUi ui({"Notes", "Nova", "Safari"});
    const Uuid id = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::app(ui.path("Safari")),
                                               LaunchItem::folder(AppFolder{id, "F", {ui.path("Notes"), ui.path("Nova")}})});
    QLineEdit* field = ui.root()->searchField()->lineEdit();
    auto showAgainWithinTheFade = [&] {
        ui.settle(0.1);
        ASSERT_TRUE(ui.panelShown()) << "the fade is still running";
        ui.controller->show();
        ui.settle();
        ASSERT_TRUE(ui.store().visible());
        ui.settle(0.3);
        EXPECT_TRUE(ui.panelShown());
    };

    // A name typed and started with Return.
    ui.show();
    ui.type("no");
    ui.key(Qt::Key_Return);
    ASSERT_EQ(ui.f.workspace.opened.size(), 1u);
    ASSERT_FALSE(ui.store().visible());
    showAgainWithinTheFade();
    EXPECT_EQ(ui.store().query(), "");
    EXPECT_EQ(field->text().toStdString(), "");
    EXPECT_TRUE(ui.root()->pagesView()->isVisible());
    EXPECT_FALSE(ui.root()->searchResults()->isVisible());
    ui.type("s");
    EXPECT_EQ(ui.store().query(), "s") << "typing appended to the last showing's query";
    EXPECT_EQ(field->text().toStdString(), "s");

    // A selection, and an open folder, left by a hide.
    ui.key(Qt::Key_Escape);
    ASSERT_EQ(ui.store().query(), "");
    ui.click(ui.centreOf(ui.key("Safari")), Qt::ControlModifier);
    ASSERT_FALSE(ui.store().selected().empty());
    ui.controller->hide();
    showAgainWithinTheFade();
    EXPECT_TRUE(ui.store().selected().empty());
    EXPECT_EQ(ui.root()->pagesView()->bottomHintText().toStdString(), "");

    ui.click(ui.centreOf(itemkey::forFolder(id)));
    ASSERT_TRUE(ui.store().openFolderID().has_value());
    ui.controller->hide();
    showAgainWithinTheFade();
    EXPECT_FALSE(ui.store().openFolderID().has_value());
    EXPECT_EQ(ui.root()->folderOverlay(), nullptr);
}

TEST(LauncherWindow, ModifierClicksSelectAndEmptySpaceClearsThenCloses) {
    LauncherUi ui({"Alpha", "Beta", "Gamma", "Delta"});
    ui.show();
    ui.click(ui.centreOf(ui.key("Alpha")), Qt::ControlModifier);
    EXPECT_EQ(ui.store().selected(), (std::set<std::string>{ui.key("Alpha")}));
    // Shift extends from the anchor over the tiles between (name order: Alpha Beta Delta Gamma).
    ui.click(ui.centreOf(ui.key("Delta")), Qt::ShiftModifier);
    EXPECT_EQ(ui.store().selected(), (std::set<std::string>{ui.key("Alpha"), ui.key("Beta"), ui.key("Delta")}));
    EXPECT_TRUE(ui.f.workspace.opened.empty());
    EXPECT_EQ(ui.root()->pagesView()->bottomHintText().toStdString(), "3個を選択中 ・ Escで解除");

    // An empty cell of the page: first the selection goes, then the launcher.
    const QRectF emptyCell = ui.root()->layout().pageCell(20).translated(ui.root()->layout().gridArea().topLeft());
    ui.click(ui.sceneToWindow(emptyCell.center()));
    EXPECT_TRUE(ui.store().selected().empty());
    EXPECT_TRUE(ui.store().visible());
    ui.click(ui.sceneToWindow(emptyCell.center()));
    EXPECT_FALSE(ui.store().visible());
}

TEST(LauncherWindow, FolderOpensOnClickClosesOnTheVeilAndIsRenamedInPlace) {
    LauncherUi ui({"Alpha", "Beta", "Gamma"});
    const Uuid id = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{
        LaunchItem::folder(AppFolder{id, "Tools", {ui.path("Alpha"), ui.path("Beta")}}), LaunchItem::app(ui.path("Gamma"))});
    ui.show();
    const std::string folderKey = itemkey::forFolder(id);
    ui.click(ui.centreOf(folderKey));
    ASSERT_TRUE(ui.root()->folderOverlay());
    EXPECT_EQ(ui.store().openFolderID(), std::optional<Uuid>(id));
    FolderOverlay* overlay = ui.root()->folderOverlay();
    EXPECT_EQ(overlay->nameField()->text().toStdString(), "Tools");
    EXPECT_NE(overlay->tile(ui.key("Alpha")), nullptr);

    // A click on the panel's background keeps it open.
    const QRectF panel = overlay->panelRect();
    ui.click(ui.sceneToWindow(QPointF(panel.left() + 12, panel.bottom() - 8)));
    EXPECT_TRUE(ui.store().openFolderID().has_value());

    // Typing into the name field renames as the user types, trimmed; an emptied field keeps the name.
    ui.click(ui.sceneToWindow(overlay->mapToScene(ui.root()->layout().folderNameField(2).center())));
    overlay->nameField()->selectAll();
    ui.type("  Work ");
    EXPECT_EQ(ui.store().items()[0].folderValue().name, "Work");
    EXPECT_EQ(overlay->nameField()->text().toStdString(), "  Work ");
    overlay->nameField()->selectAll();
    ui.key(Qt::Key_Backspace);
    EXPECT_EQ(ui.store().items()[0].folderValue().name, "Work");

    // The veil closes it and gives the search field the focus back.
    const int tick = ui.store().focusTick();
    ui.click(ui.sceneToWindow(QPointF(4, ui.root()->layout().viewport().height() - 4)));
    EXPECT_FALSE(ui.store().openFolderID().has_value());
    EXPECT_EQ(ui.store().focusTick(), tick + 1);
    EXPECT_TRUE(ui.store().visible());
    EXPECT_EQ(ui.root()->folderOverlay(), nullptr);
}

TEST(LauncherWindow, TypingFiltersArrowsMoveTheHighlightReturnLaunches) {
    LauncherUi ui({"Notes", "Numbers", "Nova", "Safari"});
    ui.show();
    ui.type("n");
    EXPECT_EQ(ui.store().query(), "n");
    ASSERT_TRUE(ui.store().isSearching());
    EXPECT_TRUE(ui.root()->searchResults()->isVisible());
    EXPECT_FALSE(ui.root()->pagesView()->isVisible());
    EXPECT_EQ(ui.root()->searchResults()->tile(ui.key("Safari")), nullptr);
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key_Left);
    EXPECT_EQ(ui.store().selection(), 1);
    EXPECT_EQ(ui.root()->searchField()->lineEdit()->text().toStdString(), "n") << "arrow keys reached the field";
    ui.key(Qt::Key_Return);
    ASSERT_EQ(ui.f.workspace.opened.size(), 1u);
    EXPECT_EQ(ui.f.workspace.opened[0], ui.store().apps().at(ui.path("Nova")).path) << "results: Notes Nova Numbers";
}

TEST(LauncherWindow, NoMatchShowsNothingFoundAndEscapeClearsThenCloses) {
    LauncherUi ui({"Alpha"});
    ui.show();
    ui.type("zz");
    EXPECT_TRUE(ui.root()->searchResults()->showsNothingFound());
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.store().query(), "");
    EXPECT_EQ(ui.root()->searchField()->lineEdit()->text().toStdString(), "");
    EXPECT_TRUE(ui.store().visible());
    ui.key(Qt::Key_Escape);
    EXPECT_FALSE(ui.store().visible());
}

TEST(LauncherWindow, DotsAndTheWheelTurnPages) {
    LauncherUi ui(appNames(80));  // three pages
    ui.show();
    ASSERT_EQ(ui.root()->pageDots()->count(), 3);
    const auto dots = ui.root()->layout().dots(3);
    ui.click(ui.sceneToWindow(dots[2].rect.center()));
    EXPECT_EQ(ui.store().page(), 2);
    // The strip has slid so that page 2 is in view.
    EXPECT_DOUBLE_EQ(ui.root()->pagesView()->strip()->x(), -2 * ui.root()->layout().pageSize().width());
    // The dot's click square is 6 points larger on every side.
    ui.click(ui.sceneToWindow(dots[0].rect.center() + QPointF(-9.5, 0)));
    EXPECT_EQ(ui.store().page(), 0);

    QWheelEvent wheel(QPointF(200, 300), QPointF(200, 300), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(ui.window()->windowHandle(), &wheel);
    ui.settle();
    EXPECT_EQ(ui.store().page(), 1);

    // Hidden, the wheel reaches nothing.
    ui.controller->hide();
    ui.settle(0.2);
    QWheelEvent again(QPointF(200, 300), QPointF(200, 300), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(ui.window()->windowHandle(), &again);
    EXPECT_EQ(ui.store().page(), 1);
}

TEST(LauncherWindow, APageSlideGoesOnThroughOtherChangesOfTheStore) {
    LauncherUi ui(appNames(80));
    ui.show();
    QGraphicsObject* strip = ui.root()->pagesView()->strip();
    const double width = ui.root()->layout().pageSize().width();
    ui.store().withAnimation(pageFlipAnimation, [&] { ui.store().showPage(1); });
    ui.root()->syncNow();
    ASSERT_TRUE(ui.views.animator.isRunning(strip, Channel::pageOffset));
    const double midway = strip->x();
    EXPECT_GT(midway, -width);

    // Another change arrives while the pages slide (a selection, a second pass): the slide goes on.
    store_seed::selected(ui.store(), std::set<std::string>{ui.key("App 100")});
    ui.root()->syncNow();
    ui.root()->syncNow();
    EXPECT_TRUE(ui.views.animator.isRunning(strip, Channel::pageOffset));
    EXPECT_DOUBLE_EQ(strip->x(), midway);

    // A new page while sliding turns the slide towards it.
    ui.store().withAnimation(pageFlipAnimation, [&] { ui.store().showPage(2); });
    ui.root()->syncNow();
    EXPECT_TRUE(ui.views.animator.isRunning(strip, Channel::pageOffset));
    ui.views.animator.finishAll();
    EXPECT_DOUBLE_EQ(strip->x(), -2 * width);

    // A page change without a curve jumps.
    store_seed::page(ui.store(), 0);
    ui.root()->syncNow();
    EXPECT_FALSE(ui.views.animator.isRunning(strip, Channel::pageOffset));
    EXPECT_DOUBLE_EQ(strip->x(), 0);
}

TEST(LauncherWindow, SortMenuAndFavouritesSwitchChangeTheStore) {
    LauncherUi ui({"Alpha", "Beta"});
    ui.show();
    SortMenu* sort = ui.root()->sortMenu();
    EXPECT_EQ(sort->naturalWidth(), 30) << "the custom order shows a round button";
    ui.click(ui.sceneToWindow(sort->mapToScene(sort->boundingRect().center())));
    QMenu* menu = ui.root()->environment().openMenu;
    ASSERT_TRUE(menu);
    Names titles;
    for (QAction* a : menu->actions()) titles.push_back(a->text().toStdString() + (a->isChecked() ? "✓" : ""));
    EXPECT_EQ(titles, (Names{"オリジナル✓", "名前", "作成日（新しい順）", "ジャンル"}));
    ui.chooseMenuEntry("作成日（新しい順）");
    EXPECT_EQ(ui.store().sortOrder(), SortOrder::created);
    EXPECT_EQ(sortButtonText(SortOrder::created).toStdString(), "作成日");
    EXPECT_GT(ui.root()->sortMenu()->naturalWidth(), 30);
    EXPECT_EQ(ui.root()->pagesView()->bottomHintText().toStdString(), "ドラッグで並べ替える");

    FavoritesToggle* star = ui.root()->favoritesToggle();
    ui.click(ui.sceneToWindow(star->mapToScene(QPointF(15, 15))));
    EXPECT_TRUE(ui.store().favoritesOnly());
    EXPECT_TRUE(ui.root()->pagesView()->showsEmptyState());
    EXPECT_EQ(ui.root()->pagesView()->bottomHintText().toStdString(), "");
    // The empty state closes the launcher at once.
    ui.click(ui.sceneToWindow(ui.root()->layout().gridArea().center()));
    EXPECT_FALSE(ui.store().visible());
}

TEST(LauncherWindow, TileMenusListTheirCommandsInOrderAndRunThem) {
    LauncherUi ui({"Alpha", "Beta", "Gamma"});
    const Uuid id = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{
        LaunchItem::app(ui.path("Alpha")), LaunchItem::folder(AppFolder{id, "F", {ui.path("Beta"), ui.path("Gamma")}})});
    ui.show();
    EXPECT_EQ(ui.menuOf(ui.key("Alpha")), (Names{"開く", "選択に追加", "前に空白を入れる", revealTitle,
                                                 "お気に入りに追加", "-", "このアプリを隠す"}));
    ui.chooseMenuEntry("お気に入りに追加");
    EXPECT_EQ(ui.store().favorites(), Names{ui.path("Alpha")});
    EXPECT_EQ(ui.menuOf(ui.key("Alpha"))[4], "お気に入りから外す");
    ui.root()->environment().openMenu->close();

    EXPECT_EQ(ui.menuOf(itemkey::forFolder(id)), (Names{"開く", "前に空白を入れる", "フォルダを解除"}));
    ui.chooseMenuEntry("開く");
    ASSERT_TRUE(ui.root()->folderOverlay());
    EXPECT_EQ(ui.menuOf(ui.key("Beta")),
              (Names{"開く", revealTitle, "お気に入りに追加", "フォルダから出す", "-", "このアプリを隠す"}));
    ui.chooseMenuEntry("フォルダから出す");
    EXPECT_EQ(ui.store().items().size(), 3u) << "a folder of one dissolves: Alpha, Gamma, Beta";

    // In the search results the menu is the short one.
    ui.key(Qt::Key_Escape);  // closes the folder and gives the search field the focus again
    EXPECT_FALSE(ui.store().openFolderID().has_value());
    EXPECT_TRUE(ui.store().visible());
    ui.type("gam");
    ASSERT_TRUE(ui.store().isSearching());
    EXPECT_EQ(ui.menuOf(ui.key("Gamma")), (Names{"開く", revealTitle, "お気に入りに追加", "-", "このアプリを隠す"}));
}

// Closing a tile's menu with Escape and right-clicking the tile again at once:
// the second press comes within the double-click time, at the same spot.
TEST(LauncherWindow, AQuickSecondRightClickOnTheSameTileOpensItsMenuAgain) {
    LauncherUi ui({"Alpha", "Beta"});
    ui.show();
    const QPoint at = ui.centreOf(ui.key("Alpha"));
    ui.click(at, {}, Qt::RightButton);
    QPointer<QMenu> first = ui.root()->environment().openMenu;
    ASSERT_TRUE(first);
    // The open menu holds the keyboard: Escape goes to it.
    QTest::keyClick(first->windowHandle(), Qt::Key_Escape);
    ui.settle();
    ASSERT_FALSE(first) << "Escape closed the menu";
    ASSERT_TRUE(ui.store().visible());
    // QTest spaces its clicks apart so that none make a double click: this one comes 0.1 s after the last.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 100;
    ui.click(at, {}, Qt::RightButton);
    QPointer<QMenu> second = ui.root()->environment().openMenu;
    ASSERT_TRUE(second) << "no menu for the second right-click";
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), second.data());
    // The next Escape closes that menu, not the launcher.
    QTest::keyClick(second->windowHandle(), Qt::Key_Escape);
    ui.settle();
    EXPECT_FALSE(second);
    EXPECT_TRUE(ui.store().visible());
}

// Where the desktop hands Alt+Space to the window as an ordinary key, it hides
// the shown launcher and types nothing, with or without a search under way;
// a plain space, or Ctrl+Space, is still the field's.
TEST(LauncherWindow, AltSpaceReachingTheWindowHidesAndTypesNothing) {
    for (const char* before : {"", "n"}) {
        SCOPED_TRACE(std::string("search before: \"") + before + "\"");
        LauncherUi ui({"Notes", "Nova"});
        ui.show();
        ui.type(before);
        ui.key(Qt::Key_Space, Qt::AltModifier);
        EXPECT_FALSE(ui.store().visible()) << "Alt+Space did not hide the launcher";
        EXPECT_EQ(ui.store().query(), before) << "Alt+Space was typed into the search";
        EXPECT_EQ(ui.root()->searchField()->lineEdit()->text().toStdString(), before);
    }
    LauncherUi ui({"Notes"});
    ui.show();
    ui.type("n");
    ui.key(Qt::Key_Space);
    ui.key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(ui.store().visible());
    EXPECT_EQ(ui.store().query().substr(0, 2), "n ") << "a plain space no longer reaches the field";
}
