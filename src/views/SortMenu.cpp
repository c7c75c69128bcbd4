/*
 * Draws a capsule button for the current sort order and opens a menu to change it. sync copies the
 * order from the store into order_, which decides the width, the bounds and the painting. Choosing
 * a menu entry writes to the store only; the button takes on the new order at the next sync.
 */
#include "views/SortMenu.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "views/Fonts.h"
#include "views/Symbols.h"
#include "views/Colours.h"
#include "views/Painting.h"
#include "views/ItemEvents.h"
#include "formats/base/Text.h"

namespace {
const char* sortSymbol(SortOrder order) {
    switch (order) {
    case SortOrder::custom: return "hand.draw";
    case SortOrder::name: return "textformat";
    case SortOrder::created: return "calendar";
    case SortOrder::genre: return "square.stack.3d.up";
    }
    // Reached only by a value outside the enumerators.
    return "hand.draw";
}

QIcon symbolIcon(const char* name) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    symbols::draw(p, QRectF(0, 0, 32, 32), name, 24, Qt::white);
    return QIcon(pm);
}
}  // namespace

QString sortButtonText(SortOrder order) {
    switch (order) {
    case SortOrder::custom: return {};
    case SortOrder::name: return QString::fromStdString(text::localized("名前"));
    case SortOrder::created: return QString::fromStdString(text::localized("作成日"));
    case SortOrder::genre: return QString::fromStdString(text::localized("ジャンル"));
    }
    return {};
}

SortMenu::SortMenu(ViewEnvironment& env, QGraphicsItem* parent) : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(QString::fromStdString(text::localized("並び順を変える")));
}

// Left margin, symbol, gap, text rounded up, right margin: a text 24.3 wide gives 10 + 12 + 5 + 25
// + 10 = 62. The custom order has no text, so the button is 30 wide, as it is high.
double SortMenu::naturalWidth() const {
    if (order_ == SortOrder::custom) return 30;
    const double text = QFontMetricsF(uiFont(12, QFont::Medium)).horizontalAdvance(sortButtonText(order_));
    return std::max(30.0, 10 + 12 + 5 + std::ceil(text) + 10);
}

void SortMenu::sync(const StoreChanges&) {
    // The bounds follow from order_, so the scene must be told before it changes.
    prepareGeometryChange();
    order_ = env_.store.sortOrder();
    update();
}

QPainterPath SortMenu::shape() const {
    QPainterPath path;
    // Radius 15 is half the height of 30, so the clickable shape matches the painted capsule and
    // leaves out its corners.
    path.addRoundedRect(boundingRect(), 15, 15);
    return path;
}

void SortMenu::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const bool custom = order_ == SortOrder::custom;
    const QRectF r = boundingRect();
    capsule(p, r, custom ? 0.14 : 0.24);
    const QColor ink = white(custom ? 0.75 : 0.95);
    if (env_.keyFocus.target == KeyTarget::sort) focusRing(p, r, r.height() / 2);
    if (custom) {
        symbols::draw(*p, r, "arrow.up.arrow.down", 12 * 1.2, ink);
        return;
    }
    symbols::draw(*p, QRectF(10, 0, 12, 30), "arrow.up.arrow.down", 12 * 1.2, ink);
    p->setFont(uiFont(12, QFont::Medium));
    p->setPen(ink);
    // The text starts at 27, after margin, symbol and gap; its box runs to the button's right
    // edge, so the right margin serves as slack.
    p->drawText(QRectF(10 + 12 + 5, 0, r.width() - 27, 30), Qt::AlignLeft | Qt::AlignVCenter, sortButtonText(order_));
}

void SortMenu::openMenu() {
    auto* menu = new QMenu;
    menu->setAccessibleName(QString::fromStdString(text::localized("並び順を変える")));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // The handlers capture the store and not this item, and the menu is their context object, so
    // the connections end with the menu.
    LauncherStore* store = &env_.store;
    QAction* current = nullptr;
    for (SortOrder order : allSortOrders) {
        QAction* action = menu->addAction(symbolIcon(sortSymbol(order)), QString::fromStdString(label(order)));
        action->setCheckable(true);
        // Asks the store and not order_, which may be one sync behind.
        action->setChecked(order == env_.store.sortOrder());
        action->setData(static_cast<int>(order));
        group->addAction(action);
        if (order == env_.store.sortOrder()) current = action;
        QObject::connect(action, &QAction::triggered, menu, [store, order] { store->setSortOrder(order); });
    }
    env_.popUp(menu, screenPoint(this, QPointF(0, boundingRect().bottom() + 4)), current);
}

void SortMenu::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void SortMenu::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    // A release outside the capsule, after the pointer has moved off it, opens nothing.
    if (shape().contains(e->pos())) openMenu();
}
