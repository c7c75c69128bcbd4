#include "views/PagesView.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "views/Animator.h"
#include "views/icons/IconImages.h"
#include "views/Fonts.h"
#include "views/PageNotices.h"
#include "views/Symbols.h"
#include "formats/base/Text.h"

namespace {
// An item that only groups its children.
class Group : public QGraphicsObject {
public:
    using QGraphicsObject::QGraphicsObject;
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

// The page in view: the strip of pages is cut off at its edges, while the
// bottom hint, outside it, may run on into the dots strip.
class PageWindow : public QGraphicsObject {
public:
    PageWindow(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
        setFlag(ItemHasNoContents);
        setFlag(ItemClipsChildrenToShape);
    }
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void relayout() { prepareGeometryChange(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    ViewEnvironment& env_;
};
}  // namespace

PagesView::PagesView(ViewEnvironment& env, QGraphicsItem* parent)
    : QGraphicsObject(parent), env_(env), window_(new PageWindow(env, this)), strip_(new Group(window_)),
      // Each page holds its own tiles: thousands of tiles made or deleted at
      // once then touch lists of a page's children, not one list of them all.
      pool_(std::make_unique<TilePool>(env, [this](int page) { return pages_[static_cast<std::size_t>(page)]; })),
      emptyState_(new FavoritesEmptyState(env, this)), hint_(new BottomHint(env, this)),
      leftEdge_(new EdgeZone(env, -1, this)), rightEdge_(new EdgeZone(env, +1, this)) {
    setFlag(ItemHasNoContents);
    emptyState_->setVisible(false);
    hint_->setVisible(false);
    hint_->setZValue(2);
    leftEdge_->setZValue(3);
    rightEdge_->setZValue(3);
}

PagesView::~PagesView() { pool_->clear(); }

bool PagesView::showsEmptyState() const { return emptyState_->isVisible(); }
QString PagesView::bottomHintText() const { return hint_->isVisible() ? hint_->text : QString(); }

std::optional<QRectF> PagesView::bottomHintRect() const {
    if (!isVisible() || !hint_->isVisible()) return std::nullopt;
    return mapRectToParent(hint_->mapRectToParent(hint_->boundingRect()));
}

void PagesView::sync(const StoreChanges& changes) {
    LauncherStore& store = env_.store;
    // A hover marks or unmarks a tile many times a second: only those tiles change.
    if (TilePool::onlyMarksChanged(changes)) {
        pool_->refreshMarks(changes);
        syncHint();
        return;
    }
    prepareGeometryChange();
    static_cast<PageWindow*>(window_)->relayout();
    // The derived lists are read once a pass.
    const LauncherStore::GridPresentation grid = store.gridPresentation();
    const auto& pages = grid.pages;
    const bool empty = grid.emptyFavorites;
    emptyState_->setVisible(empty);
    strip_->setVisible(!empty);
    if (empty) {
        emptyState_->update();
        hint_->setVisible(false);
        pool_->sync({}, changes, std::nullopt);
        for (PageGrid* page : pages_) delete page;
        pages_.clear();
        pageKeys_.clear();
        syncEdgeZones();
        return;
    }

    const TileContext context = grid.context;
    const double width = env_.layout.pageSize().width();
    while (pages_.size() < pages.size()) {
        auto* page = new PageGrid(env_, strip_);
        page->setZValue(-1);
        pages_.push_back(page);
    }
    // Tiles exist for the pages in sight: the one in view, the one the strip
    // shows now (a slide passes every page between them) and a neighbour on
    // each side. The others' are let go and made again when they come near.
    const int last = static_cast<int>(pages.size()) - 1;
    const int inView = store.page();
    const int shownNow = width > 0 ? static_cast<int>(std::lround(-strip_->x() / width)) : inView;
    live_ = {std::clamp(std::min(inView, shownNow) - 1, 0, last),
             std::clamp(std::max(inView, shownNow) + 1, 0, last)};
    std::vector<TilePool::Placement> placements;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PageGrid* page = pages_[i];
        page->relayoutPage();
        page->pageIndex = static_cast<int>(i);
        page->itemCount = static_cast<int>(pages[i].size());
        page->context = context;
        page->setPos(env_.layout.pageOffset(static_cast<int>(i)), 0);
        if (static_cast<int>(i) < live_.first || static_cast<int>(i) > live_.second) continue;
        for (std::size_t j = 0; j < pages[i].size(); ++j) {
            const QRectF cell = env_.layout.pageCell(static_cast<int>(j));
            placements.push_back({TileState{pages[i][j], context, false}, cell.topLeft(), static_cast<int>(i)});
        }
    }
    pool_->sync(placements, changes,
                changes.curve({StoreField::items, StoreField::favorites, StoreField::hidden, StoreField::apps,
                               StoreField::sortOrder, StoreField::favoritesOnly}),
                std::exchange(otherPagesLater_, false) ? std::optional<int>(store.page()) : std::nullopt, live_);
    // The pages no longer needed go once the pass has moved their kept tiles
    // away; the tiles still fading out on them finish on the strip.
    while (pages_.size() > pages.size()) {
        PageGrid* gone = pages_.back();
        pages_.pop_back();
        for (QGraphicsItem* child : gone->childItems())
            if (auto* tile = dynamic_cast<TileBase*>(child)) {
                const QPointF at = gone->mapToParent(tile->pos());
                tile->setParentItem(strip_);
                tile->setPos(at);
            }
        delete gone;
    }
    pageKeys_.assign(pages.size(), {});
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const LaunchItem& item : pages[i]) pageKeys_[i].push_back(item.id());
    // The icons of the page in view are read and shaded on worker threads from
    // now on, while the window is made and shown; the rest on idle turns.
    if (static_cast<std::size_t>(store.page()) < pageKeys_.size()) {
        const double dpr = pixelRatio();
        for (const std::string& key : pageKeys_[static_cast<std::size_t>(store.page())])
            if (TileBase* tile = pool_->tile(key)) tile->startIcon(dpr);
    }
    schedulePrefetch();

    // Only a change of page made inside an animation slides. A pass that leaves
    // the page as it is must not touch a slide on its way there.
    const double target = -store.page() * width;
    if (target != stripTarget_ || changes.everything) {
        stripTarget_ = target;
        const double from = strip_->x();
        env_.animator.animate(strip_, Channel::pageOffset, changes.curve({StoreField::page}),
                                   [this, from, target](double t) {
                                       strip_->setX(lerp(from, target, t));
                                       // At rest: the pages passed on the way are out of sight.
                                       if (t >= 1) QTimer::singleShot(0, this, [this] { releaseFarPages(); });
                                   });
    }
    syncEdgeZones();
    syncHint();
}

void PagesView::releaseFarPages() {
    if (strip_->x() != stripTarget_ || pages_.empty()) return;
    const int last = static_cast<int>(pages_.size()) - 1;
    const int page = std::clamp<int>(env_.store.page(), 0, last);
    live_ = {std::max(page - 1, 0), std::min(page + 1, last)};
    pool_->releaseOutside(live_.first, live_.second);
    // So do the icons made ahead for them and not drawn.
    std::set<std::string> inSight;
    for (int i = live_.first; i <= live_.second && i < static_cast<int>(pageKeys_.size()); ++i)
        for (const std::string& key : pageKeys_[static_cast<std::size_t>(i)])
            if (const TileBase* tile = pool_->tile(key); tile && tile->item().isApp())
                inSight.insert(tile->item().appPath());
    env_.icons.letGoMadeAhead([&](const std::string& path) { return inSight.contains(path); });
}

bool PagesView::settleSlide(const QGraphicsItem* item) {
    if (!item || !strip_->isAncestorOf(item) || strip_->x() == stripTarget_) return false;
    env_.animator.cancel(strip_, Channel::pageOffset);
    strip_->setX(stripTarget_);
    releaseFarPages();
    return true;
}

void PagesView::syncEdgeZones() {
    const bool shown = env_.store.dragging().has_value() && !emptyState_->isVisible();
    const double width = env_.layout.pageSize().width();
    for (EdgeZone* zone : {leftEdge_, rightEdge_}) {
        zone->relayout();
        zone->setPos(zone->delta < 0 ? 0 : width - EdgeZone::width, 0);
        zone->setVisible(shown);
    }
}

void PagesView::syncHint() {
    LauncherStore& store = env_.store;
    if (emptyState_->isVisible()) return;
    // The tiles draw genre lines under their labels in the flat genre order.
    const bool genreLines =
        !store.isFavoritesCustomMode() && store.isFlatMode() && store.sortOrder() == SortOrder::genre;
    if (!store.selected().empty() && store.canSelect())
        hint_->set(QString::fromStdString(text::localized("%1個を選択中 ・ Escで解除")).arg(store.selected().size()), false,
                   genreLines);
    else if (store.sortOrder() != SortOrder::custom)
        hint_->set(QString::fromStdString(text::localized("ドラッグで並べ替える")), true, genreLines);
    else
        hint_->set(QString(), false, genreLines);
}

void PagesView::schedulePrefetch(int delayMs) {
    if (prefetchQueued_) return;
    prefetchQueued_ = true;
    QTimer::singleShot(delayMs, this, [this] {
        prefetchQueued_ = false;
        prefetchSome();
    });
}

double PagesView::pixelRatio() const {
    // Before the window holds the scene, the screen's it will be shown on.
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>();
    return views.isEmpty() ? qGuiApp->devicePixelRatio() : views.first()->devicePixelRatioF();
}

void PagesView::prefetchSome() {
    // The page in view first, then the ones a flip reaches next.
    const int current = env_.store.page();
    const double dpr = pixelRatio();
    QElapsedTimer clock;
    clock.start();
    bool underWay = false;
    for (int page : {current, current + 1, current - 1}) {
        // After the page in view, the tiles the last pass left to make (not
        // while searching hides the pages: the next pass makes them anyway).
        if (page == current + 1 && isVisible() && pool_->makeLeftOver(2'000'000 - clock.nsecsElapsed())) {
            schedulePrefetch();
            return;
        }
        if (page < 0 || page >= static_cast<int>(pageKeys_.size())) continue;
        for (const std::string& key : pageKeys_[static_cast<std::size_t>(page)]) {
            if (TileBase* tile = pool_->tile(key)) underWay = tile->prepare(dpr) || underWay;
            // A short slice a turn, so that frames keep coming; the rest on the next turn.
            if (clock.nsecsElapsed() > 2'000'000) {
                schedulePrefetch();
                return;
            }
        }
    }
    // Pictures still being made on a worker are kept once done: a pass a frame later.
    if (underWay) schedulePrefetch(16);
}
