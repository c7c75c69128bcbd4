#pragma once
// A table's position where no tile is: past the last tile of a short row, or
// off the table. Qt's AT-SPI bridge asks some questions of the cell at any
// position a reader names without checking there is one, so a table answers
// every position with a cell: the tile there, else one of these.
#include <QAccessible>
#include <map>
#include <utility>

namespace a11y {

// Nameless, invisible, never selected, one cell wide and high, at its position
// clamped into the table; not among the table's children.
class EmptyCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    EmptyCell(QAccessibleInterface* table, int row, int column) : table_(table), row_(row), column_(column) {}

    bool isValid() const override { return table_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Clamped again as asked: the table may have shrunk since.
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

private:
    QAccessibleInterface* table_;
    int row_, column_;
};

// A table's empty cells, one for each position asked of it once clamped into
// the table (so a reader's questions cannot grow them without bound), made as
// they are first asked for and kept, with their ids, until the table goes.
class EmptyCells {
public:
    EmptyCells() = default;
    EmptyCells(const EmptyCells&) = delete;
    EmptyCells& operator=(const EmptyCells&) = delete;
    ~EmptyCells();
    // The empty cell of table at (row, column), clamped into its rows and columns.
    EmptyCell* at(QAccessibleInterface* table, int row, int column);

private:
    std::map<std::pair<int, int>, QAccessible::Id> ids_;
};

}  // namespace a11y
