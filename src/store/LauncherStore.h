#pragma once
// The launcher's single model object: the arrangement, the last scan, the
// settings that shape the grid, navigation, drag, selection and scroll state.
// Every view reads it; every user action goes through one of its operations.
// It holds the catalogue of applications, the layout file and the drag
// engine as units of its own, and forwards its operations to them.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/AppScan.h"
#include "model/DesktopLaunch.h"
#include "model/IconCache.h"
#include "model/LaunchItem.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"
#include "platform/Workers.h"
#include "platform/Workspace.h"
#include "store/Published.h"
#include "store/InputEvents.h"
#include "store/Catalogue.h"
#include "store/DragEngine.h"
#include "store/GridMetrics.h"
#include "store/GridRing.h"
#include "store/LayoutPersistence.h"

// What the store needs from the system.
struct StoreEnvironment {
    Scheduler& scheduler;
    // Runs the scans ahead and the readings; lives as long as the store.
    Workers& workers;
    Defaults& defaults;
    Workspace& workspace;
    SystemLog& log;
    IconCache& icons;
    // Where the layout lives; nothing when there is no place for it (then
    // nothing is loaded or saved).
    std::optional<std::filesystem::path> layoutFile;
    std::vector<ScanRoot> scanRoots;
    // How the roots are scanned: the file system's applications, unless a
    // test installs records of its own here.
    AppScanner scanner = scanApplications;
};

// The arrangement of a first start for these records: system applications,
// the utilities in a folder (two or more of them, else the one in its place),
// then the rest, each part by name.
std::vector<LaunchItem> defaultArrangement(const std::vector<AppInfo>& records);

class LauncherStore : public ChangeAnnouncer, private DragEngine::Writes {
    StoreEnvironment env_;

public:
    explicit LauncherStore(StoreEnvironment env);
    ~LauncherStore();
    LauncherStore(const LauncherStore&) = delete;

    // ---- published state (read here; written by the store's operations alone) ----
    const std::vector<LaunchItem>& items() const { return items_.get(); }
    const std::unordered_map<std::string, AppInfo>& apps() const { return apps_.get(); }
    const std::set<std::string>& hidden() const { return hidden_.get(); }
    const std::vector<std::string>& favorites() const { return favorites_.get(); }
    bool favoritesOnly() const { return favoritesOnly_.get(); }
    bool showFavoriteBadge() const { return showFavoriteBadge_.get(); }
    SortOrder sortOrder() const { return sortOrder_.get(); }
    int page() const { return page_.get(); }
    const std::string& query() const { return query_.get(); }
    int selection() const { return selection_.get(); }
    const std::optional<Uuid>& openFolderID() const { return openFolderID_.get(); }
    const std::optional<std::string>& dragging() const { return dragging_.get(); }
    const std::set<std::string>& selected() const { return selected_.get(); }
    const std::vector<std::string>& dragGroup() const { return dragGroup_.get(); }
    const std::optional<std::string>& mergeTarget() const { return mergeTarget_.get(); }
    const std::optional<std::string>& gapHover() const { return gapHover_.get(); }
    bool visible() const { return visible_.get(); }
    int focusTick() const { return focusTick_.get(); }
    const GridMetrics& metrics() const { return metrics_.get(); }

    // ---- start-up, reload, layout file ----
    void load();
    void reload();
    // Starts the next reload's scan now, on a worker thread: at start-up it
    // runs while the window is made.
    void scanAhead();
    std::vector<LaunchItem> defaultItems() const { return defaultArrangement(catalogue_.records()); }
    // The names' readings a reload left to a worker thread, put in place
    // (waiting for them if need be). A search starting, or a reload during
    // one, calls it: the derived values never wait.
    void awaitReadings();
    void trimTrailingGaps();
    void resetLayout();
    void unhideApps();
    void rebuildFavoriteSet();
    // Favourites as a set of paths, without gap keys.
    bool isFavorite(const std::string& path) const { return favoriteSet_.contains(path); }
    const std::unordered_set<std::string>& favoritePaths() const { return favoriteSet_; }
    void clearSelection();
    void save();
    // While saves are held, a save only notes that one is due; releasing them
    // writes it then. A start holds its first save until its first frame is
    // painted: the file's flush to disk does not delay that frame.
    void holdSaves() { layout_.holdSaves(); }
    void releaseSaves();
    const std::optional<std::filesystem::path>& layoutFileURL() const { return layout_.file(); }
    // Whether an arrangement stands: read from the file, or the default one
    // the first reload made.
    bool loadedFromDisk() const { return layout_.loadedFromDisk(); }
    // The last scan's records, what it read anew, and whether their readings
    // are still being made on a worker.
    const std::vector<AppInfo>& scannedApps() const { return catalogue_.records(); }
    const ScanCache& scanCache() const { return catalogue_.cache(); }
    bool readingsPending() const { return catalogue_.readingsPending(); }

    // ---- derived values (computed on every read) ----
    bool isSearching() const;
    bool isFlatMode() const;
    bool isFavoritesCustomMode() const;
    std::vector<LaunchItem> visibleItems() const;
    std::vector<LaunchItem> favoriteItems() const;
    std::vector<AppInfo> flatApps() const;
    // The list the paged grid shows, before cutting into pages.
    std::vector<LaunchItem> gridItems() const;
    std::vector<std::vector<LaunchItem>> pages() const;
    // Cuts a grid list into pages as pages() does (with the extra page of a drag).
    std::vector<std::vector<LaunchItem>> paginate(std::vector<LaunchItem> list) const;
    std::size_t pageCount() const;
    // What the paged grid presents: its pages, the context its tiles are
    // shown in, and whether favourites-only has no favourite to show (then
    // no pages, only the empty notice).
    struct GridPresentation {
        std::vector<std::vector<LaunchItem>> pages;
        TileContext context;
        bool emptyFavorites = false;
    };
    GridPresentation gridPresentation() const;
    std::optional<AppFolder> openedFolder() const;
    std::vector<AppInfo> searchResults() const;
    std::string title(const LaunchItem& item) const;
    bool isShown(const std::string& path) const;

    void movePage(int delta);
    void openFolder(const Uuid& id);

    // ---- what the views ask for ----
    // Closes the open folder with its curve; typing goes to the search field again.
    void closeFolder();
    // Turns to a page (clamped to those that exist) with the page-flip curve.
    void showPage(int index);
    void setQuery(std::string text);
    // Both eased over 0.18 s, as the top bar's buttons show them.
    void toggleFavoritesOnly();
    void setSortOrder(SortOrder order);
    void showCustomOrder();
    void toggleFavoriteBadge();
    // The showing's word (ShowingLife) that the launcher is visible, or leaving the screen.
    void setVisible(bool shown);

    // ---- launching and dismissal ----
    void launch(const std::string& path);
    // A desktop entry's own actions ("New Window"), for its tile's menu; none
    // for a bundle or an entry without them.
    std::vector<desktop_launch::ActionChoice> actionsOf(const std::string& path) const;
    // Starts the entry's action actionID as launch() starts the entry, and
    // asks for the launcher to be dismissed; a failure is told naming the action.
    void launchAction(const std::string& path, const std::string& actionID);
    // What dismissing the launcher does (the window controller hides it);
    // dismiss() does nothing while no handler is set.
    void setDismissHandler(std::function<void()> handler) { onDismiss_ = std::move(handler); }
    void dismiss();
    // Gets the grid ready for a showing on a screen: measured for it, the
    // applications read again (unless `reloadStands`: a reload made just
    // before, in the same turn, stands for the showing's), the search field focused.
    void prepareForShow(double screenWidth, double screenHeight, bool reloadStands = false);
    // The grid measured for a screen; metrics assigned only when they change.
    void measureFor(double screenWidth, double screenHeight);
    void prepareForHide();

    // ---- drag engine (DragEngine) ----
    // The group that moves: dragGroup, or just the dragged key.
    std::vector<std::string> group() const { return drag_.group(); }
    void beginDrag(const std::string& key) { drag_.begin(key); }
    // What a drag from key would move: the selection in display order when
    // key is selected where tiles can be selected, else key alone.
    std::vector<std::string> dragGroupFor(const std::string& key) const { return drag_.groupFor(key); }
    // Whether a tile can be dragged where it is shown (never a gap, nor a tile
    // of a flat order or of the search results).
    bool canDrag(const LaunchItem& item, const TileContext& context) const { return DragEngine::canDrag(item, context); }
    // A drag the store did not see start, recovered from its payload text.
    void adoptDraggedPayload(const std::optional<std::string>& text, const std::function<void()>& continuation) {
        drag_.adoptPayload(text, continuation);
    }
    void cancelPendingReorder() { drag_.cancelPendingReorder(); }
    void schedulePendingReorder(const std::string& target, std::function<void()> action) {
        drag_.schedulePendingReorder(target, std::move(action));
    }
    // The tile a delayed reorder waits on, and the one this drag's last
    // reorder moved the group to.
    const std::optional<std::string>& pendingReorderTarget() const { return drag_.pendingTarget(); }
    const std::optional<std::string>& reorderedTarget() const { return drag_.reorderedTarget(); }
    void hoverTile(const std::string& key, DropZone zone) { drag_.hoverTile(key, zone); }
    void hoverGap(const std::string& key) { drag_.hoverGap(key); }
    void hoverFolderApp(const Uuid& folderID, const std::string& path) { drag_.hoverFolderApp(folderID, path); }
    void hoverFavorite(const std::string& key) { drag_.hoverFavorite(key); }
    void leaveGap(const std::string& key) { drag_.leaveGap(key); }
    void leaveTile(const std::string& key) { drag_.leaveTile(key); }
    void dragOutOfFolder(const Uuid& folderID) { drag_.dragOutOfFolder(folderID); }
    void startEdgeFlip(int step) { drag_.startEdgeFlip(step); }
    void stopEdgeFlip() { drag_.stopEdgeFlip(); }
    void endDrag() { drag_.end(); }
    // One line on standard error while TILORA_DEBUG is present (any value).
    static void debugLog(const std::string& line);

    // ---- drop placement ----
    void dropOnTile(const std::string& key, const TileContext& context);
    void dropOnGap(const std::string& key);
    void dropOnPage(int page, int cell);
    void dropInGap();

    // ---- folders ----
    std::optional<std::size_t> folderIndex(const Uuid& id) const;
    void settleFolder(const AppFolder& folder, std::size_t index);
    void moveAppInFolder(const Uuid& folderID, const std::string& moving, const std::string& target);
    void detachApp(const std::string& path);
    void mergeIntoTarget(const std::vector<std::string>& group, const std::string& targetKey);
    void takeOutOfFolder(const std::string& path, const Uuid& folderID);
    void dissolveFolder(const Uuid& folderID);
    void renameFolder(const Uuid& folderID, const std::string& name);

    // ---- item actions ----
    void openItem(const LaunchItem& item);
    void toggleFavorite(const std::string& path);
    void hideApp(const std::string& path);
    void insertGap(const std::string& beforeKey);
    void removeGap(const std::string& key);
    void revealInFinder(const std::string& path);

    // ---- selection ----
    bool canSelect() const;
    std::vector<std::string> selectableKeys() const;
    void toggleSelection(const std::string& key);
    void extendSelection(const std::string& key);
    // Where a shift-click's range starts: the last tile toggled.
    const std::optional<std::string>& selectionAnchor() const { return selectionAnchor_; }
    void clearSelectionOrDismiss();

    // ---- keys and scrolling ----
    bool handleKeyDown(const KeyEvent& event);
    void handleScrollWheel(const ScrollEvent& event);

    // ---- the keyboard's focus ring over the grid (the views draw it where these say) ----
    // The tiles the ring moves over now: the open folder's, else the search
    // results, else the current page's.
    std::vector<std::string> ringKeys() const;
    struct RingMove {
        std::string key;    // where the ring is after the key
        bool edge = false;  // it could not move: the user is told
    };
    // Moves the ring from the tile `at` (GridRing's rules); a move onto
    // another page turns to it with the page flip. The search results keep
    // their own keys (handleKeyDown): there the ring does not move.
    RingMove moveRing(const std::string& at, RingKey key);
    // Where the ring belongs after what the grid shows changed. folderBefore:
    // the key of the folder open when the ring was last placed (empty for
    // none). Into a folder: its first item; out of one: back on the folder;
    // in the search results: the highlighted one; else it stays on its tile
    // while that is there, or goes to the first.
    std::string settleRing(const std::string& at, const std::string& folderBefore) const;

    // Expires when the store is destroyed; delayed work holds the store through it.
    std::weak_ptr<LauncherStore> weakSelf() const { return self_; }
    Scheduler& scheduler() const { return env_.scheduler; }

private:
    Published<std::vector<LaunchItem>> items_;
    Published<std::unordered_map<std::string, AppInfo>> apps_;
    Published<std::set<std::string>> hidden_;
    Published<std::vector<std::string>> favorites_;
    Published<bool> favoritesOnly_;       // writes the default, clears selection, page 0, closes folder
    Published<bool> showFavoriteBadge_;   // writes the default
    Published<SortOrder> sortOrder_;      // writes the default, clears selection, page 0, closes folder
    Published<int> page_;
    Published<std::string> query_;        // on change: selection 0; while searching, clears selection
    Published<int> selection_;
    Published<std::optional<Uuid>> openFolderID_;
    Published<std::optional<std::string>> dragging_;
    Published<std::set<std::string>> selected_;
    Published<std::vector<std::string>> dragGroup_;
    Published<std::optional<std::string>> mergeTarget_;
    Published<std::optional<std::string>> gapHover_;
    Published<bool> visible_;
    Published<int> focusTick_;
    Published<GridMetrics> metrics_;

    // What the drag engine may change.
    void setDragging(std::optional<std::string> key) override { dragging_ = std::move(key); }
    void setDragGroup(std::vector<std::string> keys) override { dragGroup_ = std::move(keys); }
    void setMergeTarget(std::optional<std::string> key) override { mergeTarget_ = std::move(key); }
    void setGapHover(std::optional<std::string> key) override { gapHover_ = std::move(key); }
    void moveGroupInItems(const std::vector<std::string>& group, const std::string& target) override;
    void moveGroupInFavorites(const std::vector<std::string>& paths, const std::string& target) override;
    void trimFavoriteGaps() override;
    void setOpenFolder(std::optional<Uuid> id) override { openFolderID_ = std::move(id); }
    void setPage(int index) override { page_ = index; }

    void applyDropReorder(const TileContext& context, const std::vector<std::string>& group,
                          const std::string& target, const std::string& dragged);
    void setFavorites(std::vector<std::string> next);
    std::string defaultFolderName(const std::string& targetPath, const std::string& firstDragged) const;

    Catalogue catalogue_;
    LayoutPersistence layout_;
    DragEngine drag_;
    std::unordered_set<std::string> favoriteSet_;  // favorites without gap keys
    std::optional<std::string> selectionAnchor_;
    std::function<void()> onDismiss_;
    // The scroll wheel: a gesture's travel so far and whether it turned a
    // page; the scheduler time of the last page turned by a plain wheel.
    double scrollAccumulated_ = 0;
    bool flippedThisGesture_ = false;
    double lastWheelFlip_;
    std::shared_ptr<LauncherStore> self_;
};

