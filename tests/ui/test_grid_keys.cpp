// The grid's keys for keyboard and screen-reader users, through the
// window's own key handling: Home, End, Page Up, Page Down and the edge;
// the arrows in an open folder.
#include <QLineEdit>

#include "LauncherUi.h"
#include "views/KeyboardFocus.h"
#include "views/SearchField.h"

using namespace ui_test;

TEST(GridKeys, HomeEndAndThePageKeysMoveTheRingAndAnEdgeIsHeard) {
    LauncherUi ui(appNames(40));  // pages of 35 and 5
    ui.show();
    int edges = 0;
    ui.root()->keyboard().setEdgeCue([&] { ++edges; });
    const KeyFocus& focus = ui.root()->environment().keyFocus;
    for (int i = 0; i < 3; ++i) ui.key(Qt::Key_Tab);
    ASSERT_EQ(focus.target, KeyTarget::grid);
    ASSERT_EQ(focus.tileKey, ui.key("App 100"));

    struct Step {
        Qt::Key key;
        const char* ringed;
        int page;
        int edges;
    };
    const Step steps[] = {
        {Qt::Key_End, "App 134", 0, 0},
        {Qt::Key_Right, "App 135", 1, 0},  // the ring takes the page with it
        {Qt::Key_Home, "App 135", 1, 1},   // already on the page's first tile
        {Qt::Key_End, "App 139", 1, 1},
        {Qt::Key_PageUp, "App 104", 0, 1},  // the same cell of the previous page
        {Qt::Key_Down, "App 111", 0, 1},
        {Qt::Key_PageDown, "App 139", 1, 1},  // a shorter page: its last tile
        {Qt::Key_PageDown, "App 139", 1, 2},  // no page after the last
        {Qt::Key_Down, "App 139", 1, 3},
        {Qt::Key_PageUp, "App 104", 0, 3},
        {Qt::Key_Home, "App 100", 0, 3},
        {Qt::Key_Up, "App 100", 0, 4},
        {Qt::Key_Left, "App 100", 0, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QTest::toString(step.key));
        ui.key(step.key);
        EXPECT_EQ(focus.tileKey, ui.key(step.ringed));
        EXPECT_EQ(ui.store().page(), step.page);
        EXPECT_EQ(edges, step.edges);
    }
    TileBase* ringed = ui.root()->tile(focus.tileKey);
    ASSERT_TRUE(ringed);
    EXPECT_TRUE(ringed->isVisible()) << "the ringed tile is on the page in view";
}

TEST(GridKeys, InTheSearchFieldHomeEndAndThePageKeysStayTheFields) {
    LauncherUi ui(appNames(40));
    ui.show();
    int edges = 0;
    ui.root()->keyboard().setEdgeCue([&] { ++edges; });
    ui.type("ap");
    QLineEdit* field = ui.root()->searchField()->lineEdit();
    ui.key(Qt::Key_Home);
    EXPECT_EQ(field->cursorPosition(), 0);
    ui.key(Qt::Key_End);
    EXPECT_EQ(field->cursorPosition(), 2);
    ui.key(Qt::Key_Escape);
    ui.key(Qt::Key_PageDown);
    EXPECT_EQ(ui.store().page(), 0);
    EXPECT_EQ(ui.root()->environment().keyFocus.target, KeyTarget::search);
    EXPECT_EQ(edges, 0);
}

TEST(GridKeys, InAFolderOfEightDownRingsTheItemDrawnBelow) {
    const std::vector<std::string> names = appNames(10);
    LauncherUi ui(names);
    std::vector<std::string> inFolder;
    for (int i = 0; i < 8; ++i) inFolder.push_back(ui.path(names[static_cast<std::size_t>(i)]));
    const Uuid folder = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::folder(AppFolder{folder, "Box", inFolder}),
                                                          LaunchItem::app(ui.path("App 108")),
                                                          LaunchItem::app(ui.path("App 109"))});
    ui.show();
    const KeyFocus& focus = ui.root()->environment().keyFocus;
    for (int i = 0; i < 3; ++i) ui.key(Qt::Key_Tab);
    ASSERT_EQ(focus.target, KeyTarget::grid);
    ui.key(Qt::Key_Return);
    ASSERT_TRUE(ui.store().openFolderID().has_value());
    ASSERT_EQ(focus.tileKey, ui.key("App 100"));
    ui.key(Qt::Key_Down);
    ASSERT_EQ(focus.tileKey, ui.key("App 106")) << "the folder draws 8 items in rows of 6";
    // The ringed tile is the one drawn right below the first.
    const QPoint first = ui.centreOf(ui.key("App 100")), below = ui.centreOf(focus.tileKey);
    EXPECT_EQ(below.x(), first.x());
    EXPECT_GT(below.y(), first.y());
}
