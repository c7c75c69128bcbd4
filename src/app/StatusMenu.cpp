#include "app/StatusMenu.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "app/MainMenuKeys.h"
#include "views/Symbols.h"
#include "window/LauncherWindowController.h"

namespace statusmenu {

QKeySequence keySequence(const menus::KeyEquivalent& key) {
    if (key.key.empty()) return {};
    Qt::KeyboardModifiers mods;
    if (key.command) mods |= Qt::ControlModifier;
    if (key.option) mods |= Qt::AltModifier;
    const char c = key.key.front();
    const Qt::Key k = c == ' ' ? Qt::Key_Space
                      : (c >= 'a' && c <= 'z') ? static_cast<Qt::Key>(Qt::Key_A + (c - 'a'))
                                               : static_cast<Qt::Key>(QChar(c).toUpper().unicode());
    return QKeySequence(QKeyCombination(mods, k));
}

void clear(QMenu& menu) {
    // QMenu::clear() deletes the menu's own actions only: the submenus that
    // addMenu made (and their items) would outlive every rebuild.
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
    menu.clear();
}

void fill(QMenu& menu, const menus::Menu& model, const std::function<void(const menus::MenuItem&)>& perform) {
    for (const auto& item : model.items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        const QString title = QString::fromStdString(item.title);
        if (item.hasSubmenu) {
            QMenu* sub = menu.addMenu(title);
            fill(*sub, menus::Menu{item.title, item.submenu}, perform);
            continue;
        }
        QAction* action = menu.addAction(title);
        action->setShortcut(keySequence(item.key));
        // The menu only shows the keys; the launcher and the hot key act on them.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setCheckable(item.checkable || item.checked);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled && item.action != menus::Command::none);
        if (!item.represented.empty()) action->setData(QString::fromStdString(item.represented));
        QObject::connect(action, &QAction::triggered, action, [perform, item] { perform(item); });
    }
}

}  // namespace statusmenu

namespace {
// The grid symbol: nine white squares on a thin dark backing, on whole
// pixels. A panel's background is not known: the backing reads on a light
// one as the white does on a dark one.
QIcon gridIcon() {
    const QColor backing(24, 24, 30, 235);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        const int edge = std::max(1, (size + 8) / 16);  // backing around and between the squares
        const int cell = (size - 4 * edge) / 3;
        const int grid = 3 * cell + 4 * edge;
        const int origin = (size - grid) / 2;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(backing);
        p.drawRoundedRect(QRectF(origin, origin, grid, grid), edge * 1.5, edge * 1.5);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(origin + edge + c * (cell + edge), origin + edge + r * (cell + edge), cell, cell, Qt::white);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
}  // namespace

QIcon statusmenu::trayIcon() {
    // Not the application's icon (a dark tile, lost on a dark panel): the
    // outlined grid, which reads on any panel.
    return gridIcon();
}

QIcon statusmenu::applicationIcon() { return QIcon::fromTheme(QStringLiteral("tilora"), gridIcon()); }

StatusMenu::StatusMenu(menus::MenuCommands& commands, QObject* parent)
    : QObject(parent), commands_(commands), menu_(std::make_unique<QMenu>()) {
    rebuild();
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusMenu::rebuild);
#ifdef Q_OS_MACOS
    // The Dock icon's menu: the status menu without the quit item, which the Dock adds itself.
    const auto perform = [this](const menus::MenuItem& item) { commands_.perform(item); };
    dockMenu_ = std::make_unique<QMenu>();
    connect(dockMenu_.get(), &QMenu::aboutToShow, this, [this, perform] {
        statusmenu::clear(*dockMenu_);
        statusmenu::fill(*dockMenu_, commands_.buildMenu(false), perform);
    });
    statusmenu::fill(*dockMenu_, commands_.buildMenu(false), perform);
    dockMenu_->setAsDockMenu();
#endif
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(statusmenu::trayIcon(), this);
    tray_->setToolTip(QStringLiteral("Tilora"));
    tray_->setContextMenu(menu_.get());
    // A plain click opens the menu too, as the menu-bar icon does.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
    });
    tray_->show();
}

StatusMenu::~StatusMenu() {
    if (tray_) tray_->setContextMenu(nullptr);
}

QMenu* statusmenu::commandsMenu(menus::MenuCommands& commands) {
    auto* menu = new QMenu;
    fill(*menu, commands.buildMenu(true), [&commands](const menus::MenuItem& item) { commands.perform(item); });
    return menu;
}

void StatusMenu::rebuild() {
    statusmenu::clear(*menu_);
    statusmenu::fill(*menu_, commands_.buildMenu(true), [this](const menus::MenuItem& item) { commands_.perform(item); });
}

std::unique_ptr<QMenuBar> mainMenuBar(menus::MenuHost& host, std::function<LauncherWindowController*()> controller,
                                      std::string versionLine) {
    auto bar = std::make_unique<QMenuBar>();
    auto perform = [&host, controller = std::move(controller),
                    versionLine = std::move(versionLine)](const menus::MenuItem& item) {
        switch (item.action) {
        case menus::Command::about:
            QMessageBox::about(nullptr, QStringLiteral("Tilora"),
                               QStringLiteral("Tilora\n") + QString::fromStdString(versionLine));
            return;
        case menus::Command::hideApplication: host.hideApplication(); return;
        case menus::Command::quit: host.quit(); return;
        default:
            if (auto* c = controller()) performMainMenuCommand(*c, item.action);
            return;
        }
    };
    for (const auto& model : menus::mainMenu()) {
        // The application menu has no title of its own: the system names it after the application.
        QMenu* menu = bar->addMenu(model.title.empty() ? QStringLiteral("Tilora") : QString::fromStdString(model.title));
        statusmenu::fill(*menu, model, perform);
        // fill() adds one action per item, separators included.
        const auto actions = menu->actions();
        for (qsizetype i = 0; i < actions.size() && i < static_cast<qsizetype>(model.items.size()); ++i) {
            actions[i]->setShortcutContext(Qt::ApplicationShortcut);
            if (!model.title.empty() || model.items[i].separator) continue;
            // The application menu's items move into the system's application menu.
            const auto command = model.items[i].action;
            actions[i]->setMenuRole(command == menus::Command::about  ? QAction::AboutRole
                                    : command == menus::Command::quit ? QAction::QuitRole
                                                                      : QAction::ApplicationSpecificRole);
        }
    }
    return bar;
}
