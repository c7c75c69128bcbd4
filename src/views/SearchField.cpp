#include "views/SearchField.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "views/accessibility/Accessibility.h"
#include "views/Fonts.h"
#include "views/InputMethodCaret.h"
#include "views/Symbols.h"
#include "views/Colours.h"
#include "views/Painting.h"
#include "formats/base/Text.h"

namespace {
// A line edit lays out its (empty) text as it is made. Made inside a holder
// with its font, it never loads the default font, which nothing else uses.
QLineEdit* newLineEdit(const QFont& font) {
    QWidget holder;
    holder.setFont(font);
    auto* edit = new QLineEdit(&holder);
    edit->setFont(font);
    edit->setParent(nullptr);
    return edit;
}
}  // namespace

SearchField::SearchField(ViewEnvironment& env, QGraphicsItem* parent, bool embedLater)
    : QGraphicsObject(parent), env_(env), edit_(newLineEdit(uiFont(14, QFont::Normal))),
      proxy_(new QGraphicsProxyWidget(this)) {
    setAcceptedMouseButtons(Qt::LeftButton);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_TranslucentBackground);
    edit_->setPlaceholderText(QString::fromStdString(text::localized("検索")));
    a11y::markField(edit_);
    input_method::followCaret(edit_);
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
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        env_.store.setQuery(text.toStdString());
    });
    if (!embedLater) embed();
}

SearchField::~SearchField() {
    // Once embedded, the proxy owns the field.
    if (!proxy_->widget()) delete edit_;
}

void SearchField::embed() {
    if (proxy_->widget()) return;
    proxy_->setWidget(edit_);
    // Magnifier (14) and 6 points after the 10-point margin; the clear button's room at the end.
    proxy_->setGeometry(QRectF(10 + 14 + 6, 5, 260 - (10 + 14 + 6) - (10 + 14 + 6), 20));
}

QRectF SearchField::clearButtonRect() const { return {260 - 10 - 16, 7, 16, 16}; }

void SearchField::sync(const StoreChanges&) {
    const QString query = QString::fromStdString(env_.store.query());
    if (edit_->text() != query) edit_->setText(query);
    showClear_ = !env_.store.query().empty();
    update();
}

void SearchField::focus() {
    if (!scene()) return;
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
    if (showClear_ && clearButtonRect().adjusted(-4, -4, 4, 4).contains(e->pos())) env_.store.setQuery(std::string());
}
