/*
 * Answers for one grid page through its pageIndex, taking the keys from the root's pages view and
 * comparing with the store's current page.
 */
#include "views/accessibility/PageAccessible.h"

#include "views/LauncherRootView.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

PageAccessible::PageAccessible(PageGrid* page) : TileListAccessible(page) {}

PageGrid* PageAccessible::page() const { return static_cast<PageGrid*>(item()); }

std::vector<std::string> PageAccessible::keys() const {
    const auto& all = root()->pagesView()->pageKeys();
    const auto i = static_cast<std::size_t>(page()->pageIndex);
    // The cast turns a negative index into a huge one, so this single test covers both ends, and a
    // page without listed keys reads as empty.
    return i < all.size() ? all[i] : std::vector<std::string>{};
}

QString PageAccessible::name() const {
    // Index 0 of 3 pages is spoken as 1 / 3.
    return localizedQ("ページ %1 / %2").arg(page()->pageIndex + 1).arg(root()->pagesView()->pages().size());
}

void PageAccessible::addStates(QAccessible::State& s) const {
    if (page()->pageIndex != store().page()) s.offscreen = true;
}

}  // namespace a11y
