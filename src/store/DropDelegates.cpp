/*
 * Turns drop callbacks into calls on the store. Tile and page targets go through withDrag(), which
 * acts at once when the store knows the drag and otherwise loads the payload, returns to the main
 * queue and adopts the drag first. Their actions may thus run after the callback has returned and
 * capture values, not the delegate. The edge, outside and end targets call the store directly.
 */
#include "store/DropDelegates.h"

#include "store/GridGeometry.h"
#include "store/LauncherStore.h"

void recoverPayload(LauncherStore& store, const DropInfo& info, std::function<void(LauncherStore&)> then) {
    // Only the first text item is used; without one, then is dropped and never runs.
    if (info.textProviders.empty() || !info.textProviders.front()) return;
    std::weak_ptr<LauncherStore> weak = store.weakSelf();
    Scheduler* scheduler = &store.scheduler();
    info.textProviders.front()->loadString([weak, scheduler, then = std::move(then)](std::optional<std::string> text) {
        // The load may finish on any thread; the store is touched on the main queue only.
        if (weak.expired()) return;
        scheduler->post([weak, text = std::move(text), then] {
            auto store = weak.lock();
            // The store may have gone between the load and this posted call, so it is locked again
            // here.
            if (!store) return;
            LauncherStore& s = *store;
            // adoptDraggedPayload() decides whether then runs: text that names nothing known ends
            // here.
            s.adoptDraggedPayload(text, [&s, &then] { then(s); });
        });
    });
}

namespace {
// Runs act now when the store knows the drag, else after recovering it from the payload.
void withDrag(LauncherStore& store, const DropInfo& info, std::function<void(LauncherStore&)> act) {
    if (store.dragging().has_value())
        act(store);
    else
        recoverPayload(store, info, std::move(act));
}
}  // namespace

DropZone TileDropDelegate::dropZone(double x, double y) const {
    // The current merge target has a wider centre zone, so the highlight does not flicker when the
    // pointer wavers at its border.
    return geometry::dropZone(store.metrics(), {x, y}, item.isFolder(),
                              store.mergeTarget() == std::optional<std::string>(item.id()));
}

void TileDropDelegate::hover(const DropInfo& info) {
    LaunchItem target = item;
    TileContext where = context;
    // The zone is fixed at the event's position, even if the action has to wait for the payload.
    DropZone zone = dropZone(info.x, info.y);
    withDrag(store, info, [target, where, zone](LauncherStore& s) {
        const std::string key = target.id();
        // Gaps come first, whatever the context: they are highlighted and never reordered around.
        if (target.isGap()) {
            s.hoverGap(key);
            return;
        }
        switch (where.kind) {
        case TileContext::Kind::folder:
            if (target.isApp()) s.hoverFolderApp(where.folderID, target.appPath());
            break;
        case TileContext::Kind::main: s.hoverTile(key, zone); break;
        case TileContext::Kind::favorites: s.hoverFavorite(key); break;
        // These lists have a fixed order, so a hover does nothing.
        case TileContext::Kind::flat:
        case TileContext::Kind::search: break;
        }
    });
}

bool TileDropDelegate::performDrop(const DropInfo& info) {
    LaunchItem target = item;
    TileContext where = context;
    withDrag(store, info, [target, where](LauncherStore& s) {
        if (target.isGap())
            s.dropOnGap(target.id());
        else
            s.dropOnTile(target.id(), where);
    });
    // Accepts the drop at once, although a payload may still be loading and may turn out to name
    // nothing.
    return true;
}

void TileDropDelegate::dropExited(const DropInfo&) {
    if (item.isGap())
        store.leaveGap(item.id());
    else
        store.leaveTile(item.id());
}

std::optional<int> PageDropDelegate::cellIndex(double x, double y) const {
    return geometry::cellIndex(store.metrics(), {x, y});
}

bool PageDropDelegate::performDrop(const DropInfo& info) {
    std::optional<int> cell = cellIndex(info.x, info.y);
    const int page = pageIndex, count = itemCount;
    withDrag(store, info, [cell, page, count](LauncherStore& s) {
        int target = cell.value_or(0);
        // Items fill cells 0 to count - 1. With 5 items, cell 3 or a point outside the grid goes
        // to dropInGap(), while cell 7 goes to dropOnPage() as 7. An empty page takes its cell, or
        // 0 when there is none.
        if (!cell || *cell < count) {
            if (count != 0) {
                s.dropInGap();
                return;
            }
            target = 0;
        }
        s.dropOnPage(page, target);
    });
    return true;
}

namespace {
// Shared by the targets that have no place of their own for the tile: the drag just ends with the
// arrangement it has reached.
bool otherDrop(LauncherStore& store) {
    LauncherStore::debugLog("performDrop other");
    store.endDrag();
    return true;
}
}  // namespace

bool EdgeDropDelegate::performDrop(const DropInfo&) { return otherDrop(store); }
void EdgeDropDelegate::dropEntered(const DropInfo&) { store.startEdgeFlip(delta); }
void EdgeDropDelegate::dropExited(const DropInfo&) { store.stopEdgeFlip(); }

bool FolderOutsideDelegate::performDrop(const DropInfo&) { return otherDrop(store); }
// Merely entering the area outside takes the dragged application out of the folder; no drop is
// needed.
void FolderOutsideDelegate::dropEntered(const DropInfo&) { store.dragOutOfFolder(folderID); }

bool EndDragDelegate::performDrop(const DropInfo&) { return otherDrop(store); }
