/*
 * Answers for the search results from their view, and adds one text leaf while that view shows
 * that nothing was found.
 */
#include "views/accessibility/ResultsAccessible.h"

#include <QPointer>

#include "views/SearchResultsView.h"
#include "views/accessibility/AccessibleScene.h"

namespace a11y {

ResultsAccessible::ResultsAccessible(SearchResultsView* v) : TileListAccessible(v) {}

SearchResultsView* ResultsAccessible::results() const { return static_cast<SearchResultsView*>(item()); }

std::vector<std::string> ResultsAccessible::keys() const { return results()->keys(); }

QString ResultsAccessible::name() const { return localizedQ("検索結果"); }

// Nothing is trimmed at 0, so a notice once made stays registered and is reused when it is next
// needed.
int ResultsAccessible::leafCount() const { return results()->showsNothingFound() ? 1 : 0; }

// The index is ignored because there is at most one leaf.
Leaf* ResultsAccessible::leaf(int) const {
    Leaf* notice = leaves_.at(0, const_cast<ResultsAccessible*>(this), QAccessible::StaticText);
    notice->name = [] { return localizedQ("見つかりません"); };
    // Held by QPointer, so the notice has an empty rectangle once the view is destroyed.
    QPointer<SearchResultsView> v = results();
    notice->bounds = [v] { return v ? screenRect(v, v->boundingRect()) : QRect(); };
    return notice;
}

}  // namespace a11y
