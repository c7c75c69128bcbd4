#pragma once
// The main menu's commands that concern the launcher, and its key
// equivalents (Command read as Ctrl) on the launcher's window.
#include <QKeyEvent>
#include <functional>

#include "app/Menus.h"

class LauncherWindowController;

// The window menu and hiding hide the launcher, quitting quits, the edit
// commands go to the focused text field, else to the search field. False
// for any other command.
bool performMainMenuCommand(LauncherWindowController& controller, menus::Command command);
// What the controller hands its keys to first: true when the key was one of
// the main menu's.
std::function<bool(const QKeyEvent&)> mainMenuKeys(LauncherWindowController& controller);
