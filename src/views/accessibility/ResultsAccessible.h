#pragma once
// The search results: a table of the tiles found, or a "nothing found" notice.
#include "views/accessibility/TileListAccessible.h"

class SearchResultsView;

namespace a11y {

class ResultsAccessible : public TileListAccessible {
public:
    explicit ResultsAccessible(SearchResultsView* v);
    SearchResultsView* results() const;

protected:
    std::vector<std::string> keys() const override;
    QString name() const override;
    int leafCount() const override;
    Leaf* leaf(int) const override;
};

}  // namespace a11y
