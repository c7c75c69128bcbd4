/*
 * Answers for a folder's table from the overlay, not from the list item the table stands for. The
 * overlay is tracked by QPointer; once it is gone there are no keys, an empty name and rectangle,
 * and one column.
 */
#include "views/accessibility/FolderItemsAccessible.h"

#include "views/FolderOverlay.h"
#include "views/LauncherRootView.h"

namespace a11y {

FolderItemsAccessible::FolderItemsAccessible(QGraphicsObject* list, FolderOverlay* o)
    : TileListAccessible(list), overlay_(o) {}

QObject* FolderItemsAccessible::parentObject() const { return overlay_; }

std::vector<std::string> FolderItemsAccessible::keys() const {
    std::vector<std::string> keys;
    if (!overlay_) return keys;
    for (const std::string& path : overlay_->folder().apps) keys.push_back(itemkey::forApp(path));
    return keys;
}

QRectF FolderItemsAccessible::bounds() const {
    // panelRect() is in the overlay's coordinates, but ItemAccessible::rect() takes bounds() as
    // this item's own, so it is converted first.
    return overlay_ ? item()->mapRectFromItem(overlay_, overlay_->panelRect()) : QRectF();
}

QString FolderItemsAccessible::name() const {
    return overlay_ ? QString::fromStdString(overlay_->folder().name) : QString();
}

int FolderItemsAccessible::columns() const {
    return overlay_ ? root()->environment().layout.folderColumns(static_cast<int>(overlay_->folder().apps.size())) : 1;
}

}  // namespace a11y
