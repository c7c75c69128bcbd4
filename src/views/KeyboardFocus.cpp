/*
 * Decides which part of the launcher a key press acts on, and keeps the scene's focus, the ring's
 * painting and the screen reader in step with that choice. The state, a target and a tile key,
 * sits in the environment's KeyFocus. Tab goes through moveTo, which sets the target first, then
 * places the ring, hands over the focus through restore and announces the new place, except for
 * the search field. followStore is the counterpart for changes that come from the store instead of
 * a key.
 */
#include "views/KeyboardFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <optional>

#include "store/TileCommands.h"
#include "views/accessibility/Accessibility.h"
#include "views/LauncherRootView.h"
#include "views/ItemEvents.h"

namespace {
constexpr int targetCount = 4;
bool isPress(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }
std::optional<RingKey> ringKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left: return RingKey::left;
    case Qt::Key_Right: return RingKey::right;
    case Qt::Key_Up: return RingKey::up;
    case Qt::Key_Down: return RingKey::down;
    case Qt::Key_Home: return RingKey::home;
    case Qt::Key_End: return RingKey::end;
    case Qt::Key_PageUp: return RingKey::pageUp;
    case Qt::Key_PageDown: return RingKey::pageDown;
    default: return std::nullopt;
    }
}
}  // namespace

KeyboardFocus::KeyboardFocus(LauncherRootView& root) : root_(root), edgeCue_([] { QApplication::beep(); }) {}

bool KeyboardFocus::handleKey(const QKeyEvent& e) {
    if (e.type() != QEvent::KeyPress) return false;
    ViewEnvironment& env = root_.environment();
    KeyFocus& focus = env.keyFocus;
    const int key = e.key();
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // An open folder keeps the keyboard inside it: its items, its name.
        if (env.store.openFolderID().has_value()) {
            // With two stops both directions are the same move, so Shift is not looked at. A
            // target other than the grid goes to the grid.
            moveTo(static_cast<int>(focus.target == KeyTarget::grid ? KeyTarget::folderName : KeyTarget::grid));
            return true;
        }
        // Going back adds 3 instead of subtracting 1, so the remainder is never negative: from 0,
        // (0 + 3) % 4 is 3, and from 3, (3 + 3) % 4 is 2.
        const int step = key == Qt::Key_Backtab || shift ? targetCount - 1 : 1;
        moveTo((static_cast<int>(focus.target) + step) % targetCount);
        return true;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift)) {
        // This comes before the switch on the target, so the menu keys also work from the search
        // field on the highlighted result. The commands menu is reached only when there is no such
        // tile.
        if (TileBase* tile = currentTile()) {
            openMenu(tile);
            return true;
        }
        if (focus.target != KeyTarget::search || !env.commandsMenu) return false;
        QGraphicsObject* field = root_.searchField();
        QMenu* commands = env.commandsMenu();
        commands->setAccessibleName(QStringLiteral("Tilora"));
        env.popUpOnFirstItem(commands, screenPoint(field, field->boundingRect().bottomLeft() + QPointF(0, 4)));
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
        if (env.store.isSearching() && !env.store.openFolderID().has_value()) return false;
        if (auto ringKey = ringKeyOf(key)) {
            const auto move = env.store.moveRing(focus.tileKey, *ringKey);
            // The ring is placed before the cue sounds. A move that stays on the same tile makes
            // ringTile return early, which leaves the cue as the only response.
            ringTile(move.key);
            if (move.edge && edgeCue_) edgeCue_();
            return true;
        }
        if (isPress(key)) {
            // The key counts as taken even when no tile is under the ring, so Return or Space does
            // not go on to the store's handling.
            if (TileBase* tile = currentTile()) a11y::press(tile);
            return true;
        }
        return false;
    }
    return false;
}

std::string KeyboardFocus::storeFolderKey() const {
    const auto folder = root_.environment().store.openedFolder();
    return folder ? itemkey::forFolder(folder->id) : std::string();
}

TileBase* KeyboardFocus::currentTile() const {
    const ViewEnvironment& env = root_.environment();
    // In the grid the ring alone decides: if its tile is not found the answer is null, with no
    // fallback to the highlighted result.
    if (env.keyFocus.target == KeyTarget::grid) return root_.tile(env.keyFocus.tileKey);
    if (env.store.isSearching() && !env.store.openFolderID().has_value())
        return root_.tile(root_.searchResults()->highlightedKey());
    return nullptr;
}

void KeyboardFocus::ringTile(const std::string& key) {
    KeyFocus& focus = root_.environment().keyFocus;
    // followStore comes here after store changes that left the ring where it was, so an unchanged
    // key must neither repaint nor speak.
    if (focus.tileKey == key) return;
    // update() only schedules painting, so the old tile is drawn after tileKey has moved on and
    // can lose its ring.
    if (TileBase* old = root_.tile(focus.tileKey)) old->update();
    focus.tileKey = key;
    if (TileBase* now = root_.tile(key)) {
        now->update();
        // With the keyboard elsewhere, the ring may move without the reader being told of a focus
        // that is not there.
        if (focus.target == KeyTarget::grid) a11y::focusMoved(now);
    }
}

void KeyboardFocus::moveTo(int target) {
    KeyFocus& focus = root_.environment().keyFocus;
    const auto next = static_cast<KeyTarget>(target);
    // Set before anything else, because ringTile and restore both read the target from the shared
    // state.
    focus.target = next;
    root_.favoritesToggle()->update();
    root_.sortMenu()->update();
    if (TileBase* old = root_.tile(focus.tileKey)) old->update();
    if (next == KeyTarget::grid) {
        const std::string key = root_.environment().store.settleRing(focus.tileKey, storeFolderKey());
        // Emptying the key gets a non-empty one past ringTile's check for an unchanged key, so
        // arriving in the grid repaints and announces the tile even if the ring was on it before.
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
            // Two steps are needed: the scene gives the focus to the proxy, then the widget inside
            // the proxy gets it.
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
        // setFocusItem only clears the focus when the item is not focusable, so the flag must be
        // set first.
        holder->setFlag(QGraphicsItem::ItemIsFocusable);
        scene->setFocusItem(holder, Qt::TabFocusReason);
    }
}

void KeyboardFocus::reset() {
    KeyFocus& focus = root_.environment().keyFocus;
    focus = KeyFocus{};
    // Forgotten too, so that followStore does not take a folder from the previous showing for one
    // that has just closed.
    openFolderKey_.clear();
}

void KeyboardFocus::followStore() {
    // The stored key is renewed on each call, whatever the target. When a folder has just closed,
    // before still names it, and settleRing below is given that key to find the ring's new place.
    const std::string before = std::exchange(openFolderKey_, storeFolderKey());
    KeyFocus& focus = root_.environment().keyFocus;
    // The name's field goes with its folder: the keyboard goes back to the folder's tile.
    if (focus.target == KeyTarget::folderName && openFolderKey_.empty()) {
        // The target changes before restore, which would otherwise look for the name field of a
        // folder no longer open.
        focus.target = KeyTarget::grid;
        restore();
    }
    if (focus.target == KeyTarget::grid) ringTile(root_.environment().store.settleRing(focus.tileKey, before));
}

void KeyboardFocus::openMenu(TileBase* tile) {
    ViewEnvironment& env = root_.environment();
    const auto entries = tile->item().isGap() ? gapMenu(env.store, tile->key())
                                              : tileMenu(env.store, tile->item(), tile->context());
    // With no entries no menu opens, yet handleKey still reports the key as taken.
    if (entries.empty()) return;
    env.popUp(entries, screenPoint(tile, tile->focusRect().center()), true);
    // Named after its tile: a screen reader says whose menu opened.
    if (env.openMenu)
        if (QAccessibleInterface* named = QAccessible::queryAccessibleInterface(tile))
            env.openMenu->setAccessibleName(named->text(QAccessible::Name));
}
