#pragma once
// The top strip: the favourites switch, the search field and the sort menu.
#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QLineEdit>

#include "views/ViewSupport.h"

class FavoritesToggle : public QGraphicsObject {
    Q_OBJECT
public:
    FavoritesToggle(ViewEnvironment& env, QGraphicsItem* parent);
    void sync(const StoreChanges& changes);
    QRectF boundingRect() const override { return {0, 0, 30, 30}; }
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
    bool on_ = false;
};

class SearchField : public QGraphicsObject {
    Q_OBJECT
public:
    // `embedLater`: the text field joins the scene at embed(), not now (its
    // native window costs round trips to the display server).
    SearchField(ViewEnvironment& env, QGraphicsItem* parent, bool embedLater = false);
    ~SearchField() override;
    // Puts the text field into the scene; once.
    void embed();
    void sync(const StoreChanges& changes);
    QRectF boundingRect() const override { return {0, 0, 260, 30}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    // Puts the insertion point into the field.
    void focus();
    QLineEdit* lineEdit() const { return edit_; }
    QRectF clearButtonRect() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
    QLineEdit* edit_;
    QGraphicsProxyWidget* proxy_;
    bool showClear_ = false;
};

class SortMenu : public QGraphicsObject {
    Q_OBJECT
public:
    SortMenu(ViewEnvironment& env, QGraphicsItem* parent);
    void sync(const StoreChanges& changes);
    // Natural width of the button for the current order.
    double naturalWidth() const;
    QRectF boundingRect() const override { return {0, 0, naturalWidth(), 30}; }
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    // Opens the menu of orders under the button.
    void openMenu();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    ViewEnvironment& env_;
    SortOrder order_ = SortOrder::custom;
};

// The text on the sort button for an order (none for the custom order).
QString sortButtonText(SortOrder order);
