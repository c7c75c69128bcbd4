#pragma once
// A page of the grid: a table of its tiles, off screen unless it is the page shown.
#include "views/accessibility/TileListAccessible.h"

class PageGrid;

namespace a11y {

class PageAccessible : public TileListAccessible {
public:
    explicit PageAccessible(PageGrid* page);
    PageGrid* page() const;

protected:
    std::vector<std::string> keys() const override;
    QString name() const override;
    void addStates(QAccessible::State& s) const override;
};

}  // namespace a11y
