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
#include "views/Symbols.h"

namespace {
// An item that only groups its children.
class Group : public QGraphicsObject {
public:
    using QGraphicsObject::QGraphicsObject;
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

// Shown instead of the pages when only favourites are shown and there are none.
class FavoritesEmptyState : public QGraphicsObject {
public:
    FavoritesEmptyState(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
        setAcceptedMouseButtons(Qt::LeftButton);
    }
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.pageSize()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF area = boundingRect();
        const QFont title = uiFont(20, QFont::Medium), hint = uiFont(13, QFont::Normal);
        const double starH = 40 * 1.2, titleH = QFontMetricsF(title).height(), hintH = QFontMetricsF(hint).height();
        double y = area.center().y() - (starH + 10 + titleH + 10 + hintH) / 2;
        p->setRenderHint(QPainter::Antialiasing);
        symbols::draw(*p, QRectF(0, y, area.width(), starH), "star", 40, white(0.75));
        y += starH + 10;
        p->setFont(title);
        p->setPen(white(0.75));
        p->drawText(QRectF(0, y, area.width(), titleH), Qt::AlignCenter, QStringLiteral("お気に入りはまだありません"));
        y += titleH + 10;
        p->setFont(hint);
        p->setPen(white(0.75 * 0.7));
        p->drawText(QRectF(0, y, area.width(), hintH), Qt::AlignCenter,
                    QStringLiteral("アプリを右クリックして「お気に入りに追加」を選んでください"));
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        if (releasedOnItself(this, e) && env_.store.onDismiss) env_.store.onDismiss();
    }

private:
    ViewEnvironment& env_;
};
}  // namespace

// The selection banner or the reorder button, at the bottom centre of the grid area.
class BottomHint : public QGraphicsObject {
public:
    BottomHint(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {}
    QString text;
    bool isButton = false;

    void set(const QString& t, bool button) {
        prepareGeometryChange();
        text = t;
        isButton = button;
        setAcceptedMouseButtons(button ? Qt::LeftButton : Qt::NoButton);
        setToolTip(button ? QStringLiteral("並び順を「オリジナル」にして、お気に入りをドラッグで並べ替えられるようにします")
                          : QString());
        setVisible(!text.isEmpty());
        // Placed when it has something to say: measuring loads its bold face.
        if (text.isEmpty()) return;
        const QRectF area(QPointF(0, 0), env_.layout.pageSize());
        const QSizeF size = boundingRect().size();
        setPos(area.center().x() - size.width() / 2, area.bottom() - 4 - size.height());
        update();
    }
    QRectF boundingRect() const override {
        const QFontMetricsF fm(uiFont(13, QFont::DemiBold));
        const double symbol = isButton ? 13 + 5 : 0;
        return {0, 0, 14 + symbol + std::ceil(fm.horizontalAdvance(text)) + 14, 8 + fm.height() + 8};
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r = boundingRect();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(white(0.18));
        p->drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p->setPen(QPen(white(0.25), 0.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), r.height() / 2, r.height() / 2);
        double x = 14;
        if (isButton) {
            symbols::draw(*p, QRectF(x, 0, 13, r.height()), "arrow.up.arrow.down", 13, white(0.9));
            x += 13 + 5;
        }
        p->setFont(uiFont(13, QFont::DemiBold));
        p->setPen(white(0.9));
        p->drawText(QRectF(x, 0, r.width() - x - 14, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        if (!isButton || !releasedOnItself(this, e)) return;
        env_.store.showCustomOrder();
    }

private:
    ViewEnvironment& env_;
};

// ---- PageGrid ----

GridDropArea::GridDropArea(PageGrid* page) : DropTargetItem(page->environment().store, page), page_(page) {
    setAcceptedMouseButtons(Qt::NoButton);  // clicks on empty cells are the page's
}

QRectF GridDropArea::boundingRect() const {
    return {QPointF(0, 0), page_->environment().layout.gridFrame().size()};
}

void GridDropArea::handleDrop(DropPhase phase, const DropInfo& info) {
    deliverDrop(PageDropDelegate{page_->environment().store, page_->pageIndex, page_->itemCount}, phase, info);
}

PageGrid::PageGrid(ViewEnvironment& env, QGraphicsItem* parent)
    : DropTargetItem(env.store, parent), env_(env), grid_(new GridDropArea(this)) {
    setAcceptedMouseButtons(Qt::LeftButton);
    relayoutPage();
}

void PageGrid::relayoutPage() {
    relayout();
    grid_->relayout();
    grid_->setPos(env_.layout.gridFrame().topLeft());
}

void PageGrid::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }
void PageGrid::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) env_.store.clearSelectionOrDismiss();
}

void PageGrid::handleDrop(DropPhase phase, const DropInfo& info) { deliverDrop(EndDragDelegate{env_.store}, phase, info); }

// ---- EdgeZone ----

EdgeZone::EdgeZone(ViewEnvironment& env, int d, QGraphicsItem* parent)
    : DropTargetItem(env.store, parent), delta(d), env_(env) {
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

void EdgeZone::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    // Next to invisible: the zone only has to be there for the drag.
    p->fillRect(boundingRect(), white(0.001));
}

void EdgeZone::handleDrop(DropPhase phase, const DropInfo& info) {
    deliverDrop(EdgeDropDelegate{env_.store, delta}, phase, info);
}

// ---- PagesView ----

PagesView::PagesView(ViewEnvironment& env, QGraphicsItem* parent)
    : QGraphicsObject(parent), env_(env), strip_(new Group(this)), pool_(std::make_unique<TilePool>(env, strip_)),
      emptyState_(new FavoritesEmptyState(env, this)), hint_(new BottomHint(env, this)),
      leftEdge_(new EdgeZone(env, -1, this)), rightEdge_(new EdgeZone(env, +1, this)) {
    setFlag(ItemHasNoContents);
    setFlag(ItemClipsChildrenToShape);
    emptyState_->setVisible(false);
    hint_->setVisible(false);
    hint_->setZValue(2);
    leftEdge_->setZValue(3);
    rightEdge_->setZValue(3);
}

PagesView::~PagesView() { pool_->clear(); }

bool PagesView::showsEmptyState() const { return emptyState_->isVisible(); }
QString PagesView::bottomHintText() const { return hint_->isVisible() ? hint_->text : QString(); }

void PagesView::sync(const StoreChanges& changes) {
    LauncherStore& store = env_.store;
    // A hover marks or unmarks a tile many times a second: only those tiles change.
    if (TilePool::onlyMarksChanged(changes)) {
        pool_->refreshMarks(changes);
        syncHint();
        return;
    }
    prepareGeometryChange();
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
                std::exchange(otherPagesLater_, false) ? std::optional<int>(store.page) : std::nullopt);
    pageKeys_.assign(pages.size(), {});
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const LaunchItem& item : pages[i]) pageKeys_[i].push_back(item.id());
    // The icons of the page in view are read and shaded on worker threads from
    // now on, while the window is made and shown; the rest on idle turns.
    if (static_cast<std::size_t>(store.page) < pageKeys_.size()) {
        const double dpr = pixelRatio();
        for (const std::string& key : pageKeys_[static_cast<std::size_t>(store.page)])
            if (TileBase* tile = pool_->tile(key)) tile->startIcon(dpr);
    }
    schedulePrefetch();

    // Only a change of page made inside an animation slides. A pass that leaves
    // the page as it is must not touch a slide on its way there.
    const double target = -store.page * width;
    if (target != stripTarget_ || changes.everything) {
        stripTarget_ = target;
        const double from = strip_->x();
        Animator::shared().animate(strip_, Channel::pageOffset, changes.curve({StoreField::page}),
                                   [this, from, target](double t) { strip_->setX(lerp(from, target, t)); });
    }
    syncEdgeZones();
    syncHint();
}

void PagesView::syncEdgeZones() {
    const bool shown = env_.store.dragging->has_value() && !emptyState_->isVisible();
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
    if (!store.selected->empty() && store.canSelect())
        hint_->set(QString::number(store.selected->size()) + QStringLiteral("個を選択中 ・ Escで解除"), false);
    else if (store.sortOrder != SortOrder::custom)
        hint_->set(QStringLiteral("ドラッグで並べ替える"), true);
    else
        hint_->set(QString(), false);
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
    const int current = env_.store.page;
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

// ---- PageDots ----

PageDots::PageDots(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PageDots::sync(int pageCount) {
    prepareGeometryChange();
    count_ = pageCount;
    page_ = env_.store.page;
    searching_ = env_.store.isSearching();
    update();
}

QPainterPath PageDots::shape() const {
    QPainterPath path;
    for (const QRectF& dot : env_.layout.dots(count_)) path.addRect(Layouter::dotHitRect(dot));
    return path;
}

void PageDots::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (searching_) return;  // transparent while searching, keeping its space
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    const auto dots = env_.layout.dots(count_);
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        p->setBrush(white(i == page_ ? 0.95 : 0.35));
        p->drawEllipse(dots[static_cast<std::size_t>(i)]);
    }
}

int PageDots::dotAt(QPointF pos) const {
    const auto dots = env_.layout.dots(count_);
    for (int i = 0; i < static_cast<int>(dots.size()); ++i)
        if (Layouter::dotHitRect(dots[static_cast<std::size_t>(i)]).contains(pos)) return i;
    return -1;
}

void PageDots::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (dotAt(e->pos()) >= 0) e->accept();
    else e->ignore();
}

void PageDots::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    const int i = dotAt(e->pos());
    if (i < 0 || searching_) return;  // while searching the dots take clicks and do nothing
    env_.store.showPage(i);
}
