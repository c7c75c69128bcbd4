#pragma once
// The open folder: a dialog of its name field and the table of its items, so
// that the items' positions count only items.
#include "views/accessibility/ItemAccessible.h"

class FolderOverlay;

namespace a11y {

class FolderAccessible : public ItemAccessible {
public:
    explicit FolderAccessible(FolderOverlay* o);
    FolderOverlay* overlay() const;

protected:
    std::vector<QObject*> children() const override;
    QRectF bounds() const override;
    QString name() const override;
};

}  // namespace a11y
