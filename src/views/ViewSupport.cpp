#include "views/ViewSupport.h"

#include <QAction>

void ViewEnvironment::popUp(const std::vector<TileMenuEntry>& entries, const QPoint& screenPos) {
    auto* menu = new QMenu;
    for (const TileMenuEntry& e : entries) {
        if (e.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(e.title));
        auto run = e.action;
        QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    }
    popUp(menu, screenPos);
}

void ViewEnvironment::popUp(QMenu* menu, const QPoint& screenPos) {
    if (openMenu) openMenu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    openMenu = menu;
    menu->popup(screenPos);
}

unsigned modifierBits(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= modifier::command;
    if (modifiers & Qt::ShiftModifier) bits |= modifier::shift;
    return bits;
}
