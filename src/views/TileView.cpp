#include "views/TileView.h"

#include <QApplication>
#include <QCache>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "views/Animator.h"
#include "views/DragSource.h"
#include "views/Fonts.h"
#include "views/IconImages.h"
#include "views/Symbols.h"

namespace {
constexpr double blockRadius = 18;

double pixelRatio(QPainter* p) { return p->device() ? p->device()->devicePixelRatioF() : 1.0; }

// An icon over its soft shadow (black at 0.25, the icon's alpha blurred by
// `radius` pixels, 2 points down) in one pixmap, so that a frame draws one
// picture per icon. `pad` pixels of shadow surround the icon; the shadow's
// offset adds rows below. Cached per icon pixmap.
struct ShadowedIcon {
    QPixmap pixmap;
    int pad = 0;
    int iconEdge = 0;  // the icon's own pixels
};
// Picture caches are bounded in kB. The budget is what the tiles of three
// pages need (the one in view and its neighbours, made ahead), with an eighth
// to spare; it grows with the pictures on large or dense screens. Pages
// further away are made again when they come near.
qsizetype threePagesKB(qsizetype kb, int tilesPerPage) { return kb * tilesPerPage * 3 * 9 / 8; }
constexpr qsizetype startingBudgetKB = 1024;

template <typename Key, typename Value>
void insertWithinBudget(QCache<Key, Value>& cache, const Key& key, Value* value, qsizetype bytes, int tilesPerPage) {
    const qsizetype kb = std::max<qsizetype>(1, bytes / 1024);
    const qsizetype threePages = threePagesKB(kb, tilesPerPage);
    if (cache.maxCost() < threePages) cache.setMaxCost(threePages);
    cache.insert(key, value, kb);
}

// Any thread: the application icons are shaded on worker threads.
QImage shadowPicture(const QImage& icon, int radius, int drop) {
    const int pad = radius * 2;
    QImage alpha(icon.width() + 2 * pad, icon.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    {
        QPainter ap(&alpha);
        ap.drawImage(pad, pad, icon);
        ap.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ap.fillRect(alpha.rect(), Qt::black);
    }
    // Two box passes in each direction approximate a Gaussian of the radius.
    const int w = alpha.width(), h = alpha.height(), r = std::max(1, radius / 2);
    std::vector<int> a(static_cast<std::size_t>(w * h)), tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(y * w + x)] = qAlpha(line[x]);
    }
    auto pass = [&](std::vector<int>& src, std::vector<int>& dst, bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> int& {
                return horizontal ? src[static_cast<std::size_t>(l * w + i)] : src[static_cast<std::size_t>(i * w + l)];
            };
            int sum = 0;
            for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                const std::size_t o = horizontal ? static_cast<std::size_t>(l * w + i) : static_cast<std::size_t>(i * w + l);
                dst[o] = sum / (2 * r + 1);
                const int add = i + r + 1, drop = i - r;
                if (add < n) sum += at(add);
                if (drop >= 0) sum -= at(drop);
            }
        }
    };
    for (int k = 0; k < 2; ++k) {
        pass(a, tmp, true);
        pass(tmp, a, false);
    }
    QImage out(w, h + drop, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y + drop));
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, (a[static_cast<std::size_t>(y * w + x)] + 2) / 4);
    }
    {
        QPainter op(&out);
        op.drawImage(pad, pad, icon);
    }
    return out;
}

// A folder's picture over its shadow. Within a budget, the least recently
// drawn going first. The same pixmap may be shaded for two pixel ratios (a
// window moved between screens).
ShadowedIcon withShadow(const QPixmap& icon, int radius, int drop, int tilesPerPage) {
    static QCache<std::pair<qint64, int>, ShadowedIcon> cache(startingBudgetKB);
    const std::pair<qint64, int> key(icon.cacheKey(), radius * 1000 + drop);
    if (ShadowedIcon* cached = cache.object(key)) return *cached;
    ShadowedIcon result{QPixmap::fromImage(shadowPicture(icon.toImage(), radius, drop)), radius * 2, icon.width()};
    const QSize size = result.pixmap.size();
    insertWithinBudget(cache, key, new ShadowedIcon(result), qsizetype(size.width()) * size.height() * 4, tilesPerPage);
    return result;
}

IconImages::Dressing iconShadow(int radius, int drop) {
    return {radius * 1000 + drop, [radius, drop](const QImage& icon) { return shadowPicture(icon, radius, drop); }};
}

// The picture of an application's icon or of a folder, edgePoints across,
// over its shadow (black at 0.25, blur 4, 2 points down), at this pixel
// ratio. Nothing for a gap. Ahead: an application's picture is only started
// on a worker thread (nothing is returned; pending, when given, tells whether
// it is still under way); a folder's is made. Otherwise pending, when given,
// is set instead of waiting for a worker where IconImages::iconIfReady allows
// it (nothing is returned then).
std::optional<ShadowedIcon> shadowedIcon(const LaunchItem& item, double edgePoints, double dpr, int tilesPerPage,
                                         bool ahead = false, bool* pending = nullptr) {
    const int radius = static_cast<int>(std::lround(4 * dpr)), drop = static_cast<int>(std::lround(2 * dpr));
    if (item.isApp()) {
        // Only the shadowed picture is kept, with the application icons' own
        // checks that its file is unchanged; a budget of three pages of them.
        const int px = static_cast<int>(std::lround(edgePoints * dpr));
        if (px <= 0) return std::nullopt;
        const int pad = radius * 2;
        const qsizetype kb = std::max<qsizetype>(1, qsizetype(px + 2 * pad) * (px + 2 * pad + drop) * 4 / 1024);
        IconImages::shared().keepAtLeast(static_cast<std::size_t>(threePagesKB(kb, tilesPerPage)) * 1024);
        const IconImages::Dressing shadow = iconShadow(radius, drop);
        if (ahead) {
            const bool underWay = IconImages::shared().prefetch(item.appPath(), px, &shadow);
            if (pending) *pending = underWay;
            return std::nullopt;
        }
        const QPixmap pm = pending ? IconImages::shared().iconIfReady(item.appPath(), px, &shadow, *pending)
                                   : IconImages::shared().icon(item.appPath(), px, &shadow);
        if (pm.isNull()) return std::nullopt;
        return ShadowedIcon{pm, pad, px};
    }
    if (!item.isFolder()) return std::nullopt;
    const QPixmap pm = FolderIcon{item.folderValue(), edgePoints}.picture(dpr);
    if (pm.isNull()) return std::nullopt;
    return withShadow(pm, radius, drop, tilesPerPage);
}

// Text with the label's soft shadow: black at the given opacity, 1 point down.
void drawShadowedText(QPainter* p, const QRectF& rect, const QString& text, int flags, const QColor& colour,
                      double shadowOpacity) {
    p->setPen(black(shadowOpacity * 0.5));
    for (QPointF d : {QPointF(-0.5, 1), QPointF(0.5, 1), QPointF(0, 1.5), QPointF(0, 0.5)})
        p->drawText(rect.translated(d), flags, text);
    p->setPen(colour);
    p->drawText(rect, flags, text);
}

// A tile's picture is smoothed only when it is drawn off its own size (a
// fractional pixel ratio leaves an icon a pixel off): Qt's smooth path costs
// about ten times a plain blit, even at a scale of 1. The launcher's zoom in
// and out (0.18 s) is drawn without it, so that its first frame is quick.
void smoothOnlyWhenScaled(QPainter* p, double pictureScale = 1) {
    p->setRenderHint(QPainter::SmoothPixmapTransform, pictureScale != 1);
}

int tilesPerPage(const GridMetrics& m) { return std::max(1, m.pageSize()); }

// The label with its shadow, and the genre line under it, drawn once into a
// pixmap: text is the costly part of a frame. Kept while they are in use,
// within a budget, the least recently drawn going first.
constexpr int labelMargin = 2;  // room for the shadow around the label's rectangle
QCache<QString, QPixmap>& labelPictures() {
    static QCache<QString, QPixmap> cache(startingBudgetKB);  // in kB
    return cache;
}
}  // namespace

// labelWidth() has to run before shownTitle_ is read, since measuring is what fills it; asking for
// the label rectangle sees to that. The picture is returned by value, so it stays valid whatever
// the cache later does with its own copy.
QPixmap TileView::labelPicture(double dpr) const {
    const GridMetrics& m = env_.layout.metrics();
    const QRectF label = env_.layout.labelRect(labelWidth());
    const QRectF area = labelArea();
    // The key is rebuilt after it was cleared or for another pixel ratio, not on each paint. Tiles
    // that agree in texts, measures and ratio share a picture; the 0x1f after a text keeps "a"
    // with "bc" apart from "ab" with "c".
    if (labelKey_.isEmpty() || labelKeyRatio_ != dpr) {
        labelKey_ = shownTitle_ + QChar(0x1f) + genre_ + QChar(0x1f) + QString::number(m.labelSize) + ',' +
                    QString::number(m.cellWidth) + ',' + QString::number(label.left()) + ',' +
                    QString::number(label.top()) + ',' + QString::number(label.width()) + ',' +
                    QString::number(area.width()) + ',' + QString::number(dpr);
        labelKeyRatio_ = dpr;
    }
    const QString& key = labelKey_;
    if (QPixmap* cached = labelPictures().object(key)) return *cached;

    QPixmap picture(QSize(static_cast<int>(std::ceil(area.width() * dpr)), static_cast<int>(std::ceil(area.height() * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(-area.topLeft());
    p.setFont(uiFont(m.labelSize, QFont::Medium));
    drawShadowedText(&p, label, shownTitle_, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, Qt::white, 0.5);
    if (!genre_.isEmpty()) {
        p.setFont(uiFont(std::max(m.labelSize - 3, 9.0), QFont::Normal));
        p.setPen(white(0.55));
        p.drawText(genreRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, genre_);
    }
    p.end();
    insertWithinBudget(labelPictures(), key, new QPixmap(picture), qsizetype(picture.width()) * picture.height() * 4,
                       tilesPerPage(m));
    return picture;
}

QRectF TileView::genreRect() const {
    const GridMetrics& m = env_.layout.metrics();
    return {0, env_.layout.labelRect(labelWidth()).top() + 1.35 * m.labelSize, m.cellWidth, m.labelLineHeight()};
}

QRectF TileView::labelArea() const {
    QRectF area = env_.layout.labelRect(labelWidth());
    if (!genre_.isEmpty()) {
        // The genre line is centred on the cell and may run past it.
        const QRectF g = genreRect();
        // With a cell 120 wide and a genre text of 150, the centre at 60 gives a span from -15 to
        // 135; a shorter text keeps the cell's width.
        const double w = std::max(g.width(), genreWidth_);
        area = area.united(QRectF(g.center().x() - w / 2, g.top(), w, g.height()));
    }
    return area.adjusted(-labelMargin, -labelMargin, labelMargin, labelMargin);
}

// ---- DropTargetLayer ----

DropTargetLayer::DropTargetLayer(TileBase* tile) : DropTargetItem(tile->environment().store, tile), tile_(tile) {
    setFlag(ItemStacksBehindParent);
    setAcceptedMouseButtons(Qt::NoButton);
    sync();
}

QRectF DropTargetLayer::boundingRect() const { return tile_->environment().layout.cellRect(); }

void DropTargetLayer::sync() {
    const auto kind = tile_->context().kind;
    setAcceptDrops(!tile_->isLeaving() && kind != TileContext::Kind::flat && kind != TileContext::Kind::search);
}

void DropTargetLayer::handleDrop(DropPhase phase, const DropInfo& info) {
    deliverDrop(TileDropDelegate{tile_->item(), tile_->context(), tile_->environment().store}, phase, info);
}

// ---- TileBase ----

TileBase::TileBase(ViewEnvironment& env, const LaunchItem& item, const TileContext& context)
    : env_(env), state_{item, context, false}, key_(item.id()) {
    setAcceptedMouseButtons(Qt::LeftButton);
    dropLayer_ = new DropTargetLayer(this);
}

void TileBase::fadeIn(const std::optional<Animation>& curve) {
    fadeOpacity_ = 0;
    applyOpacity();
    Animator::shared().animate(this, Channel::appear, curve, [this](double t) {
        fadeOpacity_ = std::clamp(t, 0.0, 1.0);
        applyOpacity();
    });
}

void TileBase::leave(const std::optional<Animation>& curve) {
    leaving_ = true;
    setEnabled(false);
    setAcceptedMouseButtons(Qt::NoButton);
    dropLayer_->sync();
    const double from = fadeOpacity_;
    Animator::shared().animate(this, Channel::appear, curve, [this, from](double t) {
        fadeOpacity_ = lerp(from, 0, std::clamp(t, 0.0, 1.0));
        applyOpacity();
        if (t >= 1) deleteLater();
    });
}

QRectF TileBase::boundingRect() const {
    const GridMetrics& m = env_.layout.metrics();
    // The badge may overhang the block; the cell is large enough for it.
    return {-8, -8, m.cellWidth + 16, m.cellHeight + 16};
}

void TileBase::refreshDragOpacity(const StoreChanges& changes) {
    const auto& group = *env_.store.dragGroup;
    const double target = std::find(group.begin(), group.end(), key_) != group.end() ? 0.2 : 1.0;
    const auto known = targets_.try_emplace(Channel::opacity, dragOpacity_).first;
    if (known->second == target) return;
    known->second = target;
    const double from = dragOpacity_;
    Animator::shared().animate(this, Channel::opacity, changes.curve({StoreField::dragGroup}), [this, from, target](double t) {
        dragOpacity_ = lerp(from, target, t);
        applyOpacity();
    });
}

void TileBase::animateTo(double& value, double target, Channel channel, const StoreChanges& changes,
                         StoreField field) {
    // A pass that leaves the target as it is must not touch an animation on its way there.
    const auto known = targets_.try_emplace(channel, value).first;
    if (known->second == target) return;
    known->second = target;
    const double from = value;
    Animator::shared().animate(this, channel, changes.curve({field}), [this, &value, from, target](double t) {
        value = lerp(from, target, t);
        update();
    });
}

// ---- TileView ----

TileView::TileView(ViewEnvironment& env, const LaunchItem& item, const TileContext& context)
    : TileBase(env, item, context) {}

void TileView::refresh(const TileState& s, const StoreChanges& changes) {
    LauncherStore& store = env_.store;
    const GridMetrics& m = env_.layout.metrics();
    // Compared before state_ is overwritten, as the old context is gone after that.
    const bool newContext = !(s.context == state_.context);
    state_ = s;
    if (newContext) dropLayer_->sync();
    // Measuring text is the costly part of a refresh: only for a new title or
    // new measures (the label's size and room come from the metrics alone).
    // It is measured when first needed: a start makes every tile, but draws
    // (or makes ready) only those of the pages in view and beside it.
    QString title = QString::fromStdString(store.title(s.item));
    if (title != title_ || !measuredFor_ || m != *measuredFor_) {
        // The scene has to hear of this before the shape changes: block() follows the label width,
        // which is measured afresh from here on.
        prepareGeometryChange();
        title_ = std::move(title);
        measuredFor_ = m;
        labelMeasured_ = false;
        labelKey_.clear();
    }
    QString genre;
    if (s.item.isApp() && s.context.kind == TileContext::Kind::flat && store.sortOrder == SortOrder::genre) {
        auto it = store.apps->find(s.item.appPath());
        genre = it != store.apps->end() && it->second.category ? QString::fromStdString(*it->second.category)
                                                               : QStringLiteral("ジャンルなし");
    }
    if (genre != genre_ || changes.everything) {
        genre_ = std::move(genre);
        genreWidth_ = genre_.isEmpty()
                          ? 0
                          : QFontMetricsF(uiFont(std::max(m.labelSize - 3, 9.0), QFont::Normal)).horizontalAdvance(genre_);
        labelKey_.clear();
    }
    badge_ = s.item.isApp() && store.showFavoriteBadge && store.favoriteSet.contains(s.item.appPath());

    // Both values run between 0 and 1, and paint() derives opacities and the icon's scale from
    // them. A gap stays at 0 for merging even when its key is the merge target.
    animateTo(selectedT_, store.selected->contains(key_) ? 1 : 0, Channel::selection, changes, StoreField::selected);
    animateTo(mergeT_, store.mergeTarget == std::optional<std::string>(key_) && !s.item.isGap() ? 1 : 0,
              Channel::merge, changes, StoreField::mergeTarget);
    refreshDragOpacity(changes);
    update();
}

// Const because paint() and shape() reach it, so the results live in mutable fields. Several title
// changes between two draws cost one measurement.
void TileView::measureLabel() const {
    if (labelMeasured_) return;
    labelMeasured_ = true;
    const QFontMetricsF fm(uiFont(env_.layout.metrics().labelSize, QFont::Medium));
    const double advance = fm.horizontalAdvance(title_);
    labelWidth_ = env_.layout.labelWidth(advance);
    // A title that fits is its own elided text: most titles are measured once, not twice.
    const double room = env_.layout.labelRect(labelWidth_).width() + 0.5;
    // The half unit in room absorbs rounding: with a label 80 wide, a title of 80.4 is shown
    // whole, while one of 81 loses its middle.
    shownTitle_ = advance <= room ? title_ : fm.elidedText(title_, Qt::ElideMiddle, room);
}

double TileView::labelWidth() const {
    measureLabel();
    return labelWidth_;
}

QRectF TileView::block() const { return env_.layout.tileBlock(labelWidth()); }
QRectF TileView::iconRect() const { return env_.layout.iconRect(); }

QPainterPath TileView::shape() const {
    QPainterPath path;
    path.addRoundedRect(block(), blockRadius, blockRadius);
    return path;
}

void TileView::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const GridMetrics& m = env_.layout.metrics();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF b = block();

    // Keyboard highlight or selection fill, then the selection outline.
    const double fill = state_.highlighted ? 0.2 : 0.22 * selectedT_;
    // The keyboard highlight replaces the selection fill rather than adding to it. Half-way
    // through selecting, at 0.5, the fill is 0.11 and the outline 0.475.
    if (fill > 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(white(fill));
        p->drawRoundedRect(b, blockRadius, blockRadius);
    }
    if (selectedT_ > 0) {
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(selectionColour(0.95 * selectedT_), 2));
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the stroke inside the
        // block.
        p->drawRoundedRect(b.adjusted(1, 1, -1, -1), blockRadius - 1, blockRadius - 1);
    }

    const QRectF icon = iconRect();
    // Merge highlight behind the icon; the icon sinks (application) or swells (folder).
    QRectF content = icon;
    // For an icon size of 100 the square is 112 wide. content takes it over, so the badge sits on
    // the square's corner instead of the icon's.
    if (mergeT_ > 0 && state_.item.isApp()) {
        const double edge = 1.12 * m.iconSize;
        const QRectF hl(icon.center().x() - edge / 2, icon.center().y() - edge / 2, edge, edge);
        p->setPen(Qt::NoPen);
        p->setBrush(white(0.28 * mergeT_));
        p->drawRoundedRect(hl, 0.24 * m.iconSize, 0.24 * m.iconSize);
        content = hl;
    }
    const double scale = state_.item.isApp() ? lerp(1.0, 0.86, mergeT_) : lerp(1.0, 1.12, mergeT_);
    p->save();
    // Moving the centre to the origin makes the icon scale about its middle; the save and restore
    // keep the badge and label at full size.
    if (scale != 1) {
        p->translate(icon.center());
        p->scale(scale, scale);
        p->translate(-icon.center());
    }
    smoothOnlyWhenScaled(p);
    paintIcon(p, icon);
    p->restore();

    if (badge_) {
        // The glyph has a floor of 10: an icon size of 64 gives 8.32, so 10 is used, in a circle
        // of 18 that sticks out 4 past the top and right edges.
        const double glyph = std::max(m.iconSize * 0.13, 10.0);
        const double d = glyph + 8;
        const QRectF circle(content.right() + 4 - d, content.top() - 4, d, d);
        p->setPen(Qt::NoPen);
        p->setBrush(black(0.45));
        p->drawEllipse(circle);
        symbols::draw(*p, circle, "star.fill", glyph, QColor(255, 204, 0));
    }

    // Label: medium weight, middle truncation, soft shadow; and the genre line.
    const QRectF area = labelArea();
    const QPixmap label = labelPicture(pixelRatio(p));
    smoothOnlyWhenScaled(p);
    p->drawPixmap(QRectF(area.topLeft(), QSizeF(label.size()) / label.devicePixelRatio()), label, QRectF(label.rect()));
}

// Fills the icon and label caches ahead of painting. True means the icon is still being made; the
// label is ready either way.
bool TileView::prepare(double dpr) {
    bool underWay = false;
    shadowedIcon(state_.item, iconRect().width(), dpr, tilesPerPage(env_.layout.metrics()), true, &underWay);
    labelPicture(dpr);
    return underWay;
}

void TileView::startIcon(double dpr) {
    if (state_.item.isApp())
        shadowedIcon(state_.item, iconRect().width(), dpr, tilesPerPage(env_.layout.metrics()), true);
}

void TileView::paintIcon(QPainter* p, const QRectF& rect) {
    const double dpr = pixelRatio(p);
    bool pending = false;
    const auto shadowed = shadowedIcon(state_.item, rect.width(), dpr, tilesPerPage(env_.layout.metrics()), false, &pending);
    // The tile is the timer's context, so the repaint is dropped if the tile is deleted within the
    // 16 milliseconds.
    if (pending) {
        // Still being made on a worker after a start: drawn by a later frame
        // (the fade's own, or this one a frame later).
        QTimer::singleShot(16, this, [this] { update(); });
        return;
    }
    if (!shadowed) return;
    // pad and iconEdge are in device pixels. At ratio 2, an edge of 128 and a pad of 16 in a
    // rectangle 64 wide give pad 8 and scale 1: drawing starts 8 left of and above the rectangle,
    // and the icon itself fills it.
    const double pad = shadowed->pad / dpr, scale = rect.width() / (shadowed->iconEdge / dpr);
    smoothOnlyWhenScaled(p, scale);
    const QSizeF size = QSizeF(shadowed->pixmap.size()) / dpr * scale;
    p->drawPixmap(QRectF(rect.topLeft() - QPointF(pad, pad) * scale, size), shadowed->pixmap,
                  QRectF(shadowed->pixmap.rect()));
}

// Accepting makes the tile the mouse grabber, so the moves and the release come here; ignoring
// lets the press go on to an item beneath.
void TileView::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (!shape().contains(e->pos())) {
        e->ignore();
        return;
    }
    dragStarted_ = false;
    e->accept();
}

void TileView::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (dragStarted_ || !(e->buttons() & Qt::LeftButton) || !env_.drags) return;
    const QPoint moved = e->screenPos() - e->buttonDownScreenPos(Qt::LeftButton);
    // Manhattan length adds both axes: with a start distance of 10, a move of 4 and 5 can still be
    // a click, while 6 and 4 starts a drag.
    if (moved.manhattanLength() < QApplication::startDragDistance()) return;
    const DragSourceModifier source{state_.item, state_.context, env_.store};
    if (!source.canDrag()) return;
    dragStarted_ = true;
    // The picture under the pointer is the icon, held where it was pressed.
    const QRectF icon = iconRect();
    const double dpr = e->widget() ? e->widget()->devicePixelRatioF() : 1.0;
    const QPointF grip = e->buttonDownPos(Qt::LeftButton) - icon.topLeft();
    // A press on the label or beside the icon is pulled to the icon's nearest point, so the
    // pointer stays on the picture: an x of -5 becomes 0.
    const QPoint hotSpot(static_cast<int>(std::clamp(grip.x(), 0.0, icon.width())),
                         static_cast<int>(std::clamp(grip.y(), 0.0, icon.height())));
    const std::size_t count = env_.store.dragGroupFor(key_).size();
    const QPixmap image = dragImage(state_.item, icon.width(), dpr, count);
    env_.drags->start(source, image, hotSpot, e->widget(), scene());
    // Nothing of this tile is touched after this: the drag may take it away.
}

// The grabber gets the release wherever the pointer is by then, so both the position and the
// topmost item are checked before it counts as a click.
void TileView::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (dragStarted_) {
        dragStarted_ = false;
        return;
    }
    if (!shape().contains(e->pos()) || !releasedOnItself(this, e)) return;
    clickTile(env_.store, state_.item, state_.context, modifierBits(e->modifiers()));
}

// Outside the block the request passes to whatever lies beneath; inside it, a tile without menu
// entries swallows it.
void TileView::contextMenuEvent(QGraphicsSceneContextMenuEvent* e) {
    if (!shape().contains(e->pos())) {
        e->ignore();
        return;
    }
    auto entries = tileMenu(env_.store, state_.item, state_.context);
    if (entries.empty()) return;
    env_.popUp(entries, e->screenPos());
}

// ---- GapTile ----

GapTile::GapTile(ViewEnvironment& env, const LaunchItem& item, const TileContext& context)
    : TileBase(env, item, context) {}

void GapTile::refresh(const TileState& s, const StoreChanges& changes) {
    const bool newContext = !(s.context == state_.context);
    state_ = s;
    if (newContext) dropLayer_->sync();
    animateTo(outline_, env_.store.dragging->has_value() ? 1 : 0, Channel::outline, changes, StoreField::dragging);
    animateTo(hoverT_, env_.store.gapHover == std::optional<std::string>(key_) ? 1 : 0, Channel::gapHover, changes,
              StoreField::gapHover);
    refreshDragOpacity(changes);
    update();
}

void GapTile::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    if (outline_ <= 0) return;
    const GridMetrics& m = env_.layout.metrics();
    p->setRenderHint(QPainter::Antialiasing);
    p->setOpacity(p->opacity() * outline_);
    const double width = lerp(1, 2, hoverT_);
    // The border lies inside the shape's edge.
    const QRectF shape = QRectF(0, 0, m.cellWidth, m.cellHeight).adjusted(10, 10, -10, -10);
    const QRectF inner = shape.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (hoverT_ > 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(white(0.14 * hoverT_));
        p->drawRoundedRect(shape, blockRadius, blockRadius);
    }
    QPen pen(white(lerp(0.16, 0.7, hoverT_)), width);
    pen.setDashPattern({5 / width, 5 / width});
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(inner, blockRadius - width / 2, blockRadius - width / 2);
}

QPainterPath GapTile::shape() const {
    QPainterPath path;
    path.addRect(env_.layout.cellRect());
    return path;
}

void GapTile::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void GapTile::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) clickGapTile(env_.store);
}

void GapTile::contextMenuEvent(QGraphicsSceneContextMenuEvent* e) { env_.popUp(gapMenu(env_.store, key_), e->screenPos()); }

// ---- FolderIcon ----

int FolderIcon::miniIconPixels(double dpr) const {
    return std::max(1, static_cast<int>(std::lround(0.86 * (0.76 * size / 3) * dpr)));
}

QPixmap FolderIcon::picture(double dpr) const {
    // Kept per size and first nine applications, so that its shadow is made once too.
    static QCache<QString, QPixmap> cache(8 * 1024);  // in kB
    const int px = std::max(1, static_cast<int>(std::lround(size * dpr)));
    QString key = QString::number(px) + ',' + QString::number(dpr);
    for (std::size_t i = 0; i < folder.apps.size() && i < 9; ++i) key += QChar('\n') + QString::fromStdString(folder.apps[i]);
    if (QPixmap* cached = cache.object(key)) return *cached;
    QPixmap picture(px, px);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(px / size, px / size);
    paint(p, QPointF(0, 0), dpr);
    p.end();
    cache.insert(key, new QPixmap(picture), std::max<qsizetype>(1, qsizetype(px) * px * 4 / 1024));
    return picture;
}

void FolderIcon::paint(QPainter& p, const QPointF& topLeft, double dpr) const {
    const QRectF square(topLeft, QSizeF(size, size));
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // the mini icons' cells are not whole pixels
    p.setPen(QPen(white(0.25), 0.5));
    p.setBrush(white(0.24));
    p.drawRoundedRect(square, 0.23 * size, 0.23 * size);
    const double inner = 0.76 * size;
    const double c = inner / 3;
    const QPointF origin = square.center() - QPointF(inner / 2, inner / 2);
    const double edge = 0.86 * c;
    const int px = miniIconPixels(dpr);
    for (std::size_t i = 0; i < folder.apps.size() && i < 9; ++i) {
        const QPointF cellOrigin = origin + QPointF(static_cast<double>(i % 3) * c, static_cast<double>(i / 3) * c);
        const QRectF r(cellOrigin.x() + (c - edge) / 2, cellOrigin.y() + (c - edge) / 2, edge, edge);
        QPixmap pm = IconImages::shared().icon(folder.apps[i], px);
        p.drawPixmap(r, pm, pm.rect());
    }
}

// ---- TilePool ----

TilePool::~TilePool() { clear(); }

void TilePool::clear() {
    for (auto& [key, tile] : tiles_) delete tile;
    tiles_.clear();
    groups_.clear();
    marked_.clear();
}

TileBase* TilePool::tile(const std::string& key) const {
    auto it = tiles_.find(key);
    return it == tiles_.end() ? nullptr : it->second;
}

bool TilePool::onlyMarksChanged(const StoreChanges& changes) {
    if (changes.everything || changes.fields.empty()) return false;
    for (const auto& [field, curve] : changes.fields)
        if (field != StoreField::mergeTarget && field != StoreField::gapHover && field != StoreField::dragGroup &&
            field != StoreField::selected)
            return false;
    return true;
}

std::set<std::string> TilePool::markedKeys() const {
    const LauncherStore& store = env_.store;
    std::set<std::string> keys(store.selected->begin(), store.selected->end());
    keys.insert(store.dragGroup->begin(), store.dragGroup->end());
    if (*store.mergeTarget) keys.insert(**store.mergeTarget);
    if (*store.gapHover) keys.insert(**store.gapHover);
    return keys;
}

void TilePool::refreshMarks(const StoreChanges& changes) {
    std::set<std::string> now = markedKeys();
    std::set<std::string> touched = now;
    touched.insert(marked_.begin(), marked_.end());
    for (const std::string& key : touched)
        if (TileBase* t = tile(key)) t->refresh(t->state(), changes);
    marked_ = std::move(now);
}

TileBase* TilePool::make(const TileState& state) {
    TileBase* tile = state.item.isGap() ? static_cast<TileBase*>(new GapTile(env_, state.item, state.context))
                                        : new TileView(env_, state.item, state.context);
    tile->setParentItem(parent_);
    return tile;
}

void TilePool::sync(const std::vector<Placement>& placements, const StoreChanges& changes,
                    const std::optional<Animation>& moveCurve, std::optional<int> makeOnlyGroup) {
    std::map<std::string, TileBase*> next;
    std::map<std::string, int> nextGroups;
    leftOver_.clear();
    for (const Placement& pl : placements) {
        const std::string key = pl.state.item.id();
        if (next.contains(key)) continue;  // a key is shown once
        TileBase* tile = nullptr;
        bool fresh = false;
        if (auto it = tiles_.find(key); it != tiles_.end()) {
            tile = it->second;
            // The kind behind a key never changes, but a folder item's contents do.
            tiles_.erase(it);
        } else if (makeOnlyGroup && pl.group != *makeOnlyGroup) {
            leftOver_.push_back(pl);
            continue;
        } else {
            tile = make(pl.state);
            fresh = true;
        }
        tile->refresh(pl.state, changes);
        const bool changedGroup = !fresh && groups_[key] != pl.group;
        if (fresh || changedGroup || !moveCurve) {
            Animator::shared().cancel(tile, Channel::position);
            tile->setPos(pl.position);
            // Appears in its new place instead of flying across pages.
            if (moveCurve && (changedGroup || fresh)) tile->fadeIn(moveCurve);
        } else if (tile->pos() != pl.position) {
            const QPointF from = tile->pos(), to = pl.position;
            Animator::shared().animate(tile, Channel::position, moveCurve,
                                       [tile, from, to](double t) { tile->setPos(from + (to - from) * t); });
        }
        next.emplace(key, tile);
        nextGroups.emplace(key, pl.group);
    }
    // Gone from the grid: faded out along the change's curve, or at once.
    for (auto& [key, tile] : tiles_) {
        if (moveCurve)
            tile->leave(moveCurve);
        else
            delete tile;
    }
    tiles_ = std::move(next);
    groups_ = std::move(nextGroups);
    marked_ = markedKeys();
    std::reverse(leftOver_.begin(), leftOver_.end());
}

bool TilePool::makeLeftOver(qint64 budgetNs) {
    if (leftOver_.empty()) return false;
    QElapsedTimer clock;
    clock.start();
    while (!leftOver_.empty() && clock.nsecsElapsed() < budgetNs) {
        const Placement pl = std::move(leftOver_.back());
        leftOver_.pop_back();
        const std::string key = pl.state.item.id();
        if (tiles_.contains(key)) continue;
        TileBase* tile = make(pl.state);
        // Made where it stands and as it is: nothing to animate.
        tile->refresh(pl.state, StoreChanges{});
        tile->setPos(pl.position);
        tiles_.emplace(key, tile);
        groups_.emplace(key, pl.group);
    }
    if (!leftOver_.empty()) return true;
    marked_ = markedKeys();
    return false;
}
