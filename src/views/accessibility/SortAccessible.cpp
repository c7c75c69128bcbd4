/*
 * Presents the sort button to assistive technology; its value and focus are read from the store
 * and the view environment on each query, so nothing is cached here.
 */
#include "views/accessibility/SortAccessible.h"

#include "views/LauncherRootView.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

SortAccessible::SortAccessible(SortMenu* m) : ItemAccessible(m, QAccessible::ButtonMenu) {}

QString SortAccessible::name() const { return localizedQ("並び順を変える"); }

QString SortAccessible::value() const { return QString::fromStdString(label(store().sortOrder())); }

void SortAccessible::addStates(QAccessible::State& s) const {
    s.hasPopup = true;
    s.focusable = true;
    s.focused = root()->environment().keyFocus.target == KeyTarget::sort;
}

// Press and show menu both land here and open the same menu, so the action's name is ignored.
void SortAccessible::act(const QString&) { root()->sortMenu()->openMenu(); }

}  // namespace a11y
