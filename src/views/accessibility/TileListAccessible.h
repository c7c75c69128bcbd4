#pragma once
// A list of tiles: a page of the grid, the search results, the open folder.
#include <string>

#include "views/accessibility/ItemAccessible.h"

namespace a11y {

// Its children are the tiles of keys() the root view holds, in that order.
class TileListAccessible : public ItemAccessible {
public:
    using ItemAccessible::ItemAccessible;

protected:
    virtual std::vector<std::string> keys() const = 0;
    std::vector<QObject*> children() const override;
};

}  // namespace a11y
