/*
 * Presents the favourites filter as a check box whose state lives in the store, so a change made
 * elsewhere shows at the next query.
 */
#include "views/accessibility/StarAccessible.h"

#include "views/LauncherRootView.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

StarAccessible::StarAccessible(FavoritesToggle* t) : ItemAccessible(t, QAccessible::CheckBox) {}

QString StarAccessible::name() const { return localizedQ("お気に入りだけを表示"); }

void StarAccessible::addStates(QAccessible::State& s) const {
    s.checkable = true;
    s.checked = store().favoritesOnly();
    s.focusable = true;
    s.focused = root()->environment().keyFocus.target == KeyTarget::star;
}

// Press and toggle both flip the flag that addStates reports as checked.
void StarAccessible::act(const QString&) { store().toggleFavoritesOnly(); }

}  // namespace a11y
