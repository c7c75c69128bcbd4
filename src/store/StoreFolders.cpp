// Folder operations: merge, fill, take out, dissolve, rename. A folder never
// stays in the arrangement with fewer than two applications after losing one.
#include <algorithm>

#include "model/AppScan.h"
#include "model/Genres.h"
#include "formats/base/Text.h"
#include "store/LauncherStore.h"


// Changes folders by copying items_, editing the copy and assigning it back whole, so a half-made
// change is never stored. Folders are found by id through folderIndex, and an index holds only
// until the next assignment to items_. An application leaving a folder passes through
// settleFolder, which decides whether the folder stays. The helpers settleFolder, moveAppInFolder
// and detachApp do not save; merging, taking out, dissolving and renaming do so once their change
// is complete.
std::optional<std::size_t> LauncherStore::folderIndex(const Uuid& id) const {
    const auto& list = items_.get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isFolder() && list[i].folderValue().id == id) return i;
    return std::nullopt;
}

// Takes the folder as it is after the loss and puts the result in its old slot. With two or more
// applications the folder stays, with one that application takes the slot, and with none the slot
// is removed and later tiles move up by one.
void LauncherStore::settleFolder(const AppFolder& folder, std::size_t index) {
    auto next = items_.get();
    if (index >= next.size()) return;
    if (folder.apps.empty())
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
    else if (folder.apps.size() == 1)
        next[index] = LaunchItem::app(folder.apps.front());
    else
        next[index] = LaunchItem::folder(folder);
    items_ = std::move(next);
}

// Within a folder: moving takes target's place.
void LauncherStore::moveAppInFolder(const Uuid& folderID, const std::string& moving, const std::string& target) {
    auto index = folderIndex(folderID);
    if (!index) return;
    AppFolder folder = items_->at(*index).folderValue();
    auto i = std::find(folder.apps.begin(), folder.apps.end(), moving);
    auto j = std::find(folder.apps.begin(), folder.apps.end(), target);
    if (i == folder.apps.end() || j == folder.apps.end()) return;
    // Kept as a number because the erase below invalidates the iterators. In a, b, c, d, moving a
    // to c gives index 2: after the erase b, c, d remain, and inserting at 2 gives b, c, a, d.
    // Moving d to b gives a, d, b, c. The index still fits the shortened list, at worst as its
    // end.
    auto jIndex = j - folder.apps.begin();
    folder.apps.erase(i);
    folder.apps.insert(folder.apps.begin() + jIndex, moving);
    auto next = items_.get();
    next[*index] = LaunchItem::folder(std::move(folder));
    items_ = std::move(next);
}

// Removes the first place that holds the path, looking at loose tiles before folders; a path found
// nowhere changes nothing. A folder that loses the application may turn into a single tile or
// vanish, so callers must look up indexes again.
void LauncherStore::detachApp(const std::string& path) {
    const auto& list = items_.get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].isApp() && list[i].appPath() == path) {
            auto next = list;
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
            items_ = std::move(next);
            // The loop must end here, since list and i describe the arrangement before the
            // assignment.
            return;
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].isFolder()) continue;
        AppFolder folder = list[i].folderValue();
        auto it = std::find(folder.apps.begin(), folder.apps.end(), path);
        if (it == folder.apps.end()) continue;
        folder.apps.erase(it);
        settleFolder(folder, i);
        return;
    }
}

// The target's genre wins over that of the first dragged application; the localized word for a
// folder is used when neither has one.
std::string LauncherStore::defaultFolderName(const std::string& targetPath, const std::string& firstDragged) const {
    if (auto genre = genreLabelForBundleAt(targetPath)) return *genre;
    if (auto genre = genreLabelForBundleAt(firstDragged)) return *genre;
    return text::localized("フォルダ");
}

void LauncherStore::mergeIntoTarget(const std::vector<std::string>& group, const std::string& targetKey) {
    std::vector<std::string> paths;
    // Folders and gaps in the group are skipped and stay where they are, and so is the target
    // itself.
    for (const auto& key : group)
        if (itemkey::isApp(key) && key != targetKey) paths.push_back(key.substr(itemkey::appPrefix.size()));
    if (paths.empty()) return;
    // A full copy, since each detachApp below replaces items_ and the merge may still have to be
    // undone.
    const std::vector<LaunchItem> before = items_.get();
    // Detaching comes first so that no application ends up in two places. Dragging a onto its own
    // folder of a, b, c thus gives b, c, a.
    for (const auto& p : paths) detachApp(p);
    const auto& list = items_.get();
    // Searched for only now, because removing tiles before the target shifts its index.
    auto target = std::find_if(list.begin(), list.end(), [&](const LaunchItem& i) { return i.id() == targetKey; });
    if (target == list.end()) {
        // Detaching dissolved the target (a folder left with one application):
        // put everything back rather than lose the dragged applications.
        items_ = before;
        return;
    }
    auto index = static_cast<std::size_t>(target - list.begin());
    auto next = list;
    if (target->isFolder()) {
        AppFolder folder = target->folderValue();
        folder.apps.insert(folder.apps.end(), paths.begin(), paths.end());
        next[index] = LaunchItem::folder(std::move(folder));
    } else if (target->isApp()) {
        const std::string t = target->appPath();
        // The new folder takes the target's slot, with the target first and the dragged
        // applications after it in group order.
        AppFolder folder{Uuid::random(), defaultFolderName(t, paths.front()), {t}};
        folder.apps.insert(folder.apps.end(), paths.begin(), paths.end());
        next[index] = LaunchItem::folder(std::move(folder));
    } else {
        items_ = before;  // a gap takes no applications
        return;
    }
    items_ = std::move(next);
    save();
}

void LauncherStore::takeOutOfFolder(const std::string& path, const Uuid& folderID) {
    auto i = folderIndex(folderID);
    if (!i) return;
    AppFolder folder = items_->at(*i).folderValue();
    auto j = std::find(folder.apps.begin(), folder.apps.end(), path);
    if (j == folder.apps.end()) return;
    folder.apps.erase(j);
    const std::size_t n = items_->size();
    settleFolder(folder, *i);
    auto next = items_.get();
    // An unchanged count means the slot is still filled, by the folder or by its last application,
    // so path goes right after it: from a folder at 3 to index 4. If path was the only
    // application, the slot was removed and path takes index 3 itself.
    std::size_t at = next.size() == n ? *i + 1 : *i;
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), LaunchItem::app(path));
    items_ = std::move(next);
    save();
}

void LauncherStore::dissolveFolder(const Uuid& folderID) {
    auto i = folderIndex(folderID);
    if (!i) return;
    withAnimation(curves::dropSpring, [&] {
        auto next = items_.get();
        // Copied before the erase destroys the item. The applications then fill the folder's place
        // in their order: a folder at 2 with three of them becomes tiles 2, 3 and 4.
        const AppFolder folder = next[*i].folderValue();
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(*i));
        std::vector<LaunchItem> loose;
        for (const auto& p : folder.apps) loose.push_back(LaunchItem::app(p));
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(*i), loose.begin(), loose.end());
        items_ = std::move(next);
        // Otherwise the open folder would be one that is no longer in the arrangement.
        if (openFolderID_ == std::optional<Uuid>(folderID)) openFolderID_ = std::nullopt;
    });
    save();
}

void LauncherStore::renameFolder(const Uuid& folderID, const std::string& name) {
    auto i = folderIndex(folderID);
    if (!i) return;
    auto next = items_.get();
    // Only the name changes; the id stays, so an open folder is still found by it.
    next[*i].folderValue().name = name;
    items_ = std::move(next);
    save();
}
