#pragma once
// The favourites star: a check box, checked while only favourites show.
#include "views/accessibility/ItemAccessible.h"

class FavoritesToggle;

namespace a11y {

class StarAccessible : public ItemAccessible {
public:
    // A check box: a push button's checked state goes unspoken by screen readers.
    explicit StarAccessible(FavoritesToggle* t);

protected:
    QString name() const override;
    void addStates(QAccessible::State& s) const override;
    QStringList actions() const override { return {pressAction(), toggleAction()}; }
    void act(const QString&) override;
};

}  // namespace a11y
