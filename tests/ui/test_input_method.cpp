// The input method's view of the fields in the scene: where the caret is on
// the screen (its candidate window opens there) and that it is told when the
// caret moves.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QSignalSpy>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "views/FolderOverlay.h"
#include "views/LauncherRootView.h"
#include "views/SearchField.h"

using namespace ui_test;

namespace {

// The caret as the input method sees it, in screen coordinates: the focus
// object answers the query in its own coordinates, QInputMethod maps them
// into the window, the platform's input context from there to the screen.
QRect caretOnScreen() {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) return {};
    const QRect inWindow = QGuiApplication::inputMethod()->cursorRectangle().toAlignedRect();
    if (!inWindow.isValid()) return {};
    return inWindow.translated(window->mapToGlobal(QPoint(0, 0)));
}

// Where the line edit itself puts its caret, carried through its proxy and
// the view to the screen.
QRect caretOfField(LauncherWindow* window, QLineEdit* edit) {
    const QRect local = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QGraphicsProxyWidget* proxy = edit->graphicsProxyWidget();
    const QPolygon inView = window->mapFromScene(proxy->mapToScene(QRectF(local)));
    return inView.boundingRect().translated(window->viewport()->mapToGlobal(QPoint(0, 0)));
}

// The two agree within a pixel of rounding at each corner.
void expectSamePlace(const QRect& seen, const QRect& field, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(seen.isValid()) << "the input method sees no caret";
    EXPECT_LE(std::abs(seen.left() - field.left()), 1) << seen.left() << " " << field.left();
    EXPECT_LE(std::abs(seen.top() - field.top()), 1) << seen.top() << " " << field.top();
    EXPECT_LE(std::abs(seen.bottom() - field.bottom()), 1) << seen.bottom() << " " << field.bottom();
}

}  // namespace

TEST(InputMethod, TheSearchFieldsCaretIsWhereTheInputMethodLooksAndMovesWithIt) {
    LauncherUi ui({"Alpha", "Beta"});
    // Not at the screen's origin, so that a rectangle left in window or
    // scene coordinates shows.
    ui.window()->move(37, 53);
    ui.show();
    QLineEdit* edit = ui.root()->searchField()->lineEdit();
    ASSERT_TRUE(edit->hasFocus());
    QInputMethodQueryEvent enabled(Qt::ImEnabled);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &enabled);
    EXPECT_TRUE(enabled.value(Qt::ImEnabled).toBool()) << "the focus object takes no input method";

    QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
    ui.type("alp");
    EXPECT_GE(moved.count(), 3) << "typing did not tell the input method that the caret moved";
    const QRect afterTyping = caretOnScreen();
    expectSamePlace(afterTyping, caretOfField(ui.window(), edit), "after typing");
    // Inside the search field's capsule on the screen, past the magnifier.
    const QRect fieldOnScreen = caretOfField(ui.window(), edit).united(
        ui.window()
            ->mapFromScene(ui.root()->searchField()->mapToScene(ui.root()->searchField()->boundingRect()))
            .boundingRect()
            .translated(ui.window()->viewport()->mapToGlobal(QPoint(0, 0))));
    EXPECT_TRUE(fieldOnScreen.contains(afterTyping.center()));

    moved.clear();
    ui.key(Qt::Key_Home);
    EXPECT_GE(moved.count(), 1) << "moving the caret did not tell the input method";
    const QRect atStart = caretOnScreen();
    expectSamePlace(atStart, caretOfField(ui.window(), edit), "at the start");
    EXPECT_LT(atStart.left(), afterTyping.left());
}

TEST(InputMethod, TheFolderNamesCaretIsWhereTheInputMethodLooks) {
    LauncherUi ui({"Alpha", "Beta", "Gamma"});
    const Uuid id = Uuid::random();
    store_seed::items(ui.store(), std::vector<LaunchItem>{
        LaunchItem::folder(AppFolder{id, "Tools", {ui.path("Alpha"), ui.path("Beta")}}), LaunchItem::app(ui.path("Gamma"))});
    ui.window()->move(41, 29);
    ui.show();
    ui.click(ui.centreOf(itemkey::forFolder(id)));
    FolderOverlay* overlay = ui.root()->folderOverlay();
    ASSERT_TRUE(overlay);
    QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
    ui.click(ui.sceneToWindow(overlay->mapToScene(ui.root()->layout().folderNameField(2).center())));
    ASSERT_TRUE(overlay->nameField()->hasFocus());
    ui.key(Qt::Key_End);
    ui.type("x");
    EXPECT_GE(moved.count(), 1);
    expectSamePlace(caretOnScreen(), caretOfField(ui.window(), overlay->nameField()), "folder name");
}
