/*
 * Turns an ordered list of tile keys into a table. children() resolves the keys to live tiles, and
 * placeOf, rowCount and cellAt all count along that same list, so a tile's index and its cell
 * agree. The list is rebuilt on each call.
 */
#include "views/accessibility/TileListAccessible.h"

#include <algorithm>

#include "views/LauncherRootView.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

std::vector<QObject*> TileListAccessible::children() const {
    std::vector<QObject*> kids;
    // Keys without a tile and tiles on their way out are skipped, so later tiles move up and a
    // place can be lower than the key's index.
    for (const std::string& key : keys())
        if (TileBase* t = root()->tile(key); t && !t->isLeaving()) kids.push_back(t);
    return kids;
}

int TileListAccessible::columns() const { return root()->environment().layout.metrics().columns; }

int TileListAccessible::placeOf(const QObject* tile) const {
    if (!isValid() || !tile) return -1;
    const auto tiles = children();
    const auto it = std::find(tiles.begin(), tiles.end(), tile);
    return it == tiles.end() ? -1 : static_cast<int>(it - tiles.begin());
}

void* TileListAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return ItemAccessible::interface_cast(t);
}

int TileListAccessible::columnCount() const { return isValid() ? std::max(1, columns()) : 0; }

int TileListAccessible::rowCount() const {
    if (!isValid()) return 0;
    // Rounds up: 15 tiles in 7 columns give (15 + 6) / 7 = 3 rows. The check above keeps the zero
    // column count of an invalid list out of the division.
    const int n = static_cast<int>(children().size()), c = columnCount();
    return (n + c - 1) / c;
}

QAccessibleInterface* TileListAccessible::cellAt(int row, int column) const {
    auto* self = const_cast<TileListAccessible*>(this);
    const int c = columnCount();
    // An invalid list has 0 columns, so every column is refused here, before children() needs the
    // root.
    if (row < 0 || column < 0 || column >= c) return emptyCells_.at(self, row, column);
    const auto tiles = children();
    // Row 1, column 2 of 7 columns is index 9; an index past the last tile gets an empty cell.
    const auto i = static_cast<std::size_t>(row) * static_cast<std::size_t>(c) + static_cast<std::size_t>(column);
    QAccessibleInterface* tile = i < tiles.size() ? interfaceOf(tiles[i]) : nullptr;
    return tile ? tile : emptyCells_.at(self, row, column);
}

QList<QAccessibleInterface*> TileListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (!isValid()) return cells;
    for (QObject* t : children())
        if (QAccessibleInterface* cell = interfaceOf(t); cell && cell->tableCellInterface() &&
                                                          cell->tableCellInterface()->isSelected())
            cells.push_back(cell);
    return cells;
}

}  // namespace a11y
