#include "app/QtMenuHost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <utility>
#include <vector>

#include "app/StatusMenu.h"
#include "store/LauncherStore.h"
#include "window/LauncherWindowController.h"

#ifdef Q_OS_MACOS
#include "platform/mac/MacLoginItem.h"
#endif

namespace {
// Runs a modal alert brought to the front with the keyboard: chosen from a
// tray menu, it would otherwise open behind the window in use.
int execActivated(QDialog& box) {
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    return box.exec();
}
}  // namespace

QtMenuHost::QtMenuHost(LauncherStore& store, std::function<LauncherWindowController*()> controller)
    : store_(store), controller_(std::move(controller)) {}

void QtMenuHost::showLauncher() {
    if (auto* c = controller_()) c->show();
}

void QtMenuHost::hideLauncher() {
    if (auto* c = controller_()) c->hide();
}

int QtMenuHost::runAlert(const menus::Alert& alert) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Tilora"));
    box.setWindowIcon(statusmenu::applicationIcon());
    box.setIcon(alert.kind == menus::Alert::Kind::question      ? QMessageBox::Question
                : alert.kind == menus::Alert::Kind::information ? QMessageBox::Information
                                                                : QMessageBox::Warning);
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informative));
    // A screen reader reads the alert's message first, before its default button.
    box.setAccessibleName(QString::fromStdString(alert.message));
    box.setAccessibleDescription(QString::fromStdString(alert.informative));
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        buttons.push_back(box.addButton(QString::fromStdString(alert.buttons[i]),
                                        i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!buttons.empty()) box.setDefaultButton(buttons.front());
    box.setWindowModality(Qt::ApplicationModal);
    execActivated(box);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

void QtMenuHost::showError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tilora"), QString::fromStdString(text), QMessageBox::Ok);
    box.setWindowIcon(statusmenu::applicationIcon());
    box.setWindowModality(Qt::ApplicationModal);
    execActivated(box);
}

void QtMenuHost::applyDockIcon(bool shown) {
#ifdef Q_OS_MACOS
    mac::setActivationPolicyRegular(shown);
#else
    // Linux desktops have no Dock: the hidden launcher keeps no window in the
    // task bar either way (the tray icon stands for it); the setting is kept
    // for the systems that have one.
    (void)shown;
#endif
}

bool QtMenuHost::launcherFullyShown() const {
    auto* c = controller_();
    return c && c->fullyShown();
}

void QtMenuHost::hideApplication() {
#ifdef Q_OS_MACOS
    mac::hideApplication();
#else
    // The launcher's panel is the application's only window.
    hideLauncher();
#endif
}

void QtMenuHost::quit() { QCoreApplication::quit(); }
