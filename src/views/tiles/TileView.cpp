/*
 * Draws one application or folder tile and handles its mouse events. refresh() takes the store's
 * answers into fields and drops what they outdate; paint() works from those fields. The title is
 * measured only when something first asks for the label's width, and title and genre line are then
 * painted into one picture, kept in a cache under a key of their text and measures. prepare()
 * makes icon and label ahead of painting. A press clears dragStarted_, a long enough move sets it,
 * and a release counts as a click only while it is unset.
 */
#include "views/tiles/TileView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include "views/DragSource.h"
#include "views/Fonts.h"
#include "views/icons/IconImages.h"
#include "views/Symbols.h"
#include "views/icons/TilePictures.h"
#include "views/Colours.h"
#include "views/Painting.h"
#include "views/ItemEvents.h"
#include "formats/base/Text.h"

using namespace tile_pictures;

QPixmap TileView::labelPicture(double dpr) const {
    const GridMetrics& m = env_.layout.metrics();
    // Asking for labelWidth() measures the title if need be, so shownTitle_ is up to date before
    // it goes into the key.
    const QRectF label = env_.layout.labelRect(labelWidth());
    const QRectF area = labelArea();
    // The key is kept between frames and built again only after refresh() emptied it or when the
    // pixel ratio differs.
    if (labelKey_.isEmpty() || labelKeyRatio_ != dpr) {
        // The 0x1f separators keep title and genre apart: "ab" with "c" must not share a key with
        // "a" and "bc".
        labelKey_ = shownTitle_ + QChar(0x1f) + genre_ + QChar(0x1f) + QString::number(m.labelSize) + ',' +
                    QString::number(m.cellWidth) + ',' + QString::number(label.left()) + ',' +
                    QString::number(label.top()) + ',' + QString::number(label.width()) + ',' +
                    QString::number(area.width()) + ',' + QString::number(dpr);
        labelKeyRatio_ = dpr;
    }
    const QString& key = labelKey_;
    // Handed out as a copy, since the cache owns its pictures and may delete this one at a later
    // insert.
    if (QPixmap* cached = labelPictures().object(key)) return *cached;

    // Rounded up to whole device pixels so no edge is cut: 100.5 wide at a ratio of 1.5 is 150.75,
    // so 151 pixels.
    QPixmap picture(QSize(static_cast<int>(std::ceil(area.width() * dpr)), static_cast<int>(std::ceil(area.height() * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Moves the area's corner to the picture's origin, so the text below is placed in tile
    // coordinates.
    p.translate(-area.topLeft());
    p.setFont(uiFont(m.labelSize, QFont::Medium));
    drawShadowedText(&p, label, shownTitle_, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, Qt::white, 0.5);
    if (!genre_.isEmpty()) {
        // Must stay the font refresh() measures genreWidth_ with, or labelArea() reserves the
        // wrong width. A label size of 13 gives 10; 11 gives 9, the floor.
        p.setFont(uiFont(std::max(m.labelSize - 3, 9.0), QFont::Normal));
        p.setPen(white(0.55));
        p.drawText(genreRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, genre_);
    }
    p.end();
    QCache<QString, QPixmap>& labels = labelPictures();
    // Each picture costs 1, so the limit is a number of pictures, set anew from the current page
    // size.
    labels.setMaxCost(threePagesOfLabels(tilesPerPage(m)));
    labels.insert(key, new QPixmap(picture), 1);
    return picture;
}

QRectF TileView::genreRect() const {
    return env_.layout.genreLineRect();
}

QRectF TileView::labelArea() const {
    QRectF area = env_.layout.labelRect(labelWidth());
    if (!genre_.isEmpty()) {
        // The genre line is centred on the cell and may run past it.
        const QRectF g = genreRect();
        const double w = std::max(g.width(), genreWidth_);
        // With the line centred at 60 and a genre 140 wide, the area reaches from -10 to 130 even
        // if the cell's line is only 100 wide.
        area = area.united(QRectF(g.center().x() - w / 2, g.top(), w, g.height()));
    }
    return area.adjusted(-labelMargin, -labelMargin, labelMargin, labelMargin);
}

// ---- TileView ----

TileView::TileView(ViewEnvironment& env, const LaunchItem& item, const TileContext& context)
    : TileBase(env, item, context) {}

void TileView::refresh(const TileState& s, const StoreChanges& changes) {
    LauncherStore& store = env_.store;
    const GridMetrics& m = env_.layout.metrics();
    // Compared before state_ is overwritten; afterwards the two would be equal.
    const bool newContext = !(s.context == state_.context);
    state_ = s;
    if (newContext) dropLayer_->sync();
    // Measuring text is the costly part of a refresh: only for a new title or
    // new measures (the label's size and room come from the metrics alone).
    // It is measured when first needed: a start makes every tile, but draws
    // (or makes ready) only those of the pages in view and beside it.
    QString title = QString::fromStdString(store.title(s.item));
    // The empty measuredFor_ lets the first refresh through even when the title is empty, like the
    // initial title_, and guards the dereference after it.
    if (title != title_ || !measuredFor_ || m != *measuredFor_) {
        // Qt has to be told before the geometry changes: block() and shape() follow the label's
        // width.
        prepareGeometryChange();
        title_ = std::move(title);
        measuredFor_ = m;
        labelMeasured_ = false;
        labelKey_.clear();
    }
    QString genre;
    if (s.item.isApp() && s.context.kind == TileContext::Kind::flat && store.sortOrder() == SortOrder::genre) {
        auto it = store.apps().find(s.item.appPath());
        // An application that is unknown or has no category gets a text of its own, because an
        // empty genre_ would drop the line.
        genre = it != store.apps().end() && it->second.category ? QString::fromStdString(*it->second.category)
                                                               : QString::fromStdString(text::localized("ジャンルなし"));
    }
    if (genre != genre_ || changes.everything) {
        genre_ = std::move(genre);
        genreWidth_ = genre_.isEmpty()
                          ? 0
                          : QFontMetricsF(uiFont(std::max(m.labelSize - 3, 9.0), QFont::Normal)).horizontalAdvance(genre_);
        labelKey_.clear();
    }
    badge_ = s.item.isApp() && store.showFavoriteBadge() && store.isFavorite(s.item.appPath());

    animateTo(selectedT_, store.selected().contains(key_) ? 1 : 0, Channel::selection, changes, StoreField::selected);
    // A gap never shows as a merge target, even when its key matches.
    animateTo(mergeT_, store.mergeTarget() == std::optional<std::string>(key_) && !s.item.isGap() ? 1 : 0,
              Channel::merge, changes, StoreField::mergeTarget);
    refreshDragOpacity(changes);
    update();
}

void TileView::measureLabel() const {
    if (labelMeasured_) return;
    labelMeasured_ = true;
    const QFontMetricsF fm(uiFont(env_.layout.metrics().labelSize, QFont::Medium));
    const double advance = fm.horizontalAdvance(title_);
    labelWidth_ = env_.layout.labelWidth(advance);
    // A title that fits is its own elided text: most titles are measured once, not twice.
    const double room = env_.layout.labelRect(labelWidth_).width() + 0.5;
    // The extra half unit absorbs rounding: in a label 100 wide, a title of 100.3 stays whole and
    // one of 101 is shortened.
    shownTitle_ = advance <= room ? title_ : fm.elidedText(title_, Qt::ElideMiddle, room);
}

double TileView::labelWidth() const {
    measureLabel();
    return labelWidth_;
}

QRectF TileView::block() const { return env_.layout.tileBlock(labelWidth()); }
QRectF TileView::iconRect() const { return env_.layout.iconRect(); }

// The press, release and menu handlers test against this same outline, so the corners outside the
// rounding don't react.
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
    // The highlight replaces the selection's fill instead of adding to it: a highlighted, fully
    // selected tile is filled at 0.2, not 0.42, and its outline still tells it is selected.
    if (fill > 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(white(fill));
        p->drawRoundedRect(b, blockRadius, blockRadius);
    }
    if (env_.keyFocus.ringsTile(key_)) focusRing(p, b, blockRadius);
    if (selectedT_ > 0) {
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(selectionColour(0.95 * selectedT_), 2));
        // A pen 2 wide is centred on its path, so insetting by 1 keeps the whole stroke inside the
        // block; the smaller radius keeps the corners parallel.
        p->drawRoundedRect(b.adjusted(1, 1, -1, -1), blockRadius - 1, blockRadius - 1);
    }

    const QRectF icon = iconRect();
    // Merge highlight behind the icon; the icon sinks (application) or swells (folder).
    QRectF content = icon;
    if (mergeT_ > 0 && state_.item.isApp()) {
        const double edge = 1.12 * m.iconSize;
        const QRectF hl(icon.center().x() - edge / 2, icon.center().y() - edge / 2, edge, edge);
        p->setPen(Qt::NoPen);
        p->setBrush(white(0.28 * mergeT_));
        p->drawRoundedRect(hl, 0.24 * m.iconSize, 0.24 * m.iconSize);
        // The badge then sits at the corner of the highlight, not of the icon.
        content = hl;
    }
    // Halfway through, an application is at 0.93 and a folder at 1.06.
    const double scale = state_.item.isApp() ? lerp(1.0, 0.86, mergeT_) : lerp(1.0, 1.12, mergeT_);
    p->save();
    if (scale != 1) {
        // Scales about the icon's centre; scaling alone would also shift the icon, as it works
        // from the tile's origin.
        p->translate(icon.center());
        p->scale(scale, scale);
        p->translate(-icon.center());
    }
    smoothOnlyWhenScaled(p);
    paintIcon(p, icon);
    p->restore();

    if (badge_) {
        // An icon size of 64 would give 8.32, so the glyph is 10 and its circle 18; 128 gives
        // 16.64 and 24.64. The circle stands out 4 beyond the top right corner.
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
    // The target size comes from the picture, not from the area: 151 pixels at 1.5 cover 100.67,
    // and squeezing them into 100.5 would blur the text.
    p->drawPixmap(QRectF(area.topLeft(), QSizeF(label.size()) / label.devicePixelRatio()), label, QRectF(label.rect()));
}

// True while the icon is still being made; the label is finished on return.
bool TileView::prepare(double dpr) {
    bool underWay = false;
    shadowedIcon(env_.icons, state_.item, iconRect().width(), dpr, tilesPerPage(env_.layout.metrics()), true, &underWay);
    labelPicture(dpr);
    return underWay;
}

void TileView::startIcon(double dpr) {
    if (state_.item.isApp())
        shadowedIcon(env_.icons, state_.item, iconRect().width(), dpr, tilesPerPage(env_.layout.metrics()), true);
}

void TileView::paintIcon(QPainter* p, const QRectF& rect) {
    const double dpr = pixelRatio(p);
    bool pending = false;
    const auto shadowed = shadowedIcon(env_.icons, state_.item, rect.width(), dpr, tilesPerPage(env_.layout.metrics()), false, &pending);
    if (pending) {
        // Still being made on a worker after a start: drawn by a later frame
        // (the fade's own, or this one a frame later).
        QTimer::singleShot(16, this, [this] { update(); });
        return;
    }
    if (!shadowed) return;
    // pad and iconEdge are in device pixels. At a ratio of 2, a pad of 20 and an edge of 200
    // become 10 and 100; a rect 110 wide then scales by 1.1 and moves the picture out by 11, so
    // the icon itself fills the rect and its shadow lies around it.
    const double pad = shadowed->pad / dpr, scale = rect.width() / (shadowed->iconEdge / dpr);
    smoothOnlyWhenScaled(p, scale);
    const QSizeF size = QSizeF(shadowed->pixmap.size()) / dpr * scale;
    p->drawPixmap(QRectF(rect.topLeft() - QPointF(pad, pad) * scale, size), shadowed->pixmap,
                  QRectF(shadowed->pixmap.rect()));
}

void TileView::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (!shape().contains(e->pos())) {
        e->ignore();
        return;
    }
    // Cleared here too, as a release may not reach the tile after a drag.
    dragStarted_ = false;
    e->accept();
}

void TileView::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (dragStarted_ || !(e->buttons() & Qt::LeftButton) || !env_.drags) return;
    // Measured on the screen, so a tile that moves under a resting pointer starts no drag.
    const QPoint moved = e->screenPos() - e->buttonDownScreenPos(Qt::LeftButton);
    if (moved.manhattanLength() < QApplication::startDragDistance()) return;
    const DragSourceModifier source{state_.item, state_.context, env_.store};
    // Leaves dragStarted_ unset, so the release can still be a click.
    if (!source.canDrag()) return;
    dragStarted_ = true;
    // The picture under the pointer is the icon, held where it was pressed.
    const QRectF icon = iconRect();
    const double dpr = e->widget() ? e->widget()->devicePixelRatioF() : 1.0;
    const QPointF grip = e->buttonDownPos(Qt::LeftButton) - icon.topLeft();
    // A press on the label lies outside the icon and is held at its edge: 120 down on an icon 96
    // high becomes 96.
    const QPoint hotSpot(static_cast<int>(std::clamp(grip.x(), 0.0, icon.width())),
                         static_cast<int>(std::clamp(grip.y(), 0.0, icon.height())));
    const std::size_t count = env_.store.dragGroupFor(key_).size();
    const QPixmap image = dragImage(env_.icons, state_.item, icon.width(), dpr, count);
    env_.drags->start(source, image, hotSpot, e->widget(), scene());
    // Nothing of this tile is touched after this: the drag may take it away.
}

void TileView::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (dragStarted_) {
        dragStarted_ = false;
        return;
    }
    if (!shape().contains(e->pos()) || !releasedOnItself(this, e)) return;
    clickTile(env_.store, state_.item, state_.context, modifierBits(e->modifiers()));
}

void TileView::contextMenuEvent(QGraphicsSceneContextMenuEvent* e) {
    if (!shape().contains(e->pos())) {
        e->ignore();
        return;
    }
    auto entries = tileMenu(env_.store, state_.item, state_.context);
    if (entries.empty()) return;
    env_.popUp(entries, e->screenPos());
}

