/*
 * Exposes the launcher's scene to screen readers through Qt's accessibility interfaces, since
 * graphics items have none of their own. Once install() has registered factory(), Qt asks it for
 * an interface when an object is first queried, and keeps that interface for the object. The tree
 * runs from the application to the window, then to the parts listed by windowParts(), and on to
 * tiles or leaves. Names, states and children are read from the views and the store when asked
 * for, so a change needs only an event, not an update here. Actions go back the other way, into
 * the store, a menu or a11y::press(). The a11y functions at the end send the events, and also tell
 * observers that work without a screen reader.
 */
#include "views/Accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Text.h"
#include "store/TileCommands.h"
#include "views/ItemEvents.h"
#include "views/LauncherRootView.h"
#include "views/PageNotices.h"

namespace {

// On a line edit embedded in the scene: its accessible name, or empty for its placeholder.
constexpr const char* fieldNameProperty = "tiloraFieldName";

QString localizedQ(std::string_view japanese) { return QString::fromStdString(text::localized(japanese)); }

// The first view stands for the scene. Null for a null item, an item outside a scene or a scene
// without views, so callers test the result.
QGraphicsView* viewOf(const QGraphicsItem* item) {
    const QGraphicsScene* scene = item ? item->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

// Only the topmost ancestor is tried. A plain item that is no QGraphicsObject gives null there,
// which qobject_cast passes on, so an item outside the launcher's tree has no root.
LauncherRootView* rootOf(const QGraphicsItem* item) {
    if (!item) return nullptr;
    QGraphicsObject* top = item->topLevelItem()->toGraphicsObject();
    return qobject_cast<LauncherRootView*>(top);
}

// A rectangle of an item on the screen, through every transform on the way
// (the launcher's zoom, the pages' strip, the folder's scroll).
QRect screenRect(const QGraphicsItem* item, const QRectF& local) {
    // A hidden item, or one without a view, gets an empty rectangle. That contains no point and
    // meets no other rectangle, so hit tests and the off-screen test need no case of their own for
    // it.
    QGraphicsView* view = viewOf(item);
    if (!view || !item->isVisible()) return {};
    // The mapped shape is a polygon, and its bounding box is what gets reported. From the viewport
    // to the screen there is only a shift, so the top left corner is moved and the size is kept.
    const QRect inView = view->mapFromScene(item->mapToScene(local)).boundingRect();
    return {view->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
}

// Qt caches the interface it makes for an object, so asking twice gives the same pointer. The
// searches that compare interface pointers, such as ItemAccessible::indexOfChild(), depend on
// this.
QAccessibleInterface* of(QObject* o) { return o ? QAccessible::queryAccessibleInterface(o) : nullptr; }

// What the window holds now, in reading order.
std::vector<QObject*> windowParts(LauncherRootView* root) {
    // Built afresh at each call: childCount(), child() and indexOfChild() of the window agree only
    // while the views stay unchanged between them.
    std::vector<QObject*> parts;
    if (!root) return parts;
    parts.push_back(root->searchField()->lineEdit());
    parts.push_back(root->favoritesToggle());
    parts.push_back(root->sortMenu());
    PagesView* pages = root->pagesView();
    // One of three fills the middle: the search results, the empty state or the pages. Pages
    // beside the current one are listed too, and PageAccessible marks them off screen.
    if (root->searchResults()->isVisible()) {
        parts.push_back(root->searchResults());
    } else if (pages->showsEmptyState()) {
        parts.push_back(pages->emptyState());
    } else {
        for (PageGrid* page : pages->pages()) parts.push_back(page);
    }
    // A single page needs no dots, and search results have no pages: with one page, or during a
    // search, this part is left out and later parts move up by one.
    if (!root->searchResults()->isVisible() && root->pageDots()->count() > 1) parts.push_back(root->pageDots());
    if (pages->isVisible() && pages->bottomHint()->isVisible()) parts.push_back(pages->bottomHint());
    // The folder must stay last, because WindowAccessible::childAt() goes through the parts
    // backwards to find what lies on top. An overlay that exists but is disabled is not reported.
    if (FolderOverlay* overlay = root->folderOverlay(); overlay && overlay->isEnabled()) parts.push_back(overlay);
    return parts;
}

// A part without an object of its own: a page dot, the "nothing found" notice.
class Leaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The callbacks below are filled in by the owner's leaf(), and an unset one means the leaf
    // lacks that feature. The parent is held as a plain pointer: the leaf sits in its owner's
    // Leaves and is deleted with it.
    Leaf(QAccessibleInterface* parent, QAccessible::Role role) : parent_(parent), role_(role) {}
    std::function<QString()> name;
    std::function<QRect()> bounds;
    std::function<bool()> selected;
    std::function<bool()> offscreen;
    std::function<void()> pressed;

    // A leaf has no object whose life could be checked, so it is valid for as long as its owner
    // is.
    bool isValid() const override { return parent_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name && name ? name() : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return bounds ? bounds() : QRect(); }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Without the callback the leaf is not even selectable: a page's tab is, the "nothing
        // found" notice is not.
        if (selected) {
            s.selectable = true;
            s.selected = selected();
        }
        if (offscreen) s.offscreen = offscreen();
        return s;
    }
    // A leaf that cannot be pressed must not offer the action interface, or it would be presented
    // as something to operate. The cast to the base comes before the conversion to void*, since
    // the two bases lie at different addresses.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface && pressed ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return pressed ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& action) override {
        if (pressed && action == pressAction()) pressed();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAccessibleInterface* parent_;
    QAccessible::Role role_;
};

// Leaves made as they are first asked for, kept until their owner goes.
class Leaves {
public:
    // Registration hands the leaves to Qt's accessibility cache, which would keep them after the
    // owner is gone. Deleting through the ids removes them there as well.
    ~Leaves() { trim(0); }
    Leaf* at(std::size_t i, QAccessibleInterface* owner, QAccessible::Role role) {
        // Fills the list up to the index: asked for 3 while empty, it makes four leaves, 0 to 3.
        // Owner and role count only for leaves made now, and an existing one is returned as it was
        // made.
        while (ids_.size() <= i) {
            auto* leaf = new Leaf(owner, role);
            ids_.push_back(QAccessible::registerAccessibleInterface(leaf));
        }
        return static_cast<Leaf*>(QAccessible::accessibleInterface(ids_[i]));
    }
    // Cuts from the end, so the leaves that stay keep their index and id. With five leaves,
    // trim(3) deletes number 4 and then number 3. A list already short enough is left alone.
    void trim(std::size_t n) {
        while (ids_.size() > n) {
            QAccessible::deleteAccessibleInterface(ids_.back());
            ids_.pop_back();
        }
    }

private:
    std::vector<QAccessible::Id> ids_;
};

// A scene item: its role, names, bounds and children, and what it can be told to do.
class ItemAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    ItemAccessible(QGraphicsObject* item, QAccessible::Role role) : QAccessibleObject(item), role_(role) {}
    // Null once the item has been destroyed, as Qt may still hold this interface then. Code
    // reached from outside has to test isValid() before it uses the item.
    QGraphicsObject* item() const { return static_cast<QGraphicsObject*>(object()); }
    LauncherRootView* root() const { return rootOf(item()); }
    // Follows root() without a test, so it needs an item that still hangs below the launcher's
    // root.
    LauncherStore& store() const { return root()->environment().store; }

    // The order matters: the item may be touched only after the base has confirmed that it still
    // exists. An item taken out of the scene, or moved away from the launcher's root, counts as
    // invalid though it is alive.
    bool isValid() const override { return QAccessibleObject::isValid() && item()->scene() && root(); }
    QWindow* window() const override {
        QGraphicsView* view = viewOf(item());
        return view ? view->window()->windowHandle() : nullptr;
    }
    QAccessible::Role role() const override { return role_; }
    QAccessibleInterface* parent() const override { return of(parentObject()); }
    int childCount() const override { return static_cast<int>(children().size()) + leafCount(); }
    // Indexes run on from the objects into the leaves: with two objects and one leaf, 0 and 1 are
    // objects and 2 is leaf 0. A negative index or one past the end gives null.
    QAccessibleInterface* child(int i) const override {
        const auto kids = children();
        if (i < 0) return nullptr;
        if (i < static_cast<int>(kids.size())) return of(kids[static_cast<std::size_t>(i)]);
        return i - static_cast<int>(kids.size()) < leafCount() ? leaf(i - static_cast<int>(kids.size())) : nullptr;
    }
    // Compares pointers, which works because both kinds of child are stable: Qt caches interfaces
    // per object, and Leaves returns the leaf it already has.
    int indexOfChild(const QAccessibleInterface* c) const override {
        for (int i = 0, n = childCount(); i < n; ++i)
            if (child(i) == c) return i;
        return -1;
    }
    // Takes screen coordinates, as rect() reports them. Where children overlap, the first in order
    // wins.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0, n = childCount(); i < n; ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QRect rect() const override { return isValid() ? screenRect(item(), bounds()) : QRect(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
        case QAccessible::Name: return name();
        case QAccessible::Description: return description();
        case QAccessible::Value: return value();
        default: return {};
        }
    }
    // Also answers for an invalid interface, which is reported as invisible.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid() || !item()->isVisible()) s.invisible = true;
        QGraphicsView* view = viewOf(item());
        // Both rectangles are in screen coordinates. This catches items scrolled or moved out of
        // the window, which still count as visible in the scene; a hidden item with its empty
        // rectangle gets this state too.
        if (view && !rect().intersects(QRect(view->mapToGlobal(QPoint()), view->size()))) s.offscreen = true;
        // Runs last, so that a subclass can add to the general states or overrule them.
        addStates(s);
        return s;
    }
    // Offered only while there is an action, which can change during the item's life: a tile list
    // never has one, and a notice has one only as a button.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface && !actions().isEmpty() ? static_cast<QAccessibleActionInterface*>(this)
                                                                          : nullptr;
    }
    QStringList actionNames() const override { return actions(); }
    // An action reaches act() only if the item offers it at this moment. Overrides of act()
    // therefore may ignore the name where their actions all do the same.
    void doAction(const QString& action) override {
        if (isValid() && actions().contains(action)) act(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // By default an item belongs directly to the window, whose interface is made for the view. An
    // override must agree with the parent that lists the item as a child, or walking up and down
    // the tree gives different answers.
    virtual QObject* parentObject() const { return viewOf(item()); }
    virtual std::vector<QObject*> children() const { return {}; }
    virtual int leafCount() const { return 0; }
    virtual Leaf* leaf(int) const { return nullptr; }
    virtual QRectF bounds() const { return item()->boundingRect(); }
    virtual QString name() const { return {}; }
    virtual QString description() const { return {}; }
    virtual QString value() const { return {}; }
    virtual void addStates(QAccessible::State&) const {}
    virtual QStringList actions() const { return {}; }
    virtual void act(const QString&) {}
    // Mutable because leaves are made while const questions about children are answered. They go
    // when this interface goes.
    mutable Leaves leaves_;

private:
    QAccessible::Role role_;
};

// An app, a folder or a gap. It is a list item whose parent depends on where the tile is shown, as
// the scene's own parent item is not the list it is reported in.
class TileAccessible : public ItemAccessible {
public:
    explicit TileAccessible(TileBase* tile) : ItemAccessible(tile, QAccessible::ListItem) {}
    TileBase* tile() const { return static_cast<TileBase*>(item()); }

protected:
    // The inverse of TileListAccessible::children(): search and folder tiles name their list
    // directly, while a grid tile looks for its key among the pages. A folder tile without an open
    // folder has no parent.
    QObject* parentObject() const override {
        LauncherRootView* r = root();
        const TileContext& context = tile()->context();
        if (context.kind == TileContext::Kind::search) return r->searchResults();
        if (context.kind == TileContext::Kind::folder)
            return r->folderOverlay() ? r->folderOverlay()->itemsList() : nullptr;
        // The key lists and the page views are two separate vectors, so the loop stops at the
        // shorter one rather than count on equal lengths.
        const auto& keys = r->pagesView()->pageKeys();
        const auto& pages = r->pagesView()->pages();
        for (std::size_t i = 0; i < keys.size() && i < pages.size(); ++i)
            if (std::find(keys[i].begin(), keys[i].end(), tile()->key()) != keys[i].end()) return pages[i];
        // A tile whose key is on none of the pages still gets a parent, the window.
        return viewOf(item());
    }
    // The rectangle of the focus ring, not the item's full bounding rectangle, so hit tests and a
    // reader's highlight follow it.
    QRectF bounds() const override { return tile()->focusRect(); }
    QString name() const override {
        if (tile()->item().isGap()) return localizedQ("空白");
        // A TileView gives the title it shows itself; other tiles take theirs from the store.
        if (auto* view = qobject_cast<TileView*>(tile())) return view->title();
        return QString::fromStdString(store().title(tile()->item()));
    }
    // Says what kind of thing the tile is, since its role is the same for all: a folder with three
    // apps gives three as its count, and an app adds whether it is a favorite.
    QString description() const override {
        const LaunchItem& item = tile()->item();
        if (item.isGap()) return localizedQ("空白");
        if (item.isFolder()) return localizedQ("フォルダ、%1項目").arg(item.folderValue().apps.size());
        QString kind = store().isFavorite(item.appPath()) ? localizedQ("アプリケーション、お気に入り")
                                                          : localizedQ("アプリケーション");
        return kind;
    }
    void addStates(QAccessible::State& s) const override {
        const ViewEnvironment& env = root()->environment();
        s.selectable = true;
        s.focusable = true;
        // Selected: chosen for a group drag, or the result Return starts; the ring is the focus.
        s.selected = tile()->state().highlighted || env.store.selected().contains(tile()->key());
        // Keyboard focus in the grid is the launcher's own ring, so it is read from keyFocus and
        // not from the scene's focus.
        s.focused = env.keyFocus.ringsTile(tile()->key());
    }
    // A gap has nothing to start, so only its menu is offered. This also keeps a press on a gap
    // from reaching act().
    QStringList actions() const override {
        if (tile()->item().isGap()) return {showMenuAction()};
        return {pressAction(), showMenuAction()};
    }
    void act(const QString& action) override {
        if (action == pressAction()) {
            a11y::press(tile());
            return;
        }
        ViewEnvironment& env = root()->environment();
        // Past this point the action is the menu. Gaps have a menu of their own, built from the
        // key alone. It opens at the middle of the tile, as there need not be a pointer near it,
        // and an empty menu is not opened.
        const auto entries = tile()->item().isGap() ? gapMenu(env.store, tile()->key())
                                                    : tileMenu(env.store, tile()->item(), tile()->context());
        if (!entries.empty()) env.popUp(entries, screenPoint(tile(), tile()->focusRect().center()), true);
    }
};

// A list of tiles: a page of the grid, the search results, the open folder.
class TileListAccessible : public ItemAccessible {
public:
    using ItemAccessible::ItemAccessible;

protected:
    // The keys in reading order. Subclasses supply just these, and children() turns them into
    // tiles.
    virtual std::vector<std::string> keys() const = 0;
    std::vector<QObject*> children() const override {
        // A key without a tile, or with a tile on its way out, is skipped, so a list can have
        // fewer children than keys. Positions are counted over the tiles that remain.
        std::vector<QObject*> kids;
        for (const std::string& key : keys())
            if (TileBase* t = root()->tile(key); t && !t->isLeaving()) kids.push_back(t);
        return kids;
    }
};

class PageAccessible : public TileListAccessible {
public:
    explicit PageAccessible(PageGrid* page) : TileListAccessible(page, QAccessible::List) {}
    PageGrid* page() const { return static_cast<PageGrid*>(item()); }

protected:
    // An index outside the key lists gives an empty page instead of a bad access. That includes a
    // negative one, which the cast turns into a very large number.
    std::vector<std::string> keys() const override {
        const auto& all = root()->pagesView()->pageKeys();
        const auto i = static_cast<std::size_t>(page()->pageIndex);
        return i < all.size() ? all[i] : std::vector<std::string>{};
    }
    QString name() const override {
        // The index counts from 0 and the spoken number from 1: index 0 of three pages is read as
        // 1 / 3.
        return localizedQ("ページ %1 / %2").arg(page()->pageIndex + 1).arg(root()->pagesView()->pages().size());
    }
    void addStates(QAccessible::State& s) const override {
        // Added to the geometric test in ItemAccessible::state(): a page that is not the current
        // one counts as off screen even while part of it lies within the window.
        if (page()->pageIndex != store().page()) s.offscreen = true;
    }
};

class ResultsAccessible : public TileListAccessible {
public:
    explicit ResultsAccessible(SearchResultsView* v) : TileListAccessible(v, QAccessible::List) {}
    SearchResultsView* results() const { return static_cast<SearchResultsView*>(item()); }

protected:
    std::vector<std::string> keys() const override { return results()->keys(); }
    QString name() const override { return localizedQ("検索結果"); }
    // The notice takes the place of results as a child, so that an empty list says why it is
    // empty. It stays in leaves_ when results come back, and is just no longer counted.
    int leafCount() const override { return results()->showsNothingFound() ? 1 : 0; }
    Leaf* leaf(int) const override {
        // The const_cast is needed because the leaf keeps a non-const parent while the question
        // arrives through a const method. The callbacks are set again at each call, which is
        // harmless as the leaf is the same one.
        Leaf* notice = leaves_.at(0, const_cast<ResultsAccessible*>(this), QAccessible::StaticText);
        notice->name = [] { return localizedQ("見つかりません"); };
        // The callback holds the view weakly and answers with an empty rectangle once the view is
        // gone.
        QPointer<SearchResultsView> v = results();
        notice->bounds = [v] { return v ? screenRect(v, v->boundingRect()) : QRect(); };
        return notice;
    }
};

// The open folder: a dialog of its name field and the list of its items, so
// that the items' positions count only items.
class FolderAccessible : public ItemAccessible {
public:
    explicit FolderAccessible(FolderOverlay* o) : ItemAccessible(o, QAccessible::Dialog) {}
    FolderOverlay* overlay() const { return static_cast<FolderOverlay*>(item()); }

protected:
    // The name field comes before the items in reading order. Both must report this overlay as
    // their parent: the list keeps a pointer to it, the field finds it by walking up from its
    // proxy.
    std::vector<QObject*> children() const override { return {overlay()->nameField(), overlay()->itemsList()}; }
    // Only the panel counts as the dialog, not the whole area of the overlay item.
    QRectF bounds() const override { return overlay()->panelRect(); }
    QString name() const override { return QString::fromStdString(overlay()->folder().name); }
};

// The overlay is held weakly, since Qt can keep this interface after the overlay has gone. Every
// answer that needs it has an empty or null form for that case.
class FolderItemsAccessible : public TileListAccessible {
public:
    FolderItemsAccessible(QGraphicsObject* list, FolderOverlay* o) : TileListAccessible(list, QAccessible::List), overlay_(o) {}

protected:
    QObject* parentObject() const override { return overlay_; }
    // The folder stores app paths while tiles are found by item key, so each path is converted
    // first.
    std::vector<std::string> keys() const override {
        std::vector<std::string> keys;
        if (!overlay_) return keys;
        for (const std::string& path : overlay_->folder().apps) keys.push_back(itemkey::forApp(path));
        return keys;
    }
    // The panel's rectangle is in the overlay's coordinates, but rect() maps from this item's.
    // Without the conversion, an offset or scroll of the list would shift the result.
    QRectF bounds() const override { return overlay_ ? item()->mapRectFromItem(overlay_, overlay_->panelRect()) : QRectF(); }
    QString name() const override { return overlay_ ? QString::fromStdString(overlay_->folder().name) : QString(); }

private:
    QPointer<FolderOverlay> overlay_;
};

// The favorites filter. Its checked state comes from the store and not from the view, so it is
// right as soon as the store has changed.
class StarAccessible : public ItemAccessible {
public:
    // A check box: a push button's checked state goes unspoken by screen readers.
    explicit StarAccessible(FavoritesToggle* t) : ItemAccessible(t, QAccessible::CheckBox) {}

protected:
    QString name() const override { return localizedQ("お気に入りだけを表示"); }
    void addStates(QAccessible::State& s) const override {
        s.checkable = true;
        s.checked = store().favoritesOnly();
        s.focusable = true;
        s.focused = root()->environment().keyFocus.target == KeyTarget::star;
    }
    // Press and toggle are both offered, for readers that look for either, and both flip the
    // filter. Two calls in a row therefore cancel out.
    QStringList actions() const override { return {pressAction(), toggleAction()}; }
    void act(const QString&) override { store().toggleFavoritesOnly(); }
};

class SortAccessible : public ItemAccessible {
public:
    explicit SortAccessible(SortMenu* m) : ItemAccessible(m, QAccessible::ButtonMenu) {}

protected:
    QString name() const override { return localizedQ("並び順を変える"); }
    QString value() const override { return QString::fromStdString(label(store().sortOrder())); }
    // The order again: the Linux bridge carries no text value for a button.
    QString description() const override { return value(); }
    void addStates(QAccessible::State& s) const override {
        s.hasPopup = true;
        s.focusable = true;
        s.focused = root()->environment().keyFocus.target == KeyTarget::sort;
    }
    // Both names open the same menu; the order itself is changed from there.
    QStringList actions() const override { return {pressAction(), showMenuAction()}; }
    void act(const QString&) override { root()->sortMenu()->openMenu(); }
};

// The page dots as a list of tabs. The dots are painted parts of one item and not objects, so each
// page's tab is a Leaf.
class DotsAccessible : public ItemAccessible {
public:
    explicit DotsAccessible(PageDots* d) : ItemAccessible(d, QAccessible::PageTabList) {}
    PageDots* dots() const { return static_cast<PageDots*>(item()); }

protected:
    QString name() const override { return localizedQ("ページ"); }
    // Counting also discards the tabs of pages that no longer exist. ItemAccessible::child()
    // counts before it asks for a leaf, so a stale tab is gone by then. With five tabs and three
    // pages left, the last two are deleted.
    int leafCount() const override {
        leaves_.trim(static_cast<std::size_t>(dots()->count()));
        return dots()->count();
    }
    // The callbacks capture the index by value, which fits because a leaf keeps its index until it
    // is trimmed. The dots are held weakly, but the store by plain pointer, so it has to outlive
    // the tabs.
    Leaf* leaf(int i) const override {
        Leaf* dot = leaves_.at(static_cast<std::size_t>(i), const_cast<DotsAccessible*>(this), QAccessible::PageTab);
        QPointer<PageDots> d = dots();
        LauncherStore* s = &store();
        dot->name = [i] { return localizedQ("ページ %1").arg(i + 1); };
        // Every page has its tab; those outside the window of dots have no place on the screen.
        auto shownDot = [d, i]() -> std::optional<QRectF> {
            // No value means that the page has no dot right now, or that the dots are gone. The
            // callbacks below turn this into an empty rectangle and the off-screen state.
            if (!d) return std::nullopt;
            for (const PageDot& dot : d->shownDots())
                if (dot.page == i) return dot.rect;
            return std::nullopt;
        };
        dot->bounds = [d, shownDot] {
            const auto rect = shownDot();
            return rect && rootOf(d) ? screenRect(d, *rect) : QRect();
        };
        dot->offscreen = [shownDot] { return !shownDot(); };
        // Page numbers are 0-based here and in the store; only the spoken name adds one.
        dot->selected = [s, i] { return s->page() == i; };
        dot->pressed = [s, i] { s->showPage(i); };
        return dot;
    }
};

// Serves two kinds of item, the hint at the bottom and the empty state of the favorites. The cast
// to BottomHint tells them apart, and failing it means the empty state.
class NoticeAccessible : public ItemAccessible {
public:
    explicit NoticeAccessible(QGraphicsObject* o) : ItemAccessible(o, QAccessible::StaticText) {}

protected:
    QString name() const override {
        if (auto* hint = dynamic_cast<BottomHint*>(item())) return hint->text;
        return localizedQ("お気に入りはまだありません") + QStringLiteral(" ") +
               localizedQ("アプリを右クリック(またはメニューキー / Shift+F10)して「お気に入りに追加」を選んでください");
    }
    // Only a hint that acts as a button can be pressed. As doAction() checks this list, act() is
    // not reached for a plain hint or the empty state.
    QStringList actions() const override {
        auto* hint = dynamic_cast<BottomHint*>(item());
        return hint && hint->isButton ? QStringList{pressAction()} : QStringList{};
    }
    void act(const QString&) override { store().showCustomOrder(); }
};

// A line edit embedded in the scene (the search field, the folder's name): it
// has a window of its own, so it is reported inside the item that shows it.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* e) : QAccessibleWidget(e, QAccessible::EditableText) {}
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // Null for a line edit that is not embedded. The overrides for parent and rectangle then fall
    // back to what Qt reports for an ordinary widget.
    QGraphicsProxyWidget* proxy() const { return edit()->graphicsProxyWidget(); }

    // Looks through the proxy's ancestors for a folder overlay, which makes this the folder's name
    // field. Any other embedded field belongs to the window.
    QAccessibleInterface* parent() const override {
        QGraphicsProxyWidget* p = proxy();
        if (!p) return QAccessibleWidget::parent();
        for (QGraphicsItem* up = p->parentItem(); up; up = up->parentItem())
            if (auto* overlay = dynamic_cast<FolderOverlay*>(up)) return of(overlay);
        return of(viewOf(p));
    }
    // Goes through the scene like any other item's rectangle, so that the launcher's zoom and
    // other transforms are included.
    QRect rect() const override {
        QGraphicsProxyWidget* p = proxy();
        return p ? screenRect(p, p->boundingRect()) : QAccessibleWidget::rect();
    }
    QString text(QAccessible::Text t) const override {
        // The name given to markField() wins; a field marked with an empty name is called by its
        // placeholder. What has been typed is the value, not the name.
        if (t == QAccessible::Name) {
            const QString name = edit()->property(fieldNameProperty).toString();
            return name.isEmpty() ? edit()->placeholderText() : name;
        }
        if (t == QAccessible::Value) return edit()->text();
        return QAccessibleWidget::text(t);
    }
    // As Qt's own line edit reports it: editable (or read-only), its text selectable.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Its own window is never the active one: the focus is its proxy's in the scene.
        s.focusable = true;
        if (proxy() && proxy()->hasFocus()) s.focused = true;
        if (edit()->isReadOnly()) s.readOnly = true;
        else s.editable = true;
        s.selectableText = true;
        return s;
    }
    // Setting the value replaces the whole text by way of replaceText(). Other kinds of text
    // cannot be set.
    void setText(QAccessible::Text t, const QString& s) override {
        if (t == QAccessible::Value) replaceText(0, characterCount(), s);
    }
    // Each interface is a different base at a different address, so the pointer must be cast to
    // exactly the base asked for before it becomes a void*.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // A line edit has at most one selection, number 0. The end is exclusive: "cde" selected in
    // "abcdef" gives 2 and 5. Any other number, or no selection, gives 0 and 0.
    void selection(int i, int* start, int* end) const override {
        *start = *end = 0;
        if (i != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = *start + static_cast<int>(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    // The interface speaks of start and end, QLineEdit of start and length: 2 to 5 becomes a
    // length of 3. As there is one selection, adding one replaces the old.
    void addSelection(int start, int end) override { edit()->setSelection(start, end - start); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    // The end is exclusive here too: 2 to 5 of "abcdef" is "cde".
    QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
    // Edits go through the field as typing does, so the query follows them.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // The one way in for edits: insert() replaces what is selected. On "abcd", 1 to 3 with "X"
    // selects "bc" and leaves "aXd". With start equal to end the selection is empty and just
    // places the cursor, so text is inserted; an empty text deletes.
    void replaceText(int start, int end, const QString& text) override {
        edit()->setSelection(start, end - start);
        edit()->insert(text);
    }
};

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QGraphicsView* view) : QAccessibleWidget(view, QAccessible::Window) {}
    // Searched for at each call, as the view keeps no pointer to it that is used here. Null while
    // the scene holds no launcher root, and windowParts() then returns an empty list.
    LauncherRootView* root() const {
        const auto items = static_cast<QGraphicsView*>(widget())->scene()->items();
        for (QGraphicsItem* i : items)
            if (auto* r = rootOf(i)) return r;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("Tilora") : QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(windowParts(root()).size()); }
    QAccessibleInterface* child(int i) const override {
        const auto parts = windowParts(root());
        return i >= 0 && i < static_cast<int>(parts.size()) ? of(parts[static_cast<std::size_t>(i)]) : nullptr;
    }
    // Compares objects rather than interfaces, so the search does not need an interface for each
    // part. Something deeper in the tree, such as a tile, is not a direct child and gives -1.
    int indexOfChild(const QAccessibleInterface* c) const override {
        const auto parts = windowParts(root());
        const auto it = std::find(parts.begin(), parts.end(), c ? c->object() : nullptr);
        return it == parts.end() ? -1 : static_cast<int>(it - parts.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto parts = windowParts(root());
        // Last first: the open folder lies over the rest.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (QAccessibleInterface* c = of(*it); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
};

// The application: its windows, less the embedded line edits' own (reported inside the launcher's window).
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(windows().size()); }
    QAccessibleInterface* child(int i) const override {
        const auto all = windows();
        return i >= 0 && i < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(i)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        const auto all = windows();
        const auto it = std::find(all.begin(), all.end(), c);
        return it == all.end() ? -1 : static_cast<int>(it - all.begin());
    }

private:
    // The base class must be named in these calls. Plain childCount() or child() would reach the
    // overrides above, which call windows() again without end.
    std::vector<QAccessibleInterface*> windows() const {
        std::vector<QAccessibleInterface*> all;
        for (int i = 0, n = QAccessibleApplication::childCount(); i < n; ++i) {
            QAccessibleInterface* c = QAccessibleApplication::child(i);
            // A child that is not a widget is kept, as only a widget can be embedded through a
            // proxy. Null children are dropped, so indexes count just the windows reported.
            auto* widget = c ? qobject_cast<QWidget*>(c->object()) : nullptr;
            if (c && !(widget && widget->graphicsProxyWidget())) all.push_back(c);
        }
        return all;
    }
};

// An announcement: a notification, without an object of its own, shown with
// its text; screen readers speak a notification that appears.
class Announcement : public QAccessibleInterface {
public:
    // The window is held weakly: when it is destroyed, the announcement turns invalid and has no
    // parent, but its text can still be read.
    Announcement(QWidget* window, QString text) : window_(window), text_(std::move(text)) {}
    bool isValid() const override { return window_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return of(window_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<QWidget> window_;
    QString text_;
};

// The top-level window for a widget or a scene item. Null for other objects and for an item that
// no view shows, in which case announce() has nothing to attach to.
QWidget* windowOf(QObject* context) {
    if (auto* widget = qobject_cast<QWidget*>(context)) return widget->window();
    if (auto* item = qobject_cast<QGraphicsObject*>(context))
        if (QGraphicsView* view = viewOf(item)) return view->window();
    return nullptr;
}

// The first match decides. Null means the object is not handled here, and Qt goes on to its other
// factories and its standard interfaces.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance()) return new ApplicationAccessible;
    if (auto* tile = qobject_cast<TileBase*>(object)) return new TileAccessible(tile);
    if (auto* page = qobject_cast<PageGrid*>(object)) return new PageAccessible(page);
    if (auto* results = qobject_cast<SearchResultsView*>(object)) return new ResultsAccessible(results);
    if (auto* overlay = qobject_cast<FolderOverlay*>(object)) return new FolderAccessible(overlay);
    // The list of a folder's items has no class to test for here, so the overlay is asked whether
    // the object is such a list.
    if (auto* list = qobject_cast<QGraphicsObject*>(object))
        if (auto* overlay = FolderOverlay::ofItemsList(list)) return new FolderItemsAccessible(list, overlay);
    if (auto* star = qobject_cast<FavoritesToggle*>(object)) return new StarAccessible(star);
    if (auto* sort = qobject_cast<SortMenu*>(object)) return new SortAccessible(sort);
    if (auto* dots = qobject_cast<PageDots*>(object)) return new DotsAccessible(dots);
    if (dynamic_cast<BottomHint*>(object) || dynamic_cast<FavoritesEmptyState*>(object))
        return new NoticeAccessible(static_cast<QGraphicsObject*>(object));
    // Tests that the property exists, not that it has text, since an empty name is a valid mark.
    // Unmarked line edits keep Qt's own interface. Because Qt caches interfaces, an edit has to be
    // marked before it is first asked for.
    if (auto* edit = qobject_cast<QLineEdit*>(object); edit && edit->property(fieldNameProperty).isValid())
        return new FieldAccessible(edit);
    // Recognized by class name, so the class need not be known here. The cast relies on
    // LauncherWindow being a QGraphicsView.
    if (object && object->inherits("LauncherWindow")) return new WindowAccessible(static_cast<QGraphicsView*>(object));
    return nullptr;
}

}  // namespace

namespace a11y {

// Even an empty name sets the property, to an empty string. That is what makes factory() choose
// FieldAccessible, which then reads the placeholder as the name.
void markField(QObject* edit, std::string_view japaneseName) {
    edit->setProperty(fieldNameProperty, japaneseName.empty() ? QString() : localizedQ(japaneseName));
}

// Further calls do nothing. Objects queried before the first call keep the interface Qt gave them
// then.
void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(factory);
}

// Holds the one observer, created at first use and empty until observeFocus() sets it. Setting
// another replaces it, and setting an empty function removes it.
std::function<void(QObject*)>& focusObserver() {
    static std::function<void(QObject*)> observer;
    return observer;
}

void observeFocus(std::function<void(QObject*)> observer) { focusObserver() = std::move(observer); }

void focusMoved(QObject* object) {
    // The observer comes before the check for a screen reader, so it hears of focus moves when
    // none is running. A null object reaches neither.
    if (object && focusObserver()) focusObserver()(object);
    if (!object || !QAccessible::isActive()) return;
    QAccessibleEvent focus(object, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    // A move of the focus can change what is selected as well, such as the highlighted result, so
    // readers are told of both.
    QAccessibleEvent selection(object, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

// The event carries no list of children. Readers ask again, and the interfaces then work out the
// current ones.
void childrenChanged(QObject* object) {
    if (!object || !QAccessible::isActive()) return;
    QAccessibleEvent reorder(object, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

std::function<void(const QString&)>& announcementObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

void observeAnnouncements(std::function<void(const QString&)> observer) { announcementObserver() = std::move(observer); }

// True when announce() has someone to tell: a screen reader or the observer.
bool listening() { return QAccessible::isActive() || announcementObserver(); }

// The observer gets the text first, even when no screen reader runs or the context leads to no
// window. Empty text is dropped before either.
void announce(QObject* context, const QString& text) {
    if (text.isEmpty()) return;
    if (announcementObserver()) announcementObserver()(text);
    if (!QAccessible::isActive()) return;
    QWidget* window = windowOf(context);
    if (!window) return;
    // Each its own, kept a while: a reader asks for the text after the event,
    // when the next announcement may already have been made.
    static std::vector<QAccessible::Id> recent;
    // Registration passes ownership to Qt, so the announcement is freed by its id below and not
    // with delete.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new Announcement(window, text));
    recent.push_back(id);
    // Four are kept. The fifth makes the list five long, so the oldest is deleted and its id
    // removed; the new one is at the back and is not affected.
    if (recent.size() > 4) {
        QAccessible::deleteAccessibleInterface(recent.front());
        recent.erase(recent.begin());
    }
    // The event is built from the interface, because an announcement has no object to name. It
    // must be sent after registration, which is what gives the interface an id.
    QAccessibleEvent shown(QAccessible::accessibleInterface(id), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// Shared by TileAccessible's press action and outside callers. The tile's own context goes along,
// so a press counts as a click at the place where the tile is shown. A null tile or a gap does
// nothing.
void press(TileBase* tile) {
    if (!tile || tile->item().isGap()) return;
    clickTile(tile->environment().store, tile->item(), tile->context(), 0);
}

}  // namespace a11y
