/*
 * Describes one tile to assistive technology and runs its actions. parentObject finds the page,
 * results or folder list that holds the tile, table() accepts that parent only if it is a tile
 * list, and the row and column follow from the tile's place in it. Names, states and menu entries
 * are taken from the live tile and the store on each call, so no position or text is kept that
 * could go stale.
 */
#include "views/accessibility/TileAccessible.h"

#include <QGraphicsView>
#include <algorithm>

#include "store/TileCommands.h"
#include "views/ItemEvents.h"
#include "views/LauncherRootView.h"
#include "views/accessibility/Accessibility.h"
#include "views/accessibility/AccessibleScene.h"
#include "views/accessibility/TileListAccessible.h"

namespace a11y {

TileAccessible::TileAccessible(TileBase* tile) : ItemAccessible(tile, QAccessible::Cell) {}

TileBase* TileAccessible::tile() const { return static_cast<TileBase*>(item()); }

QObject* TileAccessible::parentObject() const {
    LauncherRootView* r = root();
    const TileContext& context = tile()->context();
    if (context.kind == TileContext::Kind::search) return r->searchResults();
    // A folder's item stays in its list while the folder leaves and once it is hidden.
    if (context.kind == TileContext::Kind::folder) {
        // Null when the tile's parent item is not a folder's items list; the page search below is
        // not tried for a folder's tile.
        QGraphicsObject* list = tile()->parentObject();
        return FolderOverlay::ofItemsList(list) ? list : nullptr;
    }
    // Keys and pages are matched by index, so the loop stops at the shorter list in case the two
    // differ in length.
    const auto& keys = r->pagesView()->pageKeys();
    const auto& pages = r->pagesView()->pages();
    for (std::size_t i = 0; i < keys.size() && i < pages.size(); ++i)
        if (std::find(keys[i].begin(), keys[i].end(), tile()->key()) != keys[i].end()) return pages[i];
    // A tile whose key is on no page hangs directly under the view.
    return viewOf(item());
}

QRectF TileAccessible::bounds() const { return tile()->focusRect(); }

QString TileAccessible::name() const {
    if (tile()->item().isGap()) return localizedQ("空白");
    if (auto* view = qobject_cast<TileView*>(tile())) return view->title();
    return QString::fromStdString(store().title(tile()->item()));
}

QString TileAccessible::description() const {
    const LaunchItem& item = tile()->item();
    // A blank is its name alone: a screen reader says both, the word twice.
    if (item.isGap()) return {};
    if (item.isFolder()) return localizedQ("フォルダ、%1項目").arg(item.folderValue().apps.size());
    return store().isFavorite(item.appPath()) ? localizedQ("アプリケーション、お気に入り")
                                              : localizedQ("アプリケーション");
}

void TileAccessible::addStates(QAccessible::State& s) const {
    const ViewEnvironment& env = root()->environment();
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    s.focused = env.keyFocus.ringsTile(tile()->key());
}

void* TileAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The cast to the base must come before the conversion to void*: with two base classes the
    // cell part can lie at another address than this.
    if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    return ItemAccessible::interface_cast(t);
}

bool TileAccessible::isSelected() const {
    // The validity test comes first because tile() must not be used once the item is gone.
    return isValid() && (tile()->state().highlighted || store().selected().contains(tile()->key()));
}

QAccessibleInterface* TileAccessible::table() const {
    // The dynamic cast gives null for a parent that is no tile list, and the row and column then
    // become -1.
    return isValid() ? dynamic_cast<TileListAccessible*>(parent()) : nullptr;
}

int TileAccessible::rowIndex() const {
    auto* list = static_cast<TileListAccessible*>(table());
    const int place = list ? list->placeOf(tile()) : -1;
    // With 7 columns, place 9 is row 1, column 2, both counted from 0. An invalid list gives place
    // -1, so the division only runs with a column count of at least 1.
    return place < 0 ? -1 : place / list->columnCount();
}

int TileAccessible::columnIndex() const {
    auto* list = static_cast<TileListAccessible*>(table());
    const int place = list ? list->placeOf(tile()) : -1;
    return place < 0 ? -1 : place % list->columnCount();
}

QStringList TileAccessible::actions() const {
    if (tile()->item().isGap()) return {showMenuAction()};
    return {pressAction(), showMenuAction()};
}

void TileAccessible::act(const QString& action) {
    if (action == pressAction()) {
        press(tile());
        return;
    }
    // Any action other than press opens the context menu, at the centre of the focus rectangle
    // since there is no pointer position to use.
    ViewEnvironment& env = root()->environment();
    const auto entries = tile()->item().isGap() ? gapMenu(env.store, tile()->key())
                                                : tileMenu(env.store, tile()->item(), tile()->context());
    if (!entries.empty()) env.popUp(entries, screenPoint(tile(), tile()->focusRect().center()), true);
}

}  // namespace a11y
