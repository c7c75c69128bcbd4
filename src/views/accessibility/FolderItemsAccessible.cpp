#include "views/accessibility/FolderItemsAccessible.h"

#include "views/FolderOverlay.h"

namespace a11y {

FolderItemsAccessible::FolderItemsAccessible(QGraphicsObject* list, FolderOverlay* o)
    : TileListAccessible(list, QAccessible::List), overlay_(o) {}

QObject* FolderItemsAccessible::parentObject() const { return overlay_; }

std::vector<std::string> FolderItemsAccessible::keys() const {
    std::vector<std::string> keys;
    if (!overlay_) return keys;
    for (const std::string& path : overlay_->folder().apps) keys.push_back(itemkey::forApp(path));
    return keys;
}

QRectF FolderItemsAccessible::bounds() const {
    return overlay_ ? item()->mapRectFromItem(overlay_, overlay_->panelRect()) : QRectF();
}

QString FolderItemsAccessible::name() const {
    return overlay_ ? QString::fromStdString(overlay_->folder().name) : QString();
}

}  // namespace a11y
