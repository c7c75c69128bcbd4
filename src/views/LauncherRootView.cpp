/*
 * Gathers store changes and applies them to the launcher's scene items in one pass. The observer
 * files each change in pending_ and queues syncNow, which takes them all, renews the layout if
 * needed, syncs the items, animates showing and hiding, settles the keyboard and finally speaks to
 * assistive technology. Announcements come last because they read the results and the folder
 * overlay as just synced. Two flags, overlayShown_ and overlayLeaving_, carry the overlay through
 * its entry and exit, and tile lookup reads them too. wasVisible_ and the fields ending in Seen_
 * keep earlier values for comparison.
 */
#include "views/LauncherRootView.h"

#include <QAccessible>
#include <QGraphicsScene>
#include <QGraphicsView>

#include "formats/base/Text.h"
#include "views/accessibility/Accessibility.h"
#include "views/KeyboardFocus.h"

#include <algorithm>
#include <utility>

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>

#include "views/Animator.h"
#include "views/ItemEvents.h"

// The order in the body matters: keyboard_ has to exist before the closing syncNow, which calls
// it. Scale and opacity are set to the hidden state first, so that the first showing has 1.06 and
// 0 to start from.
LauncherRootView::LauncherRootView(LauncherStore& store, ViewServices services, bool searchFieldAtShow)
    : env_(store, services), drags_(store), background_(new VisualEffectBackground(env_, this)), favorites_(new FavoritesToggle(env_, this)),
      search_(new SearchField(env_, this, searchFieldAtShow)), sort_(new SortMenu(env_, this)), pages_(new PagesView(env_, this)),
      results_(new SearchResultsView(env_, this)), dots_(new PageDots(env_, this)) {
    setFlag(ItemHasNoContents);
    env_.drags = &drags_;
    // A menu closed (chosen from, or Escape) took the keyboard from the search field.
    keyboard_ = std::make_unique<KeyboardFocus>(*this);
    auto restore = [self = QPointer<LauncherRootView>(this)] {
        // A menu or drag can end after the view is gone, hence the QPointer, or after the launcher
        // was hidden, when it must not claim the keyboard.
        if (self && self->env_.store.visible()) self->keyboard_->restore();
    };
    // The keyboard's place is said again once the menu is gone.
    env_.menuClosed = [self = QPointer<LauncherRootView>(this), restore] {
        restore();
        // After the menu's window has gone: a reader takes no focus in a window it thinks inactive.
        if (self)
            self->env_.store.scheduler().after(0.1, [self] {
                if (self && self->env_.store.visible()) self->keyboard_->sayWhere();
            });
    };
    // So does the platform's drag loop under Wayland.
    drags_.ended = restore;
    observer_ = store.addObserver([this](StoreField f, const std::optional<Animation>& curve) { storeWillChange(f, curve); });
    setScale(1.06);
    setOpacity(0);
    syncNow();
}

// The observer captures this, so it has to be removed before the view goes.
LauncherRootView::~LauncherRootView() { env_.store.removeObserver(observer_); }

void LauncherRootView::storeWillChange(StoreField field, const std::optional<Animation>& curve) {
    // Keyed by field: a second change of the same field before the pass replaces the first one's
    // curve, while different fields add up to a single pass.
    pending_.fields[field] = curve;
    if (syncQueued_) return;
    syncQueued_ = true;
    // The change happens after this call: look at the store on the next turn.
    QMetaObject::invokeMethod(this, [this] { syncNow(); }, Qt::QueuedConnection);
}

void LauncherRootView::setViewport(QSizeF size) {
    // A new size forces a full pass, so a repeated one is dropped here.
    if (size == viewportSize_) return;
    viewportSize_ = size;
    pending_.everything = true;
    syncNow();
}

// Looks from the top layer down, since the same key may be found in more than one. An overlay on
// its way out is skipped, so that ring and focus land on the tile beneath it.
TileBase* LauncherRootView::tile(const std::string& key) const {
    if (overlayShown_ && !overlayLeaving_)
        if (TileBase* t = overlay_->tile(key)) return t;
    if (results_->isVisible())
        if (TileBase* t = results_->tile(key)) return t;
    return pages_->tile(key);
}

void LauncherRootView::syncNow() {
    syncQueued_ = false;
    // Taken out and emptied in one step, so that a change reported during this pass is kept for
    // the next one instead of being lost.
    StoreChanges changes = std::exchange(pending_, StoreChanges{});
    LauncherStore& store = env_.store;
    if (firstPass_ || env_.layout.metrics() != store.metrics() || env_.layout.viewport() != viewportSize_) {
        // Qt has to be told before an item's bounding rectangle changes, or its scene index keeps
        // the old one.
        prepareGeometryChange();
        env_.layout = Layouter(store.metrics(), viewportSize_);
        changes.everything = true;
    }
    // A hover marks or unmarks tiles many times a second: only they are touched.
    if (TilePool::onlyMarksChanged(changes)) {
        // This short path returns before the keyboard and announcement steps, so a hover neither
        // moves the focus nor says anything.
        if (pages_->isVisible()) pages_->sync(changes);
        if (overlayShown_ && !overlayLeaving_) overlay_->syncMarks(changes);
        syncDots();
        return;
    }
    setTransformOriginPoint(boundingRect().center());
    background_->relayout();

    favorites_->sync(changes);
    search_->sync(changes);
    sort_->sync(changes);
    // Worked out after the sort button's sync, so that its width is the current one.
    const auto row = env_.layout.topStripRow(sort_->naturalWidth());
    favorites_->setPos(row[0].topLeft());
    search_->setPos(row[1].topLeft());
    sort_->setPos(row[2].topLeft());

    const bool searching = store.isSearching();
    pages_->setPos(env_.layout.gridArea().topLeft());
    results_->setPos(env_.layout.gridArea().topLeft());
    pages_->setVisible(!searching);
    results_->setVisible(searching);
    // Showing and focusing change nothing the grid draws: a showing with
    // nothing new on disk does not lay out its 500 tiles again, twice.
    const bool onlyShowing = !changes.everything && std::all_of(changes.fields.begin(), changes.fields.end(), [](const auto& f) {
        // One other field among the changes is enough for a full sync. An empty set of fields also
        // counts as only showing.
        return f.first == StoreField::visible || f.first == StoreField::focusTick;
    });
    // Hidden pages are brought up to date when they come back.
    if (onlyShowing) {
        // Pictures dropped while hidden are made again before the first frame.
        if (!searching) pages_->schedulePrefetch();
    } else if (searching) {
        results_->sync(changes);
    } else {
        pages_->sync(changes);
    }
    // Comes after the pages' sync because it reads their page count and hint.
    syncDots();
    syncOverlay(changes);

    // Shown and hidden: zoom from 1.06 and fade, 0.18 s ease-out.
    const bool visible = store.visible();
    if (visible != wasVisible_ || changes.everything) {
        // Starting from the present values lets a hide that interrupts a showing continue from
        // there: at scale 1.03 it goes from 1.03 back to 1.06, without a jump.
        const double fromScale = scale(), fromOpacity = opacity();
        const double toScale = visible ? 1.0 : 1.06, toOpacity = visible ? 1.0 : 0.0;
        // Only a change of visibility is animated. The first pass and a pass forced by a new size
        // get no curve.
        const std::optional<Animation> curve =
            changes.has(StoreField::visible) && !firstPass_ ? std::optional(Animation::easeOut(0.18)) : std::nullopt;
        env_.animator.animate(this, Channel::appear, curve, [this, fromScale, toScale, fromOpacity, toOpacity](double t) {
            setScale(lerp(fromScale, toScale, t));
            setOpacity(lerp(fromOpacity, toOpacity, t));
        });
    }
    const bool becameVisible = visible && !wasVisible_;
    wasVisible_ = visible;
    // These three steps depend on their order: reset returns the target to its default,
    // followStore settles the ring for that state, and restore then gives the focus to whatever
    // the target says.
    if (becameVisible) keyboard_->reset();
    keyboard_->followStore();
    // Other store changes leave the focus alone here, so that a reload does not pull it away from
    // where the user put it.
    if (firstPass_ || changes.has(StoreField::focusTick) || becameVisible) keyboard_->restore();
    firstPass_ = false;
    announce(changes);
}

void LauncherRootView::syncDots() {
    // The dots keep clear of a bottom hint that runs on into their strip.
    const auto hint = pages_->bottomHintRect();
    dots_->sync(static_cast<int>(pages_->pages().size()), hint ? hint->bottom() : 0);
}

void LauncherRootView::syncOverlay(const StoreChanges& changes) {
    const auto folder = env_.store.openedFolder();
    const std::optional<Animation> curve = changes.curve({StoreField::openFolderID});
    if (folder) {
        // Worked out before the flags below change. It also holds for a folder opened while the
        // overlay is still leaving, which must turn the exit round.
        const bool entering = !overlayShown_ || overlayLeaving_;
        if (!overlay_) {
            overlay_ = new FolderOverlay(env_, this);
            overlay_->setZValue(10);
        }
        if (!overlayShown_) {
            // Only a hidden overlay gets the starting values. One caught during its exit keeps its
            // scale and opacity, and the animation below goes on from them.
            overlay_->setOpacity(0);
            overlay_->setScale(0.92);
            overlay_->setVisible(true);
            overlayShown_ = true;
        }
        overlayLeaving_ = false;
        // Undoes what the exit switched off, which matters when the same overlay is used again.
        overlay_->setEnabled(true);
        overlay_->setAcceptedMouseButtons(Qt::LeftButton);
        overlay_->sync(*folder, changes);
        if (entering) {
            FolderOverlay* o = overlay_;
            const double fromScale = o->scale(), fromOpacity = o->opacity();
            env_.animator.animate(o, Channel::appear, curve, [o, fromScale, fromOpacity](double t) {
                o->setScale(lerp(fromScale, 1.0, t));
                // A curve that overshoots may carry the scale past its goal for a moment, but
                // opacity is held at 1.
                o->setOpacity(lerp(fromOpacity, 1.0, std::min(1.0, t)));
            });
        }
        return;
    }
    // Later passes without a folder end here, so the exit is started once and not begun anew by
    // each store change.
    if (!overlayShown_ || overlayLeaving_) return;
    overlayLeaving_ = true;
    FolderOverlay* o = overlay_;
    // Clicks during the exit go to what is beneath.
    o->setEnabled(false);
    o->setAcceptedMouseButtons(Qt::NoButton);
    const double fromScale = o->scale(), fromOpacity = o->opacity();
    env_.animator.animate(o, Channel::appear, curve, [this, o, fromScale, fromOpacity](double t) {
        o->setScale(lerp(fromScale, 0.92, t));
        o->setOpacity(lerp(fromOpacity, 0.0, std::min(1.0, t)));
        // The flag is checked again because a folder opened during the exit clears it; a last step
        // arriving after that must not close the overlay now in use.
        if (t >= 1 && overlayLeaving_) {
            overlayLeaving_ = false;
            overlayShown_ = false;
            o->close();
        }
    });
}

void LauncherRootView::announce(const StoreChanges& changes) {
    // Without a listener the remembered values are not renewed either. The first pass that has one
    // only records the state in announceCommands.
    if (!a11y::listening()) return;
    // The search is said politely, the reader's focus left in the field so that
    // typing and its echo go on; a short wait lets a word typed quickly be said once.
    const std::string& key = results_->isVisible() ? results_->highlightedKey() : std::string();
    // While an announcement waits, further changes do not queue another. The waiting one reads the
    // results when it fires, so it speaks of the latest state.
    if ((key != announcedKey_ || changes.has(StoreField::query)) && !searchAnnouncementQueued_) {
        searchAnnouncementQueued_ = true;
        QPointer<LauncherRootView> self = this;
        env_.store.scheduler().after(0.15, [self] {
            if (self) self->announceSearch();
        });
    }
    announcedKey_ = key;
    announceCommands(changes);
    if (changes.any({StoreField::query, StoreField::page, StoreField::items, StoreField::openFolderID,
                     StoreField::favoritesOnly, StoreField::sortOrder}))
        if (scene() && !scene()->views().isEmpty()) a11y::childrenChanged(scene()->views().first());
}

void LauncherRootView::announceCommands(const StoreChanges& changes) {
    LauncherStore& store = env_.store;
    const bool first = !commandsSeen_;
    commandsSeen_ = true;
    // One application more or less: a command's effect (a reload changes many, unsaid).
    auto one = [](const auto& from, const auto& to) -> std::optional<std::string> {
        // From {a, b} to {a, b, c} the answer is c; from two paths to five it is nothing. Swapping
        // the arguments finds a removed path.
        if (to.size() != from.size() + 1) return std::nullopt;
        for (const std::string& path : to)
            if (!from.contains(path)) return path;
        return std::nullopt;
    };
    auto say = [&](const std::string& localized, const std::string& path) {
        a11y::announce(this, QString::fromStdString(localized).arg(QString::fromStdString(store.title(LaunchItem::app(path)))));
    };
    if (first || changes.has(StoreField::favorites)) {
        std::unordered_set<std::string> now = store.favoritePaths();
        if (!first && wasVisible_) {
            if (auto added = one(favoritesSeen_, now)) say(text::localized("「%1」をお気に入りに追加しました"), *added);
            else if (auto removed = one(now, favoritesSeen_)) say(text::localized("「%1」をお気に入りから外しました"), *removed);
        }
        // Renewed even while the launcher is hidden, so that a change made then is not announced
        // at the next showing.
        favoritesSeen_ = std::move(now);
    }
    if (first || changes.has(StoreField::hidden)) {
        std::set<std::string> now = store.hidden();
        if (!first && wasVisible_)
            if (auto hidden = one(hiddenSeen_, now)) say(text::localized("「%1」を隠しました"), *hidden);
        hiddenSeen_ = std::move(now);
    }
    if (first || changes.has(StoreField::sortOrder)) {
        // The field may be reported without its value having changed, so the order itself is
        // compared.
        if (!first && wasVisible_ && store.sortOrder() != orderSeen_)
            a11y::announce(this, QString::fromStdString(text::localized("並び順を「%1」にしました"))
                                     .arg(QString::fromStdString(label(store.sortOrder()))));
        orderSeen_ = store.sortOrder();
    }
    if (first || changes.has(StoreField::items)) {
        const auto gaps = static_cast<std::size_t>(
            std::count_if(store.items().begin(), store.items().end(), [](const LaunchItem& i) { return i.isGap(); }));
        // From 2 gaps to 3 one was put in, from 3 to 2 one was closed up; larger jumps stay
        // unsaid. The next line adds 1 to the new count because the counts are unsigned and 0 - 1
        // would wrap.
        if (!first && wasVisible_ && gaps == gapsSeen_ + 1) a11y::announce(this, QString::fromStdString(text::localized("空白を入れました")));
        if (!first && wasVisible_ && gaps + 1 == gapsSeen_) a11y::announce(this, QString::fromStdString(text::localized("空白を詰めました")));
        gapsSeen_ = gaps;
    }
    // A folder opened: its name and how many items it holds (its first item has the focus).
    if (!first && changes.has(StoreField::openFolderID) && overlayShown_ && !overlayLeaving_)
        a11y::announce(this, QString::fromStdString(text::localized("フォルダ「%1」、%2項目"))
                                 .arg(QString::fromStdString(overlay_->folder().name))
                                 .arg(overlay_->folder().apps.size()));
    // The notice shown in place of the favourites is read out.
    if (!first && changes.has(StoreField::favoritesOnly) && pages_->showsEmptyState())
        if (QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(pages_->emptyState()))
            a11y::announce(this, notice->text(QAccessible::Name));
}

void LauncherRootView::announceSearch() {
    searchAnnouncementQueued_ = false;
    if (!wasVisible_) {
        // Hidden during the wait: forgetting the last text lets the next showing say the same
        // result again.
        searchAnnounced_.clear();
        return;
    }
    // The ring in the results speaks for itself.
    if (env_.keyFocus.target == KeyTarget::grid) return;
    QString text;
    if (results_->isVisible()) {
        const auto& keys = results_->keys();
        // A highlighted key that is not among the results leaves at at the end and tile null, so
        // no position is worked out. Otherwise the position is counted from one: index 2 of 5
        // results is read as the third of five.
        const auto at = std::find(keys.begin(), keys.end(), results_->highlightedKey());
        TileBase* tile = at == keys.end() ? nullptr : results_->tile(*at);
        QAccessibleInterface* named = tile ? QAccessible::queryAccessibleInterface(tile) : nullptr;
        if (results_->showsNothingFound())
            text = QString::fromStdString(text::localized("見つかりません"));
        else if (named)
            text = QString::fromStdString(text::localized("%1、%2件中%3件目"))
                       .arg(named->text(QAccessible::Name))
                       .arg(keys.size())
                       .arg(at - keys.begin() + 1);
    } else if (!searchAnnounced_.isEmpty()) {
        // Said only if a result had been announced before. Emptying the text afterwards keeps it
        // from being said twice.
        a11y::announce(this, QString::fromStdString(text::localized("検索を消去しました")));
        searchAnnounced_.clear();
        return;
    }
    // Another letter that leaves the first result and the count as they were gives the same text
    // and is not repeated.
    if (text.isEmpty() || text == searchAnnounced_) return;
    searchAnnounced_ = text;
    a11y::announce(this, text);
}

void LauncherRootView::focusSearchField() {
    Scheduler& scheduler = env_.store.scheduler();
    QPointer<LauncherRootView> self = this;
    // Both calls run later, when the view may be gone, so they hold a QPointer and do nothing in
    // that case.
    auto focus = [self] {
        if (!self) return;
        self->search_->focus();
    };
    // Asked for on the scheduler's next turn and again 0.08 s later, so a focus request that did
    // not hold the first time gets a second chance.
    scheduler.post(focus);
    scheduler.after(0.08, focus);
}
