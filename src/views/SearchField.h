#pragma once
// The search field of the top strip: a real line edit in a proxy, so that
// input methods work.
#include <QGraphicsObject>
#include <QGraphicsProxyWidget>
#include <QLineEdit>

#include "views/StoreChanges.h"
#include "views/ViewEnvironment.h"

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
