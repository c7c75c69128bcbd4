/*
 * Implements three controls drawn straight into the graphics scene: a round toggle, a search
 * capsule around a real line edit, and a button that opens a menu of sort orders. Each sync()
 * copies what it shows from the store, and user input goes the other way, through the store's
 * setters, without touching the copy. The line edit starts outside the scene and changes owner
 * when embed() hands it to the proxy. Sizes are fixed at 30 high, apart from the sort button's
 * width, which follows its text.
 */
#include "views/TopBar.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>

#include "views/Fonts.h"
#include "views/Symbols.h"

namespace {
// A line edit lays out its (empty) text as it is made. Made inside a holder
// with its font, it never loads the default font, which nothing else uses.
QLineEdit* newLineEdit(const QFont& font) {
    // The holder lives on the stack and would delete its child at the end of the function, so the
    // edit must be detached before returning; the caller then owns it. The font is set on the edit
    // itself too, so that it does not depend on the holder.
    QWidget holder;
    holder.setFont(font);
    auto* edit = new QLineEdit(&holder);
    edit->setFont(font);
    edit->setParent(nullptr);
    return edit;
}

void capsule(QPainter* p, const QRectF& r, double fill) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(white(fill));
    p->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p->setPen(QPen(white(0.22), 0.5));
    p->setBrush(Qt::NoBrush);
    // Half the pen's width of 0.5 is taken off each side, so the outline stays within the filled
    // shape.
    const QRectF o = r.adjusted(0.25, 0.25, -0.25, -0.25);
    p->drawRoundedRect(o, o.height() / 2, o.height() / 2);
}

const char* sortSymbol(SortOrder order) {
    switch (order) {
    case SortOrder::custom: return "hand.draw";
    case SortOrder::name: return "textformat";
    case SortOrder::created: return "calendar";
    case SortOrder::genre: return "square.stack.3d.up";
    }
    return "hand.draw";
}

QIcon symbolIcon(const char* name) {
    QPixmap pm(32, 32);
    // A new pixmap's contents are undefined until filled; without this the glyph could stand on
    // garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    symbols::draw(p, QRectF(0, 0, 32, 32), name, 24, Qt::white);
    return QIcon(pm);
}

// The point on screen under a scene position, for menus.
QPoint screenPoint(const QGraphicsItem* item, QPointF local) {
    if (!item->scene() || item->scene()->views().isEmpty()) return QPoint();
    QGraphicsView* view = item->scene()->views().first();
    return view->viewport()->mapToGlobal(view->mapFromScene(item->mapToScene(local)));
}
}  // namespace

QString sortButtonText(SortOrder order) {
    switch (order) {
    case SortOrder::custom: return {};
    case SortOrder::name: return QStringLiteral("名前");
    case SortOrder::created: return QStringLiteral("作成日");
    case SortOrder::genre: return QStringLiteral("ジャンル");
    }
    return {};
}

// ---- FavoritesToggle ----

FavoritesToggle::FavoritesToggle(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void FavoritesToggle::sync(const StoreChanges&) {
    on_ = env_.store.favoritesOnly;
    setToolTip(on_ ? QStringLiteral("すべてのアプリを表示") : QStringLiteral("お気に入りだけを表示"));
    update();
}

// Leaves the corners of the 30 by 30 square inactive: the point 2,2 lies about 18.4 from the
// centre, beyond the radius of 15.
QPainterPath FavoritesToggle::shape() const {
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

void FavoritesToggle::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = boundingRect();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(white(on_ ? 0.24 : 0.14));
    p->drawEllipse(r);
    p->setPen(QPen(white(0.22), 0.5));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
    symbols::draw(*p, r, on_ ? "star.fill" : "star", 14 * 1.2, on_ ? QColor(255, 204, 0) : white(0.75));
}

// The default handler ignores the press on an item that is neither movable nor selectable, and the
// release would then not arrive here.
void FavoritesToggle::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void FavoritesToggle::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (!shape().contains(e->pos())) return;
    env_.store.toggleFavoritesOnly();
}

// ---- SearchField ----

SearchField::SearchField(ViewEnvironment& env, QGraphicsItem* parent, bool embedLater)
    : QGraphicsObject(parent), env_(env), edit_(newLineEdit(uiFont(14, QFont::Normal))),
      proxy_(new QGraphicsProxyWidget(this)) {
    setAcceptedMouseButtons(Qt::LeftButton);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_TranslucentBackground);
    edit_->setPlaceholderText(QStringLiteral("検索"));
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, white(0.55));
    pal.setColor(QPalette::Highlight, selectionColour(0.6));
    edit_->setPalette(pal);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // A tile dropped here falls through to the backdrop, which ends the drag;
    // it must not type its key as the query.
    edit_->setAcceptDrops(false);
    // textEdited fires for typing but not for setText(), so the text that sync() writes does not
    // come back as a new query.
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        env_.store.setQuery(text.toStdString());
    });
    if (!embedLater) embed();
}

// proxy_ is still alive here: as a child item it is deleted by the base class destructor, after
// this body has run.
SearchField::~SearchField() {
    // Once embedded, the proxy owns the field.
    if (!proxy_->widget()) delete edit_;
}

void SearchField::embed() {
    // Both the constructor and focus() may get here, so a second call does nothing. The geometry
    // leaves 30 free at each end: the field starts at 30 and is 260 - 30 - 30 = 200 wide.
    if (proxy_->widget()) return;
    proxy_->setWidget(edit_);
    // Magnifier (14) and 6 points after the 10-point margin; the clear button's room at the end.
    proxy_->setGeometry(QRectF(10 + 14 + 6, 5, 260 - (10 + 14 + 6) - (10 + 14 + 6), 20));
}

QRectF SearchField::clearButtonRect() const { return {260 - 10 - 16, 7, 16, 16}; }

void SearchField::sync(const StoreChanges&) {
    const QString query = QString::fromStdString(env_.store.query);
    // Setting the text moves the cursor to the end, so it is left alone when equal; otherwise
    // typing in the middle of a query would throw the cursor off.
    if (edit_->text() != query) edit_->setText(query);
    showClear_ = !env_.store.query->empty();
    update();
}

void SearchField::focus() {
    if (!scene()) return;
    // A field whose embedding was put off has to join the scene before it can take the focus. The
    // proxy gets the scene's focus first, then the edit inside it.
    embed();
    scene()->setFocusItem(proxy_);
    edit_->setFocus(Qt::OtherFocusReason);
}

void SearchField::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    capsule(p, boundingRect(), 0.14);
    symbols::draw(*p, QRectF(10, 0, 14, 30), "magnifyingglass", 14 * 1.15, white(0.7));
    if (showClear_) symbols::draw(*p, clearButtonRect(), "xmark.circle.fill", 14 * 1.1, white(0.6));
}

void SearchField::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    e->accept();
    focus();
}

void SearchField::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    // The target is 4 larger on each side than the glyph: x from 230 to 254 instead of 234 to 250,
    // which begins just where the text field ends. The press has already focused the field, so
    // typing can go on after clearing.
    if (showClear_ && clearButtonRect().adjusted(-4, -4, 4, 4).contains(e->pos())) env_.store.setQuery(std::string());
}

// ---- SortMenu ----

SortMenu::SortMenu(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(QStringLiteral("並び順を変える"));
}

double SortMenu::naturalWidth() const {
    if (order_ == SortOrder::custom) return 30;
    const double text = QFontMetricsF(uiFont(12, QFont::Medium)).horizontalAdvance(sortButtonText(order_));
    // Margin, symbol, gap, text and margin: a text of 24.3 is rounded up to 25 and gives 10 + 12 +
    // 5 + 25 + 10 = 62.
    return std::max(30.0, 10 + 12 + 5 + std::ceil(text) + 10);
}

void SortMenu::sync(const StoreChanges&) {
    // boundingRect() depends on order_ through naturalWidth(), so the scene must be told before
    // order_ changes.
    prepareGeometryChange();
    order_ = env_.store.sortOrder;
    update();
}

QPainterPath SortMenu::shape() const {
    QPainterPath path;
    path.addRoundedRect(boundingRect(), 15, 15);
    return path;
}

void SortMenu::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const bool custom = order_ == SortOrder::custom;
    const QRectF r = boundingRect();
    capsule(p, r, custom ? 0.14 : 0.24);
    const QColor ink = white(custom ? 0.75 : 0.95);
    if (custom) {
        symbols::draw(*p, r, "arrow.up.arrow.down", 12 * 1.2, ink);
        return;
    }
    symbols::draw(*p, QRectF(10, 0, 12, 30), "arrow.up.arrow.down", 12 * 1.2, ink);
    p->setFont(uiFont(12, QFont::Medium));
    p->setPen(ink);
    // The text starts at 27, after margin, symbol and gap. At a width of 62 that leaves 35: the
    // text's 25 and the end margin.
    p->drawText(QRectF(10 + 12 + 5, 0, r.width() - 27, 30), Qt::AlignLeft | Qt::AlignVCenter, sortButtonText(order_));
}

void SortMenu::openMenu() {
    auto* menu = new QMenu;
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    LauncherStore* store = &env_.store;
    for (SortOrder order : allSortOrders) {
        QAction* action = menu->addAction(symbolIcon(sortSymbol(order)), QString::fromStdString(label(order)));
        action->setCheckable(true);
        action->setChecked(order == env_.store.sortOrder);
        action->setData(static_cast<int>(order));
        group->addAction(action);
        // With the menu as context the connection ends with it. The lambda holds the store rather
        // than this button, so the store is what has to outlive the menu.
        QObject::connect(action, &QAction::triggered, menu, [store, order] { store->setSortOrder(order); });
    }
    env_.popUp(menu, screenPoint(this, QPointF(0, boundingRect().bottom() + 4)));
}

void SortMenu::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void SortMenu::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (shape().contains(e->pos())) openMenu();
}
