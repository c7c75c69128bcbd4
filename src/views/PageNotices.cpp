/*
 * Paints two notices over the grid area and passes clicks on them to the store. The empty state
 * fills a page and dismisses the launcher; the bottom hint is a pill sized from its text, which
 * set() must store before it measures and places the pill. Both accept the press, because the
 * scene sends the release only to an item that did.
 */
#include "views/PageNotices.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "views/Fonts.h"
#include "views/Symbols.h"
#include "views/Colours.h"
#include "views/ItemEvents.h"
#include "formats/base/Text.h"

FavoritesEmptyState::FavoritesEmptyState(ViewEnvironment& env, QGraphicsItem* parent)
    : QGraphicsObject(parent), env_(env) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void FavoritesEmptyState::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF area = boundingRect();
    const QFont title = uiFont(20, QFont::Medium), hint = uiFont(13, QFont::Normal);
    const double starH = 40 * 1.2, titleH = QFontMetricsF(title).height(), hintH = QFontMetricsF(hint).height();
    // Centres star, title and hint as one block: the star takes 48 points, the text lines their
    // font heights, with 10 between each.
    double y = area.center().y() - (starH + 10 + titleH + 10 + hintH) / 2;
    p->setRenderHint(QPainter::Antialiasing);
    symbols::draw(*p, QRectF(0, y, area.width(), starH), "star", 40, white(0.75));
    y += starH + 10;
    p->setFont(title);
    p->setPen(white(0.75));
    p->drawText(QRectF(0, y, area.width(), titleH), Qt::AlignCenter, QString::fromStdString(text::localized("お気に入りはまだありません")));
    y += titleH + 10;
    p->setFont(hint);
    p->setPen(white(0.75 * 0.7));
    p->drawText(QRectF(0, y, area.width(), hintH), Qt::AlignCenter,
                QString::fromStdString(text::localized("アプリを右クリック(またはメニューキー / Shift+F10)して「お気に入りに追加」を選んでください")));
}

void FavoritesEmptyState::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void FavoritesEmptyState::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) env_.store.dismiss();
}

void BottomHint::set(const QString& t, bool button, bool genreLines) {
    // Must come before the text and button flag change: boundingRect() is computed from both, and
    // the scene needs to hear of it while the old size still holds.
    prepareGeometryChange();
    text = t;
    isButton = button;
    // A banner takes no buttons, so a click on it goes to whatever lies beneath.
    setAcceptedMouseButtons(button ? Qt::LeftButton : Qt::NoButton);
    setToolTip(button ? QString::fromStdString(text::localized("並び順を「オリジナル」にして、お気に入りをドラッグで並べ替えられるようにします"))
                      : QString());
    setVisible(!text.isEmpty());
    // Placed when it has something to say: measuring loads its bold face.
    if (text.isEmpty()) return;
    setPos(env_.layout.bottomHint(boundingRect().size(), genreLines).topLeft());
    update();
}

QRectF BottomHint::boundingRect() const {
    const QFontMetricsF fm(uiFont(13, QFont::DemiBold));
    // The symbol's 13 points and its gap of 5 match the shift in paint(). A text 100.2 wide gives
    // 14 + 18 + 101 + 14 = 147 for a button, 129 for a banner.
    const double symbol = isButton ? 13 + 5 : 0;
    return {0, 0, 14 + symbol + std::ceil(fm.horizontalAdvance(text)) + 14, 8 + fm.height() + 8};
}

void BottomHint::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = boundingRect();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(white(0.18));
    p->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p->setPen(QPen(white(0.25), 0.5));
    p->setBrush(Qt::NoBrush);
    // Inset by half the 0.5 pen, so the outline stays inside the bounding rectangle.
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

void BottomHint::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void BottomHint::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    // Checked again here, since set() may have turned the button into a banner between press and
    // release.
    if (!isButton || !releasedOnItself(this, e)) return;
    env_.store.showCustomOrder();
}
