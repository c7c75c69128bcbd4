#pragma once
#include <set>
#include <unordered_set>
// The root of the launcher's interface: backdrop, top strip, grid area
// (pages or search results), page dots and the open folder, zoomed and faded
// in and out with the store's visible flag. It listens to the store and
// brings its parts up to date once per batch of changes.
#include <QGraphicsObject>
#include <QImage>
#include "views/backdrop/VisualEffectBackground.h"
#include "views/DragSource.h"
#include "views/FolderOverlay.h"
#include "views/PagesView.h"
#include "views/SearchResultsView.h"
#include "views/FavoritesToggle.h"
#include "views/SearchField.h"
#include "views/SortMenu.h"
#include <memory>

class KeyboardFocus;

class LauncherRootView : public QGraphicsObject {
    Q_OBJECT
public:
    // `searchFieldAtShow`: see SearchField's embedLater; the window embeds it when first shown.
    LauncherRootView(LauncherStore& store, ViewServices services, bool searchFieldAtShow = false);
    ~LauncherRootView() override;

    // The size of the screen the launcher covers.
    void setViewport(QSizeF size);
    // The screen behind the launcher, for the backdrop (null: a dark fill).
    void setBackdrop(QImage screenshot) { background_->setScreen(std::move(screenshot)); }
    VisualEffectBackground* background() const { return background_; }
    // Applies the store's pending changes now (normally on the next event-loop turn).
    void syncNow();
    // Gives the search field the keyboard focus now and again after 0.08 s.
    void focusSearchField();

    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.viewport()}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    const Layouter& layout() const { return env_.layout; }
    ViewEnvironment& environment() { return env_; }
    PagesView* pagesView() const { return pages_; }
    PageDots* pageDots() const { return dots_; }
    SearchField* searchField() const { return search_; }
    SortMenu* sortMenu() const { return sort_; }
    FavoritesToggle* favoritesToggle() const { return favorites_; }
    SearchResultsView* searchResults() const { return results_; }
    // The open folder (also while it leaves), none once it has closed.
    FolderOverlay* folderOverlay() const { return overlayShown_ ? overlay_ : nullptr; }
    // The tile of a key wherever it is shown (open folder first, then results, then pages).
    TileBase* tile(const std::string& key) const;
    DragController& drags() { return drags_; }
    // Tab, the grid's focus ring, the Menu key (see KeyboardFocus).
    KeyboardFocus& keyboard() { return *keyboard_; }

private:
    void storeWillChange(StoreField field, const std::optional<Animation>& curve);
    void syncOverlay(const StoreChanges& changes);
    void syncDots();
    // Tells assistive technology what moved (nothing while none listens).
    void announce(const StoreChanges& changes);
    // The search's highlighted result and count, "nothing found", or the query cleared.
    void announceSearch();
    // A favourite added or removed, an application hidden, the empty favourites' notice.
    void announceCommands(const StoreChanges& changes);

    ViewEnvironment env_;
    DragController drags_;
    int observer_ = 0;
    StoreChanges pending_;
    bool syncQueued_ = false;
    bool firstPass_ = true;
    bool wasVisible_ = false;
    QSizeF viewportSize_{1280, 800};
    VisualEffectBackground* background_;
    FavoritesToggle* favorites_;
    SearchField* search_;
    SortMenu* sort_;
    PagesView* pages_;
    SearchResultsView* results_;
    PageDots* dots_;
    // Made at the first opening and kept: a closed folder's overlay is hidden, not
    // deleted (see FolderOverlay::close).
    FolderOverlay* overlay_ = nullptr;
    bool overlayShown_ = false;
    bool overlayLeaving_ = false;
    std::unique_ptr<KeyboardFocus> keyboard_;
    std::string announcedKey_;  // the highlighted result last told to assistive technology
    QString searchAnnounced_;   // what the search last said (empty: nothing since it was cleared)
    bool searchAnnouncementQueued_ = false;
    // The favourites and hidden applications last seen, to say which one a command changed.
    std::unordered_set<std::string> favoritesSeen_;
    std::set<std::string> hiddenSeen_;
    bool commandsSeen_ = false;
    SortOrder orderSeen_ = SortOrder::custom;
    std::size_t gapsSeen_ = 0;
};
