/*
 * Filters the application's children, leaving out widgets embedded in a graphics scene through a
 * proxy. Each lookup builds the filtered list anew, so an index stays right only as long as the
 * windows do not change.
 */
#include "views/accessibility/ApplicationAccessible.h"

#include <QWidget>
#include <algorithm>

namespace a11y {

QAccessibleInterface* ApplicationAccessible::child(int i) const {
    const auto all = windows();
    return i >= 0 && i < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(i)] : nullptr;
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* c) const {
    const auto all = windows();
    const auto it = std::find(all.begin(), all.end(), c);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

std::vector<QAccessibleInterface*> ApplicationAccessible::windows() const {
    std::vector<QAccessibleInterface*> all;
    // The base class is named explicitly: the overridden childCount() calls windows() and would
    // recurse without end.
    for (int i = 0, n = QAccessibleApplication::childCount(); i < n; ++i) {
        QAccessibleInterface* c = QAccessibleApplication::child(i);
        auto* widget = c ? qobject_cast<QWidget*>(c->object()) : nullptr;
        // A child without a widget behind it is kept. With children A, embedded B and C, the list
        // is A, C, so C has index 1.
        if (c && !(widget && widget->graphicsProxyWidget())) all.push_back(c);
    }
    return all;
}

}  // namespace a11y
