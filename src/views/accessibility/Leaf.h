#pragma once
// A part without an object of its own (a page dot, the "nothing found"
// notice), and the leaves an interface keeps.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <functional>
#include <vector>

namespace a11y {

// A part without an object of its own: its name, bounds and states are asked
// of its owner's functions as a reader reads them.
class Leaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Leaf(QAccessibleInterface* parent, QAccessible::Role role) : parent_(parent), role_(role) {}
    std::function<QString()> name;
    std::function<QRect()> bounds;
    std::function<bool()> selected;
    std::function<bool()> offscreen;
    std::function<void()> pressed;

    bool isValid() const override { return parent_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name && name ? name() : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return bounds ? bounds() : QRect(); }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    QStringList actionNames() const override { return pressed ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAccessibleInterface* parent_;
    QAccessible::Role role_;
};

// Leaves made as they are first asked for, kept until their owner goes.
class Leaves {
public:
    ~Leaves() { trim(0); }
    Leaf* at(std::size_t i, QAccessibleInterface* owner, QAccessible::Role role);
    // Deletes the leaves from the nth on.
    void trim(std::size_t n);

private:
    std::vector<QAccessible::Id> ids_;
};

}  // namespace a11y
