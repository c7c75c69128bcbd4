/*
 * Presents the page dots as one leaf per page, whose functions ask the dots and the store for the
 * current state each time they are called. leafCount() follows the page count and drops surplus
 * leaves, while leaf() makes or reuses one and sets its functions again.
 */
#include "views/accessibility/DotsAccessible.h"

#include <QPointer>
#include <optional>

#include "views/PageDots.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

DotsAccessible::DotsAccessible(PageDots* d) : ItemAccessible(d, QAccessible::PageTabList) {}

PageDots* DotsAccessible::dots() const { return static_cast<PageDots*>(item()); }

QString DotsAccessible::name() const { return localizedQ("ページ"); }

int DotsAccessible::leafCount() const {
    // Counting deletes: when 5 pages become 3, the leaves 2 places past the end go here, so a
    // pointer to one must not be kept across a count.
    leaves_.trim(static_cast<std::size_t>(dots()->count()));
    return dots()->count();
}

Leaf* DotsAccessible::leaf(int i) const {
    Leaf* dot = leaves_.at(static_cast<std::size_t>(i), const_cast<DotsAccessible*>(this), QAccessible::PageTab);
    // The functions hold a QPointer, so once the dots are destroyed a tab reports an empty
    // rectangle and counts as off screen.
    QPointer<PageDots> d = dots();
    LauncherStore* s = &store();
    // Pages count from 0 in the code and from 1 in the spoken name.
    dot->name = [i] { return localizedQ("ページ %1").arg(i + 1); };
    // Every page has its tab; those outside the window of dots have no place on the screen.
    auto shownDot = [d, i]() -> std::optional<QRectF> {
        if (!d) return std::nullopt;
        for (const PageDot& dot : d->shownDots())
            if (dot.page == i) return dot.rect;
        return std::nullopt;
    };
    dot->bounds = [d, shownDot] {
        const auto rect = shownDot();
        return rect && rootOf(d) ? screenRect(d, *rect) : QRect();
    };
    dot->offscreen = [shownDot] { return !shownDot(); };
    dot->selected = [s, i] { return s->page() == i; };
    dot->pressed = [s, i] { s->showPage(i); };
    return dot;
}

}  // namespace a11y
