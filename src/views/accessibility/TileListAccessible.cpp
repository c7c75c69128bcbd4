#include "views/accessibility/TileListAccessible.h"

#include "views/LauncherRootView.h"

namespace a11y {

std::vector<QObject*> TileListAccessible::children() const {
    std::vector<QObject*> kids;
    for (const std::string& key : keys())
        if (TileBase* t = root()->tile(key); t && !t->isLeaving()) kids.push_back(t);
    return kids;
}

}  // namespace a11y
