// The launcher as assistive technology reads it, and the keyboard's way
// through it beside the search field.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <optional>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "views/accessibility/Accessibility.h"
#include "views/KeyboardFocus.h"

using namespace ui_test;

namespace {

QAccessibleInterface* windowTree(LauncherUi& ui) { return QAccessible::queryAccessibleInterface(ui.window()); }

// The first interface under root (depth first) with this role and name.
QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
    if (!root) return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* hit = find(root->child(i), role, name)) return hit;
    return nullptr;
}

struct Fixture {
    LauncherUi ui{{"Alpha", "Beta", "Gamma", "Delta"}};
    Uuid folder = Uuid::random();
    Fixture() {
        store_seed::items(ui.store(), std::vector<LaunchItem>{LaunchItem::folder(AppFolder{folder, "Tools", {ui.path("Alpha"), ui.path("Beta")}}),
                                                   LaunchItem::app(ui.path("Gamma")), LaunchItem::gap(Uuid::random()),
                                                   LaunchItem::app(ui.path("Delta"))});
        ui.store().toggleFavorite(ui.path("Gamma"));
        ui.show();
    }
};

// What a screen reader is told in announcements while this lives.
struct Heard {
    Heard() {
        a11y::observeAnnouncements([this](const QString& text) { said.push_back(text); });
    }
    ~Heard() { a11y::observeAnnouncements({}); }
    std::vector<QString> said;
};

}  // namespace

TEST(Accessibility, TheTreeNamesEveryPartWithItsRoleStatesAndBounds) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    QAccessibleInterface* window = windowTree(ui);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->text(QAccessible::Name), "Tilora");
    EXPECT_EQ(window->role(), QAccessible::Window);
    // The search field's line edit has a window of its own; the application lists only the launcher's.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(ui.root()->searchField()->lineEdit());
    for (int i = 0; i < app->childCount(); ++i) EXPECT_NE(app->child(i), field);
    EXPECT_GE(app->indexOfChild(window), 0);
    EXPECT_EQ(app->indexOfChild(field), -1);

    struct Case {
        QAccessible::Role role;
        QString name;
        std::optional<QString> description;  // none: not checked
        QString parentName;
    };
    const Case cases[] = {
        {QAccessible::EditableText, "検索", {}, "Tilora"},
        {QAccessible::CheckBox, "お気に入りだけを表示", {}, "Tilora"},
        {QAccessible::ButtonMenu, "並び順を変える", {}, "Tilora"},
        {QAccessible::Table, "ページ 1 / 1", {}, "Tilora"},
        {QAccessible::Cell, "Tools", "フォルダ、2項目", "ページ 1 / 1"},
        {QAccessible::Cell, "Gamma", "アプリケーション、お気に入り", "ページ 1 / 1"},
        // Its word once: a reader says the name and then the description.
        {QAccessible::Cell, "空白", "", "ページ 1 / 1"},
    };
    const QRect screen(ui.window()->mapToGlobal(QPoint()), ui.window()->size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* iface = find(window, c.role, c.name);
        ASSERT_TRUE(iface);
        if (c.description) {
            EXPECT_EQ(iface->text(QAccessible::Description), *c.description);
        }
        ASSERT_TRUE(iface->parent());
        EXPECT_EQ(iface->parent()->text(QAccessible::Name), c.parentName);
        EXPECT_GE(iface->parent()->indexOfChild(iface), 0);
        // A page's frame may run past the window's edge; what it holds lies within.
        if (c.role == QAccessible::Table) EXPECT_TRUE(screen.intersects(iface->rect()));
        else EXPECT_TRUE(screen.contains(iface->rect())) << "bounds off the window";
        EXPECT_FALSE(iface->rect().isEmpty());
    }
    // A tile's bounds are its drawn block, where a click lands on it.
    QAccessibleInterface* gamma = find(window, QAccessible::Cell, "Gamma");
    EXPECT_TRUE(gamma->rect().contains(ui.window()->mapToGlobal(ui.centreOf(ui.key("Gamma")))));
    EXPECT_EQ(window->childAt(gamma->rect().center().x(), gamma->rect().center().y())->text(QAccessible::Name),
              "ページ 1 / 1");

    // States: the search field editable as a line edit is; the star checkable,
    // checked with favourites only; the sort order as the button's value.
    QAccessibleInterface* search = find(window, QAccessible::EditableText, "検索");
    EXPECT_TRUE(search->state().editable);
    EXPECT_FALSE(search->state().readOnly);
    QAccessibleInterface* star = find(window, QAccessible::CheckBox, "お気に入りだけを表示");
    EXPECT_TRUE(star->state().checkable);
    EXPECT_FALSE(star->state().checked);
    ui.store().setSortOrder(SortOrder::name);
    ui.settle();
    EXPECT_EQ(find(window, QAccessible::ButtonMenu, "並び順を変える")->text(QAccessible::Value), "名前");
    ui.store().toggleFavoritesOnly();
    ui.settle();
    EXPECT_TRUE(star->state().checked);
}

TEST(Accessibility, PageDotsAreTabsThatTurnThePage) {
    LauncherUi ui(appNames(36));
    ui.show();
    QAccessibleInterface* window = windowTree(ui);
    QAccessibleInterface* dots = find(window, QAccessible::PageTabList, "ページ");
    ASSERT_TRUE(dots);
    ASSERT_EQ(dots->childCount(), 2);
    QAccessibleInterface* second = dots->child(1);
    EXPECT_EQ(second->text(QAccessible::Name), "ページ 2");
    EXPECT_EQ(second->parent(), dots);
    EXPECT_FALSE(second->state().selected);
    EXPECT_FALSE(second->rect().isEmpty());
    EXPECT_TRUE(find(window, QAccessible::Table, "ページ 2 / 2")->state().offscreen);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ui.settle();
    EXPECT_EQ(ui.store().page(), 1);
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(find(window, QAccessible::Table, "ページ 2 / 2")->state().offscreen);
}

namespace {
// Where no tile is (past the last tile of a short row, off the table), still a
// cell: Qt's AT-SPI bridge asks the cell at any position a reader names about
// its extents and selection without checking there is one. Nameless, invisible,
// not selected, one cell wide and high, at its position clamped into the table,
// the same one each time it is asked, registered, and not among the children.
void expectEmptyCellsOf(QAccessibleInterface* table, int tiles, int rows, int columns) {
    QAccessibleTableInterface* grid = table->tableInterface();
    const int lastRow = std::max(0, rows - 1), lastColumn = columns - 1;
    struct Case {
        const char* what;
        int row, column, clampedRow, clampedColumn;
    };
    std::vector<Case> cases{{"a row off the table", rows, 0, lastRow, 0},
                            {"a column off the table", 0, columns, 0, lastColumn},
                            {"a negative row", -1, 0, 0, 0},
                            {"a negative column", 0, -1, 0, 0},
                            {"both negative", -5, -9, 0, 0},
                            {"far off", 99, 99, lastRow, lastColumn},
                            {"the largest ints", INT_MAX, INT_MAX, lastRow, lastColumn},
                            {"the smallest ints", INT_MIN, INT_MIN, 0, 0}};
    if (tiles % columns != 0) {
        const int r = tiles / columns;
        cases.push_back({"after the last tile of a short row", r, tiles % columns, r, tiles % columns});
        cases.push_back({"the end of a short row", r, lastColumn, r, lastColumn});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.what << " (" << k.row << ", " << k.column << ")");
        QAccessibleInterface* cell = grid->cellAt(k.row, k.column);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->isValid());
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), "");
        EXPECT_TRUE(cell->state().invisible);
        EXPECT_FALSE(cell->state().selected);
        EXPECT_EQ(cell->childCount(), 0);
        EXPECT_EQ(table->indexOfChild(cell), -1);
        EXPECT_EQ(cell->parent(), table);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->rowIndex(), k.clampedRow);
        EXPECT_EQ(place->columnIndex(), k.clampedColumn);
        EXPECT_EQ(place->rowExtent(), 1);
        EXPECT_EQ(place->columnExtent(), 1);
        EXPECT_FALSE(place->isSelected());
        EXPECT_TRUE(place->rowHeaderCells().isEmpty());
        EXPECT_TRUE(place->columnHeaderCells().isEmpty());
        EXPECT_EQ(place->table(), table);
        EXPECT_EQ(grid->cellAt(k.row, k.column), cell) << "the same cell each time";
        const QAccessible::Id id = QAccessible::uniqueId(cell);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(QAccessible::accessibleInterface(id), cell);
    }
    EXPECT_EQ(grid->selectedCellCount(), static_cast<int>(grid->selectedCells().size()));
    for (QAccessibleInterface* selected : grid->selectedCells()) EXPECT_GE(table->indexOfChild(selected), 0);
}

// The table's shape, and each of its cells where the layout puts it: the
// tile of keys[r × columns + c] at (r, c), answering that row and column, one
// cell wide and high, in a row with its neighbours on the screen and under the
// cell above it. Past the last tile, and off the table, an empty cell.
void expectTableOf(LauncherUi& ui, QAccessibleInterface* table, const std::vector<std::string>& keys, int rows,
                   int columns) {
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* grid = table->tableInterface();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), rows);
    EXPECT_EQ(grid->columnCount(), columns);
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const int r = i / columns, c = i % columns;
        SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
        QAccessibleInterface* cell = grid->cellAt(r, c);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell, QAccessible::queryAccessibleInterface(ui.root()->tile(keys[static_cast<std::size_t>(i)])));
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->rowIndex(), r);
        EXPECT_EQ(place->columnIndex(), c);
        EXPECT_EQ(place->rowExtent(), 1);
        EXPECT_EQ(place->columnExtent(), 1);
        EXPECT_EQ(place->table(), table);
        EXPECT_EQ(table->indexOfChild(cell), i) << "the bridge asks a cell's row by its index";
        if (c > 0) {
            const QRect left = grid->cellAt(r, c - 1)->rect();
            EXPECT_EQ(cell->rect().center().y(), left.center().y());
            EXPECT_GT(cell->rect().left(), left.left());
        }
        if (r > 0) {
            const QRect above = grid->cellAt(r - 1, c)->rect();
            EXPECT_EQ(cell->rect().center().x(), above.center().x());
            EXPECT_GT(cell->rect().top(), above.top());
        }
    }
    expectEmptyCellsOf(table, static_cast<int>(keys.size()), rows, columns);
}
}  // namespace

// A screen reader moving by rows hears the row and column: every page, the
// search results and the open folder are tables laid out as they are drawn.
TEST(Accessibility, PagesResultsAndAFoldersItemsAreTablesInTheirOwnColumns) {
    const std::vector<std::string> names = appNames(48);
    LauncherUi ui(names);
    std::vector<std::string> inFolder;
    for (int i = 0; i < 8; ++i) inFolder.push_back(ui.path(names[static_cast<std::size_t>(i)]));
    const Uuid folder = Uuid::random();
    std::vector<LaunchItem> items{LaunchItem::folder(AppFolder{folder, "Box", inFolder})};
    for (std::size_t i = 8; i < names.size(); ++i) items.push_back(LaunchItem::app(ui.path(names[i])));
    store_seed::items(ui.store(), items);
    ui.show();
    QAccessibleInterface* window = windowTree(ui);
    const auto& pageKeys = ui.root()->pagesView()->pageKeys();
    ASSERT_EQ(pageKeys.size(), 2u);
    ASSERT_EQ(pageKeys[1].size(), 6u);

    // The page shown: 5 rows of 7; the short last page, off screen: one row of 6.
    expectTableOf(ui, find(window, QAccessible::Table, "ページ 1 / 2"), pageKeys[0], 5, 7);
    {
        SCOPED_TRACE("the last page");
        ui.store().showPage(1);
        ui.settle();
        expectTableOf(ui, find(window, QAccessible::Table, "ページ 2 / 2"), pageKeys[1], 1, 7);
        ui.store().showPage(0);
        ui.settle();
    }
    // The results: as many rows of 7 as they fill, the highlighted one selected.
    ui.type("App 1");
    const std::vector<std::string> found = ui.root()->searchResults()->keys();
    ASSERT_GT(found.size(), 7u);
    QAccessibleInterface* results = find(window, QAccessible::Table, "検索結果");
    {
        SCOPED_TRACE("the results");
        expectTableOf(ui, results, found, static_cast<int>((found.size() + 6) / 7), 7);
    }
    ASSERT_EQ(results->tableInterface()->selectedCellCount(), 1);
    EXPECT_EQ(results->tableInterface()->selectedCells().front(), results->tableInterface()->cellAt(0, 0));
    ui.type("zzz");
    EXPECT_EQ(results->tableInterface()->rowCount(), 0) << "nothing found: no rows";
    {
        SCOPED_TRACE("nothing found");
        expectEmptyCellsOf(results, 0, 0, 7);
        EXPECT_EQ(results->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), "") << "the notice is no cell";
    }
    ui.key(Qt::Key_Escape);

    // The open folder: 8 items in its 6 columns, not the grid's 7.
    ui.store().openFolder(folder);
    ui.settle();
    QAccessibleInterface* dialog = find(window, QAccessible::Dialog, "Box");
    ASSERT_TRUE(dialog);
    std::vector<std::string> folderKeys;
    for (const std::string& path : inFolder) folderKeys.push_back(itemkey::forApp(path));
    {
        SCOPED_TRACE("the folder");
        expectTableOf(ui, dialog->child(1), folderKeys, 2, 6);
    }
    ui.key(Qt::Key_Escape);

    // The selected tiles are the table's selected cells; the ring alone selects nothing.
    const KeyFocus& focus = ui.root()->environment().keyFocus;
    for (int i = 0; i < 4 && focus.target != KeyTarget::grid; ++i) ui.key(Qt::Key_Tab);
    ASSERT_EQ(focus.target, KeyTarget::grid);
    ui.store().toggleSelection(pageKeys[0][9]);
    ui.settle();
    QAccessibleTableInterface* page = find(window, QAccessible::Table, "ページ 1 / 2")->tableInterface();
    ASSERT_EQ(page->selectedCellCount(), 1);
    EXPECT_EQ(page->selectedCells().front(), page->cellAt(1, 2));
    EXPECT_TRUE(page->cellAt(1, 2)->tableCellInterface()->isSelected());
    QAccessibleInterface* ringed = QAccessible::queryAccessibleInterface(ui.root()->tile(focus.tileKey));
    ASSERT_TRUE(ringed);
    EXPECT_TRUE(ringed->state().focused);
    EXPECT_FALSE(ringed->tableCellInterface()->isSelected());
}

TEST(Accessibility, ActionsPressAndShowMenuAndSearchResultsAndFolderAreReadable) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    QAccessibleInterface* window = windowTree(ui);
    auto* folderActions = find(window, QAccessible::Cell, "Tools")->actionInterface();
    ASSERT_TRUE(folderActions);
    EXPECT_TRUE(folderActions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    folderActions->doAction(QAccessibleActionInterface::pressAction());
    ui.settle();
    QAccessibleInterface* dialog = find(window, QAccessible::Dialog, "Tools");
    ASSERT_TRUE(dialog);
    // The name field beside the list of items: positions count only items.
    ASSERT_EQ(dialog->childCount(), 2);
    EXPECT_EQ(dialog->child(0)->role(), QAccessible::EditableText);
    EXPECT_EQ(dialog->child(0)->text(QAccessible::Name), "フォルダ名");
    EXPECT_EQ(dialog->child(0)->text(QAccessible::Value), "Tools");
    EXPECT_EQ(dialog->child(0)->parent(), dialog);
    EXPECT_TRUE(dialog->child(0)->state().editable);
    QAccessibleInterface* items = dialog->child(1);
    EXPECT_EQ(items->role(), QAccessible::Table);
    EXPECT_EQ(items->parent(), dialog);
    ASSERT_EQ(items->childCount(), 2);
    EXPECT_EQ(items->child(0)->text(QAccessible::Name), "Alpha");
    EXPECT_EQ(items->indexOfChild(items->child(0)), 0);
    EXPECT_EQ(items->child(1)->parent(), items);
    EXPECT_EQ(windowTree(ui)->childAt(items->child(0)->rect().center().x(), items->child(0)->rect().center().y()), dialog);
    ui.key(Qt::Key_Escape);

    ui.type("gam");
    QAccessibleInterface* results = find(window, QAccessible::Table, "検索結果");
    ASSERT_TRUE(results);
    ASSERT_EQ(results->childCount(), 1);
    EXPECT_EQ(results->child(0)->parent(), results);
    EXPECT_TRUE(results->child(0)->state().selected);
    results->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(ui.f.workspace.opened, std::vector<std::string>{ui.path("Gamma")});

    ui.show();
    ui.type("zzz");
    ASSERT_TRUE(find(window, QAccessible::StaticText, "見つかりません"));
}

TEST(Accessibility, TabArrowsReturnAndTheMenuKeyReachTheGridWithoutThePointer) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    const KeyFocus& focus = ui.root()->environment().keyFocus;
    const std::string folderKey = itemkey::forFolder(fx.folder);
    ui.key(Qt::Key_Tab);
    EXPECT_EQ(focus.target, KeyTarget::star);
    ui.key(Qt::Key_Space);
    EXPECT_TRUE(ui.store().favoritesOnly());
    ui.key(Qt::Key_Space);
    ui.key(Qt::Key_Tab);
    EXPECT_EQ(focus.target, KeyTarget::sort);
    ui.key(Qt::Key_Tab);
    ASSERT_EQ(focus.target, KeyTarget::grid);
    EXPECT_EQ(focus.tileKey, folderKey);
    QAccessibleInterface* ringed = find(windowTree(ui), QAccessible::Cell, "Tools");
    EXPECT_TRUE(ringed->state().focused);
    EXPECT_FALSE(ringed->state().selected) << "the ring is the focus, not a selection";
    ui.store().toggleSelection(ui.key("Gamma"));
    ui.settle();
    EXPECT_TRUE(find(windowTree(ui), QAccessible::Cell, "Gamma")->state().selected);
    ui.store().toggleSelection(ui.key("Gamma"));
    ui.settle();

    // Arrows move the ring; Left and Right at the page's ends stay (one page).
    ui.key(Qt::Key_Right);
    EXPECT_EQ(focus.tileKey, ui.key("Gamma"));
    ui.key(Qt::Key_Left);
    ui.key(Qt::Key_Left);
    EXPECT_EQ(focus.tileKey, folderKey);
    EXPECT_EQ(ui.store().page(), 0);

    // Menu key and Shift+F10: the ringed tile's menu.
    ui.key(Qt::Key_Menu);
    ASSERT_TRUE(ui.root()->environment().openMenu);
    ui.root()->environment().openMenu->close();
    ui.settle();
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(ui.root()->environment().openMenu);
    ui.root()->environment().openMenu->close();
    ui.settle();
    EXPECT_EQ(focus.target, KeyTarget::grid) << "closing the menu brings the keyboard back to the grid";

    // Return opens the folder with the ring on its first item; Escape closes it, the ring back on it.
    ui.key(Qt::Key_Left);
    ui.key(Qt::Key_Return);
    ASSERT_TRUE(ui.store().openFolderID().has_value());
    EXPECT_EQ(focus.tileKey, ui.key("Alpha"));
    ui.key(Qt::Key_Right);
    EXPECT_EQ(focus.tileKey, ui.key("Beta"));
    ui.key(Qt::Key_Escape);
    EXPECT_FALSE(ui.store().openFolderID().has_value());
    EXPECT_EQ(focus.tileKey, folderKey);
    EXPECT_EQ(focus.target, KeyTarget::grid);

    // Return on an application launches it.
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key_Return);
    EXPECT_EQ(ui.f.workspace.opened, std::vector<std::string>{ui.path("Gamma")});
}

TEST(Accessibility, InTheSearchFieldTheKeysStayTheStores) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    // Left and Right turn pages, Up and Down pass on, as without the grid's ring.
    ui.key(Qt::Key_Right);
    EXPECT_EQ(ui.root()->environment().keyFocus.target, KeyTarget::search);
    EXPECT_TRUE(ui.root()->environment().keyFocus.tileKey.empty());
    ui.type("a");
    ui.key(Qt::Key_Menu);
    ASSERT_TRUE(ui.root()->environment().openMenu) << "the highlighted result's menu";
}

// A desktop entry's own actions are menu items like the others: the keyboard
// opens the menu and reaches them, a screen reader hears them by name.
TEST(Accessibility, AnEntrysActionsAreReachedByTheKeyboardAndNamedInTheMenu) {
    TempDir dir;
    ScopedVariable lang("LC_ALL", "ja_JP.UTF-8");
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(QString::fromStdString((dir / "private.png").string())));
    writeFile(dir / "applications/browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Browser\nExec=/bin/true\nActions=private;\n"
              "[Desktop Action private]\nName=Private Window\nName[ja]=プライベートウィンドウ\nIcon=" +
                  (dir / "private.png").string() + "\nExec=/bin/true --private %u\n");
    LauncherUi ui({}, nullptr, {(dir / "applications").string()});
    ui.show();
    const std::string key = itemkey::forApp((dir / "applications/browser.desktop").string());
    for (int i = 0; i < 3; ++i) ui.key(Qt::Key_Tab);
    ASSERT_TRUE(ui.root()->environment().keyFocus.ringsTile(key));

    ui.key(Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = ui.root()->environment().openMenu;
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[1]->text(), "プライベートウィンドウ");
    EXPECT_FALSE(menu->actions()[1]->icon().isNull());
    EXPECT_TRUE(menu->actions()[2]->isSeparator());
    EXPECT_TRUE(find(QAccessible::queryAccessibleInterface(menu), QAccessible::MenuItem, "プライベートウィンドウ"));

    ASSERT_TRUE(menu->activeAction());
    EXPECT_EQ(menu->activeAction()->text(), "開く") << "the menu opens on its first item";
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ui.settle();
    EXPECT_EQ(ui.f.workspace.started, (std::vector<std::vector<std::string>>{{"/bin/true", "--private"}}));
    EXPECT_FALSE(ui.store().visible()) << "a started action dismisses the launcher";
}

namespace {
// Stands for the accessibility bridge: an application filter that hands a
// key press to the screen reader, which takes Return (its Where Am I).
struct ScreenReaderKeys : QObject {
    QWindow* panel;
    int taken = 0;
    explicit ScreenReaderKeys(QWindow* panel) : panel(panel) { qApp->installEventFilter(this); }
    ~ScreenReaderKeys() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != panel || event->type() != QEvent::KeyPress) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return) return false;
        ++taken;
        return true;
    }
};
}  // namespace

TEST(Accessibility, TheScreenReaderSeesEveryKeyFirstOnEveryShowing) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    // The screen reader starts while the launcher runs; the launcher is shown again.
    auto reader = std::make_unique<ScreenReaderKeys>(ui.window()->windowHandle());
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        ui.controller->hide();
        ui.settle(0.2);
        ui.show();
        ui.key(Qt::Key_Tab);
        ui.key(Qt::Key_Tab);
        ui.key(Qt::Key_Tab);
        ui.key(Qt::Key_Right);  // the ring on Gamma
        ui.key(Qt::Key_Return);
        EXPECT_EQ(reader->taken, showing + 1);
        EXPECT_TRUE(ui.f.workspace.opened.empty()) << "the launcher took the screen reader's key";
    }
    // Without the screen reader the same key starts the ringed application.
    reader.reset();
    ui.key(Qt::Key_Return);
    EXPECT_EQ(ui.f.workspace.opened, std::vector<std::string>{ui.path("Gamma")});
}

// The search speaks without taking the reader's focus from the field: the
// highlighted result with the current count at each change, nothing found,
// the query cleared.
TEST(Accessibility, TheSearchAnnouncesItsHighlightedResultCountNothingFoundAndClearing) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    Heard heard;
    auto result = [&](int i) {
        const std::string& key = ui.root()->searchResults()->keys().at(static_cast<std::size_t>(i));
        return QAccessible::queryAccessibleInterface(ui.root()->tile(key))->text(QAccessible::Name);
    };
    ui.type("a");
    ui.settle(0.2);
    const auto count = static_cast<int>(ui.root()->searchResults()->keys().size());
    ASSERT_GE(count, 2);
    ASSERT_EQ(heard.said.size(), 1u);
    EXPECT_EQ(heard.said.back(), QString("%1、%2件中1件目").arg(result(0)).arg(count));
    ui.key(Qt::Key_Right);
    ui.settle(0.2);
    EXPECT_EQ(heard.said.back(), QString("%1、%2件中2件目").arg(result(1)).arg(count));

    // Typed on quickly: said once, with the count of this query, not the last one's.
    const std::size_t before = heard.said.size();
    ui.type("lph");
    ui.settle(0.2);
    EXPECT_EQ(heard.said.size(), before + 1);
    EXPECT_EQ(heard.said.back(), "Alpha、1件中1件目");
    ui.type("zz");
    ui.settle(0.2);
    EXPECT_EQ(heard.said.back(), "見つかりません");
    ui.key(Qt::Key_Escape);
    ui.settle(0.2);
    EXPECT_EQ(heard.said.back(), "検索を消去しました");
    EXPECT_TRUE(ui.store().visible()) << "the first Escape clears the query only";
    EXPECT_EQ(ui.root()->environment().keyFocus.target, KeyTarget::search);
}

// A command from a tile's menu says what it did; the notice in place of no
// favourites is read out, and tells the keyboard's way to the menu too.
TEST(Accessibility, MenuCommandsAndTheEmptyFavouritesNoticeAreAnnounced) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    Heard heard;
    const struct {
        std::string app, entry;
        QString said;
    } cases[] = {
        {"Delta", "お気に入りに追加", "「Delta」をお気に入りに追加しました"},
        {"Delta", "お気に入りから外す", "「Delta」をお気に入りから外しました"},
        {"Gamma", "お気に入りから外す", "「Gamma」をお気に入りから外しました"},
        {"Delta", "このアプリを隠す", "「Delta」を隠しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ui.menuOf(ui.key(c.app));
        ui.chooseMenuEntry(c.entry);
        ASSERT_FALSE(heard.said.empty());
        EXPECT_EQ(heard.said.back(), c.said);
    }
    ui.key(Qt::Key_Tab);
    ui.key(Qt::Key_Space);  // the star: favourites only, and there are none
    ASSERT_TRUE(ui.root()->pagesView()->showsEmptyState());
    EXPECT_TRUE(heard.said.back().startsWith("お気に入りはまだありません")) << heard.said.back().toStdString();
    EXPECT_TRUE(heard.said.back().contains("Shift+F10"));
}

namespace {
// The names of what a screen reader is told has the focus, while this lives.
struct FocusEvents {
    std::vector<QString> said;
    QPointer<QObject> last;  // what has the focus now
    FocusEvents() {
        a11y::observeFocus([this](QObject* o) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
            said.push_back(iface ? iface->text(QAccessible::Name) : QString());
            last = o;
        });
    }
    ~FocusEvents() { a11y::observeFocus({}); }
};
}  // namespace

// A folder says its name and size on opening; Tab goes between its items and
// its name; Escape gives the focus back to the folder's tile.
TEST(Accessibility, AFolderIsAnnouncedItsNameReachedByTabAndItsTileFocusedOnClosing) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    Heard heard;
    FocusEvents focus;
    const KeyFocus& keys = ui.root()->environment().keyFocus;
    for (int i = 0; i < 3; ++i) ui.key(Qt::Key_Tab);
    ui.key(Qt::Key_Return);
    ASSERT_TRUE(ui.store().openFolderID().has_value());
    ASSERT_FALSE(heard.said.empty());
    EXPECT_EQ(heard.said.back(), "フォルダ「Tools」、2項目");
    ui.key(Qt::Key_Tab);
    EXPECT_EQ(keys.target, KeyTarget::folderName);
    ASSERT_FALSE(focus.said.empty());
    EXPECT_EQ(focus.said.back(), "フォルダ名");
    QLineEdit* name = ui.root()->folderOverlay()->nameField();
    EXPECT_TRUE(name->hasFocus());
    ui.type("Kit");  // Tab selected the whole name: typing replaces it
    ui.key(Qt::Key_Return);
    EXPECT_EQ(ui.store().openedFolder()->name, "Kit") << "typing renames the folder";
    ui.key(Qt::Key_Tab);
    EXPECT_EQ(keys.target, KeyTarget::grid);
    EXPECT_EQ(keys.tileKey, ui.key("Alpha"));

    // Closed from its name: the ring and the focus on the folder's tile while the items still exist.
    ui.key(Qt::Key_Tab);
    focus.said.clear();
    ui.key(Qt::Key_Escape);
    EXPECT_FALSE(ui.store().openFolderID().has_value());
    EXPECT_EQ(keys.target, KeyTarget::grid);
    EXPECT_EQ(keys.tileKey, itemkey::forFolder(fx.folder));
    ASSERT_FALSE(focus.said.empty());
    EXPECT_EQ(focus.said.front(), "Kit");
}

// A screen reader speaks the folder's tile after Escape while it still asks
// about what had the focus in the folder (its context, to say only what
// changed): that must not be gone when the exit has ended. It stays, hidden and
// out of the tree, until the folder opens again.
TEST(Accessibility, ClosingAFolderFocusesItsTileWhileWhatHadTheFocusStillAnswers) {
    struct Case {
        const char* from;
        int tabs;  // after the opening, which puts the focus on the first item
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {"its first item", 0, QAccessible::Cell, "Alpha"},
        {"its name field", 1, QAccessible::EditableText, "フォルダ名"},
        {"an item reached again by Tab", 2, QAccessible::Cell, "Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Fixture fx;
        LauncherUi& ui = fx.ui;
        FocusEvents focus;
        for (int i = 0; i < 3; ++i) ui.key(Qt::Key_Tab);
        ui.key(Qt::Key_Return);
        ASSERT_TRUE(ui.store().openFolderID().has_value());
        for (int i = 0; i < c.tabs; ++i) ui.key(Qt::Key_Tab);
        ASSERT_TRUE(focus.last);
        const QPointer<QObject> had = focus.last;
        ASSERT_EQ(focus.said.back(), c.name);

        focus.said.clear();
        ui.key(Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.settle();
        EXPECT_FALSE(ui.store().openFolderID().has_value());
        EXPECT_EQ(ui.root()->folderOverlay(), nullptr);
        ASSERT_FALSE(focus.said.empty());
        EXPECT_EQ(focus.said.front(), "Tools");
        ASSERT_TRUE(had) << "what had the focus went with the folder";
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(had);
        ASSERT_TRUE(iface && iface->isValid());
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_TRUE(iface->state().invisible);
        EXPECT_FALSE(find(windowTree(ui), c.role, c.name)) << "a closed folder's parts are out of the tree";

        // Opened again: the same folder, afresh, in the tree.
        ui.key(Qt::Key_Return);
        ASSERT_TRUE(ui.root()->folderOverlay());
        EXPECT_EQ(ui.root()->folderOverlay()->nameField()->text(), "Tools");
        QAccessibleInterface* again = find(windowTree(ui), c.role, c.name);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->state().invisible);
        EXPECT_EQ(focus.said.back(), "Alpha");
    }
}

// Every menu opens on an item (the sort menu on the current order); closing
// it says where the keyboard is again; a command's effect is said.
TEST(Accessibility, MenusOpenOnAnItemGiveTheFocusBackAndSayTheirEffect) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    Heard heard;
    FocusEvents focus;
    ViewEnvironment& env = ui.root()->environment();
    for (int i = 0; i < 3; ++i) ui.key(Qt::Key_Tab);
    ui.key(Qt::Key_Right);  // Gamma
    ui.key(Qt::Key_Menu);
    ASSERT_TRUE(env.openMenu);
    ui.settle();
    ASSERT_TRUE(env.openMenu->activeAction());
    EXPECT_EQ(env.openMenu->activeAction(), env.openMenu->actions().front());
    focus.said.clear();
    QTest::keyClick(env.openMenu, Qt::Key_Escape);
    ui.settle(0.3);
    ASSERT_FALSE(focus.said.empty());
    EXPECT_EQ(focus.said.back(), "Gamma");

    ui.menuOf(ui.key("Gamma"));
    ui.chooseMenuEntry("前に空白を入れる");
    EXPECT_EQ(heard.said.back(), "空白を入れました");
    ui.store().setSortOrder(SortOrder::name);
    ui.settle();
    EXPECT_EQ(heard.said.back(), "並び順を「名前」にしました");

    ui.key(Qt::Key_Tab, Qt::ShiftModifier);  // the sort button
    ASSERT_EQ(env.keyFocus.target, KeyTarget::sort);
    ui.key(Qt::Key_Space);
    ASSERT_TRUE(env.openMenu);
    ui.settle();
    ASSERT_TRUE(env.openMenu->activeAction());
    EXPECT_EQ(env.openMenu->activeAction()->text(), "名前") << "the sort menu starts on the current order";
    focus.said.clear();
    QTest::keyClick(env.openMenu, Qt::Key_Escape);
    ui.settle(0.3);
    ASSERT_FALSE(focus.said.empty());
    EXPECT_EQ(focus.said.back(), "並び順を変える");
}

// In the search field the Menu key opens the application's own commands (the tray's).
TEST(Accessibility, TheMenuKeyInTheSearchFieldOpensTheApplicationsCommands) {
    Fixture fx;
    LauncherUi& ui = fx.ui;
    ViewEnvironment& env = ui.root()->environment();
    ui.key(Qt::Key_Menu);
    EXPECT_FALSE(env.openMenu) << "nothing to open without the application's commands";
    int asked = 0;
    env.commandsMenu = [&asked] {
        ++asked;
        auto* menu = new QMenu;
        menu->addAction("アプリを読み込み直す");
        return menu;
    };
    ui.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(env.openMenu);
    EXPECT_EQ(asked, 1);
    ui.settle();
    ASSERT_TRUE(env.openMenu->activeAction());
    EXPECT_EQ(env.openMenu->activeAction()->text(), "アプリを読み込み直す");
    env.openMenu->close();
    ui.settle();
    ui.type("a");
    ui.key(Qt::Key_Menu);
    EXPECT_EQ(asked, 1) << "with a result highlighted, the Menu key is the result's";
}
