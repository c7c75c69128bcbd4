// The commands of a tile's menu that are neither folder nor selection commands.
#include <algorithm>

#include "store/LauncherStore.h"


void LauncherStore::openItem(const LaunchItem& item) {
    if (item.isApp())
        launch(item.appPath());
    else if (item.isFolder())
        withAnimation(curves::dropSpring, [&] { openFolder(item.folderValue().id); });
}

void LauncherStore::toggleFavorite(const std::string& path) {
    auto next = favorites.get();
    if (isFavorite(path))
        std::erase(next, path);
    else if (apps->contains(path))
        next.push_back(path);
    else
        return;  // not installed: nothing to mark
    setFavorites(std::move(next));
    page = std::min(page.get(), std::max(static_cast<int>(pageCount()) - 1, 0));
    save();
}

void LauncherStore::hideApp(const std::string& path) {
    if (!apps->contains(path) || hidden->contains(path)) return;
    auto next = hidden.get();
    next.insert(path);
    hidden = std::move(next);
    save();
}

void LauncherStore::insertGap(const std::string& beforeKey) {
    if (isFavoritesCustomMode()) {
        if (!itemkey::isApp(beforeKey)) return;
        const std::string path = beforeKey.substr(itemkey::appPrefix.size());
        auto it = std::find(favorites->begin(), favorites->end(), path);
        if (it == favorites->end()) return;
        auto index = it - favorites->begin();
        withAnimation(curves::dropSpring, [&] {
            auto next = favorites.get();
            next.insert(next.begin() + index, itemkey::forGap(Uuid::random()));
            setFavorites(std::move(next));
        });
        save();
        return;
    }
    const auto& list = items.get();
    auto it = std::find_if(list.begin(), list.end(), [&](const LaunchItem& i) { return i.id() == beforeKey; });
    if (it == list.end()) return;
    auto index = it - list.begin();
    withAnimation(curves::dropSpring, [&] {
        auto next = items.get();
        next.insert(next.begin() + index, LaunchItem::gap(Uuid::random()));
        items = std::move(next);
    });
    save();
}

void LauncherStore::removeGap(const std::string& key) {
    if (isFavoritesCustomMode()) {
        auto it = std::find(favorites->begin(), favorites->end(), key);
        if (it == favorites->end()) return;
        auto index = it - favorites->begin();
        withAnimation(curves::dropSpring, [&] {
            auto next = favorites.get();
            next.erase(next.begin() + index);
            setFavorites(std::move(next));
        });
        save();
        return;
    }
    const auto& list = items.get();
    auto it = std::find_if(list.begin(), list.end(), [&](const LaunchItem& i) { return i.id() == key; });
    if (it == list.end()) return;
    auto index = it - list.begin();
    withAnimation(curves::dropSpring, [&] {
        auto next = items.get();
        next.erase(next.begin() + index);
        items = std::move(next);
    });
    save();
}

void LauncherStore::revealInFinder(const std::string& path) {
    env_.workspace.revealInFileManager(path);
    dismiss();
}
