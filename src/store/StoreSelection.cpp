// Multi-selection in the arrangeable views, and how it is cleared.
#include <algorithm>

#include "store/LauncherStore.h"

// Keeps the selected keys and an anchor from which a range is measured. Changes are made only
// where canSelect allows it: in the custom favorites or the arrangement, with no folder open and
// no search.
bool LauncherStore::canSelect() const {
    return !openFolderID_->has_value() && !isSearching() && (isFavoritesCustomMode() || !isFlatMode());
}

// Listed in the order shown, which extendSelection relies on for its ranges; gaps of the
// arrangement are left out.
std::vector<std::string> LauncherStore::selectableKeys() const {
    std::vector<std::string> keys;
    if (isFavoritesCustomMode()) {
        for (const AppInfo& a : flatApps()) keys.push_back(itemkey::forApp(a.path));
    } else if (!isFlatMode()) {
        for (const LaunchItem& item : visibleItems())
            if (!item.isGap()) keys.push_back(item.id());
    }
    return keys;
}

void LauncherStore::toggleSelection(const std::string& key) {
    if (!canSelect()) return;
    auto next = selected_.get();
    if (!next.erase(key)) next.insert(key);
    selected_ = std::move(next);
    // The key becomes the anchor even when this deselected it.
    selectionAnchor_ = key;
}

void LauncherStore::extendSelection(const std::string& key) {
    if (!canSelect()) return;
    const auto keys = selectableKeys();
    if (selectionAnchor_) {
        auto i = std::find(keys.begin(), keys.end(), *selectionAnchor_);
        auto j = std::find(keys.begin(), keys.end(), key);
        if (i != keys.end() && j != keys.end()) {
            // The keys may come in either order. The range replaces the selection and the anchor
            // stays: from c, extending to e selects c to e, and then to a selects a to c.
            auto [from, to] = std::minmax(i, j);
            selected_ = std::set<std::string>(from, to + 1);
            return;
        }
    }
    // Without a usable anchor this acts as a plain toggle, which also sets one.
    toggleSelection(key);
}

void LauncherStore::clearSelectionOrDismiss() {
    if (!selected_->empty()) {
        withAnimation(curves::selectionClear, [&] { clearSelection(); });
    } else {
        dismiss();
    }
}
