/*
 * Turns clicks and menu choices on tiles into calls on the store. A click acts at once: with a
 * modifier in a selectable context it changes the selection, otherwise it clears the selection and
 * opens the item. The menu builders read the store once to choose titles and entries, and return
 * closures that call it later, when an entry is chosen. These hold a plain pointer to the store
 * and copies of keys, paths and ids, so the store must outlive the menu while the item need not.
 */
#include "store/TileCommands.h"

#include "formats/base/Text.h"
#include "store/LauncherStore.h"

bool isSelectableContext(const TileContext& context) {
    return context.kind == TileContext::Kind::main || context.kind == TileContext::Kind::favorites;
}

void clickTile(LauncherStore& store, const LaunchItem& item, const TileContext& context, unsigned modifiers) {
    const std::string key = item.id();
    if (isSelectableContext(context)) {
        // Command is tested first: with Command and Shift both held, the click toggles this one
        // tile and extends nothing.
        if (modifiers & modifier::command) {
            store.withAnimation(curves::selectionToggle, [&] { store.toggleSelection(key); });
            return;
        }
        if (modifiers & modifier::shift) {
            store.withAnimation(curves::selectionToggle, [&] { store.extendSelection(key); });
            return;
        }
    }
    // Also reached with modifiers held inside a folder, where they have no effect. An item that is
    // neither application nor folder only clears the selection.
    store.clearSelection();
    if (item.isApp())
        store.launch(item.appPath());
    else if (item.isFolder())
        store.withAnimation(curves::dropSpring, [&] { store.openFolder(item.folderValue().id); });
}

void clickGapTile(LauncherStore& store) { store.clearSelectionOrDismiss(); }

std::vector<TileMenuEntry> tileMenu(LauncherStore& store, const LaunchItem& item, const TileContext& context) {
    std::vector<TileMenuEntry> menu;
    const std::string key = item.id();
    const bool selectable = isSelectableContext(context);
    LauncherStore* s = &store;
    if (item.isApp()) {
        const std::string path = item.appPath();
        menu.push_back({text::localized("開く"), [s, path] { s->launch(path); }});
        const auto actions = store.actionsOf(path);
        // The id is copied into the closure because a refers to an element of actions, which is
        // gone once the menu is returned.
        for (const auto& a : actions)
            menu.push_back({a.name, [s, path, id = a.id] { s->launchAction(path, id); }, a.icon});
        if (!actions.empty()) menu.push_back({});
        if (selectable) {
            // The title reflects the selection at the time the menu is built, while the action
            // toggles whatever state it finds when chosen.
            menu.push_back({store.selected().contains(key) ? text::localized("選択から外す") : text::localized("選択に追加"),
                            [s, key] { s->withAnimation(curves::selectionToggle, [&] { s->toggleSelection(key); }); }});
            menu.push_back({text::localized("前に空白を入れる"), [s, key] { s->insertGap(key); }});
        }
        menu.push_back({text::localized(revealTitle), [s, path] { s->revealInFinder(path); }});
        menu.push_back({store.isFavorite(path) ? text::localized("お気に入りから外す") : text::localized("お気に入りに追加"),
                        [s, path] { s->withAnimation(curves::dropSpring, [&] { s->toggleFavorite(path); }); }});
        if (context.kind == TileContext::Kind::folder) {
            const Uuid folderID = context.folderID;
            menu.push_back({text::localized("フォルダから出す"), [s, path, folderID] { s->takeOutOfFolder(path, folderID); }});
        }
        menu.push_back({});
        menu.push_back({text::localized("このアプリを隠す"), [s, path] { s->hideApp(path); }});
    } else if (item.isFolder()) {
        const Uuid id = item.folderValue().id;
        menu.push_back({text::localized("開く"), [s, id] { s->withAnimation(curves::dropSpring, [&] { s->openFolder(id); }); }});
        if (selectable) menu.push_back({text::localized("前に空白を入れる"), [s, key] { s->insertGap(key); }});
        menu.push_back({text::localized("フォルダを解除"),
                        [s, id] { s->withAnimation(curves::dropSpring, [&] { s->dissolveFolder(id); }); }});
    }
    return menu;
}

std::vector<TileMenuEntry> gapMenu(LauncherStore& store, const std::string& gapKey) {
    LauncherStore* s = &store;
    return {{text::localized("空白を詰める"), [s, gapKey] { s->removeGap(gapKey); }}};
}
