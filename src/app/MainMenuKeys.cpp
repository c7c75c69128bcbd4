/*
 * Turns Ctrl+letter presses into main-menu commands and carries them out on the launcher. A key is
 * looked up in the menu table first and the command found is then performed, so shortcuts are
 * changed in that table and not here.
 */
#include "app/MainMenuKeys.h"

#include <QCoreApplication>

#include "window/EditCommands.h"
#include "window/LauncherWindowController.h"

bool performMainMenuCommand(LauncherWindowController& controller, menus::Command command) {
    switch (command) {
    case menus::Command::hideLauncher:
    case menus::Command::hideApplication: controller.hide(); return true;
    case menus::Command::quit: QCoreApplication::quit(); return true;
    case menus::Command::undo: performEditCommand(*controller.window(), EditCommand::undo); return true;
    case menus::Command::cut: performEditCommand(*controller.window(), EditCommand::cut); return true;
    case menus::Command::copy: performEditCommand(*controller.window(), EditCommand::copy); return true;
    case menus::Command::paste: performEditCommand(*controller.window(), EditCommand::paste); return true;
    case menus::Command::selectAll: performEditCommand(*controller.window(), EditCommand::selectAll); return true;
    // False leaves the key to its normal handling; a lookup that found no command ends here too.
    default: return false;
    }
}

// The returned function holds a reference, so the controller must outlive it.
std::function<bool(const QKeyEvent&)> mainMenuKeys(LauncherWindowController& controller) {
    return [&controller](const QKeyEvent& event) {
        const auto mods = event.modifiers();
        if (!(mods & Qt::ControlModifier) || event.key() < Qt::Key_A || event.key() > Qt::Key_Z) return false;
        // For Ctrl+W the offset from Key_A is 22, giving "w", which the table maps to hiding the
        // launcher.
        const std::string key(1, static_cast<char>('a' + (event.key() - Qt::Key_A)));
        const auto command = menus::mainMenuCommand(key, true, mods & Qt::AltModifier, mods & Qt::ShiftModifier);
        return performMainMenuCommand(controller, command);
    };
}
