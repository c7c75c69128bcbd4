#pragma once
// A grid of tiles: a page of the grid, the search results, the open folder.
// Read as a table, row by row as it is laid out: a tile's row and column are
// its place among the tiles over the grid's columns.
#include <string>

#include "views/accessibility/EmptyCell.h"
#include "views/accessibility/ItemAccessible.h"

namespace a11y {

// Its children are the tiles of keys() the root view holds, in that order,
// then its leaves (not cells).
class TileListAccessible : public ItemAccessible, public QAccessibleTableInterface {
public:
    explicit TileListAccessible(QGraphicsObject* item) : ItemAccessible(item, QAccessible::Table) {}
    // The place of tile among the tiles, row by row; -1 when it is not one of them.
    int placeOf(const QObject* tile) const;

    void* interface_cast(QAccessible::InterfaceType t) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The tile at (row, column); where there is none, an empty cell, never null.
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    // Tiles are chosen one by one, never as whole rows or columns.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

protected:
    virtual std::vector<std::string> keys() const = 0;
    // The columns the tiles are laid out in: the grid's, unless said otherwise.
    virtual int columns() const;
    std::vector<QObject*> children() const override;

private:
    mutable EmptyCells emptyCells_;
};

}  // namespace a11y
