#pragma once
// A tile (an application, a folder, a blank) as a cell of its page, the
// search results or the open folder, at its row and column there.
#include "views/accessibility/ItemAccessible.h"

class TileBase;

namespace a11y {

class TileListAccessible;

class TileAccessible : public ItemAccessible, public QAccessibleTableCellInterface {
public:
    explicit TileAccessible(TileBase* tile);
    TileBase* tile() const;

    void* interface_cast(QAccessible::InterfaceType t) override;
    // Chosen for a group drag, or the result Return starts; the ring is the focus.
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The page, results or folder items it is a cell of (none while it is in none).
    QAccessibleInterface* table() const override;

protected:
    QObject* parentObject() const override;
    QRectF bounds() const override;
    QString name() const override;
    QString description() const override;
    void addStates(QAccessible::State& s) const override;
    QStringList actions() const override;
    void act(const QString& action) override;
};

}  // namespace a11y
