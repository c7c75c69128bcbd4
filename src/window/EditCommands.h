#pragma once
// The edit commands of the launcher's text fields (from the main menu or its
// keys): they go to the focused field, else to the search field.
class LauncherWindow;

enum class EditCommand { undo, cut, copy, paste, selectAll };

void performEditCommand(LauncherWindow& window, EditCommand command);
