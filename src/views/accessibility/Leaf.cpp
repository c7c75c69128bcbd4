/*
 * Lets a leaf answer from the functions its owner sets, treating an unset one as a missing
 * feature: without selected it is not selectable, without pressed it has no action. Leaves
 * registers each leaf with Qt and keeps its id, by which it is found and deleted.
 */
#include "views/accessibility/Leaf.h"

namespace a11y {

QAccessible::State Leaf::state() const {
    QAccessible::State s;
    if (selected) {
        s.selectable = true;
        s.selected = selected();
    }
    if (offscreen) s.offscreen = offscreen();
    return s;
}

void* Leaf::interface_cast(QAccessible::InterfaceType t) {
    return t == QAccessible::ActionInterface && pressed ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

void Leaf::doAction(const QString& action) {
    if (pressed && action == pressAction()) pressed();
}

Leaf* Leaves::at(std::size_t i, QAccessibleInterface* owner, QAccessible::Role role) {
    // Fills the gap up to i: asking for leaf 3 first makes leaves 0 to 3. The role applies to
    // leaves made now; existing ones keep theirs.
    while (ids_.size() <= i) {
        auto* leaf = new Leaf(owner, role);
        ids_.push_back(QAccessible::registerAccessibleInterface(leaf));
    }
    return static_cast<Leaf*>(QAccessible::accessibleInterface(ids_[i]));
}

void Leaves::trim(std::size_t n) {
    // Deleting from the back leaves the remaining indices unchanged.
    while (ids_.size() > n) {
        QAccessible::deleteAccessibleInterface(ids_.back());
        ids_.pop_back();
    }
}

}  // namespace a11y
