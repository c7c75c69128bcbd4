/*
 * Keeps positions in range with two clamps: at() clamps a request before looking it up in its map,
 * and a cell clamps its stored position against the table's present size. Qt's registry holds the
 * cells by id, and the map keeps just those ids.
 */
#include "views/accessibility/EmptyCell.h"

#include <algorithm>

namespace a11y {

namespace {
// index into [0, count - 1]; 0 while there is none.
int clampInto(int index, int count) { return std::clamp(index, 0, std::max(0, count - 1)); }
}  // namespace

QAccessible::State EmptyCell::state() const {
    QAccessible::State s;
    s.invisible = true;
    return s;
}

void* EmptyCell::interface_cast(QAccessible::InterfaceType t) {
    // The cast has to come before the conversion to void*, because the table cell base lies at
    // another address than the object's first base.
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
}

int EmptyCell::rowIndex() const {
    QAccessibleTableInterface* t = table_->tableInterface();
    // If a table shrinks from 4 rows to 2, a cell made for row 3 now reports row 1.
    return t ? clampInto(row_, t->rowCount()) : 0;
}

int EmptyCell::columnIndex() const {
    QAccessibleTableInterface* t = table_->tableInterface();
    return t ? clampInto(column_, t->columnCount()) : 0;
}

EmptyCells::~EmptyCells() {
    // The cells were handed to Qt's registry, so deleting them by id frees both the cell and its
    // entry.
    for (const auto& [place, id] : ids_) QAccessible::deleteAccessibleInterface(id);
}

EmptyCell* EmptyCells::at(QAccessibleInterface* table, int row, int column) {
    QAccessibleTableInterface* t = table->tableInterface();
    // In a table of 2 rows and 5 columns, (7, -1) becomes (1, 0). An empty table, or one without a
    // table interface, turns each request into (0, 0).
    const std::pair<int, int> place{clampInto(row, t ? t->rowCount() : 0), clampInto(column, t ? t->columnCount() : 0)};
    auto it = ids_.find(place);
    if (it == ids_.end())
        it = ids_.emplace(place, QAccessible::registerAccessibleInterface(new EmptyCell(table, place.first, place.second)))
                 .first;
    return static_cast<EmptyCell*>(QAccessible::accessibleInterface(it->second));
}

}  // namespace a11y
