#pragma once
// A notice of the grid (the hint under it, the empty favourites' message):
// static text, a button where the hint is one.
#include "views/accessibility/ItemAccessible.h"

namespace a11y {

class NoticeAccessible : public ItemAccessible {
public:
    explicit NoticeAccessible(QGraphicsObject* o) : ItemAccessible(o, QAccessible::StaticText) {}

protected:
    QString name() const override;
    QStringList actions() const override;
    void act(const QString&) override;
};

}  // namespace a11y
