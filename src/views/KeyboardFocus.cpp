#include "views/KeyboardFocus.h"

#include <QAccessible>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <algorithm>

#include "store/TileCommands.h"
#include "views/Accessibility.h"
#include "views/LauncherRootView.h"

namespace {
constexpr int targetCount = 4;
bool isPress(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }
}  // namespace

bool KeyboardFocus::handleKey(const QKeyEvent& e) {
    if (e.type() != QEvent::KeyPress) return false;
    ViewEnvironment& env = root_.environment();
    KeyFocus& focus = env.keyFocus;
    const int key = e.key();
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // An open folder keeps the keyboard inside it: its items, its name.
        if (env.store.openFolderID->has_value()) {
            moveTo(static_cast<int>(focus.target == KeyTarget::grid ? KeyTarget::folderName : KeyTarget::grid));
            return true;
        }
        const int step = key == Qt::Key_Backtab || shift ? targetCount - 1 : 1;
        moveTo((static_cast<int>(focus.target) + step) % targetCount);
        return true;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift)) {
        if (TileBase* tile = currentTile()) {
            openMenu(tile);
            return true;
        }
        if (focus.target != KeyTarget::search || !env.commandsMenu) return false;
        QGraphicsObject* field = root_.searchField();
        QMenu* commands = env.commandsMenu();
        commands->setAccessibleName(QStringLiteral("Tilora"));
        env.popUp(commands, screenPoint(field, field->boundingRect().bottomLeft() + QPointF(0, 4)));
        return true;
    }
    switch (focus.target) {
    case KeyTarget::search:
    case KeyTarget::folderName: return false;
    case KeyTarget::star:
        if (!isPress(key)) return false;
        env.store.toggleFavoritesOnly();
        return true;
    case KeyTarget::sort:
        if (!isPress(key) && key != Qt::Key_Down) return false;
        root_.sortMenu()->openMenu();
        return true;
    case KeyTarget::grid:
        // The search results keep the store's own keys (arrows, Return).
        if (env.store.isSearching() && !env.store.openFolderID->has_value()) return false;
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            moveInGrid(key);
            return true;
        }
        if (isPress(key)) {
            if (TileBase* tile = currentTile()) a11y::press(tile);
            return true;
        }
        return false;
    }
    return false;
}

std::vector<std::string> KeyboardFocus::gridKeys() const {
    LauncherStore& store = root_.environment().store;
    if (auto folder = store.openedFolder()) {
        std::vector<std::string> keys;
        for (const std::string& path : folder->apps) keys.push_back(itemkey::forApp(path));
        return keys;
    }
    if (store.isSearching()) return root_.searchResults()->keys();
    const auto& pages = root_.pagesView()->pageKeys();
    const auto page = static_cast<std::size_t>(std::max(0, store.page.get()));
    return page < pages.size() ? pages[page] : std::vector<std::string>{};
}

TileBase* KeyboardFocus::currentTile() const {
    const ViewEnvironment& env = root_.environment();
    if (env.keyFocus.target == KeyTarget::grid) return root_.tile(env.keyFocus.tileKey);
    if (env.store.isSearching() && !env.store.openFolderID->has_value())
        return root_.tile(root_.searchResults()->highlightedKey());
    return nullptr;
}

void KeyboardFocus::ringTile(const std::string& key) {
    KeyFocus& focus = root_.environment().keyFocus;
    if (focus.tileKey == key) return;
    if (TileBase* old = root_.tile(focus.tileKey)) old->update();
    focus.tileKey = key;
    if (TileBase* now = root_.tile(key)) {
        now->update();
        if (focus.target == KeyTarget::grid) a11y::focusMoved(now);
    }
}

void KeyboardFocus::moveTo(int target) {
    KeyFocus& focus = root_.environment().keyFocus;
    const auto next = static_cast<KeyTarget>(target);
    focus.target = next;
    root_.favoritesToggle()->update();
    root_.sortMenu()->update();
    if (TileBase* old = root_.tile(focus.tileKey)) old->update();
    if (next == KeyTarget::grid) {
        const auto keys = gridKeys();
        std::string key = root_.environment().store.isSearching() ? root_.searchResults()->highlightedKey() : focus.tileKey;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) key = keys.empty() ? std::string() : keys.front();
        focus.tileKey.clear();
        ringTile(key);
    }
    restore();
    if (next == KeyTarget::star) a11y::focusMoved(root_.favoritesToggle());
    if (next == KeyTarget::sort) a11y::focusMoved(root_.sortMenu());
    if (next == KeyTarget::folderName && root_.folderOverlay()) a11y::focusMoved(root_.folderOverlay()->nameField());
}

void KeyboardFocus::sayWhere() {
    const KeyFocus& focus = root_.environment().keyFocus;
    switch (focus.target) {
    case KeyTarget::search: a11y::focusMoved(root_.searchField()->lineEdit()); return;
    case KeyTarget::star: a11y::focusMoved(root_.favoritesToggle()); return;
    case KeyTarget::sort: a11y::focusMoved(root_.sortMenu()); return;
    case KeyTarget::grid: a11y::focusMoved(root_.tile(focus.tileKey)); return;
    case KeyTarget::folderName:
        if (root_.folderOverlay()) a11y::focusMoved(root_.folderOverlay()->nameField());
        return;
    }
}

void KeyboardFocus::restore() {
    const KeyFocus& focus = root_.environment().keyFocus;
    if (focus.target == KeyTarget::search) {
        root_.focusSearchField();
        return;
    }
    if (focus.target == KeyTarget::folderName) {
        if (FolderOverlay* overlay = root_.folderOverlay(); overlay && root_.scene()) {
            root_.scene()->setFocusItem(overlay->nameProxy(), Qt::TabFocusReason);
            overlay->nameField()->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    // The search field gives up the keyboard: typed text does not go there meanwhile.
    if (QGraphicsScene* scene = root_.scene()) {
        QGraphicsItem* holder = focus.target == KeyTarget::star   ? static_cast<QGraphicsItem*>(root_.favoritesToggle())
                                : focus.target == KeyTarget::sort ? static_cast<QGraphicsItem*>(root_.sortMenu())
                                                                  : static_cast<QGraphicsItem*>(root_.pagesView());
        holder->setFlag(QGraphicsItem::ItemIsFocusable);
        scene->setFocusItem(holder, Qt::TabFocusReason);
    }
}

void KeyboardFocus::reset() {
    KeyFocus& focus = root_.environment().keyFocus;
    focus = KeyFocus{};
    openFolderKey_.clear();
}

void KeyboardFocus::followStore() {
    LauncherStore& store = root_.environment().store;
    KeyFocus& focus = root_.environment().keyFocus;
    const auto folder = store.openedFolder();
    const std::string folderKey = folder ? itemkey::forFolder(folder->id) : std::string();
    if (folderKey != openFolderKey_) {
        const std::string closed = std::exchange(openFolderKey_, folderKey);
        // The name's field goes with its folder: the keyboard goes back to the folder's tile.
        if (focus.target == KeyTarget::folderName && !folder) {
            focus.target = KeyTarget::grid;
            restore();
        }
        if (focus.target == KeyTarget::grid) {
            // Into a folder: its first item; out of it: back on the folder.
            const auto keys = gridKeys();
            ringTile(folder ? (keys.empty() ? std::string() : keys.front()) : closed);
        }
        return;
    }
    if (focus.target != KeyTarget::grid) return;
    const auto keys = gridKeys();
    if (store.isSearching() && !folder) {
        ringTile(root_.searchResults()->highlightedKey());
    } else if (std::find(keys.begin(), keys.end(), focus.tileKey) == keys.end()) {
        ringTile(keys.empty() ? std::string() : keys.front());
    }
}

void KeyboardFocus::moveInGrid(int key) {
    LauncherStore& store = root_.environment().store;
    const auto keys = gridKeys();
    if (keys.empty()) return;
    const std::string& current = root_.environment().keyFocus.tileKey;
    const auto at = std::find(keys.begin(), keys.end(), current);
    const int n = static_cast<int>(keys.size());
    const int i = at == keys.end() ? 0 : static_cast<int>(at - keys.begin());
    const int columns = store.metrics->columns;
    const bool inFolder = store.openFolderID->has_value();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int d = key == Qt::Key_Left ? -1 : 1;
        if (i + d >= 0 && i + d < n) {
            ringTile(keys[static_cast<std::size_t>(i + d)]);
            return;
        }
        // Past the page's end: the next page, the ring on its near end.
        if (inFolder) return;
        const auto& pages = root_.pagesView()->pageKeys();
        const int next = store.page + d;
        if (next < 0 || next >= static_cast<int>(pages.size()) || pages[static_cast<std::size_t>(next)].empty()) return;
        const auto& nextKeys = pages[static_cast<std::size_t>(next)];
        store.showPage(next);  // animated with the page flip
        ringTile(d < 0 ? nextKeys.back() : nextKeys.front());
        return;
    }
    const int j = i + (key == Qt::Key_Up ? -columns : columns);
    if (j >= 0 && j < n) ringTile(keys[static_cast<std::size_t>(j)]);
}

void KeyboardFocus::openMenu(TileBase* tile) {
    ViewEnvironment& env = root_.environment();
    const auto entries = tile->item().isGap() ? gapMenu(env.store, tile->key())
                                              : tileMenu(env.store, tile->item(), tile->context());
    if (entries.empty()) return;
    env.popUp(entries, screenPoint(tile, tile->focusRect().center()));
    // Named after its tile: a screen reader says whose menu opened.
    if (env.openMenu)
        if (QAccessibleInterface* named = QAccessible::queryAccessibleInterface(tile))
            env.openMenu->setAccessibleName(named->text(QAccessible::Name));
}
