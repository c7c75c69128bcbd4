#include "views/ViewSupport.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include "views/icons/IconImages.h"

namespace {
// A title as a menu item shows it: on one line, no wider than a long name
// needs, an '&' shown as itself rather than marking a shortcut key.
QString menuItemText(const std::string& title, const QFontMetrics& metrics) {
    QString text = QString::fromStdString(title);
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    text = metrics.elidedText(text, Qt::ElideRight, 36 * metrics.averageCharWidth());
    return text.replace(u'&', QStringLiteral("&&"));
}

QIcon menuItemIcon(const std::string& icon, const QMenu* menu) {
    const int edge = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    const qreal ratio = menu->devicePixelRatio();
    QImage image = IconImages::themeIcon(icon, static_cast<int>(std::ceil(edge * ratio)));
    if (image.isNull()) return {};
    image.setDevicePixelRatio(ratio);
    return QIcon(QPixmap::fromImage(image));
}
}  // namespace

namespace {
// A right-click soon after the last one at the same spot (its menu closed with
// Escape, and asked for again) is a double click: the toolkit delivers its
// press, which opens the menu, then the double click, which reaches the menu
// just opened under the pointer and would close it again. A double click means
// nothing to a menu: it is dropped there.
class DoubleClicksIgnored : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::MouseButtonDblClick; }
};
}  // namespace

void ViewEnvironment::popUp(const std::vector<TileMenuEntry>& entries, const QPoint& screenPos) {
    auto* menu = new QMenu;
    const QFontMetrics metrics(menu->font());
    for (const TileMenuEntry& e : entries) {
        if (e.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuItemText(e.title, metrics));
        if (!e.icon.empty()) action->setIcon(menuItemIcon(e.icon, menu));
        auto run = e.action;
        QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    }
    popUp(menu, screenPos);
}

void ViewEnvironment::popUp(QMenu* menu, const QPoint& screenPos) {
    if (openMenu) openMenu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->installEventFilter(new DoubleClicksIgnored(menu));
    if (menuClosed) QObject::connect(menu, &QMenu::aboutToHide, menu, menuClosed);
    openMenu = menu;
    menu->popup(screenPos);
}

unsigned modifierBits(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= modifier::command;
    if (modifiers & Qt::ShiftModifier) bits |= modifier::shift;
    return bits;
}

bool releasedOnItself(const QGraphicsItem* item, const QGraphicsSceneMouseEvent* event) {
    const QGraphicsScene* scene = item->scene();
    if (!scene) return false;
    const QGraphicsView* view = event->widget() ? qobject_cast<const QGraphicsView*>(event->widget()->parentWidget()) : nullptr;
    const QTransform deviceTransform = view ? view->viewportTransform() : QTransform();
    const auto under = scene->items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, deviceTransform);
    // Items come topmost first, and the first that could take this button decides. Hidden or
    // disabled items and those that refuse the button are passed over, so a decoration on top does
    // not block the click, while another clickable item does.
    for (const QGraphicsItem* candidate : under) {
        if (!candidate->isEnabled() || !candidate->isVisible() || !(candidate->acceptedMouseButtons() & event->button()))
            continue;
        return candidate == item;
    }
    return false;
}

void capsule(QPainter* p, const QRectF& r, double fill) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(white(fill));
    p->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p->setPen(QPen(white(0.22), 0.5));
    p->setBrush(Qt::NoBrush);
    // A height of 30 gives a fill radius of 15 and an outline 29.5 high with radius 14.75.
    const QRectF o = r.adjusted(0.25, 0.25, -0.25, -0.25);
    p->drawRoundedRect(o, o.height() / 2, o.height() / 2);
}

void focusRing(QPainter* p, const QRectF& r, double radius) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(selectionColour(1.0), 2));
    // Inside the rectangle: an item repaints only its own bounds.
    p->drawRoundedRect(r.adjusted(1, 1, -1, -1), std::max(radius - 1, 0.0), std::max(radius - 1, 0.0));
    p->restore();
}

QPoint screenPoint(const QGraphicsItem* item, QPointF local) {
    if (!item->scene() || item->scene()->views().isEmpty()) return QPoint();
    QGraphicsView* view = item->scene()->views().first();
    return view->viewport()->mapToGlobal(view->mapFromScene(item->mapToScene(local)));
}
