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
#include <utility>

#include "views/Animator.h"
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
    : QGraphicsObject(parent), env_(env), window_(new PageWindow(env, this)), strip_(new Group(window_)), pool_(std::make_unique<TilePool>(env, strip_)),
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
    while (pages_.size() > pages.size()) {
        delete pages_.back();
        pages_.pop_back();
    }
    while (pages_.size() < pages.size()) {
        auto* page = new PageGrid(env_, strip_);
        page->setZValue(-1);
        pages_.push_back(page);
    }
    std::vector<TilePool::Placement> placements;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PageGrid* page = pages_[i];
        page->relayoutPage();
        page->pageIndex = static_cast<int>(i);
        page->itemCount = static_cast<int>(pages[i].size());
        page->context = context;
        page->setPos(env_.layout.pageOffset(static_cast<int>(i)), 0);
        for (std::size_t j = 0; j < pages[i].size(); ++j) {
            const QRectF cell = env_.layout.pageCell(static_cast<int>(j));
            placements.push_back({TileState{pages[i][j], context, false},
                                  QPointF(env_.layout.pageOffset(static_cast<int>(i)), 0) + cell.topLeft(),
                                  static_cast<int>(i)});
        }
    }
    pool_->sync(placements, changes,
                changes.curve({StoreField::items, StoreField::favorites, StoreField::hidden, StoreField::apps,
                               StoreField::sortOrder, StoreField::favoritesOnly}),
                std::exchange(otherPagesLater_, false) ? std::optional<int>(store.page()) : std::nullopt);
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
                                   [this, from, target](double t) { strip_->setX(lerp(from, target, t)); });
    }
    syncEdgeZones();
    syncHint();
}

bool PagesView::settleSlide(const QGraphicsItem* item) {
    if (!item || !strip_->isAncestorOf(item) || strip_->x() == stripTarget_) return false;
    env_.animator.cancel(strip_, Channel::pageOffset);
    strip_->setX(stripTarget_);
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
