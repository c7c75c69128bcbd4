#pragma once
// The real launcher window over a store of fixture bundles on disk, driven
// through the window's own event handling (QTest events sent to its QWindow).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "StoreSeed.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "TestViews.h"
#include "app/MainMenuKeys.h"
#include "views/Animator.h"
#include "window/LauncherWindowController.h"

namespace ui_test {

using namespace testing_support;

// "App 100", "App 101", … : n bundle names that sort in their order.
inline std::vector<std::string> appNames(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("App " + std::to_string(100 + i));
    return out;
}

struct LauncherUi {
    StoreFixture f;
    TestViews views;
    TestPlatform platform;  // its grab reads no screen unless a test says what it shows
    std::unique_ptr<LauncherWindowController> controller;

    // Bundles named names (in ~/Applications of the fixture), with categories
    // where given; and the desktop entries of the folders in entryFolders.
    explicit LauncherUi(const std::vector<std::string>& names, const std::vector<LaunchItem>* arrangement = nullptr,
                        const std::vector<std::string>& entryFolders = {}) {
        for (const std::string& name : names) makeBundle(f.dir / "Applications", name, "public.app-category.music");
        f.roots = {{(f.dir / "Applications").string(), 2}};
        for (const std::string& folder : entryFolders) f.roots.push_back({folder, 1, ScanRoot::Kind::desktopEntries});
        LauncherStore& s = f.make();
        s.load();
        s.reload();
        if (arrangement) store_seed::items(s, *arrangement);
        controller = std::make_unique<LauncherWindowController>(s, views.services(), platform.window());
        // As the application composes it: the main menu's keys come first.
        controller->keyEquivalents = mainMenuKeys(*controller);
    }
    ~LauncherUi() {
        views.animator.finishAll();
        controller.reset();
    }

    LauncherStore& store() { return *f.store; }
    LauncherWindow* window() { return controller->window(); }
    LauncherRootView* root() { return window()->rootView(); }
    std::string path(const std::string& name) { return (f.dir / "Applications" / (name + ".app")).string(); }
    std::string key(const std::string& name) { return itemkey::forApp(path(name)); }

    // Lets queued work run: store changes reach the views, animations end,
    // posted and due scheduler work runs.
    void settle(double seconds = 0) {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            f.scheduler.advance(i == 0 ? seconds : 0);
            root()->syncNow();
            views.animator.finishAll();
        }
    }
    void show() {
        controller->show();
        settle();
        ASSERT_TRUE(store().visible()) << "the launcher did not become visible";
    }
    bool panelShown() { return window()->isVisible(); }

    // The centre of a tile's clickable block, in window coordinates.
    QPoint centreOf(const std::string& key) {
        TileBase* tile = root()->tile(key);
        if (!tile) {
            ADD_FAILURE() << "no tile for " << key;
            return {};
        }
        QPointF local(tile->boundingRect().center());
        if (auto* view = dynamic_cast<TileView*>(tile)) local = view->block().center();
        return window()->mapFromScene(tile->mapToScene(local));
    }
    QPoint sceneToWindow(QPointF scenePoint) { return window()->mapFromScene(scenePoint); }

    void click(QPoint at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window()->windowHandle(), button, mods, at);
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window()->windowHandle(), k, mods);
        settle();
    }
    void type(const QString& text) {
        for (QChar c : text) QTest::keyClick(window()->windowHandle(), c.toLatin1());
        settle();
    }
    // Opens a tile's context menu and returns its titles ("-" for a separator).
    std::vector<std::string> menuOf(const std::string& key) {
        click(centreOf(key), {}, Qt::RightButton);
        QMenu* menu = root()->environment().openMenu;
        std::vector<std::string> titles;
        if (!menu) {
            ADD_FAILURE() << "no menu opened for " << key;
            return titles;
        }
        for (QAction* a : menu->actions()) titles.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return titles;
    }
    void chooseMenuEntry(const std::string& title) {
        QMenu* menu = root()->environment().openMenu;
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == title) {
                a->trigger();
                menu->close();
                settle();
                return;
            }
        ADD_FAILURE() << "no menu entry " << title;
    }
};

}  // namespace ui_test
