#pragma once
// The page dots: a tab list with a tab for every page.
#include "views/accessibility/ItemAccessible.h"

class PageDots;

namespace a11y {

class DotsAccessible : public ItemAccessible {
public:
    explicit DotsAccessible(PageDots* d);
    PageDots* dots() const;

protected:
    QString name() const override;
    int leafCount() const override;
    Leaf* leaf(int i) const override;
};

}  // namespace a11y
