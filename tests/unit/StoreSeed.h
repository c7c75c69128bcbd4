#pragma once
// Arranging a test's store through what the program itself goes through:
// the applications a scan finds (reload), the layout file (load), and the
// store's own operations. Nothing here writes the store's state directly.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "TestSupport.h"
#include "model/LayoutFile.h"
#include "store/LauncherStore.h"

namespace store_seed {

// The fixture's scan finds exactly these records from now on; the store
// reloads, as it does when the applications change.
inline void install(testing_support::StoreFixture& f, std::vector<AppInfo> records) {
    f.installed = std::move(records);
    f.store->reload();
}

inline void install(testing_support::StoreFixture& f, const std::unordered_map<std::string, AppInfo>& table) {
    std::vector<AppInfo> records;
    for (const auto& [path, info] : table) records.push_back(info);
    install(f, std::move(records));
}

// The layout file holds this arrangement, and the store loads it.
inline void layout(LauncherStore& store, const std::vector<LaunchItem>& items, const std::set<std::string>& hidden,
                   const std::vector<std::string>& favorites) {
    if (!store.layoutFileURL()) {
        ADD_FAILURE() << "the store has no layout file to arrange it through";
        return;
    }
    testing_support::writeFile(*store.layoutFileURL(), encodeLayout(items, hidden, favorites));
    store.load();
}
inline void items(LauncherStore& store, const std::vector<LaunchItem>& next) {
    layout(store, next, store.hidden(), store.favorites());
}
inline void hidden(LauncherStore& store, const std::set<std::string>& next) {
    layout(store, store.items(), next, store.favorites());
}
inline void favorites(LauncherStore& store, const std::vector<std::string>& next) {
    layout(store, store.items(), store.hidden(), next);
}

// The settings of the top bar, through its buttons' operations.
inline void favoritesOnly(LauncherStore& store, bool on) {
    if (store.favoritesOnly() != on) store.toggleFavoritesOnly();
}
inline void favoriteBadge(LauncherStore& store, bool on) {
    if (store.showFavoriteBadge() != on) store.toggleFavoriteBadge();
}

// Turned to page index at once, as the wheel's steps turn (clamped to the pages).
inline void page(LauncherStore& store, int index) { store.movePage(index - store.page()); }

// Exactly these keys selected, as clicks toggle them.
inline void selected(LauncherStore& store, const std::set<std::string>& keys) {
    store.clearSelection();
    for (const std::string& key : keys) store.toggleSelection(key);
}

// The search's highlight moved to index by the arrow keys (clamped to the results).
inline void selection(LauncherStore& store, int index) {
    for (int i = store.selection(); i < index; ++i) store.handleKeyDown(KeyEvent{keycode::right});
    for (int i = store.selection(); i > index; --i) store.handleKeyDown(KeyEvent{keycode::left});
}

}  // namespace store_seed
