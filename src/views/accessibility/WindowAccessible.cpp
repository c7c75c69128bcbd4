/*
 * Gives the window its accessible children. windowParts builds the list from what the root view
 * shows now, and the count, lookup by index, reverse lookup and hit test all use it, so they agree
 * as long as the view does not change between calls. An index is therefore good only until a part
 * appears or goes.
 */
#include "views/accessibility/WindowAccessible.h"

#include <QGraphicsView>
#include <algorithm>
#include <vector>

#include "views/LauncherRootView.h"
#include "views/PageNotices.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {
namespace {
// What the window holds now, in reading order.
std::vector<QObject*> windowParts(LauncherRootView* root) {
    std::vector<QObject*> parts;
    // Without a root the list is empty, so the window has no children and the lookups find
    // nothing.
    if (!root) return parts;
    parts.push_back(root->searchField()->lineEdit());
    parts.push_back(root->favoritesToggle());
    parts.push_back(root->sortMenu());
    PagesView* pages = root->pagesView();
    // Results, empty state and pages exclude one another, with results taking precedence. With
    // three pages the controls are 0 to 2, the pages 3 to 5 and the dots 6.
    if (root->searchResults()->isVisible()) {
        parts.push_back(root->searchResults());
    } else if (pages->showsEmptyState()) {
        parts.push_back(pages->emptyState());
    } else {
        for (PageGrid* page : pages->pages()) parts.push_back(page);
    }
    if (!root->searchResults()->isVisible() && root->pageDots()->count() > 1) parts.push_back(root->pageDots());
    if (pages->isVisible() && pages->bottomHint()->isVisible()) parts.push_back(pages->bottomHint());
    // An overlay that exists but is disabled is left out. It goes last because childAt searches
    // from the end.
    if (FolderOverlay* overlay = root->folderOverlay(); overlay && overlay->isEnabled()) parts.push_back(overlay);
    return parts;
}
}  // namespace

WindowAccessible::WindowAccessible(QGraphicsView* view) : QAccessibleWidget(view, QAccessible::Window) {}

LauncherRootView* WindowAccessible::root() const {
    // The cast holds because the constructor takes only a QGraphicsView. The root is looked up
    // anew each time, and is null when no scene item leads to one.
    const auto items = static_cast<QGraphicsView*>(widget())->scene()->items();
    for (QGraphicsItem* i : items)
        if (auto* r = rootOf(i)) return r;
    return nullptr;
}

QString WindowAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? QStringLiteral("Tilora") : QAccessibleWidget::text(t);
}

int WindowAccessible::childCount() const { return static_cast<int>(windowParts(root()).size()); }

QAccessibleInterface* WindowAccessible::child(int i) const {
    const auto parts = windowParts(root());
    return i >= 0 && i < static_cast<int>(parts.size()) ? interfaceOf(parts[static_cast<std::size_t>(i)]) : nullptr;
}

int WindowAccessible::indexOfChild(const QAccessibleInterface* c) const {
    const auto parts = windowParts(root());
    const auto it = std::find(parts.begin(), parts.end(), c ? c->object() : nullptr);
    return it == parts.end() ? -1 : static_cast<int>(it - parts.begin());
}

QAccessibleInterface* WindowAccessible::childAt(int x, int y) const {
    const auto parts = windowParts(root());
    // Last first: the open folder lies over the rest.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (QAccessibleInterface* c = interfaceOf(*it); c && c->rect().contains(x, y)) return c;
    return nullptr;
}

}  // namespace a11y
