#pragma once
// The sort button: a button with a menu, its value the order in use.
#include "views/accessibility/ItemAccessible.h"

class SortMenu;

namespace a11y {

class SortAccessible : public ItemAccessible {
public:
    explicit SortAccessible(SortMenu* m);

protected:
    QString name() const override;
    QString value() const override;
    // The order again: the Linux bridge carries no text value for a button.
    QString description() const override { return value(); }
    void addStates(QAccessible::State& s) const override;
    QStringList actions() const override { return {pressAction(), showMenuAction()}; }
    void act(const QString&) override;
};

}  // namespace a11y
