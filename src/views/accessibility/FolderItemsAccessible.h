#pragma once
// The table of the open folder's items, inside the folder's dialog, in the
// folder's own columns.
#include <QPointer>

#include "views/accessibility/TileListAccessible.h"

class FolderOverlay;

namespace a11y {

class FolderItemsAccessible : public TileListAccessible {
public:
    FolderItemsAccessible(QGraphicsObject* list, FolderOverlay* o);

protected:
    QObject* parentObject() const override;
    std::vector<std::string> keys() const override;
    QRectF bounds() const override;
    QString name() const override;
    int columns() const override;

private:
    QPointer<FolderOverlay> overlay_;
};

}  // namespace a11y
