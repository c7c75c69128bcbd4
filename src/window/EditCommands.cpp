/*
 * Finds the line edit that an edit command is meant for and calls the matching QLineEdit slot;
 * with neither a focused field nor a search field, the command is dropped.
 */
#include "window/EditCommands.h"

#include <QGraphicsProxyWidget>
#include <QLineEdit>

#include "views/SearchField.h"
#include "window/LauncherWindow.h"

namespace {
// The text field that has the keyboard focus in the panel's scene, if any.
QLineEdit* focusedLineEdit(LauncherWindow& window) {
    // A widget embedded in a scene gets the focus through its proxy, so the scene's focus item is
    // that proxy.
    auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(window.scene() ? window.scene()->focusItem() : nullptr);
    if (!proxy || !proxy->widget()) return nullptr;
    // focusWidget() is null when no child has taken the focus; the embedded widget itself is then
    // tried.
    QWidget* focus = proxy->widget()->focusWidget() ? proxy->widget()->focusWidget() : proxy->widget();
    return qobject_cast<QLineEdit*>(focus);
}
}  // namespace

void performEditCommand(LauncherWindow& window, EditCommand command) {
    QLineEdit* field = focusedLineEdit(window);
    if (!field) {
        auto* search = window.rootView()->searchField();
        field = search ? search->lineEdit() : nullptr;
    }
    if (!field) return;
    switch (command) {
    case EditCommand::undo: field->undo(); break;
    case EditCommand::cut: field->cut(); break;
    case EditCommand::copy: field->copy(); break;
    case EditCommand::paste: field->paste(); break;
    case EditCommand::selectAll: field->selectAll(); break;
    }
}
