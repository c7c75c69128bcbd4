// The commands of a tile's menu that are neither folder nor selection commands.
#include <algorithm>

#include "store/LauncherStore.h"


// Carries out single commands on a tile and saves after each change to the favorites, the hidden
// set or the gaps. Gap commands work on favorites_ when the custom favorites are shown and on
// items_ otherwise, and the two differ in how a key is looked up. A command whose tile cannot be
// found returns without saving. Opening a gap does nothing.
void LauncherStore::openItem(const LaunchItem& item) {
    if (item.isApp())
        launch(item.appPath());
    else if (item.isFolder())
        withAnimation(curves::dropSpring, [&] { openFolder(item.folderValue().id); });
}

// Removing works for an application that is no longer installed too, and takes out every copy of
// the path; only adding needs it in apps_.
void LauncherStore::toggleFavorite(const std::string& path) {
    auto next = favorites_.get();
    if (isFavorite(path))
        std::erase(next, path);
    else if (apps_->contains(path))
        next.push_back(path);
    else
        return;  // not installed: nothing to mark
    setFavorites(std::move(next));
    // Must follow setFavorites, as losing an entry can remove the last page: on page 2 of 3, a
    // count of 2 brings the page to 1. The inner max keeps it at 0 when no page is left.
    page_ = std::min(page_.get(), std::max(static_cast<int>(pageCount()) - 1, 0));
    save();
}

// Only adds to the hidden set and leaves the arrangement alone. An unknown or already hidden path
// causes no save.
void LauncherStore::hideApp(const std::string& path) {
    if (!apps_->contains(path) || hidden_->contains(path)) return;
    auto next = hidden_.get();
    next.insert(path);
    hidden_ = std::move(next);
    save();
}

void LauncherStore::insertGap(const std::string& beforeKey) {
    if (isFavoritesCustomMode()) {
        // Favorites hold applications by path, so the prefix must come off before the search; a
        // gap before a gap is not offered here.
        if (!itemkey::isApp(beforeKey)) return;
        const std::string path = beforeKey.substr(itemkey::appPrefix.size());
        auto it = std::find(favorites_->begin(), favorites_->end(), path);
        if (it == favorites_->end()) return;
        // An index rather than the iterator, because the insert is made in a copy of the list. The
        // new gap takes this index and the tile moves one place on.
        auto index = it - favorites_->begin();
        withAnimation(curves::dropSpring, [&] {
            auto next = favorites_.get();
            next.insert(next.begin() + index, itemkey::forGap(Uuid::random()));
            setFavorites(std::move(next));
        });
        save();
        return;
    }
    const auto& list = items_.get();
    auto it = std::find_if(list.begin(), list.end(), [&](const LaunchItem& i) { return i.id() == beforeKey; });
    if (it == list.end()) return;
    auto index = it - list.begin();
    withAnimation(curves::dropSpring, [&] {
        auto next = items_.get();
        // A random id gives each gap a key of its own, by which removeGap can later find that one
        // among several.
        next.insert(next.begin() + index, LaunchItem::gap(Uuid::random()));
        items_ = std::move(next);
    });
    save();
}

void LauncherStore::removeGap(const std::string& key) {
    if (isFavoritesCustomMode()) {
        // A gap's entry is its key, so unlike in insertGap no prefix is taken off.
        auto it = std::find(favorites_->begin(), favorites_->end(), key);
        if (it == favorites_->end()) return;
        auto index = it - favorites_->begin();
        withAnimation(curves::dropSpring, [&] {
            auto next = favorites_.get();
            next.erase(next.begin() + index);
            setFavorites(std::move(next));
        });
        save();
        return;
    }
    const auto& list = items_.get();
    // The match is by id alone, so the caller must pass the key of a gap.
    auto it = std::find_if(list.begin(), list.end(), [&](const LaunchItem& i) { return i.id() == key; });
    if (it == list.end()) return;
    auto index = it - list.begin();
    withAnimation(curves::dropSpring, [&] {
        auto next = items_.get();
        next.erase(next.begin() + index);
        items_ = std::move(next);
    });
    save();
}

void LauncherStore::revealInFinder(const std::string& path) {
    env_.workspace.revealInFileManager(path);
    dismiss();
}
