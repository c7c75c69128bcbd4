// The status menu's QMenu drawn from the menu model with the current states,
// rebuilt when it opens; the main menu's key equivalents on the real window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <fstream>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QSystemTrayIcon>
#include <QTest>

#include "StoreSeed.h"
#include "LauncherUi.h"
#include "platform/LoginItem.h"
#include "app/StatusMenu.h"
#include "app/QtMenuHost.h"
#include "views/SearchField.h"
#include "views/SortMenu.h"

using namespace ui_test;

namespace {

struct NoHost : menus::MenuHost {
    std::vector<std::string> calls;
    void showLauncher() override { calls.push_back("show"); }
    void hideLauncher() override { calls.push_back("hide"); }
    // Answers with the second button, counted from 0, which is Cancel in the reset alert.
    int runAlert(const menus::Alert&) override { return 1; }
    void showError(const std::string& text) override { calls.push_back("error " + text); }
    void applyDockIcon(bool) override {}
    bool launcherFullyShown() const override { return false; }
    void hideApplication() override {}
    void quit() override { calls.push_back("quit"); }
};

struct SwitchLoginItem : LoginItem {
    // Starts on, so the entry is ticked at first and triggering it must switch this off.
    bool on = true;
    bool enabled() const override { return on; }
    std::optional<std::string> setEnabled(bool value) override {
        on = value;
        return std::nullopt;
    }
};

// Separators become "-", so one comparison covers titles, order and grouping. A submenu counts as
// one entry, by its title.
std::vector<std::string> texts(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Titles must match whole, and the first match wins. A missing one is recorded as a failure before
// null is returned.
QAction* actionNamed(const QMenu& menu, const std::string& title) {
    for (QAction* a : menu.actions())
        if (a->text().toStdString() == title) return a;
    ADD_FAILURE() << "no action " << title;
    return nullptr;
}

TEST(StatusMenu, QMenuIsBuiltFromTheModelAndRebuiltWhenItOpens) {
    LauncherUi ui({"Alpha", "Beta"});
    NoHost host;
    SwitchLoginItem login;
    MemoryDefaults dock;
    // The Dock already uses the bottom-right corner here, which is why that corner's entry below
    // carries the longer text about the overlap.
    dock.values["wvous-br-corner"] = DefaultsValue(std::int64_t{4});
    ui.f.defaults.values["hotCorner"] = std::string("topLeft");
    menus::MenuCommands commands({ui.store(), ui.f.defaults, ui.f.workspace, login, host,
                                  [&]() -> const Defaults* { return &dock; }, std::string("0.1.0"), std::nullopt});
    std::vector<std::string> told;
    commands.hotCornerChosen = [&](std::string raw) { told.push_back(raw); };
    commands.hotKeyHeld = [] { return true; };  // the key is Tilora's
    // Declared after the commands it draws from, so it is destroyed before them.
    StatusMenu status(commands);
    // No tray here is no error: only the icon is missing.
    EXPECT_EQ(status.trayIcon() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());

    // The same QMenu stays for the whole test; a rebuild replaces what is in it.
    QMenu& menu = *status.menu();
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"Tilora を開く", "-", "アプリを読み込み直す", "隠したアプリを元に戻す",
                                                     "並びを最初の状態に戻す…", "-", "ホットコーナー", "お気に入りの★を表示",
                                                     "Dock にアイコンを表示", "ログイン時に起動", "-", "ほかのアプリ",
                                                     "バージョン 0.1.0 (?)", "アップデートの確認・ほかのアプリはこちら",
                                                     "-", "Tilora を終了"}));
    EXPECT_EQ(menu.actions()[0]->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key_Space));
    EXPECT_EQ(menu.actions().back()->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    // Nothing is hidden yet, so there is nothing to bring back. The entry is enabled further down,
    // once Alpha is hidden.
    EXPECT_FALSE(actionNamed(menu, "隠したアプリを元に戻す")->isEnabled());
    EXPECT_FALSE(actionNamed(menu, "バージョン 0.1.0 (?)")->isEnabled());
    EXPECT_TRUE(actionNamed(menu, "お気に入りの★を表示")->isChecked());
    EXPECT_TRUE(actionNamed(menu, "ログイン時に起動")->isChecked());
    QMenu* corners = actionNamed(menu, "ホットコーナー")->menu();
    ASSERT_NE(corners, nullptr);
    EXPECT_EQ(texts(*corners), (std::vector<std::string>{"使わない", "左上", "右上", "左下",
                                                         "右下（macOS のホットコーナーと重なっています）"}));
    // Entry 0 is "off" and the corners follow, so the topLeft set above ticks entry 1.
    EXPECT_TRUE(corners->actions()[1]->isChecked());
    EXPECT_FALSE(corners->actions()[0]->isChecked());

    // Choosing from the menu acts on the store, the settings and the watcher.
    actionNamed(menu, "お気に入りの★を表示")->trigger();
    EXPECT_FALSE(ui.store().showFavoriteBadge());
    corners->actions()[2]->trigger();
    // The hook gets the raw setting value, not the title shown in the menu.
    EXPECT_EQ(told, std::vector<std::string>{"topRight"});
    actionNamed(menu, "ログイン時に起動")->trigger();
    EXPECT_FALSE(login.on);
    actionNamed(menu, "Tilora を終了")->trigger();
    // The whole list is compared, so this also shows that none of the earlier choices called the
    // host.
    EXPECT_EQ(host.calls, std::vector<std::string>{"quit"});

    // Opening the menu again shows the states as they are now.
    store_seed::hidden(ui.store(), std::set<std::string>{ui.path("Alpha")});
    emit menu.aboutToShow();
    EXPECT_TRUE(actionNamed(menu, "隠したアプリを元に戻す")->isEnabled());
    EXPECT_FALSE(actionNamed(menu, "お気に入りの★を表示")->isChecked());
    EXPECT_FALSE(actionNamed(menu, "ログイン時に起動")->isChecked());
    // A rebuild makes the submenus anew, so the pointer from before must not be used any more.
    corners = actionNamed(menu, "ホットコーナー")->menu();
    ASSERT_NE(corners, nullptr);
    EXPECT_TRUE(corners->actions()[2]->isChecked());
    EXPECT_FALSE(corners->actions()[1]->isChecked());
    actionNamed(menu, "隠したアプリを元に戻す")->trigger();
    EXPECT_TRUE(ui.store().hidden().empty());
    emit menu.aboutToShow();
    // Sixteen entries, separators included, as in the full list above: rebuilding replaces the
    // entries and does not add to them.
    EXPECT_EQ(texts(menu).size(), 16u);
}

// Menus and actions alive in the whole program, and the resident memory in kB.
struct MenuCensus {
    qsizetype menus = 0, actions = 0;
    long residentKb = 0;
    static MenuCensus take() {
        MenuCensus c;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<QMenu*>(w)) {
                ++c.menus;
                // Submenus are widgets and come up in this loop themselves. A recursive search
                // would count their actions a second time under the parent menu.
                c.actions += m->findChildren<QAction*>(Qt::FindDirectChildrenOnly).size();
            }
        // This file exists on Linux. Elsewhere the stream does not open, the loop never runs and
        // the figure stays 0, so a difference of two censuses is 0 as well. On a line such as
        // "VmRSS:  51234 kB", stol skips the blanks and stops before the unit, giving 51234.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) c.residentKb = std::stol(line.substr(6));
        return c;
    }
};

TEST(StatusMenu, OpeningItAThousandTimesLeavesNoMenusBehind) {
    LauncherUi ui({"Alpha", "Beta"});
    NoHost host;
    SwitchLoginItem login;
    menus::MenuCommands commands({ui.store(), ui.f.defaults, ui.f.workspace, login, host,
                                  [] { return nullptr; }, std::string("0.1.0"), std::nullopt});
    StatusMenu status(commands);
    QMenu& menu = *status.menu();
    // Warmed up: the allocator's first growth is not a leak.
    for (int i = 0; i < 20; ++i) emit menu.aboutToShow();
    const MenuCensus before = MenuCensus::take();
    // At least three, because the census covers the whole program. It also rules out a census that
    // finds no menus, for which the comparisons below would hold trivially.
    ASSERT_GE(before.menus, 3) << "the menu and its two submenus";
    // No event loop runs between these signals, so submenus handed to deleteLater would still be
    // counted afterwards. The rebuild has to delete the old ones at once.
    for (int i = 0; i < 1000; ++i) emit menu.aboutToShow();
    const MenuCensus after = MenuCensus::take();
    EXPECT_EQ(after.menus, before.menus);
    EXPECT_EQ(after.actions, before.actions);
    EXPECT_EQ(texts(menu).size(), 16u);
    // A thousand leaked pairs of submenus come to megabytes.
    EXPECT_LT(after.residentKb - before.residentKb, 1024) << before.residentKb << " kB before";
}

TEST(QtMenuHost, AnAlertComesToTheFrontWithTheKeyboardAndAnswersItsButton) {
    LauncherUi ui({"Alpha"});
    QtMenuHost host(ui.store(), [&] { return ui.controller.get(); });
    // The window in use when the tray's menu item is chosen.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Filled in while the alert is up and checked after runAlert has returned.
    struct Seen {
        bool active = false, onTop = false;
        QString text;
        QIcon icon;
    } seen;
    // runAlert does not return until the alert is answered, so the timer has to be set beforehand;
    // it fires inside the alert's own event loop, looks at the box and clicks it away.
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            seen.active = QApplication::activeWindow() == box;
            // A widget has no window handle until its native window is made, hence the null check.
            seen.onTop = box->windowHandle() && box->windowHandle()->isActive();
            seen.text = box->text();
            seen.icon = box->windowIcon();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("キャンセル")) b->click();
        }
    });
    const int answer = host.runAlert(menus::resetAlert());
    EXPECT_EQ(seen.text.toStdString(), menus::resetAlert().message);
    EXPECT_TRUE(seen.active) << "the alert did not take the keyboard from the window in use";
    EXPECT_TRUE(seen.onTop);
    EXPECT_EQ(answer, 1) << "the second button";
    // The task bar shows the alert's window with Tilora's icon, not the generic one.
    EXPECT_FALSE(seen.icon.isNull());
    // QIcon has no comparison of its own, so both icons are drawn at 32 px and the images
    // compared.
    EXPECT_EQ(seen.icon.pixmap(32).toImage(), statusmenu::applicationIcon().pixmap(32).toImage());
}

TEST(MainMenuKeys, EditKeysGoToTheSearchFieldAndCtrlWHides) {
    LauncherUi ui({"Alpha", "Beta"});
    ui.show();
    ui.type("alp");
    EXPECT_EQ(ui.store().query(), "alp");
    ui.key(Qt::Key_A, Qt::ControlModifier);
    // The cut also puts "alp" on the clipboard, which the paste further down relies on.
    ui.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ui.store().query(), "");
    // With no field focused, the edit keys still reach the search field.
    ui.window()->scene()->clearFocus();
    ui.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui.store().query(), "alp");
    // Undo takes back only the paste, so the field is empty again.
    ui.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui.store().query(), "");
    ui.key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(ui.store().visible());
    // The store turns invisible at once, but the panel is checked only after some time has passed.
    ui.settle(0.2);
    EXPECT_FALSE(ui.panelShown());

    ui.show();
    ui.key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(ui.store().visible());
}

TEST(MainMenuBar, HasTheThreeMenusAndRoutesTheirCommands) {
    LauncherUi ui({"Alpha", "Beta"});
    NoHost host;
    auto bar = mainMenuBar(host, [&] { return ui.controller.get(); }, "バージョン 0.1.0 (?)");
    const auto menus = bar->actions();
    // Stops here on any other count, since the menus are reached by index below.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[1]->text().toStdString(), "編集");
    EXPECT_EQ(menus[2]->text().toStdString(), "ウインドウ");
    const QMenu& app = *menus[0]->menu();
    const QMenu& edit = *menus[1]->menu();
    EXPECT_EQ(texts(app), (std::vector<std::string>{"Tilora について", "-", "Tilora を隠す", "Tilora を終了"}));
    EXPECT_EQ(texts(edit), (std::vector<std::string>{"取り消す", "-", "カット", "コピー", "ペースト", "すべてを選択"}));
    // On macOS, Qt uses these roles to move the entries into the application menu.
    EXPECT_EQ(actionNamed(app, "Tilora について")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(actionNamed(app, "Tilora を終了")->menuRole(), QAction::QuitRole);
    // Qt takes ControlModifier as the Command key on macOS, so the same sequence gives Command-H
    // there.
    EXPECT_EQ(actionNamed(app, "Tilora を隠す")->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_H));
    EXPECT_EQ(actionNamed(edit, "ペースト")->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_V));

    // The edit commands reach the search field, as the keys do.
    ui.show();
    ui.type("alp");
    actionNamed(edit, "すべてを選択")->trigger();
    actionNamed(edit, "カット")->trigger();
    EXPECT_EQ(ui.store().query(), "");
    actionNamed(edit, "ペースト")->trigger();
    EXPECT_EQ(ui.store().query(), "alp");
    actionNamed(app, "Tilora を終了")->trigger();
    EXPECT_EQ(host.calls, std::vector<std::string>{"quit"});
    // NoHost only records calls and cannot hide anything, so the store turning invisible shows
    // that this command goes through the controller.
    actionNamed(*menus[2]->menu(), "閉じる")->trigger();
    EXPECT_FALSE(ui.store().visible());
}

}  // namespace

// The tray icon reads on a panel of any colour: drawn over a light and over a
// dark background, a good part of what it covers stands out from each
// (luminance); a dark tile on a dark panel, or white on a light one, does not.
TEST(StatusMenu, TrayIconStandsOutOnLightAndDarkPanels) {
    const QIcon icon = statusmenu::trayIcon();
    // Weighted sum of the channels scaled to 0 to 1: the light background comes to about 0.94, the
    // dark one to about 0.13.
    const auto luminance = [](QRgb c) { return (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0; };
    for (int size : {16, 22, 24, 32}) {
        const QImage drawn = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon may return a smaller pixmap than asked for, and the loops below read pixels up to
        // `size` both ways.
        ASSERT_EQ(drawn.size(), QSize(size, size));
        for (const QColor background : {QColor(240, 240, 240), QColor(32, 32, 36)}) {
            QImage panel(size, size, QImage::Format_RGB32);
            panel.fill(background);
            QPainter p(&panel);
            p.drawImage(0, 0, drawn);
            // Ends the painting before the panel's pixels are read.
            p.end();
            const double ground = luminance(background.rgb());
            int covered = 0, standing = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Pixels less than half opaque mostly show the background and would count
                    // against the icon, so they are left out.
                    if (qAlpha(drawn.pixel(x, y)) < 128) continue;
                    ++covered;
                    // On the light panel a pixel needs a luminance of about 0.54 or less, on the
                    // dark one about 0.53 or more. Hardly any single tone passes both, so an icon
                    // needs dark and light parts.
                    if (std::abs(luminance(panel.pixel(x, y)) - ground) >= 0.4) ++standing;
                }
            // More than a quarter of the square must be covered, at 16 px at least 65 of 256
            // pixels. This keeps a blank icon from passing the next check with 0 of 0.
            ASSERT_GT(covered, size * size / 4) << size << " px";
            // At least a quarter of the covered pixels, multiplied out to avoid rounding: 65
            // covered need 17, as 16 * 4 is only 64.
            EXPECT_GE(standing * 4, covered) << size << " px on " << background.name().toStdString() << ": "
                                             << standing << " of " << covered << " pixels stand out";
        }
    }
}
